// The rename dialog: name/extension split, the link rule, the hidden-extension lock and OK.
#include "filelist/inplacerename.h"
#include "filelist/renamedialog.h"
#include "listfixture.h"
#include "support/basicfilework.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Collects every text sent to the sink so a test can count and compare the messages; the severity
// argument is dropped.
struct Messages {
    QStringList texts;
    UserMessageSink sink() {
        // The lambda captures this, so the Messages object must outlive every dialog or editor
        // holding the sink.
        return [this](const QString &text, int) { texts << text; };
    }
};

class RenameDialogTest : public ::testing::Test {
protected:
    void show() {
        ASSERT_TRUE(list.setRootFolderCustomPath(folder.path()));
        ASSERT_TRUE(waitListed(list));
    }
    void select(const QString &name) {
        list.clearSelection();
        for (int i = 0; i < list.itemCount(); ++i)
            if (list.itemAt(i).displayName() == name)
                list.selectItem(i);
    }
    Tkezrenamef *open(const QString &name, bool showExtensions = true) {
        // Lists the folder again on each call, so files created after an earlier open are
        // selectable.
        show();
        select(name);
        // Returns null when the selected item cannot be renamed; with showExtensions false a
        // warning goes to the sink first.
        return Tkezrenamef::kezactrenameExecute(&list, &work, showExtensions, messages.sink());
    }

    TempFolder folder;
    FileListView list;
    BasicFileWork work;
    Messages messages;
};

TEST_F(RenameDialogTest, BoxesForEachKindOfName) {
    folder.file("report.txt");
    folder.file("archive.tar.gz");
    folder.file(".profile");
    folder.file("Tools.desktop");
    // Overwrites the empty file with a desktop entry of Type=Link, so the dialog treats it as a
    // link rather than a plain file.
    QFile link(folder.path() + "/Tools.desktop");
    link.open(QIODevice::WriteOnly);
    link.write("[Desktop Entry]\nType=Link\nURL=file:///tmp\n");
    link.close();
    folder.folder("old.stuff");
    struct Case {
        const char *item, *name, *extension;
        bool checkEnabled;
    };
    // The extension starts at the last dot: "archive.tar.gz" splits into "archive.tar" and ".gz",
    // while ".profile" leaves the name box empty. A folder has no extension box text, and a link
    // keeps its extension, so their extension checkbox stays disabled.
    const Case cases[] = {
        {"report.txt", "report", ".txt", true}, {"archive.tar.gz", "archive.tar", ".gz", true},
        {".profile", "", ".profile", true},     {"Tools.desktop", "Tools", ".desktop", false},
        {"old.stuff", "old.stuff", "", false},
    };
    for (const Case &c : cases) {
        Tkezrenamef *dialog = open(c.item);
        ASSERT_NE(dialog, nullptr) << c.item;
        EXPECT_EQ(dialog->nameBox()->text(), c.name) << c.item;
        EXPECT_EQ(dialog->extensionBox()->text(), c.extension) << c.item;
        EXPECT_FALSE(dialog->extensionBox()->isEnabled()) << c.item;
        EXPECT_EQ(dialog->extensionCheck()->isEnabled(), c.checkEnabled) << c.item;
        // The dialog has a fixed size whatever name it shows.
        EXPECT_EQ(dialog->size(), QSize(234, 108));
        dialog->close();
    }
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(RenameDialogTest, OkRenamesWithTheExtensionAndNeverReplaces) {
    folder.file("report.txt");
    Tkezrenamef *dialog = open("report.txt");
    dialog->nameBox()->setText("summary");
    // Return in the name box acts like OK.
    QTest::keyClick(dialog->nameBox(), Qt::Key_Return);
    EXPECT_TRUE(QFile::exists(folder.path() + "/summary.txt"));

    dialog = open("summary.txt");
    dialog->extensionCheck()->setChecked(true);
    EXPECT_TRUE(dialog->extensionBox()->isEnabled());
    // Leading and trailing whitespace is trimmed from the extension, so the result is
    // "summary.md".
    dialog->extensionBox()->setText(" .md\t");
    dialog->okButton()->click();
    EXPECT_TRUE(QFile::exists(folder.path() + "/summary.md"));

    // A taken name is refused with a message and both items stay; the dialog stays open with
    // the typed name to mend.
    folder.file("other.md");
    dialog = open("summary.md");
    dialog->nameBox()->setText("other");
    dialog->okButton()->click();
    EXPECT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(QFile::exists(folder.path() + "/summary.md"));
    EXPECT_TRUE(QFile::exists(folder.path() + "/other.md"));
    EXPECT_TRUE(dialog->isVisible());
    // The refused name stays in the box rather than going back to the original.
    EXPECT_EQ(dialog->nameBox()->text(), "other");
    dialog->close();

    // A link keeps its extension.
    folder.file("Tools.desktop");
    dialog = open("Tools.desktop");
    dialog->nameBox()->setText("Utilities");
    dialog->okButton()->click();
    EXPECT_TRUE(QFile::exists(folder.path() + "/Utilities.desktop"));
}

// F2's in-place editor and the rename dialog refuse a taken name with one and the same message.
TEST_F(RenameDialogTest, BothRoutesRefuseATakenNameAlike) {
    folder.file("report.txt");
    folder.file("other.txt");
    Tkezrenamef *dialog = open("report.txt");
    dialog->nameBox()->setText("other");
    dialog->okButton()->click();
    EXPECT_TRUE(dialog->isVisible());
    dialog->close();

    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    InPlaceRename inPlace(&list, &work, messages.sink());
    select("report.txt");
    // select() does not report the row, so the row index for begin() is looked up again here.
    int row = -1;
    for (int i = 0; i < list.itemCount(); ++i)
        if (list.itemAt(i).displayName() == "report.txt")
            row = i;
    ASSERT_TRUE(inPlace.begin(row));
    inPlace.editor()->setText("other.txt");
    // A taken name keeps the editor open, so isEditing() is still true after the commit.
    inPlace.commit();
    EXPECT_TRUE(inPlace.isEditing());

    // Two messages, one per route; they must match word for word.
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(messages.texts[0], messages.texts[1]);
    EXPECT_EQ(messages.texts[0], "已存在名为“other.txt”的文件(夹)，请换一个名称！");
    EXPECT_TRUE(QFile::exists(folder.path() + "/report.txt"));
    EXPECT_TRUE(QFile::exists(folder.path() + "/other.txt"));
}

TEST_F(RenameDialogTest, HiddenExtensionsWarnAndLockTheExtension) {
    folder.file("report.txt");
    Tkezrenamef *dialog = open("report.txt", false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(messages.texts.value(0).startsWith("因为您的系统设置不显示后缀"));
    EXPECT_FALSE(dialog->extensionBox()->isEnabled());
    EXPECT_FALSE(dialog->extensionCheck()->isEnabled());
    // With the extension locked, an untouched name gives back the full original name, extension
    // included.
    EXPECT_EQ(dialog->newName(), "report.txt");
    dialog->close();
}

TEST_F(RenameDialogTest, ItemsThatCannotBeRenamedOpenNoDialog) {
    list.setRootFolder(ShellItem::rfDesktop);
    ASSERT_TRUE(waitListed(list));
    // The first item of the desktop root cannot be renamed, so no dialog opens and exactly one
    // message is sent.
    list.selectItem(0); // 我的电脑
    EXPECT_EQ(Tkezrenamef::kezactrenameExecute(&list, &work, true, messages.sink()), nullptr);
    EXPECT_EQ(messages.texts, QStringList{"此文件(夹)不能被重命名！"});
}

} // namespace
