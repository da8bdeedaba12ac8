// File implementation of the reading stream.
#include "search/readstream.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

[[noreturn]] void ThrowNotRegular(const struct stat &info, const char *name) {
    throw TNotRegularFile(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, std::generic_category(),
                          std::string("Not a regular file: ") + name);
}

} // namespace

TFileReadStream::TFileReadStream(const std::string &path) {
    open(AT_FDCWD, path.c_str(), false);
}

TFileReadStream::TFileReadStream(int dirFd, const char *name, bool knownRegular) {
    open(dirFd, name, knownRegular);
}

void TFileReadStream::open(int dirFd, const char *name, bool knownRegular) {
    struct stat info {};
    if (!knownRegular) {
        if (::fstatat(dirFd, name, &info, 0) != 0)
            throw std::system_error(errno, std::generic_category(),
                                    std::string("Cannot open ") + name);
        if (!S_ISREG(info.st_mode))
            ThrowNotRegular(info, name);
    }
    // Non-blocking and checked again after opening: the entry may have been replaced by a pipe
    // or device between the check and the open.
    fd_ = ::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), std::string("Cannot open ") + name);
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        ThrowNotRegular(info, name);
    }
    size_ = info.st_size;
}

TFileReadStream::~TFileReadStream() {
    if (fd_ >= 0)
        ::close(fd_);
}

size_t TFileReadStream::Read(void *buffer, size_t count) {
    if (cancel_ && cancel_->load(std::memory_order_relaxed))
        throw TReadCancelled();
    if (atEnd_ || count == 0)
        return 0;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, count);
        if (n >= 0) {
            offset_ += n;
            // A regular file of a disk file system reads short only at its end: a short read
            // that reached the size seen at opening spares the extra read that would only
            // report the end (it matters when many small files are searched). Files that
            // report a size of 0 (/proc, /sys) read on until a read returns nothing.
            atEnd_ = n == 0 || (static_cast<size_t>(n) < count && size_ > 0 && offset_ >= size_);
            return static_cast<size_t>(n);
        }
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "Cannot read file");
    }
}
