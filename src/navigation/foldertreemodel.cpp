// FolderTreeModel: nodes, lazy listing on worker threads and revealing of a folder's row.
#include "navigation/foldertreemodel.h"

#include "navigation/navigationimages.h"
#include "platform/displayname.h"
#include "platform/folderenumerator.h"
#include "platform/folderwatcher.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSet>

struct FolderTreeModel::Node {
    enum class State { NotLoaded, Loading, Loaded };

    ShellItem item;
    Node *parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    State state = State::NotLoaded;
    quint64 generation = 0;   // bumped when the node is reset; stale listings compare unequal
    bool refreshing = false;  // a listing of a loaded node runs, merged when it ends
    bool relistAgain = false; // a change came while a listing ran: list once more after it
    int watchRequests = 0;    // views that show the node expanded
    std::unique_ptr<FolderWatcher> watcher;

    int row() const {
        if (!parent) {
            return 0;
        }
        for (std::size_t i = 0; i < parent->children.size(); ++i) {
            if (parent->children[i].get() == this) {
                return static_cast<int>(i);
            }
        }
        return 0;
    }
};

namespace {

bool isListedFolder(const ShellItem &item) {
    return item.isFolder() && item.kind() != ShellItem::Kind::Invalid;
}

// At most this many expanded folders are watched at once: each watch holds an inotify
// instance, of which a user has 128 by default, shared with the file list and other programs.
constexpr int kMaxWatchedFolders = 48;

} // namespace

FolderTreeModel::FolderTreeModel(QObject *parent)
    : QAbstractItemModel(parent), m_root(std::make_unique<Node>()) {
    auto desktop = std::make_unique<Node>();
    desktop->item = ShellItem::desktop();
    desktop->parent = m_root.get();
    m_root->children.push_back(std::move(desktop));
    m_root->state = Node::State::Loaded;
}

FolderTreeModel::~FolderTreeModel() = default;

QString FolderTreeModel::keyOf(const ShellItem &item) {
    return item.isFileSystem() ? QString::fromLatin1(item.nativePath().toPercentEncoding())
                               : item.parsingName();
}

void FolderTreeModel::setShowHidden(bool show) {
    if (show == m_showHidden) {
        return;
    }
    m_showHidden = show;
    beginResetModel();
    Node *desktop = m_root->children.front().get();
    desktop->children.clear();
    desktop->state = Node::State::NotLoaded;
    ++desktop->generation;
    endResetModel();
}

FolderTreeModel::Node *FolderTreeModel::nodeOf(const QModelIndex &index) const {
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_root.get();
}

QModelIndex FolderTreeModel::indexOfNode(const Node *node) const {
    if (!node || node == m_root.get()) {
        return {};
    }
    return createIndex(node->row(), 0, const_cast<Node *>(node));
}

ShellItem FolderTreeModel::itemAt(const QModelIndex &index) const {
    return index.isValid() ? nodeOf(index)->item : ShellItem();
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex &parent) const {
    const Node *node = nodeOf(parent);
    if (column != 0 || row < 0 || row >= static_cast<int>(node->children.size())) {
        return {};
    }
    return createIndex(row, 0, node->children[static_cast<std::size_t>(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex &child) const {
    if (!child.isValid()) {
        return {};
    }
    return indexOfNode(nodeOf(child)->parent);
}

int FolderTreeModel::rowCount(const QModelIndex &parent) const {
    return static_cast<int>(nodeOf(parent)->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex &) const {
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const ShellItem &item = nodeOf(index)->item;
    switch (role) {
    case Qt::DisplayRole:
        return item.displayName();
    case Qt::DecorationRole:
        return NavigationImages::iconOf(item);
    case Qt::ToolTipRole:
        return item.isFileSystem() ? DisplayName::fromPath(item.nativePath()) : item.displayName();
    default:
        return {};
    }
}

bool FolderTreeModel::hasChildren(const QModelIndex &parent) const {
    const Node *node = nodeOf(parent);
    if (node->state == Node::State::Loaded) {
        return !node->children.empty();
    }
    // Unlisted folders are assumed to have subfolders until a listing says otherwise.
    return node->item.kind() != ShellItem::Kind::Trash;
}

bool FolderTreeModel::canFetchMore(const QModelIndex &parent) const {
    const Node *node = nodeOf(parent);
    return node->state == Node::State::NotLoaded && node->item.kind() != ShellItem::Kind::Trash;
}

void FolderTreeModel::fetchMore(const QModelIndex &parent) {
    Node *node = nodeOf(parent);
    if (node->state == Node::State::NotLoaded) {
        startListing(node);
    }
}

void FolderTreeModel::startListing(Node *node) {
    const bool refresh = node->state == Node::State::Loaded;
    if (refresh) {
        node->refreshing = true;
    } else {
        node->state = Node::State::Loading;
    }
    auto *enumerator = new FolderEnumerator(this);
    enumerator->setIncludeHidden(m_showHidden);
    enumerator->setSortBatches(false); // sorted once, when the listing is complete
    auto collected = std::make_shared<QList<ShellItem>>();
    const quint64 nodeGeneration = node->generation;
    // The node pointer stays valid while its generation is unchanged: nodes are only destroyed
    // by a reset, which bumps the generation of the node that is cleared, or by a merge that
    // removes their row, which invalidates the persistent index.
    const QModelIndex nodeIndex = indexOfNode(node);
    const QPersistentModelIndex persistent(nodeIndex);
    const bool isRoot = !nodeIndex.isValid();
    connect(enumerator, &FolderEnumerator::itemsReady, this,
            [collected](quint64, const QList<ShellItem> &items) {
                for (const ShellItem &item : items) {
                    if (isListedFolder(item)) {
                        collected->append(item);
                    }
                }
            });
    connect(enumerator, &FolderEnumerator::finished, this,
            [this, enumerator, collected, nodeGeneration, persistent, isRoot, refresh](quint64, int,
                                                                                       qint64) {
                enumerator->deleteLater();
                Node *target =
                    isRoot ? m_root.get() : (persistent.isValid() ? nodeOf(persistent) : nullptr);
                if (!target || target->generation != nodeGeneration) {
                    return;
                }
                if (refresh) {
                    mergeChildren(target, *collected);
                } else {
                    insertChildren(target, *collected);
                }
                if (std::exchange(target->relistAgain, false)) {
                    refreshNode(target);
                }
            });
    enumerator->start(node->item);
}

void FolderTreeModel::sortChildren(const Node *node, QList<ShellItem> &items) const {
    std::stable_sort(items.begin(), items.end(), [node](const ShellItem &a, const ShellItem &b) {
        return childLess(node, a, b);
    });
}

bool FolderTreeModel::childLess(const Node *node, const ShellItem &a, const ShellItem &b) {
    // The desktop shows its places first, in a fixed order: 我的电脑, the home folder, 回收站.
    if (node->item.kind() == ShellItem::Kind::Desktop) {
        const QByteArray home = QFile::encodeName(QDir::homePath());
        auto placeRank = [&home](const ShellItem &item) {
            switch (item.kind()) {
            case ShellItem::Kind::Computer:
                return 0;
            case ShellItem::Kind::Trash:
                return 2;
            default:
                return item.nativePath() == home ? 1 : 3;
            }
        };
        if (placeRank(a) != placeRank(b)) {
            return placeRank(a) < placeRank(b);
        }
    }
    return ShellItem::listingLess(a, b);
}

void FolderTreeModel::insertChildren(Node *node, QList<ShellItem> items) {
    sortChildren(node, items);
    const QModelIndex parentIndex = indexOfNode(node);
    if (!items.isEmpty()) {
        beginInsertRows(parentIndex, 0, static_cast<int>(items.size()) - 1);
        for (const ShellItem &item : items) {
            auto child = std::make_unique<Node>();
            child->item = item;
            child->parent = node;
            node->children.push_back(std::move(child));
        }
        node->state = Node::State::Loaded;
        endInsertRows();
    } else {
        node->state = Node::State::Loaded;
        // The expander disappears now that the folder is known to be empty.
        emit dataChanged(parentIndex, parentIndex);
    }
    emit childrenLoaded(parentIndex);
    updateWatch(node);
    continueReveal();
}

void FolderTreeModel::mergeChildren(Node *node, QList<ShellItem> items) {
    node->refreshing = false;
    sortChildren(node, items);
    QSet<QString> listed;
    for (const ShellItem &item : items) {
        listed.insert(keyOf(item));
    }
    const QModelIndex parentIndex = indexOfNode(node);
    const bool hadChildren = !node->children.empty();
    // Rows of folders that are gone leave (with their subtrees and watches), one by one from
    // the end, so that expanded neighbours stay as they are.
    QSet<QString> kept;
    for (int row = static_cast<int>(node->children.size()) - 1; row >= 0; --row) {
        const QString key = keyOf(node->children[static_cast<std::size_t>(row)]->item);
        if (listed.contains(key)) {
            kept.insert(key);
            continue;
        }
        beginRemoveRows(parentIndex, row, row);
        node->children.erase(node->children.begin() + row);
        endRemoveRows();
    }
    // New folders take their place in the order.
    for (const ShellItem &item : items) {
        if (kept.contains(keyOf(item))) {
            continue;
        }
        std::size_t row = 0;
        while (row < node->children.size() && !childLess(node, item, node->children[row]->item)) {
            ++row;
        }
        beginInsertRows(parentIndex, static_cast<int>(row), static_cast<int>(row));
        auto child = std::make_unique<Node>();
        child->item = item;
        child->parent = node;
        node->children.insert(node->children.begin() + static_cast<std::ptrdiff_t>(row),
                              std::move(child));
        endInsertRows();
    }
    if (hadChildren != !node->children.empty()) {
        emit dataChanged(parentIndex, parentIndex); // the expander comes or goes
    }
    emit childrenLoaded(parentIndex);
    continueReveal();
}

void FolderTreeModel::refreshNode(Node *node) {
    if (node->state == Node::State::NotLoaded) {
        return; // listed afresh when first shown
    }
    if (node->state == Node::State::Loading || node->refreshing) {
        node->relistAgain = true;
        return;
    }
    startListing(node);
}

void FolderTreeModel::setWatched(const QModelIndex &index, bool watched) {
    if (!index.isValid()) {
        return;
    }
    Node *node = nodeOf(index);
    node->watchRequests = std::max(0, node->watchRequests + (watched ? 1 : -1));
    updateWatch(node);
}

bool FolderTreeModel::isWatched(const QModelIndex &index) const {
    const Node *node = index.isValid() ? nodeOf(index) : nullptr;
    return node && node->watcher && node->watcher->isActive();
}

int FolderTreeModel::watchedCount() const {
    int count = 0;
    std::vector<const Node *> queue = {m_root.get()};
    for (std::size_t i = 0; i < queue.size(); ++i) {
        count += queue[i]->watcher ? 1 : 0;
        for (const auto &child : queue[i]->children) {
            if (child->state != Node::State::NotLoaded) {
                queue.push_back(child.get());
            }
        }
    }
    return count;
}

void FolderTreeModel::updateWatch(Node *node) {
    const bool wanted =
        node->watchRequests > 0 && node->state == Node::State::Loaded &&
        (node->item.isFileSystem() || node->item.kind() == ShellItem::Kind::Desktop);
    if (!wanted) {
        node->watcher.reset();
        return;
    }
    if (node->watcher || watchedCount() >= kMaxWatchedFolders) {
        return;
    }
    // Watched once listed, so a folder on a mount that does not answer never gets here; the
    // watch itself is added on a worker.
    auto watcher = std::make_unique<FolderWatcher>();
    const QPersistentModelIndex persistent(indexOfNode(node));
    connect(watcher.get(), &FolderWatcher::changed, this, [this, persistent] {
        if (persistent.isValid()) {
            refreshNode(nodeOf(persistent));
        }
    });
    connect(watcher.get(), &FolderWatcher::watchReady, this, [this, persistent](bool) {
        if (persistent.isValid()) {
            emit watchChanged(persistent);
        }
    });
    if (watcher->watch(node->item)) {
        node->watcher = std::move(watcher);
    }
}

QModelIndex FolderTreeModel::indexOf(const ShellItem &folder) const {
    const QString wanted = keyOf(folder);
    // Breadth-first over the loaded nodes; the tree is only as big as the user expanded it.
    std::vector<const Node *> queue = {m_root.get()};
    for (std::size_t i = 0; i < queue.size(); ++i) {
        for (const auto &child : queue[i]->children) {
            if (keyOf(child->item) == wanted) {
                return indexOfNode(child.get());
            }
            queue.push_back(child.get());
        }
    }
    return {};
}

void FolderTreeModel::revealFolder(const ShellItem &folder) {
    m_revealTarget = folder;
    m_revealRefreshed = nullptr;
    m_revealChain.clear();
    for (ShellItem item = folder; item.isValid(); item = item.parent()) {
        m_revealChain.prepend(item);
    }
    continueReveal();
}

void FolderTreeModel::continueReveal() {
    if (!m_revealTarget.isValid()) {
        return;
    }
    Node *node = m_root.get();
    for (const ShellItem &step : m_revealChain) {
        const QString wanted = keyOf(step);
        Node *found = nullptr;
        for (const auto &child : node->children) {
            if (keyOf(child->item) == wanted) {
                found = child.get();
                break;
            }
        }
        if (!found) {
            if (node->state == Node::State::NotLoaded) {
                startListing(node);
                return; // continues when the listing arrives
            }
            if (node->state == Node::State::Loading || node->refreshing) {
                return;
            }
            if (m_revealRefreshed != node) {
                // Listed before the folder was made: listed once more.
                m_revealRefreshed = node;
                startListing(node);
                return;
            }
            break; // listed afresh, and the step is not among its folders: reveal what we have
        }
        node = found;
    }
    m_revealTarget = ShellItem();
    m_revealChain.clear();
    if (node != m_root.get()) {
        emit folderRevealed(indexOfNode(node));
    }
}
