// Reads a whole directory once (getdents64) and hands out its entries in the order read.
#include "search/direnumerator.h"

#include <cerrno>
#include <dirent.h>
#include <unistd.h>

namespace {

// First size of a reader's buffer; it doubles for folders with more entries and stays large.
constexpr size_t kInitialBuffer = 32 * 1024;

} // namespace

bool TDirEnumerator::ReadFrom(int fd) {
    used_ = 0;
    if (buffer_.empty())
        buffer_.resize(kInitialBuffer);
    for (;;) {
        if (buffer_.size() - used_ < 4096)
            buffer_.resize(buffer_.size() * 2);
        const ssize_t n = ::getdents64(fd, buffer_.data() + used_, buffer_.size() - used_);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EINVAL) { // a record larger than the room left
                buffer_.resize(buffer_.size() * 2);
                continue;
            }
            // Keep what was read: a folder that fails half-way still shows its first entries.
            return used_ > 0;
        }
        used_ += static_cast<size_t>(n);
    }
}
