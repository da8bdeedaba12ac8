// PartialFile: unnamed or hidden temporary files linked into place when complete.
#include "fileops/partialfile.h"

#include "core/bytepath.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileops {

namespace {
// One counter for the whole process, shared by every PartialFile and thread; fetch_add gives each
// call its own value, and the pid keeps processes apart.
std::atomic<unsigned> temporaryCounter{0};
} // namespace

// Example: in process 4321 the third call returns ".xzpart-4321-2", since the counter starts at 0.
std::string temporaryName() {
    return ".xzpart-" + std::to_string(getpid()) + "-" +
           std::to_string(temporaryCounter.fetch_add(1));
}

std::string temporaryNameIn(const std::string &folder) {
    return BytePath::join(folder, temporaryName());
}

int renameNoReplace(const std::string &from, const std::string &to) {
    return renameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to);
}

int renameNoReplaceAt(int fromFolder, const std::string &from, const std::string &to) {
    return renameNoReplaceAt(fromFolder, from, AT_FDCWD, to);
}

int renameNoReplaceAt(int fromFolder, const std::string &from, int toFolder,
                      const std::string &to) {
    if (renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    int err = errno;
    // Only these errors mean the flag itself is unsupported; any other failure, EEXIST included,
    // is returned as the answer.
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP)
        return err;
    // No RENAME_NOREPLACE here: a hard link fails atomically when the name is taken.
    if (linkat(fromFolder, from.c_str(), toFolder, to.c_str(), 0) == 0) {
        // The item now has both names, so the old one is dropped; if the unlink fails it is
        // ignored and both names stay on the same item.
        unlinkat(fromFolder, from.c_str(), 0);
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    // No hard links either (FAT): check, then rename; the window between is tiny.
    struct stat st;
    // AT_SYMLINK_NOFOLLOW makes a link at `to`, even a dangling one, count as taken.
    if (fstatat(toFolder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return renameat(fromFolder, from.c_str(), toFolder, to.c_str()) == 0 ? 0 : errno;
}

PartialFile::~PartialFile() {
    discard();
}

int PartialFile::open(const std::string &folder, mode_t mode) {
    discard();
    UniqueFd held(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!held)
        return errno;
    const int err = openIn(held.get(), mode);
    // Stored only after openIn, because openIn begins with discard(), which resets ownFolder_.
    ownFolder_ = std::move(held);
    return err;
}

int PartialFile::openIn(int folder, mode_t mode) {
    discard();
    folder_ = folder;
    int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
        fd_.reset(fd);
        return 0;
    }
    int err = errno;
    // These errors mean O_TMPFILE is not available here, so a hidden named file is created
    // instead; other errors are real failures.
    if (err != EOPNOTSUPP && err != EISDIR && err != EINVAL)
        return err;
    // Each try draws a new counter value, so a leftover name only costs one try; after 100 taken
    // names EEXIST is returned.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = temporaryName();
        fd = ::openat(folder, temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW,
                      mode);
        if (fd >= 0) {
            fd_.reset(fd);
            tempName_ = temp;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int PartialFile::linkAs(const std::string &path) {
    return linkTo(AT_FDCWD, path);
}

int PartialFile::linkAt(const std::string &name) {
    return linkTo(folder_, name);
}

int PartialFile::linkTo(int toFolder, const std::string &to) {
    // A named temporary is named by renaming it; clearing tempName_ keeps discard from unlinking
    // the final name.
    if (!tempName_.empty()) {
        int err = renameNoReplaceAt(folder_, tempName_, toFolder, to);
        if (err == 0) {
            tempName_.clear();
            named_ = true;
        }
        return err;
    }
    // Linking the descriptor itself skips resolving /proc/self/fd/N for every file; the
    // kernel allows it to administrators and, since 6.10, to whoever opened the file. Where
    // it is refused once it is not tried again.
    static std::atomic<bool> emptyPathWorks{true};
    if (emptyPathWorks.load(std::memory_order_relaxed)) {
        if (linkat(fd_.get(), "", toFolder, to.c_str(), AT_EMPTY_PATH) == 0) {
            named_ = true;
            return 0;
        }
        // ENOENT, EPERM and EINVAL are taken as the empty-path form being refused; any other
        // error, such as EEXIST, is the link's own failure.
        if (errno != ENOENT && errno != EPERM && errno != EINVAL)
            return errno;
        emptyPathWorks.store(false, std::memory_order_relaxed);
    }
    std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
    // The /proc entry is a link to the open file; AT_SYMLINK_FOLLOW makes linkat link the file it
    // points to, not the link.
    if (linkat(AT_FDCWD, self.c_str(), toFolder, to.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return errno;
    named_ = true;
    return 0;
}

int PartialFile::linkAsTemporary(std::string *tempName) {
    // A named temporary already has a hidden name; it is handed over as is, and named_ keeps
    // discard from removing it.
    if (!tempName_.empty()) {
        *tempName = tempName_;
        tempName_.clear();
        named_ = true;
        return 0;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = temporaryName();
        int err = linkAt(temp);
        if (err == 0) {
            *tempName = temp;
            return 0;
        }
        if (err != EEXIST)
            return err;
    }
    return EEXIST;
}

// Closes first, then removes a hidden name only if it was never handed over; a folder passed to
// openIn is not closed, only one held in ownFolder_.
void PartialFile::discard() {
    fd_.reset();
    if (!tempName_.empty() && !named_)
        unlinkat(folder_, tempName_.c_str(), 0);
    tempName_.clear();
    named_ = false;
    ownFolder_.reset();
    folder_ = -1;
}

} // namespace fileops
