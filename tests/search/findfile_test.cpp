// Tests of the search engine on real temporary trees, in both threading modes.
#include "search/findfile.h"
#include "search/postqueue.h"
#include "temptree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Records the events of a run as lines: "D <folder>" for a folder, "F <path>" for a hit, with
// the tree's root left out.
class Recorder {
public:
    // Registers all three handlers on the engine, so the Recorder must outlive every call the
    // engine can make to them. The folder handler looks up the stripped folder in answers and, if
    // it is found, writes that answer into the engine's ignore out-parameter. A folder without an
    // entry keeps whatever value the engine passed in.
    Recorder(TFindFile &engine, const std::string &root) : root_(root) {
        engine.SetOnFolderChange(
            [this](TFindFile &sender, const std::string &folder, TFolderIgnore &ignore) {
                events.push_back("D " + strip(folder));
                // Stores the depth the engine reports during the callback; for the fixture tree
                // the root comes out as level 1.
                levels.push_back(sender.CurrentLevel());
                const auto answer = answers.find(strip(folder));
                if (answer != answers.end())
                    ignore = answer->second;
            });
        engine.SetOnFileMatch([this](TFindFile &, const TFileDetails &hit) {
            events.push_back("F " + strip(std::string(hit.Location) + std::string(hit.Name)));
        });
        engine.SetOnSearchFinish([this](TFindFile &sender) {
            ++finishes;
            // Both flags are read inside the finish handler, so tests see the engine's state at
            // that moment rather than after Execute returns.
            abortedAtFinish = sender.Aborted();
            busyAtFinish = sender.Busy();
        });
    }

    // The list is sorted, so comparisons ignore visit order; tests that care about order search
    // events directly.
    std::vector<std::string> Hits() const {
        std::vector<std::string> hits;
        for (const auto &e : events)
            if (e[0] == 'F')
                hits.push_back(e.substr(2));
        std::sort(hits.begin(), hits.end());
        return hits;
    }
    std::vector<std::string> Folders() const {
        std::vector<std::string> folders;
        for (const auto &e : events)
            if (e[0] == 'D')
                folders.push_back(e.substr(2));
        std::sort(folders.begin(), folders.end());
        return folders;
    }

    std::vector<std::string> events;
    std::vector<uint16_t> levels;
    std::map<std::string, TFolderIgnore> answers;
    int finishes = 0;
    bool abortedAtFinish = false;
    // Starts true, so EXPECT_FALSE(busyAtFinish) also fails when the finish handler never runs.
    bool busyAtFinish = true;

private:
    // A path outside the root is kept whole but prefixed with "!", so it can never equal an
    // expected relative path; the root itself becomes the empty string.
    std::string strip(const std::string &path) const {
        return path.starts_with(root_) ? path.substr(root_.size()) : "!" + path;
    }
    std::string root_;
};

class FindFileTree : public ::testing::Test {
protected:
    void SetUp() override {
        // Two entries are hidden by a leading dot (.hid.txt and all of .hidden/); the rest sit at
        // depths 1 to 4, counting the root as 1.
        tree.File("a.txt");
        tree.File("b.c");
        tree.File(".hid.txt");
        tree.File("s1/c.txt");
        tree.File("s1/s2/d.txt");
        tree.File("s1/s2/s3/e.txt");
        tree.File(".hidden/f.txt");
    }

    TempTree tree;
};

TEST_F(FindFileTree, WalksPreOrderWithFoldersEnteredButNotReported) {
    TFindFile engine;
    Recorder r(engine, tree.Root());
    // No file name mask is set, so every visible file matches, b.c included; hidden files are not
    // reported and hidden folders are not entered.
    engine.Criteria().Files().SetLocation(tree.Root());
    engine.Execute();
    EXPECT_EQ(r.Hits(), (std::vector<std::string>{"a.txt", "b.c", "s1/c.txt", "s1/s2/d.txt",
                                                  "s1/s2/s3/e.txt"}));
    EXPECT_EQ(r.Folders(), (std::vector<std::string>{"", "s1/", "s1/s2/", "s1/s2/s3/"}));
    // A folder's own hits come before anything below it.
    const auto position = [&](const std::string &e) {
        return std::find(r.events.begin(), r.events.end(), e) - r.events.begin();
    };
    EXPECT_LT(position("F a.txt"), position("D s1/"));
    EXPECT_LT(position("D s1/"), position("F s1/c.txt"));
    EXPECT_LT(position("F s1/c.txt"), position("D s1/s2/"));
    // One level is recorded per folder event, in visit order, and the level drops back to 0 once
    // the search ends.
    EXPECT_EQ(r.levels, (std::vector<uint16_t>{1, 2, 3, 4}));
    EXPECT_EQ(engine.CurrentLevel(), 0);
    EXPECT_EQ(r.finishes, 1);
    EXPECT_FALSE(r.busyAtFinish);
}

TEST_F(FindFileTree, LevelLimitsAndRecursion) {
    struct Case {
        uint16_t minLevel, maxLevel;
        bool subfolders;
        std::vector<std::string> hits;
        std::vector<std::string> folders;
    };
    // Levels count the root as 1. {2,3} takes the s1 and s2 files and enters no deeper than level
    // 3. Without subfolders, only the root is visited. A maximum of 0 is no upper bound, so {4,0}
    // reaches only e.txt. {3,2} has its minimum above its maximum, so nothing matches, yet folders
    // are still entered down to level 2.
    const Case cases[] = {
        {2, 3, true, {"s1/c.txt", "s1/s2/d.txt"}, {"", "s1/", "s1/s2/"}},
        {0, 1, true, {"a.txt"}, {""}},
        {0, 0, false, {"a.txt"}, {""}},
        {4, 0, true, {"s1/s2/s3/e.txt"}, {"", "s1/", "s1/s2/", "s1/s2/s3/"}},
        {3, 2, true, {}, {"", "s1/"}},
    };
    for (const Case &c : cases) {
        TFindFile engine;
        Recorder r(engine, tree.Root());
        engine.Criteria().Files().SetFileName("*.txt");
        engine.Criteria().Files().SetLocation(tree.Root());
        engine.Criteria().Files().SetMinLevel(c.minLevel);
        engine.Criteria().Files().SetMaxLevel(c.maxLevel);
        engine.Criteria().Files().SetSubfolders(c.subfolders);
        engine.Execute();
        EXPECT_EQ(r.Hits(), c.hits) << c.minLevel << "-" << c.maxLevel;
        EXPECT_EQ(r.Folders(), c.folders) << c.minLevel << "-" << c.maxLevel;
    }
}

TEST_F(FindFileTree, FolderIgnoreAnswers) {
    // The answer is given only for s1/. fiJustThis drops c.txt but still descends,
    // fiJustSubfolders keeps c.txt but skips everything below s1, and fiThisAndSubfolders drops
    // both.
    const std::pair<TFolderIgnore, std::vector<std::string>> cases[] = {
        {fiNone, {"a.txt", "s1/c.txt", "s1/s2/d.txt", "s1/s2/s3/e.txt"}},
        {fiJustThis, {"a.txt", "s1/s2/d.txt", "s1/s2/s3/e.txt"}},
        {fiJustSubfolders, {"a.txt", "s1/c.txt"}},
        {fiThisAndSubfolders, {"a.txt"}},
    };
    for (const auto &[answer, hits] : cases) {
        TFindFile engine;
        Recorder r(engine, tree.Root());
        r.answers["s1/"] = answer;
        engine.Criteria().Files().SetFileName("*.txt");
        engine.Criteria().Files().SetLocation(tree.Root());
        engine.Execute();
        EXPECT_EQ(r.Hits(), hits) << answer;
    }
}

TEST_F(FindFileTree, MasksHiddenEntriesAndMissingTargets) {
    TFindFile engine;
    Recorder r(engine, tree.Root());
    // Two masks are separated by ';'. a.txt matches both *.txt and A* (case-insensitively) and
    // appears twice in the expected list. With the "<" location, the expected hits hold only
    // root-level files.
    engine.Criteria().Files().SetFileName("*.txt;A*");
    engine.Criteria().Files().SetLocation("<" + tree.Root());
    engine.Execute();
    EXPECT_EQ(r.Hits(), (std::vector<std::string>{"a.txt", "a.txt"}));

    r.events.clear();
    engine.Criteria().Files().SetFileName("*.txt");
    engine.Criteria().Files().SetLocation(tree.Root());
    // Criteria persist between Execute calls. Ignoring the hidden attribute lets dot-named files
    // match and lets the .hidden folder be entered.
    engine.Criteria().Attributes().SetHidden(fsIgnore);
    engine.Execute();
    EXPECT_EQ(r.Hits(), (std::vector<std::string>{".hid.txt", ".hidden/f.txt", "a.txt", "s1/c.txt",
                                                  "s1/s2/d.txt", "s1/s2/s3/e.txt"}));

    r.events.clear();
    // Requiring the directory attribute together with mask "*" makes folders the hits, reported
    // without a trailing slash; hidden is still ignored, so .hidden is among them.
    engine.Criteria().Attributes().SetDirectory(fsSet);
    engine.Criteria().Files().SetFileName("*");
    engine.Execute();
    EXPECT_EQ(r.Hits(), (std::vector<std::string>{".hidden", "s1", "s1/s2", "s1/s2/s3"}));

    r.events.clear();
    // A location that does not exist still yields exactly one folder event and no hits.
    engine.Criteria().Files().SetLocation(tree.Path("missing"));
    engine.Execute();
    EXPECT_EQ(r.events, (std::vector<std::string>{"D missing/"}));
}

TEST_F(FindFileTree, NamesThatAreNotUtf8AreFoundAndOpenable) {
    // The name holds two bytes that do not form valid UTF-8, and the file holds one byte of
    // content.
    const std::string path = tree.File("s1/bad\xff\xfe.txt", "x");
    TFindFile engine;
    std::vector<std::string> hits;
    engine.SetOnFileMatch([&](TFindFile &, const TFileDetails &hit) {
        hits.push_back(std::string(hit.Location) + std::string(hit.Name));
        EXPECT_EQ(hit.Size, 1);
        EXPECT_GT(hit.ModifiedTime, 40000.0);
    });
    // Each '?' covers one of the two odd bytes, and the uppercase extension still matches the
    // lowercase one.
    engine.Criteria().Files().SetFileName("bad??.TXT");
    engine.Criteria().Files().SetLocation(tree.Root());
    engine.Execute();
    ASSERT_EQ(hits, std::vector<std::string>{path});
    // Opening the reported path shows that Location plus Name reproduce the on-disk bytes rather
    // than a converted form.
    const int fd = ::open(hits[0].c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    ::close(fd);
}

TEST_F(FindFileTree, CriteriaNeedingDetailsAndContent) {
    // With the 1000-byte minimum, only this file is expected to pass the size test.
    tree.File("big.txt", std::string(5000, 'x') + " needle");
    TFindFile engine;
    Recorder r(engine, tree.Root());
    engine.Criteria().Files().SetLocation(tree.Root());
    engine.Criteria().Size().SetMin(1000);
    engine.Execute();
    EXPECT_EQ(r.Hits(), std::vector<std::string>{"big.txt"});
    r.events.clear();
    // The size limit is removed so that only the phrase filters; the uppercase phrase still finds
    // the lowercase text.
    engine.Criteria().Size().Clear();
    engine.Criteria().Content().SetPhrase("NEEDLE");
    engine.Execute();
    EXPECT_EQ(r.Hits(), std::vector<std::string>{"big.txt"});
}

// A writer blocked in opening a pipe wakes up when anyone opens the pipe for reading, so a
// content test that opens special files shows as an opened writer. The kernel tells where the
// writer thread is: asleep inside openat until a reader comes.
class PipeWriter {
public:
    // The thread publishes its /proc task directory before blocking, so the test thread can
    // inspect its kernel state; task_ is guarded because both threads touch it.
    explicit PipeWriter(const std::string &path) : path_(path) {
        thread_ = std::thread([this] {
            {
                std::lock_guard lock(taskMutex_);
                task_ = "/proc/self/task/" + std::to_string(::gettid());
            }
            // Opening a FIFO for writing blocks until someone opens it for reading; opened_
            // becomes true only after that.
            const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
            opened_ = true;
            if (fd >= 0)
                ::close(fd);
        });
        // Waits until the writer is surely parked in openat, so a later false from Opened() means
        // nobody read the pipe rather than the thread not having started yet.
        EXPECT_TRUE(PollUntil([this] { return AsleepInOpen(); })) << "the writer never blocked";
    }
    ~PipeWriter() {
        // Releases the writer if nobody opened the pipe.
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        thread_.join();
        if (fd >= 0)
            ::close(fd);
    }
    // Once the search is over: a woken writer leaves openat and says so; one nobody woke
    // sleeps on in it.
    bool Opened() {
        // The answer is settled either when the writer has left openat or when it is still asleep
        // there.
        PollUntil([this] { return opened_ || AsleepInOpen(); });
        return opened_;
    }

private:
    // Checks every millisecond and returns false if done still fails after 20 seconds, so a wedged
    // state becomes a failure instead of a hang.
    static bool PollUntil(const std::function<bool()> &done) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Sleeping ('S') inside the openat system call.
    bool AsleepInOpen() const {
        std::string taskPath;
        {
            std::lock_guard lock(taskMutex_);
            taskPath = task_;
        }
        if (taskPath.empty())
            return false;
        std::ifstream stat(taskPath + "/stat"), syscall(taskPath + "/syscall");
        std::string statLine, call;
        std::getline(stat, statLine);
        syscall >> call;
        // The state letter follows the last ')', because the command name in parentheses may
        // itself contain ')' or spaces. The first field of the syscall file is the number of the
        // call in progress.
        const size_t end = statLine.rfind(')');
        return end != std::string::npos && statLine.compare(end, 3, ") S") == 0 &&
               call == std::to_string(SYS_openat);
    }

    std::string path_;
    mutable std::mutex taskMutex_;
    std::string task_;
    std::atomic<bool> opened_{false};
    std::thread thread_;
};

TEST_F(FindFileTree, PhraseSearchNeverOpensPipesDirectlyOrThroughLinks) {
    tree.File("x.txt", "needle");
    ASSERT_EQ(::mkfifo(tree.Path("pipe.txt").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(tree.Path("hidden-pipe").c_str(), 0600), 0);
    // link-to-pipe.txt matches *.txt while its target hidden-pipe does not, so only an open that
    // follows the link could wake that writer.
    ASSERT_EQ(::symlink("hidden-pipe", tree.Path("link-to-pipe.txt").c_str()), 0);
    // Points at x.txt to show that regular files are still read through links.
    ASSERT_EQ(::symlink("x.txt", tree.Path("link-to-file.txt").c_str()), 0);
    PipeWriter direct(tree.Path("pipe.txt"));
    PipeWriter throughLink(tree.Path("hidden-pipe"));
    TFindFile engine;
    Recorder r(engine, tree.Root());
    engine.Criteria().Files().SetLocation("<" + tree.Root());
    engine.Criteria().Files().SetFileName("*.txt");
    engine.Criteria().Attributes().SetAttributeStatus(3, fsIgnore); // system: special files too
    engine.Criteria().Content().SetPhrase("needle");
    engine.Execute();
    // Only the two ways to reach x.txt's "needle" are hits, and neither pipe may have been opened
    // at all.
    EXPECT_EQ(r.Hits(), (std::vector<std::string>{"link-to-file.txt", "x.txt"}));
    EXPECT_FALSE(direct.Opened());
    EXPECT_FALSE(throughLink.Opened());
}

TEST_F(FindFileTree, ErrorsInCallersThreadReachTheCallerAfterTheFinish) {
    TFindFile engine;
    Recorder r(engine, tree.Root());
    engine.Criteria().Files().SetLocation(tree.Root());
    engine.SetOnFileMatch(
        [](TFindFile &, const TFileDetails &) { throw std::runtime_error("boom"); });
    // The handler's exception leaves Execute, yet the finish handler has run once and the engine
    // is idle again at level 0.
    EXPECT_THROW(engine.Execute(), std::runtime_error);
    EXPECT_EQ(r.finishes, 1);
    EXPECT_FALSE(engine.Busy());
    EXPECT_EQ(engine.CurrentLevel(), 0);
}

// A tree big enough that a threaded search is still running when the test acts on it.
class ThreadedSearch : public ::testing::Test {
protected:
    // There are 30 folders of 10 subfolders, each with one f.txt: 300 files and 331 folders
    // counting the root.
    void SetUp() override {
        // Built by appending: GCC 12 at -O3 reports a false -Wrestrict for a literal
        // prepended to a temporary string ("d" + std::to_string(i)).
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 10; ++j) {
                std::string path = "d";
                path += std::to_string(i) + "/e" + std::to_string(j) + "/f.txt";
                tree.File(path);
            }
        engine = std::make_unique<TFindFile>();
        engine->SetThreaded(true);
        // In threaded mode, the engine hands work meant for the owner thread to this queue. The
        // test thread runs it in WaitAndRun or RunPending.
        engine->SetPostToOwner([this](std::function<void()> work) { queue.Post(std::move(work)); });
        engine->Criteria().Files().SetLocation(tree.Root());
    }
    void WaitUntilIdle() {
        // Pumps the queue because posted work, the finish included, runs only when this thread
        // takes it. The 30-second limit turns a stuck search into a failure.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (engine->Busy() && std::chrono::steady_clock::now() < deadline)
            queue.WaitAndRun(50ms);
        ASSERT_FALSE(engine->Busy());
    }

    TempTree tree;
    TPostQueue queue;
    std::unique_ptr<TFindFile> engine;
};

TEST_F(ThreadedSearch, GivesTheSameHitsAsTheCallersThread) {
    std::vector<std::string> threadedHits;
    std::vector<std::string> directHits;
    // The same handler fills either vector; target is switched between the threaded run and the
    // direct run.
    std::vector<std::string> *target = &threadedHits;
    std::thread::id ownerThread = std::this_thread::get_id();
    std::thread::id finishThread;
    engine->SetOnFileMatch([&](TFindFile &, const TFileDetails &hit) {
        target->push_back(std::string(hit.Location) + std::string(hit.Name));
    });
    engine->SetOnSearchFinish([&](TFindFile &) { finishThread = std::this_thread::get_id(); });
    engine->Execute();
    WaitUntilIdle();
    // The finish handler ran on the test thread, having been posted through the queue.
    EXPECT_EQ(finishThread, ownerThread);
    target = &directHits;
    engine->SetThreaded(false);
    engine->Execute();
    EXPECT_EQ(threadedHits.size(), 300u);
    // Equality of the whole vectors also shows that the threaded search reports hits in the same
    // order.
    EXPECT_EQ(threadedHits, directHits);
}

TEST_F(ThreadedSearch, AbortFromAnotherThreadFinishesOnceWithAbortedSet) {
    Recorder r(*engine, tree.Root());
    std::atomic<int> folders{0};
    engine->SetOnFolderChange([&](TFindFile &, const std::string &, TFolderIgnore &) {
        ++folders;
        std::this_thread::sleep_for(2ms);
    });
    // With no search running, Abort leaves Aborted false.
    engine->Abort(); // idle: no effect
    EXPECT_FALSE(engine->Aborted());
    engine->Execute();
    // In threaded mode, Execute returns while the worker still runs; the 2 ms sleep per folder
    // keeps it running long enough to be aborted.
    EXPECT_TRUE(engine->Busy());
    while (folders < 3)
        std::this_thread::sleep_for(1ms);
    // Abort is called from a third thread, neither the owner nor the worker.
    std::thread([&] { engine->Abort(); }).join();
    WaitUntilIdle();
    EXPECT_EQ(r.finishes, 1);
    EXPECT_TRUE(r.abortedAtFinish);
    EXPECT_TRUE(engine->Aborted());
    // Fewer than the tree's 331 folders shows that the walk stopped early.
    EXPECT_LT(folders, 331);
    // Any work still queued must not produce a second finish.
    queue.RunPending();
    EXPECT_EQ(r.finishes, 1);

    engine->SetOnFolderChange(nullptr);
    // The next Execute clears the aborted state left by the previous run.
    engine->Execute();
    WaitUntilIdle();
    EXPECT_FALSE(engine->Aborted());
    EXPECT_EQ(r.finishes, 2);
}

TEST_F(ThreadedSearch, ExecuteWhileBusyIsIgnored) {
    int begins = 0;
    int finishes = 0;
    std::atomic<bool> release{false};
    engine->SetOnSearchBegin([&](TFindFile &) { ++begins; });
    engine->SetOnSearchFinish([&](TFindFile &) { ++finishes; });
    // Holds the worker in its first folder, so the second Execute surely arrives while the first
    // search is busy.
    engine->SetOnFolderChange([&](TFindFile &, const std::string &, TFolderIgnore &) {
        while (!release)
            std::this_thread::sleep_for(1ms);
    });
    engine->Execute();
    // This call is ignored, so no second begin or finish follows.
    engine->Execute();
    release = true;
    WaitUntilIdle();
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(finishes, 1);
}

TEST_F(ThreadedSearch, HandlerErrorIsShownOnceAndTheSearchFinishes) {
    std::vector<std::string> shown;
    std::thread::id shownOn;
    int finishes = 0;
    engine->SetErrorDisplay([&](const std::string &message) {
        shown.push_back(message);
        shownOn = std::this_thread::get_id();
    });
    engine->SetOnSearchFinish([&](TFindFile &sender) {
        ++finishes;
        EXPECT_FALSE(sender.Aborted());
        // The error must already have been shown when the finish runs.
        EXPECT_EQ(shown.size(), 1u); // the error comes first
    });
    engine->SetOnFileMatch(
        [](TFindFile &, const TFileDetails &) { throw std::runtime_error("boom"); });
    engine->Execute();
    WaitUntilIdle();
    EXPECT_EQ(shown, std::vector<std::string>{"boom"});
    // The error display ran on the test thread, not on the worker.
    EXPECT_EQ(shownOn, std::this_thread::get_id());
    EXPECT_EQ(finishes, 1);
}

TEST_F(ThreadedSearch, DestroyingABusyEngineWaitsForItsWorker) {
    std::atomic<int> hits{0};
    int finishes = 0;
    engine->SetOnFileMatch([&](TFindFile &, const TFileDetails &) {
        ++hits;
        std::this_thread::sleep_for(1ms);
    });
    engine->SetOnSearchFinish([&](TFindFile &) { ++finishes; });
    engine->Execute();
    while (hits == 0)
        std::this_thread::sleep_for(1ms);
    // The engine is destroyed mid-search; the hit count must not move afterwards, so the
    // destructor has stopped the worker.
    engine.reset();
    const int hitsAtDestruction = hits;
    queue.RunPending(); // a completion posted by the worker finds the engine gone
    // The finish handler never runs for a destroyed engine.
    EXPECT_EQ(finishes, 0);
    EXPECT_EQ(hits, hitsAtDestruction);
    // Fewer than the 300 files shows that the search was cut short rather than completed.
    EXPECT_LT(hitsAtDestruction, 300);
}

TEST(FindFile, ThreadedModeNeedsAPostFunction) {
    TFindFile engine;
    engine.SetThreaded(true);
    // Threaded mode without SetPostToOwner makes Execute throw and leaves the engine idle.
    EXPECT_THROW(engine.Execute(), std::logic_error);
    EXPECT_FALSE(engine.Busy());
}

} // namespace
