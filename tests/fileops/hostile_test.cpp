// Another user racing the engine: a folder of theirs swapped for a link to a private folder
// of ours while we copy or delete their tree.
#include "fileopsfixture.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <sys/wait.h>

using namespace fileopstest;

namespace {

constexpr uid_t Hostile = 65534;
// Files in each of the two folders: enough that a walk of one spends a while in it.
constexpr int FilesPerFolder = 150;
// Each race runs this many rounds, or until this time is up, whichever comes first.
constexpr int MaxRounds = 40;
constexpr auto RaceTime = std::chrono::seconds(4);
// Files of ours merged into theirs: each replaced one goes to the trash with a synced record,
// so a few keep the rounds short and many.
constexpr int MergedFiles = 8;
const std::string PrivateMark = "PRIVATE DATA OF THE JOB USER\n";

// A child process of the hostile user exchanging its folder with its link in a tight loop
// until the object is destroyed, putting the link back when the job deleted it. The
// constructor returns once the first exchange is done, so the race is on from the start.
class Swapper {
public:
    Swapper(const std::string &folder, const std::string &link, const std::string &linkTarget) {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        child_ = fork();
        if (child_ != 0) {
            close(ready[1]);
            char byte;
            while (read(ready[0], &byte, 1) < 0 && errno == EINTR) {
            }
            close(ready[0]);
            return;
        }
        close(ready[0]);
        if (syscall(SYS_setresgid, Hostile, Hostile, Hostile) != 0 ||
            syscall(SYS_setgroups, 0, nullptr) != 0 ||
            syscall(SYS_setresuid, Hostile, Hostile, Hostile) != 0)
            _exit(90);
        for (bool first = true;;) {
            if (syscall(SYS_renameat2, AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(),
                        RENAME_EXCHANGE) == 0) {
                if (first && write(ready[1], "1", 1) == 1)
                    first = false;
            } else if (errno == ENOENT && symlink(linkTarget.c_str(), link.c_str()) != 0) {
                symlink(linkTarget.c_str(), folder.c_str());
            }
        }
    }
    ~Swapper() {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
    }
    Swapper(const Swapper &) = delete;
    Swapper &operator=(const Swapper &) = delete;

private:
    pid_t child_ = -1;
};

// root/private (ours, 0700) holds files f0... with our mark; root/tree (the hostile's) holds
// sub/ with files of the same names and `alt`, a link to our private folder.
void makeRace(const TempDir &dir) {
    chmod(dir.root().c_str(), 0755);
    dir.folder("private");
    chmod(dir.path("private").c_str(), 0700);
    dir.folder("tree/sub");
    for (int i = 0; i < FilesPerFolder; ++i) {
        const std::string name = "/f" + std::to_string(i);
        writeFile(dir.path("private") + name, PrivateMark);
        writeFile(dir.path("tree/sub") + name, "theirs\n");
    }
    symlink(dir.path("private").c_str(), dir.path("tree/alt").c_str());
    shell("chown -Rh " + std::to_string(Hostile) + ":" + std::to_string(Hostile) + " '" +
          dir.path("tree") + "'");
}

int privateFilesLeft(const TempDir &dir) {
    int left = 0;
    for (int i = 0; i < FilesPerFolder; ++i)
        left += readFile(dir.path("private/f") + std::to_string(i)) == PrivateMark;
    return left;
}

// Files below `root` (not following links) that hold our private data.
std::string privateCopiesBelow(const std::string &root) {
    return shell("grep -rlF '" + PrivateMark.substr(0, PrivateMark.size() - 1) + "' '" + root +
                 "' 2>/dev/null");
}

// Runs `round` MaxRounds times or until RaceTime is up; "hits of rounds" (rounds that
// returned true).
template <class Round> std::string raceRounds(Round round) {
    const auto end = std::chrono::steady_clock::now() + RaceTime;
    int hits = 0, rounds = 0;
    for (; rounds < MaxRounds && std::chrono::steady_clock::now() < end; ++rounds)
        hits += round() ? 1 : 0;
    return std::to_string(hits) + " of " + std::to_string(rounds);
}

} // namespace

// Without a race: the whole tree goes (read-only folders, odd names, links), and nothing a
// link in it leads to.
TEST(Hostile, DeleteRemovesTheTreeAndNothingItsLinksLeadTo) {
    TempDir dir;
    makeSampleTree(dir.path("tree"));
    writeFile(dir.folder("outside") + "/kept.txt", "kept");
    symlink(dir.path("outside").c_str(), dir.path("tree/sub/to-outside").c_str());
    Engine engine(dir);
    JobResult r = engine.run(spec(Operation::Delete, {dir.path("tree"), dir.path("missing")}));
    EXPECT_EQ(r.outcome, JobOutcome::Done) << r.message;
    EXPECT_EQ(r.itemsFailed, 0u);
    EXPECT_FALSE(exists(dir.path("tree")));
    EXPECT_EQ(readFile(dir.path("outside/kept.txt")), "kept");
}

// A folder on another file system than /tmp; empty when there is none.
std::string otherDevice() {
    struct stat a, b;
    if (stat("/tmp", &a) == 0 && stat("/dev/shm", &b) == 0 && a.st_dev != b.st_dev)
        return "/dev/shm";
    return {};
}

// Deleting their tree, and moving it to another file system (copied, then its sources
// deleted), against `rm -rf` in the same race.
TEST(Hostile, DeleteOrMoveOfTheirTreeNeverReachesOurPrivateFolder) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a second user racing the job needs root";
    enum Way { Delete, MoveAcross, RmRf };
    for (Way way : {Delete, MoveAcross, RmRf}) {
        SCOPED_TRACE(way == Delete ? "delete" : way == MoveAcross ? "move across" : "rm -rf");
        if (way == MoveAcross && otherDevice().empty())
            continue;
        const std::string hits = raceRounds([&] {
            TempDir dir;
            TempDir elsewhere(way == MoveAcross ? otherDevice() : "/tmp");
            makeRace(dir);
            {
                Swapper swapper(dir.path("tree/sub"), dir.path("tree/alt"), dir.path("private"));
                if (way == RmRf) {
                    shell("rm -rf '" + dir.path("tree") + "' 2>/dev/null");
                } else {
                    Engine engine(dir);
                    engine.run(way == Delete
                                   ? spec(Operation::Delete, {dir.path("tree")})
                                   : spec(Operation::Move, {dir.path("tree")}, elsewhere.root()));
                }
            }
            EXPECT_EQ(privateCopiesBelow(elsewhere.root()), "");
            return privateFilesLeft(dir) != FilesPerFolder || !exists(dir.path("private"));
        });
        EXPECT_EQ(hits.substr(0, 2), "0 ") << hits << " rounds deleted files of our private folder";
    }
}

// The copy of a whole tree by `cp -a` is no model here: it walks by path and takes our files
// in this race, so the copy is held to the rule alone.
TEST(Hostile, CopyOfTheirTreeNeverTakesOurPrivateFiles) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a second user racing the job needs root";
    const std::string hits = raceRounds([&] {
        TempDir dir;
        makeRace(dir);
        dir.folder("copy");
        JobResult result;
        {
            Swapper swapper(dir.path("tree/sub"), dir.path("tree/alt"), dir.path("private"));
            Engine engine(dir);
            result = engine.run(spec(Operation::Copy, {dir.path("tree")}, dir.path("copy")));
        }
        EXPECT_EQ(privateFilesLeft(dir), FilesPerFolder);
        EXPECT_EQ(result.outcome, JobOutcome::Done) << result.message;
        return !privateCopiesBelow(dir.path("copy")).empty();
    });
    EXPECT_EQ(hits.substr(0, 2), "0 ") << hits << " rounds put our private files in the copy";
}

// Merging our tree into theirs: their folder tree/sub holds files of the names ours has, and
// while we merge (files replaced, new ones made) they swap sub with a link to our private
// folder. Nothing may be made in, replaced in or trashed from that folder.
TEST(Hostile, MergeIntoTheirTreeNeverWritesIntoOurPrivateFolder) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a second user racing the job needs root";
    for (Operation op : {Operation::Copy, Operation::Move}) {
        SCOPED_TRACE(op == Operation::Copy ? "copy" : "move");
        const std::string hits = raceRounds([&] {
            TempDir dir;
            makeRace(dir);
            dir.folder("ours/tree/sub");
            for (int i = 0; i < MergedFiles; ++i) {
                writeFile(dir.path("ours/tree/sub/f") + std::to_string(i), "ours\n");
                writeFile(dir.path("ours/tree/sub/new") + std::to_string(i), "ours\n");
            }
            const std::string before = signature(dir.path("private"));
            {
                Swapper swapper(dir.path("tree/sub"), dir.path("tree/alt"), dir.path("private"));
                Engine engine(dir);
                engine.listener.onConflict = [](const ConflictQuestion &q) {
                    return ConflictAnswer{
                        q.canMerge ? ConflictChoice::Merge : ConflictChoice::Replace, false};
                };
                engine.run(spec(op, {dir.path("ours/tree")}, dir.root()));
            }
            return signature(dir.path("private")) != before;
        });
        EXPECT_EQ(hits.substr(0, 2), "0 ") << hits << " rounds changed our private folder";
    }
}
