// Tests of Trash: reading other programs' trash entries, trashing, restoring, erasing.
#include "platformfixture.h"

#include "platform/displayname.h"
#include "platform/folderenumerator.h"
#include "platform/nativefile.h"
#include "platform/trash.h"

#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Reads at most 1 << 20 bytes (1 MiB) of the file.
QByteArray readAll(const QByteArray &path) {
    return NativeFile::read(path, 1 << 20);
}

// The real user id in decimal, as the volume trash folder names need it.
QByteArray uid() {
    return QByteArray::number(uint(getuid()));
}

// Only an entry with both a file under files/ and an info file under info/ is listed: the orphan
// info and the file without info are dropped.
TEST(Trash, ListsEntriesWrittenByOtherPrograms) {
    TempTree home;
    home.folder("Trash");
    home.folder("Trash/files");
    home.folder("Trash/info");
    home.file("Trash/files/foo bar.txt", "content");
    // The stored Path is percent-encoded; %20 comes back as a blank.
    home.file("Trash/info/foo bar.txt.trashinfo",
              "[Trash Info]\nPath=/home/u/foo%20bar.txt\nDeletionDate=2004-08-31T22:32:08\n");
    home.file("Trash/info/orphan.trashinfo", "[Trash Info]\nPath=/x/orphan\n");
    home.file("Trash/files/noinfo", "no info file");

    // A trash at the given home path with no volume tops to scan.
    Trash trash(home.path("Trash"), {});
    QList<ShellItem> items = trash.items();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].displayName(), QStringLiteral("foo bar.txt"));
    EXPECT_EQ(items[0].trashOriginalPath(), QByteArray("/home/u/foo bar.txt"));
    EXPECT_EQ(items[0].trashDeletionTime(), QDateTime(QDate(2004, 8, 31), QTime(22, 32, 8)));
    // 7 is the length of "content".
    EXPECT_EQ(items[0].size(), 7);
    EXPECT_EQ(items[0].parent(), ShellItem::trash());
}

TEST(Trash, EntriesWithRefusedPlacesAreListedMarkedAndNotRestored) {
    TempTree data;
    data.folder("Trash");
    data.folder("Trash/files");
    data.folder("Trash/info");
    data.file("Trash/files/up", "u");
    // A Path that climbs out with .. is kept as written and marked refused.
    data.file("Trash/info/up.trashinfo", "[Trash Info]\nPath=../../up\n");
    data.file("Trash/files/rel", "r");
    data.file("Trash/info/rel.trashinfo", "[Trash Info]\nPath=docs/rel\n");
    Trash trash(data.path("Trash"), {});
    QList<ShellItem> items = trash.items();
    ASSERT_EQ(items.size(), 2);
    // Sorting by display name fixes the order: "rel" before "up".
    std::sort(items.begin(), items.end(), [](const ShellItem &a, const ShellItem &b) {
        return a.displayName() < b.displayName();
    });
    // Relative places start at the folder holding the home trash.
    EXPECT_EQ(items[0].trashOriginalPath(), data.path("docs/rel"));
    EXPECT_FALSE(items[0].trashPathRefused());
    EXPECT_EQ(items[1].trashOriginalPath(), QByteArray("../../up"));
    EXPECT_TRUE(items[1].trashPathRefused());
    QString error;
    // Restoring a refused entry fails with a message, yet erasing it still succeeds.
    EXPECT_FALSE(trash.restore(items[1], &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(trash.erase(items[1], &error)) << error.toStdString();
}

TEST(Trash, VolumeTrashRulesForSharedAndOwnFolders) {
    TempTree top;
    // .Trash without the sticky bit must be ignored; .Trash-$uid is used.
    top.folder(".Trash");
    top.folder(".Trash/" + uid());
    top.folder(".Trash/" + uid() + "/files");
    top.folder(".Trash/" + uid() + "/info");
    top.file(".Trash/" + uid() + "/files/shared", "s");
    top.file(".Trash/" + uid() + "/info/shared.trashinfo", "[Trash Info]\nPath=a/shared\n");
    top.folder(".Trash-" + uid());
    top.folder(".Trash-" + uid() + "/files");
    top.folder(".Trash-" + uid() + "/info");
    top.file(".Trash-" + uid() + "/files/own", "o");
    // Volume entries resolve relative Paths against the volume top, and %C3%A9 decodes to its two
    // raw bytes.
    top.file(".Trash-" + uid() + "/info/own.trashinfo", "[Trash Info]\nPath=b/own%C3%A9\n");
    TempTree home;
    // The home trash folder does not exist, so every listed item comes from the volume top.
    Trash trash(home.path("Trash"), {top.root()});

    QList<ShellItem> items = trash.items();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].trashOriginalPath(), top.path("b/own\xc3\xa9"));

    // 01777 sets the sticky bit plus read, write and search for all.
    chmod(top.path(".Trash").constData(), 01777);
    items = trash.items();
    ASSERT_EQ(items.size(), 2);
    // The shared .Trash entry is expected first in items().
    EXPECT_EQ(items[0].trashOriginalPath(), top.path("a/shared"));
}

TEST(Trash, MoveToTrashWritesEncodedInfoAndRestores) {
    TempTree dir;
    TempTree home;
    Trash trash(home.path("Trash"), {});
    const QByteArray oddName("\xb2\xe2 %\xca\xd4.txt"); // GBK bytes, a blank and a percent
    QByteArray first = dir.file(oddName, "one");
    QByteArray trashed;
    QString error;
    // The last argument receives where the file now lies inside the trash.
    ASSERT_TRUE(trash.moveToTrash(first, &error, &trashed)) << error.toStdString();
    EXPECT_NE(access(first.constData(), F_OK), 0);
    EXPECT_EQ(readAll(trashed), QByteArray("one"));
    // The info file is named after the file's own name plus .trashinfo.
    QByteArray info = readAll(home.path("Trash/info/" + oddName + ".trashinfo"));
    EXPECT_TRUE(info.startsWith("[Trash Info]\nPath="));
    EXPECT_TRUE(info.contains("Path=" + Trash::encodePath(first) + "\n"));
    // The blank, the percent sign and each byte above ASCII become %XX in upper-case hex.
    EXPECT_TRUE(info.contains("%B2%E2%20%25%CA%D4.txt"));
    EXPECT_TRUE(info.contains("DeletionDate="));

    // The same name again gets its own entry; a directorysizes line of others survives.
    home.file("Trash/directorysizes", "4096 1700000000 other\n");
    QByteArray second = dir.file(oddName, "two");
    // The same name a second time gets a separate entry, while both record the same original path.
    ASSERT_TRUE(trash.moveToTrash(second));
    QList<ShellItem> items = trash.items();
    ASSERT_EQ(items.size(), 2);
    for (const ShellItem &item : items)
        EXPECT_EQ(item.trashOriginalPath(), first);

    // Restoring refuses to replace a file that took the old place.
    dir.file(oddName, "new");
    EXPECT_FALSE(trash.restore(items[0], &error));
    EXPECT_EQ(readAll(first), QByteArray("new"));
    unlink(first.constData());
    ASSERT_TRUE(trash.restore(items[0], &error)) << error.toStdString();
    // Either entry may come first in items(), so either content can come back.
    EXPECT_TRUE(readAll(first) == "one" || readAll(first) == "two");
    ASSERT_TRUE(trash.erase(trash.items().first(), &error));
    EXPECT_TRUE(trash.items().isEmpty());
    // Erasing the last entry leaves the directorysizes line byte for byte.
    EXPECT_EQ(readAll(home.path("Trash/directorysizes")), QByteArray("4096 1700000000 other\n"));
    EXPECT_FALSE(trash.moveToTrash(dir.path("missing"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// Trash() places its home trash under XDG_DATA_HOME, pointed here at a temporary tree so the Trash
// place lists what was just moved.
TEST(Trash, TrashPlaceListsRealTrashedFiles) {
    TempTree dataHome;
    QByteArray old = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dataHome.root());
    TempTree dir;
    QByteArray file = dir.file("report.txt", "r");
    ASSERT_TRUE(Trash().moveToTrash(file));
    QList<ShellItem> listed = FolderEnumerator::listNow(ShellItem::trash());
    // The variable is put back after listing and before the checks.
    qputenv("XDG_DATA_HOME", old);
    bool found = false;
    for (const ShellItem &item : listed)
        found = found || item.trashOriginalPath() == file;
    EXPECT_TRUE(found);
}

// Paths inside a trashed entry are shown under the trash's name with the original name from the
// info file, so Project.2 shows as Project.
TEST(Trash, PathsInsideTrashedItemsAreShownByTheirOriginalNames) {
    TempTree home;
    home.folder("Trash");
    home.folder("Trash/files");
    home.folder("Trash/info");
    // Trashed twice under one name: the second entry is stored as "Project.2".
    home.folder("Trash/files/Project.2");
    home.folder("Trash/files/Project.2/sub");
    home.file("Trash/info/Project.2.trashinfo",
              "[Trash Info]\nPath=/home/u/Project\nDeletionDate=2004-08-31T22:32:08\n");
    // A name that is not valid UTF-8 is shown through DisplayName::fromBytes.
    home.folder("Trash/files/\xb2\xe2");
    home.file("Trash/info/\xb2\xe2.trashinfo", "[Trash Info]\nPath=/x/%B2%E2\n");
    home.folder("Trash/files/noinfo");
    // A tree with the same layout that is not this trash's folder gets no shown name.
    TempTree elsewhere;
    elsewhere.folder("Trash");
    elsewhere.folder("Trash/files");
    elsewhere.folder("Trash/files/x");
    Trash trash(home.path("Trash"), {});

    const struct {
        QByteArray path;
        QString shown;
    } cases[] = {
        {home.path("Trash/files/Project.2"), QStringLiteral("回收站/Project")},
        {home.path("Trash/files/Project.2/sub"), QStringLiteral("回收站/Project/sub")},
        {home.path("Trash/files/\xb2\xe2"),
         QStringLiteral("回收站/") + DisplayName::fromBytes("\xb2\xe2")},
        {home.path("Trash/files/noinfo"), QStringLiteral("回收站/noinfo")},
        // The trash's own folders and other folders that look like one are shown as paths.
        {home.path("Trash/files"), QString()},
        {home.path("Trash/info"), QString()},
        {elsewhere.path("Trash/files/x"), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(trash.shownPath(c.path), c.shown) << c.path.constData();
    // The static form returns an empty string for a path outside any trash.
    EXPECT_EQ(Trash::shownPathOf("/usr/share"), QString());
}

} // namespace
