// JobBridge: hands the engine's job events from its worker threads to the user-interface thread.
#pragma once

#include "fileops/joblistener.h"

#include <QObject>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>

// The listener of the job queue. Its JobListener methods run on the jobs' worker threads (and
// jobQueued on the submitting thread); each only copies the event and posts it to the thread
// the bridge lives on, then returns, so a worker never waits for the user interface. The
// signals are emitted on that thread.
//
// Progress is coalesced: a worker stores its latest report under the job's id with a rising
// generation number, and at most one delivery is posted at a time; the delivery emits each
// job's newest report once and drops reports older than one already emitted. For one job the
// signals keep the engine's order: jobSeen first, progress and questions in between, jobEnded
// last; nothing about a job is emitted after its jobEnded. A question is emitted once; the
// job waits in the engine until JobQueue::answer() (or its cancellation).
class JobBridge : public QObject, public fileops::JobListener {
    Q_OBJECT
public:
    explicit JobBridge(QObject *parent = nullptr);
    ~JobBridge() override;

    void jobQueued(const fileops::JobProgress &progress) override;
    void progress(const fileops::JobProgress &progress) override;
    void conflict(const fileops::ConflictQuestion &question) override;
    void error(const fileops::ErrorQuestion &question) override;
    void jobFinished(const fileops::JobResult &result) override;

signals:
    void jobProgress(const fileops::JobProgress &progress);
    void conflictAsked(const fileops::ConflictQuestion &question);
    void errorAsked(const fileops::ErrorQuestion &question);
    void jobEnded(const fileops::JobResult &result);

private:
    struct Pending {
        fileops::JobProgress progress;
        std::uint64_t generation = 0;
    };
    void postProgressDelivery(std::unique_lock<std::mutex> &lock);
    void deliverProgress();
    // Emits the job's stored report now (UI thread), so a question or the end follows it.
    void flushJob(fileops::JobId id);
    bool isEnded(fileops::JobId id) const;

    std::mutex mutex_;                          // guards pending_, generation_, posted_
    std::map<fileops::JobId, Pending> pending_; // newest undelivered report per job
    std::uint64_t generation_ = 0;
    bool posted_ = false;
    // UI thread only: the newest generation emitted per job, and jobs already ended.
    std::map<fileops::JobId, std::uint64_t> delivered_;
    std::set<fileops::JobId> ended_;
};
