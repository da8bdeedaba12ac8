// FileOperations: the user interface's entry point to the file-operation engine.
#pragma once

#include "fileops/jobqueue.h"
#include "platform/usermessage.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <variant>
#include <vector>

class ConflictDialog;
class ErrorDialog;
class JobBridge;
class ProgressWindow;
class QWidget;

// Starts copy, move, link, trash, delete, restore, rename, create and undo jobs on the engine's
// queue and gives them their windows: the progress window for jobs that run longer than a
// moment, one conflict or error dialog at a time for the jobs' questions (answers go back to
// the waiting job), and a balloon through the message sink when a job ends with skipped or
// failed items. Every method returns at once; the work runs on the engine's worker threads.
// Paths are native byte paths, absolute.
//
// Order: for each job, jobFinished() is emitted once, after its last progress and question,
// and after its undo entry (if any) is in the journal. Destroying the object cancels every
// job and waits for the workers to stop (each stops within one copy block).
// User-interface thread only.
class FileOperations : public QObject {
    Q_OBJECT
public:
    using Paths = QList<QByteArray>;

    // `windowParent` (may be null) owns the dialogs and the progress window, which stay above
    // it. `trash` chooses the trash folders (tests pass their own).
    explicit FileOperations(QWidget *windowParent = nullptr,
                            fileops::TrashBin trash = fileops::TrashBin(),
                            QObject *parent = nullptr);
    ~FileOperations() override;

    fileops::JobId copy(const Paths &sources, const QByteArray &targetFolder);
    fileops::JobId move(const Paths &sources, const QByteArray &targetFolder);
    // Symbolic links to the sources in `targetFolder` ("粘贴为快捷方式").
    fileops::JobId link(const Paths &sources, const QByteArray &targetFolder);
    fileops::JobId trash(const Paths &sources);
    // The sources that exist and that no trash can take (no usable trash on their volume),
    // as a trash job would find them now; for asking about a permanent delete beforehand.
    Paths untrashable(const Paths &sources) const;
    // Deletes for good; the caller has asked the user first.
    fileops::JobId deletePermanently(const Paths &sources);
    // Puts trashed items (paths inside a trash's files/) back where they came from.
    fileops::JobId restore(const Paths &trashedItems);
    // Puts trashed items into `folder` under their original names (an item whose recorded
    // place is refused keeps its name in the trash); their .trashinfo files go too.
    fileops::JobId restoreTo(const Paths &trashedItems, const QByteArray &folder);
    // Deletes everything in every trash for good: each files/ entry with its .trashinfo,
    // and .trashinfo files left without an item. 0 when the trashes are empty already.
    fileops::JobId emptyTrash();
    // Whether `path` is an item of a trash's files/ with its .trashinfo.
    bool isTrashed(const QByteArray &path) const;
    // Renames in place; never replaces an existing item.
    fileops::JobId rename(const QByteArray &path, const QByteArray &newName);
    // New items with unique names ("新建文件夹", "新建文件夹 (2)", ...); an empty name takes the
    // default name.
    fileops::JobId createFolder(const QByteArray &folder, const QByteArray &name = {});
    fileops::JobId createFile(const QByteArray &folder, const QByteArray &name = {});
    fileops::JobId createFromTemplate(const QByteArray &templatePath, const QByteArray &folder,
                                      const QByteArray &name = {});
    fileops::JobId submit(fileops::JobSpec request);

    // Undoes the last finished job as a job of its own; 0 when there is nothing to undo.
    // When items the undo would trash were changed since the job ended, asks first through
    // the confirmation (see setConfirm); 0 and the entry kept when the user says no.
    fileops::JobId undo();
    bool canUndo() const;
    // What undo() would undo, e.g. "复制 3 项" (the menu adds "撤销 "); empty when there is
    // nothing to undo.
    QString undoText() const;

    void pause(fileops::JobId id);
    void resume(fileops::JobId id);
    void cancel(fileops::JobId id);
    void cancelAll();

    // The window parent has closed while jobs go on: the progress window and the question
    // dialogs become windows of their own (kept where they are), and later dialogs too.
    void releaseWindows();

    void setMessageSink(UserMessageSink sink);
    // A yes/no question; true for yes. Default: a question box over the window parent.
    using Confirm = std::function<bool(const QString &question)>;
    void setConfirm(Confirm confirm);
    // The question asked before an undo would trash the changed items `paths`.
    static QString changedUndoQuestion(const std::vector<std::string> &paths);
    // The balloon text for a job's end, empty when there is nothing to tell (all done, or
    // cancelled by the user); `kind` gets the icon kind.
    static QString endMessage(const fileops::JobResult &result, UserMessage::Kind *kind = nullptr);

    fileops::JobQueue &queue() { return *queue_; }
    ProgressWindow *progressWindow() const { return progress_; }
    // The question dialog showing now, or null.
    QDialog *questionDialog() const { return dialog_; }
    // Unfinished jobs started here.
    int runningJobs() const { return static_cast<int>(jobs_.size()); }

signals:
    void jobFinished(const fileops::JobResult &result);
    // The question dialog is up (tests and automation wait for it).
    void questionShown(QDialog *dialog);
    void undoChanged();

private:
    struct JobInfo {
        fileops::Operation operation = fileops::Operation::Copy;
        std::size_t items = 0;
    };
    using Question = std::variant<fileops::ConflictQuestion, fileops::ErrorQuestion>;

    fileops::JobSpec request(fileops::Operation operation, const Paths &sources,
                             const QByteArray &targetFolder = {}) const;
    void onProgress(const fileops::JobProgress &progress);
    void onJobEnded(const fileops::JobResult &result);
    void enqueueQuestion(Question question);
    void showNextQuestion();
    void questionAnswered();
    static fileops::JobId questionJob(const Question &question);
    // endMessage's text of the outcome, counts and reason.
    static QString outcomeMessage(const fileops::JobResult &result, UserMessage::Kind *kind);
    void addProgressRow(fileops::JobId id, const fileops::JobSpec &request);

    QPointer<QWidget> windowParent_;
    JobBridge *bridge_ = nullptr;              // must outlive queue_ (its listener)
    std::unique_ptr<fileops::JobQueue> queue_; // destroyed first: cancels and joins jobs
    ProgressWindow *progress_ = nullptr;
    std::map<fileops::JobId, JobInfo> jobs_;
    std::deque<Question> questions_;
    QPointer<QDialog> dialog_;
    fileops::JobId dialogJob_ = 0;
    UserMessageSink sink_;
    Confirm confirm_;
    // Keeps the item count of a job that made items, for the undo text of its entry.
    void noteUndoItems(const fileops::JobResult &ended);
    bool confirmed(const QString &question);
    // Top-level item counts of the last jobs that made items, by job, for the undo text; a
    // journal entry of a job not listed here (not started here) reads without a count.
    std::map<fileops::JobId, std::size_t> undoItems_;
};
