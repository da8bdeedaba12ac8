// Tests of the main window's search button: one search window, restoring it, pre-filling it.
#include "apptestsupport.h"

#include "app/mainwindow.h"
#include "filelist/filelistview.h"
#include "search/findfile.h"
#include "searchui/resultitemmenu.h"
#include "searchui/searchform.h"
#include "searchui/searchresultmodel.h"
#include "searchui/searchresultview.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

void clickSearch(Tkezmainf &w) {
    w.findChild<QToolButton *>("kezbtnsearch")->click();
}

// Precondition: a search window exists, since kezsearchform is dereferenced without a null check.
QString pathBox() {
    return kezsearchform->findChild<QLineEdit *>("kezpath")->text();
}

// Shows `folder` in the main list and selects the named items (list order).
bool selectInList(Tkezmainf &w, const QString &folder, const QStringList &names) {
    FileListView *list = w.fileList();
    // Returns false when the folder cannot be shown.
    if (!list->setRootFolderCustomPath(folder))
        return false;
    // The loop below waits until enumeration has stopped, so itemAt covers every item in the
    // folder.
    if (!QTest::qWaitFor([&] { return !list->isEnumerating(); }, 5000))
        return false;
    list->clearSelection();
    for (int i = 0; i < list->itemCount(); ++i)
        if (names.contains(list->itemAt(i).displayName()))
            list->selectItem(i);
    // True when the number of selected items equals the number of names asked for.
    return list->selectedCount() == names.size();
}

} // namespace

TEST(SearchButton, OpensOneWindowAndRestoresItWhenMinimised) {
    TempFolder dir;
    Tkezmainf w(dir.path());
    // With nothing selected the path box opens empty.
    w.fileList()->clearSelection();
    clickSearch(w);
    ASSERT_FALSE(kezsearchform.isNull());
    Tkezsearchform *first = kezsearchform;
    EXPECT_TRUE(SearchWindowOpen);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(pathBox().isEmpty());

    // Clicking again while the window is minimised restores that same window instead of opening a
    // second one.
    first->setWindowState(Qt::WindowMinimized);
    clickSearch(w);
    EXPECT_EQ(kezsearchform.data(), first);
    EXPECT_FALSE(first->windowState() & Qt::WindowMinimized);
    clickSearch(w);
    EXPECT_EQ(kezsearchform.data(), first);

    // Transparency follows the main window's command while the window is open.
    w.setSearchWindowTransparency(true, 128);
    EXPECT_TRUE(first->alphaBlend());
    EXPECT_EQ(first->alphaBlendValue(), 128);
    w.setSearchWindowTransparency(false, 0);
    EXPECT_FALSE(first->alphaBlend());

    // SearchWindowOpen clears as soon as the window closes. The pointer only becomes null once the
    // window is destroyed, so the test waits for it.
    first->close();
    EXPECT_FALSE(SearchWindowOpen);
    ASSERT_TRUE(QTest::qWaitFor([] { return kezsearchform.isNull(); }, 2000));
    clickSearch(w);
    EXPECT_FALSE(kezsearchform.isNull());
    kezsearchform->close();
    EXPECT_TRUE(QTest::qWaitFor([] { return kezsearchform.isNull(); }, 2000));
}

TEST(SearchButton, PrefillsFromTheSelectionOnlyWhenItsFirstItemIsAFolder) {
    TempFolder dir;
    for (const char *name : {"a dir", "b,dir"})
        QDir(dir.path()).mkpath(name);
    dir.write("c.txt", "x");
    Tkezmainf w(dir.path());
    const struct {
        QStringList selected;
        QString expected;
    } cases[] = {
        {{"a dir", "b,dir", "c.txt"},
         dir.file("a dir") + ";" + dir.file("b,dir") + ";" + dir.file("c.txt")},
        // The first selected item is a file: no pre-filling, whatever else is selected.
        {{"c.txt"}, ""},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(selectInList(w, dir.path(), c.selected));
        clickSearch(w);
        ASSERT_FALSE(kezsearchform.isNull());
        EXPECT_EQ(pathBox(), c.expected);
        kezsearchform->close();
        ASSERT_TRUE(QTest::qWaitFor([] { return kezsearchform.isNull(); }, 2000));
    }
}

// 打开所在文件夹 opens the hit's folder in the main list with the hit selected, also far down
// a folder of many files.
TEST(SearchButton, OpenContainingFolderSelectsTheHit) {
    TempFolder dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("many"));
    const QString many = dir.file("many");
    // 3000 empty files, f0000.txt to f2999.txt, zero-padded to four digits so names sort in
    // numeric order.
    for (int i = 0; i < 3000; ++i) {
        QFile f(many + QString("/f%1.txt").arg(i, 4, 10, QChar('0')));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Tkezmainf w(dir.path());
    w.show();
    w.fileList()->clearSelection();
    clickSearch(w);
    ASSERT_FALSE(kezsearchform.isNull());
    kezsearchform->findChild<QComboBox *>("kezfilename")->setEditText("f2900.txt");
    kezsearchform->findChild<QLineEdit *>("kezpath")->setText(many);
    kezsearchform->FindButtonClick();
    SearchResultView *hits = kezsearchform->resultList();
    // The search runs in the background: wait until the engine is idle and has exactly one hit.
    QTRY_VERIFY_WITH_TIMEOUT(!kezsearchform->engine().Busy() && hits->model()->itemCount() == 1,
                             30000);
    hits->selectionModel()->select(hits->model()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ResultItemMenu menu(hits);
    // The action works on the hit selected in the result view the menu was built for.
    menu.findChild<QAction *>("kezfindopenfolder")->trigger();

    FileListView *list = w.fileList();
    // Done only when the list shows the folder, enumeration has finished and one item is selected.
    QTRY_VERIFY_WITH_TIMEOUT(list->rootFolder().nativePath() == QFile::encodeName(many) &&
                                 !list->isEnumerating() && list->selectedCount() == 1,
                             30000);
    EXPECT_EQ(list->firstSelectedItem().displayName(), "f2900.txt");
    // Far below the first screen, and beyond the rows the list lays out at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return firstSelectedIsInView(*list); }, 30000));
    kezsearchform->close();
    EXPECT_TRUE(QTest::qWaitFor([] { return kezsearchform.isNull(); }, 5000));
}
