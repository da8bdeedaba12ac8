// SearchHitBuffer: lock-protected batches of search events and their one wake-up.
#include "searchui/searchhitbuffer.h"

// The mutex is released before wake_ runs, so the wake function never runs under the buffer's
// lock, and events from other threads are not held up by it. wakePending_ is set first, so a
// concurrent event does not wake again.
void SearchHitBuffer::wakeIfIdle(std::unique_lock<std::mutex> &lock) {
    if (wakePending_)
        return;
    wakePending_ = true;
    lock.unlock();
    if (wake_)
        wake_();
}

void SearchHitBuffer::addFolder(std::string_view folder) {
    std::unique_lock lock(mutex_);
    ++batch_.folderEvents;
    batch_.lastFolder.assign(folder);
    wakeIfIdle(lock);
}

void SearchHitBuffer::addHit(std::string_view folder, std::string_view name, uint32_t attributes) {
    std::unique_lock lock(mutex_);
    if (batch_.hits.empty())
        batch_.firstHitAt = std::chrono::steady_clock::now();
    batch_.hits.add(folder, name, attributes);
    wakeIfIdle(lock);
}

// A fresh batch replaces the moved-from one, so the next hit sets firstHitAt anew.
SearchHitBatch SearchHitBuffer::take() {
    std::lock_guard lock(mutex_);
    SearchHitBatch taken = std::move(batch_);
    batch_ = SearchHitBatch();
    wakePending_ = false;
    return taken;
}

void SearchHitBuffer::reset() {
    take();
}
