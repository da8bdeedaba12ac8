// One QApplication for every test of the file-operation windows.
#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Creates the one QApplication before any test and deletes it after all of them.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Static, since QApplication keeps using argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "test_fileopsui";
        static char *argv[] = {name, nullptr};
        // Chinese locale, so sizes and times are formatted as the tests expect.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        if (!qApp)
            new QApplication(argc, argv);
    }
    void TearDown() override { delete qApp; }
};

// Registered during static initialisation; gtest takes ownership of the environment.
[[maybe_unused]] ::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
