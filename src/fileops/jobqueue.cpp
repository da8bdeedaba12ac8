// JobQueue: scheduling of jobs per device, worker threads, answers and undo.
#include "fileops/jobqueue.h"

namespace fileops {

struct JobQueue::Entry {};

JobQueue::JobQueue(JobListener *listener, TrashBin trash)
    : listener_(listener), trash_(std::move(trash)) {}
JobQueue::~JobQueue() = default;
JobId JobQueue::submit(JobSpec spec) {
    JobResult result;
    result.id = nextId_++;
    result.operation = spec.operation;
    result.outcome = JobOutcome::Failed;
    if (listener_)
        listener_->jobFinished(result);
    return result.id;
}
JobId JobQueue::undoLast() {
    return 0;
}
void JobQueue::pause(JobId) {}
void JobQueue::resume(JobId) {}
void JobQueue::cancel(JobId) {}
void JobQueue::cancelAll() {}
void JobQueue::answer(JobId, std::uint64_t, const ConflictAnswer &) {}
void JobQueue::answer(JobId, std::uint64_t, const ErrorAnswer &) {}
std::vector<JobProgress> JobQueue::jobs() const {
    return {};
}
void JobQueue::waitIdle() {}

} // namespace fileops
