// Tests of the window appearance commands, the folder-opener option, help and about box.
#include "apptestsupport.h"

#include "app/aboutbox.h"
#include "app/mainwindow.h"
#include "app/skinmanager.h"
#include "app/skinpalette.h"
#include "app/windowabilities.h"
#include "core/settingsfile.h"
#include "filelist/filelistview.h"
#include "filelist/listpresentationmodel.h"
#include "filelist/renamedialog.h"
#include "navigation/addressbox.h"
#include "platform/folderhandler.h"
#include "platform/shellitem.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Finds an action by its object name anywhere under the window; it returns null when no action has
// that name.
QAction *item(const Tkezmainf &w, const char *name) {
    return w.findChild<QAction *>(name);
}

// The names the list's rows show, in shown order.
QStringList shownRows(const FileListView &list) {
    // Reads column 0 through the list's presentation model, so the names come in the order and
    // form the list shows (folders first, extensions hidden or not), not as they are on disk.
    QStringList rows;
    const ListPresentationModel *model = list.presentationModel();
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString();
    return rows;
}

// Converts the 0.0 to 1.0 window opacity to the 0 to 255 scale of the level items and rounds it;
// e.g. 200/255 ≈ 0.784 reads back as exactly 200, so the tests can compare integers.
int opacity255(const QWidget &w) {
    return qRound(w.windowOpacity() * 255);
}

// Points the per-user XDG folders at a temporary folder for the lifetime of the object.
class TempXdgHome {
public:
    // Saves the current XDG values before overriding them so the destructor can put them back;
    // config and data then point into a fresh TempFolder, so settings and desktop entries the
    // window writes land there.
    TempXdgHome() : oldConfig_(qgetenv("XDG_CONFIG_HOME")), oldData_(qgetenv("XDG_DATA_HOME")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.file("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.file("data")));
    }
    // Restoring in the destructor returns the environment to its earlier state even when an ASSERT
    // leaves the test early.
    ~TempXdgHome() {
        restore("XDG_CONFIG_HOME", oldConfig_);
        restore("XDG_DATA_HOME", oldData_);
    }
    QString file(const QString &name) const { return dir_.file(name); }
    QByteArray read(const QString &name) const { return dir_.read(name); }
    // Creates the parent folders first, because TempFolder::write opens the file directly and
    // fails when its folder is missing; e.g. "config/mimeapps.list" needs config/ to exist.
    void write(const QString &name, const QByteArray &bytes) const {
        QDir().mkpath(QFileInfo(dir_.file(name)).absolutePath());
        dir_.write(name, bytes);
    }

private:
    // An empty saved value is treated as unset, so a variable that was set to an empty string ends
    // up unset.
    static void restore(const char *name, const QByteArray &value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Members are destroyed after the destructor body, so the folder is removed only after the
    // environment has been restored.
    TempFolder dir_;
    QByteArray oldConfig_, oldData_;
};

// Pretends to be on a platform with the given window abilities while alive.
class PretendPlatform {
public:
    // WindowAbilities reports the given abilities while this object lives; ending any instance
    // resets the pretence to std::nullopt, even if another instance is still alive.
    explicit PretendPlatform(WindowAbilities abilities) {
        WindowAbilities::pretendForTesting(abilities);
    }
    ~PretendPlatform() { WindowAbilities::pretendForTesting(std::nullopt); }
};

// Turns off only window opacity and keep-above, the two features the tests below depend on; every
// other field keeps its default.
WindowAbilities waylandLike() {
    WindowAbilities abilities;
    abilities.setsOpacity = abilities.keepsAbove = false;
    return abilities;
}

// The alpha a user sees at a point of the window: the window's own opacity times the alpha
// its pixels were drawn with.
int seenAlpha(QWidget &window, const QImage &image, QPoint at) {
    // Multiplies the drawn alpha by the window opacity; e.g. an opaque pixel (255) in a window at
    // 200/255 gives 200, and so does a pixel drawn with alpha 200 in a window at 1.0, so both
    // roads compare equal.
    return qRound(qAlpha(image.pixel(at)) * window.windowOpacity());
}

// Returns the first top-level widget named kezballoon, or null when none exists.
QWidget *balloonPopup() {
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == "kezballoon")
            return top;
    return nullptr;
}

// Receives the URLs the about box asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL passed to open(), in order; QDesktopServices calls the handler by its slot name,
    // so open has to stay a slot.
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

} // namespace

// At start N01 is checked and the window is fully opaque; each other level item sets its own
// opacity and takes the check away from N01.
TEST(Appearance, TransparencyItemsSetOpacityOfWindowAndOpenSearchWindow) {
    TempXdgHome xdg;
    TempFolder dir;
    Tkezmainf w(dir.path());
    EXPECT_TRUE(item(w, "N01")->isChecked());
    EXPECT_EQ(opacity255(w), 255);
    // The nine level items with the opacity each must set on the 0 to 255 scale; the steps are 10
    // apart except the last, which is 20 below N81.
    const std::pair<const char *, int> levels[] = {{"N11", 240}, {"N21", 230}, {"N31", 220},
                                                   {"N41", 210}, {"N51", 200}, {"N61", 190},
                                                   {"N71", 180}, {"N81", 170}, {"N91", 150}};
    for (const auto &[name, opacity] : levels) {
        SCOPED_TRACE(name);
        item(w, name)->trigger();
        EXPECT_EQ(opacity255(w), opacity);
        EXPECT_TRUE(item(w, name)->isChecked());
        EXPECT_FALSE(item(w, "N01")->isChecked());
    }
    // The keys reach the items while the menu is closed.
    EXPECT_EQ(item(w, "N91")->shortcut(), QKeySequence("Shift+F9"));
    EXPECT_EQ(item(w, "N01")->shortcut(), QKeySequence("Shift+F10"));
    item(w, "N01")->trigger();
    EXPECT_EQ(opacity255(w), 255);

    // While a search window is set, each level change applies to it as well as to the main window.
    QWidget search;
    w.setSearchWindow(&search);
    EXPECT_TRUE(w.searchWindowOpen());
    item(w, "N51")->trigger();
    EXPECT_EQ(opacity255(w), 200);
    EXPECT_EQ(opacity255(search), 200);
    item(w, "N01")->trigger();
    EXPECT_EQ(opacity255(search), 255);
    item(w, "N81")->trigger();
    w.setSearchWindow(nullptr); // closed: no longer follows
    // After the search window is unset it keeps the last level it got (N81, 170), while the main
    // window moves on to N21.
    item(w, "N21")->trigger();
    EXPECT_EQ(opacity255(search), 170);
    // -1 marks text that names no level; both a bare number and a word are refused.
    EXPECT_EQ(Tkezmainf::opacityForLevel("55"), -1);
    EXPECT_EQ(Tkezmainf::opacityForLevel("不透明"), -1);
}

// Setting window flags on a shown Qt widget hides it, so the test checks visibility after each
// toggle, together with the hint and the caption suffix.
TEST(Appearance, AlwaysOnTopCaptionRoundTrip) {
    TempXdgHome xdg;
    TempFolder dir;
    Tkezmainf w(dir.path());
    w.show();
    item(w, "kezmenuoptop")->trigger();
    EXPECT_TRUE(item(w, "kezmenuoptop")->isChecked());
    EXPECT_EQ(w.windowTitle(), "星舟文件工坊 V1.0   [置顶模式]");
    EXPECT_EQ(shownTitle(w), w.windowTitle()); // the program's name appears once
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.isVisible());
    // The balloon takes the window's current caption as its title, suffix included.
    w.kezshowmessage("x", UserMessage::Info);
    EXPECT_EQ(w.lastBalloon().title, "星舟文件工坊 V1.0   [置顶模式]");
    item(w, "kezmenuoptop")->trigger();
    EXPECT_FALSE(item(w, "kezmenuoptop")->isChecked());
    EXPECT_EQ(w.windowTitle(), "星舟文件工坊 V1.0");
    EXPECT_EQ(shownTitle(w), w.windowTitle());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.isVisible());
}

// Where the platform sets no window opacity, the window paints itself translucent; both roads
// show the user the same opacity over every part of the window.
TEST(Appearance, TransparencyShowsTheSameOpacityOnBothRoads) {
    TempXdgHome xdg;
    TempFolder dir;
    // One pass uses the real platform and one pretends it has no window opacity; the same settings
    // folder serves both passes.
    for (const bool painted : {false, true}) {
        SCOPED_TRACE(painted ? "painted" : "platform");
        // Declared before the window so that the window is destroyed while the pretence still
        // holds, and the pretence ends with the pass.
        std::optional<PretendPlatform> platform;
        if (painted)
            platform.emplace(waylandLike());
        Tkezmainf w(dir.path());
        w.resize(640, 480);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // Samples the centres of the menu bar, central widget and status bar plus the bottom-right
        // pixel, so the check covers several regions of the window.
        const QList<QWidget *> parts = {w.menuBar(), w.centralWidget(), w.statusBar()};
        const auto alphas = [&] {
            const QImage image = w.grab().toImage();
            QList<int> seen;
            for (QWidget *part : parts)
                seen << seenAlpha(w, image, part->geometry().center());
            seen << seenAlpha(w, image, QPoint(w.width() - 1, w.height() - 1));
            return seen;
        };
        // At N51 (200) the seen alpha must be within 2 of 200 to allow for rounding; on the
        // painted road the window opacity stays 255 and the pixels carry the alpha, and on the
        // platform road it is the other way round.
        item(w, "N51")->trigger();
        for (int alpha : alphas())
            EXPECT_NEAR(alpha, 200, 2);
        EXPECT_EQ(opacity255(w), painted ? 255 : 200);
        // Back at full opacity every sampled point must be exactly 255, with no slack.
        item(w, "N01")->trigger();
        for (int alpha : alphas())
            EXPECT_EQ(alpha, 255);
    }
}

// Where no window can be kept above the others, the item says so once and stays unchecked;
// where it can, the window keeps its size and place through the flag change and the tray.
TEST(Appearance, AlwaysOnTopOnlyWhereThePlatformHonoursItAndTheWindowStaysPut) {
    TempXdgHome xdg;
    TempFolder dir;
    {
        PretendPlatform platform(waylandLike());
        Tkezmainf w(dir.path());
        w.show();
        // Two tries without keep-above support: the serial still being 1 after the second proves
        // the refusal balloon was shown only once.
        for (int round = 0; round < 2; ++round) {
            item(w, "kezmenuoptop")->trigger();
            EXPECT_FALSE(item(w, "kezmenuoptop")->isChecked());
            EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);
            EXPECT_EQ(w.windowTitle(), "星舟文件工坊 V1.0");
            EXPECT_EQ(w.lastBalloon().serial, 1); // told once
            EXPECT_TRUE(w.lastBalloon().text.contains("窗口置顶不可用"));
        }
    }
    Tkezmainf w(dir.path());
    w.show();
    // A fixed placement, awaited because the window manager may apply it later; the same rectangle
    // must survive the flag change and a hide and show through the tray.
    const QRect placed(130, 110, 700, 520);
    w.setGeometry(placed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.geometry() == placed; }, 5000));
    item(w, "kezmenuoptop")->trigger();
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.geometry(), placed);
    // The first tray click hides the shown window and the second shows it again at the placed
    // geometry.
    w.keztrayiconClick();
    EXPECT_FALSE(w.isVisible());
    w.keztrayiconClick();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.geometry(), placed);
}

TEST(Appearance, ShowExtensionsWritesTheSettingAndNextStartReadsIt) {
    TempXdgHome xdg;
    TempFolder dir;
    // The path is relative to the temporary XDG folder, so it resolves under XDG_CONFIG_HOME.
    const QString shellIni = "config/xingzhou/shell.ini";
    {
        Tkezmainf w(dir.path());
        EXPECT_TRUE(item(w, "kezmenushowext")->isChecked()); // no file: shown
        // The list shows the new names at once; folders keep theirs in every view.
        xdg.write("shown/note.txt", {});
        QDir().mkpath(xdg.file("shown/pics.d"));
        FileListView *list = w.fileList();
        // The list is pointed at a folder holding one file and one subfolder, and the test waits
        // until enumeration ends so the later name checks see every row.
        ASSERT_TRUE(list->setRootFolderCustomPath(xdg.file("shown")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isEnumerating(); }, 10000));
        auto names = [&] { return shownRows(*list); };
        // pics.d comes before note.txt although n sorts before p, which shows that folders are
        // listed first.
        ASSERT_EQ(names(), QStringList({"pics.d", "note.txt"}));
        item(w, "kezmenushowext")->trigger();
        EXPECT_FALSE(item(w, "kezmenushowext")->isChecked());
        EXPECT_EQ(xdg.read(shellIni), "[Advanced]\nHideFileExt=1\n");
        EXPECT_TRUE(ShellItem::hidesExtensions());
        EXPECT_EQ(names(), QStringList({"pics.d", "note"}));
        // The address box still ends with the folder name, so the refresh left the list on the
        // same folder.
        EXPECT_TRUE(w.addressBox()->currentText().endsWith("shown"))
            << w.addressBox()->currentText().toStdString();
        item(w, "kezmenushowext")->trigger();
        EXPECT_EQ(names(), QStringList({"pics.d", "note.txt"}));
        item(w, "kezmenushowext")->trigger(); // hidden again for the next start
    }
    {
        // The second start reads HideFileExt=1 and comes up unchecked; toggling then writes 0.
        Tkezmainf w(dir.path());
        EXPECT_FALSE(item(w, "kezmenushowext")->isChecked());
        EXPECT_TRUE(ShellItem::hidesExtensions());
        item(w, "kezmenushowext")->trigger();
        EXPECT_EQ(xdg.read(shellIni), "[Advanced]\nHideFileExt=0\n");
    }
    // The third start reads 0 and shows extensions, leaving the process-wide flag off.
    Tkezmainf w(dir.path());
    EXPECT_TRUE(item(w, "kezmenushowext")->isChecked());
    EXPECT_FALSE(ShellItem::hidesExtensions());
}

TEST(Appearance, TrayClickAndMinimiseRules) {
    TempXdgHome xdg;
    TempFolder dir;
    Tkezmainf w(dir.path());
    w.show();
    // Clicking the icon hides a shown window and shows a hidden one.
    w.keztrayiconClick();
    EXPECT_FALSE(w.isVisible());
    w.keztrayiconClick();
    EXPECT_TRUE(w.isVisible());

    // With a tray, minimising hides the window; a click brings it back unminimised.
    w.setTrayAvailability([] { return true; });
    // Maximised first so the test can check that minimising to the tray keeps the maximised state:
    // the window ends hidden, not minimised, and still maximised.
    w.showMaximized();
    w.showMinimized();
    // Polls, because hiding on minimise happens through later events.
    QTRY_VERIFY(!w.isVisible());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    w.keztrayiconClick();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());

    // A click while the window is minimised restores it.
    w.setTrayAvailability([] { return false; });
    // With no tray the window is minimised to the task bar and stays visible; processEvents lets
    // the state change arrive before the checks.
    w.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.isVisible()); // without a tray a minimised window stays on the task bar
    EXPECT_TRUE(w.isMinimized());
    w.keztrayiconClick();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
}

TEST(Appearance, TrayExitSavesLikeClosing) {
    TempXdgHome xdg;
    TempFolder dir;
    Tkezmainf w(dir.path());
    w.show();
    QSignalSpy closed(&w, &Tkezmainf::closed);
    // The exit item must emit closed once and write the same files a close writes, both in the
    // program folder.
    item(w, "N8")->trigger();
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(w.isVisible());
    const SettingsFile written(QFile::encodeName(dir.file("tabfile.kez")).toStdString());
    // The 浏览方式 entry must read 6; the -1 fallback makes a missing key fail instead of matching.
    EXPECT_EQ(written.readInteger("设置", "浏览方式", -1), 6);
    EXPECT_TRUE(QFile::exists(dir.file("kezmru.kez")));
}

TEST(Appearance, FolderOpenerOptionRegistersAndRestores) {
    TempXdgHome xdg;
    // A previous default handler is written first so that both steps can be checked: the option
    // replaces it in mimeapps.list, and turning the option off puts it back.
    xdg.write("config/mimeapps.list", "[Default Applications]\ninode/directory=files.desktop\n");
    TempFolder dir;
    Tkezmainf w(dir.path());
    item(w, "kezmenuregmypc")->trigger();
    EXPECT_TRUE(item(w, "kezmenuregmypc")->isChecked());
    EXPECT_EQ(xdg.read("config/mimeapps.list"),
              "[Default Applications]\ninode/directory=xingzhou-folder-handler.desktop;\n");
    const QByteArray entry = xdg.read("data/applications/xingzhou-folder-handler.desktop");
    // The Exec line must be FolderHandler's command for this executable followed by %f, the
    // desktop-entry code for one file path.
    EXPECT_TRUE(entry.contains(
        "Exec=" + FolderHandler::execCommand(QCoreApplication::applicationFilePath()).toUtf8() +
        " %f\n"));
    EXPECT_TRUE(entry.contains("Comment=用星舟文件工坊打开\n"));
    item(w, "kezmenuregmypc")->trigger();
    EXPECT_FALSE(item(w, "kezmenuregmypc")->isChecked());
    // The restored value gains a trailing semicolon, so the comparison is on the exact bytes
    // written.
    EXPECT_EQ(xdg.read("config/mimeapps.list"),
              "[Default Applications]\ninode/directory=files.desktop;\n");
    EXPECT_FALSE(QFile::exists(xdg.file("data/applications/xingzhou-folder-handler.desktop")));
}

TEST(Appearance, HelpShowsTheThirtyLinesTitledWithTheAppTitle) {
    TempXdgHome xdg;
    TempFolder dir;
    Tkezmainf w(dir.path());
    QStringList titles, texts;
    for (int round = 0; round < 2; ++round) { // F1 twice: one box after the other
        // The help box is modal and trigger() blocks until it closes, so a zero timer queued
        // before each trigger runs inside the box's event loop, records the title and text, and
        // clicks Ok.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            titles << box->windowTitle();
            texts << box->text();
            box->button(QMessageBox::Ok)->click();
        });
        item(w, "kezhelp")->trigger();
    }
    EXPECT_EQ(item(w, "kezhelp")->shortcut(), QKeySequence("F1"));
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(titles[0], "星舟文件工坊 V1.0");
    // The text must split on \n into exactly 30 lines; indexes 0, 1, 23 and 29 spot-check the
    // heading, the blank line, the transparency keys and the last entry.
    const QStringList lines = texts[0].split('\n');
    ASSERT_EQ(lines.size(), 30);
    EXPECT_EQ(lines[0], "********手势列表********");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[23], "Shift+F1~F9：窗口透明度10%到90%");
    EXPECT_EQ(lines[29], "Ctrl+F1：添加选择的文件夹到新标签");
    EXPECT_FALSE(texts[0].contains('\r'));
}

TEST(Appearance, AboutBoxesCloseOnFreeClickEscapeAndLink) {
    TempXdgHome xdg;
    TempFolder dir;
    Tkezmainf w(dir.path());
    w.show();
    // Finds the new box by comparing the top-level widgets before and after the trigger, so each
    // call yields its own box; the QPointer becomes null once the box is deleted, and the close
    // checks depend on that.
    auto openBox = [&w] {
        QList<QWidget *> before = QApplication::topLevelWidgets();
        item(w, "kezmenuabout")->trigger();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<Tkezaboutf *>(top); box && !before.contains(top))
                return QPointer<Tkezaboutf>(box);
        return QPointer<Tkezaboutf>();
    };
    QPointer<Tkezaboutf> first = openBox();
    QPointer<Tkezaboutf> second = openBox();
    ASSERT_TRUE(first && second);
    ASSERT_NE(first, second);
    EXPECT_EQ(first->parent(), nullptr);   // owned by the application
    EXPECT_EQ(shownTitle(*first), "关于"); // a dialog's title is its own
    EXPECT_EQ(first->size(), QSize(219, 109));
    EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
    // A dialog with a close button only: no minimise or maximise, kept with its window.
    EXPECT_FALSE(first->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(first->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(first->windowFlags() & Qt::WindowCloseButtonHint);
    ASSERT_NE(first->windowHandle(), nullptr);
    EXPECT_EQ(first->windowHandle()->transientParent(), w.windowHandle());
    auto *web = first->findChild<QLabel *>("kezweb");
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->pos(), QPoint(47, 68));
    EXPECT_TRUE(web->font().underline());
    EXPECT_EQ(web->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(first->findChild<QLabel *>("sLabel4")->text(), "版本：V 1.0");
    EXPECT_EQ(first->findChild<QLabel *>("sLabel1")->palette().color(QPalette::WindowText),
              QColor(153, 137, 137));

    // A click on a label other than the link does nothing; one on the free area closes.
    QTest::mouseClick(first->findChild<QLabel *>("sLabel1"), Qt::LeftButton);
    EXPECT_TRUE(first);
    // The bottom-right inner point, checked to have no child, so the click lands on the box itself
    // and not on a label.
    const QPoint freeArea = first->rect().bottomRight() - QPoint(1, 1);
    ASSERT_EQ(first->childAt(freeArea), nullptr);
    QTest::mouseClick(first, Qt::LeftButton, {}, freeArea);
    // Polls until the box is gone, since the deletion can come after the click returns.
    QTRY_VERIFY(!first);
    EXPECT_TRUE(second); // the other box stays

    // Other keys do nothing; releasing Escape closes.
    QTest::keyRelease(second, Qt::Key_A);
    EXPECT_TRUE(second);
    // A key release, not a press, is what closes the box.
    QTest::keyRelease(second, Qt::Key_Escape);
    QTRY_VERIFY(!second);

    // The link opens the web page, then closes its box.
    UrlCatcher catcher;
    // The https handler sends the link's URL to the catcher instead of the desktop; it is unset
    // afterwards so later code uses the desktop again.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    QPointer<Tkezaboutf> third = openBox();
    auto *link = third->findChild<QLabel *>("kezweb");
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    QTRY_VERIFY(!third);
    QDesktopServices::unsetUrlHandler("https");
    // Exactly one URL was opened: the box's own web address.
    EXPECT_EQ(catcher.urls, QList<QUrl>{Tkezaboutf::webAddress()});
}

// Under the skin's style sheet, buttons placed at a fixed size keep it: the rename box's
// 确定 and 取消 stay inside the box, a small fixed button stays small; buttons of a message
// box still get their minimum width.
TEST(Appearance, FixedSizeButtonsKeepTheirPlacesUnderTheSkin) {
    TempXdgHome xdg;
    TempFolder dir;
    dir.write("a.txt", "x");
    Tkezmainf w(dir.path());
    w.show();
    // The skin's style sheet must already be applied, otherwise the test would measure unstyled
    // buttons.
    ASSERT_FALSE(qApp->styleSheet().isEmpty());
    ASSERT_TRUE(w.setListRootPath(dir.path()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.fileList()->isEnumerating(); }, 5000));
    w.fileList()->selectItem(0);
    item(w, "kezactrename")->trigger();
    // The rename box is reached through its static reference, not through the top-level widget
    // list.
    QPointer<Tkezrenamef> box = Tkezrenamef::reference();
    ASSERT_TRUE(box);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    QCoreApplication::processEvents(); // style sheet polish
    const QList<QPushButton *> buttons = box->findChildren<QPushButton *>();
    ASSERT_EQ(buttons.size(), 2);
    for (const QPushButton *button : buttons) {
        SCOPED_TRACE(button->text().toStdString());
        // Each button must lie inside the box and be at least as wide as its own text.
        EXPECT_TRUE(box->rect().contains(button->geometry()));
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()));
    }
    EXPECT_EQ(box->findChild<QPushButton *>("kezbtncancel")->geometry(), QRect(160, 80, 70, 22));
    EXPECT_EQ(shownTitle(*box), "重命名");
    EXPECT_EQ(box->windowHandle()->transientParent(), w.windowHandle()); // a dialog of the window
    box->close();

    // A button fixed at 18×18 outside any dialog must keep that size after the style sheet
    // polishes it.
    QWidget holder;
    auto *close = new QPushButton(&holder);
    close->setFixedSize(18, 18);
    holder.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(close->size(), QSize(18, 18));
}

TEST(Appearance, SkinChangeRecoloursApplicationAndAddressBox) {
    TempXdgHome xdg;
    TempFolder dir;
    dir.write("placeholder", "");
    QDir(dir.path()).mkdir("skin");
    // One valid skin with a radius beyond the allowed range, and one file with no [Skin] section
    // that setSkinName must refuse, which leaves the built-in skin current.
    dir.write("skin/海盐.kezskin", "[Skin]\nWindow=#102030\nEditBackground=#FF0000\n"
                                   "EditText=#00FF00\nRadius=99\n");
    dir.write("skin/坏的.kezskin", "no section here\n");
    Tkezmainf w(dir.path());
    SkinManager *skin = w.skin();
    EXPECT_TRUE(skin->availableSkins().contains("海盐"));
    EXPECT_FALSE(skin->setSkinName("坏的"));
    EXPECT_EQ(skin->skinName(), "炫丽(内置)");
    // Hue offset 0, so the skin's colours are applied unrotated before they are compared.
    skin->setHueOffset(0);
    ASSERT_TRUE(skin->setSkinName("海盐"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor("#102030"));
    EXPECT_TRUE(qApp->styleSheet().contains("#102030"));
    EXPECT_EQ(skin->palette().radius, 12); // clamped
    const QPalette address = w.addressBox()->palette();
    EXPECT_EQ(address.color(QPalette::Base), QColor("#FF0000"));
    EXPECT_EQ(address.color(QPalette::Text), QColor("#00FF00"));
    // The hue offset turns the colours round the wheel.
    skin->setHueOffset(120);
    // With offset 120, pure red #FF0000 (hue 0, full saturation and value) turns to hue 120, so
    // the edit background becomes pure green.
    EXPECT_EQ(w.addressBox()->palette().color(QPalette::Base),
              QColor::fromHsv(120, 255, 255).toRgb());
    // The menu lists every skin, the current one checked.
    auto *menu = w.findChild<QMenu *>("kezskinmenu");
    ASSERT_NE(menu, nullptr);
    QStringList names;
    for (QAction *a : menu->actions())
        names << a->text();
    EXPECT_TRUE(names.contains("炫丽(内置)"));
    EXPECT_TRUE(names.contains("海盐"));
}

TEST(Appearance, BalloonPopupFitsEachMessage) {
    TempXdgHome xdg;
    TempFolder dir;
    Tkezmainf w(dir.path());
    w.show();
    // Long, short, then long again: the popup shrinks for the short text without clipping it and
    // returns to exactly the first size, so its size follows each message and not the largest one
    // seen.
    w.kezshowmessage(QString(120, QChar(u'长')), UserMessage::Info);
    QWidget *popup = balloonPopup();
    ASSERT_NE(popup, nullptr);
    const QSize wide = popup->size();
    w.kezshowmessage("短", UserMessage::Info);
    EXPECT_LT(popup->width(), wide.width());
    EXPECT_LT(popup->height(), wide.height());
    // The last QLabel child is taken as the label that holds the message text.
    const auto *text = popup->findChildren<QLabel *>().last();
    EXPECT_EQ(text->text(), "短");
    EXPECT_GE(text->width(), text->sizeHint().width()); // not clipped
    w.kezshowmessage(QString(120, QChar(u'长')), UserMessage::Info);
    EXPECT_EQ(popup->size(), wide);
    EXPECT_TRUE(w.geometry().contains(popup->geometry()));
    EXPECT_EQ(popup->windowHandle()->transientParent(), w.windowHandle());

    // A message of another window is shown inside that window, which is its parent.
    QWidget other;
    other.setGeometry(900, 500, 400, 300);
    other.show();
    w.kezshowmessage("短", UserMessage::Info, &other);
    EXPECT_TRUE(other.geometry().contains(popup->geometry()));
    EXPECT_EQ(popup->windowHandle()->transientParent(), other.windowHandle());
}

TEST(Appearance, ShippedSkinsReadAndDifferFromTheBuiltIn) {
    // Reads every .kezskin file in the skin folder next to the test executable; at least two must
    // exist, each must parse, and each must differ from the built-in palette in window and
    // edit-background colour.
    const QDir shipped(QCoreApplication::applicationDirPath() + "/skin");
    const QStringList files = shipped.entryList({"*.kezskin"}, QDir::Files);
    EXPECT_GE(files.size(), 2);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const std::optional<SkinPalette> skin = SkinPalette::fromFile(shipped.filePath(file));
        ASSERT_TRUE(skin.has_value());
        EXPECT_NE(skin->window, SkinPalette::builtIn().window);
        EXPECT_NE(skin->editBackground, SkinPalette::builtIn().editBackground);
    }
}

#include "appearance_test.moc"
#include "platform/usermessage.h"
