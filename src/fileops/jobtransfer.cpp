// Job's copy and move: trees copied item by item; moves by rename, or copy, sync, delete.
#include "core/bytepath.h"
#include "fileops/errortext.h"
#include "fileops/job.h"
#include "fileops/listeditem.h"
#include "fileops/partialfile.h"
#include "fileops/pathtext.h"
#include "fileops/treeremover.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace fileops {

namespace {

// A move across file systems deletes the sources of copied items in batches, after one
// sync that covers their copies: this many bytes or items per batch keep the syncs few
// while an interruption leaves little to copy twice.
constexpr std::uint64_t MoveBatchBytes = 256u << 20;
constexpr std::size_t MoveBatchItems = 4096;
// Numbered names tried for "保留两者" before giving up.
constexpr int MaxNumberedNames = 100000;

ItemInfo infoOf(const std::string &path, const struct stat &st) {
    ItemInfo info;
    info.path = path;
    info.isFolder = S_ISDIR(st.st_mode);
    info.size = info.isFolder ? 0 : std::uint64_t(st.st_size);
    info.mtimeSec = st.st_mtim.tv_sec;
    info.mtimeNsec = st.st_mtim.tv_nsec;
    return info;
}

std::string realPathOf(const std::string &path) {
    char *resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return BytePath::clean(path);
    std::string out(resolved);
    free(resolved);
    return out;
}

// Removes a half-made tree when the scope is left early (cancel, error), unless released.
class TreeGuard {
public:
    explicit TreeGuard(std::string path) : path_(std::move(path)) {}
    ~TreeGuard() {
        if (!path_.empty())
            removeTree(path_);
    }
    TreeGuard(const TreeGuard &) = delete;
    TreeGuard &operator=(const TreeGuard &) = delete;
    void release() { path_.clear(); }

private:
    std::string path_;
};

// A path that reaches `name` through its held folder, for steps that take paths: the
// folder's handle stands in for the path above it, so nothing there can be swapped.
std::string heldPath(int folder, const std::string &name) {
    return "/proc/self/fd/" + std::to_string(folder) + "/" + name;
}

// The target takes the other name `name` in its folder.
template <class T> void takeName(T &target, const std::string &name) {
    target.path = BytePath::join(BytePath::parent(target.path), name);
    target.name = name;
}

// Makes the folder `name` in `parent` and opens it, checked to be the folder just made:
// between the two someone may have put a link or a folder of theirs in its place. A file
// system without owners (FAT) gives every item its folder's owner. 0 or errno.
int makeFolderAt(int parent, const std::string &name, UniqueFd *made) {
    if (mkdirat(parent, name.c_str(), 0700) != 0)
        return errno;
    made->reset(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st, parentSt;
    if (!*made || fstat(made->get(), &st) != 0 || fstat(parent, &parentSt) != 0)
        return errno == ELOOP || errno == ENOTDIR ? ESTALE : errno;
    if (!S_ISDIR(st.st_mode) || (st.st_uid != geteuid() && st.st_uid != parentSt.st_uid)) {
        made->reset();
        return ESTALE;
    }
    return 0;
}

} // namespace

void Job::runTransfer() {
    const bool moving = spec_.operation == Operation::Move;
    for (std::size_t i = 0; i < spec_.sources.size(); ++i) {
        checkpoint();
        const std::string source = BytePath::clean(spec_.sources[i]);
        const bool explicitTarget = i < spec_.targetPaths.size();
        std::string target = explicitTarget
                                 ? BytePath::clean(spec_.targetPaths[i])
                                 : BytePath::join(spec_.targetFolder, BytePath::fileName(source));
        setCurrent(source);
        // The chosen target folder is opened by its path once; below it everything goes
        // through handles.
        UniqueFd targetFolder;
        if (!prepareFolder(BytePath::parent(target), explicitTarget, &targetFolder)) {
            countSkipped(source, true);
            continue;
        }
        const std::uint64_t before = troubles();
        transferTop(source, {targetFolder.get(), BytePath::fileName(target), target}, moving);
        countTopItem(before);
    }
}

void Job::transferTop(const std::string &source, const Target &target, bool moving) {
    // The chosen item's folder is opened by its path (links in it lead where the user went);
    // below it everything goes through handles.
    UniqueFd folder;
    const std::string name = BytePath::fileName(source);
    struct stat st;
    if (!attempt(source, "无法读取", false, [&] {
            folder.reset(
                open(BytePath::parent(source).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!folder)
                return errno;
            return fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
        })) {
        countSkipped(source, true);
        return;
    }
    const Source held{folder.get(), name, source};
    if (S_ISDIR(st.st_mode) &&
        BytePath::isSameOrInside(realPathOf(BytePath::parent(target.path)), realPathOf(source))) {
        refuse(ErrorKind::IntoItself, source,
               moving ? "不能将文件夹移动到它自身或其子文件夹中"
                      : "不能将文件夹复制到它自身或其子文件夹中");
        countSkipped(source, true);
        return;
    }
    struct stat folderSt;
    if (moving && fstat(target.folder, &folderSt) == 0 && folderSt.st_dev == st.st_dev)
        moveByRename(held, target, st, true);
    else
        copyItem(held, target, st, true, moving);
}

std::string Job::freeName(const std::string &target, bool isFolder) {
    return BytePath::join(BytePath::parent(target), freeNameIn(AT_FDCWD, target, isFolder));
}

std::string Job::freeNameIn(int folder, const std::string &target, bool isFolder) {
    // With AT_FDCWD the candidates are paths beside `target`.
    const std::string prefix = folder == AT_FDCWD ? BytePath::parent(target) : std::string();
    const std::string name = BytePath::fileName(target);
    for (int number = 2; number < MaxNumberedNames; ++number) {
        std::string candidate = numberedName(name, number, isFolder);
        const std::string at = prefix.empty() ? candidate : BytePath::join(prefix, candidate);
        struct stat st;
        if (fstatat(folder, at.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            return candidate;
    }
    return name;
}

Job::Resolution Job::resolveConflict(const std::string &source, const struct stat &sourceSt,
                                     const std::string &target, const struct stat &targetSt,
                                     const std::string &keepBothName) {
    const bool folders = S_ISDIR(sourceSt.st_mode) && S_ISDIR(targetSt.st_mode);
    switch (spec_.conflicts) {
    case ConflictPolicy::Refuse:
        result_.message = "目标位置已有同名项目：" + target;
        return Resolution::Refused;
    case ConflictPolicy::Skip:
        return Resolution::Skip;
    case ConflictPolicy::KeepBoth:
        return Resolution::KeepBoth;
    case ConflictPolicy::Ask:
        break;
    }
    const std::optional<ConflictChoice> &forAll = folders ? folderChoiceForAll_ : fileChoiceForAll_;
    ConflictChoice choice;
    if (forAll) {
        choice = *forAll;
    } else {
        ConflictQuestion question;
        question.source = infoOf(source, sourceSt);
        question.target = infoOf(target, targetSt);
        question.canMerge = folders;
        question.keepBothName = keepBothName;
        ConflictAnswer answer = askConflict(question);
        choice = answer.choice;
        if (answer.applyToAll)
            chooseForAll(choice);
    }
    switch (choice) {
    case ConflictChoice::Replace:
        return Resolution::Replace;
    case ConflictChoice::Skip:
        return Resolution::Skip;
    case ConflictChoice::Merge:
        if (folders)
            return Resolution::Merge;
        [[fallthrough]];
    case ConflictChoice::KeepBoth:
        return Resolution::KeepBoth;
    case ConflictChoice::Cancel:
        break;
    }
    throw JobStopped{JobOutcome::Cancelled, {}};
}

// One tick covers every later clash of the job, folders and files alike. "合并" has no
// meaning for a file, and the merge question promises that clashing files are asked about,
// so it leaves the files' answer open.
void Job::chooseForAll(ConflictChoice choice) {
    if (!folderChoiceForAll_)
        folderChoiceForAll_ = choice;
    if (choice != ConflictChoice::Merge)
        fileChoiceForAll_ = choice;
}

void Job::copyItem(const Source &item, Target target, const struct stat &st, bool recordHere,
                   bool moving) {
    const std::string &source = item.path;
    checkpoint();
    setCurrent(source);
    if (!checkName(source, target)) {
        countSkipped(source, true);
        return;
    }
    bool replace = false, merge = false;
    struct stat targetSt;
    if (fstatat(target.folder, target.name.c_str(), &targetSt, AT_SYMLINK_NOFOLLOW) == 0) {
        const bool folder = S_ISDIR(st.st_mode);
        if (sameItem(st, targetSt)) {
            if (moving) {
                refuse(ErrorKind::SameItem, source, "源和目标是同一个项目");
                countSkipped(source, true);
                return;
            }
            // A copy onto itself (pasting into the item's own folder) becomes a numbered copy.
            takeName(target, freeNameIn(target.folder, target.name, folder));
        } else {
            switch (resolveConflict(source, st, target.path, targetSt,
                                    freeNameIn(target.folder, target.name, folder))) {
            case Resolution::Skip:
                countSkipped(source, false);
                return;
            case Resolution::Refused:
                countSkipped(source, true);
                return;
            case Resolution::Replace:
                replace = true;
                break;
            case Resolution::Merge:
                merge = true;
                break;
            case Resolution::KeepBoth:
                takeName(target, freeNameIn(target.folder, target.name, folder));
                break;
            case Resolution::Proceed:
                break;
            }
        }
    }
    bool made;
    if (S_ISDIR(st.st_mode))
        made = copyFolder(item, target, st, replace, merge, moving) && !merge;
    else if (S_ISREG(st.st_mode))
        made = copyFile(item, target, st, replace, moving);
    else if (S_ISLNK(st.st_mode))
        made = copyLink(item, target, st, replace, moving);
    else
        made = copySpecial(item, target, st, replace, moving);
    if (made && recordHere)
        recordMade(source, target.path);
}

bool Job::copyFile(const Source &item, const Target &target, const struct stat &listed,
                   bool replace, bool moving) {
    const std::string &source = item.path;
    int rounds = 0; // copies of a moved file that changed while it was copied
    for (;;) {
        // Opened anew on every try, so a retry copies the source as it is now (a mode the
        // user just fixed, a size that changed).
        UniqueFd in;
        struct stat st;
        if (!openSource(item, O_RDONLY, listed, &in, &st))
            return false;
        const std::uint64_t size = std::uint64_t(st.st_size);
        PartialFile out;
        if (!attempt(target.path, "无法写入", true,
                     [&] { return out.openIn(target.folder, 0600); })) {
            countSkipped(source, true);
            return false;
        }
        std::uint64_t copied = 0;
        FileCopier::Failure failure;
        int err = 0;
        bool writing = true;
        if (copier_.copyData(
                in.get(), out.fd(), st,
                [&](std::uint64_t bytes) {
                    copied += bytes;
                    addBytes(bytes);
                },
                &failure)) {
            if (moving && copyAgainAfterChange(in.get(), st, rounds)) {
                out.discard();
                takeBackBytes(copied);
                continue;
            }
            copyMetadata(in.get(), out.fd(), st, copyNeedsOwnerChange(st, target.folder));
            if (replace) {
                std::string temp;
                err = out.linkAsTemporary(&temp);
                if (err == 0) {
                    err = swapIntoPlace(target.folder, temp, target);
                    if (err != 0)
                        unlinkat(target.folder, temp.c_str(), 0);
                }
            } else {
                err = out.linkAt(target.name);
            }
        } else {
            err = failure.errorNumber;
            writing = failure.writing;
        }
        if (err == 0) {
            addDone(1, size > copied ? size - copied : 0);
            if (moving)
                queueSourceDelete(item, false, size, &st);
            return true;
        }
        out.discard();
        takeBackBytes(copied);
        if (!retryAfter(writing ? target.path : source, writing ? "无法写入" : "无法读取", err,
                        writing)) {
            countSkipped(source, true);
            return false;
        }
    }
}

bool Job::openSource(const Source &source, int flags, const struct stat &listed, UniqueFd *fd,
                     struct stat *now) {
    int opened = 0;
    const bool folder = (flags & O_DIRECTORY) != 0;
    if (!attempt(source.path, folder ? "无法读取文件夹" : "无法读取", false, [&] {
            opened = openListed(source.folder, source.name, flags, listed, fd, now);
            return opened == ItemReplaced ? 0 : opened;
        })) {
        countSkipped(source.path, true);
        return false;
    }
    if (opened != ItemReplaced)
        return true;
    // Someone put another item (a link, say) in its place after it was listed: copying that
    // could hand out what its owner may not read.
    result_.message = "已跳过 " + source.path + "：复制时它被替换了";
    addDone(1, S_ISREG(listed.st_mode) ? std::uint64_t(listed.st_size) : 0);
    ++result_.itemsFailed;
    return false;
}

std::vector<std::string> Job::listFolder(int folder, const std::string &path, bool *ok) {
    std::vector<std::string> names;
    *ok = attempt(path, "无法读取文件夹", false, [&] {
        names = readNames(folder, ok);
        return *ok ? 0 : errno;
    });
    return names;
}

bool Job::openMergeTarget(const Target &target, UniqueFd *fd) {
    if (attempt(target.path, "无法打开目标文件夹", true, [&] {
            fd->reset(openat(target.folder, target.name.c_str(),
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (*fd)
                return 0;
            // A link (or file) put in the folder's place is never followed.
            return errno == ELOOP || errno == ENOTDIR ? ESTALE : errno;
        }))
        return true;
    ++result_.itemsFailed;
    return false;
}

bool Job::copyFolder(const Source &item, const Target &target, const struct stat &listedSt,
                     bool replace, bool merge, bool moving) {
    const std::string &source = item.path;
    // Held while its items are copied: they are opened through it, never by path.
    UniqueFd in;
    struct stat st;
    if (!openSource(item, O_RDONLY | O_DIRECTORY, listedSt, &in, &st))
        return false;
    // The folder written into is held the same way: its items are made through it.
    UniqueFd out;
    std::string made = target.name;
    if (merge) {
        if (!openMergeTarget(target, &out))
            return false;
    } else {
        if (replace)
            made = temporaryName();
        // Owner-only until the contents are in; the real mode comes last, so read-only
        // folders copy too.
        if (!attempt(target.path, "无法创建文件夹", true,
                     [&] { return makeFolderAt(target.folder, made, &out); })) {
            countSkipped(source, true);
            return false;
        }
    }
    TreeGuard guard(replace ? heldPath(target.folder, made) : std::string());
    addDone(1, 0);
    bool listed = false;
    const std::vector<std::string> names = listFolder(in.get(), source, &listed);
    if (!listed) {
        ++result_.itemsFailed;
        if (!merge && !replace)
            unlinkat(target.folder, made.c_str(), AT_REMOVEDIR);
        return false;
    }
    for (const std::string &name : names) {
        checkpoint();
        const Source child{in.get(), name, BytePath::join(source, name)};
        struct stat childSt;
        if (!attempt(child.path, "无法读取", false, [&] {
                return fstatat(in.get(), name.c_str(), &childSt, AT_SYMLINK_NOFOLLOW) == 0 ? 0
                                                                                           : errno;
            })) {
            ++result_.itemsFailed;
            continue;
        }
        copyItem(child, {out.get(), name, BytePath::join(target.path, name)}, childSt, merge,
                 moving);
    }
    if (!merge)
        copyMetadata(in.get(), out.get(), st);
    if (replace) {
        for (int err; (err = swapIntoPlace(target.folder, made, target)) != 0;) {
            if (!retryAfter(target.path, "无法替换", err, true)) {
                ++result_.itemsFailed;
                return false;
            }
        }
        guard.release();
    }
    if (moving)
        queueSourceDelete(item, true, 0);
    return true;
}

bool Job::copyLink(const Source &item, const Target &target, const struct stat &listed,
                   bool replace, bool moving) {
    const std::string &source = item.path;
    // The link itself, opened without following it, is what gets read.
    UniqueFd link;
    struct stat st;
    if (!openSource(item, O_PATH, listed, &link, &st))
        return false;
    std::string linkTarget;
    if (!attempt(source, "无法读取", false, [&] {
            std::string buffer(std::size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
            ssize_t n = readlinkat(link.get(), "", buffer.data(), buffer.size());
            if (n < 0)
                return errno;
            linkTarget.assign(buffer.data(), std::size_t(n));
            return 0;
        })) {
        countSkipped(source, true);
        return false;
    }
    const std::string at = replace ? temporaryName() : target.name;
    if (!attempt(target.path, "无法创建链接", true, [&] {
            return symlinkat(linkTarget.c_str(), target.folder, at.c_str()) == 0 ? 0 : errno;
        })) {
        countSkipped(source, true);
        return false;
    }
    copyLinkMetadata(heldPath(target.folder, at).c_str(), st);
    if (replace && !placeReplacement(at, target, source))
        return false;
    finishCopiedItem(item, moving);
    return true;
}

bool Job::copySpecial(const Source &item, const Target &target, const struct stat &st, bool replace,
                      bool moving) {
    const std::string &source = item.path;
    if (S_ISSOCK(st.st_mode)) {
        // A socket belongs to the program listening on it; a copy would be meaningless.
        result_.message = "已跳过套接字：" + source;
        countSkipped(source, false);
        return false;
    }
    const std::string at = replace ? temporaryName() : target.name;
    if (mknodat(target.folder, at.c_str(), st.st_mode, st.st_rdev) != 0) {
        int err = errno;
        if (err == EPERM) {
            // Only an administrator may make device files; skipping is all a user can do.
            result_.message = "无法创建设备文件，已跳过：" + source;
            countSkipped(source, false);
            return false;
        }
        if (!retryAfter(target.path, "无法创建", err, true)) {
            countSkipped(source, true);
            return false;
        }
        return copySpecial(item, target, st, replace, moving);
    }
    // Owner, mode and times go through a handle on the node, checked to be the one just made.
    UniqueFd node(openat(target.folder, at.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat made;
    if (node && fstat(node.get(), &made) == 0 && (made.st_mode & S_IFMT) == (st.st_mode & S_IFMT) &&
        made.st_rdev == st.st_rdev && made.st_uid == geteuid())
        copyNodeMetadata(node.get(), st);
    if (replace && !placeReplacement(at, target, source))
        return false;
    finishCopiedItem(item, moving);
    return true;
}

// Swaps a complete replacement over its target, asking again while the user says retry; when
// the user gives up the replacement is removed, the old target stays and the source counts as
// skipped.
bool Job::placeReplacement(const std::string &temp, const Target &target,
                           const std::string &source) {
    for (int err; (err = swapIntoPlace(target.folder, temp, target)) != 0;) {
        if (!retryAfter(target.path, "无法替换", err, true)) {
            unlinkat(target.folder, temp.c_str(), 0);
            countSkipped(source, true);
            return false;
        }
    }
    return true;
}

// A link or special file is done as one item; a moved one's source goes with the next sync.
void Job::finishCopiedItem(const Source &source, bool moving) {
    addDone(1, 0);
    if (moving)
        queueSourceDelete(source, false, 0);
}

void Job::moveByRename(const Source &item, Target target, const struct stat &st, bool recordHere) {
    const std::string &source = item.path;
    checkpoint();
    setCurrent(source);
    if (!checkName(source, target)) {
        countSkipped(source, true);
        return;
    }
    for (;;) {
        int err = renameNoReplaceAt(item.folder, item.name, target.folder, target.name);
        if (err == 0) {
            addDone(1, 0);
            if (recordHere)
                recordMade(source, target.path);
            return;
        }
        if (err == EEXIST || err == ENOTEMPTY) {
            struct stat targetSt;
            if (fstatat(target.folder, target.name.c_str(), &targetSt, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // gone meanwhile
            if (sameItem(st, targetSt)) {
                refuse(ErrorKind::SameItem, source, "源和目标是同一个项目");
                countSkipped(source, true);
                return;
            }
            const bool isFolder = S_ISDIR(st.st_mode);
            Resolution resolution =
                resolveConflict(source, st, target.path, targetSt,
                                freeNameIn(target.folder, target.name, isFolder));
            if (resolution == Resolution::Skip || resolution == Resolution::Refused) {
                countSkipped(source, resolution == Resolution::Refused);
                return;
            }
            if (resolution == Resolution::KeepBoth) {
                takeName(target, freeNameIn(target.folder, target.name, isFolder));
                continue;
            }
            if (resolution == Resolution::Proceed)
                continue;
            if (resolution == Resolution::Merge) {
                UniqueFd folder, into;
                struct stat now;
                if (!openSource(item, O_RDONLY | O_DIRECTORY, st, &folder, &now) ||
                    !openMergeTarget(target, &into))
                    return;
                bool listed = false;
                for (const std::string &name : listFolder(folder.get(), source, &listed)) {
                    struct stat childSt;
                    if (fstatat(folder.get(), name.c_str(), &childSt, AT_SYMLINK_NOFOLLOW) == 0)
                        moveByRename({folder.get(), name, BytePath::join(source, name)},
                                     {into.get(), name, BytePath::join(target.path, name)}, childSt,
                                     true);
                }
                // Stays when something in it was skipped.
                unlinkat(item.folder, item.name.c_str(), AT_REMOVEDIR);
                addDone(1, 0);
                return;
            }
            err = swapIntoPlace(item.folder, item.name, target);
            if (err == 0) {
                addDone(1, 0);
                if (recordHere)
                    recordMade(source, target.path);
                return;
            }
        }
        if (err == EXDEV) {
            copyItem(item, target, st, recordHere, true);
            return;
        }
        if (!retryAfter(source, "无法移动", err, false)) {
            countSkipped(source, true);
            return;
        }
    }
}

void Job::queueSourceDelete(const Source &source, bool folder, std::uint64_t bytes,
                            const struct stat *copiedVersion) {
    // The folder it was listed in is remembered by identity, not trusted by path: by the time
    // of the delete someone may have put a link in the path's place.
    struct stat in;
    if (fstat(source.folder, &in) != 0)
        in = {};
    PendingDelete item{source.path, folder, copiedVersion != nullptr, {}, in.st_dev, in.st_ino};
    if (copiedVersion)
        item.version = *copiedVersion;
    pending_.push_back(std::move(item));
    pendingBytes_ += bytes;
    if (pendingBytes_ >= MoveBatchBytes || pending_.size() >= MoveBatchItems)
        flushSourceDeletes(true);
}

void Job::flushSourceDeletes(bool askOnError) {
    if (pending_.empty())
        return;
    std::vector<PendingDelete> batch;
    batch.swap(pending_);
    pendingBytes_ = 0;
    // The copies must be on the disk before their sources go.
    if (!syncTargets(askOnError))
        return;
    // Items of one folder come one after another: its handle serves them all.
    std::string folderPath;
    UniqueFd folder;
    int openError = 0;
    for (const PendingDelete &item : batch) {
        const std::string parent = BytePath::parent(item.path);
        if (parent != folderPath || !folder) {
            folderPath = parent;
            folder.reset(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            openError = folder ? 0 : errno;
        }
        struct stat st;
        if (openError == ENOENT)
            continue; // gone with its folder
        if (!folder || fstat(folder.get(), &st) != 0 || st.st_dev != item.inDevice ||
            st.st_ino != item.inFolder) {
            result_.message = "未删除源项目 " + item.path + "：它所在的文件夹已被替换";
            ++result_.itemsFailed;
            continue;
        }
        const std::string name = BytePath::fileName(item.path);
        if (!stillAsCopied(folder.get(), name, item))
            continue;
        if (unlinkat(folder.get(), name.c_str(), item.folder ? AT_REMOVEDIR : 0) == 0 ||
            errno == ENOENT || (item.folder && (errno == ENOTEMPTY || errno == EEXIST)))
            continue;
        result_.message = errorMessage("无法删除源项目", errno);
        ++result_.itemsFailed;
    }
}

bool Job::syncTargets(bool askOnError) {
    for (auto &[device, fd] : syncTargets_) {
        (void)device;
        if (askOnError) {
            if (!attempt(spec_.targetFolder, "无法写入磁盘", true,
                         [&] { return syncfs(fd.get()) == 0 ? 0 : errno; }))
                return false;
        } else if (syncfs(fd.get()) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace fileops
