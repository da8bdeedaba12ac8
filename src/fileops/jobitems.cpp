// Job's single-step operations: delete, trash, restore, rename, link and new items.
#include "core/bytepath.h"
#include "core/kezstr.h"
#include "fileops/errortext.h"
#include "fileops/job.h"
#include "fileops/listeditem.h"
#include "fileops/partialfile.h"
#include "fileops/pathtext.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileops {

namespace {
// Numbered names tried for a new item before giving up ("新建文件夹 (2)", ...).
constexpr int MaxNewItemNames = 10000;
// How often deleteTree looks again at a name that another item took while it was being
// deleted: ordinary churn settles in one or two looks; someone swapping items on purpose
// must not keep the job going round.
constexpr int MaxDeleteLooks = 16;

// Refuses names that would not name exactly one item in the folder: empty, ".", "..", anything
// with a '/', or an embedded NUL that c_str() would silently cut short. For example, "a/b" would
// reach into a subfolder and is refused.
bool validName(const std::string &name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The list's own text for a taken name, so every way of renaming says the same.
std::string nameTakenText(const std::string &name) {
    // Only the first "%s" is replaced. A text without one is returned unchanged.
    std::string text = kezstr(KezStr::NameTaken);
    if (const auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, name);
    return text;
}

} // namespace

// Each source either holds its trash entry, and goes with its .trashinfo, or is deleted as an
// ordinary tree.
void Job::runDelete() {
    for (const std::string &raw : spec_.sources) {
        checkpoint();
        // The trouble count from before the item is handed to countTopItem so it can compare it
        // with the count after this item.
        const std::uint64_t before = troubles();
        const std::string path = BytePath::clean(raw);
        TrashedItem trashed;
        if (trash_.describe(path, &trashed))
            eraseTrashed(path);
        else
            deleteChosen(path);
        countTopItem(before);
    }
}

// A trashed item goes with its .trashinfo, or the trash would list an entry for nothing.
void Job::eraseTrashed(const std::string &path) {
    setCurrent(path);
    // The erase is repeated for as long as retryAfter answers yes. An error without a number is
    // asked about as EIO, so the question always carries a real errno.
    for (;;) {
        TrashError error;
        if (trash_.erase(path, &error)) {
            addDone(1, 0);
            return;
        }
        if (!retryAfter(path, "无法彻底删除", error.errorNumber ? error.errorNumber : EIO, true)) {
            countSkipped(path, true);
            return;
        }
    }
}

// The chosen item's folder is opened by its path; below it everything goes through handles.
void Job::deleteChosen(const std::string &path) {
    UniqueFd folder;
    if (!attempt(path, "无法删除", true, [&] {
            // The lambda returns 0 for success or the errno. ENOENT is returned as 0, which leaves
            // `folder` empty; that case is handled just below.
            folder.reset(open(BytePath::parent(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            return folder || errno == ENOENT ? 0 : errno;
        })) {
        countSkipped(path, true);
        return;
    }
    if (!folder) { // already gone with its folder: what was asked is true
        addDone(1, 0);
        return;
    }
    // From here on every step works relative to the parent's handle, not by path.
    deleteTree(folder.get(), BytePath::fileName(path), path);
}

// Removes `name` of the open folder `folder`. A folder is opened without following links,
// checked to be the one just looked at, emptied through its handle and removed relative to
// `folder`: nothing put in its place or above it can lead the delete elsewhere.
void Job::deleteTree(int folder, const std::string &name, const std::string &path) {
    // Each pass stats the name afresh. A helper returning false means the name now holds another
    // kind of item, so the loop looks again, up to MaxDeleteLooks passes.
    for (int look = 1;; ++look) {
        checkpoint();
        setCurrent(path);
        struct stat st;
        if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) { // already gone: what was asked is true
                addDone(1, 0);
                return;
            }
            // Any stat error other than ENOENT is put to the user. On retry, `continue` stats the
            // same name again.
            if (!retryAfter(path, "无法删除", errno, true)) {
                countSkipped(path, true);
                return;
            }
            continue;
        }
        // The stat taken here is passed on, so each helper can tell whether the item changed after
        // it was looked at.
        if (S_ISDIR(st.st_mode) ? deleteFolder(folder, name, path, st)
                                : deleteFile(folder, name, path, st))
            return;
        // On the 16th pass that found a replaced item, the name is given up as skipped rather than
        // looked at again.
        if (look == MaxDeleteLooks) {
            result_.message = "无法删除 " + path + "：它一再被替换";
            countSkipped(path, true);
            return;
        }
    }
}

// Returns true when the name is finished with (deleted, already gone, or skipped). Returns false
// only when unlinkat found a folder in its place.
bool Job::deleteFile(int folder, const std::string &name, const std::string &path,
                     const struct stat &st) {
    int err = 0;
    if (!attempt(path, "无法删除", true, [&] {
            // unlinkat without AT_REMOVEDIR only removes non-folders. ENOENT counts as done.
            err = unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT ? 0 : errno;
            // EISDIR is hidden from attempt so no question is asked; the caller stats again and
            // takes the folder path instead.
            return err == EISDIR ? 0 : err;
        })) {
        countSkipped(path, true);
        return true;
    }
    if (err == EISDIR) // a folder took its name
        return false;
    // The byte count comes from the stat taken before the delete. Only regular files add bytes.
    addDone(1, S_ISREG(st.st_mode) ? std::uint64_t(st.st_size) : 0);
    return true;
}

// Like deleteFile, returns false only when the name no longer holds the folder that was statted,
// so deleteTree looks again.
bool Job::deleteFolder(int folder, const std::string &name, const std::string &path,
                       const struct stat &st) {
    UniqueFd dir;
    struct stat now;
    int opened = 0;
    if (!attempt(path, "无法删除", true, [&] {
            // openListed's result is either ItemReplaced or an error number. ItemReplaced is
            // passed to attempt as success, so it raises no question.
            opened = openListed(folder, name, O_RDONLY | O_DIRECTORY, st, &dir, &now);
            return opened == ItemReplaced ? 0 : opened;
        })) {
        countSkipped(path, true);
        return true;
    }
    if (opened == ItemReplaced)
        return false;
    bool listed = false;
    // Children are removed through the folder's own handle, each with its full path for display
    // and messages.
    for (const std::string &child : listFolder(dir.get(), path, &listed))
        deleteTree(dir.get(), child, BytePath::join(path, child));
    // Without a full listing the folder cannot be known to be empty. It is left in place and
    // counted as one failure.
    if (!listed) {
        ++result_.itemsFailed;
        return true;
    }
    // Removal goes relative to the parent handle. A child that failed above leaves the folder
    // non-empty, and that error goes through attempt here.
    if (attempt(path, "无法删除", true, [&] {
            return unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT ? 0 : errno;
        }))
        addDone(1, 0);
    else
        ++result_.itemsFailed;
    return true;
}

// Each source is tried once more only on a Retry answer. A volume without trash never raises a
// question.
void Job::runTrash() {
    for (const std::string &raw : spec_.sources) {
        checkpoint();
        const std::string source = BytePath::clean(raw);
        setCurrent(source);
        std::string trashed;
        TrashError error;
        for (;;) {
            if (trash_.moveToTrash(source, &trashed, &error)) {
                // The item's new place inside the trash is what gets recorded as made.
                recordMade(source, trashed);
                addDone(1, 0);
                ++result_.itemsDone;
                break;
            }
            // No trash to retry into: the item is handed back for the caller to ask about.
            if (error.noTrash) {
                result_.untrashable.push_back(source);
                result_.message = error.message;
                ++result_.itemsFailed;
                addDone(1, 0);
                break;
            }
            ErrorQuestion question;
            question.kind =
                error.errorNumber ? errorKindOf(error.errorNumber, false) : ErrorKind::Io;
            question.path = source;
            question.errorNumber = error.errorNumber;
            question.message = error.message;
            question.canRetry = error.errorNumber != 0;
            result_.message = error.message;
            // Any answer but Retry ends the item as failed. So does Retry on a question that could
            // not be retried.
            if (askError(question).choice != ErrorChoice::Retry || !question.canRetry) {
                ++result_.itemsFailed;
                addDone(1, 0);
                break;
            }
        }
    }
}

// Each trashed item goes back to its recorded place, or into targetFolder when one is given. An
// occupied destination is never overwritten.
void Job::runRestore() {
    for (const std::string &trashed : spec_.sources) {
        checkpoint();
        setCurrent(trashed);
        TrashedItem item;
        // A path the trash does not describe is refused as SourceMissing, not asked about.
        if (!trash_.describe(trashed, &item)) {
            refuse(ErrorKind::SourceMissing, trashed, "该项目不在回收站中");
            ++result_.itemsFailed;
            addDone(1, 0);
            continue;
        }
        std::string destination = restoreDestination(trashed, item);
        // With a target folder the item goes to a chosen place (restoreTo); otherwise it goes to
        // its recorded place (restore).
        bool elsewhere = !spec_.targetFolder.empty();
        for (;;) {
            TrashError error;
            const bool restored = elsewhere ? trash_.restoreTo(trashed, destination, &error)
                                            : trash_.restore(trashed, &error);
            if (restored) {
                prepareFolder(BytePath::parent(destination), false);
                recordMade(trashed, destination);
                ++result_.itemsDone;
                break;
            }
            // A taken place is never replaced: the user may retry (after moving the other
            // item away) or give the restored item a free name beside it.
            ErrorQuestion question;
            // A taken place is asked about as Io, with renaming offered. Other errors are classed
            // by errorKindOf.
            question.kind =
                error.errorNumber == EEXIST ? ErrorKind::Io : errorKindOf(error.errorNumber, true);
            question.path = destination;
            question.errorNumber = error.errorNumber;
            question.message = error.message;
            question.canRetry = error.errorNumber != 0;
            if (error.errorNumber == EEXIST) {
                struct stat st;
                // The free name is numbered the way a folder's name would be only if the trashed
                // item itself is a folder.
                const bool folder = lstat(trashed.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
                question.canRename = true;
                question.suggestedName = BytePath::fileName(freeName(destination, folder));
            }
            result_.message = error.message;
            const ErrorAnswer answer = askError(question);
            // A valid new name keeps the same folder. Setting `elsewhere` makes the next try use
            // restoreTo even without a target folder.
            if (answer.choice == ErrorChoice::Rename && question.canRename &&
                validName(answer.newName)) {
                destination = BytePath::join(BytePath::parent(destination), answer.newName);
                elsewhere = true;
            } else if (answer.choice != ErrorChoice::Retry || !question.canRetry) {
                ++result_.itemsFailed;
                break;
            }
        }
        // Progress advances once per item, whether it was restored or failed.
        addDone(1, 0);
    }
}

// The original place, or with a target folder the original name inside it. An item whose
// recorded place is refused keeps its name in the trash: the recorded name is not trusted.
std::string Job::restoreDestination(const std::string &trashed, const TrashedItem &item) const {
    // With no target folder, the recorded original path is returned unchanged.
    if (spec_.targetFolder.empty())
        return item.originalPath;
    // With a refused path the name is left empty, which validName rejects. So do recorded names
    // such as "..". Example: trashed ".../files/a.2.txt" with target "/mnt/x" becomes
    // "/mnt/x/a.2.txt".
    std::string name = item.pathRefused ? std::string() : BytePath::fileName(item.originalPath);
    if (!validName(name))
        name = BytePath::fileName(BytePath::clean(trashed));
    return BytePath::join(BytePath::clean(spec_.targetFolder), name);
}

// Only the first source and the first target path are used. The target is either an explicit path
// or `spec_.name` beside the source.
void Job::runRename() {
    if (spec_.sources.empty())
        return;
    const std::string source = BytePath::clean(spec_.sources.front());
    std::string target = spec_.targetPaths.empty()
                             ? BytePath::join(BytePath::parent(source), spec_.name)
                             : BytePath::clean(spec_.targetPaths.front());
    setCurrent(source);
    // Only a name built from spec_.name is checked here. An explicit target path is only cleaned.
    if (spec_.targetPaths.empty() && !validName(spec_.name)) {
        refuse(ErrorKind::InvalidName, source, "名称无效：" + spec_.name);
        ++result_.itemsFailed;
        return;
    }
    // Renaming an item to its own path changes nothing and counts as done.
    if (target == source) {
        addDone(1, 0);
        return;
    }
    if (!prepareFolder(BytePath::parent(target), false) || !checkName(source, target)) {
        ++result_.itemsFailed;
        return;
    }
    for (;;) {
        checkpoint();
        // renameNoReplace returns 0 or an errno. It never overwrites, so EEXIST is reported
        // instead of losing the other item.
        int err = renameNoReplace(source, target);
        if (err == 0) {
            recordMade(source, target);
            addDone(1, 0);
            return;
        }
        // Rename never replaces: a taken name is an error the user may answer with another.
        ErrorQuestion question;
        question.kind = errorKindOf(err, true);
        question.path = source;
        question.errorNumber = err;
        question.message = err == EEXIST ? nameTakenText(BytePath::fileName(target))
                                         : errorMessage("无法重命名", err);
        // Another name is offered for a taken name, one that is too long, or one the file system
        // rejects (EINVAL).
        question.canRename = err == EEXIST || err == ENAMETOOLONG || err == EINVAL;
        question.canSkipAll = false;
        if (err == EEXIST) {
            struct stat st;
            const bool folder = lstat(source.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            // The suggestion is made for the target's place, numbered as a folder's name when the
            // source is a folder.
            question.suggestedName = freeNameIn(AT_FDCWD, target, folder);
        }
        result_.message = question.message;
        ErrorAnswer answer = askError(question);
        // A valid new name stays in the same folder and is tried on the next pass. Retry tries the
        // same target again.
        if (answer.choice == ErrorChoice::Rename && validName(answer.newName)) {
            target = BytePath::join(BytePath::parent(target), answer.newName);
        } else if (answer.choice == ErrorChoice::Skip || answer.choice == ErrorChoice::SkipAll) {
            // The user chose to leave the item as it is: skipped, not failed.
            ++result_.itemsSkipped;
            return;
        } else if (answer.choice != ErrorChoice::Retry) {
            ++result_.itemsFailed;
            return;
        }
    }
}

// The target folder is prepared once. If that fails, the job returns without counting any item.
void Job::runLink() {
    if (!prepareFolder(spec_.targetFolder, false))
        return;
    for (const std::string &raw : spec_.sources) {
        checkpoint();
        const std::string source = BytePath::clean(raw);
        // The link takes the source's own name inside the target folder.
        std::string target = BytePath::join(spec_.targetFolder, BytePath::fileName(source));
        setCurrent(source);
        if (!checkName(source, target)) {
            ++result_.itemsFailed;
            continue;
        }
        bool replace = false, skip = false;
        struct stat targetSt, sourceSt;
        // The same device and inode on both sides means the source itself lies in the target
        // folder. It is not a clash, so it gets a free numbered name without a question.
        if (lstat(target.c_str(), &targetSt) == 0) {
            if (lstat(source.c_str(), &sourceSt) == 0 && sourceSt.st_dev == targetSt.st_dev &&
                sourceSt.st_ino == targetSt.st_ino) {
                // A shortcut pasted beside its original gets a numbered name.
                target = freeName(target, S_ISDIR(sourceSt.st_mode));
            } else {
                // If the source cannot be statted, the target's stat stands in for it so
                // resolveConflict and freeName have a mode to work with.
                if (lstat(source.c_str(), &sourceSt) != 0)
                    sourceSt = targetSt;
                switch (resolveConflict(
                    source, sourceSt, target, targetSt,
                    BytePath::fileName(freeName(target, S_ISDIR(sourceSt.st_mode))))) {
                case Resolution::Skip:
                    ++result_.itemsSkipped;
                    skip = true;
                    break;
                case Resolution::Refused:
                    ++result_.itemsFailed;
                    skip = true;
                    break;
                case Resolution::Replace:
                    replace = true;
                    break;
                case Resolution::KeepBoth:
                    target = freeName(target, S_ISDIR(sourceSt.st_mode));
                    break;
                case Resolution::Merge:
                case Resolution::Proceed:
                    break;
                }
            }
        }
        if (skip) {
            addDone(1, 0);
            continue;
        }
        // A replacing link is made under a temporary name in the target folder, then swapped over
        // the old item, so the old item stays if creating the link fails.
        const std::string at = replace ? temporaryNameIn(spec_.targetFolder) : target;
        bool made = attempt(target, "无法创建快捷方式", true,
                            [&] { return symlink(source.c_str(), at.c_str()) == 0 ? 0 : errno; });
        if (made && replace) {
            // If the swap fails, the temporary link is removed and the error is reported, and the
            // item counts as failed whatever the answer.
            int err = swapIntoPlace(at, target);
            if (err != 0) {
                unlink(at.c_str());
                retryAfter(target, "无法替换", err, true);
                made = false;
            }
        }
        if (made) {
            recordMade(source, target);
            ++result_.itemsDone;
        } else {
            ++result_.itemsFailed;
        }
        addDone(1, 0);
    }
}

// Makes one new folder, empty file or copy of a template under the first free name: the wanted
// name, then numbered ones.
void Job::runNewItem() {
    const std::string folder = BytePath::clean(spec_.targetFolder);
    std::string wanted = spec_.name;
    // Without a given name, a template's item takes the template's own file name. Example:
    // template ".../报告.txt" gives "报告.txt".
    if (wanted.empty())
        wanted = spec_.operation == Operation::NewFolder ? NewFolderName
                 : spec_.operation == Operation::NewFile ? NewFileName
                 : spec_.sources.empty()                 ? NewFileName
                                         : BytePath::fileName(spec_.sources.front());
    if (!validName(wanted)) {
        refuse(ErrorKind::InvalidName, BytePath::join(folder, wanted), "名称无效：" + wanted);
        ++result_.itemsFailed;
        return;
    }
    if (!prepareFolder(folder, false)) {
        ++result_.itemsFailed;
        return;
    }
    const bool isFolder = spec_.operation == Operation::NewFolder;
    std::string target = BytePath::join(folder, wanted);
    // The name is taken back from `target` on the next lines, so any change checkName makes to it
    // carries into the numbered names.
    if (!checkName(BytePath::join(folder, wanted), target)) {
        ++result_.itemsFailed;
        return;
    }
    wanted = BytePath::fileName(target);
    setCurrent(target);

    // The template's data is copied once into an unnamed file, then linked under the first
    // free name.
    PartialFile templateCopy;
    if (spec_.operation == Operation::NewFromTemplate) {
        const std::string source = spec_.sources.empty() ? std::string() : spec_.sources.front();
        UniqueFd in;
        struct stat st;
        // The template is opened and statted first, so its size and mode are known before anything
        // is made in the folder.
        bool ready = attempt(source, "无法读取模板", false, [&] {
            in.reset(open(source.c_str(), O_RDONLY | O_CLOEXEC));
            return in && fstat(in.get(), &st) == 0 ? 0 : errno;
        });
        ready = ready && attempt(folder, "无法创建文件", true, [&] {
                    // The copy starts at 0600. It gets the template's permission bits only after
                    // its data is in, and keeps no special mode bits.
                    int err = templateCopy.open(folder, 0600);
                    if (err)
                        return err;
                    FileCopier::Failure failure;
                    if (!copier_.copyData(
                            in.get(), templateCopy.fd(), st, [](std::uint64_t) {}, &failure))
                        return failure.errorNumber;
                    fchmod(templateCopy.fd(), st.st_mode & 0777);
                    return 0;
                });
        if (!ready) {
            ++result_.itemsFailed;
            return;
        }
    }

    // Name 1 is the wanted name; later names come from numberedName. Example: with "新建文件夹" taken,
    // number 2 builds the next candidate.
    for (int number = 1; number <= MaxNewItemNames; ++number) {
        checkpoint();
        std::string name = number == 1 ? wanted : numberedName(wanted, number, isFolder);
        std::string path = BytePath::join(folder, name);
        int err = 0;
        if (isFolder) {
            err = mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
        } else if (spec_.operation == Operation::NewFile) {
            // O_EXCL with O_NOFOLLOW never opens an existing item or follows a link placed under
            // the name. The empty file is closed at once.
            int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            err = fd >= 0 ? 0 : errno;
            if (fd >= 0)
                close(fd);
        } else {
            err = templateCopy.linkAs(path);
        }
        if (err == 0) {
            recordMade(path, path);
            addDone(1, 0);
            return;
        }
        // A taken name moves on to the next number. Other errors are asked about.
        if (err == EEXIST)
            continue;
        if (!retryAfter(path, "无法创建", err, true)) {
            ++result_.itemsFailed;
            return;
        }
        // Undoes the loop's increment, so a retry tries the same number again.
        --number;
    }
    // Reached only when all MaxNewItemNames names were taken.
    result_.message = "同名项目过多";
    ++result_.itemsFailed;
}

} // namespace fileops
