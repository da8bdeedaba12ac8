// FileListModel: batched listing, the complete sorted listing, change re-reads and detail texts.
#include "filelist/filelistmodel.h"

#include "filelist/listrules.h"
#include "platform/folderenumerator.h"
#include "platform/folderwatcher.h"
#include "platform/volumesource.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <utility>

namespace {

// True when every position holds its own row, so an empty order is an identity: {0,1,2} gives
// true, {1,0,2} false.
bool isIdentity(const std::vector<quint32> &order) {
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] != i)
            return false;
    return true;
}

} // namespace

// The change timer is single-shot and restarted by each start, so a burst of change reports during
// a listing leads to one later call of onFolderChanged.
FileListModel::FileListModel(QObject *parent)
    : QAbstractTableModel(parent), enumerator_(new FolderEnumerator(this)) {
    connect(enumerator_, &FolderEnumerator::itemsReady, this, &FileListModel::onItemsReady);
    connect(enumerator_, &FolderEnumerator::sortedListingReady, this,
            &FileListModel::onSortedListing);
    connect(enumerator_, &FolderEnumerator::finished, this, &FileListModel::onFinished);
    changeTimer_.setSingleShot(true);
    changeTimer_.setInterval(kChangeCoalesceMs);
    connect(&changeTimer_, &QTimer::timeout, this, &FileListModel::onFolderChanged);
    appendTimer_.setSingleShot(true);
    connect(&appendTimer_, &QTimer::timeout, this, &FileListModel::appendPending);
}

FileListModel::~FileListModel() = default;

// Invalid items, non-folders and file-system folders that no longer exist are refused and the
// current root stays; otherwise the size overrides of the old folder are dropped, the watch is
// prepared for the new root and a fresh listing empties the rows.
bool FileListModel::setRoot(const ShellItem &folder) {
    if (!folder.isValid() || !folder.isFolder() || (folder.isFileSystem() && !folder.exists()))
        return false;
    root_ = folder;
    sizeOverrides_.clear();
    emit rootChanged(root_);
    watchRoot();
    startListing(false);
    return true;
}

void FileListModel::rebuild() {
    if (!root_.isValid())
        return;
    sizeOverrides_.clear();
    watchRoot();
    startListing(false);
}

void FileListModel::refreshNames() {
    // A layout change without moves: the views measure every shown name again, which a
    // dataChanged per row would make them do one row at a time.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

// Setting the current value again does not list the folder again.
void FileListModel::setIncludeHidden(bool include) {
    if (include == includeHidden_)
        return;
    includeHidden_ = include;
    if (root_.isValid())
        rebuild();
}

// The watches prepared by watchRoot are normally added by onFinished; with no listing running that
// call will not come, so they are added here at once.
void FileListModel::setWatchChanges(bool watch) {
    watchChanges_ = watch;
    watchRoot();
    if (!enumerating_)
        watcher_->addPrepared();
}

// The name column and every column without its own key sort by name.
ListingOrder::Key FileListModel::orderKeyOf(int column) {
    switch (column) {
    case SizeColumn:
        return ListingOrder::Key::Size;
    case TypeColumn:
        return ListingOrder::Key::Type;
    case ModifiedColumn:
        return ListingOrder::Key::Modified;
    default:
        return ListingOrder::Key::Name;
    }
}

// Unsortable columns and a repeat of the current choice do nothing; sortChanged is emitted even
// when a first listing is running and the rows keep their order until onFinished.
void FileListModel::sort(int column, Qt::SortOrder order) {
    if (!isSortable(column) || (column == sortColumn_ && order == sortOrder_))
        return;
    sortColumn_ = column;
    sortOrder_ = order;
    // A first listing's rows join in name order and take the chosen order when it is complete.
    if ((!enumerating_ || rereading_) && !items_.isEmpty())
        applyOrder(ListingOrder::order(items_, orderKeyOf(column), order == Qt::DescendingOrder));
    emit sortChanged(column, order);
}

// The enumerator sorted by the order in effect when the listing started; if the user chose another
// one since, the complete listing is sorted again here.
void FileListModel::sortLikeChosen(QList<ShellItem> &items) const {
    if (listingSortColumn_ != sortColumn_ || listingSortOrder_ != sortOrder_)
        ListingOrder::sort(items, orderKeyOf(sortColumn_), sortOrder_ == Qt::DescendingOrder);
}

// Each start gives a new generation; every handler drops results tagged with an older one. A
// re-read keeps the shown rows and their filter until the complete listing replaces them.
void FileListModel::startListing(bool reread) {
    enumerator_->setIncludeHidden(includeHidden_);
    enumerator_->setListingOrder(orderKeyOf(sortColumn_), sortOrder_ == Qt::DescendingOrder);
    listingSortColumn_ = sortColumn_;
    listingSortOrder_ = sortOrder_;
    generation_ = enumerator_->start(root_);
    enumerating_ = true;
    rereading_ = reread;
    rereadAgain_ = false;
    lastError_ = 0;
    pending_.clear();
    pendingRows_ = 0;
    complete_.clear();
    appendTimer_.stop();
    listingClock_.start();
    // A re-read lists the same folder again: the filter still shown applies to its items.
    if (!reread) {
        setJoiningRule(nullptr);
        resetItems({});
    }
}

// An empty hidden_ means every row is visible, so the vector is kept only when one or more rows
// are hidden. The old items are handed to disposeOf only after the views have seen the reset end.
void FileListModel::resetItems(QList<ShellItem> &&items, std::vector<quint8> &&hidden) {
    beginResetModel();
    QList<ShellItem> old = std::exchange(items_, std::move(items));
    invisibleCount_ = int(std::count(hidden.begin(), hidden.end(), quint8(1)));
    hidden_ = invisibleCount_ > 0 ? std::move(hidden) : std::vector<quint8>();
    endResetModel();
    disposeOf(std::move(old));
}

// The serial lets showMatched tell whether a worker matched its items with the rule that holds
// now.
void FileListModel::setJoiningRule(VisibilityRule rule) {
    joiningRule_ = std::move(rule);
    ++ruleSerial_;
}

// No rule gives an empty vector and a count of 0; rows beyond the rule's result stay visible.
// Visible {true,false,false} gives hidden {0,1,1} and a count of 2.
std::vector<quint8> FileListModel::hiddenBy(const VisibilityRule &rule,
                                            const QList<ShellItem> &items, int *count) {
    *count = 0;
    if (!rule)
        return {};
    const std::vector<bool> visible = rule(items);
    std::vector<quint8> hidden(items.size(), 0);
    for (std::size_t row = 0; row < hidden.size() && row < visible.size(); ++row)
        if (!visible[row]) {
            hidden[row] = 1;
            ++*count;
        }
    return hidden;
}

// Only the rows from `first` on are matched; rows before it keep their earlier visibility, and
// nothing is emitted when no new row is hidden.
void FileListModel::applyJoiningRule(int first) {
    if (!joiningRule_ || first >= items_.size())
        return;
    int count = 0;
    const std::vector<quint8> hidden = hiddenBy(joiningRule_, items_.mid(first), &count);
    if (count == 0)
        return;
    // hidden_ may be empty (all visible) until now; growing it with zeros keeps every earlier row
    // visible.
    hidden_.resize(items_.size(), 0);
    std::copy(hidden.begin(), hidden.end(), hidden_.begin() + first);
    invisibleCount_ += count;
    emit visibilityChanged();
}

void FileListModel::disposeOf(QList<ShellItem> &&items) {
    // Freeing a million items takes most of a second; the window should not wait for it.
    if (items.size() >= kDisposeOnWorkerMin)
        QThreadPool::globalInstance()->start([items = std::move(items)]() mutable { items = {}; });
}

// Batches of an older generation and empty batches are dropped; the others are announced even
// during a re-read or past the row cap.
void FileListModel::onItemsReady(quint64 generation, const QList<ShellItem> &items) {
    if (generation != generation_ || items.isEmpty())
        return;
    // Announced as they arrive, so the hooks' cost is spread over the listing.
    announce(items);
    // A re-read replaces the shown items only when complete, and rows beyond the cap would
    // only wait for the complete listing, which holds them too.
    if (rereading_ || items_.size() + pendingRows_ >= kMaxRowsWhileListing)
        return;
    pending_.append(items);
    pendingRows_ += items.size();
    // While the timer runs, a new batch only joins the pending rows and is shown with them.
    if (appendTimer_.isActive())
        return;
    // The first rows wait until firstShowMs_ after the listing started: with 200 and 150 elapsed
    // the wait is 50, with 300 elapsed it is 0. Later rows wait kAppendIntervalMs.
    const qint64 elapsed = listingClock_.elapsed();
    const int wait =
        items_.isEmpty() ? int(std::max<qint64>(0, firstShowMs_ - elapsed)) : kAppendIntervalMs;
    // Rows due now are shown now: a timer would only fire after the listing's later events,
    // and a folder that listed slowly so far should not wait any longer.
    if (wait == 0)
        appendPending();
    else
        appendTimer_.start(wait);
}

// Every pending batch is inserted in one insertion: with 100 rows shown and 30 pending, rows 100
// to 129 are added, then only those are matched by the filter.
void FileListModel::appendPending() {
    if (pending_.isEmpty())
        return;
    const qsizetype added = pendingRows_;
    const int first = int(items_.size());
    beginInsertRows(QModelIndex(), first, first + int(added) - 1);
    items_.reserve(items_.size() + added);
    for (const QList<ShellItem> &run : pending_)
        items_.append(run);
    if (!hidden_.empty())
        hidden_.resize(items_.size(), 0);
    pending_.clear();
    pendingRows_ = 0;
    endInsertRows();
    applyJoiningRule(first);
}

// The flag tells setDetailByThread that the announced items are not rows yet, so it emits no
// dataChanged for them.
void FileListModel::announce(const QList<ShellItem> &items) {
    announcing_ = true;
    for (const ShellItem &item : items)
        emit enumFolder(item);
    announcing_ = false;
}

void FileListModel::onSortedListing(quint64 generation, const QList<ShellItem> &items) {
    if (generation == generation_)
        complete_ = items;
}

// Watches are added before the rows are shown. Large listings under a filter go to a worker and
// enumerating_ stays true until showMatched; a re-read replaces all rows at once, a first listing
// moves the shown rows into place.
void FileListModel::onFinished(quint64 generation, int error, qint64) {
    if (generation != generation_)
        return;
    lastError_ = error;
    appendTimer_.stop();
    if (watcher_)
        watcher_->addPrepared();
    QList<ShellItem> sorted = std::exchange(complete_, {});
    sortLikeChosen(sorted);
    if (joiningRule_ && sorted.size() > kMatchOnWorkerMin) {
        // The listing counts as running until its items are matched and shown.
        matchOnWorker(std::move(sorted));
        return;
    }
    enumerating_ = false;
    if (rereading_) {
        resetWithJoiningRule(std::move(sorted));
        endReread();
        return;
    }
    showComplete(std::move(sorted));
    emit enumFinished();
}

// A change reported during the re-read starts the change timer, so the folder is read once more.
void FileListModel::endReread() {
    rereading_ = false;
    emit shellNotify();
    if (rereadAgain_)
        changeTimer_.start();
}

// The worker matches a copy of the rule together with the listing's generation and the rule's
// serial; the result is posted to the application object's thread and dropped there if the model
// is gone or a newer listing began.
void FileListModel::matchOnWorker(QList<ShellItem> &&sorted) {
    QPointer<FileListModel> self(this);
    QThreadPool::globalInstance()->start([self, listing = generation_, serial = ruleSerial_,
                                          rule = joiningRule_, items = std::move(sorted)] {
        int count = 0;
        std::vector<quint8> hidden = hiddenBy(rule, items, &count);
        QMetaObject::invokeMethod(
            qApp,
            [self, listing, serial, items, hidden = std::move(hidden)]() mutable {
                if (self && listing == self->generation_)
                    self->showMatched(serial, std::move(items), std::move(hidden));
            },
            Qt::QueuedConnection);
    });
}

void FileListModel::showMatched(quint64 ruleSerial, QList<ShellItem> &&sorted,
                                std::vector<quint8> &&hidden) {
    // A rule changed or cleared while the worker ran: with a rule the items are matched again,
    // without one every row is shown.
    if (ruleSerial != ruleSerial_) {
        // The text changed meanwhile: the items are matched by the rule that holds now.
        if (joiningRule_) {
            matchOnWorker(std::move(sorted));
            return;
        }
        hidden.clear();
    }
    enumerating_ = false;
    pending_.clear();
    pendingRows_ = 0;
    resetItems(std::move(sorted), std::move(hidden));
    if (rereading_)
        endReread();
    else
        emit enumFinished();
}

// With no rows shown, or more than kReorderInPlaceLimit, the rows are replaced at once. Shown A,B
// as rows 0,1 and sorted C,B,A: C gets row 2 and is inserted, then the order {2,1,0} is applied.
void FileListModel::showComplete(QList<ShellItem> &&sorted) {
    pending_.clear();
    pendingRows_ = 0;
    if (items_.isEmpty() || sorted.size() > kReorderInPlaceLimit) {
        resetWithJoiningRule(std::move(sorted));
        return;
    }
    // Rows already shown move to their places, so the views keep the current row, the
    // selection and the scroll offset; the rows not shown yet join at the end first.
    QHash<const ShellItemData *, quint32> rowOfItem;
    rowOfItem.reserve(sorted.size());
    for (qsizetype row = 0; row < items_.size(); ++row)
        rowOfItem.insert(items_.at(row).data(), quint32(row));
    QList<ShellItem> notShown;
    for (const ShellItem &item : std::as_const(sorted))
        if (!rowOfItem.contains(item.data())) {
            rowOfItem.insert(item.data(), quint32(items_.size() + notShown.size()));
            notShown.append(item);
        }
    if (!notShown.isEmpty()) {
        const int first = int(items_.size());
        beginInsertRows(QModelIndex(), first, first + int(notShown.size()) - 1);
        items_.append(notShown);
        if (!hidden_.empty())
            hidden_.resize(items_.size(), 0);
        endInsertRows();
        applyJoiningRule(first);
    }
    // Shown rows missing from the complete listing make the counts differ; a move cannot express
    // that, so the rows are replaced.
    if (items_.size() != sorted.size()) {
        resetWithJoiningRule(std::move(sorted));
        return;
    }
    std::vector<quint32> order;
    order.reserve(sorted.size());
    for (const ShellItem &item : std::as_const(sorted))
        order.push_back(rowOfItem.value(item.data()));
    applyOrder(order);
}

void FileListModel::resetWithJoiningRule(QList<ShellItem> &&items) {
    // The rule decides every row's visibility, as it decided the shown rows', before the
    // views see the new rows.
    int count = 0;
    std::vector<quint8> hidden = hiddenBy(joiningRule_, items, &count);
    resetItems(std::move(items), std::move(hidden));
}

// order[i] is the old row that becomes row i and newRowOf is its inverse: {2,0,1} gives
// newRowOf[2]=0, [0]=1, [1]=2. Persistent indexes are moved through it, so the selection and
// current row follow their items; an empty hidden_ stays empty.
void FileListModel::applyOrder(const std::vector<quint32> &order) {
    if (order.empty() || order.size() != std::size_t(items_.size()) || isIdentity(order))
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(order.size());
    QList<ShellItem> sorted;
    sorted.reserve(items_.size());
    std::vector<quint8> hidden;
    if (!hidden_.empty())
        hidden.reserve(hidden_.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        newRowOf[order[i]] = int(i);
        sorted.append(std::move(items_[order[i]]));
        if (!hidden_.empty())
            hidden.push_back(hidden_[order[i]]);
    }
    items_ = std::move(sorted);
    hidden_ = std::move(hidden);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from)
        to.append(index.isValid() ? createIndex(newRowOf[index.row()], index.column())
                                  : QModelIndex());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The watcher is created once and reused; each call stops the old watch and drops any volume
// source. The Computer folder is watched through a VolumeSource, other folders through the
// watcher.
void FileListModel::watchRoot() {
    if (!watcher_) {
        watcher_ = new FolderWatcher(this);
        connect(watcher_, &FolderWatcher::changed, this, &FileListModel::onFolderChanged);
        connect(watcher_, &FolderWatcher::folderRemoved, this, &FileListModel::onFolderRemoved);
    }
    watcher_->stop();
    delete volumes_;
    volumes_ = nullptr;
    if (!watchChanges_ || !root_.isValid())
        return;
    if (root_.kind() == ShellItem::Kind::Computer) {
        volumes_ = new VolumeSource(this);
        connect(volumes_, &VolumeSource::changed, this, &FileListModel::onFolderChanged);
    } else {
        // The watches are added when the listing ends; a change made meanwhile is reported
        // then.
        watcher_->prepare(root_);
    }
}

// The walk goes up while a file-system parent no longer exists after a refresh; a parent outside
// the file system is taken as is, and with no valid parent the root stays.
void FileListModel::onFolderRemoved() {
    // The shown folder went away: show the nearest folder above it that still exists.
    ShellItem folder = root_.parent();
    while (folder.isValid() && folder.isFileSystem() && !folder.refreshed().exists())
        folder = folder.parent();
    if (folder.isValid())
        setRoot(folder.isFileSystem() ? folder.refreshed() : folder);
}

// During a first listing the change timer is restarted, so this runs again after the coalescing
// interval until the listing has ended; during a re-read a flag defers it to endReread.
void FileListModel::onFolderChanged() {
    if (!root_.isValid())
        return;
    if (enumerating_) {
        // The running listing may already miss the change: list again when it ends.
        if (rereading_)
            rereadAgain_ = true;
        else
            changeTimer_.start();
        return;
    }
    // The re-read announces its items again, and the hooks set their size texts anew.
    sizeOverrides_.clear();
    startListing(true);
}

// Linear search by item equality; -1 when the item is not a row.
int FileListModel::rowOf(const ShellItem &item) const {
    for (int row = 0; row < items_.size(); ++row)
        if (items_.at(row) == item)
            return row;
    return -1;
}

QString FileListModel::ownDetailText(const ShellItem &item, int column) const {
    switch (column) {
    case NameColumn:
        return item.displayName();
    case SizeColumn:
        return listrules::ownSizeText(item);
    case TypeColumn:
        return item.typeText();
    case ModifiedColumn:
        return listrules::modifiedText(item);
    case OriginalLocationColumn:
        return listrules::originalLocationText(item);
    case DeletedColumn:
        return listrules::deletionText(item);
    default:
        return QString();
    }
}

// Size texts set from outside are found by the item's shared data pointer and win over the item's
// own text.
QString FileListModel::detailText(int row, int column) const {
    const ShellItem &item = items_.at(row);
    if (column == SizeColumn && !sizeOverrides_.isEmpty()) {
        auto it = sizeOverrides_.constFind(item.data());
        if (it != sizeOverrides_.constEnd())
            return *it;
    }
    return ownDetailText(item, column);
}

// The item's row is not known, so the whole size column is reported as changed.
void FileListModel::setDetailByThread(const ShellItem &item, int column, const QString &text) {
    // Only the size column takes texts from outside; the others are the item's own.
    if (column != SizeColumn || !item.isValid())
        return;
    sizeOverrides_.insert(item.data(), text);
    // Items being announced are not in the list yet; others may be anywhere in it.
    if (!announcing_ && !items_.isEmpty())
        emit dataChanged(index(0, SizeColumn), index(int(items_.size()) - 1, SizeColumn));
}

// Hiding the first row allocates hidden_ with every row visible.
void FileListModel::setItemVisible(int row, bool visible) {
    if (row < 0 || row >= items_.size() || isItemVisible(row) == visible)
        return;
    if (hidden_.empty())
        hidden_.assign(items_.size(), 0);
    hidden_[row] = visible ? 0 : 1;
    invisibleCount_ += visible ? -1 : 1;
    emit visibilityChanged();
}

// Rows beyond `visible` stay visible. With nothing hidden before or after nothing is emitted, and
// hidden_ is emptied when no row is hidden.
void FileListModel::setVisibility(const std::vector<bool> &visible) {
    int invisible = 0;
    std::vector<quint8> hidden(items_.size(), 0);
    for (std::size_t row = 0; row < hidden.size() && row < visible.size(); ++row)
        if (!visible[row]) {
            hidden[row] = 1;
            ++invisible;
        }
    if (invisible == 0 && invisibleCount_ == 0)
        return;
    invisibleCount_ = invisible;
    if (invisible == 0)
        hidden.clear();
    hidden_ = std::move(hidden);
    emit visibilityChanged();
}

int FileListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(items_.size());
}

int FileListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= items_.size())
        return QVariant();
    const ShellItem &item = items_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return detailText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        return listrules::infoTip(item, detailText(index.row(), SizeColumn));
    case IsFolderRole:
        return item.isFolder();
    case IsHiddenRole:
        return item.isHidden();
    case VisibleRole:
        return isItemVisible(index.row());
    case ModifiedMSecsRole:
        return item.modifiedMSecs();
    case SizeBytesRole:
        return item.size();
    default:
        return QVariant();
    }
}

// Only horizontal headers have captions and an initial sort order; vertical ones return nothing.
QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QVariant();
    // A first click on a column sorts it ascending, whatever order the last one had.
    if (role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder);
    if (role != Qt::DisplayRole)
        return QVariant();
    return listrules::columnCaption(section);
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return itemFlags();
}
