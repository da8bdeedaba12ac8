// Tests of the address box's edit mode: entering and leaving it, Enter, typed paths to bytes
// and the completion of folder names.
#include "navigation/addressbox.h"

#include "navigation/foldercompletion.h"
#include "navigation/foldertreemodel.h"
#include "navtestfolder.h"
#include "platform/editedname.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStringListModel>
#include <QStyleOptionComboBox>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder and the model are declared before the window, so they are built first and destroyed
// last; the box is a child of the window, and Qt deletes it with the window, before the model it
// was given.
struct AddressBoxFixture {
    NavTestFolder folder;
    FolderTreeModel model;
    QWidget window;
    AddressBox *box = new AddressBox(&model, &window);

    // The box gets a real size, and the window is shown and activated, so that a click can hit the
    // text area and the path edit can take the keyboard focus.
    AddressBoxFixture() {
        box->setGeometry(0, 0, 500, 28);
        window.resize(520, 40);
        window.show();
        window.activateWindow();
    }
    // Gives the centre of the combo box's edit-field rectangle, worked out with `editable` set to
    // false. That is where the path text is drawn while the box is not editing, so the first test
    // clicks there to enter edit mode.
    QPoint textPoint() const {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = false;
        option.subControls = QStyle::SC_All;
        return box->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
            .center();
    }
};

} // namespace

// Clicking the text opens the edit with the full path selected. Escape then discards the typed
// "xyz", brings back the earlier display text and emits neither signal.
TEST(AddressBox, ClickOnTheTextEditsTheSelectedPathAndEscReturnsUnchanged) {
    AddressBoxFixture f;
    const QByteArray path = f.folder.makeDir("a b");
    f.box->setCurrentFolder(ShellItem::fromPath(path));
    const QString shown = f.box->displayText();
    QSignalSpy chosen(f.box, &AddressBox::folderChosen);
    QSignalSpy entered(f.box, &AddressBox::pathEntered);

    QTest::mouseClick(f.box, Qt::LeftButton, {}, f.textPoint());
    ASSERT_TRUE(f.box->isEditing());
    QLineEdit *edit = f.box->pathEdit();
    EXPECT_EQ(edit->text(), QFile::decodeName(path));
    EXPECT_EQ(edit->selectedText(), edit->text());
    // Polled, because the focus only arrives after the window has processed its activation events.
    QTRY_VERIFY(edit->hasFocus());

    QTest::keyClicks(edit, "xyz");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(f.box->isEditing());
    EXPECT_EQ(f.box->displayText(), shown);
    EXPECT_EQ(chosen.count() + entered.count(), 0);
}

// A folder whose name bytes are not UTF-8 is opened by Enter on the unchanged text. `folderChosen`
// must carry the exact bytes of the path, not a re-encoding of the shown text, and edit mode ends.
TEST(AddressBox, EnterOnTheUntouchedTextOfALegacyNameGoesToItsBytes) {
    AddressBoxFixture f;
    const QByteArray path = f.folder.path() + "/\xd7\xca\xc1\xcf"; // "资料" in GBK
    // The folder is made with `mkdir` on the raw bytes, which keeps its name byte for byte.
    ASSERT_EQ(::mkdir(path.constData(), 0755), 0);
    f.box->setCurrentFolder(ShellItem::fromPath(path));
    QSignalSpy chosen(f.box, &AddressBox::folderChosen);

    f.box->startEditing();
    QTest::keyClick(f.box->pathEdit(), Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().first().value<ShellItem>().nativePath(), path);
    EXPECT_FALSE(f.box->isEditing());
    ::rmdir(path.constData()); // QTemporaryDir removes by decoded names, which miss this one
}

// A typed `~/docs` goes out through `pathEntered` as bytes with the home folder expanded, unlike
// an untouched path, which goes out through `folderChosen`.
TEST(AddressBox, EnterOnATypedPathEmitsItsBytesAndKeepsEditing) {
    AddressBoxFixture f;
    f.box->setCurrentFolder(ShellItem::fromPath(f.folder.path()));
    QSignalSpy entered(f.box, &AddressBox::pathEntered);
    f.box->startEditing();
    QTest::keyClicks(f.box->pathEdit(), "~/docs");
    QTest::keyClick(f.box->pathEdit(), Qt::Key_Return);
    ASSERT_EQ(entered.count(), 1);
    // With a home of /home/ann, for example, the expected bytes are "/home/ann/docs".
    EXPECT_EQ(entered.first().first().toByteArray(), QFile::encodeName(QDir::homePath()) + "/docs");
    // The window decides: the box stays open until it is told the path was opened.
    EXPECT_TRUE(f.box->isEditing());
}

// A table of cases for `typedPathBytes(typed, shownText, shownPath)`. An empty expected value
// means the text is refused: a NUL byte, a host other than localhost, another scheme, a relative
// path and the `~user` form. In a file URL, `%FF` becomes the single byte 0xff and `%20` becomes a
// space.
TEST(AddressBox, TypedPathsToBytes) {
    const QByteArray home = QFile::encodeName(QDir::homePath());
    const QByteArray legacy = "/t/\xd7\xca\xc1\xcf/sub"; // a folder named in GBK
    // This is the text the address box would show for the legacy path. The last case drops its
    // last three characters, the text of "sub", and types "new", so the result must keep the
    // original bytes of the earlier components.
    const QString legacyText = EditedName::textOf(legacy);
    struct Case {
        const char *name;
        QString typed, shownText;
        QByteArray shownPath, expected;
    };
    const Case cases[] = {
        {"absolute", "/usr/lib", {}, {}, "/usr/lib"},
        {"home", "~", {}, {}, home},
        {"under home", "~/x y", {}, {}, home + "/x y"},
        {"file URL with percent-encoded bytes",
         "file:///tmp/a%FFb%20c",
         {},
         {},
         "/tmp/a\xff"
         "b c"},
        {"file URL on localhost", "file://localhost/tmp", {}, {}, "/tmp"},
        {"file URL with a NUL", "file:///tmp/a%00b", {}, {}, {}},
        {"file URL of another host", "file://server/share", {}, {}, {}},
        {"other scheme", "http://example.org/x", {}, {}, {}},
        {"relative", "docs/x", {}, {}, {}},
        {"user name form", "~other/x", {}, {}, {}},
        {"edit of a legacy path keeps its bytes", legacyText.left(legacyText.size() - 3) + "new",
         legacyText, legacy, "/t/\xd7\xca\xc1\xcf/new"},
    };
    // The trace names the failing case in the output.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AddressBox::typedPathBytes(c.typed, c.shownText, c.shownPath), c.expected);
    }
}

// The completion model lists every subfolder of the typed parent, sorted, with a trailing slash. A
// file (`alfile`) is left out, and a symlink to a folder is kept. The completer then filters the
// list by the typed prefix "al".
TEST(AddressBox, CompletionOffersTheSubfoldersOfTheTypedParent) {
    AddressBoxFixture f;
    f.folder.makeDir("alpha");
    f.folder.makeDir("alpine/inner");
    f.folder.makeDir("beta");
    f.folder.makeFile("alfile");
    ASSERT_EQ(::symlink("alpha", (f.folder.path() + "/allink").constData()), 0);
    f.box->setCurrentFolder(ShellItem::fromPath(f.folder.path()));
    f.box->startEditing();
    QLineEdit *edit = f.box->pathEdit();
    const QString parent = QFile::decodeName(f.folder.path()) + '/';
    QTRY_VERIFY(edit->hasFocus());

    // The edit starts with the current path, so it is cleared before the parent path is typed.
    edit->clear();
    QTest::keyClicks(edit, parent + "al");
    QStringListModel *model = f.box->completion()->model();
    QTRY_COMPARE(model->stringList(), (QStringList{parent + "allink/", parent + "alpha/",
                                                   parent + "alpine/", parent + "beta/"}));
    QTRY_VERIFY(f.box->completion()->completer()->popup()->isVisible());
    // Three entries remain after filtering: allink, alpha and alpine. "beta" does not start with
    // "al".
    EXPECT_EQ(f.box->completion()->completer()->completionCount(), 3);

    // Into a subfolder: its own subfolders replace the parent's.
    QTest::keyClicks(edit, "pine/");
    // After "pine/" is typed, the text is the alpine folder, and the model holds only that
    // folder's subfolders.
    QTRY_COMPARE(model->stringList(), QStringList{parent + "alpine/inner/"});
}
