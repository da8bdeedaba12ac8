// AtomicFile: whole-file reads that report every failure, and atomic replacement of a file.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

// Reads a small state file completely or not at all, and replaces one so that a crash, a full
// disk or an I/O error leaves either the old or the new content, never a mix. A replacement is
// written to "<path>.XXXXXX" beside the file, locked while it is written, flushed and renamed
// over the file; removeStaleTemporaries() deletes such files a killed writer left behind.
// No state: usable from any thread.
class AtomicFile {
public:
    // The read function used for the file's content; a seam for injecting read errors.
    using ReadFunction = ssize_t (*)(int fd, void *buffer, std::size_t count);

    enum class Status {
        Read,       // the whole file is in `bytes`
        Missing,    // no file at the path
        NotRegular, // a folder, FIFO, device or socket: never opened for reading
        TooLarge,   // larger than the caller's limit
        ReadError,  // could not be opened or read to its end
    };
    struct ReadResult {
        Status status = Status::Missing;
        std::string bytes;
    };

    // The whole file, at most `maxBytes`. Opens without blocking (a FIFO or device never stalls
    // the caller) and fails on any error, on a read that ends before the size the file had when
    // it was opened, and on a file that is not a regular file.
    static ReadResult read(const std::string &path, std::size_t maxBytes,
                           ReadFunction readFunction = nullptr);

    // Replaces the file (through a symbolic link: its target) with `data`, keeping the old
    // file's permission bits (new files get 0666 minus the umask). False, with the old file
    // untouched and no temporary left, when any step fails.
    static bool replace(const std::string &path, const std::string &data);

    // Deletes the temporaries beside `path` that no writer holds any more: "<path>.XXXXXX"
    // (six letters or digits) and the fixed "<path>.tmp" of earlier versions.
    static void removeStaleTemporaries(const std::string &path);
};
