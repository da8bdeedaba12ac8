// Tests of the result list's item menu: clipboard formats and the commands it offers.
#include "searchfixture.h"

#include "searchui/resultitemmenu.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QUrl>

TEST(ResultItemMenu, CopyAndCutOfferUrisAndTheDesktopsMarkers) {
    const QList<QByteArray> paths = {"/tmp/a b.txt", QByteArray("/tmp/\xb2\xe2.txt")};
    for (bool cut : {false, true}) {
        std::unique_ptr<QMimeData> data(ResultItemMenu::clipboardData(paths, cut));
        ASSERT_EQ(data->urls().size(), 2);
        EXPECT_EQ(data->urls().at(0).toLocalFile(), "/tmp/a b.txt");
        // Names that are not UTF-8 keep their bytes in the URI.
        EXPECT_EQ(data->urls().at(1).toEncoded(), "file:///tmp/%B2%E2.txt");
        const QByteArray gnome = data->data("x-special/gnome-copied-files");
        EXPECT_EQ(gnome, QByteArray(cut ? "cut" : "copy") +
                             "\nfile:///tmp/a%20b.txt\nfile:///tmp/%B2%E2.txt");
        EXPECT_EQ(data->data("application/x-kde-cutselection"), cut ? "1" : "0");
    }
}

TEST(ResultItemMenu, OffersTheCommandsForTheSelectedHits) {
    TempTree tree;
    tree.file("a.txt");
    SearchWindow w;
    w.setNames("a.txt");
    w.setPath(tree.root());
    ASSERT_TRUE(w.search());
    ASSERT_EQ(w.model()->itemCount(), 1);
    w.form->resultList()->selectionModel()->select(
        w.model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // A dragged row carries the same formats, one item per row whatever its cells.
    std::unique_ptr<QMimeData> dragged(
        w.model()->mimeData({w.model()->index(0, 0), w.model()->index(0, 2)}));
    ASSERT_EQ(dragged->urls().size(), 1);
    EXPECT_EQ(dragged->urls().at(0).toLocalFile(), tree.root() + "/a.txt");
    ResultItemMenu menu(w.form->resultList());
    QStringList captions;
    for (QAction *action : menu.actions())
        if (!action->isSeparator())
            captions.append(action->text() + (action->isEnabled() ? "" : "(off)"));
    EXPECT_EQ(captions, QStringList({"打开", "打开所在文件夹", "剪切", "复制", "删除(off)",
                                     "重命名(off)", "属性"}));
    QList<ShellItem> opened;
    QObject::connect(w.form->resultList(), &SearchResultView::openFolderRequested,
                     [&](const ShellItem &folder) { opened.append(folder); });
    menu.findChild<QAction *>("kezfindopenfolder")->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().nativePath(), QFile::encodeName(tree.root()));
}
