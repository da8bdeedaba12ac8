// Job's replace: the old item is set aside (trash, or a hidden name) and can be put back.
#include "core/bytepath.h"
#include "fileops/errortext.h"
#include "fileops/job.h"
#include "fileops/listeditem.h"
#include "fileops/partialfile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fileops {

namespace {

// Hidden names tried beside a replaced item before giving up; more taken ones mean someone
// replaced the same item that often without looking at what was kept.
constexpr int MaxHiddenNames = 1000;

// ".name.replaced" or ".name.replaced-N", the name cut (not inside a UTF-8 sequence) so the
// whole fits in `limit` bytes.
std::string hiddenName(const std::string &name, int number, std::size_t limit) {
    const std::string suffix = number == 1 ? ".replaced" : ".replaced-" + std::to_string(number);
    std::size_t keep = limit > suffix.size() + 1 ? limit - suffix.size() - 1 : 0;
    std::string stem = name;
    if (stem.size() > keep) {
        while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80)
            --keep;
        stem.resize(keep);
    }
    return "." + stem + suffix;
}

// The folder opened anew by `path` is the held one: the trash, which works by path, then
// acts on the item the job checked. 0 or ESTALE.
int stillTheFolder(int held, const std::string &path) {
    if (held == AT_FDCWD)
        return 0;
    UniqueFd fresh(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat a, b;
    if (!fresh || fstat(fresh.get(), &a) != 0 || fstat(held, &b) != 0 || !sameItem(a, b))
        return ESTALE;
    return 0;
}

} // namespace

int Job::swapIntoPlace(const std::string &temp, const std::string &target) {
    UniqueFd folder(open(BytePath::parent(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return errno;
    return swapIntoPlace(AT_FDCWD, temp, {folder.get(), BytePath::fileName(target), target});
}

// The old item goes to the trash of its volume under its own name, so the trash shows where
// it came from and restores it there; the new item then takes the free name without ever
// replacing anything. Should that fail, the old item comes back.
int Job::swapIntoPlace(int fromFolder, const std::string &from, const Target &target) {
    struct stat st;
    if (fstatat(fromFolder, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (fstatat(target.folder, target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? renameNoReplaceAt(fromFolder, from, target.folder, target.name)
                               : errno;
    ReplacedItem kept;
    bool inTrash = false;
    if (int err = setAside(target, &kept, &inTrash); err != 0)
        return err;
    const int err = renameNoReplaceAt(fromFolder, from, target.folder, target.name);
    if (err != 0) {
        if (putBackOne(kept) != 0 && !inTrash)
            result_.keptAside.push_back(kept.keptAt);
        return err;
    }
    replaced_.push_back(kept);
    if (!inTrash)
        result_.keptAside.push_back(kept.keptAt);
    return 0;
}

int Job::setAside(const Target &target, ReplacedItem *kept, bool *inTrash) {
    kept->place = target.path;
    const std::string folder = BytePath::parent(target.path);
    if (int err = stillTheFolder(target.folder, folder); err != 0)
        return err;
    TrashError error;
    if (trash_.moveToTrash(target.path, &kept->keptAt, &error,
                           target.folder == AT_FDCWD ? -1 : target.folder)) {
        *inTrash = true;
        return 0;
    }
    // No usable trash on this volume: a hidden name beside the item keeps it whole.
    *inTrash = false;
    const std::size_t limit = rulesFor(target.folder).nameMax;
    for (int number = 1; number <= MaxHiddenNames; ++number) {
        const std::string hidden = hiddenName(target.name, number, limit);
        const int err = renameNoReplaceAt(target.folder, target.name, target.folder, hidden);
        if (err == 0) {
            kept->keptAt = BytePath::join(folder, hidden);
            return 0;
        }
        if (err != EEXIST)
            return err;
    }
    return EEXIST;
}

// Only an item the job itself would have set aside is moved: a trashed one whose record
// names this place, or a hidden one beside it.
int Job::putBackOne(const ReplacedItem &item) {
    TrashedItem trashed;
    if (trash_.describe(item.keptAt, &trashed)) {
        if (trashed.originalPath != item.place)
            return EINVAL;
        TrashError error;
        if (trash_.restore(item.keptAt, &error))
            return 0;
        return error.errorNumber != 0 ? error.errorNumber : EIO;
    }
    if (BytePath::parent(item.keptAt) != BytePath::parent(item.place) ||
        trash_.contains(item.keptAt))
        return EINVAL;
    return renameNoReplace(item.keptAt, item.place);
}

void Job::putBackReplaced() {
    for (const ReplacedItem &item : spec_.putBack) {
        setCurrent(item.place);
        if (!attempt(item.place, "无法放回被替换的项目", true, [&] { return putBackOne(item); }))
            ++result_.itemsFailed;
    }
}

} // namespace fileops
