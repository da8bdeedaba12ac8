// Tests of the folder tree: lazy folder-only listing, hidden folders, following and choosing.
#include "navigation/addressbox.h"
#include "navigation/foldertree.h"
#include "navigation/foldertreemodel.h"

#include "navtestfolder.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Changes on disk reach the tree through a watch, a coalescing pause and a listing on a worker;
// a busy machine may take a while.
constexpr int kChangeWaitMs = 20000;

QStringList childNames(const FolderTreeModel &model, const QModelIndex &parent) {
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        names << model.index(row, 0, parent).data().toString();
    }
    return names;
}

TEST(FolderTree, FollowsAFolderThroughItsAncestorsAndListsOnlyFolders) {
    NavTestFolder folder;
    folder.makeDir("a/b/c");
    folder.makeDir("a/.hidden");
    folder.makeFile("a/file.txt");
    const ShellItem deep = ShellItem::fromPath(folder.path("a/b/c"));

    FolderTreeModel model;
    FolderTree tree(&model);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("桌面"));
    tree.setCurrentFolder(deep);
    ASSERT_TRUE(waitFor([&] { return tree.currentFolder() == deep; }));
    EXPECT_EQ(tree.currentIndex().data().toString(), "c");
    const QModelIndex a = model.indexOf(ShellItem::fromPath(folder.path("a")));
    ASSERT_TRUE(a.isValid());
    if (model.canFetchMore(a)) {
        model.fetchMore(a);
    }
    ASSERT_TRUE(waitFor([&] { return !model.canFetchMore(a) && model.rowCount(a) > 0; }));
    EXPECT_EQ(childNames(model, a), (QStringList{".hidden", "b"}));

    // The user's click elsewhere is reported; following the list is not.
    QSignalSpy activated(&tree, &FolderTree::folderActivated);
    tree.setCurrentFolder(ShellItem::fromPath(folder.path("a")));
    ASSERT_TRUE(waitFor([&] { return tree.currentIndex() == a; }));
    EXPECT_EQ(activated.size(), 0);
    emit tree.clicked(model.indexOf(deep));
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated[0][0].value<ShellItem>(), deep);

    FolderTreeModel hiddenOff;
    hiddenOff.setShowHidden(false);
    hiddenOff.revealFolder(ShellItem::fromPath(folder.path("a/b")));
    QModelIndex shownA;
    ASSERT_TRUE(waitFor([&] {
        shownA = hiddenOff.indexOf(ShellItem::fromPath(folder.path("a")));
        return shownA.isValid() && hiddenOff.rowCount(shownA) > 0;
    }));
    EXPECT_EQ(childNames(hiddenOff, shownA), QStringList{"b"});
}

// An expanded folder is watched: folders made or removed later come and go in the tree, in
// their place in the order, and an expanded sibling stays expanded.
TEST(FolderTree, ExpandedFoldersFollowChangesOnDisk) {
    NavTestFolder folder;
    folder.makeDir("top/b/inner");
    folder.makeDir("top/d");
    FolderTreeModel model;
    FolderTree tree(&model);
    tree.resize(300, 400);
    tree.show();
    const ShellItem top = ShellItem::fromPath(folder.path("top"));
    const ShellItem b = ShellItem::fromPath(folder.path("top/b"));
    tree.setCurrentFolder(b);
    ASSERT_TRUE(waitFor([&] { return tree.currentFolder() == b; }, kChangeWaitMs));
    const QModelIndex topIndex = model.indexOf(top);
    ASSERT_TRUE(tree.isExpanded(topIndex));
    tree.expand(model.indexOf(b));
    ASSERT_TRUE(waitFor(
        [&] {
            return model.isWatched(topIndex) && model.isWatched(model.indexOf(b)) &&
                   model.rowCount(model.indexOf(b)) == 1;
        },
        kChangeWaitMs));

    folder.makeDir("top/c");
    folder.makeDir("top/a");
    ASSERT_TRUE(waitFor([&] { return model.rowCount(topIndex) == 4; }, kChangeWaitMs));
    EXPECT_EQ(childNames(model, topIndex), (QStringList{"a", "b", "c", "d"}));
    EXPECT_TRUE(tree.isExpanded(model.indexOf(b)));
    EXPECT_EQ(tree.currentFolder(), b);
    QDir(QFile::decodeName(folder.path("top/d"))).removeRecursively();
    ASSERT_TRUE(waitFor([&] { return model.rowCount(topIndex) == 3; }, kChangeWaitMs));
    EXPECT_EQ(childNames(model, topIndex), (QStringList{"a", "b", "c"}));
    // Deeper down too.
    folder.makeDir("top/b/later");
    ASSERT_TRUE(waitFor([&] { return model.rowCount(model.indexOf(b)) == 2; }, kChangeWaitMs));

    // A collapsed folder is no longer watched.
    tree.collapse(model.indexOf(b));
    EXPECT_FALSE(model.isWatched(model.indexOf(b)));
}

// Following the list: the tree selects the folder and scrolls to it, also one made after its
// parent was listed, and closes the branches off the new folder's path.
TEST(FolderTree, FollowsTheListAndCollapsesBranchesOffThePath) {
    NavTestFolder folder;
    for (int i = 0; i < 60; ++i) {
        folder.makeDir(QStringLiteral("root/n%1/sub").arg(i, 2, 10, QLatin1Char('0')));
    }
    FolderTreeModel model;
    FolderTree tree(&model);
    tree.resize(250, 300);
    tree.show();
    auto item = [&](const char *relative) { return ShellItem::fromPath(folder.path(relative)); };
    auto follow = [&](const ShellItem &target) {
        tree.setCurrentFolder(target);
        return waitFor([&] { return tree.currentFolder() == target; }, kChangeWaitMs);
    };
    ASSERT_TRUE(follow(item("root/n00/sub")));
    const QModelIndex n00 = model.indexOf(item("root/n00"));
    ASSERT_TRUE(tree.isExpanded(n00));
    // The user opens another branch to look into it.
    tree.expand(model.indexOf(item("root/n01")));
    ASSERT_TRUE(tree.isExpanded(model.indexOf(item("root/n01"))));

    // The list moves to a folder made after root was listed, far down the tree.
    folder.makeDir("root/n99/new");
    ASSERT_TRUE(follow(item("root/n99/new")));
    EXPECT_FALSE(tree.isExpanded(n00));
    EXPECT_FALSE(tree.isExpanded(model.indexOf(item("root/n01"))));
    EXPECT_TRUE(tree.isExpanded(model.indexOf(item("root"))));
    EXPECT_TRUE(tree.isExpanded(model.indexOf(item("root/n99"))));
    ASSERT_TRUE(waitFor(
        [&] {
            const QRect rect = tree.visualRect(tree.currentIndex());
            return rect.isValid() && tree.viewport()->rect().contains(rect.topLeft()) &&
                   rect.bottom() <= tree.viewport()->rect().bottom();
        },
        kChangeWaitMs));
}

TEST(FolderTree, DesktopPlacesComeFirst) {
    FolderTreeModel model;
    const QModelIndex desktop = model.index(0, 0);
    model.fetchMore(desktop);
    ASSERT_TRUE(waitFor([&] { return model.rowCount(desktop) >= 3; }));
    const QStringList names = childNames(model, desktop);
    EXPECT_EQ(names[0], QStringLiteral("我的电脑"));
    EXPECT_EQ(names[2], QStringLiteral("回收站"));
    EXPECT_FALSE(model.hasChildren(model.index(2, 0, desktop))); // the trash has no subtree
}

TEST(AddressBox, PathTextsAndTheTreePopup) {
    NavTestFolder folder;
    folder.makeDir("x/y");
    FolderTreeModel model;
    AddressBox box(&model);
    box.resize(400, 24);
    box.show();
    const ShellItem y = ShellItem::fromPath(folder.path("x/y"));
    box.setCurrentFolder(y);
    EXPECT_EQ(box.displayText(), QFile::decodeName(folder.path("x/y")));
    box.setCurrentFolder(ShellItem::computer());
    EXPECT_EQ(box.displayText(), QStringLiteral("我的电脑"));

    const QString rootText = AddressBox::volumeRootText(ShellItem::fromPath(QByteArray("/")));
    EXPECT_TRUE(rootText.contains(QStringLiteral("     可用空间: "))) << rootText.toStdString();
    EXPECT_TRUE(rootText.contains(QStringLiteral("总大小: ")));

    box.setCurrentFolder(y);
    box.showPopup();
    EXPECT_TRUE(box.isPopupVisible());
    const int rowHeight = box.popupTree()->sizeHintForRow(0);
    EXPECT_GE(box.popupTree()->height(), rowHeight * AddressBox::kPopupRows - 4);
    ASSERT_TRUE(waitFor([&] { return box.popupTree()->currentFolder() == y; }));
    QSignalSpy chosen(&box, &AddressBox::folderChosen);
    const QModelIndex x = model.indexOf(ShellItem::fromPath(folder.path("x")));
    emit box.popupTree()->clicked(x);
    EXPECT_FALSE(box.isPopupVisible());
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].value<ShellItem>(), ShellItem::fromPath(folder.path("x")));
}

} // namespace
