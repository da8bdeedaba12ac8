// Search hits whose names are in a legacy encoding: opening one hands its real bytes on.
#include "platform/testdesktopapps.h"
#include "search/findfile.h"
#include "searchui/searchform.h"
#include "searchui/searchresultmodel.h"
#include "searchui/searchresultview.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(LegacyHits, OpeningAHitGivesTheApplicationTheNameBytes) {
    const TestDesktopApps &apps = TestDesktopApps::install(); // before anything asks GIO
    TempTree tree;
    const QByteArray path = tree.file("\xce\xd2\xb5\xc4.txt", "hello\n"); // "我的.txt" in GBK
    Tkezsearchform form;
    QStringList balloons;
    form.setMessageSink([&](const QString &text, int) { balloons << text; });
    form.show();
    form.findChild<QComboBox *>("kezfilename")->setEditText("*.txt");
    form.findChild<QLineEdit *>("kezpath")->setText(QString::fromUtf8(tree.root()));
    QTest::mouseClick(form.findChild<QPushButton *>("kezFindButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.engine().Busy(); }, 10000));
    SearchResultView *view = form.resultList();
    ASSERT_EQ(view->model()->itemCount(), 1);
    ASSERT_EQ(view->model()->pathAt(0), path);

    EXPECT_TRUE(view->openRow(0));
    EXPECT_EQ(apps.recordedArgument(), path);
    EXPECT_TRUE(balloons.isEmpty()) << balloons.join('\n').toStdString();
}

} // namespace
