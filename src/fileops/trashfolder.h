// TrashFolder: one trash folder held open, with its files/ and info/, after owner and mode checks.
#pragma once

#include "fileops/uniquefd.h"

#include <string>
#include <sys/types.h>

namespace fileops {

// A trash folder (the home trash, $topdir/.Trash/$uid or $topdir/.Trash-$uid) opened through
// held folder handles, so that what was checked is what is then used: each folder is opened
// without following a symbolic link in its last name and must be a real folder of this user
// on the expected device. A volume trash must in addition grant nobody else any access;
// `.Trash` must be a sticky folder of root or this user. Another user can thus never hand us
// a folder of theirs (or a link to one) to fill, list or empty.
//
// How the folders are treated depends on the Access: Look opens only what exists and
// changes nothing; Make creates missing folders with 0700 and takes group and other access
// away from folders of this user; Probe answers whether Make would succeed without changing
// anything (usable() then tells, the handles stay closed).
// Plain data with owned descriptors; each object is used by one thread at a time.
class TrashFolder {
public:
    enum class Access { Look, Probe, Make };

    TrashFolder() = default;
    TrashFolder(TrashFolder &&) = default;
    TrashFolder &operator=(TrashFolder &&) = default;

    // The home trash at `path` (its parents are made when Access is Make). Relative
    // original paths are relative to the folder holding it.
    static TrashFolder openHome(const std::string &path, Access access);
    // $topDir/.Trash/$uid, when .Trash and it pass the checks.
    static TrashFolder openShared(const std::string &topDir, Access access);
    // $topDir/.Trash-$uid.
    static TrashFolder openOwn(const std::string &topDir, Access access);
    // The shared trash of the volume when it passes the checks, else its own one.
    static TrashFolder openVolume(const std::string &topDir, Access access);

    // Whether the trash can be used (exists and passed the checks, or with Probe could be
    // made so).
    bool usable() const { return usable_; }
    const std::string &path() const { return path_; }
    // The folder relative original paths start from, and that a volume trash's items lie in.
    const std::string &topDir() const { return topDir_; }
    bool isHome() const { return home_; }
    dev_t device() const { return device_; }
    int fd() const { return dir_.get(); }
    // The files/ and info/ folders; -1 when they do not exist (Look) or were not opened.
    int filesFd() const { return files_.get(); }
    int infoFd() const { return info_.get(); }

private:
    static TrashFolder openIn(int parentFd, const std::string &name, const std::string &path,
                              const std::string &topDir, dev_t device, bool strictMode,
                              Access access);

    std::string path_;
    std::string topDir_;
    UniqueFd dir_;
    UniqueFd files_;
    UniqueFd info_;
    dev_t device_ = 0;
    bool home_ = false;
    bool usable_ = false;
};

} // namespace fileops
