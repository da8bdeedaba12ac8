// Tests of the navigator over a real file list: one current folder, history buttons, up,
// paging on 100 items, list bindings and the tab row through the list's selection.
#include "navigation/navigator.h"

#include "core/settingsfile.h"
#include "core/tablist.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistview.h"
#include "filelist/listpresentationmodel.h"
#include "navigation/addressbox.h"
#include "navigation/folderhistory.h"
#include "navigation/foldertree.h"
#include "navigation/foldertreemodel.h"
#include "navigation/tabrow.h"
#include "navigation/tabstrip.h"
#include "navtestfolder.h"
#include "platform/trash.h"

#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A stand-in for the main window: the named actions, buttons and menus the navigator finds.
struct NavigatorFixture {
    // The folder is declared first because members are built in declaration order, and settings
    // below reads folder.path() while it is being built.
    NavTestFolder folder;
    // Every widget made with new below is a child of window, or of panel inside it, so Qt deletes
    // them with the window; only the model and the navigator are owned some other way.
    QWidget window;
    QWidget *panel = new QWidget(&window);
    FileListView *list = new FileListView(&window);
    // One model is handed to both the tree and the address box.
    FolderTreeModel model;
    FolderTree *tree = new FolderTree(&model, &window);
    AddressBox *address = new AddressBox(&model, &window);
    // The tab row writes its tabs to this file in the temporary folder, so each fixture starts
    // with no saved tabs.
    SettingsFile settings{(folder.path() + "/tabfile.kez").toStdString()};
    TabList tabs;
    TabRow *tabRow = new TabRow(&window);
    // Collects only the text of each showMessage call; the int argument is dropped in the lambda
    // below.
    QStringList messages;
    QString status;
    // Held by pointer so it can be built in the constructor body once parts is filled in; as the
    // last member it is also destroyed first.
    std::unique_ptr<Navigator> navigator;

    NavigatorFixture() {
        // These actions join no menu or widget; tests reach them through action(), which finds
        // them by object name, and fire them with trigger().
        for (const char *name :
             {"kezactback", "kezactnext", "kezactup", "kezactrefresh", "kezmenunext", "kezmenupre",
              "kezmenubottom", "kezmenutop", "kezmenuaddtab1", "kezmenulink"}) {
            auto *action = new QAction(&window);
            action->setObjectName(name);
        }
        // The buttons are parented to panel, not window; findChild on window still finds them
        // because Qt searches recursively by default.
        for (const char *name : {"kezbtnback", "kezbtnnext", "kezbtnup"}) {
            auto *button = new QToolButton(panel);
            button->setObjectName(name);
        }
        for (const char *name : {"kezhistorybackpm", "kezhistorynextpm", "kezmenuMRU"}) {
            auto *menu = new QMenu(&window);
            menu->setObjectName(name);
        }
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(panel);
        layout->addWidget(address);
        layout->addWidget(tabRow);
        // Stretch 1 gives the list all the height the other widgets leave in the 800x600 window.
        layout->addWidget(list, 1);
        layout->addWidget(tree);
        window.resize(800, 600);
        // The tab row is tied to the temporary settings file and the fixture's TabList before it
        // goes into parts.
        tabRow->setStorage(&settings, &tabs);
        Navigator::Parts parts;
        parts.window = &window;
        parts.list = list;
        parts.tree = tree;
        parts.address = address;
        parts.tabs = tabRow;
        parts.panel = panel;
        // Both callbacks capture this, so the fixture must outlive the navigator; the member order
        // above ensures that.
        parts.showMessage = [this](const QString &text, int) { messages << text; };
        parts.setStatusText = [this](const QString &text) { status = text; };
        navigator = std::make_unique<Navigator>(parts);
        // Showing the window lays the widgets out, so list heights, tab rectangles and item
        // rectangles have real sizes.
        window.show();
    }

    QAction *action(const char *name) { return window.findChild<QAction *>(name); }
    // The found button is dereferenced unchecked, so name must be one of the three button names
    // made in the constructor.
    bool enabled(const char *name) { return window.findChild<QToolButton *>(name)->isEnabled(); }
    // Gives an empty array when the list is on the computer root, which the history test expects
    // as its first step.
    QByteArray shown() const { return list->rootFolder().nativePath(); }
    // Returns waitFor's result, so tests can ASSERT that a listing finished.
    bool waitListed() {
        return waitFor([&] { return !list->isEnumerating(); });
    }
    // Waiting after browseTo means each following check sees a finished listing, not a half-filled
    // one.
    void open(const QByteArray &path) {
        navigator->browseTo(path);
        waitListed();
    }
};

TEST(Navigator, OneFolderForListTreeAndBoxAndTheButtonStates) {
    NavigatorFixture f;
    const QByteArray a = f.folder.makeDir("A"), b = f.folder.makeDir("B"),
                     c = f.folder.makeDir("C");
    // One move, then the folder the list must show and whether back and next must be enabled after
    // it.
    struct Step {
        std::function<void()> move;
        QByteArray shown;
        bool back, next;
    };
    // The list starts on 我的电脑 (empty path here), the first entry of the history.
    const std::vector<Step> steps = {
        {[] {}, {}, false, false},
        {[&] { f.open(a); }, a, true, false},
        {[&] { f.open(b); }, b, true, false},
        {[&] { f.open(c); }, c, true, false},
        {[&] { f.action("kezactback")->trigger(); }, b, true, true},
        {[&] { f.action("kezactback")->trigger(); }, a, true, true},
        {[&] { f.action("kezactback")->trigger(); }, {}, false, true},
        {[&] { f.action("kezactback")->trigger(); }, {}, false, true}, // oldest: nothing
        {[&] { f.action("kezactnext")->trigger(); }, a, true, true},
        {[&] { f.navigator->kezPanelGesture(2); }, b, true, true}, // stroke right
    };
    // Trace: the three opens give the history [computer, A, B, C]. The backs step to B, A and then
    // the computer root, where back turns off. A fourth back changes nothing. Next returns to A,
    // and the gesture then reaches B.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].move();
        f.waitListed();
        EXPECT_EQ(f.shown(), steps[i].shown) << "step " << i;
        EXPECT_EQ(f.enabled("kezbtnback"), steps[i].back) << "step " << i;
        EXPECT_EQ(f.enabled("kezbtnnext"), steps[i].next) << "step " << i;
        // Up stays enabled on every step, the computer root included; only the desktop disables
        // it, as the next test shows.
        EXPECT_TRUE(f.enabled("kezbtnup")) << "step " << i;
        // The box shows the fixed computer caption for the empty path, and otherwise the path
        // decoded with the file-name encoding.
        const QString text = steps[i].shown.isEmpty() ? QStringLiteral("我的电脑")
                                                      : QFile::decodeName(steps[i].shown);
        EXPECT_EQ(f.address->displayText(), text) << "step " << i;
    }
    // Only the fixed prefix of the status text is checked, not the count that follows it.
    EXPECT_TRUE(f.status.startsWith(QStringLiteral("当前目录共有")));
    // The tree is polled rather than read once; the last step left the list on B.
    ASSERT_TRUE(waitFor([&] { return f.tree->currentFolder().nativePath() == b; }));

    // The tree and the address box move the list too.
    emit f.tree->folderActivated(ShellItem::fromPath(a));
    f.waitListed();
    EXPECT_EQ(f.shown(), a);
    emit f.address->folderChosen(ShellItem::fromPath(b));
    f.waitListed();
    EXPECT_EQ(f.shown(), b);
    // After a choice in the box, its text is the plain decoded path again.
    EXPECT_EQ(f.address->displayText(), QFile::decodeName(b));
}

// File work changes a volume's free space: the address box reads it again when told, and
// leaves the path text of any other folder alone.
TEST(Navigator, FreeSpaceOfAShownVolumeRootIsReadAgain) {
    NavigatorFixture f;
    // "/" is a volume root, so the box shows free-space text in place of a path.
    f.open("/");
    ASSERT_TRUE(f.address->displayText().contains(QStringLiteral("可用空间")));
    // The text is overwritten so the next check proves that refreshFreeSpace really rewrote it.
    f.address->setDisplayText(QStringLiteral("旧的文字"));
    f.navigator->refreshFreeSpace();
    EXPECT_TRUE(f.address->displayText().contains(QStringLiteral("可用空间")));

    const QByteArray a = f.folder.makeDir("A");
    f.open(a);
    // For a folder that is not a volume root, the refresh must keep the plain path text.
    f.navigator->refreshFreeSpace();
    EXPECT_EQ(f.address->displayText(), QFile::decodeName(a));
}

TEST(Navigator, UpIsDisabledAtTheDesktopAndUpThereDoesNothing) {
    NavigatorFixture f;
    // The root is set on the list directly, without the navigator's browseTo.
    f.list->setRootFolder(ShellItem::rfDrives);
    f.waitListed();
    EXPECT_TRUE(f.enabled("kezbtnup"));
    // From the drives root, up leads to the desktop, where the up button turns off.
    f.navigator->kezPanelGesture(24); // check mark: up
    f.waitListed();
    EXPECT_EQ(f.list->rootFolder().kind(), ShellItem::Kind::Desktop);
    EXPECT_FALSE(f.enabled("kezbtnup"));
    EXPECT_EQ(f.address->displayText(), QStringLiteral("桌面"));
    // Up at the desktop is a no-op: the root stays the desktop.
    f.action("kezactup")->trigger();
    f.waitListed();
    EXPECT_EQ(f.list->rootFolder().kind(), ShellItem::Kind::Desktop);

    // The panel's double click goes up as well; so does one on the list with no selection.
    f.open(f.folder.makeDir("X/Y"));
    f.navigator->kezPanelDblClick();
    f.waitListed();
    EXPECT_EQ(f.shown(), f.folder.path("X"));
    f.list->clearSelection();
    // With the selection cleared, a double click on the list goes up instead of opening an item:
    // from X to the test folder.
    f.navigator->kezlistview1DblClick();
    f.waitListed();
    EXPECT_EQ(f.shown(), f.folder.path());
}

TEST(Navigator, PagingAHundredItems) {
    NavigatorFixture f;
    for (int i = 0; i < 100; ++i) {
        // Names run item000 to item099 with three zero-padded digits, so exactly 100 files are
        // listed.
        f.folder.makeFile(QStringLiteral("item%1.txt").arg(i, 3, 10, QLatin1Char('0')));
    }
    f.list->setViewCode(4); // details
    f.open(f.folder.path());
    ASSERT_EQ(f.list->itemCount(), 100);
    // One page moves by the visible height less one row. For example, a client height of 400 and a
    // first row of 20 give a step of 380.
    const int step = f.list->clientHeight() - f.list->firstItemHeight();
    // The deepest scroll offset, clamped at 0 for lists that fit. With a 2000-pixel view and a
    // 400-pixel client it is 1600, and one page up from there gives 1220.
    const int largest = std::max(0, f.list->viewHeight() - f.list->clientHeight());
    // More than one page of scroll room is needed, so a page down stays short of the bottom and a
    // page up from the bottom stays above 0.
    ASSERT_GT(largest, step);
    // page returns false when it cannot move, as here at offset 0.
    EXPECT_FALSE(f.navigator->page(PagingCommand::PreviousPage)); // at the top
    f.navigator->kezlistview1KeyAction(Qt::Key_PageDown);
    EXPECT_EQ(f.list->offsetY(), step);
    f.navigator->kezPanelGesture(14); // down-up: to the bottom
    EXPECT_EQ(f.list->offsetY(), largest);
    // At the bottom, a next page is refused in the same way.
    EXPECT_FALSE(f.navigator->page(PagingCommand::NextPage));
    f.navigator->kezPanelGesture(3); // up: one page up
    EXPECT_EQ(f.list->offsetY(), largest - step);
    f.navigator->kezlistview1KeyAction(Qt::Key_Home);
    EXPECT_EQ(f.list->offsetY(), 0);

    f.open(f.folder.makeDir("empty"));
    // An empty folder has no room to scroll, so a next page is refused.
    EXPECT_FALSE(f.navigator->page(PagingCommand::NextPage));
}

TEST(Navigator, MiddleButtonOverTheListAddsTheSelectedFolders) {
    NavigatorFixture f;
    f.folder.makeDir("One");
    f.folder.makeDir("Two");
    f.folder.makeFile("file.txt");
    f.open(f.folder.path());
    // Two folders and a file are selected; the file is what produces the single message below.
    f.list->selectAll();
    f.navigator->kezlistview1MouseUp(Qt::MiddleButton);
    EXPECT_EQ(f.tabRow->count(), 2);
    EXPECT_EQ(f.messages, QStringList{QStringLiteral("只能添加文件夹到标签中！")});
    // With the add-tab action disabled, a middle click adds nothing: the click goes through that
    // action's enabled state.
    f.action("kezmenuaddtab1")->setEnabled(false); // nothing selected at the last update
    f.navigator->kezlistview1MouseUp(Qt::MiddleButton);
    EXPECT_EQ(f.tabRow->count(), 2);

    // A tab opens its folder through the list; the history records it.
    f.tabRow->kezTabControlChange(1);
    f.waitListed();
    EXPECT_EQ(f.shown(), f.folder.path("Two"));
    EXPECT_EQ(f.navigator->history()->recent().entries().back(),
              f.folder.path("Two").toStdString());
}

// Each tab keeps the list's sort order chosen while it was current.
TEST(Navigator, EachTabKeepsItsSortOrder) {
    NavigatorFixture f;
    f.folder.makeDir("One");
    f.folder.makeDir("Two");
    f.open(f.folder.path());
    f.list->selectAll();
    // Tab 0 is One and tab 1 is Two, as the last check confirms.
    f.navigator->kezlistview1MouseUp(Qt::MiddleButton);
    ASSERT_EQ(f.tabRow->count(), 2);
    using Choice = std::pair<int, Qt::SortOrder>;
    // Clicks the centre of a tab, waits for the listing, and returns the sort the list has then.
    auto choose = [&](int tab) {
        TabStrip *strip = f.tabRow->strip();
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(tab).center());
        f.waitListed();
        return Choice{f.list->sortColumn(), f.list->sortOrder()};
    };
    const Choice byName{FileListModel::NameColumn, Qt::AscendingOrder};
    // Trace: tab 1 starts with name ascending. Type is set while tab 1 is current, and tab 0 still
    // brings name back. Size descending is then set on tab 0, tab 1 brings back type, and tab 0
    // brings back size.
    EXPECT_EQ(choose(1), byName);
    f.list->sortBy(FileListModel::TypeColumn, Qt::AscendingOrder);
    EXPECT_EQ(choose(0), byName);
    f.list->sortBy(FileListModel::SizeColumn, Qt::DescendingOrder);
    EXPECT_EQ(choose(1), Choice(FileListModel::TypeColumn, Qt::AscendingOrder));
    EXPECT_EQ(choose(0), Choice(FileListModel::SizeColumn, Qt::DescendingOrder));
    EXPECT_EQ(f.shown(), f.folder.path("One"));
}

// 清除 in a history menu empties the history and disables back and next at once.
TEST(Navigator, ClearingTheHistoryDisablesBackAndNext) {
    NavigatorFixture f;
    const QByteArray a = f.folder.makeDir("A"), b = f.folder.makeDir("B"),
                     c = f.folder.makeDir("C");
    // Each round opens A, B and C and then goes back once, so both buttons are enabled before that
    // menu's clear item is used.
    for (const char *menuName : {"kezhistorybackpm", "kezhistorynextpm"}) {
        f.open(a);
        f.open(b);
        f.open(c);
        f.action("kezactback")->trigger();
        f.waitListed();
        ASSERT_TRUE(f.enabled("kezbtnback") && f.enabled("kezbtnnext")) << menuName;
        auto *menu = f.window.findChild<QMenu *>(menuName);
        // The menu is filled when aboutToShow is emitted, so it is emitted before its actions are
        // searched.
        emit menu->aboutToShow();
        QAction *clear = nullptr;
        // The clear item is found by comparing its text with FolderHistory::kClearCaption.
        for (QAction *item : menu->actions())
            if (item->text() == QString::fromUtf8(FolderHistory::kClearCaption))
                clear = item;
        ASSERT_NE(clear, nullptr) << menuName;
        clear->trigger();
        EXPECT_FALSE(f.enabled("kezbtnback")) << menuName;
        EXPECT_FALSE(f.enabled("kezbtnnext")) << menuName;
    }
}

TEST(Navigator, TrashedFolderOpensUnderItsOriginalName) {
    NavTestFolder data;
    // The trash location is set before the fixture is built, so moves and the trash listing both
    // use the temporary data folder.
    qputenv("XDG_DATA_HOME", data.path());
    NavigatorFixture f;
    // Two folders named Project trashed: the second is stored as "Project.2".
    const QByteArray first = f.folder.makeDir("a/Project");
    const QByteArray second = f.folder.makeDir("b/Project");
    f.folder.makeDir("b/Project/sub");
    QByteArray stored;
    ASSERT_TRUE(Trash().moveToTrash(first));
    // The third argument receives the path the trash stored the folder under.
    ASSERT_TRUE(Trash().moveToTrash(second, nullptr, &stored));
    ASSERT_TRUE(stored.endsWith("/files/Project.2")) << stored.constData();

    f.list->setRootFolder(ShellItem::rfBitBucket);
    ASSERT_TRUE(f.waitListed());
    f.list->setViewCode(4);
    int row = 0;
    // Scans the trash listing for the row whose native path is the stored one; the next assertion
    // fails if no row matches.
    while (row < f.list->itemCount() && f.list->itemAt(row).nativePath() != stored) {
        ++row;
    }
    ASSERT_LT(row, f.list->itemCount());
    QAbstractItemView *view = f.list->currentItemView();
    // The model row is mapped through the presentation model to get the index the view draws.
    const QModelIndex index =
        f.list->presentationModel()->mapFromSource(f.list->model()->index(row, 0));
    // Waits until the row lies inside the viewport, so the clicks below land on it.
    ASSERT_TRUE(
        waitFor([&] { return view->viewport()->rect().contains(view->visualRect(index)); }));
    // The first click of a double click selects the row.
    const QPoint where = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, where);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, where);
    ASSERT_TRUE(f.waitListed());
    // The list works on the stored folder; the box names it as the user knew it.
    EXPECT_EQ(f.shown(), stored);
    // The box pairs the trash caption with the original name, although the list is on the stored
    // "Project.2" folder.
    EXPECT_EQ(f.address->displayText(), QStringLiteral("回收站/Project"));
    EXPECT_EQ(f.address->toolTip(), QStringLiteral("回收站/Project"));
    f.open(stored + "/sub");
    EXPECT_EQ(f.address->displayText(), QStringLiteral("回收站/Project/sub"));
    // The back menu names the trashed folder as the user knew it as well.
    QMenu *backMenu = f.window.findChild<QMenu *>("kezhistorybackpm");
    emit backMenu->aboutToShow();
    QStringList backEntries;
    for (QAction *entry : backMenu->actions())
        backEntries << entry->text();
    EXPECT_TRUE(backEntries.contains(QStringLiteral("Project")))
        << backEntries.join('|').toStdString();
    EXPECT_FALSE(backEntries.contains(QStringLiteral("Project.2")));

    // Up leads back through the trashed folder to 回收站, where its tab takes the original
    // name too.
    f.action("kezactup")->trigger();
    f.waitListed();
    EXPECT_EQ(f.shown(), stored);
    EXPECT_EQ(f.address->displayText(), QStringLiteral("回收站/Project"));
    f.action("kezactup")->trigger();
    f.waitListed();
    EXPECT_EQ(f.list->rootFolder(), ShellItem::trash());
    // Only the row of the stored folder is selected; every other row is deselected.
    for (int i = 0; i < f.list->itemCount(); ++i) {
        f.list->selectItem(i, f.list->itemAt(i).nativePath() == stored);
    }
    f.action("kezmenuaddtab1")->trigger();
    ASSERT_EQ(f.tabRow->count(), 1);
    // The tab's caption is the original name, while its path stays the stored one.
    EXPECT_EQ(f.tabRow->captionAt(0), QStringLiteral("Project"));
    EXPECT_EQ(f.tabRow->pathAt(0), stored);
    qunsetenv("XDG_DATA_HOME");
}

} // namespace
