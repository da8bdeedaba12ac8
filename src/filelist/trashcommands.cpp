// TrashCommands: restoring trashed items, to their places or a chosen folder, and emptying.
#include "filelist/trashcommands.h"

#include "filelist/filelistview.h"
#include "filelist/filework.h"

#include <QFile>
#include <QFileDialog>
#include <QStringList>

TrashCommands::TrashCommands(QWidget *window, FileListView *list, FileWork *work,
                             std::function<bool(const QString &)> ask, QObject *parent)
    : QObject(parent), window_(window), list_(list), work_(work), ask_(std::move(ask)) {
    // The default picker opens a folder dialog over the window. Cancelling gives an empty path,
    // which restoreTo treats as a refusal.
    chooseFolder = [this](const QString &caption) {
        return QFile::encodeName(QFileDialog::getExistingDirectory(window_, caption));
    };
}

bool TrashCommands::showsTrash() const {
    // Returns false once the list is destroyed, because list_ is a QPointer.
    return list_ && list_->rootFolder().kind() == ShellItem::Kind::Trash;
}

QList<ShellItem> TrashCommands::selectedTrashed() const {
    QList<ShellItem> items;
    if (!showsTrash())
        return items;
    // Only file-system items of the selection are acted on. Outside 回收站 the result is always
    // empty.
    for (const ShellItem &item : list_->selectedItems())
        if (item.isFileSystem())
            items.append(item);
    return items;
}

QList<QByteArray> TrashCommands::pathsOf(const QList<ShellItem> &items) {
    QList<QByteArray> paths;
    for (const ShellItem &item : items)
        paths.append(item.nativePath());
    return paths;
}

std::function<void(const QString &)> TrashCommands::rereadWhenDone() {
    // The callback may run after these commands are deleted. The QPointer makes it do nothing
    // then, and it rebuilds only while the list still shows 回收站.
    QPointer<TrashCommands> self(this);
    return [self](const QString &) {
        if (self && self->showsTrash())
            self->list_->rebuild();
    };
}

void TrashCommands::restoreSelected() {
    const QList<ShellItem> items = selectedTrashed();
    if (items.isEmpty() || !work_)
        return;
    QList<ShellItem> trusted, refused;
    for (const ShellItem &item : items)
        (item.trashPathRefused() ? refused : trusted).append(item);
    if (!trusted.isEmpty())
        work_->restore(pathsOf(trusted), rereadWhenDone());
    if (refused.isEmpty())
        return;
    // A place read from a .trashinfo that points elsewhere (".." or outside the volume) is
    // never restored to; the user may name a folder instead.
    QStringList lines;
    for (const ShellItem &item : refused)
        lines << QStringLiteral("“%1”：%2")
                     .arg(item.displayName(), QFile::decodeName(item.trashOriginalPath()));
    const QString question = QStringLiteral("以下项目记录的原位置不可信，无法还原到该位置：\n\n%1"
                                            "\n\n要选择一个文件夹，把它们还原到那里吗？")
                                 .arg(lines.join(QLatin1Char('\n')));
    // Refused items are restored only when a question callback exists and the user answers yes.
    // Otherwise they stay in the trash.
    if (ask_ && ask_(question))
        restoreTo(refused);
}

void TrashCommands::restoreSelectedTo() {
    restoreTo(selectedTrashed());
}

void TrashCommands::restoreTo(const QList<ShellItem> &items) {
    if (items.isEmpty() || !work_ || !chooseFolder)
        return;
    const QByteArray folder = chooseFolder(QStringLiteral("还原到"));
    if (folder.isEmpty())
        return;
    work_->restoreTo(pathsOf(items), folder, rereadWhenDone());
}

void TrashCommands::emptyTrash() {
    // Without a question callback the trash is never emptied. Confirmation is always required.
    if (!work_ || !ask_ ||
        !ask_(QStringLiteral("确实要永久删除回收站中的所有项目吗？此操作无法撤销。")))
        return;
    work_->emptyTrash(rereadWhenDone());
}
