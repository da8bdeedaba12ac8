// BasicFileWork: direct POSIX copy, move, link, trash, delete, rename and new items.
#include "support/basicfilework.h"

#include "core/folderreader.h"
#include "platform/bytepathqt.h"
#include "platform/trash.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/syscall.h>

#ifndef RENAME_NOREPLACE
// Supplies the renameat2 no-replace flag bit when the system headers lack it, so the raw syscall
// below can still be made.
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace {

using Pairs = QList<QPair<QByteArray, QByteArray>>;

// Copies are read and written in blocks of this size.
constexpr size_t kCopyBlock = 1 << 20;

// Builds "path：reason", with the path decoded as a local file name and the reason from strerror,
// so each failed item reads as one line in the joined message.
QString systemError(const QByteArray &path, int error) {
    return QFile::decodeName(path) + QStringLiteral("：") + QString::fromLocal8Bit(strerror(error));
}

// lstat does not follow links, so a dangling symlink still counts as taken and freeName will not
// pick its name.
bool exists(const QByteArray &path) {
    struct stat status {};
    return lstat(path.constData(), &status) == 0;
}

// rename() that fails with EEXIST instead of replacing the target.
int renameNoReplace(const QByteArray &from, const QByteArray &to) {
    // Called through syscall with AT_FDCWD, so relative paths resolve against the current
    // directory. It returns 0, or -1 with errno set; move relies on EXDEV to detect another file
    // system.
    return int(syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(),
                       RENAME_NOREPLACE));
}

// Reads up to kCopyBlock bytes at a time and loops on short writes. For example, if a read gets 1
// MiB and write takes 300000 bytes, the next write starts at offset 300000. EINTR retries the
// call. False leaves errno from the failing call; true means end of file.
bool copyFileData(int in, int out) {
    std::vector<char> buffer(kCopyBlock);
    for (;;) {
        const ssize_t got = read(in, buffer.data(), buffer.size());
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t wrote = write(out, buffer.data() + done, size_t(got - done));
            if (wrote < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += wrote;
        }
    }
}

// A regular file copied under a temporary name in the target's folder, flushed, and renamed
// to `to` only when complete (never over an existing item).
bool copyFile(const QByteArray &from, const QByteArray &to, const struct stat &status,
              QString &error) {
    // O_NOFOLLOW makes the open fail if the path became a symlink after the caller's lstat,
    // instead of copying whatever the link points to.
    const int in = open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) {
        error = systemError(from, errno);
        return false;
    }
    // For "/a/b/x.txt" the temporary name is "/a/b/.x.txt.xzpart". It sits in the same folder, so
    // the final rename never crosses file systems.
    const QByteArray temporary =
        BytePathQt::join(BytePathQt::parent(to), "." + BytePathQt::fileName(to) + ".xzpart");
    // O_EXCL refuses a leftover temporary file rather than writing into it. Mode 0600 keeps the
    // partial file private until fchmod applies the source's mode.
    const int out = open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        error = systemError(to, errno);
        close(in);
        return false;
    }
    bool ok = copyFileData(in, out);
    // Saved at once, because the fchmod, futimens and close calls that follow can overwrite errno.
    int failure = errno;
    if (ok) {
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits. The results of
        // fchmod and futimens are not checked; only fsync decides success.
        fchmod(out, status.st_mode & 07777);
        const struct timespec times[2] = {status.st_atim, status.st_mtim};
        futimens(out, times);
        ok = fsync(out) == 0;
        failure = errno;
    }
    // close(out) is evaluated first, so the descriptor is closed even when the copy already
    // failed.
    ok = close(out) == 0 && ok;
    close(in);
    // The rename happens only after a complete, flushed copy. Because it never replaces, an item
    // that appeared at `to` in the meantime makes the copy fail with EEXIST.
    if (ok && renameNoReplace(temporary, to) != 0) {
        ok = false;
        failure = errno;
    }
    // On any failure the temporary file is removed. After a successful rename that name no longer
    // exists.
    if (!ok) {
        error = systemError(to, failure);
        unlink(temporary.constData());
    }
    return ok;
}

// Dispatches on the lstat type of `from`. Symlinks are recreated with the same target text,
// regular files go through copyFile, folders are made and filled recursively, and every other type
// fails with ENOTSUP.
bool copyTree(const QByteArray &from, const QByteArray &to, QString &error) {
    struct stat status {};
    if (lstat(from.constData(), &status) != 0) {
        error = systemError(from, errno);
        return false;
    }
    if (S_ISLNK(status.st_mode)) {
        // readlink does not add a terminator, so only the first `length` bytes of the buffer are
        // used.
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = readlink(from.constData(), target.data(), size_t(target.size()));
        if (length < 0 || symlink(target.left(length).constData(), to.constData()) != 0) {
            error = systemError(to, errno);
            return false;
        }
        return true;
    }
    if (S_ISREG(status.st_mode))
        return copyFile(from, to, status, error);
    if (!S_ISDIR(status.st_mode)) {
        error = systemError(from, ENOTSUP);
        return false;
    }
    // Mode 0700 keeps the new folder writable while it is filled. The source's real mode is
    // applied only after its contents are copied.
    if (mkdir(to.constData(), 0700) != 0) {
        error = systemError(to, errno);
        return false;
    }
    FolderReader folder(AT_FDCWD, from.constData());
    if (!folder.isOpen()) {
        error = systemError(from, folder.error());
        return false;
    }
    bool ok = true;
    FolderReader::Entry entry;
    // Stops at the first child that fails, with `error` holding that child's message. The partly
    // copied tree is left for the caller to remove.
    while (folder.next(entry)) {
        const QByteArray name(entry.name.data(), qsizetype(entry.name.size()));
        if (!copyTree(BytePathQt::join(from, name), BytePathQt::join(to, name), error)) {
            ok = false;
            break;
        }
    }
    // Applied last, even after a failure, because a read-only mode set earlier would block
    // creating the children.
    chmod(to.constData(), status.st_mode & 07777);
    return ok;
}

// With FTW_DEPTH, a folder is reported as FTW_DP after its contents, so it is already empty when
// rmdir runs. Anything else, including a symlink, is unlinked. A non-zero result stops the walk.
int removeEntry(const char *path, const struct stat *, int type, struct FTW *) {
    return type == FTW_DP ? rmdir(path) : unlink(path);
}

bool removeTree(const QByteArray &path, QString &error) {
    // FTW_PHYS keeps the walk from following symlinks into other trees. 32 caps the descriptors
    // nftw holds open at once.
    if (nftw(path.constData(), removeEntry, 32, FTW_DEPTH | FTW_PHYS) != 0) {
        error = systemError(path, errno);
        return false;
    }
    return true;
}

// True when `folder` is `item` or lies inside it.
bool isInside(const QByteArray &folder, const QByteArray &item) {
    // Both paths are resolved with realpath. If either cannot be resolved, the answer is false.
    // The '/' guard stops "/a/bc" from counting as inside "/a/b".
    char *realFolder = realpath(folder.constData(), nullptr);
    char *realItem = realpath(item.constData(), nullptr);
    bool inside = false;
    if (realFolder && realItem) {
        const QByteArray f(realFolder), i(realItem);
        inside = f == i || f.startsWith(i.endsWith('/') ? i : i + '/');
    }
    free(realFolder);
    free(realItem);
    return inside;
}

// The message reads: the item's name, then that it cannot be copied or moved into itself.
QString intoItselfError(const QByteArray &source) {
    return QFile::decodeName(BytePathQt::fileName(source)) +
           QStringLiteral("：不能复制或移动到它自己里面");
}

} // namespace

// "report.txt" becomes "report (2).txt", then "report (3).txt". With the dot rule `dot > 0`,
// ".bashrc" becomes ".bashrc (2)", and "a.tar.gz" becomes "a.tar (2).gz". The loop runs until a
// name is free.
QByteArray BasicFileWork::freeName(const QByteArray &folder, const QByteArray &name) {
    if (!exists(BytePathQt::join(folder, name)))
        return name;
    const int dot = int(name.lastIndexOf('.'));
    const QByteArray stem = dot > 0 ? name.left(dot) : name;
    const QByteArray extension = dot > 0 ? name.mid(dot) : QByteArray();
    for (int n = 2;; ++n) {
        const QByteArray candidate = stem + " (" + QByteArray::number(n) + ")" + extension;
        if (!exists(BytePathQt::join(folder, candidate)))
            return candidate;
    }
}

// An empty list records Kind::None, so undoText returns empty. The signal fires on every call,
// including when history is cleared.
void BasicFileWork::remember(Kind kind, const Pairs &pairs) {
    lastKind_ = pairs.isEmpty() ? Kind::None : kind;
    lastPairs_ = pairs;
    emit undoChanged();
}

// A callback always receives the message, where an empty message means success. Without a
// callback, `failed` is emitted only when there is an error.
void BasicFileWork::finish(const QStringList &errors, const Done &done) {
    const QString message = errors.join('\n');
    if (done)
        done(message);
    else if (!message.isEmpty())
        emit failed(message);
}

void BasicFileWork::copy(const Paths &sources, const QByteArray &targetFolder, Done done) {
    QStringList errors;
    Pairs made;
    for (const QByteArray &source : sources) {
        // Skips a source whose resolved path contains the target folder, so a folder is never
        // copied into its own subtree.
        if (isInside(targetFolder, source)) {
            errors << intoItselfError(source);
            continue;
        }
        const QByteArray target =
            BytePathQt::join(targetFolder, freeName(targetFolder, BytePathQt::fileName(source)));
        QString error;
        if (copyTree(source, target, error)) {
            made.append({source, target});
        } else {
            errors << error;
            QString ignored;
            if (exists(target))
                removeTree(target, ignored); // only what this copy made
        }
    }
    remember(Kind::Copy, made);
    finish(errors, done);
}

void BasicFileWork::move(const Paths &sources, const QByteArray &targetFolder, Done done) {
    QStringList errors;
    Pairs moved;
    for (const QByteArray &source : sources) {
        // Compared as byte strings. Such a source is skipped silently and is not recorded for
        // undo.
        if (BytePathQt::parent(source) == targetFolder)
            continue; // already there
        if (isInside(targetFolder, source)) {
            errors << intoItselfError(source);
            continue;
        }
        const QByteArray target =
            BytePathQt::join(targetFolder, freeName(targetFolder, BytePathQt::fileName(source)));
        if (renameNoReplace(source, target) == 0) {
            moved.append({source, target});
            continue;
        }
        // Any failure other than EXDEV is reported for that item alone, and the loop goes on.
        if (errno != EXDEV) {
            errors << systemError(source, errno);
            continue;
        }
        // Another file system: the source goes only once its copy is complete.
        QString error;
        if (!copyTree(source, target, error)) {
            errors << error;
            QString ignored;
            if (exists(target))
                removeTree(target, ignored);
            continue;
        }
        // The pair is recorded even if removing the source fails, because the complete copy
        // already exists at the target.
        if (!removeTree(source, error))
            errors << error;
        moved.append({source, target});
    }
    remember(Kind::Move, moved);
    finish(errors, done);
}

void BasicFileWork::link(const Paths &sources, const QByteArray &targetFolder, Done done) {
    QStringList errors;
    Pairs made;
    for (const QByteArray &source : sources) {
        const QByteArray target =
            BytePathQt::join(targetFolder, freeName(targetFolder, BytePathQt::fileName(source)));
        // symlink stores the source path exactly as given, so a relative source is resolved from
        // the target folder.
        if (symlink(source.constData(), target.constData()) == 0)
            made.append({source, target});
        else
            errors << systemError(target, errno);
    }
    remember(Kind::Link, made);
    finish(errors, done);
}

// Items rejected because no trash is available are collected and passed to `untrashable` after the
// other errors are reported. Undo history is cleared, since trashed items are not recorded.
void BasicFileWork::trash(const Paths &sources, Untrashable untrashable) {
    Trash bin;
    Paths refused;
    QStringList errors;
    for (const QByteArray &source : sources) {
        fileops::TrashError error;
        if (bin.bin().moveToTrash(source.toStdString(), nullptr, &error))
            continue;
        if (error.noTrash)
            refused.append(source);
        else
            errors << QString::fromStdString(error.message);
    }
    remember(Kind::None, {});
    finish(errors, {});
    if (!refused.isEmpty() && untrashable)
        untrashable(refused);
}

// Returns the sources that canTrash rejects, in input order.
FileWork::Paths BasicFileWork::untrashable(const Paths &sources) const {
    Trash bin;
    Paths out;
    for (const QByteArray &source : sources)
        if (!bin.bin().canTrash(source.toStdString()))
            out.append(source);
    return out;
}

void BasicFileWork::deletePermanently(const Paths &sources, Done done) {
    QStringList errors;
    for (const QByteArray &source : sources) {
        QString error;
        if (!removeTree(source, error))
            errors << error;
    }
    // History is cleared even when some removals fail.
    remember(Kind::None, {});
    finish(errors, done);
}

void BasicFileWork::rename(const QByteArray &path, const QByteArray &newName, Done done) {
    QStringList errors;
    const QByteArray target = BytePathQt::join(BytePathQt::parent(path), newName);
    // An empty name, a name with '/', or "." or ".." would leave the parent folder, so these are
    // refused with EINVAL. Because the rename never replaces, a taken name fails with EEXIST. A
    // failed rename keeps the earlier undo record.
    if (newName.isEmpty() || newName.contains('/') || newName == "." || newName == "..")
        errors << systemError(target, EINVAL);
    else if (renameNoReplace(path, target) != 0)
        errors << systemError(target, errno);
    else
        remember(Kind::Rename, {{path, target}});
    finish(errors, done);
}

void BasicFileWork::create(NewKind kind, const QByteArray &folder, const QByteArray &name,
                           const QByteArray &templatePath, Created done) {
    // Modes 0777 and 0666 are then reduced by the process umask. The first element of the recorded
    // pair stays empty because there is no source, and undo uses only the second.
    const QByteArray path = BytePathQt::join(folder, freeName(folder, name));
    QString error;
    bool ok = false;
    if (kind == NewKind::Folder) {
        ok = mkdir(path.constData(), 0777) == 0;
        if (!ok)
            error = systemError(path, errno);
    } else if (kind == NewKind::EmptyFile) {
        const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        ok = fd >= 0 && close(fd) == 0;
        if (!ok)
            error = systemError(path, errno);
    } else {
        ok = copyTree(templatePath, path, error);
    }
    if (ok)
        remember(Kind::Create, {{QByteArray(), path}});
    if (done)
        done(ok ? path : QByteArray(), error);
    else if (!ok)
        emit failed(error);
}

// The count is shown only for copy, move and link.
QString BasicFileWork::undoText() const {
    const QString count = QString::number(lastPairs_.size());
    switch (lastKind_) {
    case Kind::Copy:
        return QStringLiteral("复制 %1 项").arg(count);
    case Kind::Move:
        return QStringLiteral("移动 %1 项").arg(count);
    case Kind::Link:
        return QStringLiteral("创建快捷方式 %1 项").arg(count);
    case Kind::Rename:
        return QStringLiteral("重命名");
    case Kind::Create:
        return QStringLiteral("新建");
    case Kind::None:
        break;
    }
    return {};
}

// State is copied and cleared before anything runs, so one undo can never be applied twice, even
// if some steps fail.
void BasicFileWork::undo() {
    const Kind kind = lastKind_;
    const Pairs pairs = lastPairs_;
    remember(Kind::None, {});
    QStringList errors;
    Trash bin;
    for (const auto &[from, to] : pairs) {
        QString error;
        switch (kind) {
        case Kind::Move:
        case Kind::Rename:
            // Reversed without replacing: if something now occupies the old place, that item fails
            // and is reported.
            if (renameNoReplace(to, from) != 0)
                errors << systemError(from, errno);
            break;
        case Kind::Copy:
        case Kind::Create:
            // Made items go to the trash, not away for good: they may have been edited since.
            if (!bin.moveToTrash(to, &error))
                errors << error;
            break;
        case Kind::Link:
            // Removes only the link it made; the source it points to is untouched.
            if (unlink(to.constData()) != 0)
                errors << systemError(to, errno);
            break;
        case Kind::None:
            break;
        }
    }
    finish(errors, {});
}
