// ItemStamp: a walk of an item's tree summing sizes and keeping the newest time.
#include "fileops/itemstamp.h"

#include "core/bytepath.h"
#include "fileops/listeditem.h"
#include "search/direnumerator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace fileops {

namespace {

// Deeper trees than this are not walked further; no person's copy goes this deep, and the
// limit keeps a hostile tree from exhausting the stack.
constexpr int MaxDepth = 256;

void add(ItemStamp &stamp, const struct stat &st) {
    ++stamp.items;
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))
        stamp.bytes += std::uint64_t(st.st_size);
    const bool newer = st.st_mtim.tv_sec != stamp.newestSec ? st.st_mtim.tv_sec > stamp.newestSec
                                                            : st.st_mtim.tv_nsec > stamp.newestNsec;
    if (stamp.items == 1 || newer) {
        stamp.newestSec = st.st_mtim.tv_sec;
        stamp.newestNsec = st.st_mtim.tv_nsec;
    }
}

void walk(int folder, const std::string &name, int depth, ItemStamp &stamp) {
    struct stat st;
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    add(stamp, st);
    if (!S_ISDIR(st.st_mode) || depth >= MaxDepth)
        return;
    UniqueFd dir;
    struct stat now;
    if (openListed(folder, name, O_RDONLY | O_DIRECTORY, st, &dir, &now) != 0)
        return;
    TDirEnumerator reader;
    if (!reader.ReadFrom(dir.get()))
        return;
    std::vector<std::string> names;
    reader.ForEach([&](const TDirEnumerator::Entry &entry) {
        names.emplace_back(entry.Name);
        return true;
    });
    for (const std::string &child : names)
        walk(dir.get(), child, depth + 1, stamp);
}

} // namespace

ItemStamp ItemStamp::of(const std::string &path) {
    ItemStamp stamp;
    UniqueFd parent(open(BytePath::parent(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent)
        return stamp;
    walk(parent.get(), BytePath::fileName(path), 0, stamp);
    stamp.exists = stamp.items > 0;
    return stamp;
}

} // namespace fileops
