// Tests of the saved folder tabs against a real "tabfile.kez": add, open, delete and restart.
#include "navigation/tabrow.h"

#include "core/settingsfile.h"
#include "core/tablist.h"
#include "navigation/tabstrip.h"
#include "navtestfolder.h"

#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A tab row over a settings file in a temporary folder, with a recorded host.
struct TabRowFixture {
    // Declared first because settingsPath below is built from folder.path().
    NavTestFolder folder;
    // Kept as a member so tests can read the written file directly.
    std::string settingsPath = (folder.path() + "/tabfile.kez").toStdString();
    SettingsFile settings{settingsPath};
    TabList tabs;
    TabRow row;
    // Returned by the host's selection callback; select() fills it.
    QList<TabRow::Candidate> selection;
    QList<QByteArray> browsed;
    QList<std::pair<QString, int>> messages;
    QByteArray current;
    // Returned by the host's question callback; question records the text that was asked.
    bool answer = true;
    QString question;

    TabRowFixture() { start(); }

    // Storage is set before the host; the host's sixth entry is left empty.
    void start() {
        row.setStorage(&settings, &tabs);
        row.setHost({[this] { return selection; },
                     [this](const QByteArray &path) { // like the list: folders only
                         struct stat status {};
                         if (::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode)) {
                             browsed.append(path);
                             current = path;
                         }
                     },
                     [this] { return current; },
                     [this](const QString &text, int kind) {
                         messages.append({text, kind});
                     },
                     [this](const QString &text) {
                         question = text;
                         return answer;
                     },
                     {}});
        // The size gives tabRect real positions for click().
        row.resize(600, 300);
    }

    // What the creation sequence does: section "标签" into the tab list, then the tabs.
    QByteArray restart() {
        // The TabList is refilled from the saved section and the strip is emptied, then
        // restoreTabs returns the folder it settles on.
        tabs.clear();
        for (const std::string &line : settings.readSection(TabRow::kSection)) {
            tabs.add(line);
        }
        while (row.count() > 0) {
            row.strip()->removeTab(0);
        }
        return row.restoreTabs();
    }

    void select(std::initializer_list<std::pair<bool, QByteArray>> items) {
        selection.clear();
        for (const auto &[isFolder, path] : items) {
            // The third member of each Candidate is left default.
            selection.append({isFolder, path, {}});
        }
    }

    QStringList captions() const {
        QStringList result;
        for (int i = 0; i < row.count(); ++i) {
            result << row.captionAt(i);
        }
        return result;
    }

    void click(int index, Qt::MouseButton button) {
        // Clicks the centre of a tab, using whichever button is passed.
        QTest::mouseClick(row.strip(), button, {}, row.strip()->tabRect(index).center());
    }
};

TEST(TabRow, AddChecksEachItemAndWritesAtOnce) {
    TabRowFixture f;
    // With nothing selected, one message of kind 2 is shown and nothing is added.
    f.row.kezmenuaddtab1Click();
    ASSERT_EQ(f.messages.size(), 1);
    EXPECT_EQ(f.messages[0], std::make_pair(QStringLiteral("请先选择一个或多个文件夹！"), 2));

    f.messages.clear();
    const QByteArray music = f.folder.makeDir("Music");
    const QByteArray odd = f.folder.makeDir("a\"b<c>d|e");
    const QByteArray file = f.folder.makeFile("notes.txt");
    // Of the five candidates, the file is refused with one message and "::{computer}" with
    // another, both of kind 3; the odd name and "/" are kept.
    f.select({{true, music}, {false, file}, {true, "::{computer}"}, {true, odd}, {true, "/"}});
    f.row.kezmenuaddtab1Click();
    EXPECT_EQ(f.captions(), (QStringList{"Music", "a\"b<c>d|e", "/"}));
    ASSERT_EQ(f.messages.size(), 2);
    EXPECT_EQ(f.messages[0], std::make_pair(QStringLiteral("只能添加文件夹到标签中！"), 3));
    EXPECT_EQ(f.messages[1], std::make_pair(QStringLiteral("不能添加特殊文件夹到标签中！"), 3));
    EXPECT_TRUE(f.browsed.isEmpty()); // adding never moves the list
    // Entries are keyed by caption with the path as value; the root's caption is "/" itself.
    EXPECT_EQ(f.settings.readString(TabRow::kSection, "/", ""), "/");
    EXPECT_EQ(f.settings.readString(TabRow::kSection, "Music", ""), music.toStdString());
    EXPECT_EQ(f.tabs.count(), 3u);
}

// The drive bar's "在新标签中打开": one more tab for the volume, current and shown.
TEST(TabRow, OpenInNewTabAddsTheFolderAndShowsIt) {
    TabRowFixture f;
    const QByteArray music = f.folder.makeDir("Music");
    f.select({{true, music}});
    f.row.kezmenuaddtab1Click();
    const QByteArray volume = f.folder.makeDir("stick");
    // The volume is appended as the last tab, made current and browsed to, and it is written to
    // the settings file as well.
    f.row.openInNewTab(volume);
    EXPECT_EQ(f.captions(), (QStringList{"Music", "stick"}));
    EXPECT_EQ(f.row.currentIndex(), 1);
    EXPECT_EQ(f.browsed, QList<QByteArray>{volume});
    EXPECT_EQ(f.settings.readString(TabRow::kSection, "stick", ""), volume.toStdString());
}

TEST(TabRow, AwkwardCaptionsRoundTripThroughARestart) {
    TabRowFixture f;
    // Each name holds a character or a spacing that a plain key=value file could misread; every
    // one must come back with the same caption, order and path.
    const QStringList names = {"x=y", "[section]", ";comment", "#hash", " padded ", "50%", "音乐"};
    for (const QString &name : names) {
        f.select({{true, f.folder.makeDir(name)}});
        f.row.kezmenuaddtab1Click();
    }
    ASSERT_TRUE(f.messages.isEmpty());
    f.restart();
    EXPECT_EQ(f.captions(), names);
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(f.row.pathAt(i), f.folder.path(names[i])) << names[i].toStdString();
    }
}

TEST(TabRow, FolderNamedInALegacyEncodingKeepsEveryTabThroughCloseAndRestart) {
    TabRowFixture f;
    // The bytes are used as the raw folder name; only the path as bytes matters here.
    const QByteArray gbk = f.folder.path() + "/\xC4\xE3\xBA\xC3"; // "你好" in GBK
    ASSERT_EQ(::mkdir(gbk.constData(), 0755), 0);
    const QByteArray music = f.folder.makeDir("音乐");
    f.select({{true, music}, {true, gbk}, {true, f.folder.makeDir("文档")}});
    f.row.kezmenuaddtab1Click();
    ASSERT_TRUE(f.messages.isEmpty());
    // The shutdown's option writes, then a restart.
    f.settings.writeBool("设置", "显示隐藏文件", true);
    f.settings.writeInteger("设置", "浏览方式", 4);
    QFile written(QString::fromStdString(f.settingsPath));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_EQ(bytes.count("[设置]"), 1);
    EXPECT_FALSE(bytes.contains("\xC4\xE3")); // stored escaped: the file stays UTF-8
    f.restart();
    ASSERT_EQ(f.row.count(), 3);
    EXPECT_EQ(f.row.pathAt(0), music);
    EXPECT_EQ(f.row.pathAt(1), gbk);
    EXPECT_EQ(f.captions(),
              (QStringList{"音乐", "你好 [GB18030]", "文档"})); // as the list shows it
    // The default 6 is not used because 4 was written.
    EXPECT_EQ(f.settings.readInteger("设置", "浏览方式", 6), 4);
    // The tab opens its folder by the stored bytes.
    f.click(1, Qt::LeftButton);
    EXPECT_EQ(f.browsed, QList<QByteArray>{gbk});
    EXPECT_TRUE(f.messages.isEmpty());
    ::rmdir(gbk.constData()); // QTemporaryDir removes by decoded names, which miss this one
}

TEST(TabRow, SameCaptionTabsOpenTheirOwnFoldersAndSurviveDeletes) {
    TabRowFixture f;
    const QByteArray first = f.folder.makeDir("Data/Music");
    const QByteArray second = f.folder.makeDir("Other/Music");
    // The second folder is selected twice, so all three tabs share the caption "Music".
    f.select({{true, first}, {true, second}, {true, second}});
    f.row.kezmenuaddtab1Click();
    ASSERT_EQ(f.row.count(), 3);

    f.click(1, Qt::LeftButton);
    f.click(0, Qt::LeftButton);
    // Each tab browses its own path rather than looking its folder up by caption.
    EXPECT_EQ(f.browsed, (QList<QByteArray>{second, first})); // each tab its own line

    // Deleting the last of the three keeps an entry for the others (the latest remaining).
    f.click(2, Qt::MiddleButton);
    // Middle click asks first; the fixture's answer is true, so the tab goes.
    EXPECT_EQ(f.question, QStringLiteral("是否删除标签  Music  ?"));
    EXPECT_EQ(f.row.count(), 2);
    // The single "Music" entry now holds the latest remaining path, second; after the next delete
    // it holds first.
    EXPECT_EQ(f.settings.readString(TabRow::kSection, "Music", ""), second.toStdString());
    f.click(1, Qt::MiddleButton);
    EXPECT_EQ(f.settings.readString(TabRow::kSection, "Music", ""), first.toStdString());
    EXPECT_EQ(f.restart(), first);
    EXPECT_EQ(f.captions(), QStringList{"Music"});

    f.click(0, Qt::MiddleButton);
    EXPECT_EQ(f.row.count(), 0);
    EXPECT_TRUE(f.settings.sectionKeys(TabRow::kSection).empty());
    // With the section empty, restoreTabs returns an empty path.
    EXPECT_EQ(f.restart(), QByteArray());
}

TEST(TabRow, OpeningReopeningAndRefusals) {
    TabRowFixture f;
    const QByteArray a = f.folder.makeDir("A");
    const QByteArray gone = f.folder.makeDir("Gone");
    f.select({{true, a}, {true, gone}});
    f.row.kezmenuaddtab1Click();
    // The folder is removed after its tab was added, so opening that tab must fail.
    QDir(QString::fromUtf8(gone)).removeRecursively();

    f.current = "/elsewhere";
    // The browse sets current to a, which is why the second click finds the list already there.
    f.click(0, Qt::LeftButton); // the selected tab again: the list has moved, so it re-opens
    EXPECT_EQ(f.browsed, QList<QByteArray>{a});
    f.click(0, Qt::LeftButton); // the list is there already: nothing more
    EXPECT_EQ(f.browsed.size(), 1);

    f.click(1, Qt::LeftButton);
    // The host refuses the missing folder, yet the tab still becomes current and one message asks
    // for it to be deleted by hand.
    EXPECT_EQ(f.browsed.size(), 1);
    ASSERT_EQ(f.messages.size(), 1);
    EXPECT_EQ(f.messages[0].first,
              QStringLiteral("文件夹不存在或为系统文件夹，请手动删除此标签！"));
    EXPECT_EQ(f.row.currentIndex(), 1);

    f.answer = false; // Cancel keeps the tab
    f.click(1, Qt::MiddleButton);
    EXPECT_EQ(f.row.count(), 2);
    // A point past the last tab, where no click of any button may open or delete anything.
    const QPoint rightOfLast = f.row.strip()->tabRect(1).topRight() + QPoint(20, 2);
    for (auto button : {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton}) {
        QTest::mouseClick(f.row.strip(), button, {}, rightOfLast);
    }
    EXPECT_EQ(f.row.count(), 2);
    EXPECT_EQ(f.browsed.size(), 1);
}

TEST(TabRow, UnwritableSettingsStopTheAddBeforeTheTab) {
    TabRowFixture f;
    // The file's folder does not exist, so the first write fails.
    SettingsFile unwritable((f.folder.path() + "/no-such-folder/tabfile.kez").toStdString());
    f.row.setStorage(&unwritable, &f.tabs);
    f.select({{true, f.folder.makeDir("A")}, {true, f.folder.makeDir("B")}});
    f.row.kezmenuaddtab1Click();
    // The failed write stops the add before any tab or TabList entry is made, and no later item is
    // tried.
    EXPECT_EQ(f.row.count(), 0);
    EXPECT_EQ(f.tabs.count(), 0u);
    ASSERT_EQ(f.messages.size(), 1); // one error, the items after it are not tried
    EXPECT_TRUE(f.messages[0].first.startsWith("Unable to write to "));
}

} // namespace
