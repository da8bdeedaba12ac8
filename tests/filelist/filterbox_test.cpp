// The filter box hides the list's items in place by a case-sensitive substring of their names.
#include "filelist/filelistevents.h"
#include "filelist/filterbox.h"
#include "listfixture.h"

#include <QLineEdit>

#include <fcntl.h>
#include <unistd.h>

namespace {

QStringList visibleNames(const FileListView &list) {
    QStringList names;
    for (int i = 0; i < list.itemCount(); ++i)
        if (list.isItemVisible(i))
            names << list.itemAt(i).displayName();
    return names;
}

TEST(FilterBox, HidesItemsByCaseSensitiveSubstring) {
    TempFolder dir;
    for (const char *name : {"photo.jpg", "PHOTO.JPG", "image.jpeg", "report.doc", "report.docx",
                             "report.doc.bak", "x*.jpgy"})
        dir.file(name);
    dir.folder("my.jpg.files");
    FileListView list;
    ASSERT_TRUE(list.setRootFolderCustomPath(dir.path()));
    ASSERT_TRUE(waitListed(list));
    QString status;
    FileListEvents events(&list, [&](const QString &text) { status = text; });
    FilterBox box;
    box.setList(&list);
    EXPECT_EQ(box.objectName(), "kezfilterbox");
    EXPECT_EQ(box.count(), 12);
    EXPECT_EQ(box.currentText(), "");

    struct Case {
        QString text;
        QStringList visible;
    };
    const QStringList all = listedNames(list);
    const Case cases[] = {
        {".jpg", {"my.jpg.files", "photo.jpg", "x*.jpgy"}},
        {".doc", {"report.doc", "report.doc.bak", "report.docx"}},
        {"*.jpg", {"x*.jpgy"}},
        {"*", all},
        {"", all},
        {"nothing", {}},
    };
    for (const Case &c : cases) {
        box.setEditText(c.text);
        QStringList expected = c.visible;
        EXPECT_EQ(visibleNames(list), expected) << c.text.toStdString();
        EXPECT_EQ(list.itemCount(), 8);
    }

    // Picking from the drop-down filters too; hidden items still count in the status line.
    box.setCurrentIndex(box.findText(".jpeg"));
    EXPECT_EQ(visibleNames(list), QStringList({"image.jpeg"}));
    list.selectAll();
    EXPECT_EQ(list.selectedCount(), 1);
    EXPECT_EQ(status, "当前目录共有8个文件(夹)！其中选择了1个文件(夹)！          ");

    // A double-click clears the text and shows everything again.
    QTest::mouseDClick(box.lineEdit(), Qt::LeftButton);
    EXPECT_EQ(box.currentText(), "");
    EXPECT_EQ(visibleNames(list), all);

    // A folder listed later shows all its items although the box keeps its text.
    box.setEditText(".exe");
    TempFolder other;
    other.file("a.txt");
    other.file("b.exe");
    ASSERT_TRUE(list.setRootFolderCustomPath(other.path()));
    ASSERT_TRUE(waitListed(list));
    EXPECT_EQ(visibleNames(list), QStringList({"a.txt", "b.exe"}));
    box.setEditText(".ex");
    EXPECT_EQ(visibleNames(list), QStringList({"b.exe"}));
}

TEST(FilterBox, BigListIsFilteredOnAWorkerAndOnlyTheLastTextApplies) {
    TempFolder dir;
    const int count = FilterBox::kSyncFilterLimit + 1000;
    for (int i = 0; i < count; ++i)
        dir.file(QStringLiteral("n%1.txt").arg(i));
    dir.file(QStringLiteral("名字-7.txt"));
    FileListView list;
    ASSERT_TRUE(list.setRootFolderCustomPath(dir.path()));
    ASSERT_TRUE(waitListed(list));
    FilterBox box;
    box.setList(&list);

    // Typed quickly: the earlier texts' results are dropped, the last one applies.
    box.setEditText("7");
    box.setEditText("77");
    box.setEditText("777");
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleNames(list).size() < count; }, 10000));
    QStringList expected;
    for (const QString &name : listedNames(list))
        if (FilterBox::matches("777", name))
            expected << name;
    EXPECT_EQ(visibleNames(list), expected);
    EXPECT_EQ(list.itemCount(), count + 1);

    // Names are matched in their stored form, Chinese text included.
    box.setEditText("名字");
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleNames(list).size() == 1; }, 10000));
    EXPECT_EQ(visibleNames(list), QStringList({"名字-7.txt"}));
    box.clearFilter();
    EXPECT_EQ(visibleNames(list).size(), count + 1);
}

// Text typed while a big folder is still listing filters the rows that arrive afterwards too,
// whether the shown rows were matched at once or on the worker, and while a change is re-read.
TEST(FilterBox, RowsArrivingAfterTheTextAreFiltered) {
    TempFolder dir;
    const int count = 100000;
    for (int i = 0; i < count; ++i)
        close(open(QFile::encodeName(dir.path() + QStringLiteral("/n%1.txt").arg(i)).constData(),
                   O_WRONLY | O_CREAT, 0644));
    // Shown rows, and shown rows whose names lack the text.
    auto visibleCount = [](const FileListView &list) {
        int visible = 0;
        for (int i = 0; i < list.itemCount(); ++i)
            visible += list.isItemVisible(i) ? 1 : 0;
        return visible;
    };
    auto wrong = [](const FileListView &list) {
        int shown = 0;
        for (int i = 0; i < list.itemCount(); ++i)
            shown += list.isItemVisible(i) && !list.itemAt(i).displayName().contains("777");
        return shown;
    };
    // "777" occurs in 280 of the names n0..n99999.
    const int expected = 280;
    struct Moment {
        const char *name;
        int shownRows; // the text is typed once this many rows are shown
    };
    for (const Moment moment : {Moment{"before any row", 0}, Moment{"with the first rows", 1},
                                Moment{"past the worker limit", FilterBox::kSyncFilterLimit + 1}}) {
        FileListView list;
        FilterBox box;
        box.setList(&list);
        ASSERT_TRUE(list.setRootFolderCustomPath(dir.path()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.itemCount() >= moment.shownRows; }, 10000));
        ASSERT_TRUE(list.isEnumerating()) << moment.name;
        box.setEditText("777");
        ASSERT_TRUE(waitListed(list, 20000));
        // The worker's answer may still be on its way.
        EXPECT_TRUE(QTest::qWaitFor([&] { return visibleCount(list) == expected; }, 3000))
            << moment.name << ": " << visibleCount(list) << " rows shown";
        EXPECT_EQ(list.itemCount(), count) << moment.name;
        EXPECT_EQ(wrong(list), 0) << moment.name;
    }

    // The same while a change is being re-read: the re-read items are matched too.
    FileListView list;
    FilterBox box;
    box.setList(&list);
    ASSERT_TRUE(list.setRootFolderCustomPath(dir.path()));
    ASSERT_TRUE(waitListed(list, 20000));
    dir.file("n777777.txt");
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.isEnumerating(); }, 5000));
    box.setEditText("777");
    ASSERT_TRUE(waitListed(list, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.itemCount() == count + 1; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return visibleCount(list) == expected + 1; }, 3000))
        << visibleCount(list) << " rows shown";
    EXPECT_EQ(wrong(list), 0);
}

// A change in the shown folder re-reads it: the text still shown filters the new rows, and the
// selected items stay selected and counted in the status line.
TEST(FilterBox, TextAndSelectionHoldAcrossAChange) {
    TempFolder dir;
    dir.file("a.txt");
    dir.file("b.txt");
    dir.file("c.jpg");
    FileListView list;
    ASSERT_TRUE(list.setRootFolderCustomPath(dir.path()));
    ASSERT_TRUE(waitListed(list));
    QString status;
    FileListEvents events(&list, [&](const QString &text) { status = text; });
    FilterBox box;
    box.setList(&list);
    box.setEditText(".txt");
    ASSERT_EQ(visibleNames(list), QStringList({"a.txt", "b.txt"}));
    list.selectAll();
    ASSERT_EQ(list.selectedCount(), 2);

    dir.file("d.txt");
    dir.file("e.jpg");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return list.itemCount() == 5 && !list.isEnumerating(); }, 10000))
        << list.itemCount();
    EXPECT_EQ(visibleNames(list), QStringList({"a.txt", "b.txt", "d.txt"}));
    EXPECT_EQ(list.selectedCount(), 2);
    EXPECT_EQ(status, "当前目录共有5个文件(夹)！其中选择了2个文件(夹)！          ");
}

} // namespace
