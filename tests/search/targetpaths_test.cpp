// Tests of folder specifications and the target-folder list.
#include "search/filecriteria.h"
#include "search/targetpaths.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A plain copy of one TTargetPath's fields, so that whole target lists can be compared with the
// defaulted == (mask order included) and printed by gtest when an expectation fails.
struct Target {
    std::string folder;
    std::vector<std::string> masks;
    bool recursive;
    uint16_t minLevel;
    uint16_t maxLevel;
    bool operator==(const Target &) const = default;
};

// Prints a target as, for example, "/a/ [*.txt,*.doc,] r=1 0-0", with a comma after every mask and
// recursion shown as 1 or 0.
std::ostream &operator<<(std::ostream &out, const Target &t) {
    out << t.folder << " [";
    for (const auto &m : t.masks)
        out << m << ",";
    return out << "] r=" << t.recursive << " " << t.minLevel << "-" << t.maxLevel;
}

// Copies the targets in index order, so each expected list also checks the order that
// BuildTargetPaths keeps.
std::vector<Target> Targets(TFileCriteria &criteria) {
    std::vector<Target> out;
    TTargetPaths &paths = criteria.BuildTargetPaths();
    for (size_t i = 0; i < paths.Count(); ++i) {
        const TTargetPath &t = paths.GetItems(i);
        out.push_back({t.Folder(), t.FileMasks(), t.Recursive(), t.MinLevel(), t.MaxLevel()});
    }
    return out;
}

std::string Cwd() {
    char buffer[4096];
    return std::string(::getcwd(buffer, sizeof buffer));
}

// Each case seeds the outputs to show which ones the spec overwrites. "<" clears recursion and ">"
// sets it, while a bare folder keeps the seeded value. "3>" sets the maximum to 3 and the minimum
// to 0. "-5>" keeps the seeded minimum of 2. "x>" keeps the maximum of 9 but zeroes the minimum.
// 65537 comes out as 1, which is 65537 wrapped into uint16_t (65537 - 65536).
TEST(ParseFolderSpec, LevelsRecursionAndFolder) {
    struct Case {
        const char *text;
        bool recursiveIn;
        uint16_t minIn, maxIn;
        const char *folder;
        bool recursive;
        uint16_t minLevel, maxLevel;
    };
    const Case cases[] = {
        {"/data", false, 1, 2, "/data/", false, 1, 2},
        {" /data/ ", true, 0, 0, "/data/", true, 0, 0},
        {"</data", true, 1, 2, "/data/", false, 1, 2},
        {">/data", false, 1, 2, "/data/", true, 1, 2},
        {"3>/data", false, 2, 7, "/data/", true, 0, 3},
        {"2-4>/data", false, 0, 0, "/data/", true, 2, 4},
        {" 2 - 4 >/data", false, 0, 0, "/data/", true, 2, 4},
        {"5>/x", false, 2, 0, "/x/", true, 0, 5},
        {"-5>/x", false, 2, 0, "/x/", true, 2, 5},
        {"x>/x", false, 2, 9, "/x/", true, 0, 9},
        {"a-b>/x", false, 2, 9, "/x/", true, 2, 9},
        {"65537>/x", false, 0, 0, "/x/", true, 0, 1},
        {"<3>/x", false, 0, 0, "/x/", true, 0, 0}, // the first ">" counts
        {"/a/./b/../c//", true, 0, 0, "/a/c/", true, 0, 0},
        {"/..", true, 0, 0, "/", true, 0, 0},
    };
    for (const Case &c : cases) {
        bool recursive = c.recursiveIn;
        uint16_t minLevel = c.minIn, maxLevel = c.maxIn;
        std::string folder;
        // The maximum level is passed before the minimum.
        ParseFolderSpec(c.text, recursive, folder, maxLevel, minLevel);
        EXPECT_EQ(folder, c.folder) << c.text;
        EXPECT_EQ(recursive, c.recursive) << c.text;
        EXPECT_EQ(minLevel, c.minLevel) << c.text;
        EXPECT_EQ(maxLevel, c.maxLevel) << c.text;
    }
}

TEST(ParseFolderSpec, RelativeFoldersAreTakenBelowTheCurrentFolder) {
    bool recursive = true;
    uint16_t minLevel = 0, maxLevel = 0;
    std::string folder;
    ParseFolderSpec("data", recursive, folder, maxLevel, minLevel);
    // A relative folder is resolved against the current folder and made canonical with a trailing
    // '/'. An empty folder canonicalizes to the current folder itself.
    EXPECT_EQ(folder, CanonicalFolder(Cwd() + "/data"));
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(CanonicalFolder(""), CanonicalFolder(Cwd()));
}

// Name masks are split on ';' and trimmed. A mask that differs from an earlier one only in case is
// dropped, so "*.TXT" goes and "*.txt" stays. An empty name list gives the single mask "*.*".
TEST(BuildTargetPaths, FolderListsMasksAndPathLines) {
    TFileCriteria c;
    c.SetLocation("/a");
    EXPECT_EQ(Targets(c), (std::vector<Target>{{"/a/", {"*.*"}, true, 0, 0}}));

    c.SetFileName("*.txt; *.doc ;*.TXT");
    c.SetLocation("/a;2-3>/b;</c");
    EXPECT_EQ(Targets(c), (std::vector<Target>{{"/a/", {"*.txt", "*.doc"}, true, 0, 0},
                                               {"/b/", {"*.txt", "*.doc"}, true, 2, 3},
                                               {"/c/", {"*.txt", "*.doc"}, false, 0, 0}}));

    // One folder named twice is one target; folder names are case-sensitive here.
    c.SetFileName("");
    // "/a" and "/a/" canonicalize to one folder and merge into one target, while "/A" stays a
    // separate target.
    c.SetLocation("/a;/a/;/A");
    EXPECT_EQ(Targets(c),
              (std::vector<Target>{{"/a/", {"*.*"}, true, 0, 0}, {"/A/", {"*.*"}, true, 0, 0}}));

    c.SetLocation("");
    // A path line is split into its folder and its mask, and any level prefix applies to that
    // folder.
    c.SetPaths({"1-2>/src/*.pas"});
    EXPECT_EQ(Targets(c), (std::vector<Target>{{"/src/", {"*.pas"}, true, 1, 2}}));
    c.SetSubfolders(false);
    c.SetPaths({"1-2>/src/*.pas", " /src/*.PAS ", "/src/", "  "});
    EXPECT_EQ(Targets(c), (std::vector<Target>{{"/src/", {"*.pas", "*.*"}, false, 0, 0}}));

    c.SetSubfolders(true);
    c.SetFileName("*.h");
    c.SetLocation("/src");
    c.SetPaths({"/src/*.c", "/src/*.H"});
    // Name masks come before path-line masks, and "*.H" drops out as a case duplicate of "*.h".
    EXPECT_EQ(Targets(c), (std::vector<Target>{{"/src/", {"*.h", "*.c"}, true, 0, 0}}));
}

// A target's masks are de-duplicated in linear time: 100,000 masks, each named twice (once as
// a name mask, once on a path line in capitals), would take minutes compared pairwise.
TEST(BuildTargetPaths, LongMaskListsKeepEachMaskOnce) {
    constexpr int kMasks = 100000;
    std::string names;
    std::vector<std::string> paths;
    for (int i = 0; i < kMasks; ++i) {
        names += "*.e" + std::to_string(i) + ";";
        paths.push_back("/src/*.E" + std::to_string(i));
    }
    TFileCriteria c;
    c.SetFileName(names);
    c.SetLocation("/src");
    c.SetPaths(paths);
    TTargetPaths &targets = c.BuildTargetPaths();
    ASSERT_EQ(targets.Count(), 1u);
    // One mask per index proves each capitalized path-line mask folded into its name mask. The
    // trailing ';' adds no mask.
    EXPECT_EQ(targets.GetItems(0).FileMasks().size(), size_t(kMasks));
}

// Setting values the criteria already hold, or changing filters, returns the same cached list
// object. A change of case alone does rebuild it, even though mask merging ignores case.
TEST(BuildTargetPaths, CacheIsDroppedOnlyByRealChanges) {
    TFileCriteria c;
    c.SetFileName("*.txt");
    c.SetLocation("/a");
    TTargetPaths *first = &c.BuildTargetPaths();
    c.SetFileName("*.txt");
    c.SetFilters({"*.tmp"});
    c.SetLocation("/a");
    c.SetSubfolders(true);
    EXPECT_EQ(&c.BuildTargetPaths(), first);
    EXPECT_EQ(c.BuildTargetPaths().GetItems(0).FileMasks(), std::vector<std::string>{"*.txt"});
    c.SetFileName("*.TXT");
    EXPECT_EQ(c.BuildTargetPaths().GetItems(0).FileMasks(), std::vector<std::string>{"*.TXT"});
    c.SetMaxLevel(3);
    EXPECT_EQ(c.BuildTargetPaths().GetItems(0).MaxLevel(), 3);
    // A path line in a new folder adds a second target next to the /a/ location.
    c.SetPaths({"/b/*.c"});
    EXPECT_EQ(c.BuildTargetPaths().Count(), 2u);
}

} // namespace
