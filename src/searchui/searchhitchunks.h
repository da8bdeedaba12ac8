// SearchHitChunks: the hits of one search as the batches the window took, kept as they came.
#pragma once

#include "searchui/searchhittable.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Owns the batches of hits (SearchHitTable each) in arrival order and numbers their hits from
// 0 across all of them, so a batch joins the list without its hits being copied again.
// Appending is for one thread; reading from several threads is safe while nobody appends.
class SearchHitChunks {
public:
    void append(SearchHitTable &&chunk);
    size_t size() const { return size_; }
    const SearchHitTable::Hit &hit(size_t index) const;
    std::string_view folder(size_t index) const;
    std::string_view name(size_t index) const;
    std::string path(size_t index) const;
    size_t memoryBytes() const;

private:
    // The batch holding hit `index` and the hit's index within it.
    std::pair<const SearchHitTable *, size_t> locate(size_t index) const;

    std::vector<std::unique_ptr<SearchHitTable>> chunks_;
    std::vector<size_t> starts_; // index of each batch's first hit
    size_t size_ = 0;
};
