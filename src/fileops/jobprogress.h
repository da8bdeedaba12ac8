// JobProgress and JobResult: what a running job reports and how it ended.
#pragma once

#include "fileops/jobspec.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fileops {

enum class JobPhase {
    Queued,   // waiting for an earlier job on the same target device
    Counting, // walking the sources for the totals
    Working,  // copying, moving, deleting...
    Syncing,  // making the written data durable before reporting done
    Finished, // jobFinished has been (or is being) called
};

struct JobProgress {
    JobId id = 0;
    Operation operation = Operation::Copy;
    JobPhase phase = JobPhase::Queued;
    bool paused = false;
    std::uint64_t itemsTotal = 0; // known after Counting
    std::uint64_t itemsDone = 0;  // done, skipped and failed items
    std::uint64_t bytesTotal = 0;
    std::uint64_t bytesDone = 0;
    std::string currentPath;   // byte path of the item being worked on
    double bytesPerSecond = 0; // over the last few seconds; 0 while unknown
    double secondsLeft = -1;   // -1 while unknown
};

enum class JobOutcome {
    Done,      // everything asked was done (some items may have been skipped by the user)
    Cancelled, // the user cancelled; what was complete stays, sources untouched
    Failed,    // stopped by an error the user chose to cancel at, or that cannot go on
};

struct JobResult {
    JobId id = 0;
    Operation operation = Operation::Copy;
    JobOutcome outcome = JobOutcome::Done;
    std::uint64_t itemsDone = 0;    // items completed
    std::uint64_t itemsSkipped = 0; // skipped on the user's answer or the job's policy
    std::uint64_t itemsFailed = 0;  // refused or failed (Refuse policy, errors skipped)
    std::string message;            // Chinese text of the last error or refusal, if any
    // Top-level items the job made (new copies, moved items at their new place, trashed
    // items inside the trash, new items), in source order.
    std::vector<std::string> created;
    // Replaced items kept under a hidden name beside their places, where the volume has no
    // usable trash; the user is told where they are.
    std::vector<std::string> keptAside;
    // Trash jobs: the sources left in place because their volume had no usable trash, in
    // source order (the caller may offer to delete them for good).
    std::vector<std::string> untrashable;
};

} // namespace fileops
