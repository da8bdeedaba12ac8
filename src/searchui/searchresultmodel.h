// SearchResultModel: the rows of the search window's result list, hits from any folders.
#pragma once

#include "platform/shellitem.h"
#include "searchui/searchhitbuffer.h"
#include "searchui/searchhitchunks.h"

#include <QAbstractTableModel>
#include <QFutureWatcher>
#include <QHash>

#include <memory>
#include <vector>

// The hits of one search as rows: name, size, type, modification time and "所在文件夹".
// Hits are kept compactly, in the batches they came in (SearchHitChunks); a row's shell item (its
// status and type) is read only when the row is shown or used, and kept in a bounded cache. A row
// whose item turns out to have vanished is dropped on the next turn of the event loop.
//
// Sorting by a column is done once the search has ended: up to kSyncSortLimit rows at once,
// more on a worker (which reads every hit's status for the size, type and time columns), the
// new order then applied in one layout change that keeps selections. Lives on the
// user-interface thread.
class SearchResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        NameColumn = 0,
        SizeColumn = 1,
        TypeColumn = 2,
        ModifiedColumn = 3,
        FolderColumn = 4,
    };
    static constexpr int ColumnCount = 5;
    // Rows up to this many are sorted on the user-interface thread (a few milliseconds).
    static constexpr int kSyncSortLimit = 3000;
    // Shell items read for shown rows; the cache starts afresh when it holds this many, which
    // is far more than a window shows.
    static constexpr int kItemCacheLimit = 4096;

    explicit SearchResultModel(QObject *parent = nullptr);
    ~SearchResultModel() override;

    void clear();
    // Appends the hits of a batch, in their order, as rows at the end.
    void appendHits(SearchHitTable &&hits);

    int itemCount() const { return int(rows_.size()); }
    QByteArray pathAt(int row) const;
    QByteArray folderAt(int row) const;
    // The row's item was renamed to `newPath` (same folder); the row shows the new name.
    void renameRow(int row, const QByteArray &newPath);
    bool isFolderHit(int row) const;
    // The row's shell item (status read on first use); invalid when the row is out of range.
    ShellItem itemAt(int row) const;
    // Drops rows (any order, duplicates allowed).
    void removeRowsOf(QList<int> rows);
    // Drops the rows whose item no longer exists; returns how many went.
    int dropVanished(const QList<int> &rows);

    bool isSorting() const { return sortWatcher_.isRunning(); }
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }
    // Bytes the hits take (for measurements).
    size_t memoryBytes() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Dragged hits carry the formats the clipboard gets from 复制.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override {
        return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    }

signals:
    // A sort finished and its order is in place.
    void sorted();

private:
    QString folderText(uint32_t hit) const;
    QByteArray hitPath(uint32_t hit) const;
    void applyOrder(std::vector<uint32_t> &&order);
    void noteVanished(uint32_t hit) const;
    void removeVanished();

    std::shared_ptr<SearchHitChunks> table_;
    std::vector<uint32_t> rows_;               // row -> hit index
    mutable QHash<uint32_t, ShellItem> items_; // hit index -> item, for shown rows
    QHash<uint32_t, QByteArray> renamedPaths_; // hit index -> path after a rename here
    mutable QList<uint32_t> vanished_;
    mutable bool vanishQueued_ = false;
    quint64 generation_ = 0; // bumped whenever rows come or go
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QFutureWatcher<std::vector<uint32_t>> sortWatcher_;
    quint64 sortGeneration_ = 0;
};
