// DetailsTable: the table behind the file list's details styles.
#pragma once

#include <QTableView>

// A table of file rows that moves like a list of rows: Home and End go to the first and
// last row, Left and Right scroll sideways instead of moving between the cells of the
// selected row. A selection change of many separate ranges repaints the whole visible area
// instead of adding up the area of every range. A drag of selected rows (a move past the drag
// distance, the first move too) is asked for with dragRequested() instead of dragging the
// model's own data. User-interface thread only.
class DetailsTable : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

    // Above this many ranges a selection change repaints the viewport: summing a region per
    // range costs far more than painting the few dozen rows on screen.
    static constexpr int kRangesRegionLimit = 64;

signals:
    // The user dragged selected rows past the drag distance.
    void dragRequested();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
};
