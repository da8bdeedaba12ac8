// Helpers of the app tests, and the QApplication every test of this executable shares.
#include "apptestsupport.h"

#include "app/apptranslations.h"
#include "filelist/filelistview.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// One QApplication for the whole test program, with the Chinese Qt translations loaded.
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Static, because QApplication keeps references to argc and argv for its whole life; it is
        // created before the first test and deleted after the last.
        static int argc = 1;
        static char name[] = "test_app";
        static char *argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        installChineseTranslations(*app_);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication *app_ = nullptr;
};

// Registering from a namespace-scope initializer makes gtest run this environment without any call
// from main.
const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace

void TempFolder::write(const QString &name, const QByteArray &bytes) const {
    QFile f(file(name));
    // When opening fails, the ASSERT fails the test and returns without writing; otherwise the
    // file is created or truncated.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray TempFolder::read(const QString &name) const {
    QFile f(file(name));
    // A missing or unreadable file reads as an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString shownTitle(const QWidget &window) {
    const QString name = QGuiApplication::applicationDisplayName();
    const QString title = window.windowTitle();
    if (name.isEmpty() || title.endsWith(name))
        return title;
    // With display name N: title "关于" gives "关于 — N", an empty title gives N alone, and a title
    // already ending in N stays as it is.
    return title.isEmpty() ? name : title + QString::fromUtf8(" \u2014 ") + name;
}

bool firstSelectedIsInView(const FileListView &list) {
    QAbstractItemView *view = list.currentItemView();
    const QModelIndexList rows = list.selectionModel()->selectedRows();
    if (rows.isEmpty())
        return false;
    // QModelIndex orders by row first, so min_element picks the topmost selected row; its rect
    // must be valid and lie wholly inside the viewport.
    const QRect rect = view->visualRect(*std::min_element(rows.begin(), rows.end()));
    return rect.isValid() && view->viewport()->rect().contains(rect);
}
