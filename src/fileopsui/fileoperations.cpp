// FileOperations: job submission, the question dialogs in turn and the end-of-job reports.
#include "fileopsui/fileoperations.h"

#include "core/bytepath.h"
#include "core/folderreader.h"
#include "fileopsui/conflictdialog.h"
#include "fileopsui/errordialog.h"
#include "fileopsui/itemfacts.h"
#include "fileopsui/jobbridge.h"
#include "fileopsui/progresswindow.h"

#include <QMessageBox>
#include <QSet>
#include <QWidget>

#include <fcntl.h>

using fileops::JobId;
using fileops::Operation;

namespace {

// The bytes are copied as they are, with no text conversion, so names that are not valid UTF-8
// survive.
std::string toStd(const QByteArray &bytes) {
    return bytes.toStdString();
}

QByteArray parentFolder(const std::string &path) {
    return QByteArray::fromStdString(BytePath::parent(path));
}

// The names in a folder, without "." and "..".
QList<QByteArray> folderEntries(const QByteArray &folder) {
    QList<QByteArray> names;
    FolderReader reader(AT_FDCWD, folder.constData());
    FolderReader::Entry entry;
    while (reader.next(entry))
        names.append(QByteArray(entry.name.data(), qsizetype(entry.name.size())));
    return names;
}

// "从" text of a job: the sources' folder, or "多个位置" when they come from several.
QString fromText(const fileops::JobSpec &request) {
    // Jobs without sources (new folder or file) show their target folder instead.
    if (request.sources.empty())
        return opstext::displayPath(QByteArray::fromStdString(request.targetFolder));
    // Sources /a/x and /a/y show "/a"; /a/x and /b/y show 多个位置.
    const QByteArray first = parentFolder(request.sources.front());
    for (const std::string &source : request.sources)
        if (parentFolder(source) != first)
            return QStringLiteral("多个位置");
    return opstext::displayPath(first);
}

// "到" text of a job; empty where the job has no destination to name.
QString toText(const fileops::JobSpec &request) {
    switch (request.operation) {
    case Operation::Trash:
        return QStringLiteral("回收站");
    case Operation::Delete:
        return {};
    case Operation::Restore:
        return request.targetFolder.empty()
                   ? QStringLiteral("原位置")
                   : opstext::displayPath(QByteArray::fromStdString(request.targetFolder));
    case Operation::Rename:
        return opstext::displayPath(QByteArray::fromStdString(request.name));
    default:
        // When target paths are given without a target folder, the folder of the first target path
        // is shown.
        if (!request.targetPaths.empty() && request.targetFolder.empty())
            return opstext::displayPath(parentFolder(request.targetPaths.front()));
        return opstext::displayPath(QByteArray::fromStdString(request.targetFolder));
    }
}

} // namespace

// The bridge is made before the queue because the queue is built to report through it.
FileOperations::FileOperations(QWidget *windowParent, fileops::TrashBin trash, QObject *parent)
    : QObject(parent), windowParent_(windowParent), bridge_(new JobBridge(this)) {
    queue_ = std::make_unique<fileops::JobQueue>(bridge_, std::move(trash));
    progress_ = new ProgressWindow(windowParent);
    // Without a parent window the progress window is top-level; turning off quit-on-close keeps
    // closing it from ending the application.
    if (!windowParent)
        progress_->setAttribute(Qt::WA_QuitOnClose, false);
    connect(bridge_, &JobBridge::jobProgress, this, &FileOperations::onProgress);
    connect(bridge_, &JobBridge::jobEnded, this, &FileOperations::onJobEnded);
    // Questions from the queue's jobs are not shown at once but lined up, so only one dialog is
    // open at a time.
    connect(bridge_, &JobBridge::conflictAsked, this,
            [this](const fileops::ConflictQuestion &q) { enqueueQuestion(q); });
    connect(bridge_, &JobBridge::errorAsked, this,
            [this](const fileops::ErrorQuestion &q) { enqueueQuestion(q); });
    connect(progress_, &ProgressWindow::pauseRequested, this, [this](JobId id, bool pause) {
        if (pause)
            this->pause(id);
        else
            resume(id);
    });
    connect(progress_, &ProgressWindow::cancelRequested, this, &FileOperations::cancel);
}

FileOperations::~FileOperations() {
    // The queue cancels every job (open questions end as 取消) and joins its workers while the
    // bridge still exists; events they post afterwards die with the bridge.
    queue_.reset();
    // dialog_ may be null; deleting null does nothing.
    delete dialog_.data();
    // With a parent window, that parent owns the progress window; only a parentless one is deleted
    // here.
    if (!windowParent_)
        delete progress_;
}

// Sources are converted byte for byte; the target folder stays empty unless given.
fileops::JobSpec FileOperations::request(Operation operation, const Paths &sources,
                                         const QByteArray &targetFolder) const {
    fileops::JobSpec request;
    request.operation = operation;
    for (const QByteArray &source : sources)
        request.sources.push_back(toStd(source));
    request.targetFolder = toStd(targetFolder);
    return request;
}

JobId FileOperations::copy(const Paths &sources, const QByteArray &targetFolder) {
    return submit(request(Operation::Copy, sources, targetFolder));
}

JobId FileOperations::move(const Paths &sources, const QByteArray &targetFolder) {
    return submit(request(Operation::Move, sources, targetFolder));
}

JobId FileOperations::link(const Paths &sources, const QByteArray &targetFolder) {
    return submit(request(Operation::Link, sources, targetFolder));
}

JobId FileOperations::trash(const Paths &sources) {
    return submit(request(Operation::Trash, sources));
}

JobId FileOperations::deletePermanently(const Paths &sources) {
    return submit(request(Operation::Delete, sources));
}

// Lists the sources the trash says it cannot take.
FileOperations::Paths FileOperations::untrashable(const Paths &sources) const {
    Paths out;
    for (const QByteArray &source : sources)
        if (!queue_->trash().canTrash(source.toStdString()))
            out.append(source);
    return out;
}

JobId FileOperations::restore(const Paths &trashedItems) {
    return submit(request(Operation::Restore, trashedItems));
}

JobId FileOperations::restoreTo(const Paths &trashedItems, const QByteArray &folder) {
    return submit(request(Operation::Restore, trashedItems, folder));
}

// Gathers the entries of files/ and info/ in each trash folder and deletes them permanently as one
// job; returns 0 without a job when nothing was found.
JobId FileOperations::emptyTrash() {
    Paths entries;
    for (const std::string &folder : queue_->trash().folders()) {
        const QByteArray top = QByteArray::fromStdString(folder);
        const QList<QByteArray> files = folderEntries(top + "/files");
        for (const QByteArray &name : files)
            entries.append(top + "/files/" + name);
        // Descriptions whose item is gone are left-overs of other programs.
        const QSet<QByteArray> items(files.begin(), files.end());
        // ".trashinfo" has 10 characters: info/a.txt.trashinfo is left out while files/a.txt
        // exists, but info/b.trashinfo without files/b, or any name without that ending, is
        // listed.
        for (const QByteArray &name : folderEntries(top + "/info"))
            if (!name.endsWith(".trashinfo") || !items.contains(name.chopped(10)))
                entries.append(top + "/info/" + name);
    }
    if (entries.isEmpty())
        return 0;
    return deletePermanently(entries);
}

bool FileOperations::isTrashed(const QByteArray &path) const {
    fileops::TrashedItem item;
    // An item counts as trashed exactly when the trash can describe it.
    return queue_->trash().describe(path.toStdString(), &item);
}

JobId FileOperations::rename(const QByteArray &path, const QByteArray &newName) {
    fileops::JobSpec job = request(Operation::Rename, {path});
    job.name = toStd(newName);
    return submit(std::move(job));
}

JobId FileOperations::createFolder(const QByteArray &folder, const QByteArray &name) {
    fileops::JobSpec job = request(Operation::NewFolder, {}, folder);
    // An empty name takes the default name for a new folder.
    job.name = name.isEmpty() ? std::string(fileops::NewFolderName) : toStd(name);
    return submit(std::move(job));
}

JobId FileOperations::createFile(const QByteArray &folder, const QByteArray &name) {
    fileops::JobSpec job = request(Operation::NewFile, {}, folder);
    job.name = name.isEmpty() ? std::string(fileops::NewFileName) : toStd(name);
    return submit(std::move(job));
}

JobId FileOperations::createFromTemplate(const QByteArray &templatePath, const QByteArray &folder,
                                         const QByteArray &name) {
    fileops::JobSpec job = request(Operation::NewFromTemplate, {templatePath}, folder);
    // An empty name takes the template's last path part: "/t/Doc.odt" gives "Doc.odt"; with no
    // slash, lastIndexOf gives -1 and the whole path is used.
    job.name = toStd(name.isEmpty() ? templatePath.mid(templatePath.lastIndexOf('/') + 1) : name);
    return submit(std::move(job));
}

JobId FileOperations::submit(fileops::JobSpec request) {
    // A copy is kept because the request is moved into the queue, and the row needs the id the
    // queue returns.
    const fileops::JobSpec shown = request;
    const JobId id = queue_->submit(std::move(request));
    addProgressRow(id, shown);
    return id;
}

void FileOperations::addProgressRow(JobId id, const fileops::JobSpec &request) {
    // jobs_ marks the job as running; enqueueQuestion accepts questions only for jobs found here
    // or in the progress window.
    jobs_[id] = {request.operation, request.sources.size()};
    progress_->addJob(id, request.operation, fromText(request), toText(request));
}

JobId FileOperations::undo() {
    // The job is read before the confirmation, so the job asked about is the one passed to
    // undoLast().
    const JobId undone = queue_->journal().lastJob();
    if (const std::vector<std::string> changed = queue_->journal().changedSinceDone();
        !changed.empty() && !confirmed(changedUndoQuestion(changed)))
        return 0;
    // The undo job's request is only known inside the queue; its row shows it once it reports.
    const JobId id = queue_->undoLast(undone);
    if (id != 0) {
        // The placeholder entry lets questions of the undo job be accepted before its first
        // progress report creates a row.
        jobs_[id] = {Operation::Move, 0};
        emit undoChanged();
    }
    return id;
}

bool FileOperations::canUndo() const {
    return queue_->journal().canUndo();
}

QString FileOperations::undoText() const {
    const std::optional<fileops::UndoJournal::Head> head = queue_->journal().head();
    if (!head)
        return {};
    // The label is the done operation's text, followed by " N 项" when a count was noted for that
    // job.
    QString text = QString::fromUtf8(fileops::operationText(head->done));
    // The entry is found by its job: entries of two jobs of the same kind read alike.
    if (const auto it = undoItems_.find(head->jobId); it != undoItems_.end())
        text += QStringLiteral(" %1 项").arg(it->second);
    return text;
}

void FileOperations::noteUndoItems(const fileops::JobResult &ended) {
    // Only jobs that created items get a count.
    if (ended.created.empty())
        return;
    undoItems_[ended.id] = ended.created.size();
    // The journal keeps only its newest entries, so the oldest counts go (job ids grow).
    while (undoItems_.size() > fileops::UndoJournal::MaxEntries)
        undoItems_.erase(undoItems_.begin());
}

void FileOperations::pause(JobId id) {
    queue_->pause(id);
}

void FileOperations::resume(JobId id) {
    queue_->resume(id);
}

void FileOperations::cancel(JobId id) {
    queue_->cancel(id);
}

void FileOperations::cancelAll() {
    queue_->cancelAll();
}

void FileOperations::releaseWindows() {
    // Shown windows are hidden by a change of parent: shown again in the same place.
    auto ownWindow = [](QWidget *window) {
        const bool shown = window->isVisible();
        const QPoint at = window->pos();
        window->setParent(nullptr, window->windowFlags());
        if (shown) {
            window->move(at);
            window->show();
        }
    };
    // Clearing the parent makes dialogs opened later top-level windows too.
    windowParent_ = nullptr;
    progress_->setAttribute(Qt::WA_QuitOnClose, false);
    ownWindow(progress_);
    if (dialog_)
        ownWindow(dialog_);
}

void FileOperations::setMessageSink(UserMessageSink sink) {
    sink_ = std::move(sink);
}

void FileOperations::setConfirm(Confirm confirm) {
    confirm_ = std::move(confirm);
}

bool FileOperations::confirmed(const QString &question) {
    // A confirm hook, when set, replaces the message box; the box defaults to No.
    if (confirm_)
        return confirm_(question);
    return QMessageBox::question(windowParent_, QStringLiteral("撤销"), question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

QString FileOperations::changedUndoQuestion(const std::vector<std::string> &paths) {
    // A long list would push the buttons off the screen; the first few say enough.
    constexpr std::size_t kShownPaths = 5;
    QStringList shown;
    for (std::size_t i = 0; i < paths.size() && i < kShownPaths; ++i)
        shown << opstext::displayPath(QByteArray::fromStdString(paths[i]));
    if (paths.size() > kShownPaths)
        shown << QStringLiteral("……等 %1 项").arg(paths.size());
    return QStringLiteral("以下项目在操作完成后又被更改过：\n%1\n\n撤销会把它们连同这些更改一起移到"
                          "回收站。仍要撤销吗？")
        .arg(shown.join(QLatin1Char('\n')));
}

void FileOperations::onProgress(const fileops::JobProgress &progress) {
    if (!progress_->row(progress.id)) {
        // A job submitted past this object (undo) gets its row from its first report.
        if (!jobs_.count(progress.id))
            jobs_[progress.id] = {progress.operation, 0};
        progress_->addJob(progress.id, progress.operation, QString(), QString());
    }
    progress_->updateJob(progress);
}

void FileOperations::onJobEnded(const fileops::JobResult &result) {
    // The job leaves jobs_ first, so a question of it that is still on its way is refused by
    // enqueueQuestion.
    jobs_.erase(result.id);
    progress_->removeJob(result.id);
    // The job no longer waits for anything: drop its questions and its dialog.
    for (auto it = questions_.begin(); it != questions_.end();)
        it = questionJob(*it) == result.id ? questions_.erase(it) : it + 1;
    if (dialog_ && dialogJob_ == result.id) {
        QDialog *dialog = dialog_;
        dialog_ = nullptr;
        // Disconnecting before close() keeps the 取消 answer that done() emits from reaching the
        // queue for an ended job and from calling questionAnswered() a second time.
        dialog->disconnect(this);
        dialog->close();
        dialog->deleteLater();
        showNextQuestion();
    }
    noteUndoItems(result);
    UserMessage::Kind kind = UserMessage::None;
    const QString text = endMessage(result, &kind);
    // A text is passed on only when there is something to report and a sink was set.
    if (!text.isEmpty() && sink_)
        sink_(text, kind);
    emit jobFinished(result);
    emit undoChanged();
}

// Where replaced items were kept on volumes without a trash; empty when none were.
static QString keptAsideText(const fileops::JobResult &result) {
    if (result.keptAside.empty())
        return {};
    QStringList paths;
    for (const std::string &path : result.keptAside)
        paths << opstext::displayPath(QByteArray::fromStdString(path));
    return QStringLiteral("此位置没有回收站，被替换的项目已保留为隐藏项目：%1")
        .arg(paths.join(QStringLiteral("、")));
}

// kind may be null. When the outcome itself says nothing, the kept-aside note alone is reported,
// as a warning.
QString FileOperations::endMessage(const fileops::JobResult &result, UserMessage::Kind *kind) {
    const QString kept = keptAsideText(result);
    QString text = outcomeMessage(result, kind);
    if (kept.isEmpty())
        return text;
    if (kind && text.isEmpty())
        *kind = UserMessage::Warning;
    return text.isEmpty() ? kept : text + kept;
}

// A failed job always reports an error with its done count. A job without skipped or failed items
// reports nothing, even when cancelled.
QString FileOperations::outcomeMessage(const fileops::JobResult &result, UserMessage::Kind *kind) {
    const QString verb = QString::fromUtf8(fileops::operationText(result.operation));
    const QString reason = QString::fromStdString(result.message);
    if (result.outcome == fileops::JobOutcome::Failed) {
        if (kind)
            *kind = UserMessage::Error;
        QString text = QStringLiteral("%1未能完成").arg(verb);
        if (!reason.isEmpty())
            text += QStringLiteral("：%1").arg(reason);
        return text + QStringLiteral("。已完成 %1 项。").arg(result.itemsDone);
    }
    if (result.itemsSkipped == 0 && result.itemsFailed == 0)
        return {};
    if (kind)
        *kind = result.itemsFailed > 0 ? UserMessage::Error : UserMessage::Warning;
    QStringList parts;
    if (result.itemsSkipped > 0)
        parts << QStringLiteral("跳过了 %1 项").arg(result.itemsSkipped);
    if (result.itemsFailed > 0)
        parts << QStringLiteral("%1 项失败").arg(result.itemsFailed);
    // A job that got nothing done because its items failed is not called complete.
    const bool nothingDone = result.itemsDone == 0 && result.itemsFailed > 0;
    // For 0 done, 1 skipped and 2 failed the text reads "<verb>未能完成，完成 0 项，跳过了 1 项，2 项失败。"
    // followed by the reason, as an error.
    const QString state = result.outcome == fileops::JobOutcome::Cancelled
                              ? QStringLiteral("%1已取消").arg(verb)
                          : nothingDone ? QStringLiteral("%1未能完成").arg(verb)
                                        : QStringLiteral("%1已完成").arg(verb);
    QString text = QStringLiteral("%1，完成 %2 项，%3。")
                       .arg(state)
                       .arg(result.itemsDone)
                       .arg(parts.join(QStringLiteral("，")));
    if (result.itemsFailed > 0 && !reason.isEmpty())
        text += QStringLiteral("原因：%1").arg(reason);
    return text;
}

JobId FileOperations::questionJob(const Question &question) {
    // Both kinds of question carry the id of the job that asks.
    return std::visit([](const auto &q) { return q.id; }, question);
}

void FileOperations::enqueueQuestion(Question question) {
    // A question is kept only while its job is in jobs_ or still has a progress row.
    if (!jobs_.count(questionJob(question)) && !progress_->row(questionJob(question)))
        return; // the job ended already
    questions_.push_back(std::move(question));
    // When a dialog is already open, the question waits its turn in arrival order.
    if (!dialog_)
        showNextQuestion();
}

void FileOperations::showNextQuestion() {
    if (dialog_ || questions_.empty())
        return;
    Question question = std::move(questions_.front());
    questions_.pop_front();
    dialogJob_ = questionJob(question);
    // A null parent makes the dialog a top-level window.
    QWidget *parent = windowParent_ ? windowParent_.data() : nullptr;
    if (const auto *conflict = std::get_if<fileops::ConflictQuestion>(&question)) {
        auto *dialog = new ConflictDialog(*conflict, parent);
        const auto id = conflict->id;
        // Id and serial are copied into the handler, so the answer reaches the job and the
        // question it belongs to after this variable is gone.
        const auto serial = conflict->serial;
        connect(dialog, &ConflictDialog::answered, this,
                [this, id, serial](const fileops::ConflictAnswer &answer) {
                    queue_->answer(id, serial, answer);
                    questionAnswered();
                });
        dialog_ = dialog;
    } else {
        const auto &error = std::get<fileops::ErrorQuestion>(question);
        auto *dialog = new ErrorDialog(error, parent);
        const auto id = error.id;
        const auto serial = error.serial;
        connect(dialog, &ErrorDialog::answered, this,
                [this, id, serial](const fileops::ErrorAnswer &answer) {
                    queue_->answer(id, serial, answer);
                    questionAnswered();
                });
        dialog_ = dialog;
    }
    // The dialog deletes itself once closed.
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once; the answer arrives later through the dialog's answered() signal.
    dialog_->open();
    emit questionShown(dialog_);
}

void FileOperations::questionAnswered() {
    // This runs from the dialog's done(), so the next question opens as the previous dialog
    // closes.
    dialog_ = nullptr;
    dialogJob_ = 0;
    showNextQuestion();
}
