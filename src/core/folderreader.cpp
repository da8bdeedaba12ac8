// FolderReader: the entries of one folder, read through a folder handle it holds.
#include "core/folderreader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

FolderReader::FolderReader(int dirFd, const char *name, Link link) {
    // Link::Refuse adds O_NOFOLLOW, so a symbolic link as the last component fails the open;
    // close-on-exec keeps the handle out of started programs.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (link == Link::Refuse ? O_NOFOLLOW : 0);
    const int fd = ::openat(dirFd, name, flags);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    dir_ = ::fdopendir(fd);
    // When fdopendir succeeds, the DIR owns the descriptor and closedir closes it later; when it
    // fails, the descriptor is still ours and is closed here.
    if (!dir_) {
        error_ = errno;
        ::close(fd);
    }
}

FolderReader::~FolderReader() {
    if (dir_)
        ::closedir(dir_);
}

int FolderReader::fd() const {
    return dir_ ? ::dirfd(dir_) : -1;
}

bool FolderReader::next(Entry &entry) {
    if (!dir_)
        return false;
    while (const dirent *e = ::readdir(dir_)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        // The name points into readdir's buffer, which the next readdir call may reuse.
        entry = Entry{std::string_view(e->d_name), e->d_type};
        return true;
    }
    return false;
}
