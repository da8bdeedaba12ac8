// Tests of the back/forward list and the recent-folders list: recording, stepping, menus, file.
#include "core/navigationhistory.h"
#include "core/recentfolders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Keys = std::vector<std::string>;

// Maps the indexes that backIndexes or nextIndexes return onto their keys in entries(), so
// expectations can be written as folder names; each index must be inside entries().
Keys keysAt(const NavigationHistory &history, const std::vector<std::size_t> &indexes) {
    Keys keys;
    for (std::size_t i : indexes) {
        keys.push_back(history.entries()[i]);
    }
    return keys;
}

// Does the same for menuIndexes, so the menu's order can be compared as a list of keys.
Keys menuOf(const RecentFolders &recent) {
    Keys keys;
    for (std::size_t i : recent.menuIndexes()) {
        keys.push_back(recent.entries()[i]);
    }
    return keys;
}

// A Reachable that accepts every key, so back, forward and goTo never drop an entry in the tests
// that use it.
const NavigationHistory::Reachable everywhere = [](const std::string &) { return true; };

// Builds a history by recording the keys in order, as ordinary folder visits.
NavigationHistory visited(const Keys &keys) {
    NavigationHistory history;
    for (const auto &key : keys) {
        history.record(key);
    }
    return history;
}

// Follows the program's order: back returns the key to show, and the folder change that follows
// calls record with that same key. That call leaves entries as they are and only the position has
// moved, so after two steps A is current with B and C ahead.
TEST(NavigationHistory, ThreeFoldersAndTwoStepsBack) {
    NavigationHistory history = visited({"A", "B", "C"});
    EXPECT_EQ(history.back(everywhere), "B");
    history.record("B"); // the folder change caused by the step itself is not recorded again
    EXPECT_EQ(history.back(everywhere), "A");
    history.record("A");
    EXPECT_EQ(history.entries(), (Keys{"A", "B", "C"}));
    EXPECT_FALSE(history.hasBackItems());
    EXPECT_TRUE(history.hasNextItems());
    EXPECT_TRUE(history.backIndexes().empty());
    EXPECT_EQ(keysAt(history, history.nextIndexes()), (Keys{"B", "C"}));
    EXPECT_EQ(history.back(everywhere), std::nullopt); // at the oldest entry nothing happens

    history.record("D"); // a new folder after stepping back drops the forward entries
    EXPECT_EQ(history.entries(), (Keys{"A", "D"}));
    EXPECT_FALSE(history.hasNextItems());
}

// Trace: A, B, then A again. The older A is removed and the new one is appended, so the list is B,
// A with A current and B behind it.
TEST(NavigationHistory, RevisitKeepsOneEntryNewest) {
    NavigationHistory history = visited({"A", "B", "A"});
    EXPECT_EQ(history.entries(), (Keys{"B", "A"}));
    EXPECT_EQ(keysAt(history, history.backIndexes()), (Keys{"B"}));
}

// Back and forward are called here without the record that follows them in the program. The third
// back at the oldest entry and the third forward at the newest leave both states unchanged.
TEST(NavigationHistory, EnabledStatesAfterEachMove) {
    struct Step {
        std::string action; // "visit X", "back", "forward"
        bool hasBack;
        bool hasNext;
    };
    const std::vector<Step> steps = {
        {"visit A", false, false}, {"visit B", true, false}, {"visit C", true, false},
        {"back", true, true},      {"back", false, true},    {"back", false, true},
        {"forward", true, true},   {"forward", true, false}, {"forward", true, false},
    };
    NavigationHistory history;
    for (std::size_t n = 0; n < steps.size(); ++n) {
        const Step &step = steps[n];
        // substr(6) drops the six characters of "visit " and leaves the folder key.
        if (step.action.starts_with("visit ")) {
            history.record(step.action.substr(6));
        } else if (step.action == "back") {
            history.back(everywhere);
        } else {
            history.forward(everywhere);
        }
        EXPECT_EQ(history.hasBackItems(), step.hasBack) << "step " << n;
        EXPECT_EQ(history.hasNextItems(), step.hasNext) << "step " << n;
    }
}

// Both lists keep at most 11 entries. After F1 to F12, F1 has gone and F2 is first. The menu holds
// the 10 entries other than the current F12.
TEST(NavigationHistory, TwelveFoldersKeepElevenAndDropOldest) {
    NavigationHistory history;
    RecentFolders recent;
    for (int i = 1; i <= 12; ++i) {
        // Appended rather than "F" + to_string(i): GCC 12 at -O3 reports a false -Wrestrict
        // for a literal prepended to a temporary string.
        std::string folder = "F";
        folder += std::to_string(i);
        history.record(folder);
        recent.record(folder);
    }
    // ASSERT rather than EXPECT, so that front() below is only read when the size is as expected.
    ASSERT_EQ(history.entries().size(), 11u);
    EXPECT_EQ(history.entries().front(), "F2");
    ASSERT_EQ(recent.entries().size(), 11u);
    EXPECT_EQ(recent.entries().front(), "F2");
    const Keys menu = menuOf(recent);
    EXPECT_EQ(menu.size(), 10u);
    EXPECT_EQ(menu.front(), "F11"); // newest first, never the folder shown now
    EXPECT_EQ(std::set<std::string>(menu.begin(), menu.end()).count("F12"), 0u);
}

// Clear comes after a step back, so that it must empty the entries behind and ahead of the
// position.
TEST(NavigationHistory, ClearEmptiesBothDirections) {
    NavigationHistory history = visited({"A", "B", "C"});
    history.back(everywhere);
    history.clear();
    EXPECT_TRUE(history.entries().empty());
    EXPECT_FALSE(history.hasBackItems());
    EXPECT_EQ(history.back(everywhere), std::nullopt);
    EXPECT_EQ(history.forward(everywhere), std::nullopt);
    history.record("D");
    EXPECT_EQ(history.entries(), (Keys{"D"}));
}

// Trace: back from C would land on "gone", which the predicate rejects. That entry is removed,
// back returns nullopt, and the position stays on C. The next back reaches A.
TEST(NavigationHistory, UnreachableEntryIsDroppedWhenSteppedTo) {
    NavigationHistory history = visited({"A", "gone", "C"});
    const NavigationHistory::Reachable notGone = [](const std::string &k) { return k != "gone"; };
    EXPECT_EQ(history.back(notGone), std::nullopt);
    EXPECT_EQ(history.entries(), (Keys{"A", "C"}));
    EXPECT_EQ(history.entries()[history.position()], "C"); // stays where it is
    EXPECT_EQ(history.back(notGone), "A");
}

// goTo(1) moves the position to B and returns its key. The record("B") that follows keeps C and D
// ahead, unlike the record("D") in the first test, which cut them off.
TEST(NavigationHistory, MenuEntryChosenMovesPositionWithoutRecording) {
    NavigationHistory history = visited({"A", "B", "C", "D"});
    EXPECT_EQ(history.goTo(1, everywhere), "B");
    history.record("B");
    EXPECT_EQ(history.entries(), (Keys{"A", "B", "C", "D"}));
    EXPECT_EQ(keysAt(history, history.nextIndexes()), (Keys{"C", "D"}));
}

// Recording B again moves it to the end. choose(0) returns A and makes the next record of A a
// no-op. The later record of A after D is an ordinary visit and moves A to the end.
TEST(RecentFolders, ChosenEntryIsNotRecordedAgainButOthersAre) {
    RecentFolders recent;
    for (const char *key : {"A", "B", "C", "B"}) {
        recent.record(key);
    }
    EXPECT_EQ(recent.entries(), (Keys{"A", "C", "B"}));
    EXPECT_EQ(recent.choose(0), "A");
    recent.record("A");
    EXPECT_EQ(recent.entries(), (Keys{"A", "C", "B"}));
    recent.record("D");
    recent.record("A"); // a later ordinary visit is recorded
    EXPECT_EQ(recent.entries(), (Keys{"C", "B", "D", "A"}));
    recent.clear();
    EXPECT_TRUE(menuOf(recent).empty());
}

// Keys with non-ASCII text, a line break, a backslash and surrounding spaces must come back from
// the file unchanged and in the same order.
TEST(RecentFolders, FileRoundTripsAwkwardNamesAndKeepsOldFileOnFailure) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("xz-mru-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "kezmru.kez").string();

    RecentFolders recent;
    const Keys keys = {"/home/u/文档", "/tmp/line\nbreak", "/tmp/back\\slash", "/tmp/ trailing ",
                       "::computer"};
    for (const auto &key : keys) {
        recent.record(key);
    }
    ASSERT_TRUE(recent.saveToFile(file));
    RecentFolders loaded;
    loaded.loadFromFile(file);
    EXPECT_EQ(loaded.entries(), keys);

    RecentFolders missing;
    missing.loadFromFile((dir / "absent.kez").string());
    EXPECT_TRUE(missing.entries().empty());

    // A file of more lines than the list keeps (edited by hand) loads by the same rules.
    {
        // Fifteen CRLF lines, /f0 to /f12 then /f0 and /f1 again. Loaded as visits in order, the
        // repeats move to the end, and the 13 distinct keys are cut to 11 with /f1 last.
        std::ofstream out(file, std::ios::trunc);
        for (int i = 0; i < 15; ++i) {
            out << "/f" << i % 13 << "\r\n";
        }
    }
    loaded.loadFromFile(file);
    EXPECT_EQ(loaded.entries().size(), 11u);
    EXPECT_EQ(loaded.entries().back(), "/f1");

    // The parent folder does not exist, so the save reports failure instead of creating the
    // folder.
    EXPECT_FALSE(recent.saveToFile((dir / "no-such-dir" / "kezmru.kez").string()));

    // A FIFO in its place neither blocks the load nor counts as an empty list.
    const std::string fifo = (dir / "fifo.kez").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // loaded still held 11 entries here. After the refused load it is empty rather than keeping
    // them.
    EXPECT_EQ(loaded.loadFromFile(fifo), AtomicFile::Status::NotRegular);
    EXPECT_TRUE(loaded.entries().empty());
    // The second argument replaces the read call. This one fails every time with EIO, so even the
    // regular file gives ReadError.
    EXPECT_EQ(loaded.loadFromFile(file,
                                  [](int, void *, std::size_t) -> ssize_t {
                                      errno = EIO;
                                      return -1;
                                  }),
              AtomicFile::Status::ReadError);
    // Removes the folder with the FIFO and the saved file, so repeated runs start clean.
    std::filesystem::remove_all(dir);
}

} // namespace
