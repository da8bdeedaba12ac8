// Tests of the result list's item menu: clipboard formats and the commands it offers.
#include "searchfixture.h"

#include "searchui/resultitemmenu.h"
#include "searchui/searchresultview.h"
#include "support/basicfilework.h"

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
    QByteArray selectName;
    QObject::connect(w.form->resultList(), &SearchResultView::openFolderRequested,
                     [&](const ShellItem &folder, const QByteArray &name) {
                         opened.append(folder);
                         selectName = name;
                     });
    menu.findChild<QAction *>("kezfindopenfolder")->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().nativePath(), QFile::encodeName(tree.root()));
    EXPECT_EQ(selectName, "a.txt");
}

// Delete and rename work on hits where they were found, through the file work: a question
// first, the trash (the row leaves the list), and a rename that follows the row and never
// replaces a taken name.
TEST(ResultItemMenu, DeletesAndRenamesHitsThroughTheFileWork) {
    TempTree tree;
    tree.file("a.txt");
    tree.file("b.txt");
    tree.file("taken.txt");
    const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(tree.folder("data")));
    SearchWindow w;
    w.setNames("a.txt;b.txt");
    w.setPath(tree.root());
    ASSERT_TRUE(w.search());
    ASSERT_EQ(w.model()->itemCount(), 2);
    SearchResultView *view = w.form->resultList();
    BasicFileWork work;
    view->setFileWork(&work);
    QStringList questions, messages;
    bool yes = false;
    view->setConfirmer([&](const QString &question) {
        questions.append(question);
        return yes;
    });
    view->setMessageSink([&](const QString &text, int) { messages.append(text); });
    auto selectRow = [&](int row) {
        view->selectionModel()->select(w.model()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect |
                                           QItemSelectionModel::Rows);
    };
    auto trigger = [&](const char *name) {
        ResultItemMenu menu(view);
        QAction *action = menu.findChild<QAction *>(name);
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
    };
    const int rowA = w.model()->pathAt(0).endsWith("a.txt") ? 0 : 1;

    // No: nothing moves.
    selectRow(rowA);
    trigger("kezfinddelete");
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().contains("a.txt")) << questions.first().toStdString();
    EXPECT_TRUE(QFile::exists(tree.root() + "/a.txt"));
    EXPECT_EQ(w.model()->itemCount(), 2);

    // A taken name is refused and both items stay; a free one renames the item and its row.
    const int rowB = 1 - rowA;
    selectRow(rowB);
    view->setRenamePrompt([](const QString &) { return QStringLiteral("taken.txt"); });
    trigger("kezfindrename");
    EXPECT_TRUE(QFile::exists(tree.root() + "/b.txt"));
    EXPECT_TRUE(QFile::exists(tree.root() + "/taken.txt"));
    EXPECT_EQ(messages.size(), 1);
    view->setRenamePrompt([](const QString &) { return QStringLiteral("c.txt"); });
    trigger("kezfindrename");
    EXPECT_TRUE(QFile::exists(tree.root() + "/c.txt"));
    EXPECT_FALSE(QFile::exists(tree.root() + "/b.txt"));
    EXPECT_EQ(w.model()->pathAt(rowB), QFile::encodeName(tree.root() + "/c.txt"));
    EXPECT_EQ(w.model()->itemAt(rowB).displayName(), "c.txt");

    // Yes: the hit goes to the trash and leaves the list.
    yes = true;
    selectRow(rowA);
    trigger("kezfinddelete");
    EXPECT_FALSE(QFile::exists(tree.root() + "/a.txt"));
    EXPECT_TRUE(QFile::exists(tree.root() + "/data/Trash/files/a.txt"));
    ASSERT_EQ(w.model()->itemCount(), 1);
    EXPECT_EQ(w.model()->pathAt(0), QFile::encodeName(tree.root() + "/c.txt"));
    if (oldDataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldDataHome);
}
