// TrashBin: trash folders per volume, .trashinfo reading and writing, restore and erase.
#include "fileops/trashbin.h"

#include "core/bytepath.h"
#include "core/folderreader.h"
#include "fileops/errortext.h"
#include "fileops/treeremover.h"
#include "fileops/uniquefd.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fileops {

namespace {

constexpr const char *InfoSuffix = ".trashinfo";
// Must equal the length of InfoSuffix; items() uses it to cut ".trashinfo" off the info file
// names.
constexpr std::size_t InfoSuffixLength = 10;
// Trashed names that clash get a number; beyond this many clashes something is wrong.
constexpr int MaxNameAttempts = 10000;
// A .trashinfo holds two short lines; anything far bigger is not one.
constexpr std::size_t MaxInfoBytes = 64 * 1024;
// directorysizes has one short line per trashed folder.
constexpr std::size_t MaxSizesBytes = 64u << 20;

// The uid names the per-user trash folders on other volumes: <top>/.Trash-<uid> and
// <top>/.Trash/<uid>.
std::string uidText() {
    return std::to_string(getuid());
}

bool isDirectory(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeFolder(const std::string &path, mode_t mode) {
    // EEXIST counts as success only when what is there is a folder, or a link to one, since stat
    // follows links.
    if (mkdir(path.c_str(), mode) == 0 || errno == EEXIST)
        return isDirectory(path);
    return false;
}

// Creates `path` and missing parents; new parents get 0700, the last one `mode`.
bool makeFolderTree(const std::string &path, mode_t mode) {
    if (isDirectory(path))
        return true;
    std::string up = BytePath::parent(path);
    // Recursion stops at an existing folder, at "/" or at "."; only the last folder gets `mode`.
    if (up != path && up != "/" && up != "." && !makeFolderTree(up, 0700))
        return false;
    return makeFolder(path, mode);
}

// Reads a small regular file `name` of the folder `dirFd`, never through a link.
bool readSmallFileAt(int dirFd, const std::string &name, std::size_t limit, std::string *out) {
    // O_NONBLOCK keeps a FIFO put at this name from hanging the open; fstat then refuses anything
    // that is not a regular file.
    UniqueFd fd(openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st;
    if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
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
        // Checked after each read, so the file fails as soon as more than `limit` bytes are seen.
        // Example: limit 65536 and a 70000-byte file: eight full reads reach exactly 65536, and
        // the ninth, of 4464 bytes, makes 70000 and fails.
        if (out->size() > limit)
            return false;
    }
}

bool writeAll(int fd, const std::string &data) {
    for (std::size_t done = 0; done < data.size();) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes is treated as a failure so the loop cannot spin forever.
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Replaces the small file `name` of the folder `dirFd` by writing a temporary beside it and
// renaming it over.
bool replaceSmallFileAt(int dirFd, const std::string &name, const std::string &content) {
    std::string temp = name + ".xzpart-" + std::to_string(getpid());
    // The temporary name depends only on the pid, so a leftover under that name is removed first,
    // or O_EXCL would fail on it.
    unlinkat(dirFd, temp.c_str(), 0);
    UniqueFd fd(
        openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd)
        return false;
    // Data is synced before the rename, so the name never points at content that is not yet on
    // disk.
    bool ok = writeAll(fd.get(), content) && fdatasync(fd.get()) == 0;
    fd.reset();
    // On any failure the temporary is removed and the old file stays as it was.
    if (!ok || renameat(dirFd, temp.c_str(), dirFd, name.c_str()) != 0) {
        unlinkat(dirFd, temp.c_str(), 0);
        return false;
    }
    return true;
}

// The top folder of the file system holding `path`: the last folder upwards on the same
// device.
std::string topDirOf(const std::string &path, dev_t device) {
    std::string current = path;
    while (current != "/") {
        std::string up = BytePath::parent(current);
        struct stat st;
        // Stops at the first parent that is on another device or cannot be stat'ed. Example:
        // "/mnt/usb/a/b" on a stick mounted at /mnt/usb gives "/mnt/usb".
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
    // Local time without a zone, the form DeletionDate takes in .trashinfo files under the
    // freedesktop.org trash specification.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    return text;
}

// The URI unreserved characters; encodePath escapes every other byte except '/'.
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

// Total bytes of the tree `name` in `dirFd` (files and links), for the directorysizes line.
std::uint64_t treeBytesAt(int dirFd, const char *name) {
    struct stat st;
    // AT_SYMLINK_NOFOLLOW counts a link by its own size and never follows it; an item that cannot
    // be stat'ed adds 0.
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    if (!S_ISDIR(st.st_mode))
        return std::uint64_t(st.st_size);
    FolderReader folder(dirFd, name);
    std::uint64_t total = 0;
    FolderReader::Entry e;
    // Each entry is looked up relative to folder.fd(), the handle of this folder, not by a rebuilt
    // path.
    while (folder.next(e))
        total += treeBytesAt(folder.fd(), e.name.data());
    return total;
}

// Adds or drops a trashed folder's line in <trash>/directorysizes ("size mtime name").
void updateDirectorySizes(int trashFd, const std::string &name, const std::string *newLine) {
    static const std::string sizesName = "directorysizes";
    std::string content;
    // A missing, unreadable or oversized file is taken as empty, so the rewrite keeps only the new
    // line.
    if (!readSmallFileAt(trashFd, sizesName, MaxSizesBytes, &content))
        content.clear();
    std::string encoded = TrashBin::encodePath(name);
    std::string kept;
    bool changed = false;
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty())
            continue;
        // The name is the last field; encodePath writes a space as %20, so the last space always
        // comes just before the name.
        std::size_t space = line.rfind(' ');
        if (space != std::string::npos &&
            line.compare(space + 1, std::string::npos, encoded) == 0) {
            // Every line for this name is dropped, so a trashed folder ends up with at most the
            // one new line.
            changed = true;
            continue;
        }
        kept += line + '\n';
    }
    if (newLine) {
        kept += *newLine + '\n';
        changed = true;
    }
    // Rewritten only on a change, so removing a name that had no line leaves the file untouched.
    if (changed)
        replaceSmallFileAt(trashFd, sizesName, kept);
}

// Whether a recorded place may be restored to: no NUL byte and no ".." component.
bool isTrustedPlace(const std::string &path) {
    if (path.find('\0') != std::string::npos)
        return false;
    // Runs up to start == size so that an empty last component is also checked. Whole components
    // are compared: "a/../b" and "/x/.." are refused, "..a" is not.
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// A refused place as it may be shown: NUL bytes written as %00.
std::string shownPlace(const std::string &path) {
    std::string out;
    for (char c : path)
        out += c == '\0' ? std::string("%00") : std::string(1, c);
    return out;
}

// `error` may be null; canTrash passes nullptr.
void setError(TrashError *error, int err, std::string message) {
    if (error)
        *error = {err, std::move(message)};
}

// <trash> of a path inside <trash>/files/, or empty.
std::string trashDirOfTrashed(const std::string &trashedPath) {
    // Example: "/home/u/.local/share/Trash/files/x" gives "/home/u/.local/share/Trash"; "/tmp/x"
    // gives "" because its parent is not named files.
    std::string files = BytePath::parent(trashedPath);
    if (BytePath::fileName(files) != "files")
        return {};
    return BytePath::parent(files);
}

} // namespace

TrashBin::TrashBin() : homeTrash_(defaultHomeTrash()) {
    // Mount points from the kernel's table; fields are space separated with octal escapes.
    std::ifstream mounts("/proc/self/mountinfo");
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string id, parent, devno, root, point;
        // The mountinfo fields are mount id, parent id, major:minor, root and mount point; only
        // the fifth is used.
        if (!(fields >> id >> parent >> devno >> root >> point))
            continue;
        std::string decoded;
        for (std::size_t i = 0; i < point.size(); ++i) {
            // A backslash starts a three-digit octal escape: "\040" is 0*64+4*8+0 = 32, a space.
            // The bound check makes sure all three digits are present.
            if (point[i] == '\\' && i + 3 < point.size()) {
                decoded += char((point[i + 1] - '0') * 64 + (point[i + 2] - '0') * 8 +
                                (point[i + 3] - '0'));
                i += 3;
            } else {
                decoded += point[i];
            }
        }
        // Every mount point is kept, "/" included; openFolders and trashFolderFor later find out
        // which ones have a usable trash.
        topDirs_.push_back(decoded);
    }
}

TrashBin::TrashBin(std::string homeTrash, std::vector<std::string> topDirs)
    : homeTrash_(std::move(homeTrash)), topDirs_(std::move(topDirs)) {}

std::string TrashBin::defaultHomeTrash() {
    const char *dataHome = getenv("XDG_DATA_HOME");
    // XDG_DATA_HOME counts only when it is absolute; otherwise $HOME/.local/share is used, and "/"
    // stands in for a missing or relative HOME.
    if (dataHome && dataHome[0] == '/')
        return BytePath::join(dataHome, "Trash");
    const char *home = getenv("HOME");
    return BytePath::join(std::string(home && home[0] == '/' ? home : "/") + "/.local/share",
                          "Trash");
}

std::string TrashBin::encodePath(const std::string &path) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (unsigned char c : path) {
        // '/' is kept so the separators stay readable. Example: "a b/ü" becomes "a%20b/%C3%BC",
        // one escape per UTF-8 byte.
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
        // A malformed escape is copied as it is: "%G1" stays "%G1", and a "%4" at the very end
        // stays "%4".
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

std::vector<TrashFolder> TrashBin::openFolders() const {
    std::vector<TrashFolder> out;
    auto add = [&out](TrashFolder folder) {
        if (!folder.usable())
            return;
        // Folders are compared by path, so one reached twice, such as a mount point listed more
        // than once, is kept only once, in its first place.
        for (const TrashFolder &known : out)
            if (known.path() == folder.path())
                return;
        out.push_back(std::move(folder));
    };
    add(TrashFolder::openHome(homeTrash_, TrashFolder::Access::Look));
    for (const std::string &top : topDirs_) {
        add(TrashFolder::openShared(top, TrashFolder::Access::Look));
        add(TrashFolder::openOwn(top, TrashFolder::Access::Look));
    }
    return out;
}

std::vector<std::string> TrashBin::folders() const {
    std::vector<std::string> out;
    for (const TrashFolder &folder : openFolders())
        out.push_back(folder.path());
    return out;
}

bool TrashBin::contains(const std::string &path) const {
    // Pure text comparison with no file system access; on each top folder both the user's
    // .Trash-<uid> and the whole shared .Trash are refused.
    if (BytePath::isSameOrInside(path, homeTrash_))
        return true;
    for (const std::string &top : topDirs_) {
        if (BytePath::isSameOrInside(path, BytePath::join(top, ".Trash-" + uidText())) ||
            BytePath::isSameOrInside(path, BytePath::join(top, ".Trash")))
            return true;
    }
    return false;
}

TrashFolder TrashBin::folderOfTrashed(const std::string &trashedPath) const {
    // Only the trash folders this bin serves, opened and checked afresh.
    const std::string path = BytePath::clean(trashedPath);
    const std::string name = BytePath::fileName(path);
    const std::string trashDir = trashDirOfTrashed(path);
    // The names ".", ".." and "/" would mean files/ itself or a folder above it, not an item
    // inside it.
    if (trashDir.empty() || name == "." || name == ".." || name == "/")
        return {};
    if (trashDir == homeTrash_)
        return TrashFolder::openHome(homeTrash_, TrashFolder::Access::Look);
    for (const std::string &top : topDirs_) {
        if (trashDir == BytePath::join(top, ".Trash-" + uidText()))
            return TrashFolder::openOwn(top, TrashFolder::Access::Look);
        // The shared trash keeps each user's items under <top>/.Trash/<uid>, the user's own trash
        // is <top>/.Trash-<uid>.
        if (trashDir == BytePath::join(BytePath::join(top, ".Trash"), uidText()))
            return TrashFolder::openShared(top, TrashFolder::Access::Look);
    }
    return {};
}

bool TrashBin::describeIn(const TrashFolder &folder, const std::string &name,
                          TrashedItem *item) const {
    if (folder.infoFd() < 0)
        return false;
    std::string info;
    if (!readSmallFileAt(folder.infoFd(), name + InfoSuffix, MaxInfoBytes, &info))
        return false;
    std::string recorded, deletion;
    bool inSection = false, found = false;
    std::istringstream lines(info);
    for (std::string line; std::getline(lines, line);) {
        // Trailing CR, spaces and tabs are stripped, so files with CRLF line ends or trailing
        // blanks still parse.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // Keys count only inside the [Trash Info] group, and any later group ends it; when
            // Path= appears twice, the last one wins.
            inSection = line == "[Trash Info]";
            continue;
        }
        if (!inSection)
            continue;
        if (line.rfind("Path=", 0) == 0) {
            recorded = decodePath(line.substr(5));
            found = true;
        } else if (line.rfind("DeletionDate=", 0) == 0) {
            deletion = line.substr(13);
        }
    }
    if (!found || recorded.empty())
        return false;
    // Relative places start at the trash's top folder; a volume's trash holds only that
    // volume's items.
    bool trusted = isTrustedPlace(recorded);
    // A relative place is read from the volume's top folder, e.g. "a/b" on a trash at "/mnt/usb"
    // becomes "/mnt/usb/a/b".
    std::string original = recorded.front() == '/'
                               ? BytePath::clean(recorded)
                               : BytePath::clean(BytePath::join(folder.topDir(), recorded));
    // A volume trash may only send items back inside its own volume; the home trash accepts any
    // absolute place.
    if (trusted && !folder.isHome() && !BytePath::isSameOrInside(original, folder.topDir()))
        trusted = false;
    const std::string files = BytePath::join(folder.path(), "files");
    const std::string infoDir = BytePath::join(folder.path(), "info");
    *item = {BytePath::join(files, name), BytePath::join(infoDir, name + InfoSuffix),
             trusted ? original : shownPlace(recorded), deletion, !trusted};
    return true;
}

bool TrashBin::describe(const std::string &trashedPath, TrashedItem *item) const {
    TrashFolder folder = folderOfTrashed(trashedPath);
    return folder.usable() &&
           describeIn(folder, BytePath::fileName(BytePath::clean(trashedPath)), item);
}

std::vector<TrashedItem> TrashBin::items() const {
    std::vector<TrashedItem> out;
    for (const TrashFolder &folder : openFolders()) {
        if (folder.infoFd() < 0 || folder.filesFd() < 0)
            continue;
        // A handle of its own: reading moves the position of the one the folder holds.
        FolderReader info(folder.infoFd(), ".");
        FolderReader::Entry e;
        while (info.next(e)) {
            const std::string infoName(e.name);
            // A name must have at least one character before the suffix, so a file named just
            // ".trashinfo" is skipped.
            if (infoName.size() <= InfoSuffixLength ||
                infoName.compare(infoName.size() - InfoSuffixLength, InfoSuffixLength,
                                 InfoSuffix) != 0)
                continue;
            const std::string name = infoName.substr(0, infoName.size() - InfoSuffixLength);
            struct stat st;
            TrashedItem item;
            // Info files without a matching item in files/ are skipped; AT_SYMLINK_NOFOLLOW still
            // finds a dangling link trashed there.
            if (fstatat(folder.filesFd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                describeIn(folder, name, &item))
                out.push_back(std::move(item));
        }
    }
    return out;
}

TrashFolder TrashBin::trashFolderFor(const std::string &path, TrashFolder::Access access,
                                     std::string *recordedPath, TrashError *error) const {
    struct stat st;
    // lstat: a link is trashed as itself, so its device, not its target's, picks the trash.
    if (lstat(path.c_str(), &st) != 0) {
        setError(error, errno, errorMessage("无法移到回收站", errno));
        return {};
    }
    // The home trash serves the files on its own volume; other volumes have their own.
    std::string homeProbe = homeTrash_;
    struct stat homeSt;
    // The home trash may not exist yet, so its nearest existing parent gives its device. Example:
    // a missing ~/.local/share/Trash falls back to ~/.local/share.
    while (stat(homeProbe.c_str(), &homeSt) != 0 && homeProbe != "/")
        homeProbe = BytePath::parent(homeProbe);
    TrashFolder folder;
    if (homeSt.st_dev == st.st_dev) {
        folder = TrashFolder::openHome(homeTrash_, access);
        *recordedPath = path;
    } else {
        std::string topDir = topDirOf(path, st.st_dev);
        folder = TrashFolder::openVolume(topDir, access);
        *recordedPath = topDir == "/" ? path.substr(1) : path.substr(topDir.size() + 1);
    }
    // The trash must lie on the item's own device: trashing is a rename.
    if (!folder.usable() ||
        (access != TrashFolder::Access::Probe && folder.device() != st.st_dev)) {
        setError(error, 0, "此位置没有可用的回收站");
        if (error)
            error->noTrash = true;
        return {};
    }
    return folder;
}

bool TrashBin::canTrash(const std::string &rawPath) const {
    std::string path = BytePath::clean(rawPath);
    struct stat st;
    if (path.empty() || path.front() != '/' || lstat(path.c_str(), &st) != 0)
        return true; // nothing there to delete for good: the trashing reports it
    // An item already in a trash is refused, so it would have to be deleted for good.
    if (path == "/" || contains(path))
        return false;
    std::string recorded;
    return trashFolderFor(path, TrashFolder::Access::Probe, &recorded, nullptr).usable();
}

bool TrashBin::moveToTrash(const std::string &rawPath, std::string *trashedPath, TrashError *error,
                           int heldFolder) const {
    std::string path = BytePath::clean(rawPath);
    if (path.empty() || path == "/" || path.front() != '/') {
        setError(error, EINVAL, "无法移到回收站：" + rawPath);
        return false;
    }
    if (contains(path)) {
        setError(error, 0, "回收站中的项目不能再移到回收站");
        if (error)
            error->noTrash = true;
        return false;
    }
    std::string recordedPath;
    TrashFolder folder = trashFolderFor(path, TrashFolder::Access::Make, &recordedPath, error);
    if (!folder.usable())
        return false;
    const std::string base = BytePath::fileName(path);
    // With a held folder the item is renamed by its base name below that handle, so the full path
    // is not resolved again.
    const int fromFolder = heldFolder >= 0 ? heldFolder : AT_FDCWD;
    const std::string from = heldFolder >= 0 ? base : path;
    struct stat st;
    bool isFolder =
        fstatat(fromFolder, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    for (int attempt = 1; attempt <= MaxNameAttempts; ++attempt) {
        // Names tried in order: "x", then "x.2", "x.3" and so on, up to MaxNameAttempts.
        std::string name = attempt == 1 ? base : base + '.' + std::to_string(attempt);
        std::string infoName = name + InfoSuffix;
        struct stat existing;
        if (fstatat(folder.filesFd(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        UniqueFd fd(openat(folder.infoFd(), infoName.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd) {
            if (errno == EEXIST || errno == ENAMETOOLONG)
                continue;
            setError(error, errno, errorMessage("无法写入回收站信息", errno));
            return false;
        }
        std::string info = "[Trash Info]\nPath=" + encodePath(recordedPath) +
                           "\nDeletionDate=" + localTimeText(std::time(nullptr)) + "\n";
        // The info file is written and synced before the item moves, so an item in files/ does not
        // appear without its info.
        bool written = writeAll(fd.get(), info) && fsync(fd.get()) == 0;
        struct stat infoSt;
        // The info file's mtime goes into the directorysizes line; 0 when it cannot be read.
        long long mtime = fstat(fd.get(), &infoSt) == 0 ? infoSt.st_mtim.tv_sec : 0;
        fd.reset();
        if (!written || renameat2(fromFolder, from.c_str(), folder.filesFd(), name.c_str(),
                                  RENAME_NOREPLACE) != 0) {
            int err = errno;
            // On failure the info file is removed again; EEXIST means the name was taken
            // meanwhile, so the next name is tried.
            unlinkat(folder.infoFd(), infoName.c_str(), 0);
            if (err == EEXIST)
                continue;
            setError(error, err, errorMessage("无法移到回收站", err));
            return false;
        }
        if (isFolder) {
            std::string line = std::to_string(treeBytesAt(folder.filesFd(), name.c_str())) + ' ' +
                               std::to_string(mtime) + ' ' + encodePath(name);
            updateDirectorySizes(folder.fd(), name, &line);
        }
        if (trashedPath)
            *trashedPath = BytePath::join(BytePath::join(folder.path(), "files"), name);
        return true;
    }
    setError(error, EEXIST, "回收站中同名项目过多");
    return false;
}

bool TrashBin::restoreInto(const TrashFolder &folder, const std::string &name,
                           const std::string &destination, TrashError *error) const {
    std::string parent = BytePath::parent(destination);
    // Missing parents are made with 0755; a failure here is ignored, since the rename then reports
    // it.
    if (parent != "/")
        makeFolderTree(parent, 0755);
    // RENAME_NOREPLACE never overwrites an item at the destination; EEXIST gets its own message
    // naming the place.
    if (renameat2(folder.filesFd(), name.c_str(), AT_FDCWD, destination.c_str(),
                  RENAME_NOREPLACE) != 0) {
        int err = errno;
        setError(error, err,
                 err == EEXIST ? "原位置已有同名项目：" + destination
                               : errorMessage("无法还原", err));
        return false;
    }
    // The info file and the sizes line are removed only after the item has moved; their failures
    // are ignored.
    unlinkat(folder.infoFd(), (name + InfoSuffix).c_str(), 0);
    updateDirectorySizes(folder.fd(), name, nullptr);
    return true;
}

bool TrashBin::findTrashed(const std::string &trashedPath, TrashFolder *folder, std::string *name,
                           TrashedItem *item, TrashError *error) const {
    *folder = folderOfTrashed(trashedPath);
    *name = BytePath::fileName(BytePath::clean(trashedPath));
    // A readable .trashinfo is required; restoreTo asks only that the item exists in files/, so an
    // item without info can still go to a chosen place.
    if (!folder->usable() || folder->filesFd() < 0 || !describeIn(*folder, *name, item)) {
        setError(error, ENOENT, "该项目不在回收站中");
        return false;
    }
    return true;
}

bool TrashBin::restore(const std::string &trashedPath, TrashError *error) const {
    TrashFolder folder;
    std::string name;
    TrashedItem item;
    if (!findTrashed(trashedPath, &folder, &name, &item, error))
        return false;
    if (item.pathRefused) {
        // A refused place is never restored to; the message asks the caller to pick one, which
        // restoreTo then takes.
        setError(error, 0, "回收站信息中的原位置不可信，请选择还原位置：" + item.originalPath);
        return false;
    }
    return restoreInto(folder, name, item.originalPath, error);
}

bool TrashBin::restoreTo(const std::string &trashedPath, const std::string &rawDestination,
                         TrashError *error) const {
    TrashFolder folder = folderOfTrashed(trashedPath);
    const std::string name = BytePath::fileName(BytePath::clean(trashedPath));
    const std::string destination = BytePath::clean(rawDestination);
    struct stat st;
    if (!folder.usable() || folder.filesFd() < 0 ||
        fstatat(folder.filesFd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        setError(error, ENOENT, "该项目不在回收站中");
        return false;
    }
    // Only absolute destinations other than "/" are accepted.
    if (destination.empty() || destination.front() != '/' || destination == "/") {
        setError(error, EINVAL, "无法还原到：" + rawDestination);
        return false;
    }
    return restoreInto(folder, name, destination, error);
}

bool TrashBin::erase(const std::string &trashedPath, TrashError *error) const {
    TrashFolder folder;
    std::string name;
    TrashedItem item;
    if (!findTrashed(trashedPath, &folder, &name, &item, error))
        return false;
    // Below the held files/ folder: a link planted in the trash is removed, never followed.
    int err = removeTreeAt(folder.filesFd(), name);
    if (err != 0) {
        setError(error, err, errorMessage("无法彻底删除", err));
        return false;
    }
    // Same cleanup as after a restore: the info file and any directorysizes line for the name are
    // dropped.
    unlinkat(folder.infoFd(), (name + InfoSuffix).c_str(), 0);
    updateDirectorySizes(folder.fd(), name, nullptr);
    return true;
}

} // namespace fileops
