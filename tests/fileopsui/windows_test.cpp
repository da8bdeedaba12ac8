// The windows on their own, fed with questions and progress as the engine sends them: texts,
// buttons, answers, and the progress window's delayed showing.
#include "opsfixture.h"

#include "fileopsui/conflictdialog.h"
#include "fileopsui/errordialog.h"
#include "fileopsui/jobprogressrow.h"
#include "fileopsui/progresswindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <sys/stat.h>

namespace {

// Builds the item description the engine would send from lstat; a failed lstat leaves st zeroed,
// so the item reads as an empty file with zero time.
fileops::ItemInfo infoOf(const QByteArray &path) {
    struct stat st {};
    ::lstat(path.constData(), &st);
    fileops::ItemInfo info;
    info.path = path.toStdString();
    info.isFolder = S_ISDIR(st.st_mode);
    // A folder's size is reported as 0, whatever stat gives for it.
    info.size = S_ISDIR(st.st_mode) ? 0 : std::uint64_t(st.st_size);
    info.mtimeSec = st.st_mtim.tv_sec;
    info.mtimeNsec = st.st_mtim.tv_nsec;
    return info;
}

// Texts in the order findChildren returns the buttons, which the expected lists follow.
QStringList buttonTexts(QWidget *dialog) {
    QStringList texts;
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        texts << button->text();
    return texts;
}

// The index-th label with this name, or an empty string when there are fewer.
QString label(QWidget *parent, const char *name, int index = 0) {
    const auto labels = parent->findChildren<QLabel *>(QLatin1String(name));
    return index < labels.size() ? labels[index]->text() : QString();
}

} // namespace

TEST(WindowsTest, ConflictDialogShowsBothItemsAndAnswersOnce) {
    OpsTree tree;
    const QByteArray source = tree.file("报告.txt", QByteArray(3000, 'n'));
    tree.folder("目标");
    const QByteArray target = tree.file("目标/报告.txt", QByteArray(1000, 'o'));
    // Sets the target's access and modification times to an old fixed value, so the source is the
    // newer one.
    struct timespec old[2] = {{1700000000, 0}, {1700000000, 0}};
    ::utimensat(AT_FDCWD, target.constData(), old, 0);
    fileops::ConflictQuestion question;
    question.id = 7;
    question.serial = 1;
    question.operation = fileops::Operation::Copy;
    question.source = infoOf(source);
    question.target = infoOf(target);
    question.keepBothName = "报告 (2).txt";

    ConflictDialog dialog(question);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("复制时发生冲突"));
    EXPECT_EQ(buttonTexts(&dialog), QStringList({"替换", "跳过", "保留两者", "取消"}));
    EXPECT_TRUE(label(&dialog, "question").contains(QStringLiteral("报告.txt")));
    // 3000 bytes shows as 3 KB (2.93 rounded) and is marked larger; 1000 bytes shows as 1 KB (0.98
    // rounded).
    EXPECT_EQ(label(&dialog, "size", 0), QStringLiteral("3 KB（较大）"));
    EXPECT_EQ(label(&dialog, "size", 1), QStringLiteral("1 KB"));
    EXPECT_TRUE(label(&dialog, "time", 0).endsWith(QStringLiteral("（较新）")));
    EXPECT_TRUE(label(&dialog, "time", 1).startsWith(QStringLiteral("2023-11-1")));
    EXPECT_FALSE(label(&dialog, "time", 1).contains(QStringLiteral("较新")));
    EXPECT_TRUE(label(&dialog, "folder", 1).endsWith(QStringLiteral("/目标")));
    EXPECT_TRUE(dialog.findChild<QPushButton *>(QStringLiteral("keepboth"))
                    ->toolTip()
                    .contains(QStringLiteral("报告 (2).txt")));
    shoot(&dialog, "conflict-dialog");

    QSignalSpy spy(&dialog, &ConflictDialog::answered);
    dialog.setApplyToAll(true);
    // Merge is not offered for a file clash, so choosing it neither emits nor closes.
    dialog.choose(fileops::ConflictChoice::Merge); // not offered for files: ignored
    EXPECT_TRUE(dialog.isVisible());
    // Closing twice still answers only once: a Cancel that carries the apply-to-all tick.
    dialog.close();
    dialog.close();
    ASSERT_EQ(spy.count(), 1);
    const auto answer = spy.at(0).at(0).value<fileops::ConflictAnswer>();
    EXPECT_EQ(answer.choice, fileops::ConflictChoice::Cancel);
    EXPECT_TRUE(answer.applyToAll);

    // Times that read the same (fractions of a second apart) are neither one newer.
    struct timespec sourceTimes[2] = {{1700000000, 900000000}, {1700000000, 900000000}};
    // The source at 0.9 s and the target at 5 ns past the same second read the same, so neither is
    // marked newer.
    struct timespec targetTimes[2] = {{1700000000, 5}, {1700000000, 5}};
    ::utimensat(AT_FDCWD, source.constData(), sourceTimes, 0);
    ::utimensat(AT_FDCWD, target.constData(), targetTimes, 0);
    question.source = infoOf(source);
    question.target = infoOf(target);
    ConflictDialog equal(question);
    EXPECT_FALSE(label(&equal, "time", 0).contains(QStringLiteral("较新")));
    EXPECT_FALSE(label(&equal, "time", 1).contains(QStringLiteral("较新")));
    equal.show();
    shoot(&equal, "conflict-equal-times");
    equal.close();

    // Enter takes the choice that loses nothing.
    ConflictDialog again(question);
    again.show();
    QSignalSpy enter(&again, &ConflictDialog::answered);
    // Return gives KeepBoth, the choice that overwrites and drops nothing.
    QTest::keyClick(&again, Qt::Key_Return);
    ASSERT_EQ(enter.count(), 1);
    EXPECT_EQ(enter.at(0).at(0).value<fileops::ConflictAnswer>().choice,
              fileops::ConflictChoice::KeepBoth);
}

// A name the target refuses: Rename is offered with a suggested name, and Retry is shown but
// disabled.
TEST(WindowsTest, ErrorDialogOffersRenameForARefusedName) {
    fileops::ErrorQuestion question;
    question.operation = fileops::Operation::Copy;
    question.kind = fileops::ErrorKind::InvalidName;
    question.path = "/media/stick/a:b?.txt";
    question.message = "目标文件系统不接受名称中的字符 : ?";
    question.canRetry = false;
    question.canRename = true;
    question.suggestedName = "a_b_.txt";
    ErrorDialog dialog(question);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("复制时出错"));
    EXPECT_EQ(buttonTexts(&dialog), QStringList({"重命名", "重试", "跳过", "全部跳过", "取消"}));
    EXPECT_FALSE(dialog.findChild<QPushButton *>(QStringLiteral("retry"))->isEnabled());
    EXPECT_EQ(label(&dialog, "what"), QStringLiteral("<b>无法复制“a:b?.txt”</b>"));
    shoot(&dialog, "error-dialog-rename");
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("newname"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("a_b_.txt"));
    QSignalSpy spy(&dialog, &ErrorDialog::answered);
    // A slash makes it no file name, so Rename does nothing and no answer is sent.
    name->setText(QStringLiteral("a/b")); // not a name: the dialog stays
    dialog.choose(fileops::ErrorChoice::Rename);
    EXPECT_EQ(spy.count(), 0);
    name->setText(QStringLiteral("a-b.txt"));
    // With a valid name the answer carries the typed name, not the suggestion.
    dialog.findChild<QPushButton *>(QStringLiteral("rename"))->click();
    ASSERT_EQ(spy.count(), 1);
    const auto answer = spy.at(0).at(0).value<fileops::ErrorAnswer>();
    EXPECT_EQ(answer.choice, fileops::ErrorChoice::Rename);
    EXPECT_EQ(answer.newName, "a-b.txt");
}

TEST(WindowsTest, ProgressRowsTellWhatWhereAndHowFast) {
    ProgressWindow window;
    window.addJob(1, fileops::Operation::Copy, QStringLiteral("/home/user/照片"),
                  QStringLiteral("/media/备份"));
    window.addJob(2, fileops::Operation::Move, QStringLiteral("/home/user/下载"),
                  QStringLiteral("/media/备份"));
    // The window stays hidden right after jobs are added, until its show delay passes.
    EXPECT_FALSE(window.isVisible());
    fileops::JobProgress running;
    running.id = 1;
    running.operation = fileops::Operation::Copy;
    running.phase = fileops::JobPhase::Working;
    running.itemsTotal = 3;
    running.itemsDone = 1;
    // 4 << 20 bytes shows as 4.00 MB, 3 << 19 as 1.50 MB, 2 << 20 per second as 2.0 MB/秒, and 1.5
    // s left as about 2 s.
    running.bytesTotal = 4 << 20;
    running.bytesDone = 3 << 19;
    running.bytesPerSecond = 2 << 20;
    running.secondsLeft = 1.5;
    running.currentPath = "/home/user/照片/海边.jpg";
    window.updateJob(running);
    fileops::JobProgress queued;
    queued.id = 2;
    queued.operation = fileops::Operation::Move;
    queued.phase = fileops::JobPhase::Queued;
    window.updateJob(queued);

    JobProgressRow *row = window.row(1);
    EXPECT_EQ(row->titleText(), QStringLiteral("正在复制 3 项"));
    EXPECT_EQ(row->detailText(),
              QStringLiteral("1.50 MB / 4.00 MB · 速度 2.0 MB/秒 · 剩余 约 2 秒"));
    EXPECT_EQ(label(row, "fromto"), QStringLiteral("从 /home/user/照片 到 /media/备份"));
    EXPECT_EQ(label(row, "current"), QStringLiteral("正在处理：海边.jpg"));
    // A queued job's title says it waits and names its operation.
    EXPECT_EQ(window.row(2)->titleText(), QStringLiteral("等待中：移动"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window.isVisible(); }, ProgressWindow::kShowDelayMs + 1000));
    EXPECT_TRUE(label(&window, "summary").contains(QStringLiteral("1 项等待中")));
    shoot(&window, "progress-window");

    QSignalSpy pause(&window, &ProgressWindow::pauseRequested);
    QSignalSpy cancel(&window, &ProgressWindow::cancelRequested);
    row->findChild<QToolButton *>(QStringLiteral("pause"))->click();
    row->findChild<QToolButton *>(QStringLiteral("cancel"))->click();
    ASSERT_EQ(pause.count(), 1);
    // The second argument is true: the row asks to pause, not to resume.
    EXPECT_EQ(pause.at(0).at(1).toBool(), true);
    ASSERT_EQ(cancel.count(), 1);
    EXPECT_EQ(cancel.at(0).at(0).value<fileops::JobId>(), 1u);

    // The window stays while a job is left and hides when the last is removed.
    window.removeJob(1);
    EXPECT_TRUE(window.isVisible());
    window.removeJob(2);
    EXPECT_FALSE(window.isVisible());
}
