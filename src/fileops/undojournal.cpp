// UndoJournal: a bounded, locked list of undo entries.
#include "fileops/undojournal.h"

namespace fileops {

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

std::string UndoJournal::undoText() const {
    std::lock_guard lock(mutex_);
    if (entries_.empty())
        return {};
    return std::string("撤销 ") + operationText(entries_.back().done);
}

std::optional<UndoEntry> UndoJournal::takeLast() {
    std::lock_guard lock(mutex_);
    if (entries_.empty())
        return std::nullopt;
    UndoEntry last = std::move(entries_.back());
    entries_.pop_back();
    return last;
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
