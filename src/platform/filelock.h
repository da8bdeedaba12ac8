// FileLock: an exclusive advisory lock on a file, held for the object's lifetime.
#pragma once

#include <QString>

// Takes flock(LOCK_EX) on the file at `path` (created 0600 when missing, never through a
// symbolic link), waiting for the holder to release it unless asked only to try; the kernel
// releases it when the holder ends, however it ends. isLocked() is false when the file could
// not be opened or locked (or, when only trying, another holder has it). Owned by one thread.
class FileLock {
public:
    enum class Wait { UntilFree, TryOnly };

    explicit FileLock(const QString &path, Wait wait = Wait::UntilFree);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool isLocked() const { return locked_; }

private:
    int fd_ = -1;
    bool locked_ = false;
};
