// Closing the main window while file operations run: they finish (or are cancelled when the
// user says so), and a takeover neither asks nor cancels.
#include "apptestsupport.h"

#include "app/mainwindow.h"
#include "fileopsui/conflictdialog.h"
#include "fileopsui/fileoperations.h"
#include "fileopsui/progresswindow.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Large enough that a copy is more than one block, small enough to write in a moment.
constexpr qsizetype kFileBytes = 8 << 20;
constexpr int kWaitMs = 20000;

// A window on its own program folder, and a copy job held by a conflict question: the target
// folder already has an item named like the source.
class CloseWithJobsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        QDir(files.path()).mkpath("src");
        QDir(files.path()).mkpath("dst");
        content.resize(kFileBytes);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(content.data()),
                                              kFileBytes / 4);
        files.write("src/big.bin", content);
        files.write("src/first.bin", content);
        files.write("dst/big.bin", "old");
        window = std::make_unique<Tkezmainf>(program.path());
        window->setErrorReporter([](const QString &) {});
        window->show();
        ops = window->fileOperations();
    }
    void TearDown() override {
        window.reset();
        qunsetenv("XDG_DATA_HOME");
    }

    // Starts copying `names` from src to dst and waits until the job asks about big.bin.
    void startHeldCopy(const QStringList &names) {
        QList<QByteArray> sources;
        for (const QString &name : names)
            sources << QFile::encodeName(files.file("src/" + name));
        ops->copy(sources, QFile::encodeName(files.file("dst")));
        ASSERT_TRUE(QTest::qWaitFor([this] { return ops->questionDialog() != nullptr; }, kWaitMs));
    }
    void answerConflict(fileops::ConflictChoice choice) {
        auto *conflict = qobject_cast<ConflictDialog *>(ops->questionDialog());
        ASSERT_NE(conflict, nullptr);
        conflict->choose(choice);
    }
    // Once the close question shows (close() waits in it), runs `whileShown` and clicks
    // `button` (none: the question is left to `whileShown`). Sets `asked`.
    void onCloseQuestion(const char *button, std::function<void()> whileShown = {}) {
        auto *poll = new QTimer(window.get());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, window.get(), [=, this] {
            auto *box = window->findChild<QMessageBox *>("kezjobsonclose");
            if (!box || !box->isVisible())
                return;
            poll->deleteLater();
            poll->stop();
            asked = true;
            questionText = box->text();
            if (whileShown)
                whileShown();
            if (button)
                box->findChild<QPushButton *>(button)->click();
        });
        poll->start();
    }
    bool waitFor(const std::function<bool()> &condition) {
        return QTest::qWaitFor(condition, kWaitMs);
    }
    QString partialFiles() const {
        const QStringList left =
            QDir(files.file("dst")).entryList({".xzpart-*"}, QDir::Hidden | QDir::Files);
        return left.join(' ');
    }

    TempFolder program, data, files;
    QByteArray content;
    std::unique_ptr<Tkezmainf> window;
    FileOperations *ops = nullptr;
    bool asked = false;
    QString questionText;
};

TEST_F(CloseWithJobsTest, ARunningCopyFinishesWithItsProgressWindowAfterTheWindowClosed) {
    startHeldCopy({"big.bin"});
    QSignalSpy closed(window.get(), &Tkezmainf::closed);
    QSignalSpy finished(window.get(), &Tkezmainf::finished);
    onCloseQuestion("kezjobsfinish");
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(asked);
    EXPECT_EQ(questionText, "仍有 1 个文件操作正在进行。关闭窗口后它们会继续完成。");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(closed.size(), 1);
    EXPECT_TRUE(QFile::exists(program.file("tabfile.kez"))); // saved as on every close
    // The job and its windows go on without the main window.
    EXPECT_EQ(finished.size(), 0);
    EXPECT_EQ(ops->runningJobs(), 1);
    EXPECT_TRUE(waitFor([this] { return ops->progressWindow()->isVisible(); }));
    EXPECT_EQ(ops->progressWindow()->parentWidget(), nullptr);
    ASSERT_NE(ops->questionDialog(), nullptr);
    EXPECT_TRUE(ops->questionDialog()->isVisible());
    EXPECT_EQ(ops->questionDialog()->parentWidget(), nullptr);
    answerConflict(fileops::ConflictChoice::KeepBoth);
    ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }));
    EXPECT_EQ(files.read("dst/big (2).bin"), content);
    EXPECT_EQ(files.read("dst/big.bin"), "old");
}

TEST_F(CloseWithJobsTest, BackKeepsTheWindowAndCancelEndsTheJobsLeavingNoPartialFile) {
    // first.bin is copied whole before the job asks about big.bin.
    startHeldCopy({"first.bin", "big.bin"});
    QSignalSpy closed(window.get(), &Tkezmainf::closed);
    QSignalSpy finished(window.get(), &Tkezmainf::finished);
    onCloseQuestion("kezjobsback");
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(closed.size(), 0);
    EXPECT_EQ(ops->runningJobs(), 1);

    asked = false;
    onCloseQuestion("kezjobscancel");
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(asked);
    EXPECT_EQ(closed.size(), 1);
    ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }));
    EXPECT_EQ(ops->runningJobs(), 0);
    EXPECT_EQ(files.read("dst/first.bin"), content); // what was complete stays
    EXPECT_EQ(files.read("dst/big.bin"), "old");
    EXPECT_FALSE(QFile::exists(files.file("dst/big (2).bin")));
    EXPECT_EQ(partialFiles(), "");
}

TEST_F(CloseWithJobsTest, ATakeoverNeitherAsksNorCancelsEvenWhileTheQuestionIsShown) {
    startHeldCopy({"big.bin"});
    QSignalSpy finished(window.get(), &Tkezmainf::finished);
    onCloseQuestion("kezjobsback"); // a question here would be a fault: answered, then seen
    EXPECT_TRUE(window->closeForTakeover());
    EXPECT_FALSE(asked);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(ops->runningJobs(), 1);
    // A second request (the next start after this one) finds the window closed already.
    EXPECT_TRUE(window->closeForTakeover());
    answerConflict(fileops::ConflictChoice::KeepBoth);
    ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }));
    EXPECT_EQ(files.read("dst/big (2).bin"), content);
}

TEST_F(CloseWithJobsTest, ATakeoverWhileTheUserIsAskedSavesAtOnceAndLetsTheJobFinish) {
    startHeldCopy({"big.bin"});
    QSignalSpy closed(window.get(), &Tkezmainf::closed);
    QSignalSpy finished(window.get(), &Tkezmainf::finished);
    bool tookOver = false;
    bool savedBeforeAnswer = false;
    onCloseQuestion(nullptr, [&] {
        tookOver = window->closeForTakeover();
        savedBeforeAnswer = QFile::exists(program.file("tabfile.kez"));
    });
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(tookOver);
    EXPECT_TRUE(savedBeforeAnswer);
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(ops->runningJobs(), 1);
    answerConflict(fileops::ConflictChoice::KeepBoth);
    ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }));
    EXPECT_EQ(files.read("dst/big (2).bin"), content);
}

} // namespace
