// The trash's file work and the queue's scheduling of jobs per device.
#include "fileopsfixture.h"

#include <chrono>
#include <functional>
#include <future>
#include <sys/mount.h>
#include <thread>

using namespace fileopstest;

TEST(TrashBin, FolderTrashWritesEncodedInfoAndDirectorySizesThenRestores) {
    TempDir dir;
    TrashBin trash(dir.path("Trash"), {});
    const std::string folder = dir.folder("a b%" + GbkName);
    writeFile(folder + "/data", std::string(1234, 'd'));
    std::string trashed;
    TrashError error;
    // moveToTrash reports the folder's new place through `trashed` and any failure through
    // `error`; the ASSERT stops the test here so the later checks never read an info file that was
    // not written.
    ASSERT_TRUE(trash.moveToTrash(folder, &trashed, &error)) << error.message;
    EXPECT_FALSE(exists(folder));
    const std::string name = "a b%" + GbkName;
    EXPECT_EQ(trashed, dir.path("Trash/files/" + name));
    std::string info = readFile(dir.path("Trash/info/" + name + ".trashinfo"));
    // find(...) == 0 checks position, not just presence: the info must begin with the header and a
    // Path line holding exactly encodePath of the original full path.
    EXPECT_EQ(info.find("[Trash Info]\nPath=" + TrashBin::encodePath(folder) + "\n"), 0u);
    EXPECT_NE(info.find("a%20b%25%D6%D0%CE%C4.txt"), std::string::npos) << info;
    std::string sizes = readFile(dir.path("Trash/directorysizes"));
    // A directorysizes line begins with the folder's byte total, 1234 here from its single data
    // file, followed by a space; rfind from position 0 tests that prefix.
    EXPECT_EQ(sizes.rfind("1234 ", 0), 0u) << sizes;
    EXPECT_NE(sizes.find(" a%20b%25%D6%D0%CE%C4.txt\n"), std::string::npos) << sizes;
    EXPECT_EQ(TrashBin::decodePath(TrashBin::encodePath(folder)), folder);

    ASSERT_EQ(trash.items().size(), 1u);
    EXPECT_EQ(trash.items()[0].originalPath, folder);
    EXPECT_TRUE(trash.contains(trashed));
    ASSERT_TRUE(trash.restore(trashed, &error)) << error.message;
    EXPECT_EQ(readFile(folder + "/data"), std::string(1234, 'd'));
    // Restoring a folder drops its directorysizes line, and since it was the only entry the file
    // is left empty.
    EXPECT_EQ(readFile(dir.path("Trash/directorysizes")), "");
    EXPECT_TRUE(trash.items().empty());
    // The trash's own files folder may not be moved into the trash, so this call must fail.
    EXPECT_FALSE(trash.moveToTrash(dir.path("Trash/files"), &trashed, &error));
}

TEST(TrashBin, ItemOnAnotherVolumeGoesToThatVolumesTrash) {
    TempDir home, volume;
    // Mounting needs privilege; without it the test skips instead of failing.
    if (mount("tmpfs", volume.root().c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    // The second argument lists volume roots, so an item below volume.root() goes to that volume's
    // trash and not to the home one.
    TrashBin trash(home.path("Trash"), {volume.root()});
    writeFile(volume.folder("docs") + "/note.txt", "note");
    std::string trashed;
    TrashError error;
    ASSERT_TRUE(trash.moveToTrash(volume.path("docs/note.txt"), &trashed, &error)) << error.message;
    const std::string own = volume.path(".Trash-" + std::to_string(getuid()));
    EXPECT_EQ(trashed, own + "/files/note.txt");
    // Volume trash info stores Path relative to the volume root, yet items() on the next lines
    // must give back the full original path.
    EXPECT_NE(readFile(own + "/info/note.txt.trashinfo").find("\nPath=docs/note.txt\n"),
              std::string::npos);
    ASSERT_EQ(trash.items().size(), 1u);
    EXPECT_EQ(trash.items()[0].originalPath, volume.path("docs/note.txt"));
    ASSERT_TRUE(trash.erase(trashed, &error)) << error.message;
    EXPECT_TRUE(trash.items().empty());
    // MNT_DETACH unmounts lazily, so it succeeds even while something still holds the tmpfs.
    umount2(volume.root().c_str(), MNT_DETACH);
}

TEST(JobQueue, JobsOnOneDeviceRunInTurnOthersInParallel) {
    TempDir dir;
    struct stat tmpSt, shmSt;
    // /dev/shm counts as another device only when its st_dev differs from /tmp's; otherwise the
    // third job shares the first job's device and the parallel check below is skipped.
    bool otherDevice =
        stat("/dev/shm", &shmSt) == 0 && stat("/tmp", &tmpSt) == 0 && tmpSt.st_dev != shmSt.st_dev;
    TempDir other(otherDevice ? "/dev/shm" : "/tmp");
    writeFile(dir.path("f"), "f");
    dir.folder("one");
    dir.folder("two");
    writeFile(dir.path("one/f"), "old");
    Engine engine(dir);
    // The first job waits in its conflict question until the test lets it go on.
    std::promise<void> release;
    // A shared_future lets the conflict lambda hold its own copy of the waiting side while the
    // test keeps the promise to release it.
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> asking;
    std::future<void> asked = asking.get_future();
    // Only the first job meets a conflict, because one/f already exists; it signals `asking` and
    // blocks until released, holding its device's turn meanwhile.
    engine.listener.onConflict = [released, &asking](const ConflictQuestion &) {
        asking.set_value();
        released.wait();
        return ConflictAnswer{ConflictChoice::Replace, false};
    };
    JobId first = engine.queue.submit(spec(Operation::Copy, {dir.path("f")}, dir.path("one")));
    JobId second = engine.queue.submit(spec(Operation::Copy, {dir.path("f")}, dir.path("two")));
    JobId elsewhere = engine.queue.submit(spec(Operation::Copy, {dir.path("f")}, other.root()));
    auto phaseOf = [&](JobId id) {
        for (const JobProgress &p : engine.queue.jobs())
            if (p.id == id)
                return p.phase;
        // A job that jobs() no longer lists is treated as finished.
        return JobPhase::Finished;
    };
    // Polls the queue's state until `done` holds (false after a generous time).
    auto waitUntil = [](const std::function<bool()> &done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The last call decides the answer, so a state reached right at the deadline still counts.
        return done();
    };
    // While the first job holds its device, the job on another device runs to its end and
    // the second one on the same device waits.
    asked.wait();
    // Only when the third job's target is on a separate device can it be expected to finish while
    // the first job is blocked.
    if (otherDevice) {
        EXPECT_TRUE(waitUntil([&] { return phaseOf(elsewhere) == JobPhase::Finished; }));
    }
    // The second job targets the first one's device, so it must still be waiting.
    EXPECT_EQ(phaseOf(second), JobPhase::Queued);
    // A queued job cancelled ends without waiting for its turn.
    engine.queue.cancel(second);
    EXPECT_TRUE(waitUntil([&] { return phaseOf(second) == JobPhase::Finished; }));
    // A queued job that is cancelled ends as Cancelled and copies nothing, which the missing two/f
    // confirms.
    EXPECT_EQ(engine.listener.result(second).outcome, JobOutcome::Cancelled);
    EXPECT_FALSE(exists(dir.path("two/f")));
    // Releasing lets the lambda answer Replace, so one/f changes from "old" to the content of f.
    release.set_value();
    // waitIdle returns once every job has ended, so the results read afterwards are final.
    engine.queue.waitIdle();
    EXPECT_EQ(engine.listener.result(first).outcome, JobOutcome::Done);
    EXPECT_EQ(readFile(dir.path("one/f")), "f");
}
