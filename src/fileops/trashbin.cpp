// TrashBin: trash folders per volume, .trashinfo reading and writing, restore and erase.
#include "fileops/trashbin.h"

#include "fileops/errortext.h"
#include "fileops/pathtext.h"
#include "fileops/treeremover.h"
#include "fileops/uniquefd.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fileops {

namespace {

constexpr const char *InfoSuffix = ".trashinfo";
constexpr std::size_t InfoSuffixLength = 10;
// Trashed names that clash get a number; beyond this many clashes something is wrong.
constexpr int MaxNameAttempts = 10000;
// A .trashinfo holds two short lines; anything far bigger is not one.
constexpr std::size_t MaxInfoBytes = 64 * 1024;
// directorysizes has one short line per trashed folder.
constexpr std::size_t MaxSizesBytes = 64u << 20;

std::string uidText() {
    return std::to_string(getuid());
}

bool isDirectory(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeFolder(const std::string &path, mode_t mode) {
    if (mkdir(path.c_str(), mode) == 0 || errno == EEXIST)
        return isDirectory(path);
    return false;
}

// Creates `path` and missing parents; new parents get 0700, the last one `mode`.
bool makeFolderTree(const std::string &path, mode_t mode) {
    if (isDirectory(path))
        return true;
    std::string up = parentPath(path);
    if (up != path && up != "/" && up != "." && !makeFolderTree(up, 0700))
        return false;
    return makeFolder(path, mode);
}

bool readSmallFile(const std::string &path, std::size_t limit, std::string *out) {
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd)
        return false;
    out->clear();
    char buffer[8192];
    for (;;) {
        ssize_t n = read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out->append(buffer, size_t(n));
        if (out->size() > limit)
            return false;
    }
}

bool writeAll(int fd, const std::string &data) {
    for (std::size_t done = 0; done < data.size();) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Replaces a small file by writing a temporary beside it and renaming it over.
bool replaceSmallFile(const std::string &path, const std::string &content) {
    std::string temp = path + ".xzpart-" + std::to_string(getpid());
    UniqueFd fd(open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!fd)
        return false;
    bool ok = writeAll(fd.get(), content) && fdatasync(fd.get()) == 0;
    fd.reset();
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

// The top folder of the file system holding `path`: the last folder upwards on the same
// device.
std::string topDirOf(const std::string &path, dev_t device) {
    std::string current = path;
    while (current != "/") {
        std::string up = parentPath(current);
        struct stat st;
        if (stat(up.c_str(), &st) != 0 || st.st_dev != device)
            return current;
        current = up;
    }
    return current;
}

std::string localTimeText(std::time_t when) {
    struct tm parts;
    localtime_r(&when, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    return text;
}

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Total bytes of a tree (files and links), for the directorysizes line.
std::uint64_t treeBytes(const std::string &path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return 0;
    if (!S_ISDIR(st.st_mode))
        return std::uint64_t(st.st_size);
    std::uint64_t total = 0;
    DIR *dir = opendir(path.c_str());
    if (!dir)
        return 0;
    while (struct dirent *e = readdir(dir)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
            continue;
        total += treeBytes(joinPath(path, e->d_name));
    }
    closedir(dir);
    return total;
}

// Adds or drops a trashed folder's line in <trash>/directorysizes ("size mtime name").
void updateDirectorySizes(const std::string &trashDir, const std::string &name,
                          const std::string *newLine) {
    std::string path = joinPath(trashDir, "directorysizes");
    std::string content;
    if (!readSmallFile(path, MaxSizesBytes, &content))
        content.clear();
    std::string encoded = TrashBin::encodePath(name);
    std::string kept;
    bool changed = false;
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty())
            continue;
        std::size_t space = line.rfind(' ');
        if (space != std::string::npos &&
            line.compare(space + 1, std::string::npos, encoded) == 0) {
            changed = true;
            continue;
        }
        kept += line + '\n';
    }
    if (newLine) {
        kept += *newLine + '\n';
        changed = true;
    }
    if (changed)
        replaceSmallFile(path, kept);
}

void setError(TrashError *error, int err, std::string message) {
    if (error)
        *error = {err, std::move(message)};
}

// <trash> of a path inside <trash>/files/, or empty.
std::string trashDirOfTrashed(const std::string &trashedPath) {
    std::string files = parentPath(trashedPath);
    if (baseName(files) != "files")
        return {};
    return parentPath(files);
}

} // namespace

TrashBin::TrashBin() : homeTrash_(defaultHomeTrash()) {
    // Mount points from the kernel's table; fields are space separated with octal escapes.
    std::ifstream mounts("/proc/self/mountinfo");
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string id, parent, devno, root, point;
        if (!(fields >> id >> parent >> devno >> root >> point))
            continue;
        std::string decoded;
        for (std::size_t i = 0; i < point.size(); ++i) {
            if (point[i] == '\\' && i + 3 < point.size()) {
                decoded += char((point[i + 1] - '0') * 64 + (point[i + 2] - '0') * 8 +
                                (point[i + 3] - '0'));
                i += 3;
            } else {
                decoded += point[i];
            }
        }
        topDirs_.push_back(decoded);
    }
}

TrashBin::TrashBin(std::string homeTrash, std::vector<std::string> topDirs)
    : homeTrash_(std::move(homeTrash)), topDirs_(std::move(topDirs)) {}

std::string TrashBin::defaultHomeTrash() {
    const char *dataHome = getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        return joinPath(dataHome, "Trash");
    const char *home = getenv("HOME");
    return joinPath(std::string(home && home[0] == '/' ? home : "/") + "/.local/share", "Trash");
}

std::string TrashBin::encodePath(const std::string &path) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (unsigned char c : path) {
        if (isUnreserved(c) || c == '/') {
            out += char(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::string TrashBin::decodePath(const std::string &encoded) {
    std::string out;
    out.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        int high = 0, low = 0;
        if (encoded[i] == '%' && i + 2 < encoded.size() && (high = hexValue(encoded[i + 1])) >= 0 &&
            (low = hexValue(encoded[i + 2])) >= 0) {
            out += char(high * 16 + low);
            i += 2;
        } else {
            out += encoded[i];
        }
    }
    return out;
}

std::string TrashBin::volumeTrashFor(const std::string &topDir, bool create) const {
    // $topdir/.Trash is shared by all users only when an administrator made it sticky; a
    // symbolic link there could point anywhere, so it is never used.
    std::string shared = joinPath(topDir, ".Trash");
    struct stat st;
    if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        std::string mine = joinPath(shared, uidText());
        if (isDirectory(mine) || (create && makeFolder(mine, 0700)))
            return mine;
    }
    std::string own = joinPath(topDir, ".Trash-" + uidText());
    if (lstat(own.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) && st.st_uid == getuid() ? own : std::string();
    if (create && makeFolder(own, 0700))
        return own;
    return {};
}

std::vector<std::string> TrashBin::folders() const {
    std::vector<std::string> out;
    auto add = [&out](const std::string &folder) {
        for (const std::string &known : out)
            if (known == folder)
                return;
        out.push_back(folder);
    };
    if (isDirectory(homeTrash_))
        add(homeTrash_);
    for (const std::string &top : topDirs_) {
        std::string sharedDir = joinPath(top, ".Trash");
        std::string shared = joinPath(sharedDir, uidText());
        std::string own = joinPath(top, ".Trash-" + uidText());
        struct stat st;
        if (lstat(sharedDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) &&
            isDirectory(shared))
            add(shared);
        if (isDirectory(own))
            add(own);
    }
    return out;
}

bool TrashBin::contains(const std::string &path) const {
    if (isSameOrInside(path, homeTrash_))
        return true;
    for (const std::string &top : topDirs_) {
        if (isSameOrInside(path, joinPath(top, ".Trash-" + uidText())) ||
            isSameOrInside(path, joinPath(top, ".Trash")))
            return true;
    }
    return false;
}

std::string TrashBin::topDirOfTrash(const std::string &trashDir) const {
    // Relative Path= values are relative to the volume's top folder, which holds this trash
    // as .Trash-$uid or .Trash/$uid.
    if (trashDir == homeTrash_)
        return {};
    std::string top = parentPath(trashDir);
    if (baseName(top) == ".Trash")
        top = parentPath(top);
    return top;
}

bool TrashBin::describe(const std::string &trashedPath, TrashedItem *item) const {
    std::string trashDir = trashDirOfTrashed(trashedPath);
    if (trashDir.empty())
        return false;
    std::string name = baseName(trashedPath);
    std::string infoPath = joinPath(joinPath(trashDir, "info"), name + InfoSuffix);
    std::string info;
    if (!readSmallFile(infoPath, MaxInfoBytes, &info))
        return false;
    std::string original, deletion;
    bool inSection = false;
    std::istringstream lines(info);
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inSection = line == "[Trash Info]";
            continue;
        }
        if (!inSection)
            continue;
        if (line.rfind("Path=", 0) == 0)
            original = decodePath(line.substr(5));
        else if (line.rfind("DeletionDate=", 0) == 0)
            deletion = line.substr(13);
    }
    if (original.empty())
        return false;
    if (original.front() != '/') {
        std::string top = topDirOfTrash(trashDir);
        original = joinPath(top.empty() ? "/" : top, original);
    }
    *item = {trashedPath, infoPath, original, deletion};
    return true;
}

std::vector<TrashedItem> TrashBin::items() const {
    std::vector<TrashedItem> out;
    for (const std::string &trashDir : folders()) {
        std::string infoDir = joinPath(trashDir, "info");
        DIR *dir = opendir(infoDir.c_str());
        if (!dir)
            continue;
        while (struct dirent *e = readdir(dir)) {
            std::string infoName(e->d_name);
            if (infoName.size() <= InfoSuffixLength ||
                infoName.compare(infoName.size() - InfoSuffixLength, InfoSuffixLength,
                                 InfoSuffix) != 0)
                continue;
            std::string trashed = joinPath(joinPath(trashDir, "files"),
                                           infoName.substr(0, infoName.size() - InfoSuffixLength));
            struct stat st;
            TrashedItem item;
            if (lstat(trashed.c_str(), &st) == 0 && describe(trashed, &item))
                out.push_back(std::move(item));
        }
        closedir(dir);
    }
    return out;
}

std::string TrashBin::trashFolderFor(const std::string &path, std::string *recordedPath,
                                     TrashError *error) const {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        setError(error, errno, errorMessage("无法移到回收站", errno));
        return {};
    }
    // The home trash serves the files on its own volume; other volumes have their own.
    std::string homeProbe = homeTrash_;
    struct stat homeSt;
    while (stat(homeProbe.c_str(), &homeSt) != 0 && homeProbe != "/")
        homeProbe = parentPath(homeProbe);
    *recordedPath = path;
    if (homeSt.st_dev == st.st_dev)
        return homeTrash_;
    std::string topDir = topDirOf(path, st.st_dev);
    std::string trashDir = volumeTrashFor(topDir, true);
    if (!trashDir.empty())
        *recordedPath = topDir == "/" ? path.substr(1) : path.substr(topDir.size() + 1);
    return trashDir;
}

bool TrashBin::moveToTrash(const std::string &rawPath, std::string *trashedPath,
                           TrashError *error) const {
    std::string path = cleanPath(rawPath);
    if (path.empty() || path == "/" || path.front() != '/') {
        setError(error, EINVAL, "无法移到回收站：" + rawPath);
        return false;
    }
    if (contains(path)) {
        setError(error, 0, "回收站中的项目不能再移到回收站");
        return false;
    }
    std::string recordedPath;
    std::string trashDir = trashFolderFor(path, &recordedPath, error);
    std::string filesDir = joinPath(trashDir, "files");
    std::string infoDir = joinPath(trashDir, "info");
    if (trashDir.empty() || !makeFolderTree(trashDir, 0700) || !makeFolder(filesDir, 0700) ||
        !makeFolder(infoDir, 0700)) {
        if (!error || error->message.empty())
            setError(error, 0, "此位置没有可用的回收站");
        return false;
    }
    struct stat st;
    bool isFolder = lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    const std::string base = baseName(path);
    for (int attempt = 1; attempt <= MaxNameAttempts; ++attempt) {
        std::string name = attempt == 1 ? base : base + '.' + std::to_string(attempt);
        std::string infoPath = joinPath(infoDir, name + InfoSuffix);
        std::string target = joinPath(filesDir, name);
        struct stat existing;
        if (lstat(target.c_str(), &existing) == 0)
            continue;
        UniqueFd fd(open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!fd) {
            if (errno == EEXIST || errno == ENAMETOOLONG)
                continue;
            setError(error, errno, errorMessage("无法写入回收站信息", errno));
            return false;
        }
        std::string info = "[Trash Info]\nPath=" + encodePath(recordedPath) +
                           "\nDeletionDate=" + localTimeText(std::time(nullptr)) + "\n";
        bool written = writeAll(fd.get(), info) && fsync(fd.get()) == 0;
        fd.reset();
        if (!written ||
            renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
            int err = errno;
            unlink(infoPath.c_str());
            if (err == EEXIST)
                continue;
            setError(error, err, errorMessage("无法移到回收站", err));
            return false;
        }
        if (isFolder) {
            struct stat infoSt;
            long long mtime = stat(infoPath.c_str(), &infoSt) == 0 ? infoSt.st_mtim.tv_sec : 0;
            std::string line = std::to_string(treeBytes(target)) + ' ' + std::to_string(mtime) +
                               ' ' + encodePath(name);
            updateDirectorySizes(trashDir, name, &line);
        }
        if (trashedPath)
            *trashedPath = target;
        return true;
    }
    setError(error, EEXIST, "回收站中同名项目过多");
    return false;
}

bool TrashBin::restore(const std::string &trashedPath, TrashError *error) const {
    TrashedItem item;
    if (!describe(trashedPath, &item)) {
        setError(error, ENOENT, "该项目不在回收站中");
        return false;
    }
    std::string parent = parentPath(item.originalPath);
    if (parent != "/")
        makeFolderTree(parent, 0755);
    if (renameat2(AT_FDCWD, trashedPath.c_str(), AT_FDCWD, item.originalPath.c_str(),
                  RENAME_NOREPLACE) != 0) {
        int err = errno;
        setError(error, err,
                 err == EEXIST ? "原位置已有同名项目：" + item.originalPath
                               : errorMessage("无法还原", err));
        return false;
    }
    unlink(item.infoPath.c_str());
    updateDirectorySizes(trashDirOfTrashed(trashedPath), baseName(trashedPath), nullptr);
    return true;
}

bool TrashBin::erase(const std::string &trashedPath, TrashError *error) const {
    TrashedItem item;
    if (!describe(trashedPath, &item)) {
        setError(error, ENOENT, "该项目不在回收站中");
        return false;
    }
    int err = removeTree(trashedPath);
    if (err != 0) {
        setError(error, err, errorMessage("无法彻底删除", err));
        return false;
    }
    unlink(item.infoPath.c_str());
    updateDirectorySizes(trashDirOfTrashed(trashedPath), baseName(trashedPath), nullptr);
    return true;
}

} // namespace fileops
