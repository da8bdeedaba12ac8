// AtomicFile: non-blocking whole-file reads and replacement through a locked temporary file.
#include "core/atomicfile.h"

#include "core/bytepath.h"
#include "core/folderreader.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Read in blocks of this size; state files are small.
constexpr std::size_t kReadBlock = 65536;
// The random part mkstemp() puts after "<path>.".
constexpr std::size_t kTemporarySuffixLength = 6;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    // Closes now and reports whether the close succeeded (a late write error shows here).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::string resolved(const std::string &path) {
    std::string target = path;
    if (char *real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    return target;
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool writeAll(int fd, const std::string &data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void syncDirectory(const std::string &directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool isTemporaryName(const std::string &name, const std::string &base) {
    if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 ||
        name[base.size()] != '.')
        return false;
    const std::string suffix = name.substr(base.size() + 1);
    if (suffix == "tmp")
        return true;
    if (suffix.size() != kTemporarySuffixLength)
        return false;
    for (char c : suffix)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// Deletes the temporary `name` in the folder `dirFd` unless a live writer holds its lock.
void removeIfAbandoned(int dirFd, const char *name) {
    Descriptor fd(::openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    ::unlinkat(dirFd, name, 0);
}

} // namespace

AtomicFile::ReadResult AtomicFile::read(const std::string &path, std::size_t maxBytes,
                                        ReadFunction readFunction) {
    if (!readFunction)
        readFunction = ::read;
    ReadResult result;
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        result.status = (errno == ENOENT) ? Status::Missing : Status::ReadError;
        return result;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        result.status = Status::ReadError;
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.status = Status::NotRegular;
        return result;
    }
    if (static_cast<std::size_t>(st.st_size) > maxBytes) {
        result.status = Status::TooLarge;
        return result;
    }
    std::string bytes;
    char buffer[kReadBlock];
    for (;;) {
        const ssize_t n = readFunction(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.status = Status::ReadError;
            return result;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > maxBytes) {
            result.status = Status::TooLarge;
            return result;
        }
    }
    // Replacements are renamed into place, so the open file never shrinks under a reader: a
    // read that ends early has lost data.
    if (bytes.size() < static_cast<std::size_t>(st.st_size)) {
        result.status = Status::ReadError;
        return result;
    }
    result.status = Status::Read;
    result.bytes = std::move(bytes);
    return result;
}

bool AtomicFile::replace(const std::string &path, const std::string &data) {
    const std::string target = resolved(path);
    struct stat old {};
    const bool hadFile = ::stat(target.c_str(), &old) == 0;
    std::string temporary = target + ".XXXXXX";
    Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    // Held until the file is renamed and closed, so a starting instance never deletes it.
    ::flock(fd.get(), LOCK_EX);
    const mode_t mode = hadFile ? (old.st_mode & 07777) : (0666 & ~currentUmask());
    bool ok = ::fchmod(fd.get(), mode) == 0 && writeAll(fd.get(), data) && ::fsync(fd.get()) == 0;
    if (ok)
        ok = ::rename(temporary.c_str(), target.c_str()) == 0;
    ok = fd.close() && ok;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncDirectory(BytePath::parent(target));
    return true;
}

void AtomicFile::removeStaleTemporaries(const std::string &path) {
    const std::string target = resolved(path);
    const std::string directory = BytePath::parent(target);
    const std::string base = BytePath::fileName(target);
    // The settings folder may be a symbolic link (a shared ~/.config): followed, as writes do.
    FolderReader folder(AT_FDCWD, directory.c_str(), FolderReader::Link::Follow);
    FolderReader::Entry entry;
    while (folder.next(entry))
        if (isTemporaryName(std::string(entry.name), base))
            removeIfAbandoned(folder.fd(), entry.name.data());
}
