// Tests of Tkezmainf: creation from the settings file, shutdown writes and the failure rule.
#include "apptestsupport.h"

#include "app/mainwindow.h"
#include "app/skinmanager.h"
#include "core/settingsfile.h"
#include "core/tabcaption.h"
#include "core/tablist.h"
#include "filelist/filelistview.h"
#include "navigation/addressbox.h"
#include "platform/shellitem.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

// Decodes the bytes as UTF-8 and splits them on '\n', dropping empty pieces, so a trailing newline
// or a blank line does not change the comparison.
QStringList settingsLines(const QByteArray &file) {
    QStringList lines = QString::fromUtf8(file).split('\n', Qt::SkipEmptyParts);
    return lines;
}

// Precondition: the window has a QAction with this object name; the result of findChild is used
// without a null check.
bool isChecked(const Tkezmainf &w, const char *name) {
    return w.findChild<QAction *>(name)->isChecked();
}

} // namespace

TEST(MainWindow, FirstStartWithNoFilesUsesDefaultsAndWritesItsKeysAtClose) {
    TempFolder dir;
    {
        // Built on an empty folder with no command-line arguments, so every value below is a
        // default.
        Tkezmainf w(dir.path());
        // The program directory is reported with a trailing '/' appended to the folder path.
        EXPECT_EQ(w.programDirectory(), dir.path() + '/');
        EXPECT_EQ(mainWindow(), &w);
        EXPECT_EQ(w.windowTitle(), "星舟文件工坊 V1.0");
        // shownTitle is checked as well as windowTitle, so the displayed title is the program name
        // alone.
        EXPECT_EQ(shownTitle(w), "星舟文件工坊 V1.0"); // the name once, nothing appended
        const auto *tray = w.findChild<QSystemTrayIcon *>("keztrayicon");
        // The tooltip starts with the name followed by '\r' and holds no '\n', so its lines are
        // separated by carriage returns only.
        EXPECT_TRUE(tray->toolTip().startsWith("星舟文件工坊 V1.0\r"));
        EXPECT_FALSE(tray->toolTip().contains('\n'));
        EXPECT_FALSE(tray->icon().isNull());
        EXPECT_TRUE(isChecked(w, "kezmenushowhide"));
        EXPECT_TRUE(w.listShowsHidden());
        EXPECT_FALSE(isChecked(w, "kezmenushowfoldertree"));
        EXPECT_FALSE(w.isFolderTreeVisible());
        // The view menu's item shows and hides the pane.
        w.findChild<QAction *>("kezmenushowfoldertree")->trigger();
        EXPECT_TRUE(w.isFolderTreeVisible());
        w.findChild<QAction *>("kezmenushowfoldertree")->trigger();
        EXPECT_FALSE(w.isFolderTreeVisible());
        w.findChild<QAction *>("kezmenushowhide")->trigger();
        EXPECT_FALSE(w.listShowsHidden());
        w.findChild<QAction *>("kezmenushowhide")->trigger();
        EXPECT_TRUE(w.listShowsHidden());
        // The handler option starts unchecked; it is stored later as 是否设为默认管理器=0.
        EXPECT_FALSE(isChecked(w, "kezmenuregmypc"));
        EXPECT_EQ(w.viewCode(), 6);
        EXPECT_EQ(w.skin()->skinName(), "炫丽(内置)");
        // The expected path keeps the doubled slash, so the comparison is on the exact string and
        // not a normalised path.
        EXPECT_EQ(w.skin()->skinDirectory(), dir.path() + "//skin");
        // Only the range 1..360 is checked, because the test does not fix the exact offset.
        EXPECT_GE(w.skin()->hueOffset(), 1);
        EXPECT_LE(w.skin()->hueOffset(), 360);
        EXPECT_TRUE(w.tabCaptions().isEmpty());
        EXPECT_EQ(w.tabList()->count(), 0u);
        EXPECT_FALSE(QFile::exists(dir.file("tabfile.kez"))); // reading creates nothing

        // A successful close returns true and releases the settings file and the tab list, so both
        // accessors then return null.
        EXPECT_TRUE(w.close());
        EXPECT_EQ(w.settingsFile(), nullptr);
        EXPECT_EQ(w.tabList(), nullptr);
    }
    // Once the window is gone the settings file holds exactly one section header and six keys, in
    // this order, all at their default values.
    EXPECT_EQ(settingsLines(dir.read("tabfile.kez")),
              (QStringList{"[设置]", "显示隐藏文件=1", "显示文件夹树=0", "皮肤名称=炫丽(内置)",
                           "浏览方式=6", "是否设为默认管理器=0", "文件夹树宽度=221"}));
    // Closing also creates the recent-folders file, even though nothing was browsed.
    EXPECT_TRUE(QFile::exists(dir.file("kezmru.kez")));
}

TEST(MainWindow, PreparedSettingsRestoreTabsInOrderAndOptions) {
    TempFolder dir;
    QDir(dir.path()).mkpath("Music");
    QDir(dir.path()).mkpath("arg folder");
    const QString music = dir.file("Music");
    struct Case {
        const char *name;
        QByteArray settings;
        QStringList arguments;
        QString expectedRoot;
        int expectedViewCode;
        bool tree, hidden, handler;
    };
    // Four tab entries: Music points at a real folder, Gone at a missing one, "/" is a caption of
    // its own, and "music" differs from "Music" only in case.
    const QByteArray tabs =
        "[标签]\nMusic=" + music.toUtf8() + "\nGone=/no/such/folder\n/=/\nmusic=/tmp\n";
    const Case cases[] = {
        {"options set, handler off still takes the argument",
         tabs + "[设置]\n显示隐藏文件=0\n显示文件夹树=1\n浏览方式=3\n皮肤名称=没有\n",
         {dir.file("arg folder")},
         dir.file("arg folder"),
         3,
         true,
         false,
         false},
        {"tabs only, view code 9", "[设置]\n浏览方式=9\n" + tabs, {}, music, 6, false, true, false},
        {"handler on takes the argument",
         tabs + "[设置]\n是否设为默认管理器=0x1\n浏览方式=0\n",
         {dir.file("arg folder")},
         dir.file("arg folder"),
         6,
         false,
         true,
         true},
        {"handler on, argument missing",
         tabs + "[设置]\n是否设为默认管理器=1\n",
         {"/no/such"},
         music,
         6,
         false,
         true,
         true},
        {"missing first tab folder",
         "[标签]\nGone=/no/such/folder\nMusic=" + music.toUtf8() + "\n",
         {},
         QString(),
         6,
         false,
         true,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("tabfile.kez", c.settings);
        Tkezmainf w(dir.path(), c.arguments);
        // This case's settings hold only two tabs and list the missing folder first.
        if (QByteArray(c.name) == "missing first tab folder") {
            EXPECT_EQ(w.tabCaptions(), (QStringList{"Gone", "Music"}));
        } else {
            // Captions keep the file's order and are all kept, including the missing folder and
            // the one that differs only in case.
            EXPECT_EQ(w.tabCaptions(), (QStringList{"Music", "Gone", "/", "music"}));
            ASSERT_EQ(w.tabList()->count(), 4u);
            // A lookup by "MUSIC" returns the first entry's path, not "/tmp", so matching ignores
            // case and the earliest matching caption wins.
            EXPECT_EQ(w.tabList()->valueOf("MUSIC"), music.toStdString());
        }
        // The root is the argument folder when it exists, whatever the handler option says.
        // Otherwise it is the first tab's folder, and it is empty when that folder is missing; the
        // later Music tab is not tried.
        EXPECT_EQ(w.listRootPath(), c.expectedRoot);
        // View code 3 is kept, while 9 and 0 both come out as 6.
        EXPECT_EQ(w.viewCode(), c.expectedViewCode);
        EXPECT_EQ(isChecked(w, "kezmenushowfoldertree"), c.tree);
        EXPECT_EQ(w.isFolderTreeVisible(), c.tree);
        EXPECT_EQ(isChecked(w, "kezmenushowhide"), c.hidden);
        EXPECT_EQ(w.listShowsHidden(), c.hidden);
        EXPECT_EQ(isChecked(w, "kezmenuregmypc"), c.handler);
        // The unknown skin name "没有" and an absent skin name both end at the default skin.
        EXPECT_EQ(w.skin()->skinName(), "炫丽(内置)");
        ASSERT_TRUE(w.close());
        // The file is read back from disk after the close, using its native byte path.
        const SettingsFile written(QFile::encodeName(dir.file("tabfile.kez")).toStdString());
        EXPECT_EQ(written.readInteger("设置", "浏览方式", -1), c.expectedViewCode);
        EXPECT_EQ(written.readBool("设置", "显示文件夹树", !c.tree), c.tree);
        // Tabs are not rewritten at shutdown.
        EXPECT_EQ(written.sectionKeys("标签").size(), c.settings.count("\n/") ? 4u : 2u);
    }
}

// The tree pane takes its saved width, the user drags the splitter, and the new width is saved;
// hiding the pane keeps it, a damaged width is brought within bounds.
TEST(MainWindow, FolderTreeWidthIsDraggedAndKept) {
    TempFolder dir;
    // The pane starts visible with a saved width of 300.
    dir.write("tabfile.kez", "[设置]\n显示文件夹树=1\n文件夹树宽度=300\n");
    {
        Tkezmainf w(dir.path());
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        auto *pane = w.findChild<QWidget *>("kezpagecontrol");
        // The saved width is applied only once the window is laid out after show, so the test
        // polls for it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane->width() == 300; }, 5000)) << pane->width();
        // handle(1) is the grip between the splitter's first and second widgets. Dragging it 80 px
        // to the right turns the 300 px pane into 380 px.
        QWidget *handle = w.findChild<QSplitter *>("kezbodysplitter")->handle(1);
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(80, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(80, 0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane->width() == 380; }, 5000)) << pane->width();
        w.findChild<QAction *>("kezmenushowfoldertree")->trigger(); // hidden: the width is kept
        EXPECT_FALSE(w.isFolderTreeVisible());
        ASSERT_TRUE(w.close());
    }
    EXPECT_EQ(SettingsFile(QFile::encodeName(dir.file("tabfile.kez")).toStdString())
                  .readInteger("设置", "文件夹树宽度", -1),
              380);
    // A width far out of range is brought down to 1600 on reading.
    dir.write("tabfile.kez", "[设置]\n显示文件夹树=1\n文件夹树宽度=99999\n");
    Tkezmainf w(dir.path());
    EXPECT_EQ(w.folderTreeWidth(), 1600);
    ASSERT_TRUE(w.close());
}

TEST(MainWindow, FirstTabOnAFolderNamedInALegacyEncodingOpensAtStart) {
    TempFolder dir;
    const QByteArray name = "\xd7\xca\xc1\xcf"; // "资料" in GBK
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
    ASSERT_EQ(::mkdir(path.constData(), 0755), 0);
    // Both the raw caption bytes and the raw path bytes go through TabCaption::encode, so the file
    // holds them in that encoded form.
    const std::string entry =
        TabCaption::encode(name.toStdString()) + '=' + TabCaption::encode(path.toStdString());
    dir.write("tabfile.kez", "[标签]\n" + QByteArray::fromStdString(entry) + '\n');
    {
        Tkezmainf w(dir.path());
        // The caption is shown decoded, with the encoding named in brackets after it.
        EXPECT_EQ(w.tabCaptions(), QStringList{"资料 [GB18030]"});
        // The list opens the folder under its original bytes, not under a re-encoded name.
        EXPECT_EQ(w.fileList()->rootFolder().nativePath(), path);
        ASSERT_TRUE(w.close());
    }
    ::rmdir(path.constData()); // QTemporaryDir removes by decoded names, which miss this one
}

TEST(MainWindow, FailedShutdownWriteKeepsWindowOpenAndWritesNothingAfterIt) {
    struct Case {
        const char *name;
        const char *blocked;     // made a folder, so writing it fails for every user
        QStringList keysWritten; // keys of 设置 after the failed close
    };
    const Case cases[] = {
        {"settings file", "tabfile.kez", {}},
        {"recent folders", "kezmru.kez", {"显示隐藏文件", "显示文件夹树", "皮肤名称"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        Tkezmainf w(dir.path());
        // The folder is created after the window has read its files, so only the shutdown write
        // meets it.
        QDir(dir.path()).mkdir(c.blocked); // appears while the window runs
        QStringList errors;
        w.setErrorReporter([&errors](const QString &text) { errors << text; });
        w.show();
        // A failed close returns false and leaves the window shown.
        EXPECT_FALSE(w.close());
        EXPECT_TRUE(w.isVisible());
        // Exactly one error is reported, naming the full path that could not be written.
        EXPECT_EQ(errors, QStringList{"Unable to write to " + dir.file(c.blocked)});
        ASSERT_NE(w.settingsFile(), nullptr); // still usable: later steps did not run
        ASSERT_NE(w.tabList(), nullptr);
        QStringList keys;
        for (const std::string &k : w.settingsFile()->sectionKeys("设置"))
            keys << QString::fromStdString(k);
        // The in-memory keys show how far shutdown got: none were set when the settings file was
        // blocked, and the first three were set when the recent-folders file was blocked.
        EXPECT_EQ(keys, c.keysWritten);
        if (QByteArray(c.blocked) == "tabfile.kez") {
            // A failure on the settings file stops shutdown before the recent-folders file is
            // written.
            EXPECT_FALSE(QFile::exists(dir.file("kezmru.kez")));
        }

        // Once the obstacle is gone the next close completes.
        QDir(dir.path()).rmdir(c.blocked);
        // The retry succeeds without adding a second error, and it writes the recent-folders file.
        EXPECT_TRUE(w.close());
        EXPECT_EQ(errors.size(), 1);
        EXPECT_TRUE(QFile::exists(dir.file("kezmru.kez")));
    }
}

TEST(MainWindow, ReadOnlySettingsFileAbandonsCloseAndStaysUnchanged) {
    TempFolder dir;
    const QByteArray before = "[设置]\n浏览方式=4\n";
    // 0444 makes the file read-only, so the settings file itself is the first write to fail.
    dir.write("tabfile.kez", before);
    ::chmod(QFile::encodeName(dir.file("tabfile.kez")).constData(), 0444);
    Tkezmainf w(dir.path());
    EXPECT_EQ(w.viewCode(), 4);
    QStringList errors;
    w.setErrorReporter([&errors](const QString &text) { errors << text; });
    EXPECT_FALSE(w.close());
    EXPECT_EQ(errors, QStringList{"Unable to write to " + dir.file("tabfile.kez")});
    // The failed close leaves the file byte for byte as it was.
    EXPECT_EQ(dir.read("tabfile.kez"), before);
    EXPECT_FALSE(QFile::exists(dir.file("kezmru.kez")));
}

TEST(MainWindow, StateFileThatCannotBeReadIsReportedKeptAndDoesNotBlockTheClose) {
    struct Case {
        const char *name;
        const char *file;
        std::function<void(const QString &)> make;
        const char *reason;
    };
    // 9 << 20 bytes of padding push the file past the 8 MB limit named in the expected reason,
    // even though its first lines are valid settings.
    const QByteArray big = "[设置]\n浏览方式=4\n" + QByteArray(9 << 20, 'x');
    const Case cases[] = {
        {"settings fifo", "tabfile.kez",
         [](const QString &p) { ::mkfifo(QFile::encodeName(p).constData(), 0644); },
         "它不是普通文件"},
        {"settings folder", "tabfile.kez", [](const QString &p) { QDir().mkdir(p); },
         "它不是普通文件"},
        {"settings too large", "tabfile.kez",
         [&big](const QString &p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write(big);
         },
         "文件大于 8 MB"},
        {"recent folders fifo", "kezmru.kez",
         [](const QString &p) { ::mkfifo(QFile::encodeName(p).constData(), 0644); },
         "它不是普通文件"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const QString path = dir.file(c.file);
        c.make(path);
        // Type, size and modification time are recorded before the window starts, so the checks
        // after the close prove the file was not touched.
        const QFileInfo before(path);
        Tkezmainf w(dir.path());
        // The content is ignored, so even the oversized file with 浏览方式=4 gives the default 6.
        EXPECT_EQ(w.viewCode(), 6);
        QElapsedTimer shown;
        shown.start();
        // The balloon arrives through the event loop. Events are pumped for up to 5 s until its
        // serial leaves 0.
        while (w.lastBalloon().serial == 0 && shown.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(w.lastBalloon().text,
                  QStringLiteral("无法读取“%1”：%2。本次使用默认设置，不会改写这个文件。")
                      .arg(path, QString::fromUtf8(c.reason)));
        EXPECT_EQ(w.lastBalloon().kind, 3);
        QStringList errors;
        w.setErrorReporter([&errors](const QString &text) { errors << text; });
        // A file that could not be read is neither rewritten nor reported at close, so the close
        // succeeds with no errors.
        EXPECT_TRUE(w.close());
        EXPECT_TRUE(errors.isEmpty());
        const QFileInfo after(path);
        EXPECT_EQ(after.isFile(), before.isFile());
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(after.lastModified(), before.lastModified());
    }
}

TEST(MainWindow, Utf16SettingsWithUndecodableBytesStillCloseAndKeepThem) {
    TempFolder dir;
    // FF FE is the little-endian UTF-16 byte-order mark. The text follows as its raw UTF-16 code
    // units.
    QByteArray utf16("\xFF\xFE", 2);
    const QString text = QStringLiteral("[设置]\r\n浏览方式=4\r\n");
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    // The single extra byte makes the length odd, so it cannot form a whole UTF-16 unit.
    utf16.append("z"); // odd length
    dir.write("tabfile.kez", utf16);
    Tkezmainf w(dir.path());
    EXPECT_EQ(w.viewCode(), 4);
    // No balloon: the file counts as readable despite the stray byte.
    EXPECT_EQ(w.lastBalloon().serial, 0);
    EXPECT_TRUE(w.close());
    const QByteArray after = dir.read("tabfile.kez");
    // After the rewrite the file still begins with the original content, minus the last byte, and
    // still ends with that byte.
    EXPECT_TRUE(after.startsWith(utf16.left(utf16.size() - 1)));
    EXPECT_TRUE(after.endsWith('z'));
    // Six keys: the existing 浏览方式 plus the five other shutdown keys.
    EXPECT_EQ(SettingsFile(QFile::encodeName(dir.file("tabfile.kez")).toStdString())
                  .sectionKeys("设置")
                  .size(),
              6u);
}

TEST(MainWindow, TemporariesOfAKilledWriteAreRemovedAtStart) {
    TempFolder dir;
    dir.write("tabfile.kez", "[设置]\n浏览方式=4\n");
    // Each name is a state file's name plus a suffix, as a killed write would leave behind.
    for (const char *name : {"tabfile.kez.Ab12Cd", "kezmru.kez.tmp", "kezmru.kez.q9W8e7"})
        dir.write(name, "partial");
    Tkezmainf w(dir.path());
    // Only the real settings file survives the start, and it is still read normally.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"tabfile.kez"});
    EXPECT_EQ(w.viewCode(), 4);
}

TEST(MainWindow, TrayExitSavesLikeClosingEvenWhileHidden) {
    TempFolder dir;
    Tkezmainf w(dir.path());
    w.show();
    w.hide(); // hidden to the tray
    // The tray's exit action runs the same shutdown while the window is hidden: the settings file
    // is released and all six keys are written.
    w.findChild<QAction *>("N8")->trigger();
    EXPECT_EQ(w.settingsFile(), nullptr);
    EXPECT_EQ(SettingsFile(QFile::encodeName(dir.file("tabfile.kez")).toStdString())
                  .sectionKeys("设置")
                  .size(),
              6u);
}

TEST(MainWindow, CommandLinePathOpensWhateverTheHandlerOption) {
    TempFolder dir;
    QDir(dir.path()).mkpath("Music");
    // A folder whose name is raw bytes that are not valid UTF-8.
    const QByteArray legacy = QFile::encodeName(dir.path()) + "/\xd7\xca\xc1\xcf"; // GBK name
    ASSERT_EQ(::mkdir(legacy.constData(), 0755), 0);
    dir.write("song.ogg", "x");
    const QByteArray music = QFile::encodeName(dir.file("Music"));
    struct Case {
        const char *name;
        QString argument;
        QByteArray expectedRoot, expectedSelected;
        bool balloon;
    };
    const Case cases[] = {
        {"file URL with percent-encoded bytes",
         "file://" + QString::fromLatin1(QUrl::toPercentEncoding(legacy, "/")),
         legacy,
         {},
         false},
        {"a file opens its folder, selected", dir.file("song.ogg"), QFile::encodeName(dir.path()),
         QFile::encodeName(dir.file("song.ogg")), false},
        {"missing path keeps the saved tab", dir.file("gone"), music, {}, true},
        {"URL with a NUL is refused", "file:///tmp%00/x", music, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The handler option is off in every case, yet the path argument is still used.
        dir.write("tabfile.kez", "[标签]\nMusic=" + music + "\n[设置]\n是否设为默认管理器=0\n");
        // An option-like argument comes before the path and is passed over.
        Tkezmainf w(dir.path(), {"--some-option", c.argument});
        // The serial is taken before the event loop runs, so a balloon raised during the open is
        // seen as new.
        const int serial = w.lastBalloon().serial;
        // Opening finishes asynchronously, so the root is polled.
        QTRY_COMPARE(w.fileList()->rootFolder().nativePath(), c.expectedRoot);
        if (!c.expectedSelected.isEmpty()) {
            QTRY_COMPARE(w.fileList()->selectedItems().size(), 1);
            EXPECT_EQ(w.fileList()->selectedItems().first().nativePath(), c.expectedSelected);
        }
        if (c.balloon) {
            // A missing path and a URL containing a NUL both raise a new 找不到此位置 balloon and keep
            // the saved tab.
            QTRY_VERIFY(w.lastBalloon().serial > serial);
            EXPECT_TRUE(w.lastBalloon().text.startsWith("找不到此位置"));
        }
        ASSERT_TRUE(w.close());
    }
    ::rmdir(legacy.constData()); // QTemporaryDir removes by decoded names, which miss this one
}

TEST(MainWindow, TypedAddressOpensAFolderOrAFileAndAMissingOneStaysWithABalloon) {
    TempFolder dir;
    QDir(dir.path()).mkpath("sub");
    dir.write("sub/note.txt", "x");
    Tkezmainf w(dir.path(), {dir.path()});
    w.show();
    QTRY_VERIFY(w.isActiveWindow());
    AddressBox *box = w.addressBox();
    QLineEdit *edit = box->pathEdit();

    // F4 starts editing with the whole current path selected.
    QTest::keyClick(&w, Qt::Key_F4);
    ASSERT_TRUE(box->isEditing());
    EXPECT_EQ(edit->selectedText(), dir.path());

    const int serial = w.lastBalloon().serial;
    edit->setText(dir.file("nothing here"));
    QTest::keyClick(edit, Qt::Key_Return);
    // A missing path raises exactly one balloon, stays in editing mode and keeps the list where it
    // was.
    EXPECT_EQ(w.lastBalloon().serial, serial + 1);
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(w.listRootPath(), dir.path());

    // A file path opens its parent folder, selects the file and ends editing.
    edit->setText(dir.file("sub/note.txt"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(box->isEditing());
    QTRY_COMPARE(w.listRootPath(), dir.file("sub"));
    QTRY_COMPARE(w.fileList()->selectedItems().size(), 1);
    EXPECT_EQ(w.fileList()->selectedItems().first().nativePath(),
              QFile::encodeName(dir.file("sub/note.txt")));

    // Alt+D also starts editing the address.
    QTest::keyClick(&w, Qt::Key_D, Qt::AltModifier);
    ASSERT_TRUE(box->isEditing());
    edit->setText(dir.path());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(box->isEditing());
    QTRY_COMPARE(w.listRootPath(), dir.path());
    ASSERT_TRUE(w.close());
}
