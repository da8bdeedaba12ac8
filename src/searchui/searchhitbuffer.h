// SearchHitBuffer: hands the engine's folder and hit events from its thread to the window.
#pragma once

#include "searchui/searchhittable.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

// The events a search raised since the window last took them, in event order.
struct SearchHitBatch {
    SearchHitTable hits;
    int folderEvents = 0;   // OnFolderChange events
    std::string lastFolder; // the folder of the last of them
    // When the first hit of the batch was raised (for the delay until it is shown).
    std::chrono::steady_clock::time_point firstHitAt;
};

// Collects OnFolderChange and OnFileMatch events on whatever thread raises them (the engine's
// worker, or the window's own thread in caller's-thread mode) and lets the window take them
// in batches. The first event after a take calls the wake function once (from the raising
// thread); no further wake comes until the window takes the batch, so however many hits
// arrive, at most one wake-up is in flight. Thread-safe; the lock is held only to append.
class SearchHitBuffer {
public:
    using WakeFunction = std::function<void()>;

    void setWake(WakeFunction wake) { wake_ = std::move(wake); }
    void addFolder(std::string_view folder);
    void addHit(std::string_view folder, std::string_view name, uint32_t attributes);
    // Everything collected since the last take; re-arms the wake-up.
    SearchHitBatch take();
    // Drops everything collected and re-arms the wake-up.
    void reset();

private:
    void wakeIfIdle(std::unique_lock<std::mutex> &lock);

    std::mutex mutex_;
    SearchHitBatch batch_;
    bool wakePending_ = false;
    WakeFunction wake_;
};
