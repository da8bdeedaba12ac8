// 回收站 in the file list: its extra columns and arranging by them; icons filling their tiles.
#include "filelist/filelistmodel.h"
#include "filelist/listpresentationmodel.h"
#include "filelist/listviewmenu.h"
#include "listfixture.h"
#include "platform/displayname.h"
#include "platform/trash.h"

#include <QAbstractItemView>
#include <QAction>
#include <QHeaderView>
#include <QMenu>

namespace {

// A trash in a temporary XDG_DATA_HOME holding an entry another program wrote in 2004
// (deleted from a folder with a Chinese name) and a file trashed now.
struct TrashFixture : ::testing::Test {
    TempFolder data;
    TempFolder victims;
    FileListView list;
    QString freshFolder;

    void SetUp() override {
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        data.folder("Trash/files");
        data.folder("Trash/info");
        data.file("Trash/files/report.txt", 10);
        QFile info(data.path() + "/Trash/info/report.txt.trashinfo");
        ASSERT_TRUE(info.open(QIODevice::WriteOnly));
        info.write("[Trash Info]\nPath=/home/u/%E6%96%87%E6%A1%A3/report.txt\n"
                   "DeletionDate=2004-08-31T22:32:08\n");
        info.close();
        freshFolder = victims.folder(QStringLiteral("旧"));
        const QString fresh = victims.file(QStringLiteral("旧/fresh.txt"));
        QString error;
        ASSERT_TRUE(Trash().moveToTrash(QFile::encodeName(fresh), &error)) << error.toStdString();
        list.resize(900, 400);
        list.show();
        list.setRootFolder(ShellItem::rfBitBucket);
        ASSERT_TRUE(waitListed(list));
        ASSERT_EQ(listedNames(list), QStringList({"fresh.txt", "report.txt"}));
    }
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    // The trash columns' visibility in both headers (details table and icon styles).
    std::vector<bool> trashColumnsShown() const {
        std::vector<bool> shown;
        for (const QHeaderView *header : list.findChildren<QHeaderView *>())
            if (header->orientation() == Qt::Horizontal)
                for (int column :
                     {FileListModel::OriginalLocationColumn, FileListModel::DeletedColumn})
                    shown.push_back(!header->isSectionHidden(column));
        return shown;
    }
};

TEST_F(TrashFixture, ColumnsShowWhereAndWhenItemsWereDeletedOnlyInTheTrash) {
    list.setViewCode(4);
    const QAbstractItemView *view = list.currentItemView();
    const QAbstractItemModel *rows = view->model();
    EXPECT_EQ(rows->headerData(4, Qt::Horizontal).toString(), QStringLiteral("原位置"));
    EXPECT_EQ(rows->headerData(5, Qt::Horizontal).toString(), QStringLiteral("删除日期"));
    EXPECT_EQ(trashColumnsShown(), std::vector<bool>(4, true));
    EXPECT_GT(view->visualRect(rows->index(1, 5)).width(), 0);

    // What the details table shows in each row, through the rows the views see.
    EXPECT_EQ(rows->index(1, 0).data().toString(), QStringLiteral("report.txt"));
    EXPECT_EQ(rows->index(1, 4).data().toString(), QStringLiteral("/home/u/文档"));
    EXPECT_EQ(rows->index(1, 5).data().toString(), QStringLiteral("2004/08/31 22:32"));
    EXPECT_EQ(rows->index(0, 4).data().toString(), freshFolder);
    // Deleted now: the date format of 修改日期, today's date.
    const QString deleted = rows->index(0, 5).data().toString();
    EXPECT_TRUE(deleted.startsWith(QDate::currentDate().toString("yyyy/MM/dd ")))
        << deleted.toStdString();
    EXPECT_EQ(deleted.size(), QStringLiteral("yyyy/MM/dd HH:mm").size());
    // The hover tip tells the same.
    const QString tip = rows->index(1, 0).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains(QStringLiteral("原位置：/home/u/文档"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("删除日期：2004/08/31 22:32")));

    // A folder that is not found in the trash has its four columns only.
    ASSERT_TRUE(list.setRootFolderCustomPath(victims.path()));
    ASSERT_TRUE(waitListed(list));
    EXPECT_EQ(trashColumnsShown(), std::vector<bool>(4, false));
    EXPECT_EQ(list.itemDetail(0, FileListModel::OriginalLocationColumn), QString());
    list.setRootFolder(ShellItem::rfBitBucket);
    ASSERT_TRUE(waitListed(list));
    EXPECT_EQ(trashColumnsShown(), std::vector<bool>(4, true));
}

TEST_F(TrashFixture, ArrangedByTheTrashColumnsOnlyInTheTrash) {
    QMenu menu;
    ListViewMenu views(&menu, &list);
    QAction *byLocation = menu.findChild<QAction *>("OriginalLocation1");
    QAction *byDeletion = menu.findChild<QAction *>("DateDeleted1");
    ASSERT_TRUE(byLocation && byDeletion);
    EXPECT_TRUE(byLocation->isVisible() && byDeletion->isVisible());

    byDeletion->trigger();
    EXPECT_TRUE(byDeletion->isChecked());
    EXPECT_EQ(list.groupingColumn(), FileListModel::DeletedColumn);
    EXPECT_EQ(shownRows(list), QStringList({"[今天]", "fresh.txt", "[很久以前]", "report.txt"}));

    byLocation->trigger();
    const QStringList byFolder = shownRows(list);
    ASSERT_EQ(byFolder.size(), 4);
    EXPECT_EQ(byFolder.indexOf("report.txt"), byFolder.indexOf("[/home/u/文档]") + 1);
    EXPECT_EQ(byFolder.indexOf("fresh.txt"), byFolder.indexOf("[" + freshFolder + "]") + 1);

    // Elsewhere the items are arranged by name again, and the trash's items are hidden.
    ASSERT_TRUE(list.setRootFolderCustomPath(victims.path()));
    ASSERT_TRUE(waitListed(list));
    EXPECT_EQ(list.groupingColumn(), FileListModel::NameColumn);
    EXPECT_TRUE(menu.findChild<QAction *>("Name1")->isChecked());
    EXPECT_FALSE(byLocation->isVisible() || byDeletion->isVisible() || byLocation->isChecked());
    EXPECT_EQ(shownRows(list), QStringList({"[旧]", "旧"}));
}

// The extent of what was painted over the background in `area` of `image`.
QRect paintedExtent(const QImage &image, const QRect &area) {
    const QRgb background = image.pixel(area.topLeft());
    QRect extent;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != background)
                extent |= QRect(x, y, 1, 1);
    return extent;
}

TEST(FileListTiles, PlaceAndVolumeIconsFillTheirTiles) {
    FileListView list;
    list.resize(900, 400);
    list.show();
    list.setViewCode(6);
    // 我的电脑 among the places of 桌面, then the volumes 我的电脑 lists; their pictures
    // (theme or style) may be far smaller than the tile's icon.
    for (int place : {int(ShellItem::rfDesktop), int(ShellItem::rfDrives)}) {
        list.setRootFolder(place);
        ASSERT_TRUE(waitListed(list));
        int row = 0;
        while (row < list.itemCount() && list.itemAt(row).kind() != ShellItem::Kind::Computer &&
               list.itemAt(row).volumeKind() < 0)
            ++row;
        ASSERT_LT(row, list.itemCount()) << place;
        const QAbstractItemView *view = list.currentItemView();
        const QRect cell =
            view->visualRect(list.presentationModel()->mapFromSource(list.model()->index(row, 0)));
        const QImage image = view->viewport()->grab().toImage();
        const int icon = 48; // the tiles' icon size
        const QRect extent =
            paintedExtent(image, QRect(cell.left(), cell.top(), icon + 8, cell.height()));
        EXPECT_GE(std::max(extent.width(), extent.height()), icon * 3 / 4)
            << place << " painted " << extent.width() << "x" << extent.height();
    }
}

} // namespace
