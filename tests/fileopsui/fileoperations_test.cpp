// The file-operation windows driven like a user on real files: conflict and error answers reach
// the job, the progress window's timing and cancel, balloon texts, undo.
#include "opsfixture.h"

#include "fileopsui/conflictdialog.h"
#include "fileopsui/errordialog.h"
#include "fileopsui/jobprogressrow.h"
#include "fileopsui/progresswindow.h"
#include "platform/usermessage.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using fileops::ConflictChoice;
using fileops::ErrorChoice;
using fileops::JobOutcome;

namespace {

// Counts the times a widget is shown.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget *widget) { widget->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

// Joins the texts of every QLabel child with this object name using '|', so a dialog with two
// "size" labels (source and target) yields both texts in one string to search; with no match the
// result is empty.
QString labelText(QWidget *parent, const char *name) {
    const auto labels = parent->findChildren<QLabel *>(QLatin1String(name));
    QStringList texts;
    for (QLabel *label : labels)
        texts << label->text();
    return texts.join(QLatin1Char('|'));
}

// Byte i is (7*i + i/4096) & 0xff, e.g. i=1 gives 7 and i=4096 gives 28673 & 0xff = 1, so each
// 4096-byte block is shifted by one against the one before and a copy with a block lost or
// misplaced compares unequal.
QByteArray pattern(int bytes) {
    QByteArray data(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i)
        data[i] = char((i * 7 + i / 4096) & 0xff);
    return data;
}

// One scenario per conflict answer: the choice to press and what the target folder should hold
// afterwards.
struct ConflictCase {
    ConflictChoice choice;
    QByteArray a, b; // expected contents of a.txt and b.txt in the target
    // The target folder's expected entries, sorted by name as OpsTree::names returns them.
    QStringList names;
};

} // namespace

// Both copied files already exist in the target; one answer with apply-to-all ticked must settle
// both clashes, and the job must still end as Done.
TEST(ConflictDialogTest, AnswerWithApplyToAllReachesTheJobOnce) {
    // KeepBoth leaves the old files in place and writes the new ones under " (2)" names, hence the
    // old contents at a.txt and b.txt and four names.
    const ConflictCase cases[] = {
        {ConflictChoice::Replace, "new-a", "new-b", {"a.txt", "b.txt"}},
        {ConflictChoice::Skip, "old-a", "old-b", {"a.txt", "b.txt"}},
        {ConflictChoice::KeepBoth, "old-a", "old-b", {"a (2).txt", "a.txt", "b (2).txt", "b.txt"}},
    };
    for (const ConflictCase &c : cases) {
        SCOPED_TRACE(int(c.choice));
        // A fresh tree and harness for each case, so no case sees another's files, jobs or
        // messages.
        OpsTree tree;
        const QByteArray a = tree.file("a.txt", "new-a"), b = tree.file("b.txt", "new-b");
        const QByteArray target = tree.folder("target");
        tree.file("target/a.txt", "old-a");
        tree.file("target/b.txt", "old-b");
        OpsHarness h;
        const auto id = h.ops->copy({a, b}, target);
        auto *dialog = h.waitDialog<ConflictDialog>();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(labelText(dialog, "question").contains(QStringLiteral("a.txt")));
        EXPECT_EQ(labelText(dialog, "size").count(QStringLiteral("KB")), 2); // both sides
        // A file clash offers no merge button; only a folder clash does (see FoldersAreMerged).
        EXPECT_FALSE(dialog->findChild<QPushButton *>(QStringLiteral("merge")));
        if (c.choice == ConflictChoice::KeepBoth)
            shoot(dialog, "conflict-file");
        // The tick has to be set before the click, since the answer carries it; without it the job
        // would ask again for b.txt and waitEnd would time out.
        dialog->findChild<QCheckBox *>(QStringLiteral("applytoall"))->setChecked(true);
        const char *button = c.choice == ConflictChoice::Replace ? "replace"
                             : c.choice == ConflictChoice::Skip  ? "skip"
                                                                 : "keepboth";
        dialog->findChild<QPushButton *>(QLatin1String(button))->click();
        const auto result = h.waitEnd(id);
        EXPECT_EQ(result.outcome, JobOutcome::Done);
        EXPECT_EQ(OpsTree::read(tree.path("target/a.txt")), c.a);
        EXPECT_EQ(OpsTree::read(tree.path("target/b.txt")), c.b);
        // Besides the contents, the names show that Replace and Skip leave no extra or temporary
        // entry behind in the target.
        EXPECT_EQ(OpsTree::names(target), c.names);
        if (c.choice == ConflictChoice::KeepBoth) {
            EXPECT_EQ(OpsTree::read(tree.path("target/b (2).txt")), "new-b");
        }
        if (c.choice == ConflictChoice::Skip) {
            // Both clashes count as skipped, though only one question was answered.
            EXPECT_EQ(result.itemsSkipped, 2u);
        }
    }
}

// Without the tick each clash gets its own dialog; closing the second ends the job without undoing
// the first answer.
TEST(ConflictDialogTest, EachClashAskedWithoutApplyToAll) {
    OpsTree tree;
    const QByteArray a = tree.file("a.txt", "new-a"), b = tree.file("b.txt", "new-b");
    const QByteArray target = tree.folder("target");
    tree.file("target/a.txt", "old-a");
    tree.file("target/b.txt", "old-b");
    OpsHarness h;
    const auto id = h.ops->copy({a, b}, target);
    auto *first = h.waitDialog<ConflictDialog>();
    ASSERT_TRUE(first);
    first->choose(ConflictChoice::Replace);
    // Passing the first dialog makes the wait go on until the current question is a different one,
    // since the answered dialog may still be current while it closes.
    auto *second = h.waitDialog<ConflictDialog>(first);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_TRUE(labelText(second, "question").contains(QStringLiteral("b.txt")));
    second->close(); // the window's close button: 取消
    const auto result = h.waitEnd(id);
    // Any outcome but Done is accepted; the point is what stays on disk.
    EXPECT_NE(result.outcome, JobOutcome::Done);
    // The Replace already given for a.txt stays done, b.txt keeps its old contents, and the source
    // of b.txt is not touched.
    EXPECT_EQ(OpsTree::read(tree.path("target/a.txt")), "new-a");
    EXPECT_EQ(OpsTree::read(tree.path("target/b.txt")), "old-b");
    EXPECT_EQ(OpsTree::read(b), "new-b");
}

// A folder clash offers a merge button; merging puts the source's x.txt next to the target's
// existing y.txt instead of replacing the folder.
TEST(ConflictDialogTest, FoldersAreMerged) {
    OpsTree tree;
    const QByteArray source = tree.folder("d");
    tree.file("d/x.txt", "x");
    const QByteArray target = tree.folder("target");
    tree.folder("target/d");
    tree.file("target/d/y.txt", "y");
    OpsHarness h;
    const auto id = h.ops->copy({source}, target);
    auto *dialog = h.waitDialog<ConflictDialog>();
    ASSERT_TRUE(dialog);
    auto *merge = dialog->findChild<QPushButton *>(QStringLiteral("merge"));
    ASSERT_TRUE(merge);
    EXPECT_EQ(merge->text(), QStringLiteral("合并"));
    shoot(dialog, "conflict-folder");
    merge->click();
    EXPECT_EQ(h.waitEnd(id).outcome, JobOutcome::Done);
    EXPECT_EQ(OpsTree::names(tree.path("target/d")), QStringList({"x.txt", "y.txt"}));
}

// A tick on the folder's question covers the file clash after it: the job asks once.
TEST(ConflictDialogTest, ApplyToAllOnAFolderCoversALaterFile) {
    // Only f.txt's contents are checked, so b is left empty; KeepBoth yields "d (2)" for the
    // folder and "f (2).txt" for the file.
    const ConflictCase cases[] = {
        {ConflictChoice::Skip, "old", {}, {"d", "f.txt"}},
        {ConflictChoice::KeepBoth, "old", {}, {"d", "d (2)", "f (2).txt", "f.txt"}},
    };
    for (const ConflictCase &c : cases) {
        SCOPED_TRACE(int(c.choice));
        OpsTree tree;
        const QByteArray d = tree.folder("d");
        tree.file("d/in.txt", "new");
        const QByteArray f = tree.file("f.txt", "new");
        const QByteArray target = tree.folder("target");
        tree.folder("target/d");
        tree.file("target/f.txt", "old");
        OpsHarness h;
        int asked = 0;
        // Counts every question the job raises, so a second dialog, even one answered quickly,
        // would show up as asked == 2.
        QObject::connect(h.ops.get(), &FileOperations::questionShown, [&] { ++asked; });
        const auto id = h.ops->copy({d, f}, target);
        auto *dialog = h.waitDialog<ConflictDialog>();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(dialog->findChild<QPushButton *>(QStringLiteral("merge"))); // the folder's
        auto *all = dialog->findChild<QCheckBox *>(QStringLiteral("applytoall"));
        // The tick's label names files and folders alike, since the answer given on a folder also
        // covers file clashes.
        EXPECT_TRUE(all->text().contains(QStringLiteral("文件和文件夹")));
        all->setChecked(true);
        dialog
            ->findChild<QPushButton *>(
                QLatin1String(c.choice == ConflictChoice::Skip ? "skip" : "keepboth"))
            ->click();
        EXPECT_EQ(h.waitEnd(id).outcome, JobOutcome::Done);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(OpsTree::names(target), c.names);
        // In both cases the old f.txt stays: Skip leaves it, KeepBoth writes the new one beside
        // it.
        EXPECT_EQ(OpsTree::read(tree.path("target/f.txt")), c.a);
    }
}

// While a question waits, the progress row shows what was copied before it, not "0 KB".
TEST(ProgressWindowTest, RowShowsTheBytesDoneWhileAQuestionWaits) {
    OpsTree tree;
    // The 64 KB file is listed before the clashing b.txt, so the test expects its bytes to be
    // counted before the question appears.
    const QByteArray big = tree.file("a-big.bin", pattern(64 * 1024));
    const QByteArray clash = tree.file("b.txt", "new");
    const QByteArray target = tree.folder("target");
    tree.file("target/b.txt", "old");
    OpsHarness h;
    const auto id = h.ops->copy({big, clash}, target);
    auto *dialog = h.waitDialog<ConflictDialog>();
    ASSERT_TRUE(dialog);
    JobProgressRow *row = h.ops->progressWindow()->row(id);
    ASSERT_TRUE(row);
    // The detail text starts with the bytes done, then " / " and the total; the stream part prints
    // the actual text on failure.
    EXPECT_TRUE(row->detailText().startsWith(QStringLiteral("64 KB / ")))
        << row->detailText().toStdString();
    dialog->choose(ConflictChoice::Skip);
    EXPECT_EQ(h.waitEnd(id).outcome, JobOutcome::Done);
}

TEST(ErrorDialogTest, FullDiskRetriedThenSkippedAndReported) {
    // A 256 KB tmpfs holds the two small files but not the 1 MiB (1 << 20 bytes) file, so only
    // big.bin hits a full disk.
    SmallTmpfs disk(256);
    // Mounting needs privileges the test run may lack; then the test is skipped, not failed.
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    OpsTree tree;
    const QByteArray ok = tree.file("ok.txt", "fits");
    const QByteArray big = tree.file("big.bin", pattern(1 << 20));
    const QByteArray after = tree.file("zz.txt", "fits too");
    OpsHarness h;
    const auto id = h.ops->copy({ok, big, after}, disk.root());
    auto *dialog = h.waitDialog<ErrorDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(labelText(dialog, "reason").contains(QStringLiteral("空间不足")))
        << labelText(dialog, "reason").toStdString();
    EXPECT_TRUE(labelText(dialog, "what").contains(QStringLiteral("big.bin")));
    // A full disk offers all four answers; the stream part names the missing button.
    for (const char *name : {"retry", "skip", "skipall", "cancel"})
        EXPECT_TRUE(dialog->findChild<QPushButton *>(QLatin1String(name))) << name;
    shoot(dialog, "error-nospace");
    // The disk is still full after Retry, so the same error comes back in a new dialog.
    dialog->findChild<QPushButton *>(QStringLiteral("retry"))->click();
    auto *again = h.waitDialog<ErrorDialog>(dialog); // still full: asked again
    ASSERT_TRUE(again);
    // Skip drops only big.bin; zz.txt after it is still copied.
    again->findChild<QPushButton *>(QStringLiteral("skip"))->click();
    const auto result = h.waitEnd(id);
    EXPECT_EQ(result.outcome, JobOutcome::Done);
    // The failed big.bin leaves nothing behind in the target, and the source stays whole.
    EXPECT_EQ(OpsTree::names(disk.root()), QStringList({"ok.txt", "zz.txt"})); // no partial file
    EXPECT_EQ(OpsTree::read(big), pattern(1 << 20));
    // Exactly one end message, counting two done and one failed.
    ASSERT_EQ(h.messages.size(), 1);
    EXPECT_TRUE(h.messages[0].contains(QStringLiteral("完成 2 项，1 项失败")))
        << h.messages[0].toStdString();
}

// Replacing big.bin on a disk too small for the new contents, then cancelling at the error, must
// leave the old target file as it was.
TEST(ErrorDialogTest, CancelStopsTheJobAndKeepsTheOldTarget) {
    SmallTmpfs disk(256);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    OpsTree tree;
    const QByteArray big = tree.file("big.bin", pattern(1 << 20));
    const QByteArray old = QByteArray("old contents");
    // The old big.bin is small enough to fit, so the clash, not the disk, stops the job first.
    tree.writeAt(disk.root() + "/big.bin", old);
    OpsHarness h;
    const auto id = h.ops->copy({big}, disk.root());
    auto *conflict = h.waitDialog<ConflictDialog>();
    ASSERT_TRUE(conflict);
    // Replace leads to the write that does not fit, which raises the error question.
    conflict->choose(ConflictChoice::Replace);
    auto *error = h.waitDialog<ErrorDialog>(conflict);
    ASSERT_TRUE(error);
    error->choose(ErrorChoice::Cancel);
    const auto result = h.waitEnd(id);
    EXPECT_NE(result.outcome, JobOutcome::Done);
    // Only the old file remains, with its old contents: no partial copy and no temporary entry.
    EXPECT_EQ(OpsTree::names(disk.root()), QStringList({"big.bin"}));
    EXPECT_EQ(OpsTree::read(disk.root() + "/big.bin"), old);
}

// A one-file copy ends before the progress window's show delay, so the window must never appear.
TEST(ProgressWindowTest, ShortJobNeverShowsTheWindow) {
    OpsTree tree;
    const QByteArray a = tree.file("a.txt", "a");
    const QByteArray target = tree.folder("target");
    OpsHarness h;
    // The counter is installed before the copy starts, so even a brief show would be counted.
    ShowCounter counter(h.ops->progressWindow());
    const auto id = h.ops->copy({a}, target);
    EXPECT_EQ(h.waitEnd(id).outcome, JobOutcome::Done);
    // Time passes on purpose: past the delay after which a longer job's window would show.
    QTest::qWait(ProgressWindow::kShowDelayMs + 300);
    // Only Show events are counted; a window shown and hidden again still fails this.
    EXPECT_EQ(counter.shows, 0);
    EXPECT_EQ(OpsTree::read(tree.path("target/a.txt")), "a");
}

TEST(ProgressWindowTest, LongJobShowsAfterADelayAndCancelKeepsSourcesWhole) {
    OpsTree tree;
    const QByteArray small = tree.file("a.txt", "first");
    // 32 MiB (32 << 20 bytes): long enough that the job is still running when the window's delay
    // passes.
    const QByteArray big = tree.file("big.bin", pattern(32 << 20));
    const QByteArray last = tree.file("z.txt", "last");
    const QByteArray target = tree.folder("target");
    OpsHarness h;
    ProgressWindow *window = h.ops->progressWindow();
    // A job waiting for a conflict answer holds the disk, so the long job is paused before
    // it can start however fast the disk copies.
    tree.folder("busy");
    tree.file("busy/a.txt", "taken");
    // busy/a.txt already exists, so this job stops at a conflict question and holds the disk.
    const auto blocker = h.ops->copy({small}, tree.path("busy"));
    ASSERT_TRUE(h.waitDialog<ConflictDialog>());
    // The clock starts before the long job is queued, to check that the window waits its delay.
    QElapsedTimer clock;
    clock.start();
    const auto id = h.ops->copy({small, big, last}, target);
    // Paused while still blocked, so the job never gets to copy before the checks below.
    h.ops->pause(id);
    h.ops->questionDialog()->close(); // 取消
    // Once the blocker ends, the long job stays paused rather than starting.
    EXPECT_NE(h.waitEnd(blocker).outcome, JobOutcome::Done);
    // A second job to the same disk waits behind the first.
    const auto queued = h.ops->copy({small}, tree.folder("second"));
    // The window must appear within 5 s once the delay passes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 5000));
    // The 50 ms allowance covers timer granularity; an earlier show fails the check.
    EXPECT_GE(clock.elapsed(), ProgressWindow::kShowDelayMs - 50);
    JobProgressRow *row = window->row(id);
    ASSERT_TRUE(row);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return row->titleText().contains(QStringLiteral("已暂停")); }));
    const QString fromTo = labelText(row, "fromto");
    EXPECT_TRUE(fromTo.startsWith(QStringLiteral("从 ")) && fromTo.contains(QStringLiteral(" 到 ")))
        << fromTo.toStdString();
    // A paused row's pause button offers to resume instead.
    EXPECT_EQ(row->findChild<QToolButton *>(QStringLiteral("pause"))->text(),
              QStringLiteral("继续"));
    // The queued second job has its own row in the same window.
    ASSERT_TRUE(window->row(queued));
    shoot(window, "progress");

    // Cancelling from the row ends the paused job as Cancelled, not Failed.
    row->findChild<QToolButton *>(QStringLiteral("cancel"))->click();
    EXPECT_EQ(h.waitEnd(id).outcome, JobOutcome::Cancelled);
    // Waited for only so it ends before the checks and teardown; its outcome is not checked.
    h.waitEnd(queued);
    // Sources untouched; whatever reached the target is whole; no partial or temporary file.
    EXPECT_EQ(OpsTree::read(small), "first");
    EXPECT_EQ(OpsTree::read(big), pattern(32 << 20));
    EXPECT_EQ(OpsTree::read(last), "last");
    // Every name in the target must equal the source of that name; a partial or temporary file
    // would differ, or read "<missing>" on the source side.
    for (const QString &name : OpsTree::names(target)) {
        const QByteArray copy = target + '/' + QFile::encodeName(name);
        EXPECT_EQ(OpsTree::read(copy), OpsTree::read(tree.path(QFile::encodeName(name))))
            << name.toStdString();
    }
    // The window hides once no job is left.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 2000));
    EXPECT_TRUE(h.messages.isEmpty()); // a cancel the user asked for is not reported
}

// Two copies end in the engine before the window hears of either: their entries read alike
// ("复制"), yet each keeps its own count, found by its job, and undo takes the newest first.
TEST(FileOperationsTest, UndoTextFindsEachEntryByItsJob) {
    // Two folders and two jobs: three items go to "three", one to "one".
    OpsTree tree;
    const QByteArray a = tree.file("a.txt", "a"), b = tree.file("b.txt", "b"),
                     c = tree.file("c.txt", "c"), d = tree.file("d.txt", "d");
    const QByteArray three = tree.folder("three"), one = tree.folder("one");
    OpsHarness h;
    const auto first = h.ops->copy({a, b, c}, three);
    const auto second = h.ops->copy({d}, one);
    h.ops->queue().waitIdle(); // both entries recorded; their ends wait in the event queue
    EXPECT_EQ(h.waitEnd(first).outcome, JobOutcome::Done);
    EXPECT_EQ(h.waitEnd(second).outcome, JobOutcome::Done);
    // The second job's entry is the newest, so undo offers it first, with its own count of one.
    EXPECT_EQ(h.ops->undoText(), QStringLiteral("复制 1 项"));
    // undo() returns the id of the job it starts, which is waited on like any other job.
    EXPECT_EQ(h.waitEnd(h.ops->undo()).outcome, JobOutcome::Done);
    EXPECT_TRUE(OpsTree::names(one).isEmpty());
    EXPECT_EQ(OpsTree::names(three).size(), 3);
    // After that, the first copy's entry, with its three items, is next.
    EXPECT_EQ(h.ops->undoText(), QStringLiteral("复制 3 项"));
}

// Undoing a copy moves the copies to the harness's own trash, leaves the sources, and empties the
// undo list.
TEST(FileOperationsTest, UndoOfACopyTrashesTheCopies) {
    OpsTree tree;
    const QByteArray a = tree.file("a.txt", "a"), b = tree.file("b.txt", "b"),
                     c = tree.file("c.txt", "c");
    const QByteArray target = tree.folder("target");
    OpsHarness h;
    // Nothing can be undone before any job.
    EXPECT_FALSE(h.ops->canUndo());
    EXPECT_EQ(h.waitEnd(h.ops->copy({a, b, c}, target)).outcome, JobOutcome::Done);
    ASSERT_TRUE(h.ops->canUndo());
    EXPECT_EQ(h.ops->undoText(), QStringLiteral("复制 3 项"));
    const auto undo = h.ops->undo();
    // A zero id would mean no undo job was started.
    ASSERT_NE(undo, 0u);
    EXPECT_EQ(h.waitEnd(undo).outcome, JobOutcome::Done);
    EXPECT_TRUE(OpsTree::names(target).isEmpty());
    EXPECT_EQ(OpsTree::read(a), "a");
    EXPECT_FALSE(h.ops->canUndo());
}

// Undo of a copy that was written to since: asked first; "no" keeps the file and the undo.
TEST(FileOperationsTest, UndoOfAChangedCopyAsksFirst) {
    OpsTree tree;
    const QByteArray a = tree.file("a.txt", "a"), b = tree.file("b.txt", "b");
    const QByteArray target = tree.folder("target");
    OpsHarness h;
    QStringList questions;
    bool yes = false;
    // Records each confirmation question and answers with the current value of yes.
    h.ops->setConfirm([&](const QString &question) {
        questions << question;
        return yes;
    });
    EXPECT_EQ(h.waitEnd(h.ops->copy({a, b}, target)).outcome, JobOutcome::Done);
    // Only a.txt is changed; b.txt stays as the copy left it.
    OpsTree::writeAt(tree.path("target/a.txt"), "changed after the copy");
    // Answering no starts no job, so undo returns 0 and nothing is moved.
    EXPECT_EQ(h.ops->undo(), 0u);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("a.txt")));
    // The question names only the changed file.
    EXPECT_FALSE(questions[0].contains(QStringLiteral("b.txt")));
    EXPECT_EQ(OpsTree::read(tree.path("target/a.txt")), "changed after the copy");
    // b.txt stays too: a "no" keeps the whole entry, not just the changed file.
    EXPECT_TRUE(OpsTree::names(target).contains(QStringLiteral("b.txt")));
    // The entry is still there to undo later.
    EXPECT_TRUE(h.ops->canUndo());

    yes = true;
    // Answering yes asks once more and then trashes both copies, the changed one too.
    const auto undo = h.ops->undo();
    ASSERT_NE(undo, 0u);
    EXPECT_EQ(h.waitEnd(undo).outcome, JobOutcome::Done);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_TRUE(OpsTree::names(target).isEmpty());
}

// The balloon counts what the engine did: four files moved, one skipped at its conflict.
TEST(FileOperationsTest, EndMessageCountsTheItemsTheJobDid) {
    OpsTree tree;
    QList<QByteArray> sources;
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
        sources << tree.file(name, name);
    const QByteArray target = tree.folder("target");
    // Only e.txt clashes, so skipping it leaves four moved and one skipped.
    tree.file("target/e.txt", "old");
    OpsHarness h;
    const auto id = h.ops->move(sources, target);
    auto *conflict = h.waitDialog<ConflictDialog>();
    ASSERT_TRUE(conflict);
    conflict->choose(ConflictChoice::Skip);
    EXPECT_EQ(h.waitEnd(id).outcome, JobOutcome::Done);
    ASSERT_EQ(h.messages.size(), 1);
    // The exact text checks both counts and the punctuation.
    EXPECT_EQ(h.messages[0], QStringLiteral("移动已完成，完成 4 项，跳过了 1 项。"));
}

// Destroying the operations object while a conflict question waits must end the job without
// answering it as Replace.
TEST(FileOperationsTest, DestroyedWhileAskingCancelsTheJob) {
    OpsTree tree;
    const QByteArray a = tree.file("a.txt", "new");
    const QByteArray target = tree.folder("target");
    tree.file("target/a.txt", "old");
    // Held by unique_ptr so it can be destroyed while the job is still running.
    auto h = std::make_unique<OpsHarness>();
    h->ops->copy({a}, target);
    ASSERT_TRUE(h->waitDialog<ConflictDialog>());
    h.reset(); // must not hang on the job waiting for its answer
    // The target keeps its old contents: nothing was written.
    EXPECT_EQ(OpsTree::read(tree.path("target/a.txt")), "old");
}

TEST(FileOperationsTest, EndMessages) {
    // Builds a copy result with five items done and the given outcome and counts; the reason text
    // only appears where items failed.
    const auto result = [](JobOutcome outcome, int skipped, int failed) {
        fileops::JobResult r;
        r.operation = fileops::Operation::Copy;
        r.outcome = outcome;
        r.itemsDone = 5;
        r.itemsSkipped = skipped;
        r.itemsFailed = failed;
        r.message = "目标磁盘空间不足";
        return r;
    };
    // Nothing done and one failed: still "未能完成" (could not finish) though the outcome is Done.
    fileops::JobResult noneDone = result(JobOutcome::Done, 0, 1);
    noneDone.itemsDone = 0;
    fileops::JobResult keptAside = result(JobOutcome::Done, 0, 0);
    // A replaced item kept as a hidden file where there is no trash gets its own warning listing
    // the path.
    keptAside.keptAside = {"/u/.a.replaced"};
    const struct {
        fileops::JobResult result;
        QString text;
        UserMessage::Kind kind;
    } cases[] = {
        {result(JobOutcome::Done, 0, 0), QString(), UserMessage::None},
        {result(JobOutcome::Cancelled, 0, 0), QString(), UserMessage::None},
        {result(JobOutcome::Done, 2, 0), QStringLiteral("复制已完成，完成 5 项，跳过了 2 项。"),
         UserMessage::Warning},
        {result(JobOutcome::Done, 1, 3),
         QStringLiteral("复制已完成，完成 5 项，跳过了 1 项，3 项失败。原因：目标磁盘空间不足"),
         UserMessage::Error},
        {noneDone, QStringLiteral("复制未能完成，完成 0 项，1 项失败。原因：目标磁盘空间不足"),
         UserMessage::Error},
        {result(JobOutcome::Failed, 0, 1),
         QStringLiteral("复制未能完成：目标磁盘空间不足。已完成 5 项。"), UserMessage::Error},
        {keptAside,
         QStringLiteral("此位置没有回收站，被替换的项目已保留为隐藏项目：/u/.a.replaced"),
         UserMessage::Warning},
    };
    // Each case checks the text and the kind written through the pointer: None for no message,
    // Warning for skips or kept items, Error for any failure.
    for (const auto &c : cases) {
        UserMessage::Kind kind = UserMessage::None;
        EXPECT_EQ(FileOperations::endMessage(c.result, &kind), c.text);
        EXPECT_EQ(kind, c.kind);
    }
}
