// JobQueue: runs file-operation jobs on worker threads, one device after another.
#pragma once

#include "fileops/joblistener.h"
#include "fileops/jobspec.h"
#include "fileops/trashbin.h"
#include "fileops/undojournal.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace fileops {

class Job;

// Owns the jobs: submit() returns at once; each job runs on its own worker thread. Jobs
// whose target lies on the same device run one after another in submission order (two
// copies to one disk are faster in turn than interleaved); jobs on other devices run in
// parallel. Every public method may be called from any thread and never waits for a job's
// work (the destructor cancels every job and joins the workers; see JobListener for the
// order of the callbacks). A finished job that can be undone leaves an entry in journal().
class JobQueue {
public:
    // `listener` receives every job's events and must outlive the queue; null answers
    // every conflict with the job's policy (Ask becomes skip) and every error with skip.
    // `trash` is the trash the Trash/Restore jobs and undo use.
    explicit JobQueue(JobListener *listener, TrashBin trash = TrashBin());
    ~JobQueue();
    JobQueue(const JobQueue &) = delete;
    JobQueue &operator=(const JobQueue &) = delete;

    // Queues a job; returns its id (never 0).
    JobId submit(JobSpec spec);
    // Takes the newest undo entry and submits it; 0 when there is nothing to undo (or, with
    // `expected` not 0, when the newest entry does not undo that job).
    JobId undoLast(JobId expected = 0);

    // Pause, resume and cancel take effect within one copy block (a few ms). Cancel keeps
    // what is complete, removes the one partial file and never touches a source; a queued
    // job is cancelled without starting. Unknown or finished ids are ignored.
    void pause(JobId id);
    void resume(JobId id);
    void cancel(JobId id);
    void cancelAll();

    // Answers the open question `serial` of job `id`; stale answers are ignored.
    void answer(JobId id, std::uint64_t serial, const ConflictAnswer &answer);
    void answer(JobId id, std::uint64_t serial, const ErrorAnswer &answer);

    // The latest progress of every job not yet finished, in submission order.
    std::vector<JobProgress> jobs() const;
    // Blocks until every submitted job has finished (tests, tools; never the UI thread).
    void waitIdle();

    UndoJournal &journal() { return journal_; }
    const TrashBin &trash() const { return trash_; }

private:
    struct Entry;
    void startRunnable(std::unique_lock<std::mutex> &lock);
    void runJob(Entry *entry);
    void reapFinished(std::unique_lock<std::mutex> &lock);
    Entry *find(JobId id) const;

    JobListener *listener_;
    TrashBin trash_;
    UndoJournal journal_;
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    std::vector<std::unique_ptr<Entry>> entries_; // submission order, finished ones removed
    std::vector<std::thread> finishedThreads_;
    JobId nextId_ = 1;
    bool closing_ = false;
};

} // namespace fileops
