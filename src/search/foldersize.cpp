// FolderTreeSize: depth-first walk with one directory read per folder.
#include "search/foldersize.h"

#include "search/direnumerator.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <unistd.h>

#include <memory>
#include <vector>

namespace {

// Folders this deep and deeper are closed once read and their sub-folders opened by full path,
// so a very deep tree never holds more than this many directory handles at once.
constexpr size_t kHeldLevels = 64;

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// One folder of the walk: its handle (or -1 once closed), its path and the sub-folders still
// to enter.
struct Frame {
    int fd = -1;
    std::string path;
    std::vector<std::string> folders;
    size_t next = 0;
};

// Reads the folder open as `frame.fd` with `reader`, adds its files to `totals` and notes its
// sub-folders in the frame.
void sumFolder(TDirEnumerator &reader, Frame &frame, const std::atomic<bool> &cancel,
               FolderTreeTotals &totals) {
    if (!reader.ReadFrom(frame.fd))
        return;
    reader.ForEach([&](const TDirEnumerator::Entry &entry) {
        if (cancel.load(std::memory_order_relaxed))
            return false;
        if (entry.Type == DT_DIR) {
            frame.folders.emplace_back(entry.Name);
            return true;
        }
        if (entry.Type != DT_REG && entry.Type != DT_UNKNOWN) {
            ++totals.files;
            return true;
        }
        const std::string name(entry.Name);
        struct stat status {};
        if (fstatat(frame.fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            return true;
        if (S_ISDIR(status.st_mode)) {
            frame.folders.push_back(name);
            return true;
        }
        ++totals.files;
        if (S_ISREG(status.st_mode))
            totals.bytes += static_cast<std::uint64_t>(status.st_size);
        return true;
    });
}

void closeFrame(Frame &frame) {
    if (frame.fd >= 0)
        close(frame.fd);
    frame.fd = -1;
}

} // namespace

FolderTreeTotals WalkFolderTree(const std::string &path, const std::atomic<bool> &cancel) {
    FolderTreeTotals totals;
    TDirEnumerator reader;
    std::vector<Frame> stack;
    const int rootFd = open(path.c_str(), kOpenFlags);
    if (rootFd < 0)
        return totals;
    stack.push_back(Frame{rootFd, path, {}, 0});
    sumFolder(reader, stack.back(), cancel, totals);
    while (!stack.empty()) {
        if (stack.size() > kHeldLevels)
            closeFrame(stack.back());
        Frame &top = stack.back();
        if (cancel.load(std::memory_order_relaxed) || top.next == top.folders.size()) {
            closeFrame(top);
            stack.pop_back();
            continue;
        }
        const std::string &name = top.folders[top.next++];
        ++totals.folders;
        std::string childPath = top.path + (top.path.ends_with('/') ? "" : "/") + name;
        const int fd = top.fd >= 0 ? openat(top.fd, name.c_str(), kOpenFlags)
                                   : open(childPath.c_str(), kOpenFlags);
        if (fd < 0)
            continue;
        stack.push_back(Frame{fd, std::move(childPath), {}, 0});
        sumFolder(reader, stack.back(), cancel, totals);
    }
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
