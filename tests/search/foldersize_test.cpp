// WalkFolderTree: sums of real trees, links neither followed nor summed, cancellation.
#include "search/foldersize.h"
#include "temptree.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(FolderSize, SumsFilesBelowAndSkipsLinks) {
    TempTree tree;
    tree.File("/a/one", "12345");
    tree.File("/a/.hidden/two", "12");
    tree.Folder("/a/empty");
    ASSERT_EQ(::symlink((tree.Root() + "/a").c_str(), (tree.Path("/a/loop")).c_str()), 0);
    std::atomic<bool> cancel{false};
    const FolderTreeTotals totals = WalkFolderTree(tree.Path("/a"), cancel);
    EXPECT_EQ(totals.bytes, 7u);
    EXPECT_EQ(totals.files, 3u); // one, two and the link
    EXPECT_EQ(totals.folders, 2u);
    EXPECT_EQ(FolderTreeSize(tree.Path("/a/empty"), cancel), 0u);
    EXPECT_EQ(FolderTreeSize(tree.Path("/missing"), cancel), 0u);
    cancel = true;
    EXPECT_EQ(WalkFolderTree(tree.Path("/a"), cancel).bytes, 0u);
}
