// FolderTreeSize: the bytes of all files below a folder, read one folder at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// The sum of the sizes of all regular files in `path` and, recursively, in its sub-folders,
// hidden files included. Symbolic links are neither followed nor counted, so a link to a
// folder adds nothing; folders that cannot be read add nothing. `cancel` is checked per
// entry; a cancelled walk returns what it had summed so far. Runs on the calling thread.
std::uint64_t FolderTreeSize(const std::string &path, const std::atomic<bool> &cancel);

// The same walk with the number of files and sub-folders found (links count as files).
struct FolderTreeTotals {
    std::uint64_t bytes = 0;
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
};
FolderTreeTotals WalkFolderTree(const std::string &path, const std::atomic<bool> &cancel);

// The used space of the volume holding `path` (total minus the space available to the user);
// 0 when the file system cannot tell.
std::uint64_t VolumeUsedBytes(const std::string &path);
