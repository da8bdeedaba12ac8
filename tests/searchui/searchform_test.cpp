// Tests of the search window: controls, criteria from the controls, events, stop and close.
#include "searchfixture.h"

#include "core/kezstr.h"
#include "searchui/checkablefoldermodel.h"

#include <QAction>
#include <QHeaderView>
#include <QTableView>

#include "core/viewcode.h"
#include "navigation/foldertreemodel.h"
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

namespace {

// Decodes the bytes kezstr returns for an id as UTF-8, so each test compares against the exact
// text the window puts up rather than a copied literal.
QString text(KezStr id) {
    return QString::fromUtf8(kezstr(id));
}

// Calls `seen` when `target` receives an event of `type` (before the target handles it).
class EventWatch : public QObject {
public:
    // The filter is installed on `target` at construction, so a watch must be made before the
    // event it waits for. It is not removed here; Qt drops the filter when the watch object is
    // destroyed.
    EventWatch(QObject *target, QEvent::Type type, std::function<void()> seen)
        : type_(type), seen_(std::move(seen)) {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override {
        // Only events of the one type given at construction call `seen`; every other event passes
        // without a call.
        if (event->type() == type_)
            seen_();
        // Returning false never swallows the event, so the target still handles it. For
        // DeferredDelete this lets `seen` read the window's state just before the window is
        // deleted.
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> seen_;
};

} // namespace

TEST(SearchForm, OpensWithTheControlsInTheirInitialState) {
    SearchWindow w;
    EXPECT_EQ(w.form->windowTitle(), "查找");
    EXPECT_EQ(w.form->size(), QSize(1028, 574));
    // SearchWindowOpen is a global flag that is true while a search window exists; the close tests
    // expect it false once the window has gone.
    EXPECT_TRUE(SearchWindowOpen);
    auto *names = w.child<QComboBox>("kezfilename");
    // The edit text starts at "*.jpg", even though that mask is not one of the six drop-down items
    // checked below.
    EXPECT_EQ(names->currentText(), "*.jpg");
    QStringList items;
    for (int i = 0; i < names->count(); ++i)
        items.append(names->itemText(i));
    EXPECT_EQ(items,
              QStringList({"*.exe", "*.txt", "*.doc", "*.ppt", "*.xls", "*.rar;*.zip;*.7z"}));
    EXPECT_TRUE(w.child<QLineEdit>("kezpath")->text().isEmpty());
    EXPECT_TRUE(w.child<QCheckBox>("kezSubfolders")->isChecked());
    auto *phrase = w.child<QLineEdit>("kezPhrase");
    EXPECT_TRUE(phrase->isEnabled());
    EXPECT_TRUE(phrase->text().isEmpty());
    // The three phrase options start enabled and unticked, so a phrase search starts with no
    // option turned on.
    for (const char *name : {"kezNegate", "kezWholeWord", "kezCaseSenstitive"}) {
        EXPECT_TRUE(w.child<QCheckBox>(name)->isEnabled()) << name;
        EXPECT_FALSE(w.child<QCheckBox>(name)->isChecked()) << name;
    }
    // The hint says which encodings are searched and which are not; the path example is a
    // Linux path.
    const QString hint = w.child<QLabel>("kezPhraseHint")->text();
    for (const char *word : {"UTF-8", "UTF-16", "GB18030"})
        EXPECT_TRUE(hint.contains(QLatin1String(word))) << word;
    bool linuxExample = false;
    for (QLabel *label : w.form->findChildren<QLabel *>()) {
        EXPECT_FALSE(label->text().contains("d:\\")) << label->text().toStdString();
        linuxExample = linuxExample || label->text().contains("如：/home/");
    }
    EXPECT_TRUE(linuxExample);
    const QString today = QDate::currentDate().toString("yyyy/MM/dd");
    for (const char *kind : {"Created", "Modified", "Accessed"})
        for (const char *bound : {"Before", "After"}) {
            // Builds each date box's name, for example "kez" + "Modified" + "Before" + "Date"
            // gives "kezModifiedBeforeDate". All six date boxes start with today's date.
            const QByteArray date = QByteArray("kez") + kind + bound + "Date";
            EXPECT_EQ(w.child<QLineEdit>(date.constData())->text(), today) << date.constData();
        }
    // All twelve boxes start unticked. The time test below ticks "mbt" and "mbd" to turn its
    // bounds on, so with the defaults no time bound applies.
    for (const char *box :
         {"cbd", "cbt", "cad", "cat", "mbd", "mbt", "mad", "mat", "abd", "abt", "aad", "aat"})
        EXPECT_FALSE(w.child<QCheckBox>(box)->isChecked()) << box;
    EXPECT_EQ(w.child<QLineEdit>("kezSizeMinEdit")->text(), "0");
    EXPECT_EQ(w.child<QComboBox>("SizeMinUnit")->currentText(), "KB");
    EXPECT_EQ(w.child<QComboBox>("SizeMaxUnit")->currentText(), "KB");
    for (const char *box :
         {"kezattrHidden", "kezattrDirectory", "kezattrReadonly", "kezattrSystem"})
        EXPECT_EQ(w.child<QCheckBox>(box)->checkState(), Qt::PartiallyChecked) << box;
    EXPECT_TRUE(w.child<QCheckBox>("kezThreaded")->isChecked());
    EXPECT_TRUE(w.child<QPushButton>("kezFindButton")->isEnabled());
    EXPECT_TRUE(w.child<QPushButton>("kezstopbutton")->isEnabled());
    EXPECT_TRUE(w.form->statusPanel1().isEmpty());
    EXPECT_TRUE(w.child<QAction>("Report1")->isChecked());
    auto *pages = w.child<QTabWidget>("kezpagecontrol");
    EXPECT_EQ(pages->tabText(0), "包含文件及文字");
    EXPECT_EQ(pages->tabText(1), "时间及过滤");
    EXPECT_EQ(pages->tabText(2), "文件大小及属性");
    // Every page shows (the time page's boxes and the size page's boxes included).
    for (int page = 0; page < 3; ++page) {
        pages->setCurrentIndex(page);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pages->widget(page)->isVisible(); }, 5000));
    }
    // The unit lists start at KB at every show.
    w.child<QComboBox>("SizeMinUnit")->setCurrentIndex(3);
    w.form->hide();
    w.form->show();
    EXPECT_EQ(w.child<QComboBox>("SizeMinUnit")->currentIndex(), 1);
    // 我的电脑 opens once 桌面's folders are listed.
    QTreeView *tree = w.form->folderTree();
    // The folder tree's rows arrive asynchronously, so this polls for up to five seconds. It
    // succeeds once any child of the first top-level row is expanded.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QModelIndex desktop = tree->model()->index(0, 0);
            for (int row = 0; row < tree->model()->rowCount(desktop); ++row)
                if (tree->isExpanded(tree->model()->index(row, 0, desktop)))
                    return true;
            return false;
        },
        5000));
}

// A click with an empty path box gives exactly one balloon and no search. The criteria's file name
// stays empty, which shows the criteria were never filled from the controls.
TEST(SearchForm, EmptyPathBoxWarnsAndStartsNothing) {
    SearchWindow w;
    w.child<QPushButton>("kezFindButton")->click();
    EXPECT_EQ(w.balloons, QStringList{text(KezStr::SearchNoPath)});
    EXPECT_FALSE(w.form->engine().Busy());
    EXPECT_TRUE(w.form->statusPanel1().isEmpty());
    EXPECT_TRUE(w.form->engine().Criteria().Files().FileName().empty());
}

// The stars wrap the whole text, not each semicolon-separated mask. "*.rar;*.zip;*.7z" becomes
// "**.rar;*.zip;*.7z*", so only the last mask stays open at its end. c.7z.bak is found while
// x.rar.old and b.zip.old are not; with "*.jpg", photo.jpg.bak is found.
TEST(SearchForm, NameMasksGetOneStarAroundTheWholeText) {
    TempTree tree;
    for (const char *name : {"photo.jpg", "photo.jpg.bak", "photo.png", "a.rar", "x.rar.old",
                             "b.zip", "b.zip.old", "c.7z", "c.7z.bak"})
        tree.file(name);
    const struct {
        const char *names;
        const char *mask;
        QStringList found;
    } cases[] = {
        {"*.jpg", "**.jpg*", {"photo.jpg", "photo.jpg.bak"}},
        {"*.rar;*.zip;*.7z", "**.rar;*.zip;*.7z*", {"a.rar", "b.zip", "c.7z", "c.7z.bak"}},
    };
    for (const auto &c : cases) {
        SearchWindow w;
        w.setNames(c.names);
        w.setPath(tree.root());
        ASSERT_TRUE(w.search());
        EXPECT_EQ(w.form->engine().Criteria().Files().FileName(), c.mask);
        EXPECT_EQ(w.hits(tree.root()), c.found) << c.names;
    }
}

// Each case uses a fresh window, so only one attribute box differs from the defaults. With the
// hidden box unticked, deep.txt goes along with .hid. With the folder box unticked, folders are
// dropped but their files are still found.
TEST(SearchForm, AttributeBoxesDecideHiddenEntriesAndFolders) {
    TempTree tree;
    tree.file("plain.txt");
    tree.file(".hidden.txt");
    tree.file("sub/inner.txt");
    tree.file(".hid/deep.txt");
    const struct {
        const char *box;
        Qt::CheckState state;
        QStringList found;
    } cases[] = {
        {"kezattrHidden",
         Qt::PartiallyChecked,
         {".hid", ".hid/deep.txt", ".hidden.txt", "plain.txt", "sub", "sub/inner.txt"}},
        // Hidden entries are left out and hidden folders not entered.
        {"kezattrHidden", Qt::Unchecked, {"plain.txt", "sub", "sub/inner.txt"}},
        {"kezattrDirectory",
         Qt::Unchecked,
         {".hid/deep.txt", ".hidden.txt", "plain.txt", "sub/inner.txt"}},
        {"kezattrDirectory", Qt::Checked, {".hid", "sub"}},
    };
    for (const auto &c : cases) {
        SearchWindow w;
        // An empty name box matches every entry, folders included, as each found list shows.
        w.setNames("");
        w.setPath(tree.root());
        w.child<QCheckBox>(c.box)->setCheckState(c.state);
        ASSERT_TRUE(w.search());
        EXPECT_EQ(w.hits(tree.root()), c.found) << c.box << " " << int(c.state);
    }
}

// Bounds count in their unit and are inclusive. A minimum of 1 KB is 1024 bytes, and a maximum of
// 2 at unit index 2 is 2 × 1048576 = 2097152 bytes. So the 1023- and 2097153-byte files fall out,
// while the 1024- and 2097152-byte files stay.
TEST(SearchForm, SizeBoundsAreInclusiveInTheirUnits) {
    TempTree tree;
    tree.file("a1023", 1023);
    tree.file("b1024", 1024);
    tree.file("c2m", 2097152);
    tree.file("d2m1", 2097153);
    SearchWindow w;
    w.setNames("");
    w.setPath(tree.root());
    w.setText("kezSizeMinEdit", "1");
    w.setText("kezSizeMaxEdit", "2");
    w.child<QComboBox>("SizeMaxUnit")->setCurrentIndex(2);
    ASSERT_TRUE(w.search());
    EXPECT_EQ(w.form->engine().Criteria().Size().Min(), 1024);
    EXPECT_EQ(w.form->engine().Criteria().Size().Max(), 2097152);
    EXPECT_EQ(w.hits(tree.root()), QStringList({"b1024", "c2m"}));
}

// An empty box and values above 2147483647, the largest signed 32-bit integer, each give one error
// and no search. 2147483648 is exactly one past that limit, and 2147483647 itself is accepted
// below.
TEST(SearchForm, SizeBoxThatIsNotA32BitNumberReportsAndStartsNothing) {
    TempTree tree;
    tree.file("a.jpg");
    // A fresh window for each value keeps the error count starting at zero, so exactly one error
    // per bad value is expected.
    for (const char *value : {"", "2147483648", "99999999999"}) {
        SearchWindow w;
        w.setPath(tree.root());
        w.setText("kezSizeMaxEdit", value);
        w.child<QPushButton>("kezFindButton")->click();
        EXPECT_EQ(w.errors.size(), 1) << value;
        EXPECT_FALSE(w.form->engine().Busy());
        EXPECT_TRUE(w.form->statusPanel1().isEmpty()) << value;
        EXPECT_EQ(w.model()->itemCount(), 0);
    }
    SearchWindow w;
    w.setPath(tree.root());
    w.setText("kezSizeMaxEdit", "2147483647");
    ASSERT_TRUE(w.search());
    EXPECT_TRUE(w.errors.isEmpty());
}

// utimes puts the times at fixed hours around today: two days ago at 19:00, yesterday at 17:00 and
// tomorrow at 12:00. A time-only bound compares the time of day, so 17:00 and 12:00 pass at 18:00
// and 19:00 does not. A date-only bound of today excludes tomorrow.
TEST(SearchForm, TimeBoxesGiveTimeOnlyDateOnlyAndNoBounds) {
    TempTree tree;
    tree.file("evening");
    tree.file("afternoon");
    tree.file("tomorrow");
    const QDate today = QDate::currentDate();
    tree.setModified("evening", QDateTime(today.addDays(-2), QTime(19, 0)));
    tree.setModified("afternoon", QDateTime(today.addDays(-1), QTime(17, 0)));
    tree.setModified("tomorrow", QDateTime(today.addDays(1), QTime(12, 0)));
    const struct {
        QStringList ticks;
        const char *timeText;
        QStringList found;
    } cases[] = {
        // Only 结束时间： at 18:00: written at or before 18:00 on any day.
        {{"mbt"}, "18:00:00", {"afternoon", "tomorrow"}},
        // A time left at 00:00:00 sets no bound.
        {{"mbt"}, "00:00:00", {"afternoon", "evening", "tomorrow"}},
        // Only the date, today: written today or earlier.
        {{"mbd"}, "18:00:00", {"afternoon", "evening"}},
        // Date and time: before today 18:00 and the day before that at 18:00 both count.
        {{"mbd", "mbt"}, "18:00:00", {"afternoon", "evening"}},
    };
    for (const auto &c : cases) {
        SearchWindow w;
        w.setNames("");
        w.setPath(tree.root());
        // Only the time text is set. The date box keeps the today it was given at opening, which
        // is the date the date-only cases compare against.
        w.setText("kezModifiedBeforeTime", c.timeText);
        for (const QString &tick : c.ticks)
            w.child<QCheckBox>(tick.toLatin1().constData())->setChecked(true);
        ASSERT_TRUE(w.search());
        EXPECT_EQ(w.hits(tree.root()), c.found) << c.ticks.join(",").toStdString() << c.timeText;
    }
}

// Files land in 40 folders e0 to e39, spread over d0 to d4 by i % 5, with eight files each. The
// hits are 320 files + 40 e-folders + 5 d-folders = 365. The folders searched are the root + 5 +
// 40 = 46. Both modes must agree on both counts.
TEST(SearchForm, ThreadedAndCallerThreadSearchesShowTheSameHitsAndCounts) {
    TempTree tree;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 8; ++j)
            tree.file(QStringLiteral("d%1/e%2/f%3.txt").arg(i % 5).arg(i).arg(j));
    QStringList found[2];
    int folders[2] = {0, 0};
    for (int threaded = 0; threaded < 2; ++threaded) {
        SearchWindow w;
        w.setNames("");
        w.setPath(tree.root());
        w.setThreaded(threaded);
        ASSERT_TRUE(w.search());
        found[threaded] = w.hits(tree.root());
        folders[threaded] = w.form->folders();
        EXPECT_EQ(w.form->statusPanel1(), text(KezStr::SearchFinished));
        // Status panel 2 goes on with the elapsed time after the counts, so only this prefix is
        // compared.
        const QString counts = QStringLiteral("共搜索%1个文件夹，共找到%2个文件，用时")
                                   .arg(w.form->folders())
                                   .arg(w.model()->itemCount());
        EXPECT_TRUE(w.form->statusPanel2().startsWith(counts))
            << w.form->statusPanel2().toStdString();
        EXPECT_TRUE(w.child<QPushButton>("kezFindButton")->isEnabled());
        EXPECT_FALSE(w.child<QPushButton>("kezstopbutton")->isEnabled());
        EXPECT_TRUE(w.child<QCheckBox>("kezThreaded")->isEnabled());
    }
    EXPECT_EQ(found[0].size(), 40 * 8 + 40 + 5);
    EXPECT_EQ(found[0], found[1]);
    EXPECT_EQ(folders[0], 1 + 5 + 40);
    EXPECT_EQ(folders[0], folders[1]);
}

// 100 folders of 60 files give 6000 files plus 100 folders, 6100 hits. At most 610 rowsInserted
// signals means, on average, at least ten hits per insert, so rows are not added one at a time.
TEST(SearchForm, HitsReachTheListInBatchesAndTheButtonsFollowTheSearch) {
    TempTree tree;
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 60; ++j)
            tree.file(QStringLiteral("d%1/f%2").arg(i).arg(j));
    SearchWindow w;
    w.setNames("");
    w.setPath(tree.root());
    QSignalSpy inserted(w.model(), &QAbstractItemModel::rowsInserted);
    QTest::mouseClick(w.child<QPushButton>("kezFindButton"), Qt::LeftButton);
    // These checks run right after the click, with no wait, in the default threaded mode: the
    // controls switch as soon as the search starts.
    EXPECT_FALSE(w.child<QPushButton>("kezFindButton")->isEnabled());
    EXPECT_TRUE(w.child<QPushButton>("kezstopbutton")->isEnabled());
    EXPECT_FALSE(w.child<QCheckBox>("kezThreaded")->isEnabled());
    EXPECT_EQ(w.form->statusPanel1(), text(KezStr::SearchRunning));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.form->engine().Busy(); }, 10000));
    EXPECT_EQ(w.model()->itemCount(), 100 * 60 + 100);
    EXPECT_GE(inserted.count(), 1);
    EXPECT_LE(inserted.count(), w.model()->itemCount() / 10);
}

// Each of the 3000 folders holds e/f, so a full walk finds 9000 entries. Fewer than that shows the
// stop ended the walk early.
TEST(SearchForm, StopShowsStoppingThenTheAbortTextWithTheCountsReached) {
    TempTree tree;
    for (int i = 0; i < 3000; ++i)
        tree.file(QStringLiteral("d%1/e/f").arg(i));
    for (bool threaded : {true, false}) {
        SearchWindow w;
        w.setNames("");
        w.setPath(tree.root());
        w.setThreaded(threaded);
        QString shownWhileStopping;
        auto stop = [&] {
            w.child<QPushButton>("kezstopbutton")->click();
            shownWhileStopping = w.form->statusPanel1();
        };
        // In caller's-thread mode the stop button is pressed while the walk processes events.
        if (!threaded)
            QTimer::singleShot(0, w.form, stop);
        w.child<QPushButton>("kezFindButton")->click();
        if (threaded)
            stop();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.form->engine().Busy(); }, 10000));
        EXPECT_EQ(shownWhileStopping, text(KezStr::SearchStopping)) << threaded;
        EXPECT_TRUE(w.form->engine().Aborted());
        // After an abort, panel 1 is the aborted text followed by the same counts text that panel
        // 2 holds.
        EXPECT_EQ(w.form->statusPanel1(), text(KezStr::SearchAborted) + w.form->statusPanel2());
        const QString counts = QStringLiteral("共搜索%1个文件夹，共找到%2个文件")
                                   .arg(w.form->folders())
                                   .arg(w.model()->itemCount());
        EXPECT_TRUE(w.form->statusPanel2().startsWith(counts));
        EXPECT_LT(w.model()->itemCount(), 3000 * 3);
    }
    // With no search running the stop button only says so.
    SearchWindow idle;
    idle.child<QPushButton>("kezstopbutton")->click();
    EXPECT_EQ(idle.form->statusPanel1(), text(KezStr::SearchStopping));
    EXPECT_TRUE(idle.child<QPushButton>("kezFindButton")->isEnabled());
    EXPECT_TRUE(idle.child<QPushButton>("kezstopbutton")->isEnabled());
    EXPECT_FALSE(idle.form->engine().Aborted());
}

// A close during a search tells the engine to stop and hides the window at once, without
// waiting for the worker; the window goes for good once the engine's finish has arrived.
TEST(SearchForm, ClosingDuringASearchStopsTheEngineAndTheWindowGoes) {
    TempTree tree;
    for (int i = 0; i < 2000; ++i)
        tree.file(QStringLiteral("d%1/f").arg(i));
    for (bool threaded : {true, false}) {
        SearchWindow w;
        w.setNames("");
        w.setPath(tree.root());
        w.setThreaded(threaded);
        bool busyAtClose = false;
        bool hiddenAtClose = false;
        bool abortedAtClose = false;
        // The state the window is deleted in: the engine idle, its finish shown.
        bool finishedBeforeDestroyed = false;
        QString statusAtDelete;
        // The window is deleted through a deferred delete, so this runs just before that, while
        // the form is still alive to be read.
        EventWatch watch(w.form, QEvent::DeferredDelete, [&] {
            finishedBeforeDestroyed = !w.form->engine().Busy();
            statusAtDelete = w.form->statusPanel1();
        });
        auto closeNow = [&] {
            busyAtClose = w.form->engine().Busy();
            w.form->close();
            hiddenAtClose = !w.form->isVisible();
            abortedAtClose = w.form->engine().Aborted();
        };
        // The same zero-time timer reason as in the stop test: in this mode the click does not
        // return until the walk ends.
        if (!threaded)
            QTimer::singleShot(0, w.form, closeNow);
        w.child<QPushButton>("kezFindButton")->click();
        if (threaded)
            closeNow();
        // The QPointer becomes null when the form is deleted, so this waits until the window has
        // really gone, for up to ten seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.form.isNull(); }, 10000)) << threaded;
        EXPECT_FALSE(SearchWindowOpen);
        // If the search had already ended when the close came, there was nothing to abort, so
        // these checks apply only when the engine was busy. The finish-before-delete check holds
        // either way.
        if (busyAtClose) {
            EXPECT_TRUE(hiddenAtClose) << threaded;
            EXPECT_TRUE(abortedAtClose) << threaded;
            EXPECT_TRUE(statusAtDelete.startsWith(text(KezStr::SearchAborted))) << threaded;
        }
        EXPECT_TRUE(finishedBeforeDestroyed) << threaded;
    }
}

// The program's end does not wait for a finish event: the worker is stopped and joined.
TEST(SearchForm, ClosingForTheProgramsEndJoinsTheWorker) {
    TempTree tree;
    for (int i = 0; i < 2000; ++i)
        tree.file(QStringLiteral("d%1/f").arg(i));
    SearchWindow w;
    w.setNames("");
    w.setPath(tree.root());
    w.child<QPushButton>("kezFindButton")->click();
    // Right after this call, with no waiting, the window is hidden and the flag is cleared.
    // Deletion still follows later through the event loop, which the wait below covers.
    w.form->closeForExit();
    EXPECT_FALSE(w.form->isVisible());
    EXPECT_FALSE(SearchWindowOpen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.form.isNull(); }, 10000));
}

// Typing in the name box is never completed from the drop-down's history.
TEST(SearchForm, TypingANameIsNotCompletedInline) {
    SearchWindow w;
    auto *names = w.child<QComboBox>("kezfilename");
    names->lineEdit()->selectAll();
    // With the text selected, the star replaces it. Typing ".t" then leaves "*.t" and does not
    // complete it to the "*.txt" item. The count stays 6, so typing adds no items.
    QTest::keyClick(names->lineEdit(), Qt::Key_Asterisk, Qt::NoModifier);
    EXPECT_EQ(names->currentText(), "*");
    QTest::keyClicks(names->lineEdit(), ".t");
    EXPECT_EQ(names->currentText(), "*.t");
    EXPECT_EQ(names->count(), 6);
}

TEST(SearchForm, EnterInTheNameBoxStartsTheSearch) {
    TempTree tree;
    tree.file("a.txt");
    SearchWindow w;
    w.setPath(tree.root());
    w.setNames("*.txt");
    // Return in the combo's line edit starts the search directly, without a click on the find
    // button.
    QTest::keyClick(w.child<QComboBox>("kezfilename")->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.form->engine().Busy(); }, 5000));
    EXPECT_EQ(w.hits(tree.root()), QStringList{"a.txt"});
}

TEST(SearchForm, TickedFoldersFillThePathBoxWhole) {
    // The tree is made outside memory so that the folder tree can reach it. The names with a space
    // and a comma check that paths are kept whole and joined only by ';'.
    TempTree tree(false);
    tree.folder("a b");
    tree.folder("c,d");
    tree.folder("e");
    SearchWindow w;
    CheckableFolderModel *checks = w.form->folderCheckModel();
    FolderTreeModel *folders = checks->folderModel();
    QSignalSpy revealed(folders, &FolderTreeModel::folderRevealed);
    folders->revealFolder(ShellItem::fromPath(tree.root()));
    // The signal may already have come during revealFolder, so a spy count above zero is accepted
    // as well as a new arrival.
    ASSERT_TRUE(revealed.wait(5000) || revealed.count() > 0);
    // The revealed index belongs to the folder model, so it is mapped into the check model before
    // rows are ticked under it.
    const QModelIndex root = checks->mapFromSource(revealed.last().at(0).value<QModelIndex>());
    QSignalSpy loaded(folders, &FolderTreeModel::childrenLoaded);
    checks->fetchMore(root);
    ASSERT_TRUE(QTest::qWaitFor([&] { return checks->rowCount(root) == 3; }, 5000));
    auto tick = [&](int row, Qt::CheckState state) {
        EXPECT_TRUE(checks->setData(checks->index(row, 0, root), int(state), Qt::CheckStateRole));
    };
    auto *path = w.child<QLineEdit>("kezpath");
    tick(0, Qt::Checked);
    tick(1, Qt::Checked);
    EXPECT_EQ(path->text(), tree.root() + "/a b;" + tree.root() + "/c,d");
    EXPECT_EQ(checks->data(root, Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    tick(0, Qt::Unchecked);
    EXPECT_EQ(path->text(), tree.root() + "/c,d");
    // Ticking the folder above takes the place of the one below; unticking one folder below
    // it leaves the folders beside it.
    checks->setData(root, int(Qt::Checked), Qt::CheckStateRole);
    EXPECT_EQ(path->text(), tree.root());
    EXPECT_EQ(checks->data(checks->index(2, 0, root), Qt::CheckStateRole).toInt(),
              int(Qt::Checked));
    tick(1, Qt::Unchecked);
    EXPECT_EQ(path->text(), tree.root() + "/a b;" + tree.root() + "/e");
    EXPECT_EQ(checks->data(root, Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
}

TEST(SearchForm, ResultsSortAfterTheSearchAndVanishedHitsAreDropped) {
    TempTree tree;
    // Sizes are x2 = 30, x10 = 10 and x1 = 20 bytes, each in its own folder, so the name, size and
    // folder columns all give different orders.
    tree.file("b/x2", 30);
    tree.file("a/x10", 10);
    tree.file("c/x1", 20);
    SearchWindow w;
    w.setNames("x*");
    w.setPath(tree.root());
    ASSERT_TRUE(w.search());
    ASSERT_EQ(w.model()->itemCount(), 3);
    EXPECT_EQ(w.model()->headerData(SearchResultModel::FolderColumn, Qt::Horizontal), "所在文件夹");
    auto names = [&] {
        QStringList list;
        for (int row = 0; row < w.model()->itemCount(); ++row)
            list.append(w.model()->data(w.model()->index(row, 0)).toString());
        return list;
    };
    auto *header =
        qobject_cast<QTableView *>(w.form->resultList()->currentItemView())->horizontalHeader();
    // sectionClicked is emitted directly, just as a click on the header would emit it.
    header->sectionClicked(SearchResultModel::NameColumn);
    // x1, x2, x10 is number-aware order; a plain text sort would put x10 before x2.
    EXPECT_EQ(names(), QStringList({"x1", "x2", "x10"}));
    header->sectionClicked(SearchResultModel::SizeColumn);
    // The first size click sorts ascending (10, 20, 30) and the second reverses it (30, 20, 10).
    EXPECT_EQ(names(), QStringList({"x10", "x1", "x2"}));
    header->sectionClicked(SearchResultModel::SizeColumn);
    EXPECT_EQ(names(), QStringList({"x2", "x1", "x10"}));
    EXPECT_EQ(w.model()->data(w.model()->index(0, SearchResultModel::FolderColumn)).toString(),
              tree.root() + "/b");
    // A hit deleted meanwhile leaves the list when its row is next read.
    QFile::remove(tree.root() + "/c/x1");
    // Rows 0 to 2 are rechecked. Only x1's file is gone, so only that row is removed and the order
    // of the rest is kept.
    w.model()->dropVanished({0, 1, 2});
    EXPECT_EQ(names(), QStringList({"x2", "x10"}));
}

TEST(SearchForm, ViewMenuShowsTheHitsInEachOfTheSevenStylesWithOneSelection) {
    TempTree tree;
    tree.file("a.txt");
    tree.file("b.txt");
    SearchWindow w;
    w.setNames("*.txt");
    w.setPath(tree.root());
    ASSERT_TRUE(w.search());
    SearchResultView *list = w.form->resultList();
    // Row 1 is selected before any style change. Each style then has to keep that same single row
    // selected.
    list->selectionModel()->select(w.model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const struct {
        const char *item;
        xz::ListViewStyle style;
    } items[] = {
        {"Icon1", xz::ListViewStyle::Icon},    {"SmallIcon1", xz::ListViewStyle::SmallIcon},
        {"List1", xz::ListViewStyle::List},    {"Thumbnails1", xz::ListViewStyle::Thumbnail},
        {"Tile1", xz::ListViewStyle::Tile},    {"ReportThumb1", xz::ListViewStyle::ReportThumb},
        {"Report1", xz::ListViewStyle::Report}};
    for (const auto &item : items) {
        auto *action = list->popupMenu()->findChild<QAction *>(item.item);
        ASSERT_NE(action, nullptr) << item.item;
        action->trigger();
        EXPECT_EQ(list->view(), item.style) << item.item;
        EXPECT_TRUE(action->isChecked());
        QAbstractItemView *view = list->currentItemView();
        // Every style shares the list's one model and one selection model, which is how the
        // selection carries over.
        EXPECT_EQ(view->model(), w.model()) << item.item;
        EXPECT_EQ(view->selectionModel(), list->selectionModel()) << item.item;
        EXPECT_EQ(list->selectedRows(), QList<int>{1}) << item.item;
        // A valid visual rectangle means the selected row is laid out in that style.
        EXPECT_TRUE(view->visualRect(w.model()->index(1, 0)).isValid()) << item.item;
    }
}

TEST(SearchForm, BigResultListsSortOnAWorkerAndKeepTheSelection) {
    TempTree tree;
    // Going 500 over the limit forces the sort onto the worker path. Files are made as f{count}
    // down to f1, so name order is the reverse of the order of creation.
    const int count = SearchResultModel::kSyncSortLimit + 500;
    for (int i = 0; i < count; ++i)
        tree.file(QStringLiteral("f%1").arg(count - i));
    SearchWindow w;
    w.setNames("f*");
    w.setPath(tree.root());
    ASSERT_TRUE(w.search());
    ASSERT_EQ(w.model()->itemCount(), count);
    const int selectedRow = 17;
    const QByteArray selectedPath = w.model()->pathAt(selectedRow);
    w.form->resultList()->selectionModel()->select(
        w.model()->index(selectedRow, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QSignalSpy sorted(w.model(), &SearchResultModel::sorted);
    w.model()->sort(SearchResultModel::NameColumn, Qt::AscendingOrder);
    // The signal may already have come before the spy waits, so an existing count is accepted as
    // well as a new arrival.
    ASSERT_TRUE(sorted.count() > 0 || sorted.wait(10000));
    for (int row : {0, 1, 9, count - 1})
        EXPECT_EQ(w.model()->data(w.model()->index(row, 0)).toString(),
                  QStringLiteral("f%1").arg(row + 1));
    const QList<int> selected = w.form->resultList()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    // The selection follows its item, not its row number: the one selected row still holds the
    // path that was at row 17 before the sort.
    EXPECT_EQ(w.model()->pathAt(selected.first()), selectedPath);
}
