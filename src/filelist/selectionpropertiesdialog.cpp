// SelectionPropertiesDialog: shared facts of several items and their summed size.
#include "filelist/selectionpropertiesdialog.h"
#include "filelist/propertyform.h"

#include "filelist/listrules.h"
#include "search/foldersize.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace {

// Byte counts show two decimals in the unit and the exact number, as for one item.
constexpr int kSizeDecimals = 2;

// Formats a byte count as the unit text with two decimals followed by the exact count with Chinese
// digit grouping in parentheses.
QString bytesText(quint64 bytes) {
    return QStringLiteral("%1 (%2 字节)")
        .arg(listrules::formatSize(qint64(bytes), kSizeDecimals),
             QLocale(QLocale::Chinese, QLocale::China).toString(bytes));
}

// The one text all items share, or `mixed`.
template <class Of> QString common(const QList<ShellItem> &items, Of of, const QString &mixed) {
    // An empty list yields an empty string. Otherwise every item is compared with the first, so
    // texts "PNG", "PNG" and "JPEG" give `mixed`, and a single item gives its own text.
    const QString first = items.isEmpty() ? QString() : of(items.first());
    for (const ShellItem &item : items)
        if (of(item) != first)
            return mixed;
    return first;
}

} // namespace

SelectionPropertiesDialog *SelectionPropertiesDialog::open(const QList<ShellItem> &items,
                                                           QWidget *parent) {
    auto *dialog = new SelectionPropertiesDialog(items, parent);
    dialog->show();
    return dialog;
}

SelectionPropertiesDialog::SelectionPropertiesDialog(const QList<ShellItem> &items, QWidget *parent)
    : QDialog(parent), form_(new QFormLayout) {
    setObjectName(QStringLiteral("kezselectionpropertiesf"));
    setAttribute(Qt::WA_DeleteOnClose);
    for (const ShellItem &item : items)
        items_.append(item.isFileSystem() ? item.refreshed() : item);
    const QString first = items_.isEmpty() ? QString() : items_.first().displayName();
    // The title names only the first item and the total count, e.g. “a.txt”等 3 个项目 属性.
    setWindowTitle(QStringLiteral("“%1”等 %2 个项目 属性").arg(first).arg(items_.size()));
    auto *column = new QVBoxLayout(this);
    column->addLayout(form_);
    form_->setLabelAlignment(Qt::AlignRight);

    int folders = 0;
    for (const ShellItem &item : items_)
        folders += item.isFolder() ? 1 : 0;
    // Every item that is not a folder counts as a file, non-file-system items included. For
    // example, 5 items with 2 folders read "5 个项目（3 个文件，2 个文件夹）".
    addRow(QStringLiteral("项目："), QStringLiteral("%1 个项目（%2 个文件，%3 个文件夹）")
                                         .arg(items_.size())
                                         .arg(items_.size() - folders)
                                         .arg(folders));
    addRow(QStringLiteral("类型："),
           common(
               items_, [](const ShellItem &item) { return item.typeText(); },
               QStringLiteral("多种类型")));
    addRow(QStringLiteral("位置："),
           common(
               items_, [](const ShellItem &item) { return QFile::decodeName(item.folderPath()); },
               QStringLiteral("多个位置")));
    // The size and content rows start empty. recount() fills them with the waiting text, and
    // showTotals fills in the sums.
    sizeLabel_ = addRow(QStringLiteral("大小："), QString());
    countLabel_ = addRow(QStringLiteral("包含："), QString());

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    column->addWidget(buttons);
    // Starts the first walk from the constructor, so the two rows show "正在计算…" until the worker's
    // totals are posted back.
    recount();
}

SelectionPropertiesDialog::~SelectionPropertiesDialog() {
    // Waiting here keeps the worker, which captures `this`, from running past the dialog's
    // destruction.
    stopWorker();
}

QLabel *SelectionPropertiesDialog::addRow(const QString &caption, const QString &text) {
    return PropertyForm::addRow(form_, this, caption, text);
}

QString SelectionPropertiesDialog::rowText(const QString &caption) const {
    return PropertyForm::rowText(form_, caption);
}

// The walk stops within one entry once cancelled, so waiting for it is short.
void SelectionPropertiesDialog::stopWorker() {
    if (cancel_)
        cancel_->store(true);
    if (worker_) {
        // Blocks the user-interface thread until the lambda returns. The flag set just above makes
        // sum() stop at its next check.
        worker_->wait();
        delete worker_;
        worker_ = nullptr;
    }
}

void SelectionPropertiesDialog::recount() {
    stopWorker();
    // Each walk gets a fresh number. showTotals ignores any result whose number is no longer the
    // newest.
    const quint64 generation = ++generation_;
    counting_ = true;
    sizeLabel_->setText(QStringLiteral("正在计算…"));
    countLabel_->setText(QStringLiteral("正在计算…"));
    QList<QByteArray> paths;
    for (const ShellItem &item : items_)
        if (item.isFileSystem())
            paths.append(item.nativePath());
    // A new flag is made for each walk, and the lambda holds its own shared copy. The flag
    // therefore stays valid for the old worker even after cancel_ is replaced.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> cancel = cancel_;
    // The path list and the generation are captured by value, so the worker never reads items_ or
    // generation_ while the user-interface thread may change them.
    worker_ = QThread::create([this, cancel, paths, generation] {
        const Totals totals = sum(paths, *cancel);
        // A cancelled walk posts nothing, so its partial sums never reach the labels.
        if (cancel->load())
            return;
        // The totals are handed to the user-interface thread as a queued call, because the labels
        // may only be touched there.
        QMetaObject::invokeMethod(
            this, [this, generation, totals] { showTotals(generation, totals); },
            Qt::QueuedConnection);
    });
    worker_->start(QThread::LowPriority);
}

SelectionPropertiesDialog::Totals SelectionPropertiesDialog::sum(const QList<QByteArray> &paths,
                                                                 const std::atomic<bool> &cancel) {
    Totals totals;
    for (const QByteArray &path : paths) {
        if (cancel.load())
            break;
        struct stat status {};
        // lstat does not follow links, so a link is counted as a file of zero bytes. A path that
        // cannot be read is skipped silently.
        if (lstat(path.constData(), &status) != 0)
            continue;
        if (!S_ISDIR(status.st_mode)) {
            ++totals.files;
            // Only regular files add bytes. Devices, sockets and links add to the file count with
            // zero size.
            totals.bytes += S_ISREG(status.st_mode) ? quint64(status.st_size) : 0;
            continue;
        }
        const FolderTreeTotals below = WalkFolderTree(path.toStdString(), cancel);
        // A selected folder counts itself, and the walk's totals add what lies below it.
        ++totals.folders;
        totals.bytes += below.bytes;
        totals.files += below.files;
        totals.folders += below.folders;
    }
    return totals;
}

void SelectionPropertiesDialog::showTotals(quint64 generation, const Totals &totals) {
    if (generation != generation_)
        return; // a walk that recount() replaced
    // Only the newest walk clears the counting state and emits counted().
    counting_ = false;
    sizeLabel_->setText(bytesText(totals.bytes));
    countLabel_->setText(
        QStringLiteral("%1 个文件，%2 个文件夹").arg(totals.files).arg(totals.folders));
    emit counted();
}
