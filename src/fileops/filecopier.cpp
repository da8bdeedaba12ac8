// FileCopier: reflink, copy_file_range, sparse-aware and read/write copies; metadata.
#include "fileops/filecopier.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fileops {

namespace {

// A file is treated as sparse when its allocated blocks cover less than its size.
bool looksSparse(const struct stat &st) {
    return std::uint64_t(st.st_blocks) * 512 < std::uint64_t(st.st_size);
}

// A length that copyRange reads as "to the end of the file": data appended while a file is
// copied is copied too.
constexpr std::uint64_t UntilEnd = ~std::uint64_t(0);

bool isWriteError(int err) {
    return err == ENOSPC || err == EDQUOT || err == EFBIG || err == EROFS;
}

// Errors that mean "this way of copying is not offered here", not a fault of the data.
bool isUnsupported(int err) {
    return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == ENOTTY ||
           err == EBADF;
}

} // namespace

bool FileCopier::copyData(int in, int out, const struct stat &st, const BlockHook &hook,
                          Failure *failure) {
    // Pseudo files (/proc, many of /sys) say size 0 and still have content: a file that says
    // 0 is read to its end; for a truly empty file that costs one read.
    if (st.st_size == 0)
        return readWrite(in, out, 0, UnknownLength, hook, failure);
    if (cloneWorks_) {
        if (ioctl(out, FICLONE, in) == 0) {
            hook(std::uint64_t(st.st_size));
            return true;
        }
        int err = errno;
        if (err == ENOSPC || err == EDQUOT) {
            *failure = {err, true};
            return false;
        }
        if (err == EOPNOTSUPP || err == ENOTTY || err == EXDEV || err == ENOSYS)
            cloneWorks_ = false;
    }
    if (looksSparse(st)) {
        bool unsupported = false;
        if (copySparse(in, out, st, hook, failure, &unsupported))
            return copyRange(in, out, std::uint64_t(st.st_size), UntilEnd, hook, failure);
        if (!unsupported)
            return false;
    }
    return copyRange(in, out, 0, UntilEnd, hook, failure);
}

bool FileCopier::copySparse(int in, int out, const struct stat &st, const BlockHook &hook,
                            Failure *failure, bool *unsupported) {
    const off_t size = st.st_size;
    off_t pos = 0;
    std::uint64_t skipped = 0; // hole bytes, reported as done when the copy ends
    while (pos < size) {
        off_t data = lseek(in, pos, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break; // only a hole is left
            if (pos == 0 && isUnsupported(errno)) {
                *unsupported = true;
                return false;
            }
            *failure = {errno, false};
            return false;
        }
        off_t hole = lseek(in, data, SEEK_HOLE);
        if (hole < 0) {
            *failure = {errno, false};
            return false;
        }
        hole = std::min(hole, size);
        skipped += std::uint64_t(data - pos);
        if (data < hole &&
            !copyRange(in, out, std::uint64_t(data), std::uint64_t(hole - data), hook, failure))
            return false;
        pos = hole;
    }
    if (ftruncate(out, size) != 0) {
        *failure = {errno, true};
        return false;
    }
    skipped += std::uint64_t(size - std::min(pos, size));
    if (skipped)
        hook(skipped);
    return true;
}

bool FileCopier::copyRange(int in, int out, std::uint64_t offset, std::uint64_t length,
                           const BlockHook &hook, Failure *failure) {
    loff_t inPos = loff_t(offset), outPos = loff_t(offset);
    while (length > 0 && rangeWorks_) {
        size_t chunk = size_t(std::min(length, BlockBytes));
        ssize_t n = copy_file_range(in, &inPos, out, &outPos, chunk, 0);
        if (n < 0) {
            int err = errno;
            if (err == EINTR)
                continue;
            if (isUnsupported(err) && inPos == loff_t(offset)) {
                rangeWorks_ = false;
                break;
            }
            *failure = {err, isWriteError(err)};
            return false;
        }
        if (n == 0)
            return true; // the source got shorter while we copied it
        length -= std::uint64_t(n);
        hook(std::uint64_t(n));
    }
    if (length == 0)
        return true;
    return readWrite(in, out, std::uint64_t(inPos), length, hook, failure);
}

bool FileCopier::readWrite(int in, int out, std::uint64_t offset, std::uint64_t length,
                           const BlockHook &hook, Failure *failure) {
    if (buffer_.empty())
        buffer_.resize(BufferBytes);
    std::uint64_t sinceHook = 0;
    while (length > 0) {
        size_t want = size_t(std::min<std::uint64_t>(length, buffer_.size()));
        ssize_t got = pread(in, buffer_.data(), want, off_t(offset));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            *failure = {errno, false};
            return false;
        }
        if (got == 0)
            break;
        for (ssize_t written = 0; written < got;) {
            ssize_t n = pwrite(out, buffer_.data() + written, size_t(got - written),
                               off_t(offset) + written);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                *failure = {errno, true};
                return false;
            }
            written += n;
        }
        offset += std::uint64_t(got);
        length -= std::uint64_t(got);
        sinceHook += std::uint64_t(got);
        if (sinceHook >= BlockBytes || length == 0) {
            hook(sinceHook);
            sinceHook = 0;
        }
    }
    if (sinceHook)
        hook(sinceHook);
    return true;
}

static void copyXattrs(int in, int out) {
    ssize_t size = flistxattr(in, nullptr, 0);
    if (size <= 0)
        return;
    std::vector<char> names(size_t(size) + 1, '\0');
    size = flistxattr(in, names.data(), names.size());
    if (size <= 0)
        return;
    std::vector<char> value;
    for (ssize_t pos = 0; pos < size;) {
        const char *name = names.data() + pos;
        pos += ssize_t(strlen(name)) + 1;
        ssize_t len = fgetxattr(in, name, nullptr, 0);
        if (len < 0)
            continue;
        value.resize(size_t(len) + 1);
        len = fgetxattr(in, name, value.data(), value.size());
        if (len >= 0)
            fsetxattr(out, name, value.data(), size_t(len), 0);
    }
}

void copyMetadata(int in, int out, const struct stat &st, bool changeOwner) {
    if (in >= 0)
        copyXattrs(in, out);
    // chown clears set-id bits, so the mode comes after it.
    if (changeOwner && fchown(out, st.st_uid, st.st_gid) != 0 && errno == EPERM &&
        fchown(out, uid_t(-1), st.st_gid) != 0) {
        // Neither owner nor group may be kept: the copy belongs to whoever runs the job.
    }
    fchmod(out, st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);
}

void copyNodeMetadata(int node, const struct stat &st) {
    if (fchownat(node, "", st.st_uid, st.st_gid, AT_EMPTY_PATH) != 0) {
        // Not permitted: the new item stays the job runner's.
    }
    // chmod and utimensat take no O_PATH handle; its /proc/self/fd name is the same node.
    const std::string self = "/proc/self/fd/" + std::to_string(node);
    chmod(self.c_str(), st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    utimensat(AT_FDCWD, self.c_str(), times, 0);
}

void copyLinkMetadata(const char *path, const struct stat &st) {
    // Keeping a link's owner needs the right to; without it the link stays the job's own.
    [[maybe_unused]] const int owned =
        fchownat(AT_FDCWD, path, st.st_uid, st.st_gid, AT_SYMLINK_NOFOLLOW);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    utimensat(AT_FDCWD, path, times, AT_SYMLINK_NOFOLLOW);
}

} // namespace fileops
