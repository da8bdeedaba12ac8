// Job's target side: target folders, the names a file system takes, owner changes of copies.
#include "core/bytepath.h"
#include "fileops/job.h"
#include "fileops/pathtext.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace fileops {

namespace {

// `name` cut to `limit` bytes without splitting a UTF-8 sequence, keeping its extension.
std::string shortenedName(const std::string &name, std::size_t limit) {
    std::size_t dot = name.rfind('.');
    std::string ext = dot != std::string::npos && dot > 0 && name.size() - dot <= 16
                          ? name.substr(dot)
                          : std::string();
    std::size_t keep = limit > ext.size() ? limit - ext.size() : limit;
    std::string stem = name.substr(0, name.size() - ext.size());
    if (stem.size() > keep) {
        while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80)
            --keep;
        stem.resize(keep);
    }
    return (stem + ext).substr(0, limit);
}

} // namespace

bool Job::prepareFolder(const std::string &folder, bool create, UniqueFd *held) {
    if (create) {
        // Undo's move back: the old folder may be gone; make the chain again.
        for (std::size_t pos = folder.find('/', 1);; pos = folder.find('/', pos + 1)) {
            mkdir(folder.substr(0, pos).c_str(), 0777);
            if (pos == std::string::npos)
                break;
        }
    }
    return attempt(folder, "无法打开目标文件夹", true, [&] {
        UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd)
            return errno;
        struct stat st;
        if (fstat(fd.get(), &st) != 0)
            return errno;
        if (held)
            held->reset(dup(fd.get()));
        if (held && !*held)
            return errno;
        if (!syncTargets_.count(st.st_dev))
            syncTargets_.emplace(st.st_dev, std::move(fd));
        return 0;
    });
}

const Job::TargetRules &Job::rulesFor(const std::string &folder) {
    UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return rulesFor(fd ? fd.get() : -1);
}

const Job::TargetRules &Job::rulesFor(int folder) {
    struct stat st;
    const bool known = folder >= 0 && fstat(folder, &st) == 0;
    const dev_t device = known ? st.st_dev : dev_t(0);
    auto found = rules_.find(device);
    if (found == rules_.end()) {
        TargetRules rules;
        struct statfs fs;
        if (known && fstatfs(folder, &fs) == 0) {
            if (fs.f_namelen > 0)
                rules.nameMax = std::size_t(fs.f_namelen);
            rules.windowsNames = refusesWindowsCharacters(long(fs.f_type));
        }
        found = rules_.emplace(device, rules).first;
    }
    lastFolderKnown_ = known;
    lastFolderGroup_ = known ? st.st_gid : gid_t(0);
    return found->second;
}

// A new file belongs to whoever runs the job; its group is the job's or, in a set-group-ID
// folder or on a file system mounted with grpid, the folder's. When the source has that
// owner and both groups are the same, the new file already has the source's owner.
bool Job::copyNeedsOwnerChange(const struct stat &st, int folder) {
    static const uid_t ownUser = geteuid();
    static const gid_t ownGroup = getegid();
    rulesFor(folder);
    return !lastFolderKnown_ || st.st_uid != ownUser || st.st_gid != ownGroup ||
           lastFolderGroup_ != ownGroup;
}

bool Job::checkName(const std::string &source, std::string &target) {
    std::string name = BytePath::fileName(target);
    if (!checkNameWith(rulesFor(BytePath::parent(target)), source, name))
        return false;
    target = BytePath::join(BytePath::parent(target), name);
    return true;
}

bool Job::checkName(const std::string &source, Target &target) {
    if (!checkNameWith(rulesFor(target.folder), source, target.name))
        return false;
    target.path = BytePath::join(BytePath::parent(target.path), target.name);
    return true;
}

bool Job::checkNameWith(const TargetRules &rules, const std::string &source, std::string &name) {
    for (;;) {
        ErrorQuestion question;
        if (rules.windowsNames && hasWindowsInvalidCharacters(name)) {
            question.kind = ErrorKind::InvalidName;
            question.message = "目标文件系统不接受名称中的字符 \" * : < > ? \\ | 或结尾的点和空格";
            question.suggestedName = windowsSafeName(name);
        } else if (name.size() > rules.nameMax) {
            question.kind = ErrorKind::NameTooLong;
            question.errorNumber = ENAMETOOLONG;
            question.message = "名称太长，目标文件系统不接受";
            question.suggestedName = shortenedName(name, rules.nameMax);
        } else {
            return true;
        }
        question.path = source;
        question.canRetry = false;
        question.canRename = true;
        result_.message = question.message;
        ErrorAnswer answer = askError(question);
        if (answer.choice != ErrorChoice::Rename || answer.newName.empty() ||
            answer.newName.find('/') != std::string::npos || answer.newName == "." ||
            answer.newName == "..")
            return false;
        name = answer.newName;
    }
}

} // namespace fileops
