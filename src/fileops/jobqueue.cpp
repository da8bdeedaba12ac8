// JobQueue: scheduling of jobs per device, worker threads, answers and undo.
#include "fileops/jobqueue.h"

#include "core/bytepath.h"
#include "fileops/job.h"

#include <algorithm>
#include <sys/stat.h>

namespace fileops {

// `device` keeps jobs on one device in order. `started` marks a job given a thread. `thread` is
// moved to finishedThreads_ when the job ends.
struct JobQueue::Entry {
    std::unique_ptr<Job> job;
    dev_t device = 0;
    bool started = false;
    std::thread thread;
};

namespace {

// The device a job writes to: its target folder's, or for in-place operations the first
// source's folder's.
dev_t deviceOf(const JobSpec &request) {
    // An explicit target path wins over targetFolder. In-place jobs fall back to the first
    // source's folder.
    std::string place = request.targetFolder;
    if (!request.targetPaths.empty())
        place = BytePath::parent(request.targetPaths.front());
    if (place.empty() && !request.sources.empty())
        place = BytePath::parent(request.sources.front());
    struct stat st;
    // A folder that does not exist yet: its nearest existing ancestor's device.
    while (!place.empty() && stat(place.c_str(), &st) != 0) {
        std::string up = BytePath::parent(place);
        if (up == place)
            return 0;
        place = up;
    }
    return place.empty() ? 0 : st.st_dev;
}

} // namespace

JobQueue::JobQueue(JobListener *listener, TrashBin trash)
    : listener_(listener), trash_(std::move(trash)) {}

// Cancels every job, ends the unstarted ones here, and waits until each running job has removed
// its own entry in runJob. closing_ stops startRunnable from starting anything else meanwhile.
JobQueue::~JobQueue() {
    std::vector<std::unique_ptr<Entry>> neverStarted;
    {
        std::unique_lock lock(mutex_);
        closing_ = true;
        for (auto &entry : entries_)
            entry->job->cancel();
        // Jobs that never started end here; running ones notice the cancel within a block.
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (!(*it)->started) {
                neverStarted.push_back(std::move(*it));
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
        idle_.wait(lock, [this] { return entries_.empty(); });
    }
    // jobFinished is called after the mutex is released, so a listener may call back into the
    // queue without deadlocking.
    for (auto &entry : neverStarted) {
        JobResult result;
        result.id = entry->job->id();
        result.operation = entry->job->spec().operation;
        result.outcome = JobOutcome::Cancelled;
        if (listener_)
            listener_->jobFinished(result);
    }
    // Each thread here has already removed its entry, so the joins only wait for its last return.
    for (std::thread &thread : finishedThreads_)
        thread.join();
}

// The device is found before locking, since stat may walk several folders. jobQueued is called
// before the entry exists, so it comes before any call from the job's worker.
JobId JobQueue::submit(JobSpec request) {
    auto entry = std::make_unique<Entry>();
    entry->device = deviceOf(request);
    JobId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
    }
    entry->job = std::make_unique<Job>(id, std::move(request), listener_, trash_);
    if (listener_)
        listener_->jobQueued(entry->job->progress());
    std::unique_lock lock(mutex_);
    // Threads of earlier jobs are joined here, so each submit keeps finishedThreads_ short.
    reapFinished(lock);
    entries_.push_back(std::move(entry));
    startRunnable(lock);
    return id;
}

// Returns 0 when the journal gives no entry for `expected`. Otherwise the undo is submitted as a
// new job.
JobId JobQueue::undoLast(JobId expected) {
    std::optional<UndoEntry> entry = journal_.takeLast(expected);
    if (!entry)
        return 0;
    return submit(std::move(entry->undo));
}

// The caller must hold the mutex. At most one started job per device runs, except for cancelled
// jobs. Example: with a job running on device 2049, a second job for 2049 waits until the first
// one's runJob erases its entry.
void JobQueue::startRunnable(std::unique_lock<std::mutex> &) {
    if (closing_)
        return;
    std::vector<dev_t> busy;
    for (auto &entry : entries_)
        if (entry->started)
            busy.push_back(entry->device);
    for (auto &entry : entries_) {
        if (entry->started)
            continue;
        // A cancelled queued job starts at once, only to report its end.
        bool free = std::find(busy.begin(), busy.end(), entry->device) == busy.end();
        if (!free && !entry->job->cancelled())
            continue;
        entry->started = true;
        busy.push_back(entry->device);
        Entry *raw = entry.get();
        entry->thread = std::thread([this, raw] { runJob(raw); });
    }
}

// The job runs without the mutex. Its undo is journaled and jobFinished is called before the entry
// is erased, so jobFinished is the job's last call.
void JobQueue::runJob(Entry *entry) {
    Job &job = *entry->job;
    JobResult result = job.run();
    if (std::optional<UndoEntry> undo = job.undoEntry())
        journal_.record(std::move(*undo));
    if (listener_)
        listener_->jobFinished(result);
    std::unique_lock lock(mutex_);
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [entry](const auto &e) { return e.get() == entry; });
    // A thread cannot join itself, so it parks its own handle for reapFinished or the destructor
    // to join.
    finishedThreads_.push_back(std::move(entry->thread));
    entries_.erase(it);
    // Freeing the device may let a waiting job on it start.
    startRunnable(lock);
    idle_.notify_all();
}

// The mutex is released while joining, so workers that are finishing can still take it to remove
// their entries.
void JobQueue::reapFinished(std::unique_lock<std::mutex> &lock) {
    // Threads that already ended their job only have their last return left to run.
    std::vector<std::thread> done;
    done.swap(finishedThreads_);
    lock.unlock();
    for (std::thread &thread : done)
        thread.join();
    lock.lock();
}

// The caller must hold the mutex. Finished or unknown ids give nullptr, so pause, resume, cancel
// and answer for them do nothing.
JobQueue::Entry *JobQueue::find(JobId id) const {
    for (const auto &entry : entries_)
        if (entry->job->id() == id)
            return entry.get();
    return nullptr;
}

void JobQueue::pause(JobId id) {
    std::lock_guard lock(mutex_);
    if (Entry *entry = find(id))
        entry->job->pause();
}

void JobQueue::resume(JobId id) {
    std::lock_guard lock(mutex_);
    if (Entry *entry = find(id))
        entry->job->resume();
}

void JobQueue::cancel(JobId id) {
    std::unique_lock lock(mutex_);
    if (Entry *entry = find(id)) {
        entry->job->cancel();
        // A cancelled queued job is started here, so it can report its end at once.
        startRunnable(lock);
    }
}

void JobQueue::cancelAll() {
    std::unique_lock lock(mutex_);
    for (auto &entry : entries_)
        entry->job->cancel();
    startRunnable(lock);
}

void JobQueue::answer(JobId id, std::uint64_t serial, const ConflictAnswer &answer) {
    std::lock_guard lock(mutex_);
    if (Entry *entry = find(id))
        entry->job->answer(serial, answer);
}

void JobQueue::answer(JobId id, std::uint64_t serial, const ErrorAnswer &answer) {
    std::lock_guard lock(mutex_);
    if (Entry *entry = find(id))
        entry->job->answer(serial, answer);
}

std::vector<JobProgress> JobQueue::jobs() const {
    std::lock_guard lock(mutex_);
    std::vector<JobProgress> out;
    for (const auto &entry : entries_) {
        JobProgress progress = entry->job->progress();
        // A job that has not started yet is reported as Queued, whatever its own progress says.
        if (!entry->started)
            progress.phase = JobPhase::Queued;
        out.push_back(std::move(progress));
    }
    return out;
}

void JobQueue::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return entries_.empty(); });
}

} // namespace fileops
