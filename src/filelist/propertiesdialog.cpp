// PropertiesDialog: rows of facts about an item, a folder's totals from a worker, permissions.
#include "filelist/propertiesdialog.h"
#include "filelist/propertyform.h"

#include "filelist/listrules.h"
#include "platform/desktopapps.h"
#include "search/foldersize.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Byte counts show two decimals in the unit and the exact number.
constexpr int kSizeDecimals = 2;

// The first part is the unit text from listrules::formatSize with two decimals; the second is the
// exact count grouped in the Chinese locale, so 1536 bytes ends in "(1,536 字节)".
QString bytesText(quint64 bytes) {
    return QStringLiteral("%1 (%2 字节)")
        .arg(listrules::formatSize(qint64(bytes), kSizeDecimals),
             QLocale(QLocale::Chinese, QLocale::China).toString(bytes));
}

// An invalid time, for example one the file system does not record, leaves the row empty.
QString timeText(const QDateTime &time) {
    return time.isValid() ? time.toString(QStringLiteral("yyyy年M月d日 HH:mm:ss")) : QString();
}

// Falls back to the numeric id when the user database has no entry, for example "1001".
QString userName(uid_t uid) {
    const passwd *user = getpwuid(uid);
    return user ? QString::fromLocal8Bit(user->pw_name) : QString::number(uid);
}

// Falls back to the numeric id when no group entry exists.
QString groupName(gid_t gid) {
    const group *entry = getgrgid(gid);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(gid);
}

} // namespace

// The dialog is modeless and deletes itself on close, so the returned pointer is only valid until
// then.
PropertiesDialog *PropertiesDialog::open(const ShellItem &item, QWidget *parent) {
    auto *dialog = new PropertiesDialog(item, parent);
    dialog->show();
    return dialog;
}

// File-system items are taken through refreshed(); other items are kept as given.
PropertiesDialog::PropertiesDialog(const ShellItem &item, QWidget *parent)
    : QDialog(parent), item_(item.isFileSystem() ? item.refreshed() : item),
      form_(new QFormLayout) {
    setObjectName(QStringLiteral("kezpropertiesf"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(item_.displayName() + QStringLiteral(" 属性"));
    auto *column = new QVBoxLayout(this);
    column->addLayout(form_);
    form_->setLabelAlignment(Qt::AlignRight);

    addRow(QStringLiteral("名称："), item_.displayName());
    addRow(QStringLiteral("类型："), item_.typeText());
    if (item_.isFileSystem())
        addRow(QStringLiteral("位置："), QFile::decodeName(item_.folderPath()));
    if (item_.isSymLink())
        addRow(QStringLiteral("链接目标："), QFile::decodeName(item_.linkTarget()));

    // Used space is total minus f_bavail, the space available to unprivileged users. With 100 GB
    // total and 40 GB available the rows show 60, 40 and 100 GB. std::min keeps the subtraction
    // from wrapping below zero.
    if (item_.isVolumeRoot()) {
        struct statvfs volume {};
        // If statvfs fails, no usage rows are added.
        if (statvfs(item_.nativePath().constData(), &volume) == 0) {
            const quint64 total = quint64(volume.f_blocks) * volume.f_frsize;
            const quint64 free = quint64(volume.f_bavail) * volume.f_frsize;
            addRow(QStringLiteral("已用空间："), bytesText(total - std::min(total, free)));
            addRow(QStringLiteral("可用空间："), bytesText(free));
            addRow(QStringLiteral("总容量："), bytesText(total));
        }
    } else if (item_.isFileSystem() && item_.isDirectory()) {
        // Placeholders. Their labels are kept so that showTotals can overwrite them; sizeLabel_ is
        // set only on this branch.
        sizeLabel_ = addRow(QStringLiteral("大小："), QStringLiteral("正在计算…"));
        countLabel_ = addRow(QStringLiteral("包含："), QStringLiteral("正在计算…"));
    } else if (item_.isFileSystem()) {
        addRow(QStringLiteral("大小："), bytesText(quint64(item_.size())));
        // An empty application id means no default, so the row shows "（无）".
        const DesktopApps::App app = DesktopApps::defaultFor(item_.mimeTypeName());
        addRow(QStringLiteral("打开方式："),
               app.id.isEmpty() ? QStringLiteral("（无）") : app.name);
    }

    if (item_.isFileSystem()) {
        addRow(QStringLiteral("创建时间："), timeText(item_.created()));
        addRow(QStringLiteral("修改时间："), timeText(item_.modified()));
        addRow(QStringLiteral("访问时间："), timeText(item_.accessed()));
        addPermissions();
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    column->addWidget(buttons);

    // Only folders start a walk, after the dialog is fully built.
    if (sizeLabel_)
        startCounting();
}

PropertiesDialog::~PropertiesDialog() {
    // The flag stops the walk and keeps it from posting totals. wait() must finish before the
    // dialog's memory goes, because the thread's lambda captures this.
    if (cancel_)
        cancel_->store(true);
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
}

QLabel *PropertiesDialog::addRow(const QString &caption, const QString &text) {
    return PropertyForm::addRow(form_, this, caption, text);
}

QString PropertiesDialog::rowText(const QString &caption) const {
    return PropertyForm::rowText(form_, caption);
}

void PropertiesDialog::addPermissions() {
    // lstat, so a link's own owner and group are shown rather than its target's.
    struct stat status {};
    if (lstat(item_.nativePath().constData(), &status) != 0)
        return;
    addRow(QStringLiteral("所有者："), userName(status.st_uid));
    addRow(QStringLiteral("组："), groupName(status.st_gid));
    if (S_ISLNK(status.st_mode))
        return; // a link's own bits mean nothing
    // Only the owner (or the administrator) may change the bits.
    const bool mayChange = geteuid() == status.st_uid || geteuid() == 0;
    auto *grid = new QGridLayout;
    const char *columns[] = {"读取", "写入", "执行"};
    const char *rows[] = {"所有者", "组", "其他人"};
    // Rows owner/group/other by columns read/write/execute, the same layout as the grid.
    const unsigned bits[3][3] = {
        {S_IRUSR, S_IWUSR, S_IXUSR}, {S_IRGRP, S_IWGRP, S_IXGRP}, {S_IROTH, S_IWOTH, S_IXOTH}};
    for (int c = 0; c < 3; ++c)
        grid->addWidget(new QLabel(QString::fromUtf8(columns[c]), this), 0, c + 1);
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(QString::fromUtf8(rows[r]), this), r + 1, 0);
        for (int c = 0; c < 3; ++c) {
            auto *box = new QCheckBox(this);
            const unsigned mode = bits[r][c];
            // Set before the connect below, so the initial state does not call chmod.
            box->setChecked(status.st_mode & mode);
            box->setEnabled(mayChange);
            connect(box, &QCheckBox::toggled, this,
                    [this, mode](bool on) { applyPermission(mode, on); });
            // Records bit to box so permissionBox can find the box again.
            permissions_.append({mode, box});
            grid->addWidget(box, r + 1, c + 1);
        }
    }
    form_->addRow(QStringLiteral("权限："), grid);
}

QCheckBox *PropertiesDialog::permissionBox(unsigned mode) const {
    // Linear search. Gives nullptr for links, or when lstat failed, because no boxes exist then.
    for (const auto &[bit, box] : permissions_)
        if (bit == mode)
            return box;
    return nullptr;
}

// Reads the bits again before changing one, so a change made elsewhere meanwhile is kept.
void PropertiesDialog::applyPermission(unsigned mode, bool on) {
    struct stat status {};
    const QByteArray path = item_.nativePath();
    if (stat(path.constData(), &status) != 0)
        return;
    // For example, mode 0644 with S_IXUSR (0100) turned on gives 0744.
    const mode_t bits = on ? (status.st_mode | mode) : (status.st_mode & ~mode_t(mode));
    // Masked to the permission, set-id and sticky bits before chmod. On failure the box is
    // switched back with its signals blocked, so the revert does not call applyPermission again.
    if (chmod(path.constData(), bits & 07777) != 0) {
        if (QCheckBox *box = permissionBox(mode)) {
            const QSignalBlocker block(box);
            box->setChecked(!on);
        }
    }
}

void PropertiesDialog::startCounting() {
    // The flag is shared with the thread so it outlives whichever side finishes last. The path is
    // copied so the thread never reads item_.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> cancel = cancel_;
    const std::string path = item_.nativePath().toStdString();
    worker_ = QThread::create([this, cancel, path] {
        const FolderTreeTotals totals = WalkFolderTree(path, *cancel);
        // A cancelled walk's partial totals are dropped.
        if (cancel->load())
            return;
        // Queued to the dialog's thread, so the labels are only touched on the user-interface
        // thread.
        QMetaObject::invokeMethod(
            this, [this, totals] { showTotals(totals.bytes, totals.files, totals.folders); },
            Qt::QueuedConnection);
    });
    worker_->start(QThread::LowPriority);
}

void PropertiesDialog::showTotals(quint64 bytes, quint64 files, quint64 folders) {
    // Set before the signal, so isCounting() is already false in handlers of counted.
    counted_ = true;
    sizeLabel_->setText(bytesText(bytes));
    countLabel_->setText(QStringLiteral("%1 个文件，%2 个文件夹").arg(files).arg(folders));
    emit counted();
}
