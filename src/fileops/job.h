// Job: one file operation carried out on a worker thread, with its controls and questions.
#pragma once

#include "fileops/filecopier.h"
#include "fileops/joblistener.h"
#include "fileops/jobprogress.h"
#include "fileops/jobspec.h"
#include "fileops/trashbin.h"
#include "fileops/undojournal.h"
#include "fileops/uniquefd.h"
#include "search/direnumerator.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace fileops {

// Thrown inside a job to unwind to run(): the user cancelled or answered "取消".
struct JobStopped {
    JobOutcome outcome = JobOutcome::Cancelled;
    std::string message;
};

// Carries out one JobSpec: counts, works, makes the result durable and reports. run() is
// called once, on the job's worker thread, and calls the listener from there; pause(),
// resume(), cancel(), answer() and progress() may be called from any thread. Cancel and
// pause are noticed per directory entry and per copy block; a cancel also ends a wait for
// an answer. Sources are never changed except by a move (after the copy is durable and
// only while the source is still what was copied), delete, trash, restore or rename. A
// replaced item is set aside, never deleted.
//
// Nothing another user can reach redirects a job: below the items the user chose, every tree
// is walked and changed through held folder handles (openat with O_NOFOLLOW, unlinkat,
// renameat, fstatat relative to the folder an item was listed in), each opened item is
// checked with fstat to be the one listed, and metadata is set through open handles. An item
// found replaced by another (a link to somewhere else, say) is skipped with a message,
// never followed, so no one can make a job read, write or delete what is not theirs. Path
// strings serve messages and progress. One handle is held per folder level being walked.
class Job {
public:
    Job(JobId id, JobSpec spec, JobListener *listener, const TrashBin &trash);
    Job(const Job &) = delete;
    Job &operator=(const Job &) = delete;

    JobId id() const { return id_; }
    const JobSpec &spec() const { return spec_; }

    JobResult run();
    // The undo of the finished job; empty when there is nothing to undo.
    std::optional<UndoEntry> undoEntry() const;

    void pause();
    void resume();
    void cancel();
    bool cancelled() const { return cancelled_.load(); }
    bool answer(std::uint64_t serial, const ConflictAnswer &answer);
    bool answer(std::uint64_t serial, const ErrorAnswer &answer);
    JobProgress progress() const;

private:
    enum class Resolution { Proceed, Skip, Refused, Replace, Merge, KeepBoth };
    struct Totals {
        std::uint64_t items = 0;
        std::uint64_t bytes = 0;
    };
    struct PendingDelete {
        std::string path;
        bool folder = false;
        // The source as it was copied; a file is deleted only while it still is that.
        bool checkVersion = false;
        struct stat version {};
        dev_t inDevice = 0; // the folder it was listed in
        ino_t inFolder = 0;
    };
    struct TargetRules {
        std::size_t nameMax = 255;
        bool windowsNames = false;
    };
    // A source item as the walk holds it: the open folder it was listed in and its name
    // there, through which it is read, renamed or removed; the path serves messages and
    // progress only.
    struct Source {
        int folder = -1;
        std::string name;
        std::string path;
    };
    // A target item the same way: the held folder it goes into and its name there, through
    // which it is made, checked, replaced or merged into; the path serves messages, the
    // trash record and undo.
    struct Target {
        int folder = -1;
        std::string name;
        std::string path;
    };

    // Control and reporting (job.cpp).
    void checkpoint();
    ConflictAnswer askConflict(ConflictQuestion question);
    ErrorAnswer askError(ErrorQuestion question);
    // Runs op (returning 0 or errno) until it succeeds or the user skips (false).
    template <class Op>
    bool attempt(const std::string &path, const char *what, bool writing, Op op);
    // Asks about a failed step; true when the user wants it retried.
    bool retryAfter(const std::string &path, const char *what, int err, bool writing);
    // Asks about a refusal that cannot be retried; always false (skip) or throws.
    bool refuse(ErrorKind kind, const std::string &path, const std::string &message);
    void setPhase(JobPhase phase);
    void setCurrent(const std::string &path);
    void addDone(std::uint64_t items, std::uint64_t bytes);
    void addBytes(std::uint64_t bytes);
    void takeBackBytes(std::uint64_t bytes);
    void maybeReport();
    void report();
    void countSkipped(const std::string &path, bool failed);
    Totals countTree(const std::string &path);
    Totals countTreeAt(int folder, const std::string &name);
    // The names in the open folder `folder`, read from its start; *ok false (errno set) when
    // it cannot be read.
    std::vector<std::string> readNames(int folder, bool *ok);
    void recordMade(const std::string &from, const std::string &to);
    // Top-level items: troubles() before one, countTopItem() after it counts it as done when
    // nothing in it was skipped or failed.
    std::uint64_t troubles() const;
    void countTopItem(std::uint64_t troublesBefore);

    // The operations (jobtransfer.cpp: copy and move; jobitems.cpp: the rest).
    void count();
    void work();
    void runTransfer();
    void transferTop(const std::string &source, const Target &target, bool moving);
    void copyItem(const Source &source, Target target, const struct stat &st, bool recordHere,
                  bool moving);
    bool copyFile(const Source &source, const Target &target, const struct stat &st, bool replace,
                  bool moving);
    bool copyFolder(const Source &source, const Target &target, const struct stat &st, bool replace,
                    bool merge, bool moving);
    bool copyLink(const Source &source, const Target &target, const struct stat &st, bool replace,
                  bool moving);
    bool copySpecial(const Source &source, const Target &target, const struct stat &st,
                     bool replace, bool moving);
    void moveByRename(const Source &source, Target target, const struct stat &st, bool recordHere);
    // Opens the existing target folder `target` to merge into, never through a link; false
    // (counted as failed) when it cannot be or is no longer a folder.
    bool openMergeTarget(const Target &target, UniqueFd *fd);
    // Opens the listed item `source` (a folder when `flags` has O_DIRECTORY), asking while
    // the user says retry; an item found replaced is skipped with a message. False: skipped.
    bool openSource(const Source &source, int flags, const struct stat &listed, UniqueFd *fd,
                    struct stat *now);
    // `temp` is a name in the target's folder.
    bool placeReplacement(const std::string &temp, const Target &target, const std::string &source);
    void finishCopiedItem(const Source &source, bool moving);
    std::string freeName(const std::string &target, bool isFolder);
    // A free numbered name for `name` in the open folder `folder` (AT_FDCWD: `name` is a path).
    std::string freeNameIn(int folder, const std::string &name, bool isFolder);
    // KeepBoth: the caller takes a free numbered name.
    Resolution resolveConflict(const std::string &source, const struct stat &sourceSt,
                               const std::string &target, const struct stat &targetSt,
                               const std::string &keepBothName);
    // Keeps a choice the user gave "对所有冲突执行此操作" for the later clashes.
    void chooseForAll(ConflictChoice choice);
    bool checkName(const std::string &source, std::string &target);
    bool checkName(const std::string &source, Target &target);
    // The name `name` as the target file system takes it, asking when it does not.
    bool checkNameWith(const TargetRules &rules, const std::string &source, std::string &name);
    // Opens the target folder by its path and checks it; `held` (optional) gets its handle.
    bool prepareFolder(const std::string &folder, bool create, UniqueFd *held = nullptr);
    const TargetRules &rulesFor(const std::string &folder);
    const TargetRules &rulesFor(int folder);
    bool copyNeedsOwnerChange(const struct stat &st, int folder);
    // The names in the open folder `folder` (`path` for questions); *ok false when it cannot
    // be read.
    std::vector<std::string> listFolder(int folder, const std::string &path, bool *ok);
    void queueSourceDelete(const Source &source, bool folder, std::uint64_t bytes,
                           const struct stat *copiedVersion = nullptr);
    void flushSourceDeletes(bool askOnError);
    bool syncTargets(bool askOnError);

    // A moved file's source checked against what was copied (jobmovecheck.cpp).
    bool copyAgainAfterChange(int in, struct stat &st, int &rounds);
    bool stillAsCopied(int folder, const std::string &name, const PendingDelete &item);

    // Replace (jobreplace.cpp): the complete new item `from` of the open folder `fromFolder`
    // (AT_FDCWD: a path) takes the name of `target`; an old item there is set aside first.
    // 0 or errno.
    int swapIntoPlace(const std::string &temp, const std::string &target);
    int swapIntoPlace(int fromFolder, const std::string &from, const Target &target);
    int setAside(const Target &target, ReplacedItem *kept, bool *inTrash);
    int putBackOne(const ReplacedItem &item);
    void putBackReplaced();

    void runDelete();
    void deleteChosen(const std::string &path);
    void eraseTrashed(const std::string &path);
    std::string restoreDestination(const std::string &trashed, const TrashedItem &item) const;
    void deleteTree(int folder, const std::string &name, const std::string &path);
    // Delete one listed item of `folder`; false when another item had taken its name.
    bool deleteFile(int folder, const std::string &name, const std::string &path,
                    const struct stat &st);
    bool deleteFolder(int folder, const std::string &name, const std::string &path,
                      const struct stat &st);
    void runTrash();
    void runRestore();
    void runRename();
    void runLink();
    void runNewItem();

    const JobId id_;
    const JobSpec spec_;
    JobListener *const listener_;
    const TrashBin &trash_;

    // Shared with other threads (under mutex_).
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> paused_{false};
    JobProgress progress_;
    std::uint64_t openSerial_ = 0;
    std::optional<ConflictAnswer> conflictAnswer_;
    std::optional<ErrorAnswer> errorAnswer_;

    // Worker thread only.
    std::uint64_t serial_ = 0;
    JobResult result_;
    std::vector<std::pair<std::string, std::string>> made_; // (from, to) of top items made
    std::vector<ReplacedItem> replaced_;                    // old items a replace set aside
    std::optional<ConflictChoice> fileChoiceForAll_;
    std::optional<ConflictChoice> folderChoiceForAll_;
    bool skipAllErrors_ = false;
    FileCopier copier_;
    TDirEnumerator folderReader_;
    std::map<dev_t, UniqueFd> syncTargets_;
    std::map<dev_t, TargetRules> rules_;
    // The group of the folder rulesFor last looked at; unknown when it could not be.
    bool lastFolderKnown_ = false;
    gid_t lastFolderGroup_ = 0;
    std::vector<PendingDelete> pending_;
    std::uint64_t pendingBytes_ = 0;
    std::vector<Totals> sourceTotals_;
    std::chrono::steady_clock::time_point lastReport_;
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::uint64_t>> speedSamples_;
};

template <class Op>
inline bool Job::attempt(const std::string &path, const char *what, bool writing, Op op) {
    for (;;) {
        checkpoint();
        int err = op();
        if (err == 0)
            return true;
        if (!retryAfter(path, what, err, writing))
            return false;
    }
}

} // namespace fileops
