// TrashBin: the freedesktop trash's file work (trash, restore, erase, .trashinfo, sizes).
#pragma once

#include "fileops/trashfolder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fileops {

// A failure of a trash operation: errno (0 for the trash's own refusals) and a Chinese text.
struct TrashError {
    int errorNumber = 0;
    std::string message;
    // The item's volume has no trash this user can safely use (only a permanent delete is left).
    bool noTrash = false;
};

// One trashed item as its .trashinfo describes it.
struct TrashedItem {
    std::string trashedPath;  // the item inside <trash>/files/
    std::string infoPath;     // <trash>/info/<name>.trashinfo
    std::string originalPath; // absolute, decoded
    std::string deletionDate; // as written, "YYYY-MM-DDThh:mm:ss" local time
    // The recorded place is not trusted (a ".." or NUL in it, or for a volume's trash a place
    // outside that volume): originalPath then is the text as written, for showing only, and
    // restore() refuses the item (restoreTo() puts it where the user says).
    bool pathRefused = false;
};

// The home trash ($XDG_DATA_HOME/Trash) and, per volume, $topdir/.Trash/$uid (only when
// .Trash is a sticky folder and not a symbolic link, and $uid is a real folder of this user
// that nobody else may enter) or else $topdir/.Trash-$uid (the same checks); see TrashFolder.
// Every use goes through the checked folders' handles, never through a link planted in a
// trash. Trashing writes the .trashinfo first (created exclusively, so two trashings never
// share a name), then renames the item in; a folder also gets its line in directorysizes.
// A .trashinfo is another program's text: relative places start at the trash's top folder
// ($XDG_DATA_HOME for the home trash) and places with ".." or NUL are never restored to.
// No state beyond the folders it was made for; every call reads the disk. Safe to use from
// several threads at once.
class TrashBin {
public:
    // The home trash from the environment and the volumes of /proc/self/mountinfo.
    TrashBin();
    // Explicit places (tests, tools): the home trash folder and the top folders of volumes.
    TrashBin(std::string homeTrash, std::vector<std::string> topDirs);

    static std::string defaultHomeTrash();
    const std::string &homeTrash() const { return homeTrash_; }
    const std::vector<std::string> &topDirs() const { return topDirs_; }

    // Moves `path` into the trash of its volume. On success `trashedPath` gets the item's
    // path inside the trash. With `folder` (an open handle on the folder of `path`) the item
    // is taken through that handle by its name, so a link swapped in for a folder on the
    // way cannot lead the move elsewhere.
    bool moveToTrash(const std::string &path, std::string *trashedPath, TrashError *error = nullptr,
                     int folder = -1) const;
    // False when `path` exists and no trash can take it (no usable trash on its volume, or it
    // lies in a trash already): the checks of moveToTrash, without changing anything.
    bool canTrash(const std::string &path) const;
    // Puts a trashed item (a path inside a trash's files/) back at its original path, never
    // over an existing item; missing parent folders are made.
    bool restore(const std::string &trashedPath, TrashError *error = nullptr) const;
    // Puts a trashed item back at `destination` (absolute) instead, never over an existing
    // item; for items whose recorded place is refused.
    bool restoreTo(const std::string &trashedPath, const std::string &destination,
                   TrashError *error = nullptr) const;
    // Deletes a trashed item for good, with its .trashinfo and directorysizes line.
    bool erase(const std::string &trashedPath, TrashError *error = nullptr) const;

    // Every trashed item with a readable .trashinfo whose file exists, trash by trash.
    std::vector<TrashedItem> items() const;
    // Reads the .trashinfo of one trashed item; false when it has none or it is unreadable.
    bool describe(const std::string &trashedPath, TrashedItem *item) const;
    // The trash folders that exist now, the home trash first.
    std::vector<std::string> folders() const;
    // Whether `path` is a trash folder or lies inside one.
    bool contains(const std::string &path) const;

    // Percent-encoding of Path= values (bytes kept except unreserved characters and '/').
    static std::string encodePath(const std::string &path);
    static std::string decodePath(const std::string &encoded);

private:
    TrashFolder trashFolderFor(const std::string &path, TrashFolder::Access access,
                               std::string *recordedPath, TrashError *error) const;
    std::vector<TrashFolder> openFolders() const;
    TrashFolder folderOfTrashed(const std::string &trashedPath) const;
    bool describeIn(const TrashFolder &folder, const std::string &name, TrashedItem *item) const;
    // The trash folder holding `trashedPath`, the item's name there and its record; false
    // (error set) when it is no item of a usable trash.
    bool findTrashed(const std::string &trashedPath, TrashFolder *folder, std::string *name,
                     TrashedItem *item, TrashError *error) const;
    bool restoreInto(const TrashFolder &folder, const std::string &name,
                     const std::string &destination, TrashError *error) const;

    std::string homeTrash_;
    std::vector<std::string> topDirs_;
};

} // namespace fileops
