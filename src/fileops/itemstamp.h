// ItemStamp: the size and modification time of an item (a folder: of its whole tree).
#pragma once

#include <cstdint>
#include <string>

namespace fileops {

// What an item looked like at one moment, to tell later whether someone changed it: a file's
// or link's size and modification time; for a folder the number of items and the bytes of
// the files in its tree and the newest modification time in it (the folder's own included,
// so an added or removed entry shows). The tree is read through held folder handles and
// never follows a link. Plain value; `of` runs on the calling thread.
struct ItemStamp {
    bool exists = false;
    std::uint64_t items = 0;
    std::uint64_t bytes = 0;
    std::int64_t newestSec = 0;
    std::int64_t newestNsec = 0;

    static ItemStamp of(const std::string &path);
    bool operator==(const ItemStamp &) const = default;
};

} // namespace fileops
