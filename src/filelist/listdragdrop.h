// ListDragDrop: dragging items out of the file list and dropping files onto folders.
#pragma once

#include "platform/shellitem.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class FileListView;
class FileWork;
class QDrag;
class QDropEvent;
class QMimeData;

// Drags the list's selected items out as text/uri-list (and the other file formats), so
// other programs receive them, and takes drops of files onto the list (a folder item under
// the pointer, else the shown folder) and onto any other widget given a way to name the
// folder under the pointer (tree nodes, tabs, drive buttons). The drop's operation: a move
// within one file system, a copy across file systems; Ctrl forces copy, Shift forces move,
// Ctrl+Shift makes links. A drop into the folder that already holds every dropped item does
// nothing, and a drop with a path that names no item ("…/..") is refused with refused().
// Every view style drags through startDrag() and takes drops through one handler.
// The work goes to FileWork. User-interface thread only.
class ListDragDrop : public QObject {
    Q_OBJECT
public:
    enum class Operation { None, Copy, Move, Link };
    using FolderAt = std::function<QByteArray(const QPoint &position)>;

    ListDragDrop(FileListView *list, FileWork *work, QObject *parent = nullptr);

    // Accepts drops on `widget`; `folderAt` names the folder under a position of the widget
    // (empty: no folder there).
    void acceptDropsOn(QWidget *widget, FolderAt folderAt);

    // The operation of a drop of `sources` into `folder` with the keys held.
    static Operation operationFor(const QList<QByteArray> &sources, const QByteArray &folder,
                                  Qt::KeyboardModifiers modifiers);
    // Carries out a drop of `data` into `folder`; false when nothing was done.
    bool drop(const QMimeData *data, const QByteArray &folder, Qt::KeyboardModifiers modifiers);
    // The data a drag out of the list carries (the selected items); null when none.
    QMimeData *dragData() const;
    // Runs a drag that was set up (by default QDrag::exec, which returns when it ends). The
    // runner owns the drag: QDrag::exec hands it to Qt, which deletes it once the program the
    // data was dropped on has taken it.
    using DragRunner = std::function<void(QDrag *drag)>;
    void setDragRunner(DragRunner runner) { runDrag_ = std::move(runner); }

signals:
    // A drop that was not carried out because a dropped path names no item ("." or "..");
    // `message` is for the user.
    void refused(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleDropEvent(QWidget *widget, QEvent *event);
    QByteArray listFolderAt(QWidget *viewport, const QPoint &position) const;
    // Lets every view drag and take drops; a list view's style change turns both off.
    void enableDragAndDrop();
    void startDrag();

    QPointer<FileListView> list_;
    FileWork *work_;
    QHash<QObject *, FolderAt> targets_;
    DragRunner runDrag_;
};
