// The reading side of a stream, as the phrase scans need it, and its file implementation.
#pragma once

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <system_error>

// A source of bytes read front to back.
class TReadStream {
public:
    virtual ~TReadStream() = default;
    // Reads up to count bytes; returns the number read, 0 at the end. Throws on a read error.
    virtual size_t Read(void *buffer, size_t count) = 0;
};

// Thrown when a path is not a regular file and so is never read (EISDIR for a folder, EINVAL
// otherwise): a refusal, not a failure to read.
class TNotRegularFile : public std::system_error {
public:
    using std::system_error::system_error;
};

// Thrown by a stream's Read once its cancel flag is set.
class TReadCancelled : public std::runtime_error {
public:
    TReadCancelled() : std::runtime_error("Reading cancelled") {}
};

// A regular file opened for reading (other programs may keep reading and writing it). A path
// that is not a regular file (folder, device, pipe, socket, or a link to one) is refused before
// it is opened, since opening some devices has side effects and a pipe may never end; a missing
// or unreadable path throws as well (std::system_error). The file is read to its end, not to
// the size seen at opening, because files of /proc, /sys and some FUSE file systems report a
// size of 0 or less than they hold.
class TFileReadStream : public TReadStream {
public:
    explicit TFileReadStream(const std::string &path);
    // The file name inside the folder open as dirFd (cheaper than a full path's lookup).
    // knownRegular says that the folder's entry already showed a regular file (no link), which
    // spares the check before opening; the opened file is checked again in any case.
    TFileReadStream(int dirFd, const char *name, bool knownRegular = false);
    ~TFileReadStream() override;
    TFileReadStream(const TFileReadStream &) = delete;
    TFileReadStream &operator=(const TFileReadStream &) = delete;

    // Read throws TReadCancelled once *cancel is true (checked before every read), so a scan
    // of a huge file stops within one block.
    void SetCancelFlag(const std::atomic<bool> *cancel) { cancel_ = cancel; }

    size_t Read(void *buffer, size_t count) override;

private:
    void open(int dirFd, const char *name, bool knownRegular);

    int fd_ = -1;
    long long size_ = 0;
    long long offset_ = 0;
    bool atEnd_ = false;
    const std::atomic<bool> *cancel_ = nullptr;
};
