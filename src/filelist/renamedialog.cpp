// Tkezrenamef: layout, name/extension split and the rename on OK.
#include "filelist/renamedialog.h"

#include "core/kezstr.h"
#include "filelist/filecommands.h"
#include "filelist/filelistview.h"
#include "filelist/filework.h"
#include "filelist/renamecheck.h"
#include "platform/editedname.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

namespace {

// Window definition: client area and the components' geometry, in pixels.
constexpr QSize kClientSize(234, 108);
// Geometry of each component inside the fixed kClientSize client area.
constexpr QRect kLabelRect(8, 8, 228, 13);
constexpr QRect kNameRect(8, 27, 219, 21);
constexpr QRect kCheckRect(8, 55, 155, 19);
constexpr QRect kExtensionRect(160, 54, 67, 21);
constexpr QRect kOkRect(84, 80, 65, 22);
constexpr QRect kCancelRect(160, 80, 70, 22);
constexpr int kFontPixels = 11;
// Text colour of the label and the boxes (red 153, green 137, blue 137).
constexpr QColor kTextColor(153, 137, 137);
// Link files are shown without this extension and keep it on rename.
const QString kLinkExtension = QStringLiteral(".desktop");

// The most recently opened dialog. It becomes null when that dialog deletes itself on close.
QPointer<Tkezrenamef> g_reference;

// Only a link that is not a symbolic link and whose native name ends in ".desktop" counts.
bool isLinkFile(const ShellItem &item) {
    return item.isLink() && !item.isSymLink() &&
           item.nativeName().endsWith(kLinkExtension.toUtf8());
}

// Black base and kTextColor in every colour group, so a disabled box looks the same as an enabled
// one.
void paintBlackBox(QLineEdit *box) {
    QPalette palette = box->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::black);
        palette.setColor(group, QPalette::Text, kTextColor);
    }
    box->setPalette(palette);
}

} // namespace

Tkezrenamef *Tkezrenamef::reference() {
    return g_reference;
}

// Splits at the last dot: "report.final.txt" gives ("report.final", ".txt"), "README" gives
// ("README", ""), and ".bashrc" gives ("", ".bashrc"). Folders are never split.
QPair<QString, QString> Tkezrenamef::splitName(const ShellItem &item) {
    const QString name =
        item.isFileSystem() ? EditedName::textOf(item.nativeName()) : item.displayName();
    if (item.isFolder())
        return {name, QString()};
    const int dot = int(name.lastIndexOf('.'));
    if (dot < 0)
        return {name, QString()};
    return {name.left(dot), name.mid(dot)};
}

Tkezrenamef *Tkezrenamef::kezactrenameExecute(FileListView *list, FileWork *work,
                                              bool showExtensions,
                                              const UserMessageSink &showMessage, QWidget *owner) {
    // Only the first selected item is renamed.
    const ShellItem first = list->firstSelectedItem();
    if (!first.isValid())
        return nullptr;
    if (!first.canRename()) {
        showMessage(QString::fromUtf8(kezstr(KezStr::CannotRename)), UserMessage::Error);
        return nullptr;
    }
    auto *dialog = new Tkezrenamef(list, work, showMessage, owner);
    // Published before show, so reference() returns this dialog while it is open.
    g_reference = dialog;
    if (!showExtensions)
        showMessage(QString::fromUtf8(kezstr(KezStr::ExtensionsHidden)), UserMessage::Warning);
    dialog->show();
    // FormShow reads the list's first selected item again and fills the boxes from it.
    dialog->FormShow();
    // Done after FormShow, which re-enables the check box for each item; disabling it earlier
    // would be undone.
    if (!showExtensions) {
        dialog->kezextedt_->setEnabled(false);
        dialog->kezckrenameext_->setEnabled(false);
    }
    return dialog;
}

// The dialog has no Qt parent. owner is used only to centre the dialog and to set its transient
// parent.
Tkezrenamef::Tkezrenamef(FileListView *list, FileWork *work, UserMessageSink showMessage,
                         QWidget *owner)
    : QDialog(nullptr), list_(list), work_(work), showMessage_(std::move(showMessage)) {
    setObjectName(QStringLiteral("kezrenamef"));
    setWindowTitle(QStringLiteral("重命名"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientSize);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(kFontPixels);
    setFont(font);

    sLabel1_ = new QLabel(QStringLiteral("请为文件(夹)输入一个新名称,不含后缀名："), this);
    sLabel1_->setObjectName(QStringLiteral("sLabel1"));
    sLabel1_->setGeometry(kLabelRect);
    QPalette labelPalette = sLabel1_->palette();
    labelPalette.setColor(QPalette::WindowText, kTextColor);
    sLabel1_->setPalette(labelPalette);

    keznewnameedt_ = new QLineEdit(this);
    keznewnameedt_->setObjectName(QStringLiteral("keznewnameedt"));
    keznewnameedt_->setGeometry(kNameRect);
    paintBlackBox(keznewnameedt_);

    kezextedt_ = new QLineEdit(this);
    kezextedt_->setObjectName(QStringLiteral("kezextedt"));
    kezextedt_->setGeometry(kExtensionRect);
    kezextedt_->setEnabled(false);
    paintBlackBox(kezextedt_);

    kezckrenameext_ = new QCheckBox(QStringLiteral("更改后缀名(文件类型)："), this);
    kezckrenameext_->setObjectName(QStringLiteral("kezckrenameext"));
    kezckrenameext_->setGeometry(kCheckRect);

    kezbtnok_ = new QPushButton(QStringLiteral("确定"), this);
    kezbtnok_->setObjectName(QStringLiteral("kezbtnok"));
    kezbtnok_->setGeometry(kOkRect);
    kezbtncancel_ = new QPushButton(QStringLiteral("取消"), this);
    kezbtncancel_->setObjectName(QStringLiteral("kezbtncancel"));
    kezbtncancel_->setGeometry(kCancelRect);

    // Tab order: name box, extension box, check box.
    setTabOrder(keznewnameedt_, kezextedt_);
    setTabOrder(kezextedt_, kezckrenameext_);
    keznewnameedt_->installEventFilter(this);
    kezextedt_->installEventFilter(this);
    connect(kezckrenameext_, &QCheckBox::toggled, this, &Tkezrenamef::kezckrenameextClick);
    connect(kezbtnok_, &QPushButton::clicked, this, &Tkezrenamef::kezbtnokClick);
    connect(kezbtncancel_, &QPushButton::clicked, this, &QDialog::close);

    if (owner) {
        const QRect frame = owner->frameGeometry();
        // Centres the client size on the owner's frame: a frame centred at (500, 400) puts the top
        // left at (383, 346).
        move(frame.center() - QPoint(kClientSize.width() / 2, kClientSize.height() / 2));
        // A dialog of the window, not a window of its own: window managers then leave out
        // the minimise and maximise buttons a box without an owner window gets.
        if (QWindow *ownerWindow = owner->window()->windowHandle()) {
            // winId() creates the native window so windowHandle() is not null.
            winId();
            windowHandle()->setTransientParent(ownerWindow);
        }
    }
}

void Tkezrenamef::FormShow() {
    if (!list_)
        return;
    // The item is fixed here; OK renames this item even if the selection changes meanwhile.
    item_ = list_->firstSelectedItem();
    if (!item_.isValid())
        return;
    const auto [name, extension] = splitName(item_);
    keznewnameedt_->setText(name);
    kezextedt_->setText(extension);
    // The extension cannot be changed for folders, nor for a .desktop link showing ".desktop",
    // whose extension newName keeps.
    kezckrenameext_->setEnabled(!item_.isFolder() &&
                                !(isLinkFile(item_) && extension == kLinkExtension));
    keznewnameedt_->setFocus();
    keznewnameedt_->selectAll();
}

void Tkezrenamef::kezckrenameextClick() {
    kezextedt_->setEnabled(kezckrenameext_->isChecked());
    if (kezckrenameext_->isChecked())
        kezextedt_->setFocus();
}

QString Tkezrenamef::newName() const {
    const QString extension = kezextedt_->text();
    if (isLinkFile(item_) && extension == kLinkExtension)
        return keznewnameedt_->text() + kLinkExtension;
    // Blanks and control characters around the extension go.
    qsizetype begin = 0, end = extension.size();
    // Trims characters up to the space on both ends, so " .txt\t" becomes ".txt". The name box is
    // not trimmed.
    while (begin < end && extension[begin] <= QLatin1Char(' '))
        ++begin;
    while (end > begin && extension[end - 1] <= QLatin1Char(' '))
        --end;
    return keznewnameedt_->text() + extension.mid(begin, end - begin);
}

void Tkezrenamef::kezbtnokClick() {
    if (item_.isValid() && work_) {
        // Converts the edited text back to native bytes, using the old native name.
        const QByteArray name = EditedName::bytesOf(item_.nativeName(), newName());
        // An unchanged name closes the dialog without a rename.
        if (name != item_.nativeName()) {
            // Refused as the in-place editor refuses, and open with the typed name to mend it.
            if (const QString why = renamecheck::refusal(item_, name); !why.isEmpty()) {
                if (showMessage_)
                    showMessage_(why, UserMessage::Error);
                keznewnameedt_->setFocus();
                return;
            }
            // The sink is copied into the callback instead of capturing this, because the dialog
            // is closed and deleted right below.
            UserMessageSink show = showMessage_;
            work_->rename(item_.nativePath(), name, [show](const QString &error) {
                if (!error.isEmpty() && show)
                    show(error, UserMessage::Error);
            });
        }
    }
    // Also reached with an invalid item or no FileWork, which simply closes the dialog.
    close();
}

bool Tkezrenamef::eventFilter(QObject *watched, QEvent *event) {
    // Only the two line edits are filtered. Return or Enter clicks OK and is consumed; other keys
    // pass on.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            kezbtnok_->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
