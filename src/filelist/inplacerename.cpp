// InPlaceRename: the name editor over a list cell and its checks before the rename.
#include "filelist/inplacerename.h"

#include "filelist/filecommands.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistview.h"
#include "filelist/filework.h"
#include "filelist/listpresentationmodel.h"
#include "filelist/renamecheck.h"
#include "platform/editedname.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

InPlaceRename::InPlaceRename(FileListView *list, FileWork *work, UserMessageSink showMessage,
                             QObject *parent)
    : QObject(parent), list_(list), work_(work), showMessage_(std::move(showMessage)) {
    // When the list shows another folder, the open editor is closed and any wait for a path is
    // dropped, because both refer to rows and paths of the folder that was shown before.
    connect(list, &FileListView::rootChanged, this, [this] {
        cancel();
        stopWaiting();
    });
}

InPlaceRename::~InPlaceRename() {
    stopWaiting();
}

// An empty pendingPath_ means that nothing is being waited for: tryPending returns at once on it,
// and the timeout lambda of beginWhenListed compares against it.
void InPlaceRename::stopWaiting() {
    pendingPath_.clear();
    for (const QMetaObject::Connection &connection : std::as_const(pendingConnections_))
        QObject::disconnect(connection);
    pendingConnections_.clear();
}

// Examples: file "report.tar.gz" has its last dot at 10, so "report.tar" is selected; ".profile"
// has its dot at 0 and "notes" has none (-1), so the whole name is selected; a folder always gets
// the whole length.
int InPlaceRename::baseNameLength(const QString &name, bool isFolder) {
    const int dot = name.lastIndexOf('.');
    return isFolder || dot <= 0 ? int(name.size()) : dot;
}

// A linear scan in the list's own item order (source rows, not the sorted or filtered order),
// comparing native paths; -1 when the path is not listed. tryPending repeats this scan on every
// model signal.
int InPlaceRename::rowOf(const QByteArray &path) const {
    for (int i = 0; i < list_->itemCount(); ++i)
        if (list_->itemAt(i).nativePath() == path)
            return i;
    return -1;
}

// cancel() comes first so that only one editor ever exists. The result is false for
// non-file-system items, for rows the presentation model hides (the mapped index is invalid) and
// for cells with an empty rectangle.
bool InPlaceRename::begin(int row) {
    cancel();
    if (!list_)
        return false;
    const ShellItem item = list_->itemAt(row);
    if (!item.isFileSystem())
        return false;
    QAbstractItemView *view = list_->currentItemView();
    const QModelIndex index =
        list_->presentationModel()->mapFromSource(list_->model()->index(row, 0));
    if (!index.isValid())
        return false;
    // The cell is scrolled into view before its rectangle is read, so the editor is placed over a
    // visible cell.
    view->scrollTo(index);
    QRect cell = view->visualRect(index);
    if (cell.isEmpty())
        return false;
    // One text line plus 8 pixels; with a font height of 17 the editor is 25 pixels tall. A taller
    // cell keeps only its bottom strip of that height.
    const int height = view->fontMetrics().height() + 8;
    if (cell.height() > height) // icon styles: the name sits under the icon
        cell.setTop(cell.bottom() - height);
    // Narrow cells still get an editor at least 160 pixels wide.
    cell.setWidth(std::max(cell.width(), 160));

    // item_ is set only after every check has passed, so a failed begin leaves no item behind; the
    // cancel() above has already cleared it.
    item_ = item;
    // As a child of the viewport the editor moves and clips with the view; close() deletes it
    // later.
    editor_ = new QLineEdit(view->viewport());
    editor_->setObjectName(QStringLiteral("kezinplaceeditor"));
    const QString name = EditedName::textOf(item.nativeName());
    editor_->setText(name);
    editor_->setGeometry(cell);
    editor_->setSelection(0, baseNameLength(name, item.isFolder()));
    // Routes Enter, Escape, shortcut keys and focus-out of the editor to eventFilter.
    editor_->installEventFilter(this);
    editor_->show();
    editor_->setFocus();
    return true;
}

// Any earlier wait is replaced. When the path is already listed, it becomes the only selected item
// and the editor opens at once.
void InPlaceRename::beginWhenListed(const QByteArray &path, int timeoutMs) {
    stopWaiting();
    if (const int row = rowOf(path); row >= 0) {
        list_->clearSelection();
        list_->selectItem(row);
        begin(row);
        return;
    }
    // A listing shows its rows by a reset, by appended rows or by a re-read's reordering.
    pendingPath_ = path;
    const QAbstractItemModel *model = list_->model();
    pendingConnections_ = {
        connect(model, &QAbstractItemModel::modelReset, this, &InPlaceRename::tryPending),
        connect(model, &QAbstractItemModel::rowsInserted, this, &InPlaceRename::tryPending),
        connect(model, &QAbstractItemModel::layoutChanged, this, &InPlaceRename::tryPending),
        connect(list_, &FileListView::shellNotify, this, &InPlaceRename::tryPending)};
    // The timer captures its own path, so an older timer cannot end a wait for a different path.
    QTimer::singleShot(timeoutMs, this, [this, path] {
        if (pendingPath_ == path)
            stopWaiting();
    });
}

// The list re-read its items: the item waited for may be there now.
void InPlaceRename::tryPending() {
    if (pendingPath_.isEmpty())
        return;
    if (const int row = rowOf(pendingPath_); row >= 0) {
        // The wait is ended before begin(), so later model signals cannot open a second editor for
        // the same path.
        stopWaiting();
        list_->clearSelection();
        list_->selectItem(row);
        begin(row);
    }
}

QString InPlaceRename::refusal(const QByteArray &newName) const {
    return renamecheck::refusal(item_, newName);
}

// Does nothing when no editor is open or while a rename is still under way, so repeated Enter
// presses or a focus-out cannot start a second rename.
void InPlaceRename::commit() {
    if (!editor_ || committing_)
        return;
    // bytesOf maps the typed text back onto the original bytes, so unchanged text gives back
    // exactly the same bytes and the editor is simply closed.
    const QByteArray newName = EditedName::bytesOf(item_.nativeName(), editor_->text());
    if (newName == item_.nativeName()) {
        close();
        return;
    }
    // A refused name leaves the editor open, with its text and its focus.
    if (const QString why = refusal(newName); !why.isEmpty()) {
        showMessage_(why, UserMessage::Error);
        editor_->setFocus();
        return;
    }
    // Set before the rename is handed to FileWork; eventFilter ignores focus-out while it is set,
    // and the callback clears it.
    committing_ = true;
    // A QPointer, because the editor may be closed and deleted (by cancel or a root change) before
    // the callback runs.
    QPointer<QLineEdit> editor = editor_;
    // The new path is built now, because close() resets item_ before the callback may read it.
    const QByteArray newPath = item_.folderPath() + '/' + newName;
    work_->rename(item_.nativePath(), newName, [this, editor, newPath](const QString &error) {
        committing_ = false;
        if (!error.isEmpty()) {
            showMessage_(error, UserMessage::Error);
            if (editor)
                editor->setFocus();
            return;
        }
        // If another editor was opened in the meantime, it is left open; renamed is emitted either
        // way.
        if (editor == editor_)
            close();
        emit renamed(newPath);
    });
}

void InPlaceRename::cancel() {
    if (editor_)
        close();
}

// editor_ and item_ are cleared first, so isEditing() is already false and eventFilter no longer
// matches the editor while it is being hidden. deleteLater is used because close() can be reached
// from inside the editor's own key event.
void InPlaceRename::close() {
    QLineEdit *editor = editor_;
    editor_ = nullptr;
    item_ = ShellItem();
    if (!editor)
        return;
    editor->removeEventFilter(this);
    // The focus is read before hide(), since hiding moves the focus away. It is given back to the
    // view only when the editor had it.
    const bool hadFocus = editor->hasFocus();
    editor->hide();
    editor->deleteLater();
    if (hadFocus && list_)
        list_->currentItemView()->setFocus();
}

bool InPlaceRename::eventFilter(QObject *watched, QEvent *event) {
    if (watched != editor_)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            commit();
            // Returning true keeps the line edit from handling Enter or Escape itself.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            cancel();
            return true;
        }
    } else if (event->type() == QEvent::ShortcutOverride) {
        // The window's keys (Ctrl+A, F2, Delete ...) belong to the editor while it is open.
        event->accept();
        // Accepting the override stops the window's shortcut from firing. Returning true filters
        // the event out.
        return true;
    } else if (event->type() == QEvent::FocusOut && !committing_) {
        auto *focus = static_cast<QFocusEvent *>(event);
        // Focus lost to another window or to a popup such as a menu does not count as leaving the
        // editor, so it stays open.
        if (focus->reason() != Qt::ActiveWindowFocusReason &&
            focus->reason() != Qt::PopupFocusReason) {
            // Leaving the editor keeps a changed, usable name and drops anything else.
            const QByteArray newName = EditedName::bytesOf(item_.nativeName(), editor_->text());
            // A usable changed name is committed. Anything else is cancelled on the next
            // event-loop pass, after this focus-out has been delivered.
            if (newName != item_.nativeName() && refusal(newName).isEmpty())
                commit();
            else
                QTimer::singleShot(0, this, [this] { cancel(); });
        }
    }
    return QObject::eventFilter(watched, event);
}
