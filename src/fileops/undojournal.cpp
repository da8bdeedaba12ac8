// UndoJournal: a bounded, locked list of undo entries.
#include "fileops/undojournal.h"

namespace fileops {

// The newest entry goes to the back; once the count passes MaxEntries, the oldest at the front is
// dropped, so at most 100 entries remain.
void UndoJournal::record(UndoEntry entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
    if (entries_.size() > MaxEntries)
        entries_.erase(entries_.begin());
}

bool UndoJournal::canUndo() const {
    std::lock_guard lock(mutex_);
    return !entries_.empty();
}

std::optional<UndoJournal::Head> UndoJournal::head() const {
    std::lock_guard lock(mutex_);
    if (entries_.empty())
        return std::nullopt;
    return Head{entries_.back().jobId, entries_.back().done};
}

std::optional<UndoEntry> UndoJournal::takeLast(JobId expected) {
    std::lock_guard lock(mutex_);
    // With `expected` set, a last entry of another job is left in place and nothing is returned,
    // so an entry recorded meanwhile by a different job is never taken instead.
    if (entries_.empty() || (expected != 0 && entries_.back().jobId != expected))
        return std::nullopt;
    UndoEntry last = std::move(entries_.back());
    entries_.pop_back();
    return last;
}

JobId UndoJournal::lastJob() const {
    std::lock_guard lock(mutex_);
    return entries_.empty() ? 0 : entries_.back().jobId;
}

std::vector<std::string> UndoJournal::changedSinceDone() const {
    std::vector<std::string> paths;
    std::vector<ItemStamp> stamps;
    {
        // Only the copies are made under the lock; the file system is read afterwards, so slow
        // items never hold up record() from worker threads.
        std::lock_guard lock(mutex_);
        if (entries_.empty())
            return {};
        paths = entries_.back().undo.sources;
        stamps = entries_.back().stamps;
    }
    std::vector<std::string> changed;
    // Pairs are compared up to the shorter list. An item missing at record time or missing now is
    // skipped, so only items that exist in both states and differ are listed.
    for (std::size_t i = 0; i < paths.size() && i < stamps.size(); ++i) {
        const ItemStamp now = ItemStamp::of(paths[i]);
        if (stamps[i].exists && now.exists && !(now == stamps[i]))
            changed.push_back(paths[i]);
    }
    return changed;
}

std::size_t UndoJournal::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void UndoJournal::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

} // namespace fileops
