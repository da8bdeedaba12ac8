// Tests of the clipboard path, the shortcut's folder and the special-folder items.
#include "navigation/specialcommands.h"

#include "navtestfolder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct CommandsFixture {
    NavTestFolder folder;
    SpecialCommands commands;
    QList<QByteArray> browsed;
    QList<int> roots;
    QStringList messages;
    ShellItem selected;

    CommandsFixture() {
        // Five host callbacks in order: record a root number, record a browse, return the selected
        // item, record a message text, and a last one that returns nullptr.
        commands.setHost({[this](int number) { roots << number; },
                          [this](const QByteArray &path) {
                              // Only existing directories are recorded, so a browse to anything
                              // else counts as no open.
                              if (QFileInfo(QFile::decodeName(path)).isDir()) {
                                  browsed << path;
                              }
                          },
                          [this] { return selected; },
                          [this](const QString &text, int) { messages << text; },
                          [] { return nullptr; }});
    }
};

TEST(SpecialCommands, ClipboardPathIsTakenUnchanged) {
    CommandsFixture f;
    const QString dir = QFile::decodeName(f.folder.makeDir("Temp dir"));
    const QString file = QFile::decodeName(f.folder.makeFile("plain.txt"));
    struct Case {
        QString text;
        bool opens;
    };
    // The clipboard text is used as it stands: quotes and a trailing newline are not stripped. A
    // file, empty text or the relative name "tests" are refused, while dir + "/.." opens because
    // it names an existing folder.
    const std::vector<Case> cases = {
        {dir, true},        {"\"" + dir + "\"", false}, {dir + "\n", false}, {file, false},
        {QString(), false}, {"tests", false},           {dir + "/..", true},
    };
    for (const Case &c : cases) {
        f.browsed.clear();
        f.messages.clear();
        QGuiApplication::clipboard()->setText(c.text);
        // Reads the clipboard and either browses to the path or shows one message.
        f.commands.N26Click();
        EXPECT_EQ(f.browsed.size(), c.opens ? 1 : 0) << c.text.toStdString();
        EXPECT_EQ(f.messages.size(), c.opens ? 0 : 1) << c.text.toStdString();
        if (!c.opens && !f.messages.isEmpty()) {
            EXPECT_EQ(f.messages[0], QStringLiteral("当前剪贴板里无路径或路径无效！"));
        }
    }
}

TEST(SpecialCommands, ShortcutFolders) {
    CommandsFixture f;
    const QByteArray target = f.folder.makeDir("target");
    const QByteArray work = f.folder.makeDir("work");
    ::symlink(target.constData(), f.folder.path("absolute-link").constData());
    ::symlink("target", f.folder.path("relative-link").constData());
    f.folder.makeFile("with-path.desktop",
                      "[Desktop Entry]\nType=Application\nExec=true\nPath=" + work + "\n");
    f.folder.makeFile("with-variable.desktop",
                      "[Desktop Entry]\nType=Application\nExec=true\nPath=%HOME%/x\n");
    f.folder.makeFile("url.desktop", "[Desktop Entry]\nType=Link\nURL=file://" + target + "\n");
    // The Path key sits in a group other than [Desktop Entry] and is ignored, so the URL decides
    // the folder.
    f.folder.makeFile("other-group.desktop", "[Desktop Entry]\nType=Link\nURL=file://" + target +
                                                 "\n[Desktop Action x]\nPath=" + work + "\n");
    struct Case {
        QString name;
        QByteArray folder;
    };
    const std::vector<Case> cases = {
        {"absolute-link", target},   {"relative-link", f.folder.path("target")},
        {"with-path.desktop", work}, {"with-variable.desktop", SpecialCommands::kSystemFolder},
        {"url.desktop", target},     {"other-group.desktop", target},
    };
    for (const Case &c : cases) {
        const ShellItem item = ShellItem::fromPath(f.folder.path(c.name));
        ASSERT_TRUE(item.isLink()) << c.name.toStdString();
        // The two sides are compared as QFileInfo, not as raw path strings.
        EXPECT_EQ(QFileInfo(QFile::decodeName(SpecialCommands::shortcutFolder(item))),
                  QFileInfo(QFile::decodeName(c.folder)))
            << c.name.toStdString();
        f.selected = item;
        f.browsed.clear();
        // Each link leads to exactly one browse, which the host records only for an existing
        // directory.
        f.commands.kezmenulinkClick();
        EXPECT_EQ(f.browsed.size(), 1) << c.name.toStdString();
    }
    f.selected = ShellItem::fromPath(f.folder.makeFile("not-a-link.txt"));
    f.browsed.clear();
    // An item that is not a link browses nowhere.
    f.commands.kezmenulinkClick();
    EXPECT_TRUE(f.browsed.isEmpty());
}

// Answers the next question box with `button` once it is up; records its text.
void answerNextQuestion(QMessageBox::StandardButton button, QStringList &asked) {
    // The zero-delay timer fires once the event loop runs, which is inside the question box's own
    // loop, so this must be called before the command that asks.
    QTimer::singleShot(0, [button, &asked] {
        ASSERT_TRUE(
            waitFor([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        asked << box->text();
        box->button(button)->click();
    });
}

// HOME and XDG_CONFIG_HOME pointed at a temporary home for the life of the object.
struct TemporaryHome {
    // The old values are saved at construction; a null array means the variable was unset, as
    // opposed to set but empty.
    QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    explicit TemporaryHome(NavTestFolder &folder) {
        qputenv("HOME", folder.path());
        qputenv("XDG_CONFIG_HOME", folder.makeDir(".config"));
    }
    ~TemporaryHome() {
        qputenv("HOME", oldHome);
        // A variable that was unset before is unset again rather than set to empty.
        if (oldConfig.isNull()) {
            qunsetenv("XDG_CONFIG_HOME");
        } else {
            qputenv("XDG_CONFIG_HOME", oldConfig);
        }
    }
};

TEST(SpecialCommands, SpecialFolderItemsOpenTheirFolderOrSayWhatIsMissing) {
    CommandsFixture f;
    // A home of our own: its documents folder exists, its autostart folder does not.
    TemporaryHome home(f.folder);
    f.folder.makeDir("Documents");
    QAction documents(QStringLiteral("我的文档"));
    // This item carries its number in the "hint" property and has no data; the recorded 28 shows
    // that the property is read when data is absent.
    documents.setProperty("hint", QStringLiteral("28"));
    QAction windows(QStringLiteral("Windows"));
    windows.setData(41);
    QAction tool(QStringLiteral("运行窗口"));
    QAction sendTo(QStringLiteral("发送到"));
    sendTo.setData(36);
    f.commands.N10Click(&documents);
    f.commands.N10Click(&windows);
    // With neither data nor a hint, the item opens no root and shows no message.
    f.commands.N10Click(&tool);
    EXPECT_EQ(f.roots, (QList<int>{28, 41}));
    EXPECT_TRUE(f.messages.isEmpty());
    // A place without a folder here is named.
    f.commands.N10Click(&sendTo);
    ASSERT_EQ(f.messages.size(), 1);
    EXPECT_TRUE(f.messages[0].contains(QStringLiteral("“发送到”"))) << f.messages[0].toStdString();
}

TEST(SpecialCommands, AMissingFolderOfTheUserIsOfferedToBeMade) {
    CommandsFixture f;
    TemporaryHome home(f.folder);
    QAction documents(QStringLiteral("我的文档"));
    documents.setData(28);
    QAction startup(QStringLiteral("启动"));
    startup.setData(38);
    const QString documentsPath = QFile::decodeName(f.folder.path("Documents"));
    const QString autostartPath = QFile::decodeName(f.folder.path(".config/autostart"));
    QStringList asked;
    // Refused: nothing is made, nothing opened.
    answerNextQuestion(QMessageBox::No, asked);
    f.commands.N10Click(&documents);
    ASSERT_EQ(asked.size(), 1);
    // The question names the missing Documents path under the temporary home.
    EXPECT_TRUE(asked[0].contains(documentsPath)) << asked[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(documentsPath));
    EXPECT_TRUE(f.roots.isEmpty());
    // Accepted: the folder is made and opened.
    for (QAction *item : {&documents, &startup}) {
        answerNextQuestion(QMessageBox::Yes, asked);
        f.commands.N10Click(item);
    }
    // One refusal and two acceptances give three questions; the third is the one for the missing
    // autostart folder.
    ASSERT_EQ(asked.size(), 3);
    EXPECT_TRUE(asked[2].contains(autostartPath)) << asked[2].toStdString();
    EXPECT_TRUE(QFileInfo(documentsPath).isDir());
    EXPECT_TRUE(QFileInfo(autostartPath).isDir());
    // Both roots are opened only after their folders are made.
    EXPECT_EQ(f.roots, (QList<int>{28, 38}));
    EXPECT_TRUE(f.messages.isEmpty());
}

TEST(SpecialCommands, MissingToolsAreNamed) {
    CommandsFixture f;
    const QByteArray oldPath = qgetenv("PATH");
    // PATH points at an empty folder, so neither tool can be found.
    qputenv("PATH", f.folder.makeDir("empty-bin"));
    f.commands.N23Click();
    f.commands.N25Click();
    // PATH is restored before the assertions, so a failed assertion does not leave it changed.
    qputenv("PATH", oldPath);
    ASSERT_EQ(f.messages.size(), 2);
    EXPECT_TRUE(f.messages[0].contains(QStringLiteral("控制面板")));
    EXPECT_TRUE(f.messages[0].contains(QStringLiteral("gnome-control-center")));
    EXPECT_TRUE(f.messages[1].contains(QStringLiteral("系统搜索")));
}

} // namespace
