// FileListEvents: status line, size texts, shortcut enabling and paint rules for the list.
#include "filelist/filelistevents.h"

#include "core/statusline.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistview.h"
#include "filelist/listrules.h"
#include "fileops/errortext.h"

#include <QAction>

#include <cerrno>

// Connects the list's enumeration, notification and selection signals to the handlers below and
// installs the paint hook, so every text the list draws takes its colour from the rules in
// listrules.
FileListEvents::FileListEvents(FileListView *list, StatusSink statusSink, QObject *parent)
    : QObject(parent), list_(list), statusSink_(std::move(statusSink)) {
    connect(list, &FileListView::enumFolder, this, &FileListEvents::onEnumFolder);
    connect(list, &FileListView::enumFinished, this, &FileListEvents::onEnumFinished);
    connect(list, &FileListView::shellNotify, this, &FileListEvents::onShellNotify);
    connect(list, &FileListView::itemSelectionChanged, this,
            &FileListEvents::onItemSelectionChanged);
    // The column argument is ignored: the same rule colours every column's text, judged by the
    // item and its type text.
    list->setPaintHook([](const ShellItem &item, const QString &typeText, int, QColor &color) {
        color = listrules::paintTextColor(item, typeText, color);
    });
}

void FileListEvents::setShortcutAction(QAction *action) {
    shortcutAction_ = action;
}

QString FileListEvents::unreadableFolderText(int error) {
    // EACCES and EPERM both give the fixed permission text; any other errno is described by
    // fileops::errorText.
    const std::string reason =
        error == EACCES || error == EPERM ? std::string("权限不足") : fileops::errorText(error);
    return QStringLiteral("无法读取此文件夹：") + QString::fromStdString(reason);
}

QString FileListEvents::statusText(const FileListView &list, bool withSelection) {
    // A folder that could not be read has no items to count: "0 items" would say it is empty.
    if (const int error = list.model()->lastError(); error != 0 && list.itemCount() == 0)
        return unreadableFolderText(error);
    return QString::fromStdString(
        xz::statusLineText(list.itemCount(), withSelection ? list.selectedCount() : 0));
}

// Runs for every enumerated item; only items for which the rules give a size text get an override
// in the size column, and a destroyed list (cleared QPointer) ends it here.
void FileListEvents::onEnumFolder(const ShellItem &item) {
    if (!list_)
        return;
    if (const std::optional<QString> text = listrules::enumerationSizeText(item, xpFlag()))
        list_->setDetailByThread(item, FileListModel::SizeColumn, *text);
}

// At the end of a first listing the selection is not counted, since the list has just been filled.
void FileListEvents::onEnumFinished() {
    if (list_ && statusSink_)
        statusSink_(statusText(*list_, false));
}

void FileListEvents::onShellNotify() {
    // A re-read keeps the selection of the items that are still there.
    if (list_ && statusSink_)
        statusSink_(statusText(*list_, true));
}

void FileListEvents::onItemSelectionChanged() {
    if (!list_)
        return;
    if (statusSink_)
        statusSink_(statusText(*list_, true));
    if (!shortcutAction_)
        return;
    // With nothing selected the rule gets a default ShellItem; the action's current state is
    // passed in so the rule can keep it unchanged.
    const int selected = list_->selectedCount();
    const ShellItem first = selected > 0 ? list_->firstSelectedItem() : ShellItem();
    shortcutAction_->setEnabled(
        listrules::shortcutCommandEnabled(selected, first, shortcutAction_->isEnabled()));
}
