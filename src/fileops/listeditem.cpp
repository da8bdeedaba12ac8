// openListed: openat without following links, then fstat against the listed item.
#include "fileops/listeditem.h"

#include <cerrno>
#include <fcntl.h>

namespace fileops {

int openListed(int folder, const std::string &name, int flags, const struct stat &listed,
               UniqueFd *fd, struct stat *now) {
    fd->reset(openat(folder, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!*fd) {
        const int err = errno;
        // A link where a folder or file was listed: ELOOP, or ENOTDIR with O_DIRECTORY.
        if (err == ELOOP || (err == ENOTDIR && S_ISDIR(listed.st_mode)))
            return ItemReplaced;
        return err;
    }
    if (fstat(fd->get(), now) != 0) {
        const int err = errno;
        fd->reset();
        return err;
    }
    if (!sameItem(*now, listed) || (now->st_mode & S_IFMT) != (listed.st_mode & S_IFMT)) {
        fd->reset();
        return ItemReplaced;
    }
    // The folder read and the file copy must not be non-blocking (a link's O_PATH handle is
    // read by neither).
    if (flags & (O_NONBLOCK | O_PATH))
        return 0;
    const int status = fcntl(fd->get(), F_GETFL);
    if (status >= 0)
        fcntl(fd->get(), F_SETFL, status & ~O_NONBLOCK);
    return 0;
}

} // namespace fileops
