// ResultItemMenu: open, containing folder, clipboard and properties of result items.
#include "searchui/resultitemmenu.h"

#include "filelist/filecommands.h"
#include "filelist/filework.h"
#include "filelist/inplacerename.h"
#include "filelist/listrules.h"
#include "platform/displayname.h"
#include "platform/editedname.h"
#include "platform/usermessage.h"
#include "searchui/searchresultmodel.h"
#include "searchui/searchresultview.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

// Several items opened at once start one application each; more than this is surely a slip.
constexpr int kOpenAtOnceLimit = 16;

// An invalid time gives an empty string, so a time the item does not have leaves its properties
// row blank. A valid one shows as year/month/day with a 24-hour clock.
QString timeText(const QDateTime &time) {
    return time.isValid() ? time.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) : QString();
}

} // namespace

// The selection is read once, here, to set which commands are enabled. Each slot reads the
// selection again when it runs.
ResultItemMenu::ResultItemMenu(SearchResultView *view, QWidget *parent)
    : QMenu(parent), view_(view) {
    setObjectName(QStringLiteral("kezmenufinditem"));
    const QList<int> rows = view_->selectedRows();
    const bool any = !rows.isEmpty();
    // The slot is `auto` so that both member-function pointers and lambdas can be passed. Each
    // action gets an object name so it can be found by that name.
    auto add = [this](const char *name, const QString &caption, bool enabled, auto slot) {
        QAction *action = addAction(caption, this, slot);
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(enabled);
        return action;
    };
    // With 17 or more rows selected, 打开 is greyed out while the other commands stay available.
    // openSelected itself does not check the limit.
    add("kezfindopen", QStringLiteral("打开"), any && rows.size() <= kOpenAtOnceLimit,
        &ResultItemMenu::openSelected);
    add("kezfindopenfolder", QStringLiteral("打开所在文件夹"), any,
        &ResultItemMenu::openContainingFolder);
    addSeparator();
    add("kezfindcut", QStringLiteral("剪切"), any, [this] { putOnClipboard(true); });
    add("kezfindcopy", QStringLiteral("复制"), any, [this] { putOnClipboard(false); });
    addSeparator();
    // Both go through the program's file operations (trash with undo, a rename that never
    // replaces); without them they stay off.
    const bool canWork = view_->fileWork() != nullptr;
    add("kezfinddelete", QStringLiteral("删除"), any && canWork, &ResultItemMenu::trashSelected);
    // Rename needs exactly one selected row.
    add("kezfindrename", QStringLiteral("重命名"), rows.size() == 1 && canWork,
        &ResultItemMenu::renameSelected);
    addSeparator();
    add("kezfindproperties", QStringLiteral("属性"), any, &ResultItemMenu::showProperties);
}

// Paths come back in the view's selection order, one per selected row.
QList<QByteArray> ResultItemMenu::selectedPaths() const {
    QList<QByteArray> paths;
    for (int row : view_->selectedRows())
        paths.append(view_->model()->pathAt(row));
    return paths;
}

void ResultItemMenu::openSelected() {
    for (int row : view_->selectedRows())
        view_->openRow(row);
}

// Only the first selected row counts. If its folder no longer exists, nothing is emitted.
void ResultItemMenu::openContainingFolder() {
    const QList<int> rows = view_->selectedRows();
    if (rows.isEmpty())
        return;
    const int row = rows.first();
    const ShellItem folder = ShellItem::fromPath(view_->model()->folderAt(row));
    if (!folder.exists())
        return;
    // The hit's name is what follows its folder (and the slash) in its path.
    const QByteArray path = view_->model()->pathAt(row);
    // For "/home/a/b.txt" the slash is at index 7 and the name is "b.txt". A path without a slash
    // sends an empty name.
    const qsizetype slash = path.lastIndexOf('/');
    emit view_->openFolderRequested(folder, slash < 0 ? QByteArray() : path.mid(slash + 1));
}

QMimeData *ResultItemMenu::clipboardData(const QList<QByteArray> &paths, bool cut) {
    auto *data = new QMimeData;
    QList<QUrl> urls;
    QByteArray gnome = cut ? "cut" : "copy";
    QStringList plain;
    for (const QByteArray &path : paths) {
        // Percent-encoding the bytes keeps names that are not UTF-8 exact.
        const QUrl url(QStringLiteral("file://") +
                       QString::fromLatin1(path.toPercentEncoding("/")));
        urls.append(url);
        gnome += '\n' + url.toEncoded();
        plain.append(DisplayName::plainPath(path));
    }
    data->setUrls(urls);
    data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    // KDE reads "1" as cut and "0" as copy.
    data->setData(QStringLiteral("application/x-kde-cutselection"), cut ? "1" : "0");
    // The plain-text form uses display paths, one per line, for pasting into text fields.
    data->setText(plain.join('\n'));
    return data;
}

void ResultItemMenu::putOnClipboard(bool cut) {
    const QList<QByteArray> paths = selectedPaths();
    // An empty selection leaves the clipboard as it was.
    if (!paths.isEmpty())
        QApplication::clipboard()->setMimeData(clipboardData(paths, cut));
}

// Shows only the first selected row, using the item as returned by refreshed(). An item that no
// longer exists opens no dialog.
void ResultItemMenu::showProperties() {
    const QList<int> rows = view_->selectedRows();
    if (rows.isEmpty())
        return;
    const ShellItem item = view_->model()->itemAt(rows.first()).refreshed();
    if (!item.exists())
        return;
    // The dialog is modeless, parented to the view's window, and deleted on close. The menu can
    // therefore go away while the dialog stays.
    auto *dialog = new QDialog(view_->window());
    dialog->setObjectName(QStringLiteral("kezfindpropertiesdialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(item.displayName() + QStringLiteral(" 属性"));
    auto *form = new QFormLayout(dialog);
    const QLocale locale;
    auto row = [&](const QString &caption, const QString &value) {
        auto *label = new QLabel(value, dialog);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(caption, label);
    };
    row(QStringLiteral("名称："), item.displayName());
    row(QStringLiteral("类型："), item.typeText());
    row(QStringLiteral("位置："), QFile::decodeName(item.folderPath()));
    // Folders get no size row. Files show the formatted size and the exact byte count in the
    // locale's grouping; for example, 1234567 bytes reads 1,234,567 in an English locale.
    if (!item.isFolder())
        row(QStringLiteral("大小："),
            QStringLiteral("%1 (%2 字节)")
                .arg(listrules::formatSize(item.size(), 2), locale.toString(item.size())));
    row(QStringLiteral("创建时间："), timeText(item.created()));
    row(QStringLiteral("修改时间："), timeText(item.modified()));
    row(QStringLiteral("访问时间："), timeText(item.accessed()));
    // The link-target row appears only for symbolic links.
    if (item.isSymLink())
        row(QStringLiteral("链接目标："), QFile::decodeName(item.linkTarget()));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    form->addRow(buttons);
    dialog->show();
}

// The name box starts with the name without its extension selected, as in-place renaming
// in the file list does, so typing replaces just the name.
QString ResultItemMenu::askNewName(QWidget *parent, const QString &oldName, bool isFolder) {
    // The zero-delay timer fires only after exec() has started the dialog's event loop. It
    // therefore runs once the dialog is shown and replaces the default selection of the whole
    // text. Cancel returns an empty string, which renameSelected treats as "do nothing"; an
    // accepted empty name does the same.
    QInputDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("重命名"));
    dialog.setLabelText(QStringLiteral("新名称："));
    dialog.setTextValue(oldName);
    QTimer::singleShot(0, &dialog, [&dialog, oldName, isFolder] {
        if (auto *edit = dialog.findChild<QLineEdit *>())
            edit->setSelection(0, InPlaceRename::baseNameLength(oldName, isFolder));
    });
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

// A confirmer set on the view replaces the message box. Otherwise only the Yes button confirms.
bool ResultItemMenu::confirm(SearchResultView *view, const QString &question) {
    if (view->confirmer())
        return view->confirmer()(question);
    return QMessageBox::question(view->window(), view->window()->windowTitle(), question) ==
           QMessageBox::Yes;
}

// `items` and `paths` are filled in step, so index i in each refers to selected row `rows[i]`.
void ResultItemMenu::trashSelected() {
    FileWork *work = view_->fileWork();
    const QList<int> rows = view_->selectedRows();
    if (!work || rows.isEmpty())
        return;
    QList<ShellItem> items;
    QList<QByteArray> paths;
    for (int row : rows) {
        items.append(view_->model()->itemAt(row));
        paths.append(view_->model()->pathAt(row));
    }
    QPointer<SearchResultView> view(view_);
    // The trashed hits leave the list when the job has ended; a row whose path changed in the
    // meantime (the list was sorted or searched again) is left to the list's own vanish check.
    auto ended = std::make_shared<QMetaObject::Connection>();
    *ended = connect(work, &FileWork::undoChanged, view_, [view, rows, paths, ended] {
        QObject::disconnect(*ended);
        if (!view)
            return;
        QList<int> same;
        // Rows {3, 5}, where row 5 now holds another path, give `same` = {3}. Only row 3 is
        // dropped.
        for (int i = 0; i < rows.size(); ++i)
            if (view->model()->pathAt(rows[i]) == paths[i])
                same.append(rows[i]);
        view->model()->dropVanished(same);
    });
    const bool started =
        FileCommands::trashAfterConfirmation(work, items, view_, [view](const QString &question) {
            return view && confirm(view, question);
        });
    if (!started) // refused: no job ends, so none is waited for
        QObject::disconnect(*ended);
}

void ResultItemMenu::renameSelected() {
    FileWork *work = view_->fileWork();
    const QList<int> rows = view_->selectedRows();
    if (!work || rows.size() != 1)
        return;
    const int row = rows.first();
    const QByteArray path = view_->model()->pathAt(row);
    const ShellItem item = view_->model()->itemAt(row);
    // lastIndexOf returns -1 for a path without a slash, so mid(0) takes the whole path as the
    // name.
    const QByteArray oldBytes = path.mid(path.lastIndexOf('/') + 1);
    const QString oldName = EditedName::textOf(oldBytes);
    const QString newName = view_->renamePrompt()
                                ? view_->renamePrompt()(oldName)
                                : askNewName(view_->window(), oldName, item.isFolder());
    if (newName.isEmpty())
        return;
    const QByteArray newBytes = EditedName::bytesOf(oldBytes, newName);
    // An unchanged name in bytes starts no rename job.
    if (newBytes == oldBytes)
        return;
    QPointer<SearchResultView> view(view_);
    // The folder part keeps its trailing slash: "/x/a.txt" renamed to "b.txt" gives "/x/b.txt".
    const QByteArray newPath = path.left(path.lastIndexOf('/') + 1) + newBytes;
    work->rename(path, newBytes, [view, row, path, newPath](const QString &error) {
        if (!view)
            return;
        if (!error.isEmpty()) {
            view->showMessage(error, UserMessage::Error);
            return;
        }
        // The row follows its item when the list still holds it where it was.
        if (view->model()->pathAt(row) == path)
            view->model()->renameRow(row, newPath);
    });
}
