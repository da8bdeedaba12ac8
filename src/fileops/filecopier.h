// FileCopier: copies one regular file's data and the metadata of any item, fd to fd.
#pragma once

#include <cstdint>
#include <functional>
#include <sys/stat.h>
#include <vector>

namespace fileops {

// Copies data the fastest way the file systems allow: a reflink (FICLONE) first, then
// copy_file_range in the kernel, then read/write; sparse files keep their holes
// (SEEK_DATA/SEEK_HOLE). Remembers per object which ways failed for good (one copier per
// job and target), so a file system without reflinks is asked once, not per file.
// Not thread-safe; used by one job's worker thread.
class FileCopier {
public:
    // Called after each block with the bytes just copied; may throw to stop the copy (the
    // caller then removes the partial file). Blocks are at most BlockBytes.
    using BlockHook = std::function<void(std::uint64_t bytes)>;

    // Big enough that the system call cost vanishes, small enough that pause and cancel
    // answer within a few milliseconds even on a slow disk.
    static constexpr std::uint64_t BlockBytes = 8u << 20;
    // The read/write fallback's buffer: small enough to stay in the processor's cache
    // between the read and the write (a 1 MiB buffer made copies from a tmpfs 1.6x slower).
    static constexpr std::size_t BufferBytes = 128u << 10;

    struct Failure {
        int errorNumber = 0;
        bool writing = false; // the target side failed (full disk, read-only, ...)
    };

    // Copies `in` to its end (data appended meanwhile too; a clone is of the whole file at
    // once) to the empty file `out`, which `st` describes as it was before; a file that said
    // size 0 (pseudo files) is read to its end as well. The hook learns the bytes copied.
    // Returns false with `failure` set on an error.
    bool copyData(int in, int out, const struct stat &st, const BlockHook &hook, Failure *failure);

private:
    bool copyRange(int in, int out, std::uint64_t offset, std::uint64_t length,
                   const BlockHook &hook, Failure *failure);
    bool readWrite(int in, int out, std::uint64_t offset, std::uint64_t length,
                   const BlockHook &hook, Failure *failure);
    bool copySparse(int in, int out, const struct stat &st, const BlockHook &hook, Failure *failure,
                    bool *unsupported);

    // The length readWrite is given for "up to the end of the file".
    static constexpr std::uint64_t UnknownLength = ~std::uint64_t(0);

    bool cloneWorks_ = true;
    bool rangeWorks_ = true;
    std::vector<char> buffer_;
};

// Copies extended attributes, owner (where permitted), mode and access/modification times
// from `st` (the source's stat) onto the open item `out`; `in` is the source opened for
// reading its attributes (-1 skips them). Times are set last. Failures to keep an owner or
// an attribute the target cannot hold are ignored, as a copy by a normal user would.
// `changeOwner` false skips the owner when the caller knows `out` already has it.
void copyMetadata(int in, int out, const struct stat &st, bool changeOwner = true);
// Owner (where permitted), mode and times from `st` onto the special file (FIFO, device)
// held by the O_PATH handle `node`; such a file is never opened for data, where a device
// would act.
void copyNodeMetadata(int node, const struct stat &st);
// The same for a symbolic link by path (owner and times only: links have no own mode).
void copyLinkMetadata(const char *path, const struct stat &st);

} // namespace fileops
