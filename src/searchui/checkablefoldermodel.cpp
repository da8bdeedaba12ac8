// CheckableFolderModel: tri-state check boxes and the ordered storage of ticked folders.
#include "searchui/checkablefoldermodel.h"

#include "navigation/foldertreemodel.h"
#include "platform/bytepathqt.h"

#include <QDir>
#include <QFile>

// The proxy passes every role through to the folder tree model and adds only the check state.
// source_ keeps the typed pointer needed for itemAt and indexOf.
CheckableFolderModel::CheckableFolderModel(FolderTreeModel *source, QObject *parent)
    : QIdentityProxyModel(parent), source_(source) {
    setSourceModel(source);
}

// Returns an empty array when there is nothing to climb to, which ends the upward loop in
// uncheckBelowTicked.
QByteArray CheckableFolderModel::parentPath(const QByteArray &path) {
    // The walk up ends at the root (and at a relative path's first component).
    const QByteArray parent = BytePathQt::parent(path);
    return path == "/" || parent == "." ? QByteArray() : parent;
}

// True only for strict descendants: "/a/bc" is not below "/a/b" because the byte after the prefix
// must be '/'. The root contains every other absolute path.
bool CheckableFolderModel::isBelow(const QByteArray &path, const QByteArray &folder) {
    if (folder == "/")
        return path.size() > 1 && path.startsWith('/');
    return path.size() > folder.size() && path.startsWith(folder) && path[folder.size()] == '/';
}

Qt::CheckState CheckableFolderModel::checkStateOf(const ShellItem &folder) const {
    if (!folder.isValid())
        return Qt::Unchecked;
    if (!folder.isFileSystem()) {
        // 我的电脑 holds every path, 桌面 everything; 回收站 none of the ticked folders.
        if (folder.kind() == ShellItem::Kind::Trash || checked_.isEmpty())
            return Qt::Unchecked;
        return Qt::PartiallyChecked;
    }
    const QByteArray path = folder.nativePath();
    bool below = false;
    // Returns as soon as the folder itself or an ancestor is ticked. Otherwise it keeps scanning
    // to learn whether some ticked folder lies below, which gives the partial state.
    for (const QByteArray &ticked : checked_) {
        if (ticked == path || isBelow(path, ticked))
            return Qt::Checked;
        below = below || isBelow(ticked, path);
    }
    return below ? Qt::PartiallyChecked : Qt::Unchecked;
}

QVariant CheckableFolderModel::data(const QModelIndex &index, int role) const {
    if (role == Qt::CheckStateRole && index.isValid())
        return int(checkStateOf(source_->itemAt(mapToSource(index))));
    return QIdentityProxyModel::data(index, role);
}

Qt::ItemFlags CheckableFolderModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
    // Only file-system folders get a user check box; other items show a state derived from
    // checked_.
    if (index.isValid() && source_->itemAt(mapToSource(index)).isFileSystem())
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool CheckableFolderModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid())
        return QIdentityProxyModel::setData(index, value, role);
    const ShellItem folder = source_->itemAt(mapToSource(index));
    if (!folder.isFileSystem())
        return false;
    // Any value other than Checked, partial included, counts as unticking.
    setChecked(folder, Qt::CheckState(value.toInt()) == Qt::Checked);
    return true;
}

void CheckableFolderModel::setChecked(const ShellItem &folder, bool checked) {
    if (!folder.isFileSystem())
        return;
    const QByteArray path = folder.nativePath();
    if (checked) {
        // Ticking a folder already covered by a ticked ancestor changes nothing. Otherwise its
        // ticked descendants are removed, so checked_ never holds one folder nested inside
        // another.
        if (checkStateOf(folder) == Qt::Checked)
            return;
        checked_.removeIf([&](const QByteArray &ticked) { return isBelow(ticked, path); });
        checked_.append(path);
    } else {
        // A folder that is itself ticked is simply removed. One covered only by an ancestor needs
        // that ancestor split into its remaining parts.
        const qsizetype at = checked_.indexOf(path);
        if (at >= 0) {
            checked_.removeAt(at);
        } else {
            auto above = std::find_if(checked_.cbegin(), checked_.cend(),
                                      [&](const QByteArray &t) { return isBelow(path, t); });
            if (above == checked_.cend())
                return;
            uncheckBelowTicked(path, *above);
        }
    }
    storageChanged();
}

// Example: with "/a" ticked, unticking "/a/b/c" builds the chain "/a/b", "/a/b/c". "/a" is then
// replaced by every other subfolder of "/a" and every other subfolder of "/a/b".
void CheckableFolderModel::uncheckBelowTicked(const QByteArray &path, const QByteArray &ticked) {
    // Replace the ticked folder by the folders beside each step of the path down to `path`,
    // in the ticked folder's place in the list.
    QList<QByteArray> chain; // from just below `ticked` down to `path`
    // The empty test ends the climb at the root if ticked is never reached.
    for (QByteArray step = path; step != ticked && !step.isEmpty(); step = parentPath(step))
        chain.prepend(step);
    QList<QByteArray> replacement;
    QByteArray parent = ticked;
    for (const QByteArray &step : chain) {
        for (const QByteArray &sibling : subfoldersOf(parent))
            if (sibling != step)
                replacement.append(sibling);
        parent = step;
    }
    // The replacement folders take the ticked folder's position, so the stored order stays stable.
    const qsizetype at = checked_.indexOf(ticked);
    checked_.removeAt(at);
    for (qsizetype i = 0; i < replacement.size(); ++i)
        checked_.insert(at + i, replacement[i]);
}

QList<QByteArray> CheckableFolderModel::subfoldersOf(const QByteArray &folder) const {
    QList<QByteArray> folders;
    const QModelIndex node = source_->indexOf(ShellItem::fromPath(folder));
    // When the tree has already loaded this node's children, they are used so the list matches
    // what is shown. Otherwise the folder is read from disk with the tree's hidden-folder setting.
    if (node.isValid() && !source_->canFetchMore(node)) {
        for (int row = 0; row < source_->rowCount(node); ++row)
            folders.append(source_->itemAt(source_->index(row, 0, node)).nativePath());
        return folders;
    }
    const QDir dir(QFile::decodeName(folder));
    QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot;
    if (source_->showHidden())
        filters |= QDir::Hidden;
    // Avoids a doubled slash when the folder is the root.
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    for (const QString &name : dir.entryList(filters, QDir::Name))
        folders.append(prefix + QFile::encodeName(name));
    return folders;
}

// Each path is normalized through ShellItem. Paths already covered are skipped, and earlier
// descendants of a new path are removed, so checked_ ends up nested-free.
void CheckableFolderModel::setCheckedPaths(const QList<QByteArray> &paths) {
    checked_.clear();
    for (const QByteArray &path : paths) {
        const ShellItem item = ShellItem::fromPath(path);
        if (item.isFileSystem() && checkStateOf(item) != Qt::Checked) {
            const QByteArray clean = item.nativePath();
            checked_.removeIf([&](const QByteArray &ticked) { return isBelow(ticked, clean); });
            checked_.append(clean);
        }
    }
    storageChanged();
}

void CheckableFolderModel::storageChanged() {
    // Ticks reach every shown folder: below, above and beside the one that changed.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
    emit checkStatesChanged();
}
