// ListDragDrop: drag start from the list's views, drop handling and the drop's operation.
#include "filelist/listdragdrop.h"

#include "filelist/filelistmodel.h"
#include "filelist/filelistview.h"
#include "filelist/filework.h"
#include "filelist/listpresentationmodel.h"
#include "platform/bytepathqt.h"
#include "platform/fileclipboard.h"

#include <QAbstractItemView>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>

#include <sys/stat.h>

namespace {

// lstat judges the source itself, a link included, while stat follows the folder. If either call
// fails the result is false, which leads operationFor to Copy.
bool sameDevice(const QByteArray &a, const QByteArray &b) {
    struct stat first {
    }, second{};
    return lstat(a.constData(), &first) == 0 && stat(b.constData(), &second) == 0 &&
           first.st_dev == second.st_dev;
}

// None and any other value give IgnoreAction.
Qt::DropAction dropAction(ListDragDrop::Operation operation) {
    switch (operation) {
    case ListDragDrop::Operation::Copy:
        return Qt::CopyAction;
    case ListDragDrop::Operation::Move:
        return Qt::MoveAction;
    case ListDragDrop::Operation::Link:
        return Qt::LinkAction;
    case ListDragDrop::Operation::None:
        break;
    }
    return Qt::IgnoreAction;
}

} // namespace

// By default the drag runs with exec, offering copy, move and link with copy as the default. Each
// viewport is registered as a drop target that resolves a position through listFolderAt.
ListDragDrop::ListDragDrop(FileListView *list, FileWork *work, QObject *parent)
    : QObject(parent), list_(list), work_(work), runDrag_([](QDrag *drag) {
          drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
      }) {
    for (QAbstractItemView *view : list->itemViews()) {
        view->viewport()->installEventFilter(this);
        targets_.insert(view->viewport(), [this, viewport = view->viewport()](const QPoint &p) {
            return listFolderAt(viewport, p);
        });
    }
    enableDragAndDrop();
    // The drag settings are applied again on every viewChanged.
    connect(list, &FileListView::viewChanged, this, &ListDragDrop::enableDragAndDrop);
    connect(list, &FileListView::dragRequested, this, &ListDragDrop::startDrag);
}

void ListDragDrop::enableDragAndDrop() {
    if (!list_)
        return;
    for (QAbstractItemView *view : list_->itemViews()) {
        // Files go out and come in; the views never move items inside themselves.
        view->setDragDropMode(QAbstractItemView::DragDrop);
        view->setDragEnabled(true);
        view->setAcceptDrops(true);
        view->viewport()->setAcceptDrops(true);
        view->setDropIndicatorShown(false);
    }
}

// Lets other widgets take drops with their own function that maps a position to a folder;
// eventFilter treats them like the viewports.
void ListDragDrop::acceptDropsOn(QWidget *widget, FolderAt folderAt) {
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
    targets_.insert(widget, std::move(folderAt));
}

// Ctrl+Shift links even items already in the folder. Otherwise, when every source's parent is the
// folder, the result is None. Ctrl copies and Shift moves. Without keys only the first source is
// compared: /home/a/x dropped on /home/b of the same device is moved, and on a folder of another
// device it is copied.
ListDragDrop::Operation ListDragDrop::operationFor(const QList<QByteArray> &sources,
                                                   const QByteArray &folder,
                                                   Qt::KeyboardModifiers modifiers) {
    if (sources.isEmpty() || folder.isEmpty())
        return Operation::None;
    const bool control = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    if (control && shift)
        return Operation::Link;
    // Items already in the folder stay where they are.
    const bool allHere = std::all_of(sources.begin(), sources.end(), [&](const QByteArray &s) {
        return BytePathQt::parent(s) == folder;
    });
    if (allHere)
        return Operation::None;
    if (control)
        return Operation::Copy;
    if (shift)
        return Operation::Move;
    return sameDevice(sources.first(), folder) ? Operation::Move : Operation::Copy;
}

// Returns true once the work is handed to FileWork; a refusal is reported through refused and
// returns false.
bool ListDragDrop::drop(const QMimeData *data, const QByteArray &folder,
                        Qt::KeyboardModifiers modifiers) {
    const FileClipboard::Contents contents = FileClipboard::parse(data);
    const Operation operation = operationFor(contents.paths, folder, modifiers);
    if (!work_ || operation == Operation::None)
        return false;
    if (const QString refusal = FileClipboard::refusedItemsText(contents.paths);
        !refusal.isEmpty()) {
        emit refused(QStringLiteral("无法放下：") + refusal);
        return false;
    }
    switch (operation) {
    case Operation::Copy:
        work_->copy(contents.paths, folder);
        return true;
    case Operation::Move:
        work_->move(contents.paths, folder);
        return true;
    case Operation::Link:
        work_->link(contents.paths, folder);
        return true;
    case Operation::None:
        break;
    }
    return false;
}

// The file-system folder under the pointer, or else the shown folder; an empty path (outside the
// file system) makes operationFor return None.
QByteArray ListDragDrop::listFolderAt(QWidget *viewport, const QPoint &position) const {
    if (!list_)
        return {};
    QAbstractItemView *view = list_->currentItemView();
    if (viewport != view->viewport())
        return {};
    const QModelIndex source = list_->presentationModel()->mapToSource(view->indexAt(position));
    if (source.isValid()) {
        const ShellItem item = list_->itemAt(source.row());
        if (item.isFolder() && item.isFileSystem())
            return item.nativePath();
    }
    const ShellItem root = list_->rootFolder();
    return root.isFileSystem() ? root.nativePath() : QByteArray();
}

// Only file-system items are dragged; with none, nullptr is returned and no drag starts.
QMimeData *ListDragDrop::dragData() const {
    QList<QByteArray> paths;
    for (const ShellItem &item : list_->selectedItems())
        if (item.isFileSystem())
            paths.append(item.nativePath());
    return paths.isEmpty() ? nullptr : FileClipboard::makeMimeData(paths, false);
}

void ListDragDrop::startDrag() {
    QMimeData *data = list_ ? dragData() : nullptr;
    if (!data)
        return;
    QAbstractItemView *view = list_->currentItemView();
    auto *drag = new QDrag(view->viewport());
    drag->setMimeData(data);
    // The drag image is the current index's icon at 32 by 32 when it has one; otherwise the drag
    // keeps its default image.
    const QModelIndex current = view->currentIndex();
    if (current.isValid()) {
        const QIcon icon = current.data(Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull())
            drag->setPixmap(icon.pixmap(32, 32));
    }
    // The drag is not deleted here: exec() returns once the drop is sent, while the program
    // it was dropped on may still ask for the data; Qt deletes the drag when it is done.
    runDrag_(drag);
}

// eventFilter passes only registered widgets, so targets_[widget] finds an entry. The position is
// relative to that widget.
bool ListDragDrop::handleDropEvent(QWidget *widget, QEvent *event) {
    auto *dropEvent = static_cast<QDropEvent *>(event);
    const FolderAt &folderAt = targets_[widget];
    const QPoint position = dropEvent->position().toPoint();
    const QByteArray folder = folderAt ? folderAt(position) : QByteArray();
    const FileClipboard::Contents contents = FileClipboard::parse(dropEvent->mimeData());
    const Operation operation = operationFor(contents.paths, folder, dropEvent->modifiers());
    if (event->type() == QEvent::Drop) {
        // A drop with no operation, or one that drop() refuses, is ignored.
        if (operation == Operation::None ||
            !drop(dropEvent->mimeData(), folder, dropEvent->modifiers())) {
            dropEvent->ignore();
            return true;
        }
        dropEvent->setDropAction(dropAction(operation));
        dropEvent->accept();
        return true;
    }
    // Enter and move: say what a drop here would do, or that it would do nothing.
    if (operation == Operation::None) {
        dropEvent->ignore();
        // On enter, acceptProposedAction overrides the ignore just above.
        if (event->type() == QEvent::DragEnter && !contents.isEmpty())
            dropEvent->acceptProposedAction(); // keep receiving moves over other folders
        return true;
    }
    dropEvent->setDropAction(dropAction(operation));
    dropEvent->accept();
    return true;
}

bool ListDragDrop::eventFilter(QObject *watched, QEvent *event) {
    // Widgets that were not registered, and every other event type, are passed on unchanged.
    if (!targets_.contains(watched))
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return handleDropEvent(static_cast<QWidget *>(watched), event);
    default:
        return QObject::eventFilter(watched, event);
    }
}
