// SearchResultModel: compact hit rows, shell items for shown rows, sorting on a worker.
#include "searchui/searchresultmodel.h"

#include "filelist/listrules.h"
#include "platform/naturalsortkey.h"
#include "searchui/resultitemmenu.h"

#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <numeric>

namespace {

QByteArray bytesOf(std::string_view text) {
    return QByteArray(text.data(), qsizetype(text.size()));
}

// The shown form of a folder: without its trailing "/", except for "/" itself.
QString folderDisplay(std::string_view folder) {
    // "/home/a/" shows as "/home/a", while "/" keeps its only character.
    if (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    return QFile::decodeName(bytesOf(folder));
}

// The order of `rows` sorted by `column` (ascending; the caller reverses). Runs on any thread:
// it reads only the table, which nobody changes while a search is not running.
std::vector<uint32_t> sortedRows(const SearchHitChunks &table, std::vector<uint32_t> rows,
                                 int column, Qt::SortOrder order) {
    // Positions 0..count-1 are sorted rather than hit numbers, so the key vectors can be indexed
    // by position. The stable sort keeps equal keys in their current row order.
    const size_t count = rows.size();
    std::vector<uint32_t> positions(count);
    std::iota(positions.begin(), positions.end(), 0);
    auto finish = [&](auto less) {
        std::stable_sort(positions.begin(), positions.end(), less);
        // Reversing after the stable sort also reverses ties: names with equal sizes come out in
        // the opposite order to the ascending sort.
        if (order == Qt::DescendingOrder)
            std::reverse(positions.begin(), positions.end());
        std::vector<uint32_t> result(count);
        for (size_t i = 0; i < count; ++i)
            result[i] = rows[positions[i]];
        return result;
    };
    switch (column) {
    case SearchResultModel::SizeColumn:
    case SearchResultModel::ModifiedColumn: {
        std::vector<qint64> keys(count);
        for (size_t i = 0; i < count; ++i) {
            // Each key here reads the file's status through a shell item, one per row, which is
            // why large sorts run on a worker.
            const ShellItem item = ShellItem::fromPath(bytesOf(table.path(rows[i])));
            keys[i] = column == SearchResultModel::SizeColumn ? item.size() : item.modifiedMSecs();
        }
        return finish([&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    }
    default: {
        std::vector<QByteArray> keys(count);
        std::vector<QByteArray> secondKeys(count);
        for (size_t i = 0; i < count; ++i) {
            const uint32_t hit = rows[i];
            const QByteArray name =
                NaturalSortKey::forName(QFile::decodeName(bytesOf(table.name(hit))));
            // The Type and Folder columns break ties by the name key. For the Name column
            // secondKeys stay empty, so equal names compare as equal.
            if (column == SearchResultModel::TypeColumn) {
                keys[i] = NaturalSortKey::forName(
                    ShellItem::fromPath(bytesOf(table.path(hit))).typeText());
                secondKeys[i] = name;
            } else if (column == SearchResultModel::FolderColumn) {
                keys[i] = NaturalSortKey::forName(folderDisplay(table.folder(hit)));
                secondKeys[i] = name;
            } else {
                keys[i] = name;
            }
        }
        return finish([&](uint32_t a, uint32_t b) {
            if (const int c = keys[a].compare(keys[b]))
                return c < 0;
            return secondKeys[a] < secondKeys[b];
        });
    }
    }
}

} // namespace

SearchResultModel::SearchResultModel(QObject *parent)
    : QAbstractTableModel(parent), table_(std::make_shared<SearchHitChunks>()) {
    // A finished sort is applied only when no rows came or went since it started. Otherwise, if a
    // column is still chosen, the current rows are sorted again; after clear() the column is -1,
    // so a stale result is simply dropped.
    connect(&sortWatcher_, &QFutureWatcherBase::finished, this, [this] {
        std::vector<uint32_t> order = sortWatcher_.result();
        if (sortGeneration_ == generation_)
            applyOrder(std::move(order));
        else if (sortColumn_ >= 0)
            sort(sortColumn_, sortOrder_); // rows changed meanwhile: sort what is there now
    });
}

SearchResultModel::~SearchResultModel() = default;

void SearchResultModel::clear() {
    beginResetModel();
    // A sort still running keeps the old table alive through its own reference.
    table_ = std::make_shared<SearchHitChunks>();
    rows_.clear();
    // Dropping the capacity lets memoryBytes, which counts capacity, fall back after a large
    // search.
    rows_.shrink_to_fit();
    items_.clear();
    renamedPaths_.clear();
    vanished_.clear();
    ++generation_;
    sortColumn_ = -1;
    endResetModel();
}

void SearchResultModel::appendHits(SearchHitTable &&hits) {
    if (hits.empty())
        return;
    // If the table held 10 hits and 8 rows remain after two removals, a batch of 3 becomes rows
    // 8..10 for hits 10..12. They are appended unsorted even when a sort was applied earlier.
    const int first = itemCount();
    const size_t start = table_->size();
    beginInsertRows(QModelIndex(), first, first + int(hits.size()) - 1);
    // The batch itself joins the list: its hits are not copied again.
    table_->append(std::move(hits));
    for (size_t hit = start; hit < table_->size(); ++hit)
        rows_.push_back(uint32_t(hit));
    // A sort running on a worker copied the old rows, so its result no longer fits and is redone
    // by the finished handler.
    ++generation_;
    endInsertRows();
}

QByteArray SearchResultModel::pathAt(int row) const {
    if (row < 0 || row >= itemCount())
        return QByteArray();
    return hitPath(rows_[size_t(row)]);
}

QByteArray SearchResultModel::hitPath(uint32_t hit) const {
    const auto renamed = renamedPaths_.constFind(hit);
    // A path recorded by renameRow takes precedence over the one the table holds.
    return renamed != renamedPaths_.constEnd() ? *renamed : bytesOf(table_->path(hit));
}

void SearchResultModel::renameRow(int row, const QByteArray &newPath) {
    if (row < 0 || row >= itemCount())
        return;
    const uint32_t hit = rows_[size_t(row)];
    renamedPaths_.insert(hit, newPath);
    // The cached item describes the old path; the next itemAt reads the new one.
    items_.remove(hit);
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

QByteArray SearchResultModel::folderAt(int row) const {
    if (row < 0 || row >= itemCount())
        return QByteArray();
    return bytesOf(table_->folder(rows_[size_t(row)]));
}

bool SearchResultModel::isFolderHit(int row) const {
    return row >= 0 && row < itemCount() &&
           (table_->hit(rows_[size_t(row)]).attributes & 0x10) != 0;
}

ShellItem SearchResultModel::itemAt(int row) const {
    if (row < 0 || row >= itemCount())
        return ShellItem();
    const uint32_t hit = rows_[size_t(row)];
    auto it = items_.constFind(hit);
    if (it != items_.constEnd())
        return *it;
    // The whole cache is dropped at the limit rather than evicting single entries; shown rows are
    // simply read again.
    if (items_.size() >= kItemCacheLimit)
        items_.clear();
    const ShellItem item = ShellItem::fromPath(hitPath(hit));
    items_.insert(hit, item);
    // data() calls this while views paint, so the row is only noted here and removed later.
    if (!item.exists())
        noteVanished(hit);
    return item;
}

void SearchResultModel::noteVanished(uint32_t hit) const {
    vanished_.append(hit);
    // Many rows noted in one pass share a single queued removal.
    if (vanishQueued_)
        return;
    vanishQueued_ = true;
    // Not while a view paints: the rows go on the next turn of the event loop.
    QTimer::singleShot(0, const_cast<SearchResultModel *>(this),
                       &SearchResultModel::removeVanished);
}

void SearchResultModel::removeVanished() {
    vanishQueued_ = false;
    if (vanished_.isEmpty())
        return;
    // The list is moved out first, so rows noted while the removal runs start a new list.
    QList<uint32_t> hits = std::move(vanished_);
    vanished_.clear();
    // Sorting lets each row's hit be found by binary search; every row is scanned once.
    std::sort(hits.begin(), hits.end());
    QList<int> rows;
    for (size_t row = 0; row < rows_.size(); ++row)
        if (std::binary_search(hits.begin(), hits.end(), rows_[row]))
            rows.append(int(row));
    removeRowsOf(rows);
}

int SearchResultModel::dropVanished(const QList<int> &rows) {
    QList<int> gone;
    for (int row : rows) {
        const ShellItem item = itemAt(row);
        // refreshed() reads the status again rather than trusting the cached item; an invalid item
        // (row out of range) is never dropped.
        if (item.isValid() && !item.refreshed().exists())
            gone.append(row);
    }
    removeRowsOf(gone);
    return int(gone.size());
}

void SearchResultModel::removeRowsOf(QList<int> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the bottom up, one removal per run of adjacent rows.
    int i = int(rows.size()) - 1;
    while (i >= 0) {
        const int last = rows[i];
        // Out-of-range rows are skipped one by one.
        if (last < 0 || last >= itemCount()) {
            --i;
            continue;
        }
        int first = last;
        while (i > 0 && rows[i - 1] == first - 1) {
            --first;
            --i;
        }
        --i;
        beginRemoveRows(QModelIndex(), first, last);
        for (int row = first; row <= last; ++row)
            items_.remove(rows_[size_t(row)]);
        rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
        ++generation_;
        endRemoveRows();
    }
}

size_t SearchResultModel::memoryBytes() const {
    // Cached shell items and renamed paths are not counted.
    return table_->memoryBytes() + rows_.capacity() * sizeof(uint32_t);
}

int SearchResultModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : itemCount();
}

int SearchResultModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString SearchResultModel::folderText(uint32_t hit) const {
    return folderDisplay(table_->folder(hit));
}

QVariant SearchResultModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= itemCount())
        return QVariant();
    const uint32_t hit = rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case NameColumn:
            return itemAt(index.row()).displayName();
        case SizeColumn:
            return listrules::ownSizeText(itemAt(index.row()));
        case TypeColumn:
            return itemAt(index.row()).typeText();
        case ModifiedColumn:
            return listrules::modifiedText(itemAt(index.row()));
        case FolderColumn:
            // The folder text comes from the table alone and needs no shell item, so the file's
            // status is not read for it.
            return folderText(hit);
        default:
            return QVariant();
        }
    case Qt::TextAlignmentRole:
        return int((index.column() == SizeColumn ? Qt::AlignRight : Qt::AlignLeft) |
                   Qt::AlignVCenter);
    case Qt::ToolTipRole:
        return QFile::decodeName(hitPath(hit));
    default:
        return QVariant();
    }
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == FolderColumn)
        return QStringLiteral("所在文件夹");
    return listrules::columnCaption(section);
}

Qt::ItemFlags SearchResultModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
           Qt::ItemNeverHasChildren;
}

void SearchResultModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= ColumnCount)
        return;
    sortColumn_ = column;
    sortOrder_ = order;
    // Setting sortGeneration_ to the largest value makes any worker still running miss
    // generation_, so its order is not applied and the finished handler sorts again.
    if (itemCount() <= kSyncSortLimit) {
        sortGeneration_ = quint64(-1); // a worker's older result no longer applies
        applyOrder(sortedRows(*table_, rows_, column, order));
        return;
    }
    sortGeneration_ = generation_;
    // The worker holds its own reference to the table and a copy of rows_, so clear() or new rows
    // cannot change what it reads.
    std::shared_ptr<const SearchHitChunks> table = table_;
    sortWatcher_.setFuture(QtConcurrent::run([table, rows = rows_, column, order]() mutable {
        return sortedRows(*table, std::move(rows), column, order);
    }));
}

void SearchResultModel::applyOrder(std::vector<uint32_t> &&order) {
    // A length that differs means rows came or went since the order was computed; it is dropped.
    if (order.size() != rows_.size())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes (selection, current item) are moved to the new row of the same hit. If
    // hit 42 sat on row 5 and the order puts it on row 0, the index moves from row 5 to row 0 in
    // its own column.
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    if (!persistent.isEmpty()) {
        // Old row -> hit, then hit -> new row.
        QHash<uint32_t, int> newRowOfHit;
        QList<uint32_t> hitsOfPersistent;
        for (const QModelIndex &index : persistent)
            hitsOfPersistent.append(rows_[size_t(index.row())]);
        const QSet<uint32_t> wanted(hitsOfPersistent.cbegin(), hitsOfPersistent.cend());
        for (size_t row = 0; row < order.size(); ++row)
            if (wanted.contains(order[row]))
                newRowOfHit.insert(order[row], int(row));
        for (qsizetype i = 0; i < persistent.size(); ++i)
            moved.append(index(newRowOfHit.value(hitsOfPersistent[i]), persistent[i].column()));
    }
    // rows_ must hold the new order before the layoutChanged signal, which views answer by reading
    // the model again.
    rows_ = std::move(order);
    if (!persistent.isEmpty())
        changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emit sorted();
}

QStringList SearchResultModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list"), QStringLiteral("x-special/gnome-copied-files"),
            QStringLiteral("text/plain")};
}

QMimeData *SearchResultModel::mimeData(const QModelIndexList &indexes) const {
    // Indexes come one per column, so rows are deduplicated; sorting puts the paths in row order.
    QList<int> rows;
    for (const QModelIndex &index : indexes)
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<QByteArray> paths;
    for (int row : rows)
        paths.append(pathAt(row));
    return ResultItemMenu::clipboardData(paths, false);
}
