// FileLock: open + flock, released by close.
#include "platform/filelock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FileLock::FileLock(const QString &path, Wait wait) {
    // With O_NOFOLLOW a symbolic link fails the open; O_CLOEXEC keeps started programs from
    // inheriting the lock.
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                 0600);
    if (fd_ < 0)
        return;
    int result;
    // A wait cut short by a signal (EINTR) is retried.
    do {
        result = ::flock(fd_, wait == Wait::TryOnly ? LOCK_EX | LOCK_NB : LOCK_EX);
    } while (result != 0 && errno == EINTR);
    locked_ = result == 0;
}

FileLock::~FileLock() {
    // Closing the descriptor releases the lock.
    if (fd_ >= 0)
        ::close(fd_);
}
