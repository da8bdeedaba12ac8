// Hover tips of the list's items: name, type, size and modification time.
#include "filelist/filelistmodel.h"
#include "filelist/listpresentationmodel.h"
#include "listfixture.h"

TEST(InfoTip, NamesTypeSizeAndTime) {
    TempFolder folder;
    folder.file("notes.txt", 2000, QDateTime(QDate(2026, 3, 4), QTime(5, 6)));
    folder.folder("sub");
    FileListView list;
    ASSERT_TRUE(list.setRootFolderCustomPath(folder.path()));
    ASSERT_TRUE(waitListed(list));
    auto tip = [&list](int row) {
        return list.model()->data(list.model()->index(row, 0), Qt::ToolTipRole).toString();
    };
    EXPECT_EQ(tip(1), "名称：notes.txt\n类型：纯文本文档\n大小：2 KB\n修改日期：2026/03/04 05:06");
    // A folder shows no size line until its size was computed.
    EXPECT_TRUE(tip(0).startsWith("名称：sub\n类型：文件夹\n修改日期："));
}
