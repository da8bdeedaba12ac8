// JobBridge: posting of job events to the user-interface thread and progress coalescing.
#include "fileopsui/jobbridge.h"

#include <QMetaObject>

JobBridge::JobBridge(QObject *parent) : QObject(parent) {}

JobBridge::~JobBridge() = default;

void JobBridge::jobQueued(const fileops::JobProgress &progress) {
    this->progress(progress);
}

void JobBridge::progress(const fileops::JobProgress &progress) {
    std::unique_lock lock(mutex_);
    // The generation counter rises across all jobs, so a stored report whose generation is at or
    // below its job's delivered_ entry is older than one already emitted.
    pending_[progress.id] = {progress, ++generation_};
    postProgressDelivery(lock);
}

void JobBridge::postProgressDelivery(std::unique_lock<std::mutex> &lock) {
    // While a delivery is queued, later reports only overwrite pending_. The lock is released
    // before posting, so the worker does not hold the mutex inside invokeMethod.
    if (posted_)
        return;
    posted_ = true;
    lock.unlock();
    QMetaObject::invokeMethod(this, &JobBridge::deliverProgress, Qt::QueuedConnection);
}

void JobBridge::deliverProgress() {
    std::map<fileops::JobId, Pending> batch;
    {
        std::lock_guard lock(mutex_);
        // The whole batch is taken under the lock and emitted outside it, so workers can keep
        // storing reports while slots run.
        batch.swap(pending_);
        posted_ = false;
    }
    for (const auto &[id, pending] : batch) {
        if (isEnded(id))
            continue;
        std::uint64_t &seen = delivered_[id];
        if (pending.generation <= seen)
            continue;
        seen = pending.generation;
        emit jobProgress(pending.progress);
    }
}

void JobBridge::flushJob(fileops::JobId id) {
    // Taking the report out of pending_ here means the next batch delivery cannot emit it a second
    // time after the question.
    Pending pending;
    {
        std::lock_guard lock(mutex_);
        const auto it = pending_.find(id);
        if (it == pending_.end())
            return;
        pending = it->second;
        pending_.erase(it);
    }
    std::uint64_t &seen = delivered_[id];
    if (pending.generation <= seen || isEnded(id))
        return;
    seen = pending.generation;
    emit jobProgress(pending.progress);
}

bool JobBridge::isEnded(fileops::JobId id) const {
    return ended_.count(id) != 0;
}

void JobBridge::conflict(const fileops::ConflictQuestion &question) {
    QMetaObject::invokeMethod(
        this,
        [this, question] {
            flushJob(question.id);
            if (!isEnded(question.id))
                emit conflictAsked(question);
        },
        Qt::QueuedConnection);
}

void JobBridge::error(const fileops::ErrorQuestion &question) {
    QMetaObject::invokeMethod(
        this,
        [this, question] {
            flushJob(question.id);
            if (!isEnded(question.id))
                emit errorAsked(question);
        },
        Qt::QueuedConnection);
}

void JobBridge::jobFinished(const fileops::JobResult &result) {
    QMetaObject::invokeMethod(
        this,
        [this, result] {
            {
                std::lock_guard lock(mutex_);
                // A report still stored when the end arrives is dropped. A second end for the same
                // id returns early, so jobEnded is emitted once and nothing more is emitted for
                // that job.
                pending_.erase(result.id);
            }
            if (isEnded(result.id))
                return;
            ended_.insert(result.id);
            delivered_.erase(result.id);
            emit jobEnded(result);
        },
        Qt::QueuedConnection);
}
