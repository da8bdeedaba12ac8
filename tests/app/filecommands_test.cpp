// The file commands in the real window: checks and refusals, the idle update pass, clipboard,
// paste, delete to the trash, selection tools, folder size and the terminal's folder.
#include "windowfixture.h"

#include "filelist/filelistmodel.h"
#include "filelist/foldersizer.h"
#include "filelist/inplacerename.h"
#include "filelist/listcontextmenus.h"
#include "filelist/propertiesdialog.h"
#include "filelist/selectionpropertiesdialog.h"
#include "fileopsui/conflictdialog.h"
#include "fileopsui/fileoperations.h"
#include "platform/fileclipboard.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A window showing a temporary folder, with the trash kept in that folder too.
class CommandsTest : public WindowFixture {
protected:
    // The clipboard is cleared after the base setup, so paste starts disabled and no files from an
    // earlier test can be pasted.
    void SetUp() override {
        WindowFixture::SetUp();
        QGuiApplication::clipboard()->clear();
    }

    // Creates or truncates the file in the test folder with the given bytes and returns its full
    // path.
    QString make(const QString &name, const QByteArray &bytes = {}) {
        QFile file(folder.file(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }
    // mkpath also creates missing parents, so "src/sub" builds both folders.
    QString makeFolder(const QString &name) {
        QDir(folder.path()).mkpath(name);
        return folder.file(name);
    }
    void show(const QString &path) {
        ASSERT_TRUE(window->setListRootPath(path));
        waitListed();
    }
    // Re-reads the shown folder after file work and waits until the list has it.
    void reread() {
        list->rebuild(); // starts the listing at once
        waitListed();
    }
    // Runs the event loop until it has waited once (the update pass runs when it is idle).
    static bool eventually(const std::function<bool()> &condition) {
        return QTest::qWaitFor(condition, 10000);
    }
    // Runs a nested event loop for 20 ms, so queued and idle-time work, such as the update pass,
    // gets to run before the next check.
    void idle() {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    bool enabled(const char *button) const {
        return window->findChild<QToolButton *>(button)->isEnabled();
    }
    // Some names are submenus such as N3; a submenu's enabled state lives on its menuAction, so
    // that is checked first and plain actions otherwise.
    bool itemEnabled(const char *name) const {
        if (auto *menu = window->findChild<QMenu *>(name))
            return menu->menuAction()->isEnabled();
        return window->findChild<QAction *>(name)->isEnabled();
    }
    void trigger(const char *name) { window->findChild<QAction *>(name)->trigger(); }
    QString balloon() const { return window->lastBalloon().text; }
};

// With one file listed, the checks go from no selection to one selected file and then to files
// placed on the clipboard.
TEST_F(CommandsTest, UpdatePassFollowsSelectionAndClipboard) {
    make("a.txt");
    show(folder.path());
    idle();
    const char *bySelection[] = {"kezbtncut", "kezbtndel", "kezbtncopy", "kezbtnrename"};
    const char *byClipboard[] = {"kezbtnpaste", "kezbtnpasteaslink"};
    for (const char *name : bySelection)
        EXPECT_FALSE(enabled(name)) << name;
    for (const char *name : {"N3", "kezmenufileext", "kezmenuaddtab1"})
        EXPECT_FALSE(itemEnabled(name)) << name;
    for (const char *name : byClipboard)
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_FALSE(itemEnabled("kezmenupaste"));
    // The info button stays enabled without a selection, since properties can show the shown
    // folder itself.
    EXPECT_TRUE(enabled("kezbtninfo"));

    select({"a.txt"});
    idle();
    for (const char *name : bySelection)
        EXPECT_TRUE(enabled(name)) << name;
    for (const char *name : {"N3", "kezmenufileext", "kezmenuaddtab1"})
        EXPECT_TRUE(itemEnabled(name)) << name;

    // Files put on the clipboard by another program enable paste at the next idle moment.
    auto *data = new QMimeData;
    data->setData("text/uri-list", QByteArray("file://") + QFile::encodeName(folder.file("a.txt")));
    QGuiApplication::clipboard()->setMimeData(data);
    idle();
    for (const char *name : byClipboard)
        EXPECT_TRUE(enabled(name)) << name;
    EXPECT_TRUE(itemEnabled("kezmenupaste"));
}

// Walks the refusals: nothing selected, then a selection whose first item may not be copied, moved
// or deleted, through the actions and through the Delete key.
TEST_F(CommandsTest, CommandsCheckTheFirstItemAndRefuseWithBalloons) {
    make("a.txt");
    show(folder.path());
    // Nothing selected: copy and cut do nothing, delete refuses.
    trigger("kezactcopy");
    EXPECT_FALSE(FileClipboard::instance()->hasFiles());
    trigger("kezactdel");
    EXPECT_EQ(balloon(), "此文件(夹)不允许删除！");

    // In 桌面 the first item is 我的电脑, which can be neither copied, moved nor deleted.
    window->fileList()->setRootFolder(16);
    // Item 0 is read only after enumeration has ended, or the list could still be empty.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !list->isEnumerating(); }, 5000));
    ASSERT_EQ(list->itemAt(0).displayName(), "我的电脑");
    // selectAll puts the protected item first in the selection, which is enough for every command
    // to refuse.
    list->selectAll();
    trigger("kezactcopy");
    EXPECT_EQ(balloon(), "此文件(夹)不允许复制！");
    EXPECT_FALSE(FileClipboard::instance()->hasFiles());
    trigger("kezactcut");
    EXPECT_EQ(balloon(), "此文件(夹)不允许移动！");
    EXPECT_FALSE(FileClipboard::instance()->hasFiles());
    trigger("kezactdel");
    EXPECT_EQ(balloon(), "此文件(夹)不允许删除！");

    // The Delete key (plain and Shift) refuses with the same message as the tool bar.
    for (Qt::KeyboardModifiers mods : {Qt::NoModifier, Qt::ShiftModifier}) {
        // Resets the balloon to "-" so the next assertion proves the key raised a new message
        // rather than finding the old one.
        window->kezshowmessage(QStringLiteral("-"), UserMessage::None);
        QTest::keyClick(list->currentItemView(), Qt::Key_Delete, mods);
        EXPECT_EQ(balloon(), "此文件(夹)不允许删除！");
    }
    // Each refusal is a balloon only; no question was asked.
    EXPECT_TRUE(questions.isEmpty());
}

// Copy and paste, a conflict answered with keep-both, cut and paste, paste as shortcut, and undo
// of the last job.
TEST_F(CommandsTest, PasteCopiesAndMovesAndClearsAPastedCut) {
    const QString source = makeFolder("src");
    const QString target = makeFolder("dst");
    QFile::remove(source + "/x.txt");
    {
        QFile f(source + "/x.txt");
        f.open(QIODevice::WriteOnly);
        f.write("data");
    }
    show(source);
    select({"x.txt"});
    trigger("kezactcopy");
    // The clipboard holds native paths in their encoded byte form.
    EXPECT_EQ(FileClipboard::instance()->files().paths,
              QList<QByteArray>{QFile::encodeName(source + "/x.txt")});
    show(target);
    trigger("kezactpaste");
    // Paste runs as a job, so the result is awaited instead of checked at once.
    EXPECT_TRUE(eventually([&] { return QFile::exists(target + "/x.txt"); }));
    EXPECT_TRUE(QFile::exists(source + "/x.txt"));
    // A second paste of the copy asks before touching the existing item; keeping both
    // leaves it as it was.
    {
        QFile f(target + "/x.txt");
        f.open(QIODevice::WriteOnly);
        f.write("edited");
    }
    trigger("kezactpaste");
    // The conflict pauses the job until the question dialog is answered.
    ASSERT_TRUE(eventually([&] { return window->fileOperations()->questionDialog() != nullptr; }));
    auto *conflict = qobject_cast<ConflictDialog *>(window->fileOperations()->questionDialog());
    ASSERT_NE(conflict, nullptr);
    conflict->choose(fileops::ConflictChoice::KeepBoth);
    // Keep-both leaves the edited file in place and adds the copy beside it under another name,
    // giving two files.
    EXPECT_TRUE(eventually([&] { return QDir(target).entryList(QDir::Files).size() == 2; }));
    QFile kept(target + "/x.txt");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "edited");
    // A copied clipboard survives the paste, unlike a cut one.
    EXPECT_TRUE(FileClipboard::instance()->hasFiles());

    show(source);
    select({"x.txt"});
    trigger("kezactcut");
    EXPECT_TRUE(FileClipboard::instance()->files().cut);
    const QString other = makeFolder("other");
    show(other);
    trigger("kezactpaste");
    // Pasting a cut empties the clipboard once the move is done.
    EXPECT_TRUE(eventually([&] { return !FileClipboard::instance()->hasFiles(); }));
    EXPECT_TRUE(QFile::exists(other + "/x.txt"));
    EXPECT_FALSE(QFile::exists(source + "/x.txt"));

    // Paste as shortcut makes symbolic links to the clipboard's items.
    show(other);
    select({"x.txt"});
    trigger("kezactcopy");
    const QString links = makeFolder("links");
    show(links);
    trigger("kezactpasteaslink");
    EXPECT_TRUE(eventually([&] { return QFileInfo(links + "/x.txt").isSymLink(); }));
    EXPECT_EQ(QFile::symLinkTarget(links + "/x.txt"), other + "/x.txt");

    // Undo names the last job and takes the link away again.
    QAction *undo = window->findChild<QAction *>("kezmenuundo");
    // The link job is undoable once it has ended (synced and journalled), not when the link
    // appears; until then the undo item still names the move before it.
    EXPECT_TRUE(eventually([&] {
        return undo->isEnabled() && undo->text().startsWith("撤销 创建快捷方式");
    })) << undo->text().toStdString();
    undo->trigger();
    EXPECT_TRUE(eventually([&] { return !QFileInfo(links + "/x.txt").isSymLink(); }));
}

// Another program's clipboard naming "…/sub/.." (the folder holding sub) or "…/sub/." is no
// item to paste: taken as an item named "..", it would be merged into the target's parent.
TEST_F(CommandsTest, PasteOfAPathEndingInDotOrDotDotIsRefusedWithAMessage) {
    // Builds src and src/sub; the clipboard will name sub followed by "/.." or "/.".
    const QString source = makeFolder("src/sub");
    makeFolder("dst/T");
    const QString target = folder.file("dst/T");
    show(target);
    // Snapshot of dst before the pastes, compared at the end to prove nothing landed in the
    // target's parent.
    const QStringList before =
        QDir(folder.file("dst")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    for (const char *tail : {"/..", "/."}) {
        for (const char *action : {"kezactpaste", "kezactpasteaslink"}) {
            auto *data = new QMimeData;
            // The gnome format is the word "copy" on the first line, then one file URL per line.
            data->setData("x-special/gnome-copied-files",
                          "copy\n" + FileClipboard::fileUrl(QFile::encodeName(source) + tail));
            QGuiApplication::clipboard()->setMimeData(data);
            // The clipboard change reaches FileClipboard asynchronously, so the wait precedes the
            // trigger.
            ASSERT_TRUE(eventually([] { return FileClipboard::instance()->hasFiles(); }));
            trigger(action);
            EXPECT_TRUE(balloon().startsWith("无法粘贴：")) << balloon().toStdString();
            EXPECT_TRUE(balloon().contains("“.”或“..”")) << balloon().toStdString();
            // The refusal happens before any job is started or any conflict question is asked.
            EXPECT_EQ(window->fileOperations()->runningJobs(), 0) << action << tail;
            EXPECT_EQ(window->fileOperations()->questionDialog(), nullptr);
        }
    }
    EXPECT_EQ(QDir(folder.file("dst")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
    EXPECT_TRUE(QDir(target).isEmpty());
}

// The answer flag decides the reply to the question; false first leaves the file untouched.
TEST_F(CommandsTest, DeleteAsksAndMovesToTheTrash) {
    make("a.txt");
    make("b.txt");
    show(folder.path());
    select({"a.txt"});
    answer = false;
    trigger("kezactdel");
    // value(0) returns an empty string if no question was asked, so a missing question fails the
    // comparison instead of crashing.
    EXPECT_EQ(questions.value(0), "确实要把“a.txt”移动到回收站吗？");
    EXPECT_TRUE(QFile::exists(folder.file("a.txt")));

    answer = true;
    select({"a.txt", "b.txt"});
    trigger("kezactdel");
    // Two selected items are named by their count rather than by name.
    EXPECT_EQ(questions.value(1), "确实要把这 2 项移动到回收站吗？");
    EXPECT_TRUE(eventually([&] { return !QFile::exists(folder.file("b.txt")); }));
    EXPECT_FALSE(QFile::exists(folder.file("a.txt")));
    // The trash lives under the fixture's data folder, so the files must turn up in its files
    // folder.
    EXPECT_TRUE(QFile::exists(data.path() + "/Trash/files/a.txt"));
    EXPECT_TRUE(QFile::exists(data.path() + "/Trash/files/b.txt"));
}

TEST_F(CommandsTest, DeleteWhereNoTrashIsPossibleAsksOnceAboutAPermanentDelete) {
    // Mounting a tmpfs needs root, so the test is skipped for other users.
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to mount a volume";
    // A volume whose only possible trash folder belongs to another user.
    const QString volume = makeFolder("volume");
    if (mount("tmpfs", QFile::encodeName(volume).constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    // The per-user trash folder on the volume is created and then given to another uid, so it
    // cannot be used.
    const QByteArray planted =
        QFile::encodeName(volume) + "/.Trash-" + QByteArray::number(getuid());
    ASSERT_EQ(mkdir(planted.constData(), 0700), 0);
    ASSERT_EQ(chown(planted.constData(), 65534, 65534), 0);
    QFile(volume + "/x.txt").open(QIODevice::WriteOnly);
    QFile(volume + "/y.txt").open(QIODevice::WriteOnly);
    show(volume);
    select({"x.txt", "y.txt"});
    answer = false;
    trigger("kezactdel");
    // Both items share one question listing both names, rather than one question each.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith("无法移动到回收站，是否永久删除？"))
        << questions[0].toStdString();
    EXPECT_TRUE(questions[0].contains("x.txt") && questions[0].contains("y.txt"));
    idle();
    EXPECT_TRUE(QFile::exists(volume + "/x.txt"));

    answer = true;
    trigger("kezactdel");
    EXPECT_TRUE(eventually([&] { return !QFile::exists(volume + "/x.txt"); }));
    EXPECT_TRUE(eventually([&] { return !QFile::exists(volume + "/y.txt"); }));
    idle();
    // Only the second answer's question was added; the job itself asks nothing more.
    EXPECT_EQ(questions.size(), 2); // one question, nothing after the job
    // The planted trash folder stays empty, proving the files were deleted rather than moved
    // there.
    EXPECT_TRUE(QDir(QFile::decodeName(planted)).isEmpty());
    // The list leaves the volume before the detached unmount.
    show(folder.path());
    umount2(QFile::encodeName(volume).constData(), MNT_DETACH);
}

TEST_F(CommandsTest, ListKeysRunTheListOperations) {
    make("a.txt");
    make("b.txt");
    show(folder.path());
    QAbstractItemView *view = list->currentItemView();
    // The list has the focus after a change of folder: arrows work without a click.
    window->show();
    // Keyboard focus only goes to a widget in the active window, so the window is activated before
    // the folder is shown again.
    QApplication::setActiveWindow(window.get());
    show(folder.path());
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->hasFocus(); }, 2000));
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(list->selectedCount(), 1);

    // Type-ahead find moves to the first matching name.
    QTest::keyClicks(view, "b");
    ASSERT_EQ(list->selectedItems().value(0).displayName(), "b.txt");

    // Ctrl+C copies files (also in the details table), Shift+Delete asks for good.
    list->setViewCode(4);
    view = list->currentItemView();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(FileClipboard::instance()->files().paths,
              QList<QByteArray>{QFile::encodeName(folder.file("b.txt"))});
    QTest::keyClick(view, Qt::Key_Delete, Qt::ShiftModifier);
    // Shift+Delete asks about a permanent delete, and the answer given by the fixture goes ahead
    // with it.
    EXPECT_EQ(questions.value(0), "确实要永久删除“b.txt”吗？");
    EXPECT_TRUE(eventually([&] { return !QFile::exists(folder.file("b.txt")); }));

    // F2 renames in place with the name selected up to its extension; a taken name is
    // refused and the editor keeps the typed text.
    reread();
    select({"a.txt"});
    // The current index decides which row F2 edits, so it is set to the selected row.
    view->setCurrentIndex(view->selectionModel()->selectedRows().value(0));
    // taken.txt is made after the listing, yet the rename must still refuse that name.
    make("taken.txt");
    QTest::keyClick(view, Qt::Key_F2);
    QLineEdit *editor = commands->inPlaceRename()->editor();
    ASSERT_NE(editor, nullptr);
    // Only the base name is selected, so typing replaces "a" and keeps ".txt".
    EXPECT_EQ(editor->selectedText(), "a");
    editor->setText("taken.txt");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(balloon(), "已存在名为“taken.txt”的文件(夹)，请换一个名称！");
    EXPECT_TRUE(commands->inPlaceRename()->isEditing());
    EXPECT_EQ(editor->text(), "taken.txt");
    EXPECT_TRUE(QFile::exists(folder.file("a.txt")));
    editor->setText("fresh.txt");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(eventually([&] { return !commands->inPlaceRename()->isEditing(); }));
    EXPECT_TRUE(QFile::exists(folder.file("fresh.txt")));
}

// Covers selecting by extension, copying names with and without the path, inverting the selection
// and selecting all.
TEST_F(CommandsTest, SelectionToolsAndNameCopies) {
    make("a.txt");
    make("b c.txt");
    make("d.txt");
    make("e.png");
    makeFolder("f");
    show(folder.path());
    trigger("kezmenufileext");
    // With nothing selected there is no extension to match, so the command asks for a selection.
    EXPECT_EQ(balloon(), "请先选择一个文件或文件夹！");

    select({"a.txt"});
    trigger("kezmenufileext");
    QStringList selected;
    for (const ShellItem &item : list->selectedItems())
        selected << item.displayName();
    // Selecting a.txt picks every .txt file; e.png and the folder f stay out.
    EXPECT_EQ(selected, (QStringList{"a.txt", "b c.txt", "d.txt"}));
    EXPECT_TRUE(window->statusText().contains("其中选择了3个"));

    trigger("kezmenucopycaption");
    // Names are joined with commas and no spaces.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "a.txt,b c.txt,d.txt");
    trigger("kezmenucopycaptionwithpath");
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              folder.file("a.txt") + "," + folder.file("b c.txt") + "," + folder.file("d.txt"));

    trigger("kezmenuselallelse");
    selected.clear();
    for (const ShellItem &item : list->selectedItems())
        selected << item.displayName();
    // Inverting gives exactly the two items that were not selected.
    EXPECT_EQ(selected, (QStringList{"f", "e.png"}));
    trigger("kezmenuselallelse");
    EXPECT_EQ(list->selectedCount(), 3);
    trigger("kezmenuselall");
    // All five entries: four files and one folder.
    EXPECT_EQ(list->selectedCount(), 5);
}

// Checks the entries of the background menu, creates a new folder that goes straight into rename,
// and checks the item menu of a folder.
TEST_F(CommandsTest, BackgroundMenuEntriesAndANewFolderEnteringEdit) {
    show(folder.path());
    auto *menus = window->findChild<ListContextMenus *>();
    // The built menu is owned here and deleted when the test ends.
    std::unique_ptr<QMenu> menu(menus->buildBackgroundMenu());
    QStringList entries;
    for (QAction *action : menu->actions())
        entries << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(entries, (QStringList{"查看方式", "排列方式", "刷新", "-", "粘贴", "属性", "-",
                                    "新建", "在终端中打开"}));
    auto *newMenu = menu->findChild<QMenu *>("kezmenunew");
    ASSERT_NE(newMenu, nullptr);
    EXPECT_EQ(newMenu->actions().value(0)->text(), "文件夹");
    EXPECT_EQ(newMenu->actions().value(1)->text(), "空白文档");

    window->show();
    newMenu->findChild<QAction *>("kezmenunewfolder")->trigger();
    EXPECT_TRUE(eventually([&] { return QFileInfo(folder.file("新建文件夹")).isDir(); }));
    // After creating the folder the list selects it and opens the in-place editor with the whole
    // name selected.
    ASSERT_TRUE(QTest::qWaitFor([this] { return commands->inPlaceRename()->isEditing(); }, 5000));
    QLineEdit *editor = commands->inPlaceRename()->editor();
    EXPECT_EQ(editor->text(), "新建文件夹");
    EXPECT_EQ(editor->selectedText(), "新建文件夹");
    EXPECT_EQ(list->selectedItems().value(0).displayName(), "新建文件夹");
    editor->setText("项目");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(eventually([&] { return QFileInfo(folder.file("项目")).isDir(); }));

    // The item menu of a file.
    reread();
    select({"项目"});
    // row() comes from the fixture and gives the list position of the named item.
    std::unique_ptr<QMenu> itemMenu(menus->buildItemMenu(list->itemAt(row("项目"))));
    entries.clear();
    for (QAction *action : itemMenu->actions())
        entries << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(entries,
              (QStringList{"打开", "-", "剪切", "复制", "粘贴", "粘贴为快捷方式", "-", "删除",
                           "重命名", "-", "添加到标签", "在终端中打开", "-", "属性"}));
}

// With no selection the properties show the shown folder; several selected items get one combined
// dialog; a single item gets its own dialog.
TEST_F(CommandsTest, PropertiesOfTheShownFolderOrTheSelectedItems) {
    makeFolder("sub/deeper");
    make("sub/one", "12345");
    make("sub/deeper/two", "1");
    make("a.txt", "hello");
    make("b.txt");
    make("c.txt");
    show(folder.file("sub"));
    trigger("kezactinfo");
    auto *dialog = window->findChild<PropertiesDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->item().nativePath(), QFile::encodeName(folder.file("sub")));
    ASSERT_TRUE(QTest::qWaitFor([dialog] { return !dialog->isCounting(); }, 5000));
    // Counting is recursive: one and deeper/two are the 2 files and deeper the 1 folder, and 5 + 1
    // bytes give 6 bytes.
    EXPECT_EQ(dialog->rowText("包含："), "2 个文件，1 个文件夹");
    EXPECT_TRUE(dialog->rowText("大小：").endsWith("(6 字节)"));
    delete dialog;

    // Several selected items: one dialog for all of them.
    show(folder.path());
    select({"a.txt", "b.txt", "c.txt"});
    trigger("kezactinfo");
    // Several items must not open a single-item dialog.
    EXPECT_TRUE(window->findChildren<PropertiesDialog *>().isEmpty());
    const QList<SelectionPropertiesDialog *> several =
        window->findChildren<SelectionPropertiesDialog *>();
    ASSERT_EQ(several.size(), 1);
    EXPECT_EQ(several.first()->rowText("项目："), "3 个项目（3 个文件，0 个文件夹）");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !several.first()->isCounting(); }, 5000));
    // a.txt holds 5 bytes and b.txt and c.txt are empty, giving 5 bytes.
    EXPECT_TRUE(several.first()->rowText("大小：").endsWith("(5 字节)"));
    delete several.first();

    select({"a.txt"});
    trigger("kezactinfo");
    const QList<PropertiesDialog *> dialogs = window->findChildren<PropertiesDialog *>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.first()->rowText("名称："), "a.txt");
    EXPECT_EQ(dialogs.first()->rowText("类型："), "纯文本文档");
    EXPECT_EQ(dialogs.first()->rowText("位置："), folder.path());
    // The owner changes permission bits at once.
    QCheckBox *othersWrite = dialogs.first()->permissionBox(S_IWOTH);
    ASSERT_NE(othersWrite, nullptr);
    othersWrite->setChecked(true);
    // Checking the box changes the file's mode straight away, with no confirm step.
    EXPECT_TRUE(QFileInfo(folder.file("a.txt")).permissions() & QFile::WriteOther);
    delete dialogs.first();
}

TEST_F(CommandsTest, FolderSizesAreWalkedOffTheWindowThread) {
    const QString empty = makeFolder("empty");
    const QString one = makeFolder("one");
    const QString mega = makeFolder("mega");
    make("one/byte", "x");
    makeFolder("mega/deep");
    // 1048576 bytes equal 1,024 KB.
    make("mega/deep/file", QByteArray(1048576, 'x'));
    make("plain.txt", "abc");
    show(folder.path());
    EXPECT_EQ(list->view(), xz::ListViewStyle::Tile);
    trigger("kezmenufoldersize");
    // The folder size command switches the list to the report view so the size column is shown.
    EXPECT_EQ(list->view(), xz::ListViewStyle::Report);
    // The command returned before the walk finished; the window answers meanwhile.
    bool timerRan = false;
    // The zero-delay timer can only fire while the event loop runs during the wait, so timerRan
    // shows the window kept handling events during the walk.
    QTimer::singleShot(0, [&] { timerRan = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->folderSizer()->isRunning(); }, 5000));
    EXPECT_TRUE(timerRan);
    // Sizes show in whole KB: an empty folder gives 0 KB, while 1 byte and 3 bytes both give 1 KB,
    // so any nonzero size rounds up; 1048576 bytes give 1,024 KB with a thousands separator.
    EXPECT_EQ(list->itemDetail(row("empty"), FileListModel::SizeColumn), "0 KB");
    EXPECT_EQ(list->itemDetail(row("one"), FileListModel::SizeColumn), "1 KB");
    EXPECT_EQ(list->itemDetail(row("mega"), FileListModel::SizeColumn), "1,024 KB");
    EXPECT_EQ(list->itemDetail(row("plain.txt"), FileListModel::SizeColumn), "1 KB");
}

// The terminal opens in the first selected folder, or in the shown folder when nothing is
// selected; a lone selected file starts nothing.
TEST_F(CommandsTest, TerminalOpensInTheFirstSelectedFolderOrTheTreesFolder) {
    makeFolder("work");
    make("a.txt");
    show(folder.path());
    QList<QByteArray> started;
    // Replaces the terminal starter with one that records the path and reports success, so no
    // program is started.
    commands->setStartTerminal([&](const QByteArray &path) {
        started << path;
        return true;
    });
    select({"a.txt"});
    trigger("kezmenucmd");
    // Only a file is selected, so there is no folder to open and nothing is started.
    EXPECT_TRUE(started.isEmpty());
    select({"work", "a.txt"});
    // The first folder in the selection is used even though a file is selected too.
    trigger("kezmenucmd");
    select({});
    // With nothing selected the shown folder is used.
    trigger("kezmenucmd");
    EXPECT_EQ(started, (QList<QByteArray>{QFile::encodeName(folder.file("work")),
                                          QFile::encodeName(folder.path())}));
}

} // namespace
