// The trash against another user: planted per-volume trash folders, links out of a trash,
// hostile .trashinfo places, and volumes where no trash can be had.
#include "fileopsfixture.h"

#include <grp.h>
#include <sys/mount.h>
#include <sys/wait.h>

using namespace fileopstest;

namespace {

// The uid the child processes of asOtherUser switch to, acting as the second user.
constexpr uid_t OtherUid = 65534;

// The real uid as decimal text, used to build the .Trash/<uid> and .Trash-<uid> names.
std::string uidText() {
    return std::to_string(getuid());
}

// A tmpfs mounted on a fresh folder (root mode 1777, as on a shared volume), unmounted with
// the object; mounted() is false where mounting is not permitted.
class Volume {
public:
    // The result of mount is kept so the destructor unmounts only what was mounted, leaving the
    // plain folder alone when mounting failed.
    Volume() { mounted_ = mount("tmpfs", dir_.root().c_str(), "tmpfs", 0, "size=2m") == 0; }
    ~Volume() {
        if (mounted_)
            umount2(dir_.root().c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string &root() const { return dir_.root(); }
    std::string path(const std::string &relative) const { return dir_.path(relative); }

private:
    // Members are destroyed after the destructor body runs, so the tmpfs is unmounted before the
    // TempDir removes its folder.
    TempDir dir_;
    bool mounted_ = false;
};

// Runs `body` in a child process that became the other user; true when it ran and succeeded.
bool asOtherUser(const std::function<bool()> &body) {
    pid_t child = fork();
    if (child == 0) {
        // setgroups runs first while still privileged, and the group ids are set before the user
        // id, since after setresuid the process may no longer change its groups or gids.
        if (setgroups(0, nullptr) != 0 || setresgid(OtherUid, OtherUid, OtherUid) != 0 ||
            setresuid(OtherUid, OtherUid, OtherUid) != 0)
            _exit(90);
        // A zero umask makes modes such as 0777 passed by `body` take effect exactly, so what the
        // other user plants is writable by all.
        umask(0);
        // _exit ends the child without unwinding, so the test's objects inherited through fork,
        // such as TempDir, are not destroyed in it.
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A failed user switch (exit 90), a body that returned false, or a child killed by a signal
    // all count as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A volume with a sticky shared .Trash (when `sticky`), and a file of ours on it.
bool prepareVolume(const Volume &volume, bool sticky) {
    // mkdir's mode is cut by the umask, so chmod sets 01777 afterwards to give the shared .Trash
    // its sticky bit and make it writable by all.
    if (sticky && (mkdir(volume.path(".Trash").c_str(), 0755) != 0 ||
                   chmod(volume.path(".Trash").c_str(), 01777) != 0))
        return false;
    // doc.txt at the volume root is the file each test tries to move to the trash.
    writeFile(volume.path("doc.txt"), "ours");
    return true;
}

} // namespace

// Each case plants something as the other user, then checks where our file goes; `expected` names
// that trash relative to the volume root, and an empty one means the file must stay where it is.
TEST(TrashSafety, PlantedVolumeTrashOfAnotherUserIsNeverUsed) {
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to mount a volume and to act as a second user";
    // Handed to the other user so a link planted on the volume can point at a folder of theirs on
    // a different device.
    TempDir elsewhere("/dev/shm"); // another device than the volume
    chown(elsewhere.root().c_str(), OtherUid, OtherUid);
    const std::string mine = uidText();
    const struct {
        const char *name;
        bool sticky;
        std::function<bool(const Volume &)> plant; // run as the other user
        std::string expected;                      // the trash we use; empty: none at all
    } cases[] = {
        {"their folder as .Trash/uid", true,
         [&](const Volume &v) {
             // Their own folder with files and info, all writable by all, sits where our per-user
             // folder in the shared .Trash belongs; the trash must pass it over for .Trash-<uid>.
             return mkdir(v.path(".Trash/" + mine).c_str(), 0777) == 0 &&
                    mkdir(v.path(".Trash/" + mine + "/files").c_str(), 0777) == 0 &&
                    mkdir(v.path(".Trash/" + mine + "/info").c_str(), 0777) == 0;
         },
         ".Trash-" + mine},
        {"a link to their folder as .Trash/uid", true,
         [&](const Volume &v) {
             // A link named with our uid points to a folder of theirs beside it in .Trash.
             return mkdir(v.path(".Trash/theirs").c_str(), 0777) == 0 &&
                    symlink("theirs", v.path(".Trash/" + mine).c_str()) == 0;
         },
         ".Trash-" + mine},
        {"a link to another device as .Trash/uid", true,
         [&](const Volume &v) {
             // A link leaving the volume for their folder on /dev/shm.
             return symlink(elsewhere.root().c_str(), v.path(".Trash/" + mine).c_str()) == 0;
         },
         ".Trash-" + mine},
        {"their folder as .Trash-uid, .Trash not shared", false,
         [&](const Volume &v) { return mkdir(v.path(".Trash-" + mine).c_str(), 0777) == 0; }, ""},
        {"their folder as .Trash-uid, .Trash shared", true,
         [&](const Volume &v) { return mkdir(v.path(".Trash-" + mine).c_str(), 0777) == 0; },
         ".Trash/" + mine},
    };
    // Each case gets a fresh volume and home trash, so nothing planted carries over.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Volume volume;
        // GTEST_SKIP here ends the whole test, not only this case.
        if (!volume.mounted())
            GTEST_SKIP() << "mounting a tmpfs is not permitted here";
        ASSERT_TRUE(prepareVolume(volume, c.sticky));
        ASSERT_TRUE(asOtherUser([&] { return c.plant(volume); })) << "planting failed";
        TempDir home;
        TrashBin trash(home.path("Trash"), {volume.root()});
        const std::string doc = volume.path("doc.txt");

        // canTrash must agree with what moveToTrash then does.
        EXPECT_EQ(trash.canTrash(doc), !c.expected.empty());
        std::string trashed;
        TrashError error;
        const bool moved = trash.moveToTrash(doc, &trashed, &error);
        if (c.expected.empty()) {
            EXPECT_FALSE(moved);
            // noTrash tells that no usable trash exists, as opposed to some other failure, and the
            // file stays untouched.
            EXPECT_TRUE(error.noTrash) << error.message;
            EXPECT_EQ(readFile(doc), "ours");
        } else {
            ASSERT_TRUE(moved) << error.message;
            EXPECT_EQ(trashed, volume.path(c.expected + "/files/doc.txt"));
            struct stat st;
            // lstat does not follow links, so a planted link in place of the trash folder shows up
            // as a link; the folder must be a real one of ours with mode 0700.
            ASSERT_EQ(lstat(volume.path(c.expected).c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_uid, getuid());
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        }
        // Our file is where we put it, not in a folder of theirs; none of theirs is listed.
        const std::string at =
            c.expected.empty() ? doc : volume.path(c.expected + "/files/doc.txt");
        // find lists every doc.txt on the volume and on elsewhere; exactly one line, at the
        // expected place, shows nothing went into their folders.
        EXPECT_EQ(shell("find '" + volume.root() + "' '" + elsewhere.root() + "' -name doc.txt"),
                  at + "\n");
        // Every trash folder the bin reports must be a real folder owned by us, never one they
        // planted.
        for (const std::string &folder : trash.folders()) {
            struct stat st;
            ASSERT_EQ(lstat(folder.c_str(), &st), 0) << folder;
            EXPECT_TRUE(S_ISDIR(st.st_mode) && st.st_uid == getuid()) << folder;
        }
    }
}

TEST(TrashSafety, EmptyingNeverFollowsAPlantedTrashIntoOurFolders) {
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to mount a volume and to act as a second user";
    const std::string mine = uidText();
    // Both per-user places are planted in turn: the folder inside the shared .Trash and the
    // volume's own .Trash-<uid>.
    for (const std::string &planted : {".Trash/" + mine, ".Trash-" + mine}) {
        SCOPED_TRACE(planted);
        Volume volume;
        if (!volume.mounted())
            GTEST_SKIP() << "mounting a tmpfs is not permitted here";
        ASSERT_TRUE(prepareVolume(volume, true));
        TempDir home;
        home.folder("precious");
        writeFile(home.path("precious/data"), "keep me");
        // Their trash folder: files/ leads into our home, info/ names what is there.
        ASSERT_TRUE(asOtherUser([&] {
            const std::string trashDir = volume.path(planted);
            // files/ is a link into our home and info/ names "precious", so a trash that followed
            // the link would take our folder for a trashed item.
            return mkdir(trashDir.c_str(), 0777) == 0 &&
                   symlink(home.root().c_str(), (trashDir + "/files").c_str()) == 0 &&
                   mkdir((trashDir + "/info").c_str(), 0777) == 0 && [&] {
                       writeFile(trashDir + "/info/precious.trashinfo",
                                 "[Trash Info]\nPath=precious\nDeletionDate=2026-01-01T00:00:00\n");
                       return true;
                   }();
        }));
        TrashBin trash(home.path("Trash"), {volume.root()});
        // Erasing each listed item is what emptying does; the planted entry must not be among
        // them.
        for (const TrashedItem &item : trash.items()) // what emptying the trash does
            trash.erase(item.trashedPath);
        TrashError error;
        // Erase and restore by path are refused for the item reached through the planted link.
        EXPECT_FALSE(trash.erase(volume.path(planted + "/files/precious"), &error));
        EXPECT_FALSE(trash.restore(volume.path(planted + "/files/precious"), &error));
        EXPECT_TRUE(trash.items().empty());
        // Our folder must have survived both emptying and the direct calls.
        EXPECT_EQ(readFile(home.path("precious/data")), "keep me");
    }
}

// Runs without root; the volume case is added only where the tmpfs could be mounted.
TEST(TrashSafety, HostileInfoPlacesAreRefusedButStayListedAndErasable) {
    TempDir dir;
    const std::string outside = dir.folder("outside");
    Volume volume;
    struct Place {
        std::string topDir;
        std::string trashDir;
        bool home;
    };
    // The home trash lives in data/Trash, with data as its top folder for relative places.
    std::vector<Place> places = {{dir.folder("data"), dir.path("data/Trash"), true}};
    if (volume.mounted())
        places.push_back({volume.root(), volume.path(".Trash-" + uidText()), false});
    for (const Place &place : places) {
        SCOPED_TRACE(place.home ? "home trash" : "volume trash");
        TrashBin trash(dir.path("data/Trash"), {volume.root()});
        // Relative places start at the trash's top folder; absolute ones are taken as they are
        // in the home trash and only inside the volume in a volume's trash.
        const std::string climb = "../../../../../../../../../../../.." + outside + "/escaped";
        const struct {
            std::string written;
            std::string original; // empty: refused
        } cases[] = {
            {climb, ""},
            {"sub/../../escaped", ""},
            {"docs/a.txt", place.topDir + "/docs/a.txt"},
            {place.topDir + "/b.txt%00.evil", ""},
            {place.topDir + "/c.txt", place.topDir + "/c.txt"},
            {outside + "/d.txt", place.home ? outside + "/d.txt" : ""},
        };
        // mkdir -p makes the trash with both subfolders, and chmod gives it mode 0700.
        shell("mkdir -p '" + place.trashDir + "/files' '" + place.trashDir + "/info'");
        chmod(place.trashDir.c_str(), 0700);
        // Each case gets a file eN and an info file whose Path line is the written place.
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const std::string name = "e" + std::to_string(i);
            writeFile(place.trashDir + "/files/" + name, name);
            writeFile(place.trashDir + "/info/" + name + ".trashinfo",
                      "[Trash Info]\nPath=" + cases[i].written + "\n");
        }
        // Every entry is listed, the refused ones included.
        ASSERT_EQ(trash.items().size(), std::size(cases));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].written);
            const std::string trashed = place.trashDir + "/files/e" + std::to_string(i);
            TrashedItem item;
            ASSERT_TRUE(trash.describe(trashed, &item));
            const bool refused = cases[i].original.empty();
            // describe must flag exactly the cases whose original is empty as refused.
            ASSERT_EQ(item.pathRefused, refused) << item.originalPath;
            TrashError error;
            if (!refused) {
                ASSERT_EQ(item.originalPath, cases[i].original);
                EXPECT_TRUE(trash.restore(trashed, &error)) << error.message;
                EXPECT_EQ(readFile(cases[i].original), "e" + std::to_string(i));
                // The restored file is removed so the later existence checks see only strays.
                unlink(cases[i].original.c_str());
                continue;
            }
            // A refused place is never restored to, and the item stays in the trash.
            EXPECT_FALSE(trash.restore(trashed, &error));
            EXPECT_TRUE(exists(trashed));
            // The user may still put it where they choose, or delete it.
            if (i % 2 == 0) {
                const std::string picked = place.topDir + "/picked" + std::to_string(i);
                ASSERT_TRUE(trash.restoreTo(trashed, picked, &error)) << error.message;
                EXPECT_EQ(readFile(picked), "e" + std::to_string(i));
            } else {
                ASSERT_TRUE(trash.erase(trashed, &error)) << error.message;
            }
            EXPECT_FALSE(exists(trashed));
        }
        EXPECT_TRUE(trash.items().empty());
        // None of the places the hostile paths aimed at came into being.
        EXPECT_FALSE(exists(outside + "/escaped"));
        EXPECT_FALSE(exists(place.topDir + "/b.txt"));
        EXPECT_FALSE(exists(dir.path("escaped")));
    }
}

TEST(TrashSafety, TrashJobNamesItemsWithoutATrashAndAsksNothing) {
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to mount a volume";
    Volume volume;
    if (!volume.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    // Another user holds the volume's .Trash-$uid and there is no shared .Trash.
    ASSERT_TRUE(prepareVolume(volume, false));
    const std::string own = volume.path(".Trash-" + uidText());
    // The volume's own .Trash-<uid> exists but belongs to the other user, and without a shared
    // .Trash no usable trash is left on the volume.
    ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
    ASSERT_EQ(chown(own.c_str(), OtherUid, OtherUid), 0);
    TempDir dir;
    writeFile(dir.path("home.txt"), "h");
    TestListener listener;
    // The queue owns its trash bin; the listener gets a queue pointer afterwards so it can reach
    // it.
    JobQueue queue(&listener, TrashBin(dir.path("Trash"), {volume.root()}));
    listener.queue = &queue;
    const std::string doc = volume.path("doc.txt");
    EXPECT_FALSE(queue.trash().canTrash(doc));
    EXPECT_TRUE(queue.trash().canTrash(dir.path("home.txt")));
    // One Trash job with an item that has no trash and one that does.
    JobId id = queue.submit(spec(Operation::Trash, {doc, dir.path("home.txt")}));
    queue.waitIdle();
    JobResult result = listener.result(id);
    // The item without a trash is reported in `untrashable` rather than as an error or a question,
    // and stays in place, while the home file still reaches the home trash.
    EXPECT_EQ(result.untrashable, std::vector<std::string>{doc});
    EXPECT_TRUE(listener.errors.empty());
    EXPECT_EQ(readFile(doc), "ours");
    EXPECT_TRUE(exists(dir.path("Trash/files/home.txt")));
}
