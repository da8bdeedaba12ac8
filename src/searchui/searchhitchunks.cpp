// SearchHitChunks: batches of hits numbered as one list.
#include "searchui/searchhitchunks.h"

#include <algorithm>

// Empty batches are skipped so starts_ stays strictly increasing; an empty batch would share its
// start with the next one and locate could pick it.
void SearchHitChunks::append(SearchHitTable &&chunk) {
    if (chunk.empty())
        return;
    starts_.push_back(size_);
    size_ += chunk.size();
    chunks_.push_back(std::make_unique<SearchHitTable>(std::move(chunk)));
}

// index must be below size(). upper_bound finds the first batch starting after index; the one
// before it holds the hit. With starts 0, 40, 90, index 57 gives batch 1, local index 17.
std::pair<const SearchHitTable *, size_t> SearchHitChunks::locate(size_t index) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), index);
    const size_t chunk = size_t(after - starts_.begin()) - 1;
    return {chunks_[chunk].get(), index - starts_[chunk]};
}

const SearchHitTable::Hit &SearchHitChunks::hit(size_t index) const {
    const auto [chunk, local] = locate(index);
    return chunk->hit(local);
}

std::string_view SearchHitChunks::folder(size_t index) const {
    const auto [chunk, local] = locate(index);
    return chunk->folder(local);
}

std::string_view SearchHitChunks::name(size_t index) const {
    const auto [chunk, local] = locate(index);
    return chunk->name(local);
}

std::string SearchHitChunks::path(size_t index) const {
    const auto [chunk, local] = locate(index);
    return chunk->path(local);
}

// Counts starts_ by capacity and each batch's object plus its own reported bytes; the chunks_
// vector itself is not counted.
size_t SearchHitChunks::memoryBytes() const {
    size_t bytes = starts_.capacity() * sizeof(size_t);
    for (const auto &chunk : chunks_)
        bytes += sizeof(SearchHitTable) + chunk->memoryBytes();
    return bytes;
}
