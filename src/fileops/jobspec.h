// JobSpec: what one file-operation job is asked to do (operation, byte paths, conflict policy).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fileops {

using JobId = std::uint64_t;

enum class Operation {
    Copy,            // sources into targetFolder (or onto targetPaths)
    Move,            // sources into targetFolder (or onto targetPaths)
    Link,            // a symbolic link to each source in targetFolder ("paste as shortcut")
    Delete,          // sources removed for good (a trashed item with its .trashinfo)
    Trash,           // sources moved to the trash of their volume
    Restore,         // trashed items (paths inside a trash's files/) put back where they were,
                     // or into targetFolder under their original names when it is given
    Rename,          // sources[0] renamed to `name` in its own folder (or to targetPaths[0])
    NewFolder,       // a folder named `name` (made unique) in targetFolder
    NewFile,         // an empty file named `name` (made unique) in targetFolder
    NewFromTemplate, // a copy of sources[0] named `name` (made unique) in targetFolder
};

// What a job does when an item already exists where it wants to put one.
enum class ConflictPolicy {
    Ask,      // ask the listener (the default for the user's own commands)
    Refuse,   // never touch the existing item; the source counts as failed (undo moves back)
    Skip,     // leave the source alone and go on
    KeepBoth, // give the new item the next free name "名称 (2).ext"
};

// An item a replace set aside before the new item took its place: in a trash (keptAt is the
// path inside its files/) or, on a volume without a usable trash, under a hidden name beside
// its place.
struct ReplacedItem {
    std::string keptAt;
    std::string place;
};

struct JobSpec {
    Operation operation = Operation::Copy;
    // Byte paths, absolute. For Rename exactly one; for NewFromTemplate the template.
    std::vector<std::string> sources;
    // The folder Copy/Move/Link/New* put their items into.
    std::string targetFolder;
    // Optional exact destinations, one per source, instead of targetFolder + source name
    // (undo's move back, rename to a full path). Missing parent folders are created.
    std::vector<std::string> targetPaths;
    // Rename: the new name; New*: the wished-for name ("新建文件夹"), made unique.
    std::string name;
    ConflictPolicy conflicts = ConflictPolicy::Ask;
    // Whether the finished job records its undo in the queue's journal.
    bool recordUndo = true;
    // Replaced items put back at their places after the job's own work (undo of a replace).
    std::vector<ReplacedItem> putBack;
};

// Why a job cannot run as given, empty when it can: every source and exact destination must
// end in an item's name, so a path ending in "." or ".." (which names a folder by its
// relation, e.g. the parent of the target folder) or in "/" alone is refused, whoever wrote it.
std::string refusedPaths(const JobSpec &job);

// The Chinese name of an operation as the progress window shows it ("复制", "移动", ...).
const char *operationText(Operation operation);

// Default names of new items.
inline constexpr const char *NewFolderName = "新建文件夹";
inline constexpr const char *NewFileName = "新建文本文档.txt";

} // namespace fileops
