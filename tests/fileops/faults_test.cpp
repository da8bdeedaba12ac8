// Real faults: cancel at reported points, a full disk, unreadable and vanishing sources, a
// vanishing target folder and a job killed in the middle of a move.
#include "fileopsfixture.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>

using namespace fileopstest;

namespace {

// A tmpfs of `size` mounted on a fresh folder, unmounted with the object; mounted() is false
// where mounting is not permitted.
class SmallDisk {
public:
    explicit SmallDisk(const char *size) {
        std::string options = std::string("size=") + size;
        mounted_ = mount("tmpfs", dir_.root().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            umount2(dir_.root().c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    std::string path(const std::string &relative) const { return dir_.path(relative); }
    const std::string &root() const { return dir_.root(); }

private:
    TempDir dir_;
    bool mounted_ = false;
};

// Eight random bytes per draw: the big files of the busy tree are made quickly also under the
// thread sanitizer, which checks every store.
std::string randomData(std::size_t size, unsigned seed) {
    std::mt19937_64 random(seed);
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; i += sizeof(std::uint64_t)) {
        const std::uint64_t word = random();
        std::memcpy(data.data() + i, &word, std::min(sizeof word, size - i));
    }
    return data;
}

// relative path -> content of every regular file below `root` (links not followed, unreadable
// folders passed over). Walked in process: a forked find costs seconds under the sanitizers.
std::map<std::string, std::string> filesBelow(const std::string &root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    std::error_code error;
    for (fs::recursive_directory_iterator
             it(root, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error))
        if (it->symlink_status(error).type() == fs::file_type::regular)
            out[it->path().lexically_relative(root).string()] = readFile(it->path().string());
    return out;
}

// A tree with many small files, some big ones and a non-UTF-8 name.
void makeBusyTree(const std::string &root) {
    mkdir(root.c_str(), 0755);
    for (int d = 0; d < 4; ++d) {
        std::string sub = root + "/dir" + std::to_string(d);
        mkdir(sub.c_str(), 0755);
        for (int f = 0; f < 40; ++f)
            writeFile(sub + "/f" + std::to_string(f), randomData(3000 + f, unsigned(d * 100 + f)));
    }
    for (int b = 0; b < 2; ++b)
        writeFile(root + "/big" + std::to_string(b) + ".bin", randomData(4u << 20, unsigned(b)));
    writeFile(root + "/" + GbkName, "gbk");
}

// Every file of `before` (relative to the source root) is whole at the source or at the
// target, and nothing at the target is a torn or foreign file.
void expectEachFileWholeSomewhere(const std::map<std::string, std::string> &before,
                                  const std::string &sourceRoot, const std::string &targetRoot) {
    std::map<std::string, std::string> atSource = filesBelow(sourceRoot);
    std::map<std::string, std::string> atTarget = filesBelow(targetRoot);
    for (const auto &[rel, content] : before) {
        bool whole = (atSource.count(rel) && atSource[rel] == content) ||
                     (atTarget.count(rel) && atTarget[rel] == content);
        EXPECT_TRUE(whole) << rel;
    }
    for (const auto &[rel, content] : atTarget) {
        ASSERT_TRUE(before.count(rel)) << "unexpected file at the target: " << rel;
        EXPECT_TRUE(before.at(rel) == content) << "partial file at the target: " << rel;
    }
}

std::string otherDeviceBase() {
    struct stat a, b;
    if (stat("/tmp", &a) == 0 && stat("/dev/shm", &b) == 0 && a.st_dev != b.st_dev &&
        access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return "/tmp";
}

// Runs `body` as an unprivileged user (root reads every file whatever its mode): in a child
// process that dropped to "nobody" when running as root, else here. Returns its result.
int runUnprivileged(const std::function<int()> &body) {
    if (geteuid() != 0)
        return body();
    pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(90);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

} // namespace

// Cancels at the first, second and third progress report of the working phase: before
// anything is written, and wherever the job has got to one and two report intervals later
// (after its end on a machine fast enough to finish first). The points come from the job, so
// a loaded machine moves them along with the job instead of past it.
TEST(Faults, CancelAtReportedPointsKeepsSourcesAndLeavesNoPartialFile) {
    for (Operation op : {Operation::Copy, Operation::Move}) {
        for (int report = 1; report <= 3; ++report) {
            SCOPED_TRACE(std::string(operationText(op)) + " at report " + std::to_string(report));
            // A copy stays in memory where it can (a loaded disk only slows it down); a move
            // goes from the disk to another device.
            TempDir dir(op == Operation::Copy ? otherDeviceBase() : "/tmp");
            TempDir target(otherDeviceBase());
            makeBusyTree(dir.path("src"));
            const std::map<std::string, std::string> before = filesBelow(dir.path("src"));
            Engine engine(dir);
            std::atomic<int> reports{0};
            // Called on the job's own thread: the cancel lands exactly at the report.
            engine.listener.onProgress = [&](const JobProgress &p) {
                if (p.phase == JobPhase::Working && ++reports == report)
                    engine.queue.cancel(p.id);
            };
            JobId id = engine.queue.submit(spec(op, {dir.path("src")}, target.root()));
            engine.queue.waitIdle();
            JobResult result = engine.listener.result(id);
            EXPECT_NE(result.outcome, JobOutcome::Failed) << result.message;
            if (op == Operation::Copy) {
                EXPECT_EQ(filesBelow(dir.path("src")), before) << "a source changed";
            }
            expectEachFileWholeSomewhere(before, dir.path("src"), target.path("src"));
            EXPECT_EQ(partialFilesBelow(target.root()), "");
        }
    }
}

TEST(Faults, PauseHoldsTheJobUntilResumed) {
    TempDir dir;
    makeBusyTree(dir.path("src"));
    dir.folder("dst");
    Engine engine(dir);
    std::atomic<bool> paused{false};
    engine.listener.onProgress = [&](const JobProgress &p) {
        if (p.paused)
            paused = true;
    };
    JobId id = engine.queue.submit(spec(Operation::Copy, {dir.path("src")}, dir.path("dst")));
    engine.queue.pause(id);
    while (!paused)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<JobProgress> a = engine.queue.jobs();
    // Time passes on purpose: a paused job must not move meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<JobProgress> b = engine.queue.jobs();
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_TRUE(b[0].paused);
    EXPECT_EQ(a[0].bytesDone, b[0].bytesDone);
    engine.queue.resume(id);
    engine.queue.waitIdle();
    EXPECT_EQ(engine.listener.result(id).outcome, JobOutcome::Done);
    EXPECT_EQ(filesBelow(dir.path("dst/src")), filesBelow(dir.path("src")));
}

TEST(Faults, FullDiskStopsCopyOverwriteAndMoveWithEverythingWhole) {
    SmallDisk disk("1m");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    TempDir dir;
    const std::string small = randomData(10000, 1), big = randomData(2u << 20, 2);
    writeFile(dir.folder("src") + "/small.txt", small);
    writeFile(dir.path("src/big.bin"), big);

    // Copy: the job asks, the user cancels; the small file is there, the big one is not.
    {
        Engine engine(dir);
        engine.listener.onError = [](const ErrorQuestion &) {
            return ErrorAnswer{ErrorChoice::Cancel, {}};
        };
        JobResult r = engine.run(spec(
            Operation::Copy, {dir.path("src/small.txt"), dir.path("src/big.bin")}, disk.root()));
        EXPECT_EQ(r.outcome, JobOutcome::Failed);
        EXPECT_NE(r.message.find("目标磁盘空间不足"), std::string::npos) << r.message;
        ASSERT_EQ(engine.listener.errors.size(), 1u);
        EXPECT_EQ(engine.listener.errors[0].kind, ErrorKind::NoSpace);
        EXPECT_EQ(readFile(disk.path("small.txt")), small);
        EXPECT_EQ(shell("ls -A '" + disk.root() + "'"), "small.txt\n");
    }
    // Overwrite: the old target stays as it was.
    {
        writeFile(disk.path("big.bin"), "old target");
        Engine engine(dir);
        engine.listener.onConflict = [](const ConflictQuestion &) {
            return ConflictAnswer{ConflictChoice::Replace, false};
        };
        JobResult r = engine.run(spec(Operation::Copy, {dir.path("src/big.bin")}, disk.root()));
        EXPECT_EQ(r.itemsFailed, 1u);
        EXPECT_EQ(readFile(disk.path("big.bin")), "old target");
        EXPECT_EQ(shell("ls -A '" + disk.root() + "'"), "big.bin\nsmall.txt\n");
    }
    EXPECT_EQ(readFile(dir.path("src/big.bin")), big);
    EXPECT_EQ(readFile(dir.path("src/small.txt")), small);

    // Move across devices: what fits moves, the rest stays whole at the source.
    shell("rm -f '" + disk.root() + "'/*");
    for (int i = 0; i < 5; ++i)
        writeFile(dir.folder("move") + "/part" + std::to_string(i), randomData(300000, 10 + i));
    const std::map<std::string, std::string> before = filesBelow(dir.path("move"));
    Engine engine(dir);
    engine.listener.onError = [](const ErrorQuestion &) {
        return ErrorAnswer{ErrorChoice::Cancel, {}};
    };
    JobResult r = engine.run(spec(Operation::Move, {dir.path("move")}, disk.root()));
    EXPECT_EQ(r.outcome, JobOutcome::Failed);
    expectEachFileWholeSomewhere(before, dir.path("move"), disk.path("move"));
    std::map<std::string, std::string> moved = filesBelow(disk.path("move"));
    EXPECT_FALSE(moved.empty());
    for (const auto &entry : moved)
        EXPECT_FALSE(exists(dir.path("move/" + entry.first))) << "copied but not deleted";
}

TEST(Faults, UnreadableSourceIsSkippedOrRetried) {
    for (bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "retry" : "skip");
        TempDir dir;
        chmod(dir.root().c_str(), 0777);
        writeFile(dir.folder("src") + "/a.txt", "a");
        writeFile(dir.path("src/secret.txt"), "secret");
        writeFile(dir.path("src/c.txt"), "c");
        chmod(dir.path("src/secret.txt").c_str(), 0);
        dir.folder("dst");
        if (geteuid() == 0) {
            chown(dir.path("src/secret.txt").c_str(), 65534, 65534);
            chown(dir.path("dst").c_str(), 65534, 65534);
        }
        int rc = runUnprivileged([&] {
            Engine engine(dir);
            engine.listener.onError = [&](const ErrorQuestion &q) {
                if (!retry)
                    return ErrorAnswer{ErrorChoice::Skip, {}};
                chmod(q.path.c_str(), 0644); // the user fixed it, then retries
                return ErrorAnswer{ErrorChoice::Retry, {}};
            };
            JobResult r = engine.run(
                spec(Operation::Copy,
                     {dir.path("src/a.txt"), dir.path("src/secret.txt"), dir.path("src/c.txt")},
                     dir.path("dst")));
            if (engine.listener.errors.size() != 1 ||
                engine.listener.errors[0].kind != ErrorKind::Permission)
                return 1;
            if (r.itemsFailed != (retry ? 0u : 1u) || r.outcome != JobOutcome::Done)
                return 2;
            return 0;
        });
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(readFile(dir.path("dst/a.txt")), "a");
        EXPECT_EQ(readFile(dir.path("dst/c.txt")), "c");
        EXPECT_EQ(exists(dir.path("dst/secret.txt")), retry);
        if (retry) { // the copy has the mode the user gave the source, not the one it had
            struct stat st;
            ASSERT_EQ(lstat(dir.path("dst/secret.txt").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0644u);
            EXPECT_EQ(readFile(dir.path("dst/secret.txt")), "secret");
        }
        EXPECT_EQ(partialFilesBelow(dir.root()), "");
    }
}

TEST(Faults, SourceOrTargetVanishingDuringTheJob) {
    TempDir dir;
    for (const char *name : {"a", "b", "c"})
        writeFile(dir.folder("src") + "/" + name, name);
    dir.folder("dst");
    {
        Engine engine(dir);
        std::atomic<bool> removed{false};
        engine.listener.onProgress = [&](const JobProgress &p) {
            if (p.phase == JobPhase::Working && !removed.exchange(true))
                unlink(dir.path("src/b").c_str());
        };
        JobResult r = engine.run(spec(Operation::Copy,
                                      {dir.path("src/a"), dir.path("src/b"), dir.path("src/c")},
                                      dir.path("dst")));
        EXPECT_EQ(r.outcome, JobOutcome::Done);
        EXPECT_EQ(r.itemsFailed, 1u);
        ASSERT_EQ(engine.listener.errors.size(), 1u);
        EXPECT_EQ(engine.listener.errors[0].kind, ErrorKind::SourceMissing);
        EXPECT_EQ(shell("ls '" + dir.path("dst") + "'"), "a\nc\n");
    }
    {
        Engine engine(dir);
        std::atomic<bool> removed{false};
        engine.listener.onProgress = [&](const JobProgress &p) {
            if (p.phase == JobPhase::Working && !removed.exchange(true))
                shell("rm -rf '" + dir.path("dst") + "'");
        };
        engine.listener.onError = [](const ErrorQuestion &) {
            return ErrorAnswer{ErrorChoice::Cancel, {}};
        };
        JobResult r = engine.run(
            spec(Operation::Move, {dir.path("src/a"), dir.path("src/c")}, dir.path("dst")));
        EXPECT_EQ(r.outcome, JobOutcome::Failed);
        ASSERT_EQ(engine.listener.errors.size(), 1u);
        EXPECT_EQ(engine.listener.errors[0].kind, ErrorKind::TargetMissing);
        EXPECT_FALSE(exists(dir.path("dst")));
        EXPECT_EQ(shell("ls '" + dir.path("src") + "'"), "a\nc\n");
    }
}

// The job in a child process is killed at a random moment of its working phase: the child
// says when that phase has begun, and the random pause starts from there, so a loaded machine
// cannot push the kill before the start.
TEST(Faults, MoveKilledMidwayLeavesEveryItemWholeSomewhere) {
    std::mt19937 random(7);
    for (const std::string &targetBase : {otherDeviceBase(), std::string("/tmp")}) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(targetBase + " round " + std::to_string(round));
            TempDir dir;
            TempDir target(targetBase);
            makeBusyTree(dir.path("src"));
            const std::map<std::string, std::string> before = filesBelow(dir.path("src"));
            int working[2];
            ASSERT_EQ(pipe(working), 0);
            pid_t child = fork();
            if (child == 0) {
                close(working[0]);
                Engine engine(dir);
                engine.listener.onProgress = [&](const JobProgress &p) {
                    if (p.phase == JobPhase::Working && working[1] >= 0) {
                        [[maybe_unused]] const ssize_t said = write(working[1], "w", 1);
                        close(working[1]);
                        working[1] = -1;
                    }
                };
                engine.run(spec(Operation::Move, {dir.path("src")}, target.root()));
                _exit(0);
            }
            close(working[1]);
            char byte;
            [[maybe_unused]] const ssize_t began = read(working[0], &byte, 1); // 0: ended
            close(working[0]);
            // A random moment of the job on purpose: every moment must be safe to die at.
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 150));
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            expectEachFileWholeSomewhere(before, dir.path("src"), target.path("src"));
        }
    }
}

namespace {

// Polls the progress of job `id` until `condition` holds (true) or the job has ended (false).
bool waitForProgress(JobQueue &queue, JobId id,
                     const std::function<bool(const JobProgress &)> &condition, JobProgress *seen) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        bool running = false;
        for (const JobProgress &p : queue.jobs()) {
            if (p.id != id)
                continue;
            running = true;
            if (condition(p)) {
                *seen = p;
                return true;
            }
        }
        if (!running)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void appendTo(const std::string &path, const std::string &data) {
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, data.data(), data.size()), ssize_t(data.size()));
    close(fd);
}

} // namespace

// The job is held inside the copy of a big file (paused after a block) while 4 MiB are
// appended to it; a bigger file is tried when the copy ended before it could be held. Both
// sides are on tmpfs mounts, so the test waits for no disk.
TEST(Faults, FileGrowingWhileCopiedToAnotherDiskArrivesWhole) {
    SmallDisk from("200m"), to("200m");
    if (!from.mounted() || !to.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    const std::string appended = randomData(4u << 20, 7);
    const std::string source = from.path("big.bin"), target = to.path("big.bin");
    for (Operation operation : {Operation::Copy, Operation::Move}) {
        SCOPED_TRACE(operation == Operation::Copy ? "copy" : "move");
        bool heldMidCopy = false;
        for (std::size_t size = 16u << 20; !heldMidCopy && size <= (128u << 20); size *= 2) {
            const std::string original(size, 'o');
            writeFile(source, original);
            unlink(target.c_str());
            TempDir dir;
            Engine engine(dir);
            const JobId id = engine.queue.submit(spec(operation, {source}, to.root()));
            JobProgress at;
            bool held = waitForProgress(
                engine.queue, id,
                [](const JobProgress &p) { return p.phase == JobPhase::Working && p.bytesDone; },
                &at);
            if (held) {
                engine.queue.pause(id);
                held = waitForProgress(
                    engine.queue, id, [](const JobProgress &p) { return p.paused; }, &at);
            }
            if (held) {
                // Before the last block was counted the copy was still reading the file.
                heldMidCopy = at.bytesDone < size;
                appendTo(source, appended);
                engine.queue.resume(id);
            }
            engine.queue.waitIdle();
            JobResult result = engine.listener.result(id);
            EXPECT_EQ(result.outcome, JobOutcome::Done) << result.message;
            if (!held)
                continue;
            const std::string whole = original + appended;
            const std::string arrived = readFile(target);
            if (operation == Operation::Move) {
                EXPECT_EQ(arrived.size(), whole.size());
                EXPECT_TRUE(arrived == whole);
                EXPECT_FALSE(exists(source));
            } else {
                // A copy that had read the whole file before the append is a true copy too.
                EXPECT_TRUE(arrived == whole || (!heldMidCopy && arrived == original))
                    << arrived.size() << " bytes arrived";
                EXPECT_TRUE(readFile(source) == whole);
            }
        }
        if (!heldMidCopy)
            GTEST_SKIP() << "the copy always ended before it could be held";
    }
}

// A moved file written to after its copy was complete, before the job deletes the sources
// (the conflict question of the next item comes in between), keeps its source.
TEST(Faults, MovedFileChangedAfterItsCopyKeepsItsSource) {
    SmallDisk disk("64m");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    TempDir dir;
    const std::string original = randomData(1u << 20, 3), appended = "written after the copy";
    writeFile(dir.folder("src") + "/log.txt", original);
    writeFile(dir.path("src/clash.txt"), "new");
    writeFile(disk.path("clash.txt"), "old");
    Engine engine(dir);
    engine.listener.onConflict = [&](const ConflictQuestion &) {
        appendTo(dir.path("src/log.txt"), appended);
        return ConflictAnswer{ConflictChoice::Skip, false};
    };
    JobResult result = engine.run(
        spec(Operation::Move, {dir.path("src/log.txt"), dir.path("src/clash.txt")}, disk.root()));
    EXPECT_TRUE(readFile(dir.path("src/log.txt")) == original + appended);
    EXPECT_TRUE(readFile(disk.path("log.txt")) == original);
    EXPECT_EQ(result.itemsFailed, 1u);
    EXPECT_NE(result.message.find("被修改"), std::string::npos) << result.message;
}

// Where the target volume has no usable trash (its .Trash-$uid is taken by a file), the
// replaced item stays whole under a hidden name beside its place, the result names it, and
// undoing the move puts it back.
TEST(Faults, ReplaceOnAVolumeWithoutTrashKeepsTheOldItemHidden) {
    SmallDisk disk("16m");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    writeFile(disk.path(".Trash-" + std::to_string(getuid())), "not a trash");
    TempDir dir;
    writeFile(dir.folder("src") + "/报告.txt", "new");
    writeFile(disk.path("报告.txt"), "old");
    Engine engine(dir);
    engine.listener.onConflict = [](const ConflictQuestion &) {
        return ConflictAnswer{ConflictChoice::Replace, false};
    };
    JobResult result = engine.run(spec(Operation::Move, {dir.path("src/报告.txt")}, disk.root()));
    EXPECT_EQ(result.outcome, JobOutcome::Done);
    const std::string hidden = disk.path(".报告.txt.replaced");
    EXPECT_EQ(result.keptAside, std::vector<std::string>{hidden});
    EXPECT_EQ(readFile(hidden), "old");
    EXPECT_EQ(readFile(disk.path("报告.txt")), "new");

    const JobId undo = engine.queue.undoLast();
    ASSERT_NE(undo, 0u);
    engine.queue.waitIdle();
    EXPECT_EQ(engine.listener.result(undo).itemsFailed, 0u);
    EXPECT_EQ(readFile(disk.path("报告.txt")), "old");
    EXPECT_EQ(readFile(dir.path("src/报告.txt")), "new");
    EXPECT_FALSE(exists(hidden));
}
