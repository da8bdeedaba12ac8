// Job's checks that a moved file's source is still what was copied before it is deleted.
#include "fileops/job.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace fileops {

namespace {

// A file that changed while it was copied is copied again this many times in all; one still
// changing after that (a log being written) keeps its source, and the user is told.
constexpr int MaxMoveCopyRounds = 3;

// The same file with the same data: same inode, size, and modification and change times
// (a write moves both times; setting the times back still moves the change time).
bool sameVersion(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

} // namespace

// After a copy of the open source `in` that started from `st`: true when the source changed
// meanwhile and has rounds left, with `st` now its new state, so the caller copies it again.
bool Job::copyAgainAfterChange(int in, struct stat &st, int &rounds) {
    struct stat now;
    if (fstat(in, &now) != 0 || sameVersion(st, now) || ++rounds >= MaxMoveCopyRounds)
        return false;
    st = now;
    return true;
}

// Whether the source of a moved file, `name` in the open folder `folder`, may go: it is gone
// already, or still the version that was copied. A source that changed since stays, and counts as
// failed.
bool Job::stillAsCopied(int folder, const std::string &name, const PendingDelete &item) {
    if (!item.checkVersion)
        return true;
    struct stat now;
    if (fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
        sameVersion(item.version, now))
        return true;
    result_.message = "源文件在移动期间被修改，已保留：" + item.path;
    ++result_.itemsFailed;
    return false;
}

} // namespace fileops
