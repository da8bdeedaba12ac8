// CheckableFolderModel: the folder tree of the search window with a check box on every folder.
#pragma once

#include "platform/shellitem.h"

#include <QIdentityProxyModel>
#include <QList>
#include <QSet>

class FolderTreeModel;

// Adds three-state check boxes to a FolderTreeModel (lazy, listed on worker threads). The
// check-state storage is the ordered list of ticked folders: ticking a folder ticks its whole
// subtree (its folders show ticked, also those listed later) and shows every folder above it
// mixed; unticking a folder below a ticked one replaces that one by the folders beside the
// path down to it. The storage never holds a folder together with one below it, so the list
// names each searched folder once. Only file-system folders can be ticked; the places 桌面,
// 我的电脑 and 回收站 only show the mixed state. UI thread only.
class CheckableFolderModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit CheckableFolderModel(FolderTreeModel *source, QObject *parent = nullptr);

    FolderTreeModel *folderModel() const { return source_; }
    // Ticked folders (native paths) in the order they were ticked.
    QList<QByteArray> checkedPaths() const { return checked_; }
    // Replaces the storage (paths are taken as given; nested ones are reduced to the outer).
    void setCheckedPaths(const QList<QByteArray> &paths);
    Qt::CheckState checkStateOf(const ShellItem &folder) const;
    void setChecked(const ShellItem &folder, bool checked);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // The storage changed (after every tick or untick by the user or by setChecked).
    void checkStatesChanged();

private:
    static QByteArray parentPath(const QByteArray &path);
    static bool isBelow(const QByteArray &path, const QByteArray &folder);
    // Folders directly in `folder` (the tree's listing when loaded, else a read of the disk).
    QList<QByteArray> subfoldersOf(const QByteArray &folder) const;
    void uncheckBelowTicked(const QByteArray &path, const QByteArray &ticked);
    void storageChanged();

    FolderTreeModel *source_;
    QList<QByteArray> checked_;
};
