// The file list on real folders: order, counts, view codes, status line, size texts, colours.
#include "filelist/filelistdelegate.h"
#include "filelist/filelistevents.h"
#include "filelist/filelistmodel.h"
#include "filelist/listpresentationmodel.h"
#include "filelist/listrules.h"
#include "listfixture.h"
#include "platform/fileclipboard.h"
#include "platform/folderenumerator.h"
#include "platform/naturalsortkey.h"
#include "platform/testdesktopapps.h"
#include "platform/trash.h"
#include "platform/volumesource.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The seven styles that the style-wide tests loop over; viewCodeFromStyle turns each into its
// numeric view code, which goes into failure messages.
constexpr xz::ListViewStyle kAllStyles[] = {
    xz::ListViewStyle::Icon,        xz::ListViewStyle::SmallIcon, xz::ListViewStyle::List,
    xz::ListViewStyle::Report,      xz::ListViewStyle::Thumbnail, xz::ListViewStyle::Tile,
    xz::ListViewStyle::ReportThumb,
};

// Pixels darker than mid-grey: the text and the outline of the icon.
int darkPixels(const QImage &image) {
    // Counts pixels whose qGray value is below 128; the comparison adds 0 or 1 per pixel. For
    // example, a 2×2 white image with one black pixel gives 1.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 128;
    return count;
}

// Items on the clipboard as cut fade in every style, and come back once the cut was pasted.
TEST(FileListView, CutItemsAreDimmedInEveryStyleUntilPasted) {
    TempFolder dir;
    const QByteArray cut = QFile::encodeName(dir.file("a.txt", 3));
    dir.file("b.txt", 3);
    FileListView list;
    list.resize(800, 600);
    list.show();
    // The path must be accepted and the listing finished before row 0 can be grabbed.
    ASSERT_TRUE(list.setRootFolderCustomPath(dir.path()));
    ASSERT_TRUE(waitListed(list));
    FileClipboard *clipboard = FileClipboard::instance();
    for (const xz::ListViewStyle style : kAllStyles) {
        const int code = xz::viewCodeFromStyle(style);
        list.setView(style);
        QAbstractItemView *view = list.currentItemView();
        // Row 0 is a.txt, the file put on the clipboard; row 1 is b.txt, which is never cut.
        const QModelIndex first = view->model()->index(0, 0);
        // The cell must be laid out after the style switch before grabbing it, or the grab would
        // be empty.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->visualRect(first).isValid(); })) << code;
        // Grabs only the first item's rectangle from the viewport, so the captured pixels belong
        // to a.txt alone.
        auto cell = [&] { return view->viewport()->grab(view->visualRect(first)).toImage(); };
        // Copied, not cut: drawn as usual.
        clipboard->setFiles({cut}, false);
        // The clipboard change arrives asynchronously, so the test waits for it before checking
        // that a plain copy does not mark anything as cut.
        ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard->hasFiles(); })) << code;
        EXPECT_FALSE(list.isItemCut(0)) << code;
        // Reference picture of the normally drawn cell, used by the dimming comparison and again
        // after the paste.
        const QImage plain = cell();

        // The second argument true marks the same file as cut rather than copied.
        clipboard->setFiles({cut}, true);
        // The list updates its cut marks after the clipboard changes, so the test polls instead of
        // checking at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.isItemCut(0); })) << code;
        EXPECT_FALSE(list.isItemCut(1)) << code;
        const QImage dimmed = cell();
        // Guards the next check: if the plain cell had no dark pixels, "fewer in the dimmed cell"
        // could never hold, and the failure would point at the wrong cause.
        EXPECT_GT(darkPixels(plain), 0) << code;
        EXPECT_LT(darkPixels(dimmed), darkPixels(plain)) << code;

        // Reports the clipboard's current files as pasted, which must clear the cut mark.
        clipboard->clearPastedCut(clipboard->files());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isItemCut(0); })) << code;
        // After the paste the cell must match the first plain grab pixel for pixel, not just be
        // darker again.
        EXPECT_EQ(cell(), plain) << code;
    }
}

// A symbolic link is drawn like the item it points to plus an emblem, in every style.
TEST(FileListView, SymbolicLinksCarryAnEmblemInEveryStyle) {
    TempFolder dir;
    const QString file = dir.file("t.txt", 3);
    const QString linkPath = dir.path() + "/l.txt";
    ASSERT_TRUE(QFile::link(file, linkPath));
    const ShellItem plain = ShellItem::fromPath(file);
    const ShellItem link = ShellItem::fromPath(linkPath);
    ASSERT_TRUE(link.isSymLink());
    // Same type, same icon: only the emblem can tell them apart.
    ASSERT_EQ(link.mimeTypeName(), plain.mimeTypeName());
    // A one-row model exists only to give the delegate a valid index. Its fixed text makes both
    // renders draw the same name.
    QStandardItemModel rows(1, FileListModel::ColumnCount);
    rows.setData(rows.index(0, 0), QStringLiteral("x.txt"));
    ShellItem shown;
    // The delegate's callback ignores the index and returns whatever `shown` holds, so each render
    // picks its item by assigning `shown`.
    FileListDelegate delegate([&](const QModelIndex &) { return shown; });
    auto render = [&](const ShellItem &item) {
        shown = item;
        const QSize cell = delegate.cellSize();
        // Makes the image at least 300 pixels wide even when the cell size is narrower.
        QImage image(std::max(cell.width(), 300), cell.height(), QImage::Format_ARGB32);
        // The fill gives every render the same starting pixels, so equal inputs give equal images.
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.font = QApplication::font();
        option.palette = QApplication::palette();
        delegate.paint(&painter, option, rows.index(0, 0));
        return image;
    };
    for (const xz::ListViewStyle style : kAllStyles) {
        delegate.setStyle(style);
        // Rendering the same item twice must be identical; otherwise the inequality below would
        // prove nothing.
        EXPECT_EQ(render(plain), render(plain)) << xz::viewCodeFromStyle(style);
        EXPECT_NE(render(link), render(plain)) << xz::viewCodeFromStyle(style);
    }
}

// Folders come before files. Names sort in natural, case-insensitive order: "Alpha" before "zeta",
// ".hidden" before "a.txt", "b2" before "b10". Hidden items are shown and counted by default.
TEST(FileListView, ListsFoldersFirstInNaturalOrderCountingHiddenItems) {
    TempFolder dir;
    dir.file("b10.txt");
    dir.file("b2.txt");
    dir.file("a.txt");
    dir.file(".hidden");
    dir.folder("zeta");
    dir.folder("Alpha");
    FileListView list;
    EXPECT_EQ(list.objectName(), "kezlistview1");
    ASSERT_TRUE(list.setRootFolderCustomPath(dir.path()));
    ASSERT_TRUE(waitListed(list));
    EXPECT_EQ(listedNames(list),
              QStringList({"Alpha", "zeta", ".hidden", "a.txt", "b2.txt", "b10.txt"}));
    EXPECT_EQ(list.itemCount(), 6);

    // Hiding hidden items triggers a new listing, so the test waits again; the count drops from 6
    // to 5.
    list.setShowHidden(false);
    ASSERT_TRUE(waitListed(list));
    EXPECT_EQ(list.itemCount(), 5);
}

TEST(FileListView, RowsShownBeforeTheListingEndsMoveToTheirPlacesKeepingTheSelection) {
    // Shown at once, a folder's first batch is on screen before the listing ends; the
    // complete listing then moves those rows instead of replacing them.
    TempFolder dir;
    for (int i = 0; i < 3000; ++i)
        dir.file(QStringLiteral("f%1.txt").arg(i));
    FileListView list;
    // A delay of 0 makes the first batch appear at once, before the 3000-file listing has ended.
    list.model()->setFirstShowDelay(0);
    list.show();
    ShellItem picked;
    // On the first insertion that has rows, this remembers the last row of that early batch and
    // selects it.
    QObject::connect(list.model(), &QAbstractItemModel::rowsInserted, [&] {
        // Only the first qualifying insertion picks; later batches and the final listing must not
        // move the choice.
        if (picked.isValid() || list.itemCount() == 0)
            return;
        picked = list.itemAt(list.itemCount() - 1);
        list.selectionModel()->select(list.presentationModel()->index(list.itemCount() - 1, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    });
    ASSERT_TRUE(list.setRootFolderCustomPath(dir.path()));
    ASSERT_TRUE(waitListed(list));
    // An item was picked, so rows really were shown before the listing ended.
    ASSERT_TRUE(picked.isValid());
    EXPECT_EQ(list.itemCount(), 3000);

    QStringList expected;
    // A direct listing of the folder gives the final order that the view must reach.
    for (const ShellItem &item : FolderEnumerator::listNow(ShellItem::fromPath(dir.path())))
        expected << item.displayName();
    EXPECT_EQ(listedNames(list), expected);
    ASSERT_EQ(list.selectedItems().size(), 1);
    // The selection follows the picked item to its new place instead of staying on the old row
    // number.
    EXPECT_EQ(list.selectedItems().first(), picked);
}

// Keys in the details view move between rows and keep column 0. Right does not move the current
// index. Each key leaves exactly one item selected.
TEST(FileListView, DetailsKeysMoveByRows) {
    TempFolder dir;
    for (int i = 0; i < 40; ++i)
        dir.file(QStringLiteral("f%1.txt").arg(i));
    FileListView list;
    list.resize(600, 300);
    // Code 4 is the Report style, as the view-code test checks.
    list.setViewCode(4);
    list.show();
    ASSERT_TRUE(list.setRootFolderCustomPath(dir.path()));
    ASSERT_TRUE(waitListed(list));
    QAbstractItemView *view = list.currentItemView();
    // Key clicks go to the widget with focus, so the inner view needs focus first.
    view->setFocus();
    const struct {
        Qt::Key key;
        int row;
    } keys[] = {{Qt::Key_End, 39},
                {Qt::Key_Home, 0},
                {Qt::Key_Down, 1},
                {Qt::Key_Right, 1},
                {Qt::Key_End, 39}};
    // The table is traced in order: End goes to the last of the 40 rows (39), Home to 0, Down to
    // 1, Right stays on 1, End goes back to 39.
    for (const auto &k : keys) {
        QTest::keyClick(view, k.key);
        EXPECT_EQ(view->currentIndex().row(), k.row) << k.key;
        EXPECT_EQ(view->currentIndex().column(), 0) << k.key;
        EXPECT_EQ(list.selectedCount(), 1) << k.key;
    }
    // After the final End, the single selected item is the last listed name.
    EXPECT_EQ(list.selectedItems().first().displayName(), listedNames(list).last());
}

// A click on a details column header sorts by that column with folders first, a second click
// reverses, the header shows the arrow, and a re-read after a change keeps the order.
TEST(FileListView, HeaderClicksSortByTheirColumnFoldersFirst) {
    TempFolder dir;
    // All times lie a day in the past, so no item counts as modified today.
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    // d10 gets base+500 and d2 gets base+4000. Sorting by date therefore puts d10 first, while
    // sorting by name puts d2 first.
    for (const auto &[name, secs] : {std::pair{"d10", 500}, std::pair{"d2", 4000}}) {
        const QString path = dir.folder(name);
        const qint64 when = base.addSecs(secs).toSecsSinceEpoch();
        // utimes takes the access time and then the modification time, each as seconds and
        // microseconds; both get the same value.
        struct timeval times[2] = {{when, 0}, {when, 0}};
        utimes(QFile::encodeName(path).constData(), times);
    }
    // The files have sizes 300, 100 and 200 and times +1000, +3000 and +2000. That makes the size
    // order b, c, a and the date order a, c, b.
    dir.file("a.jpg", 300, base.addSecs(1000));
    dir.file("b.txt", 100, base.addSecs(3000));
    dir.file("c.txt", 200, base.addSecs(2000));
    FileListView list;
    list.resize(700, 300);
    list.setView(xz::ListViewStyle::Report);
    list.show();
    ASSERT_TRUE(list.setRootFolderCustomPath(dir.path()));
    ASSERT_TRUE(waitListed(list));
    auto *table = qobject_cast<QTableView *>(list.currentItemView());
    ASSERT_NE(table, nullptr);
    QHeaderView *header = table->horizontalHeader();
    // Clicks the middle of a column's header section, in the header viewport's coordinates.
    auto click = [&](int column) {
        const QPoint middle(header->sectionViewportPosition(column) +
                                header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    };
    // The type texts come from the system's MIME comments: their order is looked up.
    const bool jpegFirst =
        NaturalSortKey::forName(
            ShellItem::fromPath(QFile::encodeName(dir.path() + "/a.jpg")).typeText()) <
        NaturalSortKey::forName(
            ShellItem::fromPath(QFile::encodeName(dir.path() + "/b.txt")).typeText());
    const QStringList byType =
        jpegFirst ? QStringList{"a.jpg", "b.txt", "c.txt"} : QStringList{"b.txt", "c.txt", "a.jpg"};
    // In descending type order the two .txt files also swap, so the whole list is reversed, not
    // just the type groups.
    QStringList byTypeReversed = byType;
    std::reverse(byTypeReversed.begin(), byTypeReversed.end());
    struct Case {
        int column;
        Qt::SortOrder order;
        QStringList rows;
    };
    // The cases come in pairs: the first click on a column sorts ascending and a second click on
    // it sorts descending. Folders have no size, so in size order they follow their names: d2, d10
    // ascending.
    const Case cases[] = {
        {FileListModel::SizeColumn, Qt::AscendingOrder, {"d2", "d10", "b.txt", "c.txt", "a.jpg"}},
        {FileListModel::SizeColumn, Qt::DescendingOrder, {"d10", "d2", "a.jpg", "c.txt", "b.txt"}},
        {FileListModel::TypeColumn, Qt::AscendingOrder, QStringList{"d2", "d10"} + byType},
        {FileListModel::TypeColumn, Qt::DescendingOrder, QStringList{"d10", "d2"} + byTypeReversed},
        {FileListModel::ModifiedColumn,
         Qt::AscendingOrder,
         {"d10", "d2", "a.jpg", "c.txt", "b.txt"}},
        {FileListModel::ModifiedColumn,
         Qt::DescendingOrder,
         {"d2", "d10", "b.txt", "c.txt", "a.jpg"}},
        {FileListModel::NameColumn, Qt::AscendingOrder, {"d2", "d10", "a.jpg", "b.txt", "c.txt"}},
        {FileListModel::NameColumn, Qt::DescendingOrder, {"d10", "d2", "c.txt", "b.txt", "a.jpg"}},
    };
    for (const Case &c : cases) {
        click(c.column);
        EXPECT_EQ(shownRows(list), c.rows) << c.column << " " << c.order;
        EXPECT_EQ(header->sortIndicatorSection(), c.column);
        EXPECT_EQ(header->sortIndicatorOrder(), c.order) << c.column;
        EXPECT_TRUE(header->isSortIndicatorShown());
    }

    // After the last case (name, descending), clicking Size sorts by ascending size again.
    click(FileListModel::SizeColumn);
    dir.file("e.txt", 250);
    // The new file is found by a re-read; the test waits until it is counted and the listing has
    // ended.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return list.itemCount() == 6 && !list.isEnumerating(); }, 10000));
    // e.txt has 250 bytes and lands between c.txt (200) and a.jpg (300), so the re-read kept the
    // size order.
    EXPECT_EQ(shownRows(list), QStringList({"d2", "d10", "b.txt", "c.txt", "e.txt", "a.jpg"}));
}

// Double-clicking a file passes its path to the matching test application, or emits openFailed
// with a message when the type has no application.
TEST(FileListView, DoubleClickedFileOpensWithItsApplicationOrSaysWhyNot) {
    // install() sets up test desktop applications; recordedArgument later reports the argument one
    // of them received.
    const TestDesktopApps &apps = TestDesktopApps::install();
    TempTree dir;
    const QByteArray gbkName = dir.file("\xc4\xe3\xba\xc3.txt", "hello\n"); // GBK bytes
    dir.file("data.bin", QByteArray("\x00\x01\x02\xff", 4));
    FileListView list;
    list.setView(xz::ListViewStyle::Report);
    list.resize(800, 400);
    list.show();
    ASSERT_TRUE(list.setRootFolderCustomPath(QString::fromUtf8(dir.root())));
    ASSERT_TRUE(waitListed(list));
    QSignalSpy failed(&list, &FileListView::openFailed);
    auto doubleClick = [&](const QByteArray &name) {
        // Rows are matched on the raw native name bytes, which works for names that are not valid
        // UTF-8.
        for (int i = 0; i < list.itemCount(); ++i)
            if (list.itemAt(i).nativeName() == name) {
                QAbstractItemView *view = list.currentItemView();
                // The view shows the presentation model, so the source row is mapped before asking
                // for its rectangle.
                const QModelIndex index =
                    list.presentationModel()->mapFromSource(list.model()->index(i, 0));
                const QPoint centre = view->visualRect(index).center();
                // The view opens an item on a double-click that follows a press on it.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
                return true;
            }
        return false;
    };

    // The application is handed the file itself, although its name is not UTF-8.
    ASSERT_TRUE(doubleClick("\xc4\xe3\xba\xc3.txt"));
    // The argument must equal the raw bytes that dir.file returned, not a re-encoded text.
    EXPECT_EQ(apps.recordedArgument(), gbkName);
    EXPECT_EQ(failed.count(), 0);

    // No application for the type: the user is told.
    ASSERT_TRUE(doubleClick("data.bin"));
    // Exactly one failure signal was emitted for data.bin, and none for the text file.
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.first().at(0).toString(), QStringLiteral("没有可以打开此文件的程序！"));
}

// A path that is a file, a missing path or an empty string is rejected and leaves the root
// unchanged. Browsing up from a subfolder returns to its parent.
TEST(FileListView, CustomPathMustBeAnExistingFolder) {
    TempFolder dir;
    const QString file = dir.file("plain.txt");
    FileListView list;
    ASSERT_TRUE(list.setRootFolderCustomPath(dir.path()));
    // Remembered root, compared after each rejected path and after browsing up.
    const ShellItem root = list.rootFolder();
    for (const QString &bad : {file, dir.path() + "/missing", QString()})
        EXPECT_FALSE(list.setRootFolderCustomPath(bad)) << bad.toStdString();
    EXPECT_EQ(list.rootFolder(), root);

    dir.folder("sub");
    ASSERT_TRUE(list.setRootFolderCustomPath(dir.path() + "/sub"));
    list.browseToPrevLevel();
    EXPECT_EQ(list.rootFolder(), root);
}

// A new list starts with view code 6. Codes 1 to 7 are stored and read back unchanged; 0, 8 and -1
// are ignored and keep the previous style.
TEST(FileListView, ViewCodesRoundTripAndOthersChangeNothing) {
    FileListView list;
    EXPECT_EQ(kezgetviewcode(&list, 0), 6); // tiles at start
    for (int code = 1; code <= 7; ++code) {
        kezsetviewcode(code, &list);
        EXPECT_EQ(kezgetviewcode(&list, 0), code);
    }
    kezsetviewcode(4, &list);
    for (int code : {0, 8, -1}) {
        kezsetviewcode(code, &list);
        // Each out-of-range code leaves code 4 in place, which view() reports as Report.
        EXPECT_EQ(kezgetviewcode(&list, 0), 4) << code;
    }
    EXPECT_EQ(list.view(), xz::ListViewStyle::Report);
}

// The status line as the main window shows it, written by the list's events.
struct StatusFixture {
    // The list is declared before `events`, and members are built in declaration order, so the
    // list exists when `events` takes its address.
    FileListView list;
    QString status;
    QAction shortcut{nullptr};
    // Every status text the events produce is stored in `status`, where the tests read it.
    FileListEvents events{&list, [this](const QString &text) { status = text; }};
    StatusFixture() {
        // Starting disabled means any later enabling comes from the events reacting to the
        // selection.
        shortcut.setEnabled(false);
        // Hands the action to the events.
        events.setShortcutAction(&shortcut);
    }
};

// Builds the exact expected status text with its trailing spaces; statusOf(12, 3) puts 12 as the
// item count and 3 as the selected count.
QString statusOf(int items, int selected) {
    return QString("当前目录共有%1个文件(夹)！其中选择了%2个文件(夹)！          ")
        .arg(items)
        .arg(selected);
}

// The status line is checked after the listing ends, after the selection changes, after a file is
// added outside the program, and for an empty folder.
TEST(FileListEvents, StatusLineAtEachMoment) {
    TempFolder dir;
    // Eleven files plus .hidden make 12 items, because hidden items are counted by default.
    for (int i = 0; i < 11; ++i)
        dir.file(QString("f%1.txt").arg(i));
    dir.file(".hidden");
    StatusFixture f;
    f.list.resize(600, 400);
    f.list.show();
    ASSERT_TRUE(f.list.setRootFolderCustomPath(dir.path()));
    ASSERT_TRUE(waitListed(f.list));
    EXPECT_EQ(f.status, statusOf(12, 0)); // end of listing

    // Each selectItem call adds to the selection, giving 3 selected items.
    for (int i : {1, 4, 7})
        f.list.selectItem(i);
    EXPECT_EQ(f.status, statusOf(12, 3)); // selection change
    EXPECT_EQ(f.list.selectedItems().first().displayName(), f.list.itemAt(1).displayName());

    // A file made by another process: the re-read shows the new count and the items still
    // selected.
    ASSERT_EQ(QProcess::execute("touch", {dir.path() + "/external.txt"}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.status == statusOf(13, 3); }, 5000))
        << f.status.toStdString();
    // The re-read keeps the three items selected.
    EXPECT_EQ(f.list.selectedCount(), 3);

    TempFolder empty;
    ASSERT_TRUE(f.list.setRootFolderCustomPath(empty.path()));
    ASSERT_TRUE(waitListed(f.list));
    EXPECT_EQ(f.status, statusOf(0, 0));
}

// Root reads everything: a test of unreadable items runs itself again as nobody. Returns
// false (after a skip or the child's result) in the root process, true where the test body
// should run.
bool runsAsOrdinaryUser(const char *testName, std::string *skipReason) {
    // A process that is not root runs the test body directly.
    if (geteuid() != 0)
        return true;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // TMPDIR and HOME point at /tmp, and root's XDG_RUNTIME_DIR is removed before the child runs
    // under another user.
    env.insert("TMPDIR", "/tmp");
    env.insert("HOME", "/tmp");
    env.remove("XDG_RUNTIME_DIR");
    child.setProcessEnvironment(env);
    // Merged channels put the child's test output and any error text into one buffer for the
    // checks below.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // setpriv reruns this same test binary as uid and gid 65534 with no extra groups, filtered to
    // the one named test.
    child.start("setpriv",
                {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                 QCoreApplication::applicationFilePath(), QString("--gtest_filter=") + testName});
    // If the child does not start within 10 seconds, this is reported as a skip rather than a
    // failure.
    if (!child.waitForStarted(10000)) {
        *skipReason = "setpriv is not installed";
        return false;
    }
    // The child gets up to two minutes.
    EXPECT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    // 126/127: the program cannot be reached or run as nobody (a private build folder).
    if (child.exitCode() == 126 || child.exitCode() == 127) {
        *skipReason = "the test program cannot run as nobody: " + output.toStdString();
        return false;
    }
    // In the root process, the child's exit code and gtest summary stand in for the body's result.
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    // The root process never runs the body itself.
    return false;
}

// As an ordinary user: unreadable files still get a type from their names, and an unlistable
// folder shows a permission message in the status line instead of an empty count.
TEST(FileListEvents, UnreadableItemsSayWhyInsteadOfLookingEmpty) {
    std::string skipReason;
    if (!runsAsOrdinaryUser("FileListEvents.UnreadableItemsSayWhyInsteadOfLookingEmpty",
                            &skipReason)) {
        // An empty reason means the child already ran the body, so the parent returns without
        // skipping.
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
        return;
    }
    TempFolder dir;
    // A file with content it will not show: typed by its name, not as an empty document.
    const QString secret = dir.file("secret", 100);
    const QString notes = dir.file("notes.txt", 100);
    for (const QString &path : {secret, notes})
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0), 0);
    const QString closed = dir.folder("closed");
    dir.file("closed/inside.txt");
    StatusFixture f;
    ASSERT_TRUE(f.list.setRootFolderCustomPath(dir.path()));
    ASSERT_TRUE(waitListed(f.list));
    // The folder comes first, then the files by name; notes.txt is row 1 and secret is row 2.
    ASSERT_EQ(listedNames(f.list), QStringList({"closed", "notes.txt", "secret"}));
    const QString emptyDocument = QStringLiteral("空文档");
    // Column 2 holds the type text.
    EXPECT_NE(f.list.itemDetail(2, 2), emptyDocument);
    // notes.txt is typed by its .txt name even though it cannot be read.
    EXPECT_EQ(f.list.itemDetail(1, 2), "纯文本文档");
    EXPECT_EQ(f.status, statusOf(3, 0));

    // A folder that cannot be listed says so and why, not that it holds nothing.
    ASSERT_EQ(chmod(QFile::encodeName(closed).constData(), 0), 0);
    ASSERT_TRUE(f.list.setRootFolderCustomPath(closed));
    ASSERT_TRUE(waitListed(f.list));
    EXPECT_EQ(f.list.itemCount(), 0);
    // An unlistable folder lists 0 items, and the status line carries the error text instead of
    // the count text.
    EXPECT_EQ(f.status, "无法读取此文件夹：权限不足");
    // Restoring read and execute permission lets the rebuild list the folder, which then shows its
    // one file.
    ASSERT_EQ(chmod(QFile::encodeName(closed).constData(), 0700), 0);
    f.list.rebuild();
    ASSERT_TRUE(waitListed(f.list));
    EXPECT_EQ(f.status, statusOf(1, 0));
}

// The shortcut action is enabled only while the first selected item, in list order, is the
// symbolic link.
TEST(FileListEvents, ShortcutCommandFollowsFirstSelectedItem) {
    TempFolder dir;
    dir.file("a.txt");
    // b-link is a symbolic link to a.txt.
    ASSERT_EQ(QFile::link(dir.path() + "/a.txt", dir.path() + "/b-link"), true);
    StatusFixture f;
    ASSERT_TRUE(f.list.setRootFolderCustomPath(dir.path()));
    ASSERT_TRUE(waitListed(f.list));
    ASSERT_EQ(listedNames(f.list), QStringList({"a.txt", "b-link"}));
    f.list.selectItem(1);
    EXPECT_TRUE(f.shortcut.isEnabled());
    // selectItem adds a.txt to the selection, and a.txt now comes first in list order, so the
    // action turns off.
    f.list.selectItem(0); // a.txt is now first in list order
    EXPECT_FALSE(f.shortcut.isEnabled());
    f.list.clearSelection();
    EXPECT_FALSE(f.shortcut.isEnabled());
}

// Size texts depend on the XP flag. Without it only data.zip gets the rule's text; with it every
// file does. The check covers the list's own texts and the extension rule.
TEST(FileListEvents, SizeTextsOfXpPathAndZipRule) {
    TempFolder dir;
    // 2·1048576+1 bytes shows as "2.00 MB". 1048577 bytes, a little over 1024 KB, shows as "1,025
    // KB" in the list's own text.
    dir.file("data.zip", 2 * 1048576 + 1);
    dir.file("OTHER.ZIP", 1048577);
    dir.file("notes.txt", 1048577);
    dir.folder("sub.zip.d");
    struct Case {
        bool xp;
        QStringList sizes; // data.zip, notes.txt, OTHER.ZIP
    };
    const Case cases[] = {
        {false, {"2.00 MB", "1,025 KB", "1,025 KB"}}, // the list's own texts but for .zip
        {true, {"2.00 MB", "1.00 MB", "1.00 MB"}},
    };
    for (const Case &c : cases) {
        StatusFixture f;
        f.events.setXpFlag(c.xp);
        int hooked = 0;
        // Counts the listed items for which the rule produces a size text: 1 without the flag and
        // 3 with it. The folder never counts.
        QObject::connect(&f.list, &FileListView::enumFolder, [&](const ShellItem &item) {
            hooked += listrules::enumerationSizeText(item, c.xp).has_value();
        });
        ASSERT_TRUE(f.list.setRootFolderCustomPath(dir.path()));
        ASSERT_TRUE(waitListed(f.list));
        // Names sort case-insensitively, with the folder first, so OTHER.ZIP comes last.
        ASSERT_EQ(listedNames(f.list),
                  QStringList({"sub.zip.d", "data.zip", "notes.txt", "OTHER.ZIP"}));
        EXPECT_EQ(hooked, c.xp ? 3 : 1);
        // The folder's size cell is empty in both modes.
        EXPECT_EQ(f.list.itemDetail(0, 1), "");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(f.list.itemDetail(i + 1, 1), c.sizes[i]) << i;
    }
    // A dot in a folder name is not an extension, and only the last dot of the file name counts.
    EXPECT_EQ(listrules::parsingExtension("/a.b/c"), "");
    EXPECT_EQ(listrules::parsingExtension("/a/c.tar.zip"), ".zip");
}

// Text colours follow rules: olive for items modified today, red for programs, otherwise the
// palette's text colour.
TEST(FileListEvents, TextColoursByRule) {
    TempFolder dir;
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    dir.file("old.txt", 10, old);
    dir.file("today.txt", 10);
    // The script is created with an old time. Writing it and calling utimes with nullptr then set
    // its times to now.
    QFile script(dir.file("run", 0, old));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho hi\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    utimes(QFile::encodeName(script.fileName()).constData(), nullptr);
    dir.folder("newfolder");
    StatusFixture f;
    ASSERT_TRUE(f.list.setRootFolderCustomPath(dir.path()));
    ASSERT_TRUE(waitListed(f.list));
    ASSERT_EQ(listedNames(f.list), QStringList({"newfolder", "old.txt", "run", "today.txt"}));
    const QColor text = f.list.palette().color(QPalette::Text);
    // Column 2 is the type text, which marks run as a program.
    EXPECT_EQ(f.list.itemDetail(2, 2), "应用程序");
    // Folders follow the same today rule as files.
    EXPECT_EQ(f.list.itemTextColor(0, 0), listrules::olive()); // folder modified today
    EXPECT_EQ(f.list.itemTextColor(1, 0), text);
    // Red for a program takes precedence over olive for today, as shown in column 3.
    EXPECT_EQ(f.list.itemTextColor(2, 3), QColor(255, 0, 0)); // program, modified today
    // The colour is the same in every column of a row, so column 1 shows it as well.
    EXPECT_EQ(f.list.itemTextColor(3, 1), listrules::olive());

    // An item without a namespace keeps the colour; the type rule still applies.
    EXPECT_EQ(listrules::paintTextColor(ShellItem(), "应用程序", text), QColor(255, 0, 0));
    EXPECT_EQ(listrules::paintTextColor(ShellItem(), "纯文本文档", text), text);
    // Just before midnight is today; midnight of tomorrow is not.
    const QDateTime now = QDateTime::currentDateTime();
    // The fourth argument acts as "now". With it a day ahead, today.txt no longer counts as today
    // and keeps the plain text colour.
    EXPECT_EQ(listrules::paintTextColor(f.list.itemAt(3), "", text, now.addDays(1)), text);
}

// Selected rows draw their text in the palette's highlighted-text colour, not the colour
// rules' olive, which is hard to read on the selection.
TEST(FileListView, SelectedRowsUseTheHighlightedTextColour) {
    TempFolder dir;
    dir.file("today-one.txt", 10);
    dir.file("today-two.txt", 10);
    // The fixture's events install the colour rules that make both rows olive.
    StatusFixture f; // with the window's colour rules
    FileListView &list = f.list;
    // A colour the rules never produce, so exact matches of it can only come from highlighted
    // text.
    const QColor highlightedText(0, 160, 255);
    QPalette palette = list.palette();
    palette.setColor(QPalette::HighlightedText, highlightedText);
    list.setPalette(palette);
    QFont big = list.font();
    // A large bold font gives the text many solid pixels of the exact colour, not only antialiased
    // edges.
    big.setPixelSize(28);
    big.setBold(true);
    list.setFont(big);
    list.resize(700, 300);
    list.setView(xz::ListViewStyle::Report);
    list.show();
    ASSERT_TRUE(list.setRootFolderCustomPath(dir.path()));
    ASSERT_TRUE(waitListed(list));
    // Both files were modified today, so without selection both rows would be olive.
    ASSERT_EQ(list.itemTextColor(0, 0), listrules::olive());
    list.selectItem(1);
    QAbstractItemView *view = list.currentItemView();
    // The viewport is grabbed once and both rows are checked in that one picture.
    const QImage image = view->viewport()->grab().toImage();
    // Counts pixels in a row's first cell whose RGB exactly equals the given colour.
    auto pixelsOf = [&](int row, const QColor &color) {
        const QRect cell = view->visualRect(list.presentationModel()->index(row, 0));
        int count = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                count += image.pixelColor(x, y).rgb() == color.rgb() ? 1 : 0;
        return count;
    };
    EXPECT_GT(pixelsOf(0, listrules::olive()), 0); // plain row: the rule's colour
    EXPECT_EQ(pixelsOf(1, listrules::olive()), 0);
    EXPECT_GT(pixelsOf(1, highlightedText), 0);
    EXPECT_EQ(pixelsOf(0, highlightedText), 0);
}

// The trash and computer roots list real items: a file just moved to the trash, and one item per
// volume in the default mount table.
TEST(FileListView, PlacesListRealVolumesAndTrashedFiles) {
    TempFolder data;
    // Points XDG_DATA_HOME, on which the freedesktop trash layout is based, at a temporary folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    TempFolder victims;
    const QString doomed = victims.file("doomed.txt", 5);
    QString error;
    ASSERT_TRUE(Trash().moveToTrash(QFile::encodeName(doomed), &error)) << error.toStdString();

    FileListView list;
    // rfBitBucket opens the trash root.
    list.setRootFolder(ShellItem::rfBitBucket);
    ASSERT_TRUE(waitListed(list));
    EXPECT_EQ(list.rootFolder().kind(), ShellItem::Kind::Trash);
    EXPECT_TRUE(listedNames(list).contains("doomed.txt"));

    list.setRootFolder(ShellItem::rfDrives);
    ASSERT_TRUE(waitListed(list));
    EXPECT_EQ(list.rootFolder().kind(), ShellItem::Kind::Computer);
    const QList<Volume> volumes = VolumeSource::readVolumes(VolumeSource::DefaultMountTable);
    // The computer root lists exactly the volumes read from the default mount table.
    EXPECT_EQ(list.itemCount(), volumes.size());
    EXPECT_GE(list.itemCount(), 1);
    // Restores the environment for the tests that follow.
    qunsetenv("XDG_DATA_HOME");
}

} // namespace

namespace {

// Painting a picture in the thumbnail view writes a large thumbnail into the freedesktop cache
// under XDG_CACHE_HOME.
TEST(FileListView, ThumbnailViewFillsTheSharedThumbnailCache) {
    TempFolder cache;
    // A temporary cache home keeps the thumbnails this test makes in its own folder.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    TempFolder dir;
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(dir.path() + "/picture.png"));
    FileListView list;
    list.resize(600, 400);
    list.show();
    ASSERT_TRUE(list.setRootFolderCustomPath(dir.path()));
    ASSERT_TRUE(waitListed(list));
    // Switches to view code 5, the thumbnail view of the test's name, after the listing is
    // complete.
    kezsetviewcode(5, &list);
    list.grab(); // paints the cell, which asks for the thumbnail
    const QString large = cache.path() + "/thumbnails/large";
    // The thumbnail is written later, so the check polls for up to 5 seconds for a file in
    // thumbnails/large.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QDir(large).isEmpty(QDir::Files); }, 5000));
    qunsetenv("XDG_CACHE_HOME");
}

} // namespace
