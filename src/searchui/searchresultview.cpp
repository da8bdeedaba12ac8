// SearchResultView: views, header, sorting, opening and pop-up menus of the result list.
#include "searchui/searchresultview.h"

#include "filelist/listviewmenu.h"

#include "core/kezstr.h"
#include "filelist/detailstable.h"
#include "filelist/filecommands.h"
#include "filelist/filelistdelegate.h"
#include "filelist/filelistview.h"
#include "platform/filelauncher.h"
#include "searchui/resultitemmenu.h"
#include "searchui/searchresultmodel.h"

#include <QActionGroup>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Added in both directions to the delegate's cell size to form the grid of the flow styles.
constexpr int kListSpacing = 4;
// The flow styles are laid out this many items per event, so a million rows never hold the
// window.
constexpr int kListLayoutBatch = 2000;

bool isDetails(xz::ListViewStyle style) {
    return style == xz::ListViewStyle::Report || style == xz::ListViewStyle::ReportThumb;
}

// Sizes are in pixels. Sections cannot be moved, so a section number is always the model's column
// number.
void initialColumnWidths(QHeaderView *header) {
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->resizeSection(SearchResultModel::NameColumn, 240);
    header->resizeSection(SearchResultModel::SizeColumn, 90);
    header->resizeSection(SearchResultModel::TypeColumn, 130);
    header->resizeSection(SearchResultModel::ModifiedColumn, 130);
    header->resizeSection(SearchResultModel::FolderColumn, 400);
}

} // namespace

// The delegate draws from the model's shell items; a single selection model serves both views, so
// switching the style keeps the selection.
SearchResultView::SearchResultView(QWidget *parent)
    : QWidget(parent), model_(new SearchResultModel(this)),
      selection_(new QItemSelectionModel(model_, this)),
      delegate_(new FileListDelegate(
          [this](const QModelIndex &index) { return model_->itemAt(index.row()); }, this)),
      stack_(new QStackedLayout(this)), listPage_(new QWidget(this)),
      listHeader_(new QHeaderView(Qt::Horizontal, listPage_)), listView_(new QListView(listPage_)),
      detailsView_(new DetailsTable(this)) {
    setObjectName(QStringLiteral("kezlistviewfind"));
    stack_->setContentsMargins(0, 0, 0, 0);
    auto *pageLayout = new QVBoxLayout(listPage_);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    listHeader_->setModel(model_);
    initialColumnWidths(listHeader_);
    listHeader_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    listHeader_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A list view has no header of its own, so this header stands above it and takes the table
    // header's height below.
    pageLayout->addWidget(listHeader_);
    pageLayout->addWidget(listView_, 1);
    configureListView();
    configureDetailsView();
    listHeader_->setFixedHeight(detailsView_->horizontalHeader()->sizeHint().height());
    stack_->addWidget(listPage_);
    stack_->addWidget(detailsView_);

    // Both headers sort through the same handler, which keeps their indicators in step.
    for (QHeaderView *header : {listHeader_, detailsView_->horizontalHeader()}) {
        header->setSectionsClickable(true);
        connect(header, &QHeaderView::sectionClicked, this, &SearchResultView::onHeaderClicked);
    }
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(listView_),
                                    static_cast<QAbstractItemView *>(detailsView_)}) {
        connect(view, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex &index) { openRow(index.row()); });
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint &position) { showContextMenu(view, position); });
    }
    connect(delegate_, &FileListDelegate::thumbnailArrived, this,
            [this] { currentItemView()->viewport()->update(); });
    // Thumbnails are kept for old rows, so a new search drops them.
    connect(model_, &QAbstractItemModel::modelReset, delegate_, &FileListDelegate::clearThumbnails);
    buildPopupMenu();
    // The table is shown first; the list view, given the model in configureListView, is detached
    // again here.
    setView(xz::ListViewStyle::Report);
}

SearchResultView::~SearchResultView() = default;

void SearchResultView::attachModel(QAbstractItemView *view) {
    if (view->model() == model_)
        return;
    // setModel gives the view a selection model of its own, which is replaced by the shared one
    // and deleted.
    QItemSelectionModel *previous = view->selectionModel();
    view->setModel(model_);
    QItemSelectionModel *own = view->selectionModel();
    view->setSelectionModel(selection_);
    delete own;
    // The view's earlier selection model is deleted too, unless it is the shared one that the
    // other view still uses.
    if (previous != selection_)
        delete previous;
}

void SearchResultView::detachModel(QAbstractItemView *view) {
    // A hidden flow view would lay out every row again after each batch of hits and keep a
    // position per row; it gets the rows back when it is shown.
    if (view->model() != model_)
        return;
    view->setModel(nullptr);
}

void SearchResultView::shareModelAndSelection(QAbstractItemView *view) {
    attachModel(view);
    view->setItemDelegate(delegate_);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Per-pixel scrolling in both views, whichever is shown.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Dragging uses the model's mimeData, which carries the selected paths.
    view->setDragEnabled(true);
}

void SearchResultView::configureListView() {
    shareModelAndSelection(listView_);
    listView_->setSelectionRectVisible(true);
    listView_->setResizeMode(QListView::Adjust);
    listView_->setMovement(QListView::Static);
    // Batched layout with uniform item sizes lets the view lay out rows in steps without measuring
    // each one.
    listView_->setLayoutMode(QListView::Batched);
    listView_->setBatchSize(kListLayoutBatch);
    listView_->setUniformItemSizes(true);
    QPalette palette = listView_->palette();
    // The rubber band of the selection rectangle is drawn in the highlight colour, here the
    // delegate's drag colour.
    palette.setColor(QPalette::Highlight, FileListDelegate::dragRectangleColor());
    listView_->setPalette(palette);
}

void SearchResultView::configureDetailsView() {
    // A table with one fixed row height: a tree would lay out a record per row on every
    // change, which a million hits cannot afford.
    shareModelAndSelection(detailsView_);
    FileListView::prepareDetailsTable(detailsView_);
    // The widths are set after prepareDetailsTable, so these are the ones in place.
    initialColumnWidths(detailsView_->horizontalHeader());
}

void SearchResultView::buildPopupMenu() {
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("kezmenufind"));
    viewMenu_ = popup_->addMenu(QStringLiteral("查看方式"));
    viewGroup_ = new QActionGroup(this);
    viewGroup_->setExclusive(true);
    for (const ViewMenuItem &item : kViewMenuItems) {
        QAction *action = viewMenu_->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        action->setCheckable(true);
        // Only the Report entry starts checked, matching the style the constructor sets.
        action->setChecked(item.style == xz::ListViewStyle::Report);
        viewGroup_->addAction(action);
        const xz::ListViewStyle style = item.style;
        connect(action, &QAction::triggered, this, [this, style] { setView(style); });
    }
}

void SearchResultView::showContextMenu(QAbstractItemView *view, const QPoint &position) {
    const QModelIndex index = view->indexAt(position);
    const QPoint global = view->viewport()->mapToGlobal(position);
    // A click on empty space shows only the menu of view styles.
    if (!index.isValid()) {
        popup_->popup(global);
        return;
    }
    // Right-clicking an unselected row selects that row alone; inside a selection, the whole
    // selection is kept.
    if (!selection_->isRowSelected(index.row()))
        selection_->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // A fresh item menu is built for each click and deleted when it closes; the view submenu is
    // shared with popup_.
    auto *menu = new ResultItemMenu(this, this);
    menu->addSeparator();
    menu->addMenu(viewMenu_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(global);
}

void SearchResultView::setView(xz::ListViewStyle style) {
    style_ = style;
    delegate_->setStyle(style);
    // Menu entries are matched by object name; view codes start at 1, hence the -1 when indexing
    // kViewMenuItems.
    for (QAction *action : viewGroup_->actions())
        if (action->objectName() ==
            QLatin1String(kViewMenuItems[std::size_t(xz::viewCodeFromStyle(style) - 1)].name))
            action->setChecked(true);
    if (isDetails(style)) {
        detailsView_->setIconSize(QSize(delegate_->iconSize(), delegate_->iconSize()));
        // Table rows take the delegate's cell height, so every row has the same fixed height.
        detailsView_->verticalHeader()->setDefaultSectionSize(delegate_->cellSize().height());
        stack_->setCurrentWidget(detailsView_);
        detachModel(listView_);
    } else {
        attachModel(listView_);
        listView_->setViewMode(QListView::ListMode);
        // The List style fills columns top to bottom; the other flow styles fill rows left to
        // right.
        listView_->setFlow(style == xz::ListViewStyle::List ? QListView::TopToBottom
                                                            : QListView::LeftToRight);
        listView_->setWrapping(true);
        listView_->setIconSize(QSize(delegate_->iconSize(), delegate_->iconSize()));
        listView_->setGridSize(delegate_->cellSize() + QSize(kListSpacing, kListSpacing));
        stack_->setCurrentWidget(listPage_);
    }
    // An invalid index makes the views ask again for every item's size after the style change.
    emit delegate_->sizeHintChanged(QModelIndex());
    currentItemView()->viewport()->update();
}

QAbstractItemView *SearchResultView::currentItemView() const {
    return isDetails(style_) ? static_cast<QAbstractItemView *>(detailsView_)
                             : static_cast<QAbstractItemView *>(listView_);
}

void SearchResultView::setSortingEnabled(bool enabled) {
    sortingEnabled_ = enabled;
    for (QHeaderView *header : {listHeader_, detailsView_->horizontalHeader()}) {
        // The indicator shows only once the model has a sort column.
        header->setSortIndicatorShown(enabled && model_->sortColumn() >= 0);
    }
}

void SearchResultView::onHeaderClicked(int section) {
    if (!sortingEnabled_)
        return;
    // Clicking the ascending column again sorts it descending; any other click, including one on a
    // descending column, sorts ascending.
    const Qt::SortOrder order =
        model_->sortColumn() == section && model_->sortOrder() == Qt::AscendingOrder
            ? Qt::DescendingOrder
            : Qt::AscendingOrder;
    for (QHeaderView *header : {listHeader_, detailsView_->horizontalHeader()}) {
        header->setSortIndicator(section, order);
        header->setSortIndicatorShown(true);
    }
    // The sort may finish later on a worker; the indicator already shows the requested order.
    model_->sort(section, order);
}

QList<int> SearchResultView::selectedRows() const {
    QList<int> rows;
    // Each selected range is expanded into its rows; the list is then sorted and deduplicated.
    for (const QItemSelectionRange &range : selection_->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool SearchResultView::openRow(int row) {
    const ShellItem item = model_->itemAt(row);
    // An out-of-range row yields an invalid item, and an item that no longer exists does not open.
    if (!item.isValid() || !item.exists()) {
        return false;
    }
    if (item.isFolder()) {
        // A folder is handed on to the window and is not launched here.
        emit openFolderRequested(item, QByteArray());
        return true;
    }
    // The application gets a URI made from the path's bytes, so a name that is not UTF-8 opens.
    const FileLauncher::Result result = FileLauncher::open(item.nativePath());
    switch (result.status) {
    case FileLauncher::Status::Started:
        return true;
    case FileLauncher::Status::NoApplication:
        showMessage(QString::fromUtf8(kezstr(KezStr::NoApplicationToOpen)), UserMessage::Error);
        return false;
    case FileLauncher::Status::Failed:
        // "%s" in the message text is replaced by the launcher's own message.
        showMessage(QString::fromUtf8(kezstr(KezStr::CannotOpenFile))
                        .replace(QLatin1String("%s"), result.message),
                    UserMessage::Error);
        return false;
    }
    // Reached only by a status outside the three handled above.
    return false;
}
