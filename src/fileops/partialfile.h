// PartialFile: a file being written that gets its name only when complete.
#pragma once

#include "fileops/uniquefd.h"

#include <string>
#include <sys/types.h>

namespace fileops {

// New data is written to an unnamed file (O_TMPFILE) in the target folder, or where the
// file system has none to a hidden temporary name there; the finished file is linked under
// its real name. Until then a crash leaves nothing (unnamed) or only the hidden name, and
// the destructor removes whatever was not given its name (cancel, error, exception).
// Used on one thread.
class PartialFile {
public:
    PartialFile() = default;
    ~PartialFile();
    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;

    // Opens the file in the folder at path `folder`; returns 0 or errno.
    int open(const std::string &folder, mode_t mode);
    // Opens the file in the open folder `folder`, which must stay open while this lives.
    int openIn(int folder, mode_t mode);
    int fd() const { return fd_.get(); }
    // Names the complete file `path`, never over an existing item (EEXIST). 0 or errno.
    int linkAs(const std::string &path);
    // Names the complete file `name` in its folder, never over an existing item. 0 or errno.
    int linkAt(const std::string &name);
    // Names it with a fresh temporary name in its folder (for a later swap over an old item);
    // the caller then owns that name.
    int linkAsTemporary(std::string *tempName);
    // Closes and removes the file now.
    void discard();

private:
    // Links the file as `to` relative to `toFolder`.
    int linkTo(int toFolder, const std::string &to);

    UniqueFd fd_;
    UniqueFd ownFolder_; // the folder when it was opened by path
    int folder_ = -1;
    std::string tempName_; // set when a named temporary is used
    bool named_ = false;   // given its final or a caller-owned name
};

// A fresh hidden name for data that is not complete yet.
std::string temporaryName();
// The same in `folder`.
std::string temporaryNameIn(const std::string &folder);
// rename() that never replaces: renameat2(RENAME_NOREPLACE), with a link-based or checked
// fallback on file systems without it. 0 or errno.
int renameNoReplace(const std::string &from, const std::string &to);
// The same for the item `from` of the open folder `fromFolder` (AT_FDCWD: a path).
int renameNoReplaceAt(int fromFolder, const std::string &from, const std::string &to);
// The same between two open folders (either AT_FDCWD: a path).
int renameNoReplaceAt(int fromFolder, const std::string &from, int toFolder, const std::string &to);

} // namespace fileops
