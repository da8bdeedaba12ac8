// SearchHitTable: a compact store of search hits (folder index, name bytes, attribute word).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Holds hits as folder indexes and name bytes in fixed blocks, so a million hits take a few
// tens of bytes each and appending never moves the names already stored. Consecutive hits of
// one folder share one folder entry. Not thread-safe: one thread owns a table.
class SearchHitTable {
public:
    // 16 bytes: names are at most 255 bytes on every file system we list, far below 24 bits.
    struct Hit {
        uint64_t nameOffset : 40; // block * kBlockSize + offset in the block
        uint64_t nameLength : 24;
        uint32_t folder;
        uint32_t attributes;
    };

    // Names are packed into blocks of this size; a longer name gets a block of its own.
    static constexpr size_t kBlockSize = 256 * 1024;
    // The first block of a table; each next one is twice as big, up to kBlockSize.
    static constexpr size_t kFirstBlockSize = 4 * 1024;

    // Adds a hit; `folder` ends with "/".
    void add(std::string_view folder, std::string_view name, uint32_t attributes);
    // Moves every hit of `other` to the end of this table and empties `other`.
    void append(SearchHitTable &&other);
    void clear();

    size_t size() const { return hits_.size(); }
    bool empty() const { return hits_.empty(); }
    const Hit &hit(size_t index) const { return hits_[index]; }
    std::string_view folder(size_t index) const { return folders_[hits_[index].folder]; }
    std::string_view name(size_t index) const;
    std::string path(size_t index) const;
    size_t folderCount() const { return folders_.size(); }
    std::string_view folderAt(size_t folderIndex) const { return folders_[folderIndex]; }
    // Bytes held (blocks, hit records, folders), for measurements.
    size_t memoryBytes() const;

private:
    uint32_t folderIndexOf(std::string_view folder);
    uint64_t storeName(std::string_view name);

    std::vector<std::string> folders_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::vector<size_t> blockSizes_;
    size_t blockUsed_ = 0; // bytes used in the last block
    // A deque: growing never copies the hits already stored (a vector of a million would move
    // 16 MB in one go on the thread that appends).
    std::deque<Hit> hits_;
};
