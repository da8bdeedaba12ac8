// IconFlowView: the wrapping flow of cells behind the file list's icon, list and tile styles.
#pragma once

#include <QListView>

// A list view whose drags are the file list's: when a press on selected items turns into a
// drag (a move past the drag distance, the first move too) it asks for one with
// dragRequested() instead of dragging the model's own data, and it never moves items inside
// itself. User-interface thread only.
class IconFlowView : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;

signals:
    // The user dragged selected items past the drag distance.
    void dragRequested();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};
