// Job: the run sequence, controls, questions, progress reporting and the undo of a job.
#include "fileops/job.h"

#include "core/bytepath.h"
#include "fileops/errortext.h"
#include "fileops/listeditem.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fileops {

namespace {
// Progress is reported at most this often: often enough for a smooth bar, rarely enough
// that reporting costs nothing next to the copying.
constexpr auto ProgressInterval = std::chrono::milliseconds(100);
// Speed is measured over this much recent time, so it follows a change of disk quickly
// without jumping with every block.
constexpr auto SpeedWindow = std::chrono::seconds(3);
// Below this much history a speed figure would be noise.
constexpr auto MinSpeedWindow = std::chrono::milliseconds(500);
} // namespace

// Both progress_ and result_ get the id and operation here, so every progress snapshot and the
// final result carry them from the start. The TrashBin is held by reference and must outlive the
// job.
Job::Job(JobId id, JobSpec spec, JobListener *listener, const TrashBin &trash)
    : id_(id), spec_(std::move(spec)), listener_(listener), trash_(trash) {
    progress_.id = id_;
    progress_.operation = spec_.operation;
    result_.id = id_;
    result_.operation = spec_.operation;
}

// Steps run in a fixed order: count, work, then make durable. Any JobStopped thrown on the way
// skips the remaining steps and lands in the catch, which still finishes what is complete.
JobResult Job::run() {
    try {
        // A job cancelled before it started ends here without touching anything.
        if (cancelled_.load())
            throw JobStopped{JobOutcome::Cancelled, {}};
        // Paths come from other programs too (clipboard, drops): nothing is touched for a
        // job whose paths do not all name items.
        if (std::string refused = refusedPaths(spec_); !refused.empty())
            throw JobStopped{JobOutcome::Failed, std::move(refused)};
        setPhase(JobPhase::Counting);
        count();
        setPhase(JobPhase::Working);
        work();
        setPhase(JobPhase::Syncing);
        // The flag is true on this path and false on the stop path below.
        flushSourceDeletes(true);
        // After the sources of a move back are gone, so the replaced items find their places
        // free.
        putBackReplaced();
        syncTargets(true);
        result_.outcome = JobOutcome::Done;
    } catch (const JobStopped &stop) {
        // The stop's message replaces result_.message only when it has one. A bare cancel thus
        // keeps the last error text that retryAfter or refuse stored there.
        result_.outcome = stop.outcome;
        if (!stop.message.empty())
            result_.message = stop.message;
        // What is complete stays and is made durable; sources of fully copied items of a
        // move are deleted only if that sync succeeded.
        try {
            // A second JobStopped raised while finishing is swallowed, so run still returns the
            // result.
            flushSourceDeletes(false);
            syncTargets(false);
        } catch (const JobStopped &) {
        }
    }
    // The created list holds the "to" side of each made_ pair, in recording order, after a stop as
    // well.
    for (const auto &made : made_)
        result_.created.push_back(made.second);
    {
        std::lock_guard lock(mutex_);
        progress_.phase = JobPhase::Finished;
    }
    return result_;
}

std::optional<UndoEntry> Job::undoEntry() const {
    // Nothing to undo when undo recording is off, or when the job neither made nor replaced
    // anything.
    if (!spec_.recordUndo || (made_.empty() && replaced_.empty()))
        return std::nullopt;
    UndoEntry entry;
    entry.jobId = id_;
    entry.done = spec_.operation;
    JobSpec &undo = entry.undo;
    // Set to false so that running the undo job makes undoEntry return nothing for it, and an undo
    // is never itself undone.
    undo.recordUndo = false;
    switch (spec_.operation) {
    case Operation::Copy:
    case Operation::Link:
    case Operation::NewFolder:
    case Operation::NewFile:
    case Operation::NewFromTemplate:
    case Operation::Restore:
        undo.operation = Operation::Trash;
        for (const auto &made : made_)
            undo.sources.push_back(made.second);
        break;
    case Operation::Move:
    case Operation::Rename:
        // The moved items go back from where they are now (second) to where they came from
        // (first), with conflicts set to Refuse.
        undo.operation = Operation::Move;
        undo.conflicts = ConflictPolicy::Refuse;
        for (const auto &made : made_) {
            undo.sources.push_back(made.second);
            undo.targetPaths.push_back(made.first);
        }
        break;
    case Operation::Trash:
        undo.operation = Operation::Restore;
        for (const auto &made : made_)
            undo.sources.push_back(made.second);
        break;
    case Operation::Delete:
        // A delete gets no undo, even if it set items aside.
        return std::nullopt;
    }
    // What the job replaced comes back once its own items are gone.
    undo.putBack = replaced_;
    // Trashing what the job made must not take a later change of it along unasked.
    if (undo.operation == Operation::Trash)
        for (const std::string &made : undo.sources)
            entry.stamps.push_back(ItemStamp::of(made));
    // The stamps are taken when undoEntry is called, one per undo source and in the same order.
    return entry;
}

void Job::pause() {
    std::lock_guard lock(mutex_);
    // The worker notices the flag at its next checkpoint. No wake is needed, since it only waits
    // while paused.
    paused_ = true;
}

void Job::resume() {
    {
        std::lock_guard lock(mutex_);
        paused_ = false;
    }
    wake_.notify_all();
}

void Job::cancel() {
    {
        std::lock_guard lock(mutex_);
        // Although cancelled_ is atomic, it is set under mutex_. A waiter that checks its
        // predicate under the lock then cannot miss this notify.
        cancelled_ = true;
    }
    wake_.notify_all();
}

bool Job::answer(std::uint64_t serial, const ConflictAnswer &answer) {
    {
        std::lock_guard lock(mutex_);
        // Serial 0 means no question is open. A serial from an earlier question is rejected, so a
        // late answer cannot answer a newer question. Clearing openSerial_ makes a second answer
        // to the same question return false.
        if (serial == 0 || serial != openSerial_)
            return false;
        conflictAnswer_ = answer;
        openSerial_ = 0;
    }
    wake_.notify_all();
    return true;
}

bool Job::answer(std::uint64_t serial, const ErrorAnswer &answer) {
    {
        std::lock_guard lock(mutex_);
        if (serial == 0 || serial != openSerial_)
            return false;
        errorAnswer_ = answer;
        openSerial_ = 0;
    }
    wake_.notify_all();
    return true;
}

JobProgress Job::progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

void Job::checkpoint() {
    // Relaxed loads keep the common case (no pause, no cancel) cheap, since this runs per entry
    // and per block.
    if (cancelled_.load(std::memory_order_relaxed))
        throw JobStopped{JobOutcome::Cancelled, {}};
    if (!paused_.load(std::memory_order_relaxed))
        return;
    {
        std::lock_guard lock(mutex_);
        progress_.paused = true;
    }
    report();
    {
        std::unique_lock lock(mutex_);
        // The predicate guards against spurious wakeups. A cancel also ends the pause.
        wake_.wait(lock, [this] { return !paused_ || cancelled_; });
        progress_.paused = false;
    }
    if (cancelled_.load())
        throw JobStopped{JobOutcome::Cancelled, {}};
    // Without this, a 10-second pause would count as 10 seconds of zero bytes in the next speed
    // figure.
    speedSamples_.clear(); // the pause is no part of the speed
    report();
}

ConflictAnswer Job::askConflict(ConflictQuestion question) {
    // With no listener to ask, the clash is skipped. The same holds in askError.
    if (!listener_)
        return {ConflictChoice::Skip, false};
    {
        std::lock_guard lock(mutex_);
        // serial_ only grows and starts at 1, so every question gets a unique nonzero serial that
        // answer can match.
        question.serial = openSerial_ = ++serial_;
        conflictAnswer_.reset();
    }
    question.id = id_;
    question.operation = spec_.operation;
    // While the question is open no progress comes: what is done so far is shown meanwhile.
    report();
    // The listener is called with no lock held. It may therefore call answer at once, even on this
    // thread, and the wait below then returns immediately.
    listener_->conflict(question);
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return conflictAnswer_.has_value() || cancelled_; });
    // Also cleared on cancel, so an answer arriving afterwards is rejected.
    openSerial_ = 0;
    if (cancelled_)
        throw JobStopped{JobOutcome::Cancelled, {}};
    return *conflictAnswer_;
}

ErrorAnswer Job::askError(ErrorQuestion question) {
    // Once the user picked SkipAll, every later error is skipped without a question.
    if (skipAllErrors_ || !listener_)
        return {ErrorChoice::Skip, {}};
    {
        std::lock_guard lock(mutex_);
        question.serial = openSerial_ = ++serial_;
        errorAnswer_.reset();
    }
    question.id = id_;
    question.operation = spec_.operation;
    report();
    listener_->error(question);
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return errorAnswer_.has_value() || cancelled_; });
    openSerial_ = 0;
    if (cancelled_)
        throw JobStopped{JobOutcome::Cancelled, {}};
    ErrorAnswer answer = *errorAnswer_;
    if (answer.choice == ErrorChoice::SkipAll)
        skipAllErrors_ = true;
    if (answer.choice == ErrorChoice::Cancel)
        throw JobStopped{JobOutcome::Failed, question.message};
    return answer;
}

bool Job::retryAfter(const std::string &path, const char *what, int err, bool writing) {
    ErrorQuestion question;
    question.kind = errorKindOf(err, writing);
    question.path = path;
    question.errorNumber = err;
    question.message = errorMessage(what, err);
    // Stored so that a job ending as Failed reports the last error it met.
    result_.message = question.message;
    return askError(question).choice == ErrorChoice::Retry;
}

bool Job::refuse(ErrorKind kind, const std::string &path, const std::string &message) {
    ErrorQuestion question;
    question.kind = kind;
    question.path = path;
    question.message = message;
    question.canRetry = false;
    result_.message = message;
    // Only Cancel matters here, and askError throws for it. Every other answer means skip.
    askError(question);
    return false;
}

void Job::setPhase(JobPhase phase) {
    {
        std::lock_guard lock(mutex_);
        progress_.phase = phase;
        // Counting used itemsDone and bytesDone as running totals. Working starts them at zero and
        // keeps the counted totals.
        if (phase == JobPhase::Working) {
            progress_.itemsDone = 0;
            progress_.bytesDone = 0;
        }
    }
    report();
}

void Job::setCurrent(const std::string &path) {
    std::lock_guard lock(mutex_);
    progress_.currentPath = path;
}

void Job::addDone(std::uint64_t items, std::uint64_t bytes) {
    {
        std::lock_guard lock(mutex_);
        progress_.itemsDone += items;
        progress_.bytesDone += bytes;
        // Example: 10 items were counted, and a merge brings itemsDone to 12 while working.
        // itemsTotal then becomes 12, so the bar never passes 100%.
        if (progress_.phase == JobPhase::Counting) {
            progress_.itemsTotal = progress_.itemsDone;
            progress_.bytesTotal = progress_.bytesDone;
        } else {
            // Merges and items that appeared meanwhile can add to the counted totals.
            progress_.itemsTotal = std::max(progress_.itemsTotal, progress_.itemsDone);
            progress_.bytesTotal = std::max(progress_.bytesTotal, progress_.bytesDone);
        }
    }
    maybeReport();
}

void Job::addBytes(std::uint64_t bytes) {
    addDone(0, bytes);
    // This runs after each copied block, so pause and cancel are honoured within one block.
    checkpoint();
}

void Job::takeBackBytes(std::uint64_t bytes) {
    std::lock_guard lock(mutex_);
    // The clamp stops unsigned wraparound: taking back 5 bytes when 3 are done leaves 0.
    progress_.bytesDone -= std::min(progress_.bytesDone, bytes);
}

void Job::maybeReport() {
    if (std::chrono::steady_clock::now() - lastReport_ >= ProgressInterval)
        report();
}

void Job::report() {
    auto now = std::chrono::steady_clock::now();
    lastReport_ = now;
    JobProgress snapshot;
    {
        std::lock_guard lock(mutex_);
        if (progress_.phase == JobPhase::Working) {
            speedSamples_.emplace_back(now, progress_.bytesDone);
            // The front is dropped while the second sample is also at least SpeedWindow old. The
            // front thus stays the newest sample that is at least 3 s old. Example: samples at 0,
            // 1 and 2 s, and now 3.5 s. Nothing is dropped, and speed is the bytes since 0 s
            // divided by 3.5.
            while (speedSamples_.size() > 2 && now - speedSamples_[1].first >= SpeedWindow)
                speedSamples_.pop_front();
            auto span = now - speedSamples_.front().first;
            // Below half a second the old speed figures stay. secondsLeft is -1 when speed or
            // total is zero.
            if (span >= MinSpeedWindow) {
                double seconds = std::chrono::duration<double>(span).count();
                progress_.bytesPerSecond =
                    double(progress_.bytesDone - speedSamples_.front().second) / seconds;
                progress_.secondsLeft = progress_.bytesPerSecond > 0 && progress_.bytesTotal > 0
                                            ? double(progress_.bytesTotal - progress_.bytesDone) /
                                                  progress_.bytesPerSecond
                                            : -1;
            }
        }
        snapshot = progress_;
    }
    if (listener_)
        listener_->progress(snapshot);
}

void Job::countSkipped(const std::string &path, bool failed) {
    // The skipped tree is counted as done, so the bar still reaches its end.
    Totals totals = countTree(path);
    addDone(totals.items, totals.bytes);
    if (failed)
        ++result_.itemsFailed;
    else
        ++result_.itemsSkipped;
}

Job::Totals Job::countTree(const std::string &path) {
    UniqueFd folder(open(BytePath::parent(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder ? countTreeAt(folder.get(), BytePath::fileName(path)) : Totals{};
}

Job::Totals Job::countTreeAt(int folder, const std::string &name) {
    Totals totals;
    struct stat st;
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return totals;
    totals.items = 1;
    // Links are not followed, and only regular files add bytes. A folder counts itself as one item
    // even when it cannot be opened.
    if (!S_ISDIR(st.st_mode)) {
        totals.bytes = S_ISREG(st.st_mode) ? std::uint64_t(st.st_size) : 0;
        return totals;
    }
    UniqueFd dir;
    struct stat now;
    if (openListed(folder, name, O_RDONLY | O_DIRECTORY, st, &dir, &now) != 0)
        return totals;
    bool read = false;
    for (const std::string &child : readNames(dir.get(), &read)) {
        checkpoint();
        // Safe to recurse: readNames copied the names out before folderReader_ is reused by the
        // nested call.
        Totals below = countTreeAt(dir.get(), child);
        totals.items += below.items;
        totals.bytes += below.bytes;
    }
    return totals;
}

std::vector<std::string> Job::readNames(int folder, bool *ok) {
    std::vector<std::string> names;
    // folderReader_ reads from the current offset; a folder read before would otherwise yield
    // nothing.
    lseek(folder, 0, SEEK_SET); // a second read starts from the beginning again
    *ok = folderReader_.ReadFrom(folder);
    if (*ok)
        folderReader_.ForEach([&](const TDirEnumerator::Entry &entry) {
            names.emplace_back(entry.Name);
            return true;
        });
    return names;
}

void Job::recordMade(const std::string &from, const std::string &to) {
    made_.emplace_back(from, to);
}

std::uint64_t Job::troubles() const {
    return result_.itemsFailed + result_.itemsSkipped;
}

void Job::countTopItem(std::uint64_t troublesBefore) {
    // Counts the top item as done only if no skip or failure was added while it ran.
    if (troubles() == troublesBefore)
        ++result_.itemsDone;
}

void Job::count() {
    bool moving = spec_.operation == Operation::Move;
    struct stat targetSt;
    // stat follows a link at the target folder, so the device compared is that of the real folder.
    // The source's device comes from lstat, that of the link itself.
    bool haveTarget =
        !spec_.targetFolder.empty() && stat(spec_.targetFolder.c_str(), &targetSt) == 0;
    for (const std::string &source : spec_.sources) {
        checkpoint();
        Totals totals;
        struct stat st;
        bool walk =
            spec_.operation == Operation::Copy || spec_.operation == Operation::Delete || moving;
        // A move within one file system is one rename per item, whatever its size.
        if (moving && haveTarget && lstat(source.c_str(), &st) == 0 && st.st_dev == targetSt.st_dev)
            walk = false;
        if (walk) {
            totals = countTree(source);
        } else {
            totals.items = 1;
        }
        // sourceTotals_ gets one entry per source, in the order of spec_.sources.
        sourceTotals_.push_back(totals);
        addDone(totals.items, totals.bytes);
    }
}

void Job::work() {
    switch (spec_.operation) {
    case Operation::Copy:
    case Operation::Move:
        runTransfer();
        break;
    case Operation::Delete:
        runDelete();
        break;
    case Operation::Trash:
        runTrash();
        break;
    case Operation::Restore:
        runRestore();
        break;
    // Only Rename and the new-item operations are wrapped with troubles and countTopItem here.
    case Operation::Rename: {
        const std::uint64_t before = troubles();
        runRename();
        countTopItem(before);
        break;
    }
    case Operation::Link:
        runLink();
        break;
    case Operation::NewFolder:
    case Operation::NewFile:
    case Operation::NewFromTemplate: {
        const std::uint64_t before = troubles();
        runNewItem();
        countTopItem(before);
        break;
    }
    }
}

} // namespace fileops
