// EngineFileWork: job submission and the callbacks at each job's end.
#include "app/enginefilework.h"

#include "fileopsui/fileoperations.h"

#include <algorithm>

namespace {

// The job's error for the caller: the engine's own text when the job did not do everything.
QString errorOf(const fileops::JobResult &result) {
    // Only a job that ended Done with no failed item counts as success, which the empty string
    // stands for; a Done job with itemsFailed above zero falls through and hands back the engine's
    // message.
    if (result.outcome == fileops::JobOutcome::Done && result.itemsFailed == 0)
        return {};
    // A cancel the engine gave no text for still gets a fixed message, so the caller does not read
    // the cancel as success.
    if (result.outcome == fileops::JobOutcome::Cancelled && result.message.empty())
        return QStringLiteral("操作已取消");
    return QString::fromStdString(result.message);
}

} // namespace

// Every job's end arrives through jobFinished and is matched by id in onJobFinished; undoChanged
// is passed on unchanged as FileWork's own signal.
EngineFileWork::EngineFileWork(FileOperations *operations, QObject *parent)
    : FileWork(parent), operations_(operations) {
    connect(operations, &FileOperations::jobFinished, this, &EngineFileWork::onJobFinished);
    connect(operations, &FileOperations::undoChanged, this, &FileWork::undoChanged);
}

// Job id 0 means the engine started nothing, so it is never stored, nor is an empty callback; a
// second follow for the same id replaces the first callback, since QHash::insert overwrites.
void EngineFileWork::follow(quint64 job, Ended ended) {
    if (job != 0 && ended)
        waiting_.insert(job, std::move(ended));
}

// With no callback nothing is tracked; with job 0 the callback runs at once, before this returns,
// with a fixed error text; otherwise it runs when the job ends, with errorOf's verdict.
void EngineFileWork::followDone(quint64 job, Done done) {
    if (!done)
        return;
    if (job == 0) {
        done(QStringLiteral("无法开始此操作"));
        return;
    }
    follow(job, [done](const fileops::JobResult &result) { done(errorOf(result)); });
}

// Results of jobs nobody follows, such as a trash without an untrashable callback, are ignored
// here.
void EngineFileWork::onJobFinished(const fileops::JobResult &result) {
    const auto it = waiting_.find(result.id);
    if (it == waiting_.end())
        return;
    // The callback is copied and its entry erased before it runs: the callback may start another
    // job or call back into this object and change waiting_, which would leave the iterator
    // dangling; erasing first also means each callback runs once.
    const Ended ended = it.value();
    waiting_.erase(it);
    ended(result);
}

void EngineFileWork::copy(const Paths &sources, const QByteArray &targetFolder, Done done) {
    followDone(operations_->copy(sources, targetFolder), std::move(done));
}

void EngineFileWork::move(const Paths &sources, const QByteArray &targetFolder, Done done) {
    // std::all_of is true for an empty list, so the isEmpty test keeps an empty selection on the
    // plain move path instead of a restore.
    const bool allTrashed =
        !sources.isEmpty() && std::all_of(sources.begin(), sources.end(), [this](const auto &path) {
            return operations_->isTrashed(path);
        });
    if (allTrashed) {
        restoreTo(sources, targetFolder, std::move(done));
        return;
    }
    followDone(operations_->move(sources, targetFolder), std::move(done));
}

void EngineFileWork::link(const Paths &sources, const QByteArray &targetFolder, Done done) {
    followDone(operations_->link(sources, targetFolder), std::move(done));
}

void EngineFileWork::trash(const Paths &sources, Untrashable untrashable) {
    // The job is started whether or not a callback was given; only then is its result followed.
    const quint64 job = operations_->trash(sources);
    if (!untrashable)
        return;
    // The job names the items it found no trash for (a volume that changed since the caller
    // asked); they are still in place.
    follow(job, [untrashable](const fileops::JobResult &result) {
        // The callback only hears of a non-empty list; a trash job that found a trash for
        // everything calls nothing.
        Paths left;
        for (const std::string &source : result.untrashable)
            left.append(QByteArray::fromStdString(source));
        if (!left.isEmpty())
            untrashable(left);
    });
}

FileWork::Paths EngineFileWork::untrashable(const Paths &sources) const {
    return operations_->untrashable(sources);
}

void EngineFileWork::deletePermanently(const Paths &sources, Done done) {
    followDone(operations_->deletePermanently(sources), std::move(done));
}

void EngineFileWork::restore(const Paths &trashedItems, Done done) {
    followDone(operations_->restore(trashedItems), std::move(done));
}

void EngineFileWork::restoreTo(const Paths &trashedItems, const QByteArray &folder, Done done) {
    followDone(operations_->restoreTo(trashedItems, folder), std::move(done));
}

void EngineFileWork::emptyTrash(Done done) {
    const quint64 job = operations_->emptyTrash();
    if (job == 0) { // nothing in any trash: done already
        if (done)
            done({});
        return;
    }
    followDone(job, std::move(done));
}

void EngineFileWork::rename(const QByteArray &path, const QByteArray &newName, Done done) {
    const quint64 job = operations_->rename(path, newName);
    // Job 0 or no callback is left to followDone: a fixed error text, or nothing at all.
    if (job == 0 || !done) {
        followDone(job, std::move(done));
        return;
    }
    // A rename the user skipped left the item as it was: the caller keeps its editor.
    follow(job, [done](const fileops::JobResult &result) {
        // A skip with nothing created hands the engine's message to the caller whatever the
        // outcome, so the editor stays open; any other end goes through errorOf.
        const bool skipped = result.itemsSkipped > 0 && result.created.empty();
        done(skipped ? QString::fromStdString(result.message) : errorOf(result));
    });
}

void EngineFileWork::create(NewKind kind, const QByteArray &folder, const QByteArray &name,
                            const QByteArray &templatePath, Created done) {
    // The job is started even when no callback was given; a kind outside the three cases leaves
    // job at 0.
    quint64 job = 0;
    switch (kind) {
    case NewKind::Folder:
        job = operations_->createFolder(folder, name);
        break;
    case NewKind::EmptyFile:
        job = operations_->createFile(folder, name);
        break;
    case NewKind::FromTemplate:
        job = operations_->createFromTemplate(templatePath, folder, name);
        break;
    }
    if (!done)
        return;
    if (job == 0) {
        done({}, QStringLiteral("无法开始此操作"));
        return;
    }
    follow(job, [done](const fileops::JobResult &result) {
        // Only the first created path is reported; when nothing was created the path is empty and
        // the error comes from errorOf.
        const QByteArray created = result.created.empty()
                                       ? QByteArray()
                                       : QByteArray::fromStdString(result.created.front());
        // A created item counts as success: the error is empty even if other parts of the job
        // failed.
        done(created, created.isEmpty() ? errorOf(result) : QString());
    });
}

QString EngineFileWork::undoText() const {
    return operations_->undoText();
}

void EngineFileWork::undo() {
    operations_->undo();
}
