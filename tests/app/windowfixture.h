// WindowFixture: a real main window over temporary folders, for tests of its commands.
#pragma once

#include "apptestsupport.h"

#include "app/mainwindow.h"
#include "filelist/filecommands.h"
#include "filelist/filelistview.h"

#include <QFile>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The window's trash lies in a temporary XDG_DATA_HOME; questions are answered with `answer`
// and kept in `questions`; errors are not shown.
class WindowFixture : public ::testing::Test {
public: // table-driven cases reach the window through the fixture
    void SetUp() override {
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        window = std::make_unique<Tkezmainf>(program.path());
        window->setErrorReporter([](const QString &) {});
        list = window->fileList();
        commands = window->fileCommands();
        commands->setConfirm([this](const QString &question) {
            questions << question;
            return answer;
        });
    }
    void TearDown() override {
        window->setErrorReporter([](const QString &) {});
        window.reset();
        qunsetenv("XDG_DATA_HOME");
    }

    int row(const QString &name) const {
        for (int i = 0; i < list->itemCount(); ++i)
            if (list->itemAt(i).displayName() == name)
                return i;
        return -1;
    }
    void select(const QStringList &names) {
        list->clearSelection();
        for (const QString &name : names)
            list->selectItem(row(name));
    }
    void waitListed() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !list->isEnumerating(); }, 5000));
    }

    TempFolder program, data, folder;
    std::unique_ptr<Tkezmainf> window;
    FileListView *list = nullptr;
    FileCommands *commands = nullptr;
    QStringList questions;
    bool answer = true;
};
