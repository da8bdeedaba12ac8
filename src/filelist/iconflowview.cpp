// IconFlowView: hands the drag of selected cells to whoever makes file drags.
#include "filelist/iconflowview.h"

void IconFlowView::startDrag(Qt::DropActions) {
    emit dragRequested();
}
