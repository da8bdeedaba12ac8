// NativeFile: whole-file reads (through AtomicFile) and safe rewrites on byte paths.
#include "platform/nativefile.h"

#include "core/atomicfile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// A negative `maxBytes` is clamped to 0. `ok` is written whenever it is given, and the bytes come
// back only when the status is Read.
QByteArray NativeFile::read(const QByteArray &path, qint64 maxBytes, bool *ok) {
    const AtomicFile::ReadResult result =
        AtomicFile::read(path.toStdString(), size_t(qMax<qint64>(maxBytes, 0)));
    const bool read = result.status == AtomicFile::Status::Read;
    if (ok)
        *ok = read;
    return read ? QByteArray::fromStdString(result.bytes) : QByteArray();
}

bool NativeFile::replace(const QByteArray &path, const QByteArray &content) {
    // The temporary file sits beside the target, so the rename stays on one file system. The pid
    // suffix keeps two processes writing the same file apart.
    QByteArray temp = path + ".tmp-" + QByteArray::number(getpid());
    // The new file is created with mode 0600, and after the rename that mode is the file's mode.
    int fd = open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    qint64 done = 0;
    while (done < content.size()) {
        ssize_t n = write(fd, content.constData() + done, size_t(content.size() - done));
        // A signal interrupting the write is retried. Any other error, or a write of 0 bytes, ends
        // the loop short, and the size check below then fails.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    // fsync runs before the rename, so the name never points at content that is not yet on disk. A
    // failing close also counts as failure.
    bool ok = done == content.size() && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp.constData(), path.constData()) != 0) {
        // The temporary file is removed on every failure path, including a failed rename.
        unlink(temp.constData());
        return false;
    }
    return true;
}
