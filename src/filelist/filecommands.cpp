// FileCommands: the six file actions, their checks and balloons, undo, terminal, list keys.
#include "filelist/filecommands.h"
#include "filelist/trashcommands.h"

#include "core/kezstr.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistview.h"
#include "filelist/filework.h"
#include "filelist/inplacerename.h"
#include "filelist/listpresentationmodel.h"
#include "platform/displayname.h"
#include "platform/fileclipboard.h"
#include "platform/toollauncher.h"

#include <QAbstractItemView>
#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSet>
#include <QWidget>

#include <algorithm>

namespace {

// Turns a kezstr() table entry, read as UTF-8, into a QString.
QString text(KezStr id) {
    return QString::fromUtf8(kezstr(id));
}

// Names of items listed in a question; beyond this many the rest are counted.
constexpr int kNamesInQuestion = 10;

// One name per line, the rest counted ("……等 12 项").
QString nameLines(const QStringList &names) {
    // Keeps at most kNamesInQuestion names. With 12 names, 10 lines are shown and then a line with
    // the full count, 12, not the 2 left out.
    QStringList shown = names.mid(0, kNamesInQuestion);
    if (names.size() > kNamesInQuestion)
        shown.append(QStringLiteral("……等 %1 项").arg(names.size()));
    return shown.join(QLatin1Char('\n'));
}

// A question naming one item ("“a.txt”") or counting several.
QString countOrName(KezStr one, KezStr many, const QList<ShellItem> &items) {
    // With one item, every "%s" in the text becomes that item's display name. Otherwise every "%d"
    // becomes the count; three items give "3".
    if (items.size() == 1)
        return text(one).replace(QLatin1String("%s"), items.first().displayName());
    return text(many).replace(QLatin1String("%d"), QString::number(items.size()));
}

} // namespace

// The renamer and the trash commands report through this object's showMessage and ask, so the
// hooks in parts_ apply to them too. The filter on every item view routes list keys to
// handleListKey. The undo item is set once here so it is correct before the first undoChanged.
FileCommands::FileCommands(const Parts &parts, QObject *parent)
    : QObject(parent), parts_(parts), list_(parts.list) {
    rename_ = new InPlaceRename(
        parts_.list, parts_.work,
        [this](const QString &message, UserMessage::Kind kind) { showMessage(message, kind); },
        this);
    trash_ = new TrashCommands(
        parts_.window, parts_.list, parts_.work,
        [this](const QString &question) { return ask(question); }, this);
    bindActions();
    for (QAbstractItemView *view : list_->itemViews())
        view->installEventFilter(this);
    if (parts_.work)
        connect(parts_.work, &FileWork::undoChanged, this, &FileCommands::updateUndoItem);
    updateUndoItem();
}

// The handler runs whenever the named window action is triggered. If there is no window or no such
// action, the command stays unbound and no message appears. Using this as the context ends the
// connection when this object is destroyed.
void FileCommands::bind(const char *name, std::function<void()> handler) {
    if (!parts_.window)
        return;
    if (auto *action = parts_.window->findChild<QAction *>(QLatin1String(name)))
        connect(action, &QAction::triggered, this, [handler] { handler(); });
}

// Eight window actions are bound here; each calls the handler of the same name.
void FileCommands::bindActions() {
    bind("kezactcopy", [this] { kezactcopyExecute(); });
    bind("kezactcut", [this] { kezactcutExecute(); });
    bind("kezactpaste", [this] { kezactpasteExecute(); });
    bind("kezactpasteaslink", [this] { kezactpasteaslinkExecute(); });
    bind("kezactdel", [this] { kezactdelExecute(); });
    bind("kezactinfo", [this] { kezactinfoExecute(); });
    bind("kezmenucmd", [this] { kezmenucmdClick(); });
    bind("kezmenuundo", [this] { kezmenuundoClick(); });
}

// Keys reach navigation by triggering the window's action, so they run exactly what a click would.
// A missing action does nothing.
void FileCommands::triggerAction(const char *name) {
    if (!parts_.window)
        return;
    if (auto *action = parts_.window->findChild<QAction *>(QLatin1String(name)))
        action->trigger();
}

// Without the showMessage hook the message is dropped.
void FileCommands::showMessage(const QString &message, UserMessage::Kind kind) const {
    if (parts_.showMessage)
        parts_.showMessage(message, kind);
}

// The confirm hook takes precedence. Otherwise a modal question uses the window's title, and any
// answer but Yes counts as no.
bool FileCommands::ask(const QString &question) const {
    if (parts_.confirm)
        return parts_.confirm(question);
    return QMessageBox::question(parts_.window,
                                 parts_.window ? parts_.window->windowTitle() : QString(),
                                 question) == QMessageBox::Yes;
}

// Items outside the file system contribute nothing. A selection of only such items gives an empty
// list, and the clipboard commands then do nothing.
QList<QByteArray> FileCommands::selectedPaths() const {
    QList<QByteArray> paths;
    for (const ShellItem &item : list_->selectedItems())
        if (item.isFileSystem())
            paths.append(item.nativePath());
    return paths;
}

// --- actions ---

void FileCommands::kezactcopyExecute() {
    // Only the first selected item's canCopy is checked; copyToClipboard then takes every
    // file-system item in the selection.
    if (list_->selectedCount() == 0)
        return;
    if (!list_->firstSelectedItem().canCopy()) {
        showMessage(text(KezStr::CannotCopy), UserMessage::Error);
        return;
    }
    copyToClipboard();
}

void FileCommands::kezactcutExecute() {
    if (list_->selectedCount() == 0)
        return;
    // As with copy, only the first selected item decides whether the whole cut is refused.
    if (!list_->firstSelectedItem().canMove()) {
        showMessage(text(KezStr::CannotMove), UserMessage::Error);
        return;
    }
    cutToClipboard();
}

void FileCommands::kezactpasteExecute() {
    pasteFromClipboard();
}

void FileCommands::kezactpasteaslinkExecute() {
    pasteAsShortcut();
}

void FileCommands::kezactdelExecute() {
    selectedFilesDelete(false);
}

void FileCommands::kezactinfoExecute() {
    // With nothing selected, the properties shown are those of the folder the list displays.
    if (!parts_.showProperties)
        return;
    parts_.showProperties(list_->selectedCount() > 0 ? list_->selectedItems()
                                                     : QList<ShellItem>{list_->rootFolder()});
}

// The first selected item of the list if it is a folder; with nothing selected, the tree's
// selected folder (the tree follows the shown folder), or the shown folder itself while the
// tree has not revealed it yet.
void FileCommands::kezmenucmdClick() {
    // If the first selected item is not a folder, nothing opens. The tree is not consulted as a
    // fallback.
    if (list_->selectedCount() > 0) {
        const ShellItem first = list_->firstSelectedItem();
        if (first.isFolder())
            openTerminalIn(first);
        return;
    }
    ShellItem node = parts_.treeSelection ? parts_.treeSelection() : ShellItem();
    if (!node.isValid())
        node = list_->rootFolder();
    if (node.isFolder())
        openTerminalIn(node);
}

// Only a file-system folder has a native path to start a terminal in. The startTerminal hook
// replaces ToolLauncher when set, and its result is returned.
bool FileCommands::openTerminalIn(const ShellItem &folder) {
    if (!folder.isFileSystem())
        return false;
    if (parts_.startTerminal)
        return parts_.startTerminal(folder.nativePath());
    return ToolLauncher::startTerminal(folder.nativePath());
}

void FileCommands::kezmenuundoClick() {
    // This uses the same condition that enables the menu item, so a stale trigger with nothing to
    // undo does nothing.
    if (parts_.work && !parts_.work->undoText().isEmpty())
        parts_.work->undo();
}

// Runs on each undoChanged. Empty undo text gives the bare caption and disables the item;
// otherwise the caption is followed by a space and the text.
void FileCommands::updateUndoItem() {
    if (!parts_.window)
        return;
    auto *undo = parts_.window->findChild<QAction *>(QStringLiteral("kezmenuundo"));
    if (!undo)
        return;
    const QString what = parts_.work ? parts_.work->undoText() : QString();
    undo->setText(what.isEmpty() ? QStringLiteral("撤销") : QStringLiteral("撤销 ") + what);
    undo->setEnabled(!what.isEmpty());
}

// --- list operations ---

void FileCommands::copyToClipboard() {
    // An empty path list leaves the clipboard as it was rather than clearing it.
    const QList<QByteArray> paths = selectedPaths();
    if (!paths.isEmpty())
        FileClipboard::instance()->setFiles(paths, false);
}

void FileCommands::cutToClipboard() {
    const QList<QByteArray> paths = selectedPaths();
    // This is the same call as copy with the flag set to true. When the pasted contents have cut
    // set, pasteFromClipboard moves them instead of copying.
    if (!paths.isEmpty())
        FileClipboard::instance()->setFiles(paths, true);
}

// An invalid folder means the folder the list shows. A target that is not a file-system folder
// gives an empty array, which the paste commands report as CannotPasteHere.
QByteArray FileCommands::pasteTarget(const ShellItem &folder) const {
    const ShellItem target = folder.isValid() ? folder : list_->rootFolder();
    return target.isFileSystem() && target.isFolder() ? target.nativePath() : QByteArray();
}

void FileCommands::pasteFromClipboard(const ShellItem &folder) {
    const FileClipboard::Contents contents = FileClipboard::instance()->files();
    // An empty clipboard or a missing FileWork returns silently, before the target is checked. The
    // order after that is target, names, then copy or move.
    if (contents.isEmpty() || !parts_.work)
        return;
    const QByteArray target = pasteTarget(folder);
    if (target.isEmpty()) {
        showMessage(text(KezStr::CannotPasteHere), UserMessage::Error);
        return;
    }
    if (refusePastedNames(contents))
        return;
    if (!contents.cut) {
        parts_.work->copy(contents.paths, target);
        return;
    }
    // The sources of a cut are gone once moved: the clipboard must not offer them again.
    parts_.work->move(contents.paths, target, [contents](const QString &error) {
        // An empty error means the move succeeded. The contents captured by value at paste time
        // are what is cleared, even if the clipboard changed meanwhile.
        if (error.isEmpty())
            FileClipboard::instance()->clearPastedCut(contents);
    });
}

void FileCommands::pasteAsShortcut(const ShellItem &folder) {
    // Runs the same checks in the same order as a paste, then creates links instead of copies.
    const FileClipboard::Contents contents = FileClipboard::instance()->files();
    if (contents.isEmpty() || !parts_.work)
        return;
    const QByteArray target = pasteTarget(folder);
    if (target.isEmpty()) {
        showMessage(text(KezStr::CannotPasteHere), UserMessage::Error);
        return;
    }
    if (refusePastedNames(contents))
        return;
    parts_.work->link(contents.paths, target);
}

// Clipboard data comes from any program: a path ending in "." or ".." is no item to paste.
bool FileCommands::refusePastedNames(const FileClipboard::Contents &contents) const {
    // An empty refusal text means every path is acceptable. Any refused path stops the whole
    // paste, not just that path.
    const QString refusal = FileClipboard::refusedItemsText(contents.paths);
    if (!refusal.isEmpty())
        showMessage(QStringLiteral("无法粘贴：") + refusal, UserMessage::Error);
    return !refusal.isEmpty();
}

void FileCommands::selectedFilesDelete(bool permanent) {
    // permanent is true only for Shift+Delete.
    if (!parts_.work)
        return;
    // An empty selection is refused with the same CannotDelete message as an item that cannot be
    // deleted.
    QList<ShellItem> items = list_->selectedItems();
    // Every route to a delete (keys, tool bar, menus) refuses the same way: an item that
    // cannot go is named by the message rather than skipped in silence.
    const bool refused =
        items.isEmpty() || std::any_of(items.cbegin(), items.cend(),
                                       [](const ShellItem &item) { return !item.canDelete(); });
    if (refused) {
        showMessage(text(KezStr::CannotDelete), UserMessage::Error);
        return;
    }
    // What 回收站 shows is in a trash already: deleting it there is for good.
    if (permanent || trash_->showsTrash())
        deleteItems(items);
    else
        trashItems(items);
}

void FileCommands::trashItems(const QList<ShellItem> &items) {
    // Passing this as the guard drops the trash callback if this object is gone by the time it
    // runs.
    trashAfterConfirmation(parts_.work, items, this,
                           [this](const QString &question) { return ask(question); });
}

// Returns true once the user has agreed and the work has started. It returns false for no
// FileWork, no items, or a refusal. With 5 items of which 2 cannot go to the trash, one question
// counts 5, adds TrashUnavailableSome with 2, and names those 2. A Yes deletes the 2 permanently
// and trashes the other 3.
bool FileCommands::trashAfterConfirmation(FileWork *work, const QList<ShellItem> &items,
                                          QObject *guard,
                                          std::function<bool(const QString &)> ask) {
    if (!work || items.isEmpty())
        return false;
    // Items no trash can take are named in the one question, before anything happens: the
    // answer covers their permanent delete too.
    QList<QByteArray> paths;
    for (const ShellItem &item : items)
        paths.append(item.nativePath());
    const QList<QByteArray> untrashable = work->untrashable(paths);
    // Items are matched to the untrashable list by native path through a set.
    const QSet<QByteArray> noTrash(untrashable.begin(), untrashable.end());
    QList<QByteArray> trashable;
    QStringList untrashableNames;
    for (const ShellItem &item : items) {
        if (noTrash.contains(item.nativePath()))
            untrashableNames.append(item.displayName());
        else
            trashable.append(item.nativePath());
    }
    QString question;
    if (untrashable.isEmpty())
        question = countOrName(KezStr::ConfirmTrashOne, KezStr::ConfirmTrashMany, items);
    else if (trashable.isEmpty())
        question =
            text(KezStr::TrashUnavailable) + QStringLiteral("\n\n") + nameLines(untrashableNames);
    else
        question = countOrName(KezStr::ConfirmTrashOne, KezStr::ConfirmTrashMany, items) +
                   QStringLiteral("\n\n") +
                   text(KezStr::TrashUnavailableSome)
                       .replace(QLatin1String("%d"), QString::number(untrashable.size())) +
                   QLatin1Char('\n') + nameLines(untrashableNames);
    // Nothing has been changed before this answer, so No leaves every item in place.
    if (!ask(question))
        return false;
    if (!untrashable.isEmpty())
        work->deletePermanently(untrashable);
    if (trashable.isEmpty())
        return true;
    // FileWork may outlive this object, or be destroyed first. The callback checks both pointers
    // before acting.
    QPointer<QObject> guarded(guard);
    QPointer<FileWork> guardedWork(work);
    // The callback receives the paths the trash still failed to take. Each is named by its last
    // component, so "/a/b/c.txt" gives "c.txt".
    work->trash(trashable, [guarded, guardedWork, ask](const QList<QByteArray> &untrashable) {
        // A volume that lost its trash after the question: deleted only on the user's word.
        if (!guarded || !guardedWork || untrashable.isEmpty())
            return;
        QStringList names;
        for (const QByteArray &path : untrashable)
            names.append(DisplayName::fromBytes(path.mid(path.lastIndexOf('/') + 1)));
        if (ask(text(KezStr::TrashUnavailable) + QStringLiteral("\n\n") + nameLines(names)))
            guardedWork->deletePermanently(untrashable);
    });
    return true;
}

void FileCommands::deleteItems(const QList<ShellItem> &items) {
    // A permanent delete asks a single question for all items. No trash split applies here.
    if (!ask(countOrName(KezStr::ConfirmDeleteOne, KezStr::ConfirmDeleteMany, items)))
        return;
    QList<QByteArray> paths;
    for (const ShellItem &item : items)
        paths.append(item.nativePath());
    parts_.work->deletePermanently(paths);
}

void FileCommands::beginRename() {
    QAbstractItemView *view = list_->currentItemView();
    QModelIndex current = view->currentIndex();
    // When the current row is missing or unselected, renaming starts at the first row
    // selectedIndexes() yields. Otherwise the current index is mapped through the presentation
    // model to its source row.
    if (!current.isValid() || !view->selectionModel()->isSelected(current)) {
        const ShellItem first = list_->firstSelectedItem();
        if (!first.isValid())
            return;
        for (int row : list_->selectedIndexes()) {
            rename_->begin(row);
            return;
        }
    }
    const QModelIndex source = list_->presentationModel()->mapToSource(current);
    if (source.isValid())
        rename_->begin(source.row());
}

// --- keys ---

bool FileCommands::handleListKey(int key, Qt::KeyboardModifiers modifiers) {
    // Modifiers other than Shift, Ctrl and Alt are masked off. The keypad's Enter, which carries
    // the keypad modifier, therefore still counts as plain.
    const Qt::KeyboardModifiers mods =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool plain = mods == Qt::NoModifier;
    // Returns true when the key was consumed; false lets the event go on to the view and the
    // window.
    switch (key) {
    case Qt::Key_Delete:
        // Plain Delete moves items to the trash, or deletes them when the trash itself is shown.
        // Shift+Delete deletes permanently.
        if (plain || mods == Qt::ShiftModifier) {
            selectedFilesDelete(mods == Qt::ShiftModifier);
            return true;
        }
        return false;
    case Qt::Key_C:
        if (mods == Qt::ControlModifier) {
            copyToClipboard();
            return true;
        }
        return false;
    case Qt::Key_X:
        if (mods == Qt::ControlModifier) {
            cutToClipboard();
            return true;
        }
        return false;
    case Qt::Key_V:
        if (mods == Qt::ControlModifier) {
            pasteFromClipboard();
            return true;
        }
        return false;
    // Ctrl+Insert copies and Shift+Insert pastes; other modifiers leave the key alone.
    case Qt::Key_Insert:
        if (mods == Qt::ControlModifier)
            copyToClipboard();
        else if (mods == Qt::ShiftModifier)
            pasteFromClipboard();
        else
            return false;
        return true;
    case Qt::Key_F2:
        if (plain) {
            beginRename();
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // The current item opens even when it is not selected. An invalid current index opens
        // nothing, but the key is still consumed.
        if (!plain)
            return false;
        QAbstractItemView *view = list_->currentItemView();
        const QModelIndex source = list_->presentationModel()->mapToSource(view->currentIndex());
        if (source.isValid())
            list_->openItem(list_->itemAt(source.row()));
        return true;
    }
    case Qt::Key_Backspace:
        if (plain) {
            triggerAction("kezactup");
            return true;
        }
        return false;
    case Qt::Key_Up:
        if (mods == Qt::AltModifier) {
            triggerAction("kezactup");
            return true;
        }
        return false;
    case Qt::Key_Left:
        if (mods == Qt::AltModifier) {
            triggerAction("kezactback");
            return true;
        }
        return false;
    case Qt::Key_Right:
        if (mods == Qt::AltModifier) {
            triggerAction("kezactnext");
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool FileCommands::eventFilter(QObject *watched, QEvent *event) {
    // Accepting ShortcutOverride for these keys makes Qt deliver them as a KeyPress instead of
    // firing a window shortcut. Returning false lets that KeyPress come back through this filter.
    // The Alt+arrow keys are not in the list, so window shortcuts on them still fire first.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Claim the list's keys before the window's shortcuts and the views' own handling
        // (the details table would copy a cell's text on Ctrl+C).
        if (event->type() == QEvent::ShortcutOverride) {
            static const int listKeys[] = {Qt::Key_Delete, Qt::Key_C,      Qt::Key_X,
                                           Qt::Key_V,      Qt::Key_Insert, Qt::Key_F2,
                                           Qt::Key_Return, Qt::Key_Enter,  Qt::Key_Backspace};
            if (std::find(std::begin(listKeys), std::end(listKeys), key->key()) !=
                std::end(listKeys))
                event->accept();
            return false;
        }
        // A handled key stops here, so the view's own key handling does not run as well.
        if (handleListKey(key->key(), key->modifiers()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
