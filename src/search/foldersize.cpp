// FolderTreeSize: depth-first walk with one directory read per folder.
#include "search/foldersize.h"

#include "search/direnumerator.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <memory>
#include <vector>

namespace {

// Sums the folder open in `reader` and walks its sub-folders; `readers[depth]` is reused
// for every folder at that depth so the walk allocates only while folders grow.
void sumOpenFolder(std::vector<std::unique_ptr<TDirEnumerator>> &readers, size_t depth,
                   const std::atomic<bool> &cancel, FolderTreeTotals &totals) {
    TDirEnumerator &reader = *readers[depth];
    std::vector<std::string> folders;
    reader.ForEach([&](const TDirEnumerator::Entry &entry) {
        if (cancel.load(std::memory_order_relaxed))
            return false;
        const std::string name(entry.Name);
        if (entry.Type == DT_DIR) {
            folders.push_back(name);
            return true;
        }
        if (entry.Type != DT_REG && entry.Type != DT_UNKNOWN) {
            ++totals.files;
            return true;
        }
        struct stat status {};
        if (fstatat(reader.Fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            return true;
        if (S_ISDIR(status.st_mode)) {
            folders.push_back(name);
            return true;
        }
        ++totals.files;
        if (S_ISREG(status.st_mode))
            totals.bytes += static_cast<std::uint64_t>(status.st_size);
        return true;
    });
    if (readers.size() <= depth + 1)
        readers.push_back(std::make_unique<TDirEnumerator>());
    for (const std::string &folder : folders) {
        if (cancel.load(std::memory_order_relaxed))
            break;
        ++totals.folders;
        if (readers[depth + 1]->Read(reader.Fd(), folder.c_str()))
            sumOpenFolder(readers, depth + 1, cancel, totals);
        readers[depth + 1]->Close();
    }
}

} // namespace

FolderTreeTotals WalkFolderTree(const std::string &path, const std::atomic<bool> &cancel) {
    FolderTreeTotals totals;
    std::vector<std::unique_ptr<TDirEnumerator>> readers;
    readers.push_back(std::make_unique<TDirEnumerator>());
    if (readers[0]->Read(-1, path.c_str()))
        sumOpenFolder(readers, 0, cancel, totals);
    return totals;
}

std::uint64_t FolderTreeSize(const std::string &path, const std::atomic<bool> &cancel) {
    return WalkFolderTree(path, cancel).bytes;
}

std::uint64_t VolumeUsedBytes(const std::string &path) {
    struct statvfs volume {};
    if (statvfs(path.c_str(), &volume) != 0 || volume.f_blocks < volume.f_bavail)
        return 0;
    return static_cast<std::uint64_t>(volume.f_blocks - volume.f_bavail) * volume.f_frsize;
}
