// Tests of the main window's components: menu items, tool buttons, balloons, Chinese buttons.
#include "apptestsupport.h"

#include "app/balloonpopup.h"
#include "app/mainwindow.h"
#include "filelist/filelistview.h"
#include "fileopsui/fileoperations.h"
#include "platform/testdesktopapps.h"
#include "platform/usermessage.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// One expected menu entry: the action's object name, the object name of the menu that must list
// it, its caption as UTF-8, its shortcut as text for QKeySequence, its checked state and its
// enabled state.
struct MenuItem {
    const char *name;
    const char *parent; // object name of the menu holding it
    const char *caption;
    const char *key;
    // 1 expects a checkable, checked action, 0 a checkable, unchecked one and -1 a non-checkable
    // one; the test derives isCheckable from checked >= 0.
    int checked; // -1 not checkable
    bool enabled;
};

// Each row is checked on its own, so a new row needs only an action and a menu with these object
// names somewhere under the window.
const MenuItem kMenuItems[] = {
    {"kezmenufoldersize", "N1", "文件夹大小", "F10", -1, true},
    {"kezmenufileext", "N1", "选择相同后缀", "F11", -1, true},
    {"kezmenucmd", "N1", "打开命令行", "F3", -1, true},
    {"kezmenuaddtab1", "N1", "添加到标签", "Ctrl+F1", -1, true},
    {"kezmenulink", "N1", "转到快捷方式所在路径", "Ctrl+L", -1, false},
    {"kezmenuselall", "N2", "全选", "Ctrl+A", -1, true},
    {"kezmenuselallelse", "N2", "反选", "Ctrl+Alt+A", -1, true},
    {"kezmenucopycaption", "N3", "仅文件名", "F12", -1, true},
    {"kezmenucopycaptionwithpath", "N3", "文件名带路径", "Ctrl+F12", -1, true},
    {"N01", "kezmenualpha", "不透明", "Shift+F10", 1, true},
    {"N11", "kezmenualpha", "10", "Shift+F1", 0, true},
    {"N51", "kezmenualpha", "50", "Shift+F5", 0, true},
    {"N91", "kezmenualpha", "90", "Shift+F9", 0, true},
    {"kezmenuregmypc", "N2", "替代 我的电脑", "", 0, true},
    {"N26", "N2", "复制剪贴板路径并打开", "Ctrl+W", -1, true},
    {"kezmenunext", "N4", "后一页    Page Down", "", -1, true},
    {"kezmenupre", "N4", "前一页    Page UP", "", -1, true},
    {"kezmenubottom", "N4", "最顶端    Home", "", -1, true},
    {"kezmenutop", "N4", "最底端    End", "", -1, true},
    {"kezmenushowhide", "N4", "显示隐藏文件", "Ctrl+H", 1, true},
    {"kezmenushowfoldertree", "N4", "显示文件夹树 ", "Ctrl+T", 0, true}, // 0 after creation
    {"kezmenuoptop", "N4", "窗口置顶", "Ctrl+Z", 0, true},
    {"N17", "N9", "我的文档", "", -1, true},
    {"W1", "N9", "Windows", "", -1, true},
    {"kezMapToDrive", "N7", "映射网络驱动器...", "", -1, true},
    {"kezUnMapDrive", "N7", "断开网络驱动器...", "", -1, true},
    {"kezmenuabout", "N6", "作者", "", -1, true},
    {"kezhelp", "N6", "帮助", "F1", -1, true},
    {"N8", "kezpmtrayhint", "退出", "", -1, true},
};

// Collects the object names of every action in the menu, in menu order, so a test can compare the
// whole order against a literal list.
QStringList actionNames(const QMenu *menu) {
    QStringList names;
    for (QAction *a : menu->actions())
        names << a->objectName();
    return names;
}

} // namespace

// Each test gets a fresh temporary folder and a main window built on it; members are built in
// declaration order, so dir already exists when window takes its path.
class ComponentsTest : public ::testing::Test {
protected:
    TempFolder dir;
    Tkezmainf window{dir.path()};
    // Closes the window before the members are destroyed, so the folder is removed after the
    // window is done with it.
    void TearDown() override { window.close(); }
};

// Walks every table row with SCOPED_TRACE naming the action, so a failure reports which entry
// broke; the later checks cover the menu bar order, the special-folder menu order, the hint
// properties and the first skin entry.
TEST_F(ComponentsTest, MenuItemsHaveCaptionsKeysAndInitialStates) {
    for (const MenuItem &item : kMenuItems) {
        SCOPED_TRACE(item.name);
        // findChild searches all descendants, so this only proves the action exists; the
        // containment check below ties it to its parent menu.
        auto *action = window.findChild<QAction *>(item.name);
        ASSERT_NE(action, nullptr);
        auto *menu = window.findChild<QMenu *>(item.parent);
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->actions().contains(action));
        EXPECT_EQ(action->text(), QString::fromUtf8(item.caption));
        // An empty key string gives an empty QKeySequence, so rows with "" expect the action to
        // have no shortcut at all.
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(item.key)));
        EXPECT_EQ(action->isCheckable(), item.checked >= 0);
        if (item.checked >= 0) {
            // The checked state is compared only for checkable rows; a non-checkable action's
            // isChecked carries no meaning here.
            EXPECT_EQ(action->isChecked(), item.checked == 1);
        }
        EXPECT_EQ(action->isEnabled(), item.enabled);
    }
    QStringList top;
    for (QAction *a : window.menuBar()->actions())
        top << a->text();
    // Only the first six top-level captions are compared, so menus added after them do not fail
    // the test.
    EXPECT_EQ(top.mid(0, 6), (QStringList{"文件", "编辑", "查看", "特殊目录", "工具", "关于"}));
    const QStringList special = actionNames(window.findChild<QMenu *>("N9"));
    EXPECT_EQ(special, (QStringList{"N17", "N24", "N25", "N10", "N13",      "N19", "N14",
                                    "N20", "N22", "N23", "N12", "Cookies1", "N15", "N16",
                                    "I1",  "d1",  "d2",  "N18", "S1",       "W1"}));
    // The hint is stored as a dynamic property and read back as a string.
    EXPECT_EQ(window.findChild<QAction *>("N17")->property("hint").toString(), "28");
    EXPECT_EQ(window.findChild<QAction *>("W1")->property("hint").toString(), "41");
    // An invalid QVariant means the property was never set on this action.
    EXPECT_FALSE(window.findChild<QAction *>("N24")->property("hint").isValid());
    const QList<QAction *> skins = window.findChild<QMenu *>("kezskinmenu")->actions();
    ASSERT_FALSE(skins.isEmpty());
    EXPECT_EQ(skins.first()->text(), "炫丽(内置)");
    EXPECT_TRUE(skins.first()->isChecked());
}

// Triggering one entry must leave it as the only checked entry in the whole transparency menu.
TEST_F(ComponentsTest, TransparencyItemsFormOneRadioGroup) {
    const QStringList names = actionNames(window.findChild<QMenu *>("kezmenualpha"));
    EXPECT_EQ(names,
              (QStringList{"N01", "N11", "N21", "N31", "N41", "N51", "N61", "N71", "N81", "N91"}));
    // Triggering an unchecked checkable action checks it; the loop then proves every other entry
    // was unchecked by that.
    window.findChild<QAction *>("N51")->trigger();
    for (const QString &name : names)
        EXPECT_EQ(window.findChild<QAction *>(name)->isChecked(), name == "N51")
            << name.toStdString();
}

TEST_F(ComponentsTest, MenuKeysWorkWhileTheMenusAreClosed) {
    window.show();
    window.activateWindow();
    // Window shortcuts only fire in the active window, so keys sent before activation would be
    // lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Shift+F9 is the shortcut listed for N91 in the table, so the key alone must move the radio
    // choice from N01 to N91.
    QTest::keyClick(&window, Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_TRUE(window.findChild<QAction *>("N91")->isChecked());
    EXPECT_FALSE(window.findChild<QAction *>("N01")->isChecked());
    QSignalSpy help(window.findChild<QAction *>("kezhelp"), &QAction::triggered);
    // The zero-delay timer fires inside the modal box's own event loop and closes the box, which
    // lets keyClick return; without it the test would hang on the box.
    QTimer::singleShot(0, [] { // the help text is a modal box
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    QTest::keyClick(&window, Qt::Key_F1);
    EXPECT_EQ(help.count(), 1);
    // A disabled item ignores its key.
    QSignalSpy link(window.findChild<QAction *>("kezmenulink"), &QAction::triggered);
    // Ctrl+L belongs to kezmenulink, which the table lists as disabled, so the spy must stay at
    // zero.
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(link.count(), 0);
}

TEST_F(ComponentsTest, ToolButtonsInOrderWithTipsSizesAndActions) {
    struct Button {
        const char *name, *tip, *action;
        int width;
    };
    const Button buttons[] = {
        {"kezbtnback", "后退", "kezactback", 72},
        {"kezbtnnext", "前进", "kezactnext", 72},
        {"kezbtnup", "向上", "kezactup", 55},
        {"kezbtnrefresh", "刷新", "kezactrefresh", 55},
        {"kezbtndel", "删除", "kezactdel", 55},
        {"kezbtnrename", "重命名", "kezactrename", 55},
        {"kezbtncut", "剪切", "kezactcut", 55},
        {"kezbtncopy", "复制", "kezactcopy", 55},
        {"kezbtnpasteaslink", "粘贴为快捷方式", "kezactpasteaslink", 55},
        {"kezbtnpaste", "粘贴", "kezactpaste", 55},
        {"kezbtninfo", "属性", "kezactinfo", 55},
        {"kezbtnsearch", "搜索", "", 55},
        {"kezbtnsearchsys", "系统搜索", "", 55},
    };
    window.show();
    // Starting at -1 lets the first button pass the strictly-greater check at any x from 0 up.
    int lastX = -1;
    for (const Button &b : buttons) {
        SCOPED_TRACE(b.name);
        auto *button = window.findChild<QToolButton *>(b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->parentWidget()->objectName(), "kezPanel");
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.tip));
        EXPECT_EQ(button->size(), QSize(b.width, 79));
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // The system search button is expected hidden, so it takes no part in the order check and
        // is not clicked.
        if (QByteArray(b.name) == "kezbtnsearchsys") {
            EXPECT_FALSE(button->isVisible());
            continue;
        }
        // Strictly rising x values prove the visible buttons stand left to right in table order.
        EXPECT_GT(button->x(), lastX);
        lastX = button->x();
        // An empty action name marks a button with no action to check.
        if (*b.action) {
            auto *action = window.findChild<QAction *>(b.action);
            ASSERT_NE(action, nullptr);
            QSignalSpy spy(action, &QAction::triggered);
            // Back and forward start disabled (empty history); the link is what is checked.
            button->setEnabled(true);
            // A click on a disabled button would not trigger the action, hence the setEnabled
            // above.
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(spy.count(), 1);
        }
    }
    // Back and forward carry a drop-down menu beside their main click, which holds the history
    // menus checked below.
    for (const char *name : {"kezbtnback", "kezbtnnext"}) {
        auto *button = window.findChild<QToolButton *>(name);
        EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
        ASSERT_NE(button->menu(), nullptr);
    }
    EXPECT_EQ(window.findChild<QToolButton *>("kezbtnback")->menu()->objectName(),
              "kezhistorybackpm");
    EXPECT_EQ(window.findChild<QToolButton *>("kezbtnnext")->menu()->objectName(),
              "kezhistorynextpm");
    EXPECT_EQ(window.findChild<QWidget *>("kezPanel")->height(), 81);
    EXPECT_EQ(window.findChild<QStatusBar *>("kezstatubar")->height(), 19);
    EXPECT_EQ(window.findChild<QWidget *>("kezpanel1")->height(), 24);
    EXPECT_EQ(window.findChild<QWidget *>("kezfilterbox")->width(), 88);
    for (const char *name : {"kezdrivebar", "kezcombobox", "keztree", "kezpagecontrol",
                             "kezTabControl", "kezlistview1", "sSplitter2", "kezSplitter"})
        EXPECT_NE(window.findChild<QWidget *>(name), nullptr) << name;
}

// Checks that the balloon title follows the window title, that the text and title are cut to fixed
// lengths, that the serial counts up and that a pop-up replaces the one already showing.
TEST_F(ComponentsTest, BalloonTakesCaptionCutsTextsAndReplacesTheOneShowing) {
    window.show();
    window.kezshowmessage("请先选择一个文件或文件夹！", UserMessage::Warning);
    // Kept as a copy, so later messages do not change the values compared against.
    BalloonMessage first = window.lastBalloon();
    EXPECT_EQ(first.title, "星舟文件工坊 V1.0");
    EXPECT_EQ(first.text, "请先选择一个文件或文件夹！");
    EXPECT_EQ(first.kind, UserMessage::Warning);

    // The title is read from the window title at each message, so changing it here must show in
    // the next balloon.
    window.setWindowTitle("星舟文件工坊 V1.0   [置顶模式]");
    const QString longText(300, QChar(u'长'));
    window.kezshowmessage(longText, UserMessage::Error);
    const BalloonMessage second = window.lastBalloon();
    EXPECT_EQ(second.title, "星舟文件工坊 V1.0   [置顶模式]");
    // 300 characters go in and only the first 255 come out.
    EXPECT_EQ(second.text, longText.left(255));
    // Each message raises the serial by exactly one.
    EXPECT_EQ(second.serial, first.serial + 1);

    window.setWindowTitle(QString(70, 'T'));
    window.kezshowmessage("x", UserMessage::Info);
    // A title of 70 characters is cut to its first 63.
    EXPECT_EQ(window.lastBalloon().title, QString(63, 'T'));

    if (!window.lastBalloon().viaTray) {
        // Without a tray the own pop-up shows the message, one at a time, without focus.
        const QList<QWidget *> popups = [] {
            QList<QWidget *> found;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == "kezballoon" && w->isVisible())
                    found << w;
            return found;
        }();
        // Three messages were shown but only one pop-up is visible, so each new message replaced
        // the previous one.
        ASSERT_EQ(popups.size(), 1);
        EXPECT_TRUE(popups.first()->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_NE(QApplication::activeWindow(), popups.first());
        const auto *popup = static_cast<BalloonPopup *>(popups.first());
        EXPECT_EQ(popup->text(), "x");
        // The pop-up counts down from at most 10000 ms, and less than a second has passed since
        // the last message.
        EXPECT_GT(popup->remainingMs(), 9000);
        EXPECT_LE(popup->remainingMs(), 10000);
    }
}

TEST_F(ComponentsTest, FileWithoutApplicationIsReportedInABalloon) {
    TestDesktopApps::install();
    // This local TempTree hides the fixture's dir inside this test.
    TempTree dir;
    dir.file("data.bin", QByteArray("\x00\x01\x02\xff", 4));
    auto *list = window.findChild<FileListView *>("kezlistview1");
    ASSERT_TRUE(list->setRootFolderCustomPath(QString::fromUtf8(dir.root())));
    // Waits until enumeration has finished and the single file is listed, so itemAt(0) is that
    // file.
    ASSERT_TRUE(waitUntil([&] { return !list->isEnumerating() && list->itemCount() == 1; }));
    // openItem reports failure when no program is found, and the balloon then carries the error
    // text.
    EXPECT_FALSE(list->openItem(list->itemAt(0)));
    EXPECT_EQ(window.lastBalloon().text, "没有可以打开此文件的程序！");
    EXPECT_EQ(window.lastBalloon().kind, UserMessage::Error);
}

// Passes only when the test application translates the standard dialog buttons.
TEST(Translations, StandardButtonsReadChinese) {
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), "确定");
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "取消");
}

TEST_F(ComponentsTest, FileJobEndingWithFailedItemsIsToldInABalloon) {
    TempFolder files;
    files.write("a.txt", "new");
    QDir(files.path()).mkdir("target");
    files.write("target/a.txt", "old");
    FileOperations *ops = window.fileOperations();
    ASSERT_NE(ops, nullptr);
    // Snapshotting the serial lets the wait below tell a new balloon from one left over by earlier
    // work.
    const int before = window.lastBalloon().serial;
    fileops::JobSpec spec;
    spec.sources = {QFile::encodeName(files.file("a.txt")).toStdString()};
    spec.targetFolder = QFile::encodeName(files.file("target")).toStdString();
    spec.conflicts = fileops::ConflictPolicy::Refuse; // the clash counts as a failed item
    ops->submit(spec);
    // The job runs asynchronously; up to 10 s are allowed for its end message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.lastBalloon().serial != before; }, 10000));
    EXPECT_TRUE(window.lastBalloon().text.contains(QStringLiteral("1 项失败")))
        << window.lastBalloon().text.toStdString();
    EXPECT_EQ(window.lastBalloon().kind, UserMessage::Error);
    // Refusing the clash leaves the existing target file with its old content.
    EXPECT_EQ(files.read("target/a.txt"), "old");
}
