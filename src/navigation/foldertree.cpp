// FolderTree: following the current folder and reporting the user's choice.
#include "navigation/foldertree.h"

#include "navigation/foldertreemodel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QSet>

FolderTree::FolderTree(FolderTreeModel *model, QWidget *parent)
    : QTreeView(parent), m_model(model) {
    setModel(model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    // Names are shown whole: the column grows with the widest shown name and the pane
    // scrolls sideways, instead of eliding deep folders' names in the narrow pane.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(model, &FolderTreeModel::folderRevealed, this, &FolderTree::selectRevealed);
    connect(this, &QTreeView::clicked, this, &FolderTree::onUserMove);
    // What a view shows expanded is kept up to date by the model.
    connect(this, &QTreeView::expanded, model,
            [model](const QModelIndex &index) { model->setWatched(index, true); });
    connect(this, &QTreeView::collapsed, model,
            [model](const QModelIndex &index) { model->setWatched(index, false); });
    // Folders made or removed above the current row move it: it is kept in view.
    connect(model, &FolderTreeModel::childrenLoaded, this, [this](const QModelIndex &parent) {
        const QModelIndex current = currentIndex();
        for (QModelIndex up = current.parent(); up.isValid(); up = up.parent()) {
            if (up == parent) {
                scrollTo(current);
                return;
            }
        }
    });
    expand(model->index(0, 0));
}

// Only the user's keys move the folder: the view also moves its current row by itself (on
// focus, or when rows arrive), and those moves must not open anything.
void FolderTree::keyPressEvent(QKeyEvent *event) {
    const QModelIndex before = currentIndex();
    QTreeView::keyPressEvent(event);
    if (currentIndex() != before) {
        onUserMove(currentIndex());
    }
}

void FolderTree::setCurrentFolder(const ShellItem &folder) {
    m_following = folder;
    const QModelIndex known = m_model->indexOf(folder);
    if (known.isValid()) {
        selectRevealed(known);
        return;
    }
    m_model->revealFolder(folder);
}

ShellItem FolderTree::currentFolder() const {
    return m_model->itemAt(currentIndex());
}

void FolderTree::selectRevealed(const QModelIndex &index) {
    if (!index.isValid() ||
        FolderTreeModel::keyOf(m_model->itemAt(index)) != FolderTreeModel::keyOf(m_following)) {
        return;
    }
    const QString key = FolderTreeModel::keyOf(m_model->itemAt(index));
    if (key != m_shownKey) {
        // Another folder: the branches the earlier ones opened close again.
        m_shownKey = key;
        QSet<const void *> path;
        for (QModelIndex up = index; up.isValid(); up = up.parent()) {
            path.insert(up.internalPointer());
        }
        collapseOffPath(QModelIndex(), path);
    }
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) {
        expand(up);
    }
    setCurrentIndex(index);
    scrollTo(index);
}

void FolderTree::collapseOffPath(const QModelIndex &parent, const QSet<const void *> &path) {
    const int rows = m_model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = m_model->index(row, 0, parent);
        if (!isExpanded(child)) {
            continue;
        }
        collapseOffPath(child, path);
        if (!path.contains(child.internalPointer())) {
            collapse(child);
        }
    }
}

void FolderTree::onUserMove(const QModelIndex &index) {
    const ShellItem item = m_model->itemAt(index);
    if (item.isValid() && FolderTreeModel::keyOf(item) != FolderTreeModel::keyOf(m_following)) {
        m_following = item;
        emit folderActivated(item);
    }
}
