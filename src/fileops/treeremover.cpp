// removeTree: depth-first removal below open folders, names as bytes.
#include "fileops/treeremover.h"

#include "core/folderreader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileops {

namespace {

// Works depth-first: an entry's children are removed before the entry itself, and a failure below
// never stops its siblings or the later removal attempt of the folder. The return value is the
// first errno met (or 0); when a child failed, the folder's own removal usually fails too, but
// that later error is not reported over the first.
int removeAt(int dirFd, const char *name) {
    struct stat st;
    // The item is examined without following links, so a link to a folder is unlinked as a file
    // and its target is never entered.
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISDIR(st.st_mode))
        return unlinkat(dirFd, name, 0) == 0 || errno == ENOENT ? 0 : errno;
    int first = 0;
    {
        FolderReader folder(dirFd, name);
        if (!folder.isOpen())
            return folder.error();
        FolderReader::Entry e;
        while (folder.next(e)) {
            // The child is named relative to the reader's open descriptor, so every level is
            // reached through the folder just opened.
            const int err = removeAt(folder.fd(), e.name.data());
            if (err && !first)
                first = err;
        }
    }
    if (unlinkat(dirFd, name, AT_REMOVEDIR) != 0 && errno != ENOENT && !first)
        first = errno;
    return first;
}

} // namespace

int removeTree(const std::string &path) {
    return removeAt(AT_FDCWD, path.c_str());
}

int removeTreeAt(int dirFd, const std::string &name) {
    return removeAt(dirFd, name.c_str());
}

} // namespace fileops
