// Tests of the history and recent-folder menus over real folders and virtual places.
#include "navigation/folderhistory.h"

#include "navtestfolder.h"

#include <QMenu>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Separators appear as "--", so a menu's layout can be compared as one list.
QStringList textsOf(const QMenu &menu) {
    QStringList texts;
    for (const QAction *action : menu.actions()) {
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    }
    return texts;
}

// Returns the first action with exactly this text, or `nullptr` if there is none.
QAction *actionNamed(const QMenu &menu, const QString &text) {
    for (QAction *action : menu.actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// Plays the list's part: whatever is asked to open is shown and recorded.
struct HistoryFixture {
    NavTestFolder folder;
    FolderHistory history;
    QMenu menu;
    QList<ShellItem> opened;

    HistoryFixture() {
        QObject::connect(&history, &FolderHistory::openRequested, [this](const ShellItem &item) {
            opened.append(item);
            history.record(item);
        });
    }
    ShellItem dir(const QString &name) { return ShellItem::fromPath(folder.makeDir(name)); }
    void visit(std::initializer_list<ShellItem> items) {
        for (const ShellItem &item : items) {
            history.record(item);
        }
    }
};

// After A, B, C and two steps back, there is nothing behind A, and the forward menu lists B then
// C. Jumping to C from that menu makes the back menu B, A. 清除 then empties both directions:
// `back()` opens nothing, and the back menu has no actions at all.
TEST(FolderHistory, BackMenusAfterTwoStepsBackAndClear) {
    HistoryFixture f;
    const ShellItem a = f.dir("A"), b = f.dir("B"), c = f.dir("C");
    f.visit({a, b, c});
    f.history.back();
    f.history.back();
    EXPECT_EQ(f.opened, (QList<ShellItem>{b, a}));
    f.history.kezhistorybackpmPopup(&f.menu);
    // With no back entries the menu still holds the separator and 清除, because forward entries
    // remain; once both directions are cleared it is empty.
    EXPECT_EQ(textsOf(f.menu), (QStringList{"--", "清除"}));
    f.history.kezhistorynextpmPopup(&f.menu);
    EXPECT_EQ(textsOf(f.menu), (QStringList{"B", "C", "--", "清除"}));

    actionNamed(f.menu, "C")->trigger(); // a menu entry jumps there without a new entry
    EXPECT_EQ(f.opened.last(), c);
    f.history.kezhistorybackpmPopup(&f.menu);
    EXPECT_EQ(textsOf(f.menu), (QStringList{"B", "A", "--", "清除"}));

    f.history.back();
    f.history.kezhistorynextpmPopup(&f.menu);
    actionNamed(f.menu, "清除")->trigger(); // empties both directions
    EXPECT_FALSE(f.history.hasBackItems());
    const qsizetype before = f.opened.size();
    f.history.back();
    EXPECT_EQ(f.opened.size(), before);
    f.history.kezhistorybackpmPopup(&f.menu);
    EXPECT_TRUE(f.menu.actions().isEmpty());
}

// After A, B, A the back menu lists only B. A name containing "&" is shown as "&&", which Qt menus
// display as a single ampersand. Stepping back over a folder that has been removed drops it and
// opens nothing, and the next step opens the computer place.
TEST(FolderHistory, RevisitAndMissingFoldersAndPlaces) {
    HistoryFixture f;
    const ShellItem a = f.dir("A"), b = f.dir("B"), gone = f.dir("Gone & Back");
    f.visit({a, b, a});
    f.history.kezhistorybackpmPopup(&f.menu);
    EXPECT_EQ(textsOf(f.menu), (QStringList{"B", "--", "清除"}));

    f.visit({ShellItem::computer(), gone, ShellItem::desktop()});
    QDir(QFile::decodeName(gone.nativePath())).removeRecursively();
    f.history.kezhistorybackpmPopup(&f.menu);
    EXPECT_EQ(textsOf(f.menu).first(), QStringLiteral("Gone && Back"));
    f.opened.clear();
    f.history.back(); // the vanished folder is dropped, nothing opens
    EXPECT_TRUE(f.opened.isEmpty());
    f.history.back();
    ASSERT_EQ(f.opened.size(), 1);
    EXPECT_EQ(f.opened[0].kind(), ShellItem::Kind::Computer);
}

// A folder whose name bytes are not UTF-8 is stepped to back and forward with its exact bytes.
TEST(FolderHistory, FolderNamedInALegacyEncodingIsSteppedTo) {
    HistoryFixture f;
    const QByteArray path = f.folder.path() + "/\xD7\xCA\xC1\xCF"; // "资料" in GBK
    ASSERT_EQ(::mkdir(path.constData(), 0755), 0);
    const ShellItem a = f.dir("A"), gbk = ShellItem::fromPath(path), b = f.dir("B");
    f.visit({a, gbk, b});
    f.history.back();
    f.history.back();
    f.history.next();
    ASSERT_EQ(f.opened.size(), 3);
    EXPECT_EQ(f.opened[0].nativePath(), path);
    EXPECT_EQ(f.opened[1], a);
    EXPECT_EQ(f.opened[2].nativePath(), path);
    ::rmdir(path.constData()); // QTemporaryDir removes by decoded names, which miss this one
}

// After twelve folders are recorded, the recent menu lists F11 down to F2: ten entries, without
// the current F12 and without F1. Opening F5 from the menu leaves that order unchanged but is
// recorded in the history. The list survives a save and load, and 清除 empties the menu.
TEST(FolderHistory, RecentMenuAndItsFile) {
    HistoryFixture f;
    QList<ShellItem> folders;
    for (int i = 1; i <= 12; ++i) {
        folders.append(f.dir(QStringLiteral("F%1").arg(i)));
        f.history.record(folders.last());
    }
    f.history.kezmenuMRUPopup(&f.menu);
    QStringList expected;
    for (int i = 11; i >= 2; --i) {
        expected << QStringLiteral("F%1").arg(i);
    }
    expected << "--"
             << "清除";
    EXPECT_EQ(textsOf(f.menu), expected);

    actionNamed(f.menu, "F5")->trigger(); // opens F5; the recent list keeps its order
    EXPECT_EQ(f.opened.last(), folders[4]);
    f.history.kezmenuMRUPopup(&f.menu);
    EXPECT_EQ(textsOf(f.menu), expected);
    EXPECT_TRUE(f.history.hasBackItems()); // the history recorded the move

    // The recent file is written inside the temporary folder.
    const QString file = QFile::decodeName(f.folder.path("kezmru.kez"));
    ASSERT_TRUE(f.history.saveRecent(file));
    FolderHistory loaded;
    loaded.loadRecent(file);
    QMenu menu;
    loaded.kezmenuMRUPopup(&menu);
    EXPECT_EQ(textsOf(menu), expected);

    actionNamed(f.menu, "清除")->trigger();
    f.history.kezmenuMRUPopup(&f.menu);
    EXPECT_TRUE(f.menu.actions().isEmpty());
}

} // namespace
