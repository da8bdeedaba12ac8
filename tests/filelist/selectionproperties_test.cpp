// The properties of several items: their number, shared type and place, and the summed size.
#include "filelist/selectionpropertiesdialog.h"
#include "listfixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QWidget>

namespace {

// Creates or truncates the file at path and writes content into it; when the file cannot be
// opened, the failure is reported along with the path.
void write(const QString &path, const QByteArray &content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Builds one ShellItem per path, keeping the order in which the paths are given.
QList<ShellItem> itemsOf(const QStringList &paths) {
    QList<ShellItem> items;
    for (const QString &path : paths)
        items << ShellItem::fromPath(path);
    return items;
}

// Saves a picture of `widget` to $XZ_SHOT_DIR/<name>.png when that variable is set.
void shoot(QWidget *widget, const char *name) {
    const QByteArray dir = qgetenv("XZ_SHOT_DIR");
    // Nothing is saved unless the variable is set and the window gets exposed, so ordinary runs
    // take no pictures.
    if (dir.isEmpty() || !QTest::qWaitForWindowExposed(widget))
        return;
    // Delivers pending layout requests first, so the grab shows the laid-out dialog and not the
    // geometry it had when first shown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    widget->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

} // namespace

TEST(SelectionPropertiesTest, CountsTheItemsAndSumsTheirTrees) {
    TempFolder folder;
    write(folder.path() + "/a.txt", "hello");
    write(folder.path() + "/b.txt", "abc");
    folder.folder("sub/deeper");
    write(folder.path() + "/sub/one", "1234");
    write(folder.path() + "/sub/deeper/two", "1");
    // Two files and one folder from the same parent, so the type row shows the mixed text and the
    // place row shows that parent.
    auto *dialog = new SelectionPropertiesDialog(
        itemsOf({folder.path() + "/a.txt", folder.path() + "/b.txt", folder.path() + "/sub"}));
    EXPECT_EQ(dialog->rowText("项目："), "3 个项目（2 个文件，1 个文件夹）");
    EXPECT_EQ(dialog->rowText("类型："), "多种类型");
    EXPECT_EQ(dialog->rowText("位置："), folder.path());
    EXPECT_TRUE(dialog->windowTitle().contains("3 个项目"));
    // The size and contents rows come from a walk that ends after construction, so they are read
    // only once isCounting turns false, waiting at most ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([dialog] { return !dialog->isCounting(); }, 10000));
    // Worked sum: a.txt 5 + b.txt 3 + sub/one 4 + sub/deeper/two 1 = 13 bytes.
    EXPECT_TRUE(dialog->rowText("大小：").endsWith("(13 字节)"))
        << dialog->rowText("大小：").toStdString();
    // The walk counts a.txt, b.txt, one and two as four files, and sub and sub/deeper as two
    // folders.
    EXPECT_EQ(dialog->rowText("包含："), "4 个文件，2 个文件夹");
    dialog->show();
    shoot(dialog, "selection-properties");

    // A recount replaces the walk in progress: only the newest totals are shown, once.
    QSignalSpy counted(dialog, &SelectionPropertiesDialog::counted);
    // Adds 2 bytes, so the recount should total 13 + 2 = 15.
    write(folder.path() + "/sub/three", "12");
    dialog->recount();
    dialog->recount();
    ASSERT_TRUE(counted.wait(10000));
    // Lets any further queued counted signal arrive, so that a second emission would raise the
    // count above one.
    QCoreApplication::processEvents();
    EXPECT_EQ(counted.count(), 1);
    EXPECT_TRUE(dialog->rowText("大小：").endsWith("(15 字节)"));
    delete dialog;
}

TEST(SelectionPropertiesTest, SharedTypeAndPlaceOrTheirMix) {
    TempFolder folder;
    write(folder.path() + "/a.txt", "a");
    write(folder.path() + "/b.txt", "b");
    folder.folder("other");
    write(folder.path() + "/other/c.txt", "c");
    // Both files are .txt in the same folder, so the type and the place are both shared.
    SelectionPropertiesDialog same(itemsOf({folder.path() + "/a.txt", folder.path() + "/b.txt"}));
    EXPECT_EQ(same.rowText("类型："), "纯文本文档");
    EXPECT_EQ(same.rowText("位置："), folder.path());
    // The type is the same but the parents differ, so only the place row switches to its mixed
    // text.
    SelectionPropertiesDialog apart(
        itemsOf({folder.path() + "/a.txt", folder.path() + "/other/c.txt"}));
    EXPECT_EQ(apart.rowText("类型："), "纯文本文档");
    EXPECT_EQ(apart.rowText("位置："), "多个位置");
}
