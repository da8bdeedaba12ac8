// Opening an item below a held folder handle, checked against what was listed there.
#pragma once

#include "fileops/uniquefd.h"

#include <string>
#include <sys/stat.h>

namespace fileops {

// What openListed returns when the name now holds another item than the one listed (a link
// or another file put in its place): not an errno, so no retry question is asked about it.
constexpr int ItemReplaced = -1;

// Whether two stats describe the same item (device and inode).
inline bool sameItem(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens `name` in the open folder `folder` with `flags` (O_NOFOLLOW, O_CLOEXEC, O_NOCTTY and
// O_NONBLOCK are added: a link never leads anywhere and a FIFO put in the item's place does
// not block), then checks with fstat that the opened item is `listed`. On success `fd` holds
// it and `now` its current stat. Returns 0, an errno, or ItemReplaced.
int openListed(int folder, const std::string &name, int flags, const struct stat &listed,
               UniqueFd *fd, struct stat *now);

} // namespace fileops
