// Questions a job asks while it works (name clashes, errors) and the answers it accepts.
#pragma once

#include "fileops/jobspec.h"

#include <cstdint>
#include <string>

namespace fileops {

// One side of a name clash, as the conflict dialog shows it.
struct ItemInfo {
    std::string path; // byte path
    bool isFolder = false;
    std::uint64_t size = 0;    // bytes (0 for folders)
    std::int64_t mtimeSec = 0; // modification time, seconds since the epoch
    std::int64_t mtimeNsec = 0;
};

enum class ConflictChoice {
    Replace,  // "替换": the new item replaces the old one (written beside it, then renamed over)
    Skip,     // "跳过"
    KeepBoth, // "保留两者": the new item gets `keepBothName`
    Merge,    // "合并": folders only; the contents go into the existing folder
    Cancel,   // "取消": the job stops; what was complete stays
};

struct ConflictQuestion {
    JobId id = 0;
    std::uint64_t serial = 0; // answer with this serial
    Operation operation = Operation::Copy;
    ItemInfo source;
    ItemInfo target;
    bool canMerge = false;    // both are folders
    std::string keepBothName; // the name "保留两者" would give, e.g. "报告 (2).txt"
};

struct ConflictAnswer {
    ConflictChoice choice = ConflictChoice::Skip;
    // "对所有冲突执行此操作": every later clash of this job, of folders or of files, gets the
    // same choice without a question. "合并" covers the later folder clashes only: a file
    // cannot be merged, so clashing files are still asked about (until one answer covers them).
    bool applyToAll = false;
};

enum class ErrorKind {
    Permission,    // no permission (read or write)
    NoSpace,       // the target disk is full
    SourceMissing, // the source vanished
    TargetMissing, // the target folder vanished
    InvalidName,   // the target file system refuses characters of the name
    NameTooLong,   // the name is too long for the target
    IntoItself,    // a folder into itself or its own subfolder
    SameItem,      // source and target are the same item
    Io,            // any other system error
};

enum class ErrorChoice {
    Retry,   // "重试"
    Skip,    // "跳过"
    SkipAll, // "全部跳过": this and every later error of the job are skipped
    Cancel,  // "取消"
    Rename,  // only when `canRename`: use `ErrorAnswer::newName` instead of the source's name
};

struct ErrorQuestion {
    JobId id = 0;
    std::uint64_t serial = 0;
    Operation operation = Operation::Copy;
    ErrorKind kind = ErrorKind::Io;
    std::string path;          // byte path of the item concerned
    int errorNumber = 0;       // errno, 0 for the engine's own refusals
    std::string message;       // Chinese, e.g. "目标磁盘空间不足"
    bool canRetry = true;      // refusals (IntoItself, SameItem) cannot be retried
    bool canRename = false;    // InvalidName/NameTooLong: the user may give another name
    std::string suggestedName; // a name the target accepts (InvalidName, a taken name)
    bool canSkipAll = true;    // false where the job has no later item to skip (rename)
};

struct ErrorAnswer {
    ErrorChoice choice = ErrorChoice::Skip;
    std::string newName; // for Rename
};

} // namespace fileops
