// Tests of the desktop-facing helpers: shown names, the extension setting, the default
// folder opener registration and the program folder.
#include "platformfixture.h"

#include "platform/displayname.h"
#include "platform/extensionsetting.h"
#include "platform/folderhandler.h"
#include "platform/programfolder.h"
#include "platform/shellitem.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Returns the file's bytes, or the marker "<missing>" when it cannot be opened, so a comparison
// with expected contents fails with a readable value instead of matching an empty array.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Parent folders are created first, so tests can write into config or data folders that do not
// exist yet. ASSERT_TRUE in a void helper returns only from this helper, so the calling test goes
// on after a failed open.
void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Valid UTF-8 passes through unchanged. Control characters become visible symbols or \xNN escapes.
// Bytes that decode cleanly as GB18030 get a "[GB18030]" tag, and anything else is escaped byte by
// byte with the "[非UTF-8]" tag.
TEST(DisplayName, DecodesShowsControlsAndMarksForeignBytes) {
    struct Case {
        QByteArray bytes;
        QString shown;
    };
    // The DEL case shows that tab gets an arrow while 0x7F is escaped. The case with a newline
    // after GB18030 bytes shows that the GB18030 reading is dropped when it would hold a control
    // byte, so the whole name is escaped instead.
    const Case cases[] = {
        {"plain.txt", "plain.txt"},
        {"中文.txt", "中文.txt"},
        {"two\nlines", "two↵lines"},
        {"tab\tand\x7f", "tab→and\\x7F"},
        {"\xd6\xd0\xce\xc4.txt", "中文.txt [GB18030]"}, // GBK / GB18030
        {"a\xff\xfe"
         "b",
         "a\\xFF\\xFEb [非UTF-8]"},                // not GB18030 either
        {"\xd6\xd0\x0a", "\\xD6\\xD0↵ [非UTF-8]"}, // GB18030 with a control byte
        {"ok-\x80", "ok-\\x80 [非UTF-8]"},         // lone byte, neither
    };
    for (const Case &c : cases) {
        // The raw input bytes are traced, so a failing case names its own input.
        SCOPED_TRACE(c.bytes.toStdString());
        EXPECT_EQ(DisplayName::fromBytes(c.bytes), c.shown);
    }
}

// Each component is judged on its own: in one path, one component is tagged GB18030 and the next
// is escaped as not UTF-8, while the slashes stay as they are.
TEST(DisplayName, PathsDecodeComponentByComponent) {
    EXPECT_EQ(DisplayName::fromPath("/home/用户/a b"), "/home/用户/a b");
    EXPECT_EQ(DisplayName::fromPath("/mnt/\xd6\xd0\xce\xc4/x\xff"),
              "/mnt/中文 [GB18030]/x\\xFF [非UTF-8]");
}

// With hiding on, only the last suffix of a file is dropped, so "report.final.txt" keeps
// "report.final". Names starting with a dot, names without a dot and folders with a dot in their
// name are shown whole, and the GB18030 tag follows the shortened stem.
TEST(DisplayName, HiddenExtensionsLeaveFoldersAndDotNames) {
    TempTree tree;
    tree.file("report.final.txt");
    tree.file(".bashrc");
    tree.file("README");
    tree.file("\xd6\xd0\xce\xc4.txt");
    tree.folder("photos.2024");
    // setHideExtensions is a static switch that affects every item made after it. The test turns
    // it off again at the end so later tests see full names.
    ShellItem::setHideExtensions(true);
    EXPECT_EQ(ShellItem::fromPath(tree.path("report.final.txt")).displayName(), "report.final");
    EXPECT_EQ(ShellItem::fromPath(tree.path(".bashrc")).displayName(), ".bashrc");
    EXPECT_EQ(ShellItem::fromPath(tree.path("README")).displayName(), "README");
    EXPECT_EQ(ShellItem::fromPath(tree.path("\xd6\xd0\xce\xc4.txt")).displayName(),
              "中文 [GB18030]");
    EXPECT_EQ(ShellItem::fromPath(tree.path("photos.2024")).displayName(), "photos.2024");
    ShellItem::setHideExtensions(false);
    EXPECT_EQ(ShellItem::fromPath(tree.path("report.final.txt")).displayName(), "report.final.txt");
}

// The path lies under folders that do not exist yet, so setHidesExtensions has to create them. A
// missing file, a value other than 1 and binary junk all read as extensions shown.
TEST(ExtensionSetting, WrittenReadBackAndSafeDefaults) {
    TempTree tree;
    const QString path = QString::fromUtf8(tree.path("config/xingzhou/shell.ini"));
    EXPECT_FALSE(ExtensionSetting::hidesExtensions(path)); // missing file: shown
    ASSERT_TRUE(ExtensionSetting::setHidesExtensions(true, path));
    EXPECT_TRUE(ExtensionSetting::hidesExtensions(path));
    // The exact bytes are compared, so changing the group name, the key name or the trailing
    // newline breaks this check.
    EXPECT_EQ(readFile(path), "[Advanced]\nHideFileExt=1\n");
    ASSERT_TRUE(ExtensionSetting::setHidesExtensions(false, path));
    EXPECT_FALSE(ExtensionSetting::hidesExtensions(path));

    // The length 10 is passed so the leading NUL byte is kept: three bytes plus the seven of
    // "garbage".
    for (const QByteArray &garbled :
         {QByteArray("[Advanced]\nHideFileExt=yes\n"), QByteArray("\x00\xff\x13garbage", 10)}) {
        writeFile(path, garbled);
        EXPECT_FALSE(ExtensionSetting::hidesExtensions(path));
    }
    // A folder where the file should be: the write fails quietly.
    QFile::remove(path);
    // With a folder at the file's path, opening for writing fails, and setHidesExtensions returns
    // false and leaves the folder in place.
    QDir().mkpath(path);
    EXPECT_FALSE(ExtensionSetting::setHidesExtensions(true, path));
}

// Members are built in declaration order, so the temporary tree exists before places reads its
// paths, and places is filled before handler is built from it. Each test therefore writes
// mimeapps.list and the entry file inside its own fresh tree.
class FolderHandlerTest : public ::testing::Test {
protected:
    TempTree tree;
    FolderHandler::Places places{QString::fromUtf8(tree.path("config")),
                                 QString::fromUtf8(tree.path("data"))};
    FolderHandler handler{places};
    QString mimeApps() const { return places.configHome + "/mimeapps.list"; }
    // The program path holds a space and non-ASCII text, so the quoting of the Exec line is
    // checked.
    bool registerUs() const {
        return handler.registerHandler("星舟文件工坊", "用星舟文件工坊打开",
                                       "/opt/星舟 app/xingzhou");
    }
};

// Only the inode/directory line in [Default Applications] may change. The CRLF endings, the
// comment, the Added Associations line for the same type and the other types must stay byte for
// byte. The replaced value is saved in the entry as X-OldDefaultValue, and unregistering writes it
// back.
TEST_F(FolderHandlerTest, OtherDefaultReplacedAndWrittenBackWithOtherLinesKept) {
    const QByteArray before = "# my associations\r\n"
                              "[Added Associations]\r\n"
                              "inode/directory=other.desktop;\r\n"
                              "\r\n"
                              "[Default Applications]\r\n"
                              "text/plain=editor.desktop\r\n"
                              "inode/directory=nautilus-like.desktop;\r\n"
                              "image/png=viewer.desktop\r\n";
    writeFile(mimeApps(), before);
    ASSERT_TRUE(registerUs());
    EXPECT_EQ(handler.currentDefault(), FolderHandler::kEntryId);
    QByteArray expected = before;
    expected.replace("inode/directory=nautilus-like.desktop;",
                     "inode/directory=xingzhou-folder-handler.desktop;");
    EXPECT_EQ(readFile(mimeApps()), expected);
    const QByteArray entry = readFile(handler.entryPath());
    EXPECT_TRUE(entry.contains("X-OldDefaultValue=nautilus-like.desktop\n"));
    EXPECT_TRUE(entry.contains("Exec=\"/opt/星舟 app/xingzhou\" %f\n"));
    EXPECT_TRUE(entry.contains("MimeType=inode/directory;\n"));
    EXPECT_TRUE(entry.contains("NoDisplay=true\n")); // the menu shows the packaged entry

    // Registering twice keeps the first backup: ours never becomes the previous default.
    ASSERT_TRUE(registerUs());
    // After a second registration, the backup still names the earlier default and not the
    // handler's own entry id, so unregistering cannot restore itself as the default.
    EXPECT_TRUE(
        readFile(handler.entryPath()).contains("X-OldDefaultValue=nautilus-like.desktop\n"));

    // Unregistering deletes the entry and puts back the saved value exactly as it was, trailing
    // semicolon included.
    ASSERT_TRUE(handler.unregisterHandler());
    EXPECT_FALSE(QFile::exists(handler.entryPath()));
    expected.replace("inode/directory=xingzhou-folder-handler.desktop;",
                     "inode/directory=nautilus-like.desktop;");
    EXPECT_EQ(readFile(mimeApps()), expected);

    // Unregistering when nothing is registered changes nothing.
    ASSERT_TRUE(handler.unregisterHandler());
    EXPECT_EQ(readFile(mimeApps()), expected);
}

// With no mimeapps.list and no config folder, registering creates both. Unregistering with nothing
// saved removes only the line and leaves the group header behind.
TEST_F(FolderHandlerTest, NoPreviousDefaultAndRecoveryFromHalfRegistration) {
    ASSERT_TRUE(registerUs()); // no mimeapps.list, no config folder yet
    EXPECT_EQ(readFile(mimeApps()),
              "[Default Applications]\ninode/directory=xingzhou-folder-handler.desktop;\n");
    ASSERT_TRUE(handler.unregisterHandler());
    EXPECT_EQ(readFile(mimeApps()), "[Default Applications]\n");

    // A registration stopped after the entry: the default is untouched, unregistering
    // removes the entry and leaves the default alone.
    writeFile(mimeApps(), "[Default Applications]\ninode/directory=files.desktop\n");
    // The default still names files.desktop and not the handler's entry id. The restored file
    // keeps its line without a semicolon, which shows that it was left as written and not
    // rewritten from the backup.
    writeFile(handler.entryPath(), "[Desktop Entry]\nX-OldDefaultValue=files.desktop\n"
                                   "X-Xingzhou-Folder-Handler=true\n");
    ASSERT_TRUE(handler.unregisterHandler());
    EXPECT_EQ(readFile(mimeApps()), "[Default Applications]\ninode/directory=files.desktop\n");
    EXPECT_FALSE(QFile::exists(handler.entryPath()));

    // A default the user chose after registering survives unregistering.
    ASSERT_TRUE(registerUs());
    // The user changes the default after registering. The test expects unregistering to leave that
    // choice alone, since the default no longer names the handler's entry.
    writeFile(mimeApps(), "[Default Applications]\ninode/directory=chosen.desktop\n");
    ASSERT_TRUE(handler.unregisterHandler());
    EXPECT_EQ(handler.currentDefault(), "chosen.desktop");
}

// Earlier versions registered as xingzhou.desktop, hiding the packaged menu entry of that name:
// such an entry moves to the entry of its own at start or at the first unregistering.
TEST_F(FolderHandlerTest, EarlierRegistrationMovesToItsOwnEntry) {
    // Unlike the files in EntriesTheUserWroteStay, this one has exactly these keys and no others,
    // including the X-OldDefaultValue backup.
    const QByteArray earlier = "[Desktop Entry]\nType=Application\nName=星舟文件工坊\n"
                               "Comment=用星舟文件工坊打开\nIcon=xingzhou\n"
                               "Exec=\"/opt/星舟 app/xingzhou\" %f\nTerminal=false\n"
                               "Categories=System;FileTools;FileManager;\n"
                               "MimeType=inode/directory;\nX-OldDefaultValue=files.desktop\n";
    const QString earlierPath = handler.earlierEntryPath();
    // Both paths are run: moving first and then unregistering, or unregistering at once. Each ends
    // with both entry files gone and the backed-up default restored in the semicolon form of the
    // line it replaced.
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "at start" : "at unregistering");
        writeFile(earlierPath, earlier);
        writeFile(mimeApps(), "[Default Applications]\ninode/directory=xingzhou.desktop;\n");
        if (atStart) {
            // Moving deletes the earlier file and points the default at kEntryId. The new entry
            // keeps Exec, Comment and the backup, and adds NoDisplay.
            ASSERT_TRUE(handler.moveEarlierRegistration());
            EXPECT_FALSE(QFile::exists(earlierPath));
            EXPECT_EQ(handler.currentDefault(), FolderHandler::kEntryId);
            const QByteArray moved = readFile(handler.entryPath());
            for (const char *line :
                 {"Exec=\"/opt/星舟 app/xingzhou\" %f\n", "X-OldDefaultValue=files.desktop\n",
                  "NoDisplay=true\n", "Comment=用星舟文件工坊打开\n"})
                EXPECT_TRUE(moved.contains(line)) << line;
        }
        ASSERT_TRUE(handler.unregisterHandler());
        EXPECT_FALSE(QFile::exists(earlierPath));
        EXPECT_FALSE(QFile::exists(handler.entryPath()));
        EXPECT_EQ(readFile(mimeApps()), "[Default Applications]\ninode/directory=files.desktop;\n");
    }
}

// Files of the user's under either name are never replaced, moved or removed.
TEST_F(FolderHandlerTest, EntriesTheUserWroteStay) {
    // packaged has GenericName and Keywords, and earlierWithMore has the shape of a registration
    // plus an extra Keywords line. For both, moving, registering and unregistering leave the file
    // byte for byte. The default returns to xingzhou.desktop, the value registering backed up.
    const QByteArray packaged = "[Desktop Entry]\nType=Application\nName=星舟文件工坊\n"
                                "GenericName=文件管理器\nExec=xingzhou %f\nIcon=xingzhou\n"
                                "MimeType=inode/directory;\nKeywords=文件;folder;\n";
    const QByteArray earlierWithMore = "[Desktop Entry]\nType=Application\nName=N\nComment=C\n"
                                       "Icon=xingzhou\nExec=x %f\nTerminal=false\n"
                                       "Categories=System;\nMimeType=inode/directory;\n"
                                       "X-OldDefaultValue=files.desktop\nKeywords=mine;\n";
    for (const QByteArray &own : {packaged, earlierWithMore}) {
        writeFile(mimeApps(), "[Default Applications]\ninode/directory=xingzhou.desktop;\n");
        writeFile(handler.earlierEntryPath(), own);
        ASSERT_TRUE(handler.moveEarlierRegistration());
        ASSERT_TRUE(registerUs());
        ASSERT_TRUE(handler.unregisterHandler());
        EXPECT_EQ(readFile(handler.earlierEntryPath()), own);
        // The user's own default, the packaged entry, came back.
        EXPECT_EQ(handler.currentDefault(), "xingzhou.desktop");
    }
    // A file of the user's holding our entry's name is not overwritten nor removed.
    const QByteArray mine = "[Desktop Entry]\nType=Application\nName=Mine\nExec=mine %f\n";
    writeFile(handler.entryPath(), mine);
    // Registering refuses a file at entryPath with contents it did not write and returns false.
    // Unregistering still succeeds but keeps both that file and the default.
    EXPECT_FALSE(registerUs());
    EXPECT_TRUE(handler.unregisterHandler());
    EXPECT_EQ(readFile(handler.entryPath()), mine);
    EXPECT_EQ(handler.currentDefault(), "xingzhou.desktop");
}

// Root ignores permission bits, so the unreadable case cannot be built for root and the test is
// skipped.
TEST_F(FolderHandlerTest, UnreadableMimeAppsIsNotReplaced) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    writeFile(mimeApps(), "[Default Applications]\ninode/directory=files.desktop\n");
    // Write-only permission makes reading fail, and registration must then fail rather than write
    // a new file that would drop the lines it could not read.
    QFile::setPermissions(mimeApps(), QFile::WriteOwner);
    EXPECT_FALSE(registerUs());
    // Read permission is restored first so readFile can confirm that the bytes are unchanged.
    QFile::setPermissions(mimeApps(), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(readFile(mimeApps()), "[Default Applications]\ninode/directory=files.desktop\n");
}

// The desktop's own query tool agrees with what the registration wrote.
TEST_F(FolderHandlerTest, XdgMimeNamesOurEntryThenTheOldOne) {
    const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
    if (xdgMime.isEmpty())
        GTEST_SKIP() << "xdg-mime is not installed";
    writeFile(mimeApps(), "[Default Applications]\ninode/directory=files.desktop\n");
    // files.desktop has to exist under dataHome/applications for xdg-mime to report it as the
    // default.
    writeFile(places.dataHome + "/applications/files.desktop",
              "[Desktop Entry]\nType=Application\nName=Files\nExec=true %f\n"
              "MimeType=inode/directory;\n");
    // Every XDG search variable points into the tree, so the machine's own files play no part. The
    // desktop variables are removed so xdg-mime uses its generic mimeapps.list lookup. The
    // output's trailing newline is trimmed before comparing.
    auto query = [&] {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", places.configHome);
        env.insert("XDG_DATA_HOME", places.dataHome);
        env.insert("XDG_CONFIG_DIRS", places.configHome);
        env.insert("XDG_DATA_DIRS", places.dataHome);
        env.remove("XDG_CURRENT_DESKTOP");
        env.remove("DE");
        p.setProcessEnvironment(env);
        p.start(xdgMime, {"query", "default", "inode/directory"});
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    // The tool only names entries whose program exists.
    const QByteArray program = tree.file("xingzhou", "#!/bin/sh\n", 0755);
    ASSERT_TRUE(
        handler.registerHandler("星舟文件工坊", "用星舟文件工坊打开", QString::fromUtf8(program)));
    EXPECT_EQ(query(), FolderHandler::kEntryId);
    ASSERT_TRUE(handler.unregisterHandler());
    EXPECT_EQ(query(), "files.desktop");
}

TEST(ProgramFolder, WritableExecutableFolderElseConfigFolder) {
    TempTree tree;
    const QString exeDir = QString::fromUtf8(tree.folder("bin"));
    const QString config = QString::fromUtf8(tree.path("config"));
    // An existing writable folder that is not an installed layout is used as it is, with a
    // trailing slash added.
    EXPECT_EQ(ProgramFolder::locate(exeDir, config), exeDir + '/');
    const QString gone = QString::fromUtf8(tree.path("gone"));
    // When the executable's folder does not exist, locate falls back to config plus "/xingzhou/"
    // and creates that folder.
    EXPECT_EQ(ProgramFolder::locate(gone, config), config + "/xingzhou/");
    EXPECT_TRUE(QFileInfo(config + "/xingzhou").isDir());
    // An installed layout keeps the user's files out of its bin folder even when writable.
    const QString prefix = QString::fromUtf8(tree.folder("prefix"));
    // A bin folder beside share/xingzhou marks an installed layout, which sends the result to the
    // config folder even though bin is writable.
    tree.folder("prefix/bin");
    tree.folder("prefix/share");
    tree.folder("prefix/share/xingzhou");
    EXPECT_EQ(ProgramFolder::locate(prefix + "/bin", config), config + "/xingzhou/");
    if (geteuid() == 0)
        return; // root may write into a read-only folder
    ::chmod(QFile::encodeName(exeDir).constData(), 0555);
    EXPECT_EQ(ProgramFolder::locate(exeDir, config), config + "/xingzhou/");
    ::chmod(QFile::encodeName(exeDir).constData(), 0755);
}
