// IconFlowView: hands the drag of selected cells to whoever makes file drags.
#include "filelist/iconflowview.h"

void IconFlowView::startDrag(Qt::DropActions) {
    emit dragRequested();
}

void IconFlowView::mouseMoveEvent(QMouseEvent *event) {
    // The item view enters its dragging state on the first move after a press on the
    // selection and starts the drag only on a later move; a quick pull whose motions the
    // window system merged into one would never start it, so that move is handled twice.
    QListView::mouseMoveEvent(event);
    if (state() == DraggingState)
        QListView::mouseMoveEvent(event);
}
