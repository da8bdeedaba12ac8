// Search hits whose names are in a legacy encoding: opening and renaming keep the real bytes.
#include "platform/testdesktopapps.h"
#include "search/findfile.h"
#include "searchui/resultitemmenu.h"
#include "searchui/searchform.h"
#include "searchui/searchresultmodel.h"
#include "searchui/searchresultview.h"
#include "support/basicfilework.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QByteArray kGbkName = "\xce\xd2\xb5\xc4.txt"; // "我的.txt" in GBK

// A search window that has searched `root` for text files.
struct SearchedWindow {
    Tkezsearchform form;
    QStringList balloons;

    explicit SearchedWindow(const QByteArray &root) {
        form.setMessageSink([this](const QString &text, int) { balloons << text; });
        form.show();
        form.findChild<QComboBox *>("kezfilename")->setEditText("*.txt");
        form.findChild<QLineEdit *>("kezpath")->setText(QString::fromUtf8(root));
        QTest::mouseClick(form.findChild<QPushButton *>("kezFindButton"), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !form.engine().Busy(); }, 10000));
    }
    SearchResultView *view() const { return form.resultList(); }
};

TEST(LegacyHits, OpeningAHitGivesTheApplicationTheNameBytes) {
    const TestDesktopApps &apps = TestDesktopApps::install(); // before anything asks GIO
    TempTree tree;
    const QByteArray path = tree.file(kGbkName, "hello\n");
    SearchedWindow w(tree.root());
    ASSERT_EQ(w.view()->model()->itemCount(), 1);
    ASSERT_EQ(w.view()->model()->pathAt(0), path);

    EXPECT_TRUE(w.view()->openRow(0));
    EXPECT_EQ(apps.recordedArgument(), path);
    EXPECT_TRUE(w.balloons.isEmpty()) << w.balloons.join('\n').toStdString();
}

// The rename box starts with the decoded name; what the user left alone keeps its bytes.
TEST(LegacyHits, RenamingAHitKeepsTheBytesTheUserDidNotEdit) {
    struct Case {
        QString answer; // what the user leaves in the box
        QByteArray renamedTo;
    };
    const Case cases[] = {{"我的.txt", kGbkName}, {"报告.txt", "报告.txt"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        TempTree tree;
        tree.file(kGbkName);
        SearchedWindow w(tree.root());
        ASSERT_EQ(w.view()->model()->itemCount(), 1);
        BasicFileWork work;
        w.view()->setFileWork(&work);
        QString shown;
        w.view()->setRenamePrompt([&](const QString &oldName) {
            shown = oldName;
            return c.answer;
        });
        w.view()->selectionModel()->select(w.view()->model()->index(0, 0),
                                           QItemSelectionModel::ClearAndSelect |
                                               QItemSelectionModel::Rows);
        ResultItemMenu menu(w.view());
        menu.findChild<QAction *>("kezfindrename")->trigger();
        EXPECT_EQ(shown, "我的.txt");
        EXPECT_EQ(::access(tree.path(c.renamedTo).constData(), F_OK), 0);
        EXPECT_EQ(w.view()->model()->pathAt(0), tree.path(c.renamedTo));
    }
}

} // namespace
