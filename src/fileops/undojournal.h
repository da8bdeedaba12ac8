// UndoJournal: how to undo each finished job, newest last.
#pragma once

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
    // The menu text for the last entry, e.g. "撤销 复制"; empty when nothing can be undone.
    std::string undoText() const;
    // Removes and returns the last entry (JobQueue::undoLast submits it as a job).
    std::optional<UndoEntry> takeLast();
    std::size_t size() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<UndoEntry> entries_;
};

} // namespace fileops
