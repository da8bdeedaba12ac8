// Temporary trees, a scripted listener and tree signatures for the file-operation tests.
#pragma once

#include "fileops/jobqueue.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace fileopstest {

using namespace fileops;

// A GBK-encoded name ("中文.txt"), not valid UTF-8.
inline const std::string GbkName = "\xd6\xd0\xce\xc4.txt";

// Runs `command` through the shell and returns everything it wrote to standard output. Standard
// error is not captured and the exit status is discarded. If the pipe cannot be opened, the result
// is empty.
inline std::string shell(const std::string &command) {
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    // The loop ends when fread returns 0, which happens at end of output and also on a read error.
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// A failed open or a short write records a fatal gtest failure. Because this is a helper, the
// ASSERT returns only from here, so the calling test keeps running.
inline void writeFile(const std::string &path, const std::string &content) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, content.data(), content.size()), ssize_t(content.size()));
    close(fd);
}

// If open fails, this returns the marker "<missing>" rather than an empty string. An absent file
// then never compares equal to empty expected content. A read error ends the loop and returns only
// what was read so far.
inline std::string readFile(const std::string &path) {
    std::string out;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    char buffer[65536];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, size_t(n));
    close(fd);
    return out;
}

// Uses lstat, so a dangling symbolic link counts as existing.
inline bool exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A temporary folder (in `base`, /tmp by default), removed with everything in it.
class TempDir {
public:
    // mkdtemp rewrites the trailing XXXXXX of `pattern` in place with a unique name, and root_
    // takes that name.
    explicit TempDir(const std::string &base = "/tmp") {
        std::string pattern = base + "/xzfileops-XXXXXX";
        root_ = mkdtemp(pattern.data());
    }
    // The chmod runs first so that folders left without write or search permission, such as the
    // sample tree's 0555 folder, can be emptied by rm. Errors from both commands are discarded.
    ~TempDir() { shell("chmod -R u+rwx '" + root_ + "' 2>/dev/null; rm -rf '" + root_ + "'"); }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &root() const { return root_; }
    std::string path(const std::string &relative) const { return root_ + "/" + relative; }
    // Creates the folder with any missing parents and accepts one that already exists. The path is
    // returned even if mkdir failed.
    std::string folder(const std::string &relative) const {
        std::string p = path(relative);
        shell("mkdir -p '" + p + "'");
        return p;
    }

private:
    std::string root_;
};

// The sample tree: a non-UTF-8 name, a symbolic link, a sparse file, a read-only folder, an
// empty folder, a FIFO, an extended attribute (where the file system takes one) and times
// to the nanosecond.
inline void makeSampleTree(const std::string &root) {
    mkdir(root.c_str(), 0755);
    writeFile(root + "/" + GbkName, "gbk named\n");
    writeFile(root + "/plain.txt", std::string(100000, 'p'));
    symlink("plain.txt", (root + "/link").c_str());
    symlink("/nonexistent/target", (root + "/dangling").c_str());
    // Truncating to 32 MiB and then writing 6 bytes at 16 MiB leaves holes before and after the
    // written bytes.
    int fd = open((root + "/sparse.bin").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_EQ(ftruncate(fd, 32 << 20), 0);
    EXPECT_EQ(pwrite(fd, "middle", 6, 16 << 20), 6);
    close(fd);
    mkdir((root + "/empty").c_str(), 0750);
    mkdir((root + "/sub").c_str(), 0755);
    mkdir((root + "/sub/deeper").c_str(), 0755);
    writeFile(root + "/sub/deeper/" + GbkName, "deep\n");
    mkfifo((root + "/sub/fifo").c_str(), 0640);
    mkdir((root + "/readonly").c_str(), 0755);
    writeFile(root + "/readonly/inside.txt", "inside\n");
    chmod((root + "/readonly/inside.txt").c_str(), 0444);
    // The return value is ignored, so on a file system without user xattrs the tree simply lacks
    // the attribute.
    setxattr((root + "/plain.txt").c_str(), "user.xz.note", "kept", 4, 0);
    // The first entry is the access time and the second the modification time. AT_SYMLINK_NOFOLLOW
    // makes the call on "link" set the link's own times.
    const struct timespec times[2] = {{1600000000, 123456789}, {1500000000, 987654321}};
    utimensat(AT_FDCWD, (root + "/plain.txt").c_str(), times, AT_SYMLINK_NOFOLLOW);
    utimensat(AT_FDCWD, (root + "/link").c_str(), times, AT_SYMLINK_NOFOLLOW);
    // This runs after the file below "deeper" was written, since that write would change the
    // folder's modification time.
    utimensat(AT_FDCWD, (root + "/sub/deeper").c_str(), times, 0);
    // The folder is made read-only last, after inside.txt was written into it.
    chmod((root + "/readonly").c_str(), 0555);
}

// Xor-then-multiply over each byte in 64 bits. The multiplication wraps modulo 2^64.
inline std::uint64_t hashOf(const std::string &data) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : data)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// One line per item below `root` (sorted): name, type, mode, owner, size, content hash,
// link target, modification time in ns and user xattrs. Not the root's own times.
inline void signatureOf(const std::string &root, const std::string &relative,
                        std::vector<std::string> &lines) {
    // An empty `relative` stands for the root itself.
    std::string path = relative.empty() ? root : root + "/" + relative;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return;
    // The mode is printed in decimal and includes the file-type bits, so a change of type alone
    // changes the line.
    std::string line = relative + " mode=" + std::to_string(st.st_mode) +
                       " owner=" + std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
    if (!relative.empty())
        line += " mtime=" + std::to_string(st.st_mtim.tv_sec) + "." +
                std::to_string(st.st_mtim.tv_nsec);
    if (S_ISREG(st.st_mode))
        line += " size=" + std::to_string(st.st_size) +
                " hash=" + std::to_string(hashOf(readFile(path)));
    if (S_ISLNK(st.st_mode)) {
        // readlink does not NUL-terminate its output, so `n` gives the length. A failure (-1)
        // yields an empty target.
        char target[4096];
        ssize_t n = readlink(path.c_str(), target, sizeof target);
        line += " ->" + std::string(target, size_t(n > 0 ? n : 0));
    }
    // getxattr follows links, so links are skipped here. A dangling link would otherwise fail.
    if (!S_ISLNK(st.st_mode)) {
        char value[256];
        // A value longer than 256 bytes makes getxattr fail, so no xattr is recorded for it.
        ssize_t n = getxattr(path.c_str(), "user.xz.note", value, sizeof value);
        if (n > 0)
            line += " xattr=" + std::string(value, size_t(n));
    }
    // The parent's line is pushed before its children's, so every folder precedes its contents.
    lines.push_back(line);
    if (!S_ISDIR(st.st_mode))
        return;
    DIR *dir = opendir(path.c_str());
    std::vector<std::string> names;
    while (struct dirent *e = readdir(dir))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            names.push_back(e->d_name);
    closedir(dir);
    // Byte-wise sorting makes the signature independent of readdir order.
    std::sort(names.begin(), names.end());
    for (const std::string &name : names)
        signatureOf(root, relative.empty() ? name : relative + "/" + name, lines);
}

inline std::string signature(const std::string &root) {
    std::vector<std::string> lines;
    signatureOf(root, "", lines);
    std::string out;
    for (const std::string &line : lines)
        out += line + "\n";
    return out;
}

// Answers questions by script, records everything, thread-safe. Answers are given from
// inside the callback (the worker thread), as a UI answering later would through answer().
class TestListener : public JobListener {
public:
    // Must point at the queue before any question arrives, because conflict() and error() answer
    // through it. Engine sets it.
    JobQueue *queue = nullptr;
    // By default every conflict and every error is answered with Skip.
    std::function<ConflictAnswer(const ConflictQuestion &)> onConflict = [](const auto &) {
        return ConflictAnswer{ConflictChoice::Skip, false};
    };
    std::function<ErrorAnswer(const ErrorQuestion &)> onError = [](const auto &) {
        return ErrorAnswer{ErrorChoice::Skip, {}};
    };
    std::function<void(const JobProgress &)> onProgress;

    // The callback runs before the mutex is taken. It can therefore call into the queue, for
    // example to cancel, without holding the listener's lock.
    void progress(const JobProgress &p) override {
        if (onProgress)
            onProgress(p);
        std::lock_guard lock(mutex_);
        ++progressCalls;
    }
    void conflict(const ConflictQuestion &q) override {
        // The answer is computed outside the lock because scripts may do I/O. The question is
        // recorded before answering, so it is already in `conflicts` when the job continues.
        ConflictAnswer a = onConflict(q);
        {
            std::lock_guard lock(mutex_);
            conflicts.push_back(q);
        }
        queue->answer(q.id, q.serial, a);
    }
    void error(const ErrorQuestion &q) override {
        ErrorAnswer a = onError(q);
        {
            std::lock_guard lock(mutex_);
            errors.push_back(q);
        }
        queue->answer(q.id, q.serial, a);
    }
    void jobFinished(const JobResult &r) override {
        std::lock_guard lock(mutex_);
        results[r.id] = r;
    }
    JobResult result(JobId id) {
        std::lock_guard lock(mutex_);
        // For an id with no result yet, operator[] inserts and returns a default JobResult.
        return results[id];
    }

    // These members are public: tests read `errors` and `conflicts` directly after waitIdle.
    std::mutex mutex_;
    std::vector<ConflictQuestion> conflicts;
    std::vector<ErrorQuestion> errors;
    std::map<JobId, JobResult> results;
    int progressCalls = 0;
};

// A queue with a listener and a private home trash inside `dir`.
struct Engine {
    // `listener` is declared before `queue`, so it is constructed first and &listener is valid
    // here. It is also destroyed after the queue. The trash lives inside `dir`, so it goes away
    // with the temporary folder.
    explicit Engine(const TempDir &dir) : queue(&listener, TrashBin(dir.path("Trash"), {})) {
        listener.queue = &queue;
    }
    // Waits until the whole queue is idle, not only this job.
    JobResult run(JobSpec spec) {
        JobId id = queue.submit(std::move(spec));
        queue.waitIdle();
        return listener.result(id);
    }
    TestListener listener;
    JobQueue queue;
};

// An empty `target` leaves targetFolder empty.
inline JobSpec spec(Operation op, std::vector<std::string> sources, std::string target = {}) {
    JobSpec s;
    s.operation = op;
    s.sources = std::move(sources);
    s.targetFolder = std::move(target);
    return s;
}

// Lists leftover temporary names of the engine below `root`.
inline std::string partialFilesBelow(const std::string &root) {
    // Returns one path per line, or an empty string when no leftover temporary file exists. find's
    // error messages are discarded.
    return shell("find '" + root + "' -name '.xzpart-*' 2>/dev/null");
}

} // namespace fileopstest
