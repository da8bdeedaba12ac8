// TrashFolder: opening and checking trash folders through held handles.
#include "fileops/trashfolder.h"

#include "core/bytepath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileops {

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// What nobody but the owner may have on a volume trash.
constexpr mode_t OthersAccess = 0077;

std::string uidText() {
    return std::to_string(getuid());
}

// The nearest of `path` and the folders above it that exists.
std::string nearestExisting(std::string path) {
    struct stat st;
    while (path != "/" && stat(path.c_str(), &st) != 0)
        path = BytePath::parent(path);
    return path;
}

// Makes the missing folders of `path` (our own home's) with 0700.
void makeParents(const std::string &path) {
    struct stat st;
    if (path == "/" || stat(path.c_str(), &st) == 0)
        return;
    makeParents(BytePath::parent(path));
    mkdir(path.c_str(), 0700);
}

// Opens `name` in `parentFd` as one of this user's folders on `device` (any device when 0).
// With Make a missing folder is created 0700 and, when `strict`, group and other access is
// taken away; with Probe such a folder passes as Make would mend it. `err` gets ENOENT for a
// missing folder, EPERM for one that fails the checks, or the errno of the open.
UniqueFd openChecked(int parentFd, const char *name, int flags, dev_t device, bool strict,
                     TrashFolder::Access access, int *err) {
    for (bool made = false;;) {
        UniqueFd fd(openat(parentFd, name, flags));
        if (!fd) {
            *err = errno;
            if (*err == ENOENT && access == TrashFolder::Access::Make && !made &&
                (mkdirat(parentFd, name, 0700) == 0 || errno == EEXIST)) {
                made = true;
                continue;
            }
            return {};
        }
        struct stat st;
        if (fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
            (device != 0 && st.st_dev != device)) {
            *err = EPERM;
            return {};
        }
        if (strict && (st.st_mode & OthersAccess) && access == TrashFolder::Access::Make &&
            fchmod(fd.get(), 0700) != 0) {
            *err = errno;
            return {};
        }
        return fd;
    }
}

} // namespace

TrashFolder TrashFolder::openIn(int parentFd, const std::string &name, const std::string &path,
                                const std::string &topDir, dev_t device, bool strict,
                                Access access) {
    TrashFolder out;
    out.path_ = path;
    out.topDir_ = topDir;
    int err = 0;
    // The home trash may be a link the user made in their own home; a volume's trash never.
    const int flags = FolderFlags | (device == 0 ? 0 : O_NOFOLLOW);
    out.dir_ = openChecked(parentFd, name.c_str(), flags, device, strict, access, &err);
    if (!out.dir_) {
        // A missing trash is made by whoever may write where it belongs.
        out.usable_ =
            access == Access::Probe && err == ENOENT &&
            faccessat(parentFd, device == 0 ? nearestExisting(BytePath::parent(path)).c_str() : ".",
                      W_OK | X_OK, AT_EACCESS) == 0;
        return out;
    }
    struct stat st;
    if (fstat(out.dir_.get(), &st) != 0)
        return out;
    out.device_ = st.st_dev;
    const int inner = FolderFlags | O_NOFOLLOW;
    out.files_ = openChecked(out.dir_.get(), "files", inner, out.device_, strict, access, &err);
    if (!out.files_ && (err != ENOENT || access == Access::Make))
        return out;
    out.info_ = openChecked(out.dir_.get(), "info", inner, out.device_, strict, access, &err);
    if (!out.info_ && (err != ENOENT || access == Access::Make))
        return out;
    out.usable_ = true;
    return out;
}

TrashFolder TrashFolder::openHome(const std::string &path, Access access) {
    if (access == Access::Make)
        makeParents(BytePath::parent(path));
    TrashFolder out = openIn(AT_FDCWD, path, path, BytePath::parent(path), 0, false, access);
    out.home_ = true;
    return out;
}

TrashFolder TrashFolder::openShared(const std::string &topDir, Access access) {
    UniqueFd top(open(topDir.c_str(), FolderFlags));
    struct stat topSt, sharedSt;
    if (!top || fstat(top.get(), &topSt) != 0)
        return {};
    // .Trash is shared by all users only when an administrator made it a sticky folder: in
    // any other folder (or through a link) someone else could swap our folder for theirs.
    UniqueFd shared(openat(top.get(), ".Trash", FolderFlags | O_NOFOLLOW));
    if (!shared || fstat(shared.get(), &sharedSt) != 0 || !S_ISDIR(sharedSt.st_mode) ||
        !(sharedSt.st_mode & S_ISVTX) || (sharedSt.st_uid != 0 && sharedSt.st_uid != getuid()) ||
        sharedSt.st_dev != topSt.st_dev)
        return {};
    return openIn(shared.get(), uidText(),
                  BytePath::join(BytePath::join(topDir, ".Trash"), uidText()), topDir, topSt.st_dev,
                  true, access);
}

TrashFolder TrashFolder::openOwn(const std::string &topDir, Access access) {
    UniqueFd top(open(topDir.c_str(), FolderFlags));
    struct stat topSt;
    if (!top || fstat(top.get(), &topSt) != 0)
        return {};
    const std::string name = ".Trash-" + uidText();
    return openIn(top.get(), name, BytePath::join(topDir, name), topDir, topSt.st_dev, true,
                  access);
}

TrashFolder TrashFolder::openVolume(const std::string &topDir, Access access) {
    TrashFolder shared = openShared(topDir, access);
    if (shared.usable())
        return shared;
    return openOwn(topDir, access);
}

} // namespace fileops
