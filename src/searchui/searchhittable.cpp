// SearchHitTable: hits stored as folder indexes and names packed into blocks.
#include "searchui/searchhittable.h"

#include <cstring>

// Returns the index of the last folder entry, and adds an entry when `folder` differs from it. A
// folder that comes back after another folder therefore gets a second entry, so indexes follow the
// order in which folders arrive.
uint32_t SearchHitTable::folderIndexOf(std::string_view folder) {
    // The walk reports a folder's hits together, so only the last folder needs a look.
    if (folders_.empty() || folders_.back() != folder)
        folders_.emplace_back(folder);
    return static_cast<uint32_t>(folders_.size() - 1);
}

uint64_t SearchHitTable::storeName(std::string_view name) {
    // A new block starts when there is none yet or when the name does not fit in what is left of
    // the last block; the unused rest of that block stays empty.
    if (blocks_.empty() || blockUsed_ + name.size() > blockSizes_.back()) {
        // Blocks grow from small to kBlockSize: a batch of a few hits stays small.
        const size_t grown = blocks_.empty() ? kFirstBlockSize : blockSizes_.back() * 2;
        // Sizes run 4 KB, 8 KB, 16 KB and so on up to 256 KB, and every block after that is
        // kBlockSize; a name longer than the computed size gets a block of exactly its own length.
        const size_t size = std::max(std::min(grown, kBlockSize), name.size());
        blocks_.push_back(std::make_unique<char[]>(size));
        blockSizes_.push_back(size);
        blockUsed_ = 0;
    }
    // Offsets step by kBlockSize per block whatever the block's real size, so name() finds the
    // block by dividing; 100 bytes into the third block give 2 * 262144 + 100 = 524388.
    const uint64_t offset = (blocks_.size() - 1) * uint64_t(kBlockSize) + blockUsed_;
    std::memcpy(blocks_.back().get() + blockUsed_, name.data(), name.size());
    blockUsed_ += name.size();
    return offset;
}

void SearchHitTable::add(std::string_view folder, std::string_view name, uint32_t attributes) {
    Hit hit;
    hit.folder = folderIndexOf(folder);
    hit.nameLength = name.size();
    hit.nameOffset = storeName(name);
    hit.attributes = attributes;
    hits_.push_back(hit);
}

// Each hit goes through add again, so its name bytes are copied into this table's blocks and its
// folder is looked up afresh here.
void SearchHitTable::append(SearchHitTable &&other) {
    for (size_t i = 0; i < other.hits_.size(); ++i)
        add(other.folder(i), other.name(i), other.hits_[i].attributes);
    other.clear();
}

void SearchHitTable::clear() {
    folders_.clear();
    blocks_.clear();
    blockSizes_.clear();
    blockUsed_ = 0;
    hits_.clear();
}

std::string_view SearchHitTable::name(size_t index) const {
    const Hit &hit = hits_[index];
    const char *block = blocks_[hit.nameOffset / kBlockSize].get();
    return std::string_view(block + hit.nameOffset % kBlockSize, hit.nameLength);
}

std::string SearchHitTable::path(size_t index) const {
    std::string path(folder(index));
    path.append(name(index));
    return path;
}

size_t SearchHitTable::memoryBytes() const {
    size_t bytes = hits_.size() * sizeof(Hit);
    // Whole block sizes are counted, the used part and the empty rest alike.
    for (size_t size : blockSizes_)
        bytes += size;
    for (const std::string &folder : folders_)
        bytes += sizeof(std::string) + folder.capacity();
    return bytes;
}
