// ListPresentationModel: visibility and grouping of the file list's rows.
#include "filelist/listpresentationmodel.h"

#include "filelist/filelistmodel.h"
#include "filelist/listrules.h"

#include <QCollator>
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <utility>

// No mapping is built here: mapped_ stays false, so rows map one to one until the source's first
// reset or a remap runs rebuildMapping().
ListPresentationModel::ListPresentationModel(FileListModel *source, QObject *parent)
    : QAbstractProxyModel(parent), source_(source) {
    QAbstractProxyModel::setSourceModel(source);
    connectSource();
}

// Rows may map one to one only while grouping is off and the source reports no invisible item;
// every other state needs the mapping vectors.
bool ListPresentationModel::identity() const {
    return !grouped_ && source_->invisibleCount() == 0;
}

void ListPresentationModel::connectSource() {
    FileListModel *s = source_;
    connect(s, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(s, &QAbstractItemModel::modelReset, this, [this] {
        rebuildMapping();
        endResetModel();
        emit groupsChanged();
    });
    connect(s, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) {
                // With no mapping in use, an insert passes through with the source's row numbers;
                // otherwise it is folded into a remap whose layout change carries the new rows.
                if (identity() && !mapped_)
                    beginInsertRows(QModelIndex(), first, last);
                else
                    beginRemap();
            });
    // Closes what the handler above opened: the row insert, or the remap that rebuilds the mapping
    // with the inserted rows.
    connect(s, &QAbstractItemModel::rowsInserted, this, [this] {
        if (identity() && !mapped_) {
            endInsertRows();
        } else {
            endRemap();
        }
    });
    // A source layout change (a re-sort, say) becomes one proxy layout change; persistent indexes
    // follow their items through the source indexes saved in beginRemap().
    connect(s, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { beginRemap(); });
    connect(s, &QAbstractItemModel::layoutChanged, this, [this] { endRemap(); });
    // Visibility changes have no about-to signal, so begin and end run back to back: begin records
    // persistent indexes under the old mapping, end rebuilds it and moves them.
    connect(s, &FileListModel::visibilityChanged, this, [this] {
        beginRemap();
        endRemap();
    });
    connect(s, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight,
                   const QList<int> &roles) {
                // Unmapped, proxy and source rows are equal, so the range is forwarded as is.
                if (!mapped_) {
                    emit dataChanged(index(topLeft.row(), topLeft.column()),
                                     index(bottomRight.row(), bottomRight.column()), roles);
                    return;
                }
                // Mapped rows are announced one by one because grouping can scatter neighbouring
                // source rows; a hidden row (-1) is skipped. For example, source rows 3 to 5 with
                // row 4 hidden give two signals, for the proxy rows of 3 and 5.
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                    const int proxyRow = sourceToProxy_[row];
                    if (proxyRow >= 0)
                        emit dataChanged(index(proxyRow, topLeft.column()),
                                         index(proxyRow, bottomRight.column()), roles);
                }
            });
}

// Changing the grouping inside a remap keeps selections and the current index on the same items.
void ListPresentationModel::setGrouped(bool grouped) {
    if (grouped == grouped_)
        return;
    beginRemap();
    grouped_ = grouped;
    endRemap();
}

void ListPresentationModel::setGroupingColumn(int column) {
    // Out-of-range columns and the current column are ignored, so no needless remap runs.
    if (column < 0 || column >= FileListModel::ColumnCount || column == groupingColumn_)
        return;
    beginRemap();
    groupingColumn_ = column;
    endRemap();
}

void ListPresentationModel::beginRemap() {
    // Remaps nest through remapDepth_; only the outermost begin signals and records. Each proxy
    // persistent index is saved with its source index as a QPersistentModelIndex, which the source
    // keeps valid across its own changes.
    if (remapDepth_++ > 0)
        return;
    emit layoutAboutToBeChanged();
    remapFrom_ = persistentIndexList();
    remapSources_.clear();
    remapSources_.reserve(remapFrom_.size());
    for (const QModelIndex &index : remapFrom_)
        remapSources_.append(QPersistentModelIndex(mapToSource(index)));
}

void ListPresentationModel::endRemap() {
    // Only the outermost end rebuilds. An index whose saved source is invalid (a header row, or an
    // item the source removed) becomes invalid; an item now hidden maps to invalid as well.
    if (--remapDepth_ > 0)
        return;
    rebuildMapping();
    QModelIndexList to;
    to.reserve(remapFrom_.size());
    for (qsizetype i = 0; i < remapFrom_.size(); ++i) {
        const QModelIndex source = remapSources_.at(i);
        to.append(source.isValid() ? mapFromSource(source) : QModelIndex());
    }
    changePersistentIndexList(remapFrom_, to);
    remapFrom_.clear();
    remapSources_.clear();
    emit layoutChanged();
    emit groupsChanged();
}

void ListPresentationModel::rebuildMapping() {
    // Bumping the generation makes any worker result still in flight stale.
    ++mappingGeneration_;
    proxyToSource_.clear();
    sourceToProxy_.clear();
    groupTitles_.clear();
    groupSizes_.clear();
    mapped_ = !identity();
    // Delivered groups are taken even when unused, so no later rebuild can apply them to other
    // rows.
    std::optional<GroupedRows> delivered = std::exchange(deliveredGroups_, std::nullopt);
    if (!mapped_)
        return;
    const int n = source_->itemCount();
    sourceToProxy_.assign(n, -1);
    // The delivery was checked against the generation before the remap that runs this rebuild, so
    // it matches the current rows.
    if (grouped_ && delivered) {
        applyGroupedRows(std::move(*delivered));
        return;
    }
    // Small folders are grouped here at once; no ungrouped layout is shown first.
    if (grouped_ && n <= kSyncGroupLimit) {
        applyGroupedRows(groupRows(source_->items(), visibleRows(), groupingColumn_,
                                   QDateTime::currentDateTime()));
        return;
    }
    // Visible rows in listing order; for a big grouped folder until its groups arrive.
    proxyToSource_.reserve(n - source_->invisibleCount());
    for (int row = 0; row < n; ++row)
        if (source_->isItemVisible(row)) {
            sourceToProxy_[row] = int(proxyToSource_.size());
            proxyToSource_.push_back(row);
        }
    // The worker starts only after this ungrouped mapping is in place, so the view has valid rows
    // meanwhile.
    if (grouped_)
        groupOnWorker();
}

std::vector<bool> ListPresentationModel::visibleRows() const {
    // A snapshot, so groupRows() never reads the model from another thread.
    std::vector<bool> visible(source_->itemCount());
    for (int row = 0; row < int(visible.size()); ++row)
        visible[row] = source_->isItemVisible(row);
    return visible;
}

void ListPresentationModel::applyGroupedRows(GroupedRows &&rows) {
    proxyToSource_ = std::move(rows.proxyToSource);
    groupTitles_ = std::move(rows.titles);
    groupSizes_ = std::move(rows.sizes);
    // sourceToProxy_ must already hold -1 for each source row; header entries are negative and
    // rows past its end are skipped.
    for (int proxyRow = 0; proxyRow < int(proxyToSource_.size()); ++proxyRow) {
        const int row = proxyToSource_[proxyRow];
        if (row >= 0 && row < int(sourceToProxy_.size()))
            sourceToProxy_[row] = proxyRow;
    }
}

void ListPresentationModel::groupOnWorker() {
    // Everything the worker reads is copied into the lambda; the QPointer notices a model
    // destroyed before the result comes back.
    QPointer<ListPresentationModel> self(this);
    QThreadPool::globalInstance()->start(
        [self, generation = mappingGeneration_, items = source_->items(), visible = visibleRows(),
         column = groupingColumn_, now = QDateTime::currentDateTime()]() mutable {
            GroupedRows rows = groupRows(items, visible, column, now);
            // Drops the worker's copy of the items before the result is posted.
            items = {};
            // Queued with qApp as context, the delivery runs on the user-interface thread. It is
            // dropped when any rebuild happened since the worker started, or grouping was turned
            // off.
            QMetaObject::invokeMethod(
                qApp,
                [self, generation, rows = std::move(rows)]() mutable {
                    if (!self || generation != self->mappingGeneration_ || !self->grouped_)
                        return;
                    self->deliveredGroups_ = std::move(rows);
                    // This remap's rebuild takes deliveredGroups_ and bumps the generation again
                    // without starting a new worker.
                    self->beginRemap();
                    self->endRemap();
                },
                Qt::QueuedConnection);
        });
}

// Example, name column, rows beta, Alpha, 7z, apple: ids B=0, A=1, 0-9=2 by first appearance;
// sorted by rank then title 0-9, A, B; proxyToSource becomes [-1, 2, -2, 1, 3, -3, 0].
ListPresentationModel::GroupedRows
ListPresentationModel::groupRows(const QList<ShellItem> &items, const std::vector<bool> &visible,
                                 int column, const QDateTime &now) {
    // Group ids in order of first appearance, then groups ordered by rank and title.
    const int n = int(items.size());
    QHash<QString, int> idOf;
    std::vector<listrules::Group> groups;
    std::vector<int> groupOfRow(n, -1);
    for (int row = 0; row < n; ++row) {
        // Rows past the end of `visible` count as visible.
        if (row < int(visible.size()) && !visible[row])
            continue;
        const ShellItem &item = items.at(row);
        // The name, type and original location columns group by text; sizes and dates by
        // their values.
        const QString text = column == FileListModel::NameColumn   ? item.displayName()
                             : column == FileListModel::TypeColumn ? item.typeText()
                             : column == FileListModel::OriginalLocationColumn
                                 ? listrules::originalLocationText(item)
                                 : QString();
        // Groups are told apart by title alone; a row whose title already has a group joins it,
        // and that group keeps the rank of its first row.
        listrules::Group group = listrules::groupOf(item, column, text, now);
        auto it = idOf.constFind(group.title);
        int id;
        if (it == idOf.constEnd()) {
            id = int(groups.size());
            idOf.insert(group.title, id);
            groups.push_back(std::move(group));
        } else {
            id = *it;
        }
        groupOfRow[row] = id;
    }
    QCollator collator;
    // Numeric mode sorts "9" before "10"; the stable sort keeps first-appearance order for groups
    // that compare equal.
    collator.setNumericMode(true);
    std::vector<int> byRank(groups.size());
    for (std::size_t i = 0; i < byRank.size(); ++i)
        byRank[i] = int(i);
    std::stable_sort(byRank.begin(), byRank.end(), [&](int a, int b) {
        if (groups[a].rank != groups[b].rank)
            return groups[a].rank < groups[b].rank;
        return collator.compare(groups[a].title, groups[b].title) < 0;
    });
    std::vector<int> position(groups.size());
    // Inverts byRank: position[id] is where group id lands in the sorted order.
    for (std::size_t i = 0; i < byRank.size(); ++i)
        position[byRank[i]] = int(i);
    std::vector<std::vector<int>> members(groups.size());
    // Members keep source order inside their group.
    for (int row = 0; row < n; ++row)
        if (groupOfRow[row] >= 0)
            members[position[groupOfRow[row]]].push_back(row);
    GroupedRows rows;
    rows.proxyToSource.reserve(n + groups.size());
    for (std::size_t g = 0; g < members.size(); ++g) {
        rows.titles.push_back(groups[byRank[g]].title);
        rows.sizes.push_back(int(members[g].size()));
        // A header is -(g + 1), g being the sorted group index that also indexes titles and sizes.
        // Each group has at least one member, since groups are only made from rows.
        rows.proxyToSource.push_back(-int(g) - 1);
        rows.proxyToSource.insert(rows.proxyToSource.end(), members[g].begin(), members[g].end());
    }
    return rows;
}

bool ListPresentationModel::isGroupHeader(int row) const {
    // Header rows exist only while the mapping is in use.
    return mapped_ && row >= 0 && row < int(proxyToSource_.size()) && proxyToSource_[row] < 0;
}

QModelIndex ListPresentationModel::mapToSource(const QModelIndex &proxyIndex) const {
    if (!proxyIndex.isValid())
        return QModelIndex();
    if (!mapped_)
        return source_->index(proxyIndex.row(), proxyIndex.column());
    // index() has already checked the row against rowCount(), so the lookup stays inside
    // proxyToSource_. Header rows map to no source item.
    const int row = proxyToSource_[proxyIndex.row()];
    return row < 0 ? QModelIndex() : source_->index(row, proxyIndex.column());
}

QModelIndex ListPresentationModel::mapFromSource(const QModelIndex &sourceIndex) const {
    if (!sourceIndex.isValid())
        return QModelIndex();
    if (!mapped_)
        return index(sourceIndex.row(), sourceIndex.column());
    // A source row past the mapping, such as one inserted before the next rebuild, has no proxy
    // row yet.
    if (sourceIndex.row() >= int(sourceToProxy_.size()))
        return QModelIndex();
    const int row = sourceToProxy_[sourceIndex.row()];
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

QModelIndex ListPresentationModel::index(int row, int column, const QModelIndex &parent) const {
    // rowCount() follows the current mapping, so an index is valid only for rows shown now.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() ||
        column >= FileListModel::ColumnCount)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex ListPresentationModel::parent(const QModelIndex &) const {
    return QModelIndex();
}

int ListPresentationModel::rowCount(const QModelIndex &parent) const {
    if (parent.isValid())
        return 0;
    return mapped_ ? int(proxyToSource_.size()) : source_->itemCount();
}

int ListPresentationModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : FileListModel::ColumnCount;
}

QVariant ListPresentationModel::headerData(int section, Qt::Orientation orientation,
                                           int role) const {
    if (orientation == Qt::Horizontal && sourceModel())
        return sourceModel()->headerData(section, orientation, role);
    return QAbstractProxyModel::headerData(section, orientation, role);
}

QVariant ListPresentationModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return QVariant();
    if (isGroupHeader(index.row())) {
        // Decodes -(g + 1) back to the group index of groupTitles_ and groupSizes_.
        const int group = -proxyToSource_[index.row()] - 1;
        switch (role) {
        case Qt::DisplayRole:
            return index.column() == 0 ? groupTitles_[group] : QString();
        case IsGroupHeaderRole:
            return true;
        case GroupItemCountRole:
            return groupSizes_[group];
        default:
            return QVariant();
        }
    }
    // Item rows answer the header role themselves; the source does not know it.
    if (role == IsGroupHeaderRole)
        return false;
    return source_->data(mapToSource(index), role);
}

Qt::ItemFlags ListPresentationModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Called for every row on each layout of the details view: no mapping needed.
    if (isGroupHeader(index.row()))
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    // Item flags are the same for each item, so no mapping or source lookup is made.
    return FileListModel::itemFlags();
}
