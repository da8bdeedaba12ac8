// 回收站 in the real window: 还原, 还原到…, cut and paste out of it, Delete and 清空回收站.
#include "windowfixture.h"

#include "filelist/listcontextmenus.h"
#include "filelist/trashcommands.h"
#include "fileopsui/fileoperations.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A window whose home trash lies in a temporary XDG_DATA_HOME; items are trashed by gio.
class TrashCommandsTest : public WindowFixture {
public:
    // Each test's 还原到… gets the `chosen` folder as bytes instead of a folder dialog; the lambda
    // ignores the path it is offered.
    void SetUp() override {
        WindowFixture::SetUp();
        commands->trashCommands()->chooseFolder = [this](const QString &) {
            return QFile::encodeName(chosen.path());
        };
    }

    // The gio child inherits the XDG_DATA_HOME that WindowFixture::SetUp set, so the item lands in
    // `data`/Trash. The returned path is the original place, where a plain 还原 must bring it back.
    QString trashed(const QString &name, const QByteArray &bytes) {
        QFile file(folder.file(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        EXPECT_EQ(QProcess::execute("gio", {"trash", file.fileName()}), 0);
        return file.fileName();
    }
    // Trashed items sit in Trash/files and their records in Trash/info as <name>.trashinfo,
    // following the freedesktop trash layout.
    QString trashFile(const QString &name) const { return data.path() + "/Trash/files/" + name; }
    QString trashInfo(const QString &name) const {
        return data.path() + "/Trash/info/" + name + ".trashinfo";
    }
    // The wait for the listing to finish matters: select() looks rows up by name and finds nothing
    // in a list still being enumerated.
    void showTrash() {
        list->setRootFolder(ShellItem::rfBitBucket);
        waitListed();
    }
    // The assertion catches a name that is not listed, since row() then gives -1 and nothing gets
    // selected.
    void select(const QString &name) {
        WindowFixture::select({name});
        ASSERT_EQ(list->selectedCount(), 1) << name.toStdString();
    }
    // Runs an entry of the right-click menu of the selection (or of the empty area).
    void menuEntry(const char *name, bool background = false) {
        // A fresh menu is built for each call and its entry is found by object name. The menu is
        // deleted once trigger() has run the entry's slots.
        auto *menus = window->findChild<ListContextMenus *>();
        QMenu *menu = background ? menus->buildBackgroundMenu()
                                 : menus->buildItemMenu(list->firstSelectedItem());
        QAction *entry = menu->findChild<QAction *>(name);
        ASSERT_NE(entry, nullptr) << name;
        entry->trigger();
        delete menu;
    }
    // A missing file reads as "<missing>", so a failed comparison shows that the file is absent
    // rather than looking like an empty file.
    static QByteArray contents(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Hidden and system entries are counted too, so a leftover dotfile keeps a trash folder from
    // looking empty.
    static QStringList entries(const QString &path) {
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot);
    }

    // The target of 还原到… and of pasting out of the trash.
    TempFolder chosen;
};

struct OutOfTrashCase {
    const char *label;
    std::function<void(TrashCommandsTest &)> act;
    bool toChosenFolder; // else back at the original place
};

// Every case reuses the name a.txt with its label as content, and removes the restored file
// afterwards. This keeps the original place free for the next case, so no case meets a taken
// place.
TEST_F(TrashCommandsTest, ItemsLeaveTheTrashWithTheirTrashinfo) {
    const OutOfTrashCase cases[] = {
        {"还原 in the item menu", [](TrashCommandsTest &t) { t.menuEntry("kezitemrestore"); },
         false},
        {"还原 on the tool bar",
         [](TrashCommandsTest &t) {
             // The restore button has to be visible in the trash view before a click on it means
             // anything.
             auto *button = t.window->findChild<QToolButton *>("kezbtnrestore");
             ASSERT_TRUE(button->isVisibleTo(t.window.get()));
             button->click();
         },
         false},
        {"还原到… a chosen folder", [](TrashCommandsTest &t) { t.menuEntry("kezitemrestoreto"); },
         true},
        {"剪切 then 粘贴 into a folder",
         [](TrashCommandsTest &t) {
             t.commands->cutToClipboard();
             t.commands->pasteFromClipboard(ShellItem::fromPath(t.chosen.path()));
         },
         true},
    };
    for (const OutOfTrashCase &c : cases) {
        SCOPED_TRACE(c.label);
        const QString original = trashed("a.txt", c.label);
        ASSERT_TRUE(QFile::exists(trashInfo("a.txt")));
        showTrash();
        select("a.txt");
        c.act(*this);
        const QString place = c.toChosenFolder ? chosen.file("a.txt") : original;
        // Restores run as file-operation jobs, so the result is polled for up to ten seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(place); }, 10000));
        EXPECT_EQ(contents(place), QByteArray(c.label));
        // Leaving the trash removes both the file and its trashinfo record; a record left behind
        // would show a phantom entry.
        EXPECT_FALSE(QFile::exists(trashFile("a.txt")));
        EXPECT_FALSE(QFile::exists(trashInfo("a.txt")));
        QFile::remove(place);
    }
    // Undo of a restore puts the item back in the trash.
    const QString original = trashed("b.txt", "b");
    showTrash();
    select("b.txt");
    menuEntry("kezitemrestore");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(original); }, 10000));
    // Undo is called only after the restore job has finished, so it undoes the whole restore.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->fileOperations()->runningJobs() == 0; }, 10000));
    window->fileOperations()->undo();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(original); }, 10000));
    // The undone item is back in the trash under its own name, with nothing else beside it.
    EXPECT_EQ(entries(data.path() + "/Trash/files"), QStringList({"b.txt"}));
}

TEST_F(TrashCommandsTest, ATakenPlaceIsNeverReplacedWithoutAnAnswer) {
    const QString original = trashed("a.txt", "trashed");
    QFile taken(original);
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("new");
    taken.close();
    showTrash();
    select("a.txt");
    QSignalSpy shown(window->fileOperations(), &FileOperations::questionShown);
    menuEntry("kezitemrestore");
    // The spy exists before the menu entry is triggered. So count() covers a question shown during
    // trigger() itself, and wait() covers one shown later.
    ASSERT_TRUE(shown.count() > 0 || shown.wait(10000));
    QDialog *dialog = window->fileOperations()->questionDialog();
    ASSERT_NE(dialog, nullptr);
    // While the question is open, the taken place keeps its new content and the item keeps its
    // trash record.
    EXPECT_EQ(contents(original), "new");
    EXPECT_TRUE(QFile::exists(trashInfo("a.txt")));
    // The offered name is a free one beside the taken place.
    dialog->findChild<QPushButton *>("rename")->click();
    // The free name beside a.txt is "a (2).txt": the suffix is added before the extension.
    const QString renamed = folder.file("a (2).txt");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(renamed); }, 10000));
    EXPECT_EQ(contents(renamed), "trashed");
    EXPECT_EQ(contents(original), "new");
    EXPECT_FALSE(QFile::exists(trashInfo("a.txt")));
}

TEST_F(TrashCommandsTest, AnUntrustedPlaceIsRefusedAndRestoreToOffered) {
    QDir(data.path()).mkpath("Trash/files");
    QDir(data.path()).mkpath("Trash/info");
    QFile item(trashFile("evil.txt"));
    ASSERT_TRUE(item.open(QIODevice::WriteOnly));
    item.write("e");
    item.close();
    QFile info(trashInfo("evil.txt"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    // The recorded Path leaves `folder` through "..", which the restore must not follow.
    info.write("[Trash Info]\nPath=" + QFile::encodeName(folder.path()) +
               "/../evil.txt\nDeletionDate=2020-01-01T00:00:00\n");
    info.close();
    showTrash();
    select("evil.txt");
    answer = false;
    menuEntry("kezitemrestore");
    // Refusing the untrusted place asks exactly one question, and declining it leaves the item in
    // the trash.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains("不可信")) << questions[0].toStdString();
    // Pending events get to run here, so any job that had been wrongly queued would already have
    // moved the file.
    QTest::qWait(0);
    EXPECT_TRUE(QFile::exists(trashFile("evil.txt")));

    answer = true;
    menuEntry("kezitemrestore");
    // Agreeing to the question goes on as 还原到…, so the item reaches `chosen` through chooseFolder.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(chosen.file("evil.txt")); }, 10000));
    EXPECT_FALSE(QFile::exists(trashInfo("evil.txt")));
    // absoluteFilePath resolves the "..", so this checks that nothing was written into the parent
    // of `folder`.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(folder.path() + "/../evil.txt").absoluteFilePath()));
}

TEST_F(TrashCommandsTest, DeleteAndEmptyAskThenRemoveItemsWithTheirTrashinfo) {
    trashed("a.txt", "a");
    trashed("b.txt", "b");
    trashed("c.txt", "c");
    // An orphan trashinfo with no file. Emptying the trash must remove it too, which the final
    // check of Trash/info proves.
    QFile orphan(trashInfo("gone.txt"));
    ASSERT_TRUE(orphan.open(QIODevice::WriteOnly));
    orphan.close();
    showTrash();
    select("a.txt");
    answer = false;
    // The key counts as handled even when the question is declined; the question warns that the
    // delete is permanent.
    ASSERT_TRUE(commands->handleListKey(Qt::Key_Delete, Qt::NoModifier));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains("永久删除")) << questions[0].toStdString();
    EXPECT_TRUE(QFile::exists(trashFile("a.txt")));

    answer = true;
    commands->handleListKey(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(trashFile("a.txt")); }, 10000));
    EXPECT_FALSE(QFile::exists(trashInfo("a.txt")));
    // Only the selected item goes; the records of the others stay.
    EXPECT_TRUE(QFile::exists(trashInfo("b.txt")));

    // Shift+Delete in the trash is the same permanent delete.
    select("b.txt");
    commands->handleListKey(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(trashInfo("b.txt")); }, 10000));
    EXPECT_FALSE(QFile::exists(trashFile("b.txt")));

    answer = false;
    menuEntry("kezmenuemptytrash", true);
    EXPECT_TRUE(QFile::exists(trashFile("c.txt")));
    answer = true;
    menuEntry("kezmenuemptytrash", true);
    // Either wording of the empty-trash question is accepted.
    EXPECT_TRUE(questions.last().contains("清空") || questions.last().contains("所有项目"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return entries(data.path() + "/Trash/files").isEmpty() &&
                   entries(data.path() + "/Trash/info").isEmpty();
        },
        10000));
}

} // namespace
