// UndoJournal: how to undo each finished job, newest last.
#pragma once

#include "fileops/itemstamp.h"
#include "fileops/jobspec.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fileops {

struct UndoEntry {
    JobId jobId = 0;                  // the job this entry undoes
    Operation done = Operation::Copy; // what that job did
    JobSpec undo;                     // the job that undoes it (recordUndo false)
    // Where the undo trashes what the job made: each of undo.sources as the job left it.
    std::vector<ItemStamp> stamps;
};

// Keeps the undo of the last finished jobs: a copy is undone by trashing the copies, a
// move or rename by moving the items back (refused where the old place is taken), a trash
// by restoring, a new item or link by trashing it; items a copy, move or link replaced are
// then put back from the trash or their hidden names (JobSpec::putBack). Permanent deletes
// have no undo.
// Thread-safe: jobs record from their worker threads, the UI reads and takes.
class UndoJournal {
public:
    // Old entries beyond this many are dropped; nobody undoes a hundred steps back.
    static constexpr std::size_t MaxEntries = 100;

    void record(UndoEntry entry);
    bool canUndo() const;
    // What the last entry undoes: its job and what that job did. Read in one step so the two
    // belong to the same entry while other jobs record.
    struct Head {
        JobId jobId = 0;
        Operation done = Operation::Copy;
    };
    // Empty when nothing can be undone.
    std::optional<Head> head() const;
    // Removes and returns the last entry (JobQueue::undoLast submits it as a job); with
    // `expected` not 0, only when the last entry undoes that job.
    std::optional<UndoEntry> takeLast(JobId expected = 0);
    // The job the last entry undoes; 0 when there is none.
    JobId lastJob() const;
    // The items the last entry's undo would trash that were changed since the job ended
    // (another size or time); items that are gone are not listed. Reads the items on the
    // calling thread, outside the journal's lock.
    std::vector<std::string> changedSinceDone() const;
    std::size_t size() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<UndoEntry> entries_;
};

} // namespace fileops
