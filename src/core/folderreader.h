// FolderReader: the entries of one folder, read through a folder handle it holds.
#pragma once

#include <dirent.h>
#include <string_view>

// Opens one folder (below a held folder handle, or by path with AT_FDCWD) and hands out its
// entries in the order read, "." and ".." left out. The handle stays open while the reader
// lives, so callers act on entries with *at calls on fd() instead of joining path strings: an
// entry is then the one read even if a folder above is renamed or swapped meanwhile. Every
// listing outside the file list's own enumerator reads folders through this (the search
// engine's TDirEnumerator reads whole folders for its walks). Used by one thread.
class FolderReader {
public:
    struct Entry {
        std::string_view name; // zero-terminated (name.data() is a C string) until next()
        unsigned char type;    // d_type (DT_UNKNOWN on file systems that do not tell)
    };
    enum class Link { Refuse, Follow };

    // Opens `name` below `dirFd` (AT_FDCWD: `name` is a path) as a folder. With Link::Refuse
    // a symbolic link as the last component is not followed and the reader stays closed.
    FolderReader(int dirFd, const char *name, Link link = Link::Refuse);
    ~FolderReader();
    FolderReader(const FolderReader &) = delete;
    FolderReader &operator=(const FolderReader &) = delete;

    bool isOpen() const { return dir_ != nullptr; }
    // errno of the failed open; 0 when open.
    int error() const { return error_; }
    // The held folder handle, for fstatat/openat/unlinkat on the entries; -1 when closed.
    int fd() const;
    // The next entry; false at the end (or when closed).
    bool next(Entry &entry);

private:
    DIR *dir_ = nullptr;
    int error_ = 0;
};
