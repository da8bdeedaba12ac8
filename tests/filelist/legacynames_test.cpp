// Names in a legacy encoding through the rename routes and the name copies of the file list.
#include "filelist/inplacerename.h"
#include "filelist/renamedialog.h"
#include "filelist/selectiontools.h"
#include "listfixture.h"
#include "platform/usermessage.h"
#include "support/basicfilework.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray kGbkFile = "\xce\xd2\xb5\xc4.txt"; // "我的.txt" in GBK
const QByteArray kGbkFolder = "\xd7\xca\xc1\xcf";   // "资料" in GBK

// Types text the way an input method hands it over, one key event per character.
void type(QWidget *widget, const QString &text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

class LegacyNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = QFile::encodeName(folder.path());
        const int fd = ::open((root + '/' + kGbkFile).constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
        ASSERT_EQ(::mkdir((root + '/' + kGbkFolder).constData(), 0755), 0);
        list.resize(600, 400);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        reread();
    }
    // QTemporaryDir removes by decoded names, which miss these; they go by their bytes.
    void TearDown() override {
        for (const QByteArray &name : namesOnDisk()) {
            const QByteArray path = root + '/' + name;
            if (::unlink(path.constData()) != 0)
                ::rmdir(path.constData());
        }
    }
    void reread() {
        ASSERT_TRUE(list.setRootFolderCustomPath(folder.path()));
        ASSERT_TRUE(waitListed(list));
    }
    int rowOf(const QByteArray &name) const {
        for (int i = 0; i < list.itemCount(); ++i)
            if (list.itemAt(i).nativeName() == name)
                return i;
        return -1;
    }
    void select(const QList<QByteArray> &names) {
        list.clearSelection();
        for (const QByteArray &name : names)
            list.selectItem(rowOf(name));
    }
    // The names in the folder as the file system has them.
    QList<QByteArray> namesOnDisk() const {
        QList<QByteArray> names;
        if (DIR *dir = ::opendir(root.constData())) {
            while (const dirent *entry = ::readdir(dir)) {
                const QByteArray name(entry->d_name);
                if (name != "." && name != "..")
                    names << name;
            }
            ::closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder;
    QByteArray root;
    FileListView list;
    BasicFileWork work;
    QStringList messages;
    UserMessageSink sink = [this](const QString &text, int) { messages << text; };
};

// F2 and the rename dialog start with the decoded name; whatever the user did not retype keeps
// its bytes, and a name left as it was is not renamed at all.
TEST_F(LegacyNamesTest, RenameKeepsTheBytesTheUserDidNotEdit) {
    enum class Route { InPlaceEnter, InPlaceClickAway, DialogOk };
    struct Case {
        Route route;
        QByteArray name;
        QString shown;     // the text the box starts with
        const char *typed; // replaces the selected part; null: no edit
        QByteArray renamedTo;
    };
    const Case cases[] = {
        {Route::InPlaceEnter, kGbkFile, "我的.txt", nullptr, kGbkFile},
        {Route::InPlaceClickAway, kGbkFile, "我的.txt", nullptr, kGbkFile},
        {Route::DialogOk, kGbkFile, "我的", nullptr, kGbkFile},
        {Route::InPlaceEnter, kGbkFolder, "资料", nullptr, kGbkFolder},
        {Route::DialogOk, kGbkFolder, "资料", nullptr, kGbkFolder},
        {Route::InPlaceEnter, kGbkFile, "我的.txt", "报告", "报告.txt"},
        {Route::InPlaceClickAway, "报告.txt", "报告.txt", "清单", "清单.txt"},
        {Route::DialogOk, "清单.txt", "清单", "笔记", "笔记.txt"},
    };
    InPlaceRename inPlace(&list, &work, sink);
    for (const Case &c : cases) {
        const QString what = c.shown + " " + (c.typed ? QString::fromUtf8(c.typed) : "-");
        SCOPED_TRACE(what.toStdString());
        reread();
        const int row = rowOf(c.name);
        ASSERT_GE(row, 0);
        select({c.name});
        QList<QByteArray> expected = namesOnDisk();
        expected.replace(expected.indexOf(c.name), c.renamedTo);
        std::sort(expected.begin(), expected.end());

        if (c.route == Route::DialogOk) {
            Tkezrenamef *dialog = Tkezrenamef::kezactrenameExecute(&list, &work, true, sink);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->nameBox()->text(), c.shown);
            if (c.typed)
                type(dialog->nameBox(), QString::fromUtf8(c.typed));
            dialog->okButton()->click();
        } else {
            list.activateWindow(); // focus moves only inside the active window
            ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
            ASSERT_TRUE(inPlace.begin(row));
            QLineEdit *editor = inPlace.editor();
            EXPECT_EQ(editor->text(), c.shown);
            if (c.typed)
                type(editor, QString::fromUtf8(c.typed));
            if (c.route == Route::InPlaceEnter)
                QTest::keyClick(editor, Qt::Key_Return);
            else
                list.currentItemView()->setFocus(Qt::MouseFocusReason);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !inPlace.isEditing(); }, 5000));
        }
        EXPECT_EQ(namesOnDisk(), expected);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// F12 and Ctrl+F12: the name as text the way the list decodes it, the item itself by its
// bytes in text/uri-list.
TEST_F(LegacyNamesTest, NameCopiesOfferDecodedTextAndTheRealBytes) {
    SelectionTools tools(&list, sink);
    const QByteArray rootUrl = "file://" + root.toPercentEncoding("/");
    struct Case {
        bool withPath;
        QByteArray name;
        QString text;
        QByteArray uri;
    };
    const Case cases[] = {
        {false, kGbkFile, "我的.txt", rootUrl + "/%CE%D2%B5%C4.txt"},
        {false, kGbkFolder, "资料", rootUrl + "/%D7%CA%C1%CF"},
        {true, kGbkFile, folder.path() + "/我的.txt", rootUrl + "/%CE%D2%B5%C4.txt"},
        {true, kGbkFolder, folder.path() + "/资料", rootUrl + "/%D7%CA%C1%CF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        select({c.name});
        QGuiApplication::clipboard()->clear();
        if (c.withPath)
            tools.kezmenucopycaptionwithpathClick();
        else
            tools.kezmenucopycaptionClick();
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->text(), c.text);
        EXPECT_EQ(QString::fromUtf8(data->data("text/plain")), c.text);
        EXPECT_EQ(data->data("text/uri-list"), c.uri + "\r\n");
    }
}

} // namespace
