// JobListener: the interface through which jobs report progress and ask their questions.
#pragma once

#include "fileops/jobprogress.h"
#include "fileops/jobquestions.h"

namespace fileops {

// Receives every job's events. All calls except jobQueued come on the job's worker thread;
// several jobs may call at the same time from different threads, so an implementation must
// be thread-safe (a UI posts each call to its own thread). Calls must return quickly: the
// worker waits for them.
//
// Order for one job: jobQueued (on the thread that called JobQueue::submit, before submit
// returns) -> progress (phase Counting, then Working, then Syncing; throttled to a few per
// second, and always once at each phase change and pause/resume) with conflict/error
// questions in between -> jobFinished (always, exactly once, also for a job cancelled while
// queued; it is the last call for that id).
//
// Questions: the job calls conflict()/error() and then waits until JobQueue::answer() is
// called with the question's id and serial, from any thread (also from inside the callback
// itself). Cancelling the job, or destroying the queue, ends the wait as "取消". Only one
// question of a job is open at a time; progress of that job stops while it waits.
class JobListener {
public:
    virtual ~JobListener() = default;
    virtual void jobQueued(const JobProgress &) {}
    virtual void progress(const JobProgress &) {}
    virtual void conflict(const ConflictQuestion &question) = 0;
    virtual void error(const ErrorQuestion &question) = 0;
    virtual void jobFinished(const JobResult &) {}
};

} // namespace fileops
