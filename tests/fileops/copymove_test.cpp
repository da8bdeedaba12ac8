// Copy, move, link, rename and new items on real trees, compared with cp -a and mv.
#include "fileopsfixture.h"

#include "core/bytepath.h"
#include "fileops/pathtext.h"

using namespace fileopstest;

namespace {

// lstat counts a symlink's own blocks and not its target's, and the result is in st_blocks units;
// a path that cannot be stat'ed gives 0.
std::uint64_t blocksOf(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? std::uint64_t(st.st_blocks) : 0;
}

// A folder on another file system than /tmp, for moves across devices; empty when none.
std::string otherDeviceBase() {
    // /dev/shm is used only when it sits on a different device than /tmp and is writable;
    // otherwise the move test runs on /tmp alone.
    struct stat a, b;
    if (stat("/tmp", &a) == 0 && stat("/dev/shm", &b) == 0 && a.st_dev != b.st_dev &&
        access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return {};
}

} // namespace

TEST(CopyMove, CopyMatchesCpArchive) {
    TempDir dir;
    makeSampleTree(dir.path("src"));
    dir.folder("ours");
    dir.folder("theirs");
    Engine engine(dir);
    JobResult result = engine.run(spec(Operation::Copy, {dir.path("src")}, dir.path("ours")));
    EXPECT_EQ(result.outcome, JobOutcome::Done) << result.message;
    EXPECT_EQ(result.itemsFailed, 0u) << result.message;
    // The trailing slash puts cp's copy at theirs/src, the same relative place as the engine's
    // ours/src, so the two signatures can be compared.
    shell("cp -a '" + dir.path("src") + "' '" + dir.path("theirs") + "/'");
    EXPECT_EQ(signature(dir.path("ours/src")), signature(dir.path("theirs/src")));
    // The signature text is expected to report xattr state, so finding "xattr=kept" in it shows
    // that the user extended attributes came through the copy.
    EXPECT_NE(signature(dir.path("ours/src")).find("xattr=kept"), std::string::npos)
        << "the test file system keeps user xattrs, so the copy must too";
    // The copy may use at most 64 blocks more than the source, so holes in sparse.bin must stay
    // holes and not be written out as zeros.
    EXPECT_LE(blocksOf(dir.path("ours/src/sparse.bin")), blocksOf(dir.path("src/sparse.bin")) + 64)
        << "the sparse file was filled in";
    // created names only the top-level item the job made, not the files inside it.
    EXPECT_EQ(result.created, std::vector<std::string>{dir.path("ours/src")});
    // A finished job must leave no partial files anywhere under the temporary root.
    EXPECT_EQ(partialFilesBelow(dir.root()), "");
}

// A new file takes the folder's group in a set-group-ID folder; the copy must still end with
// the source's owner, also when the source belongs to whoever runs the job.
TEST(CopyMove, CopyKeepsTheSourceOwnerInASetGroupIdFolder) {
    // Giving files to another owner with chown needs root, so the test is skipped for other users.
    if (geteuid() != 0)
        GTEST_SKIP() << "giving files and folders away needs root";
    constexpr uid_t kOther = 65534;
    TempDir dir;
    const std::string own = dir.path("own.txt"), other = dir.path("other.txt");
    writeFile(own, "own");
    writeFile(other, "other");
    // other.txt now belongs to kOther, while own.txt stays with the running user, so both cases
    // named above are covered.
    ASSERT_EQ(chown(other.c_str(), kOther, kOther), 0);
    const std::string target = dir.folder("shared");
    ASSERT_EQ(chown(target.c_str(), 0, kOther), 0);
    // Mode 02775 sets set-group-ID on the folder, so new entries take group kOther; the copy must
    // still end with each source's own group.
    ASSERT_EQ(chmod(target.c_str(), 02775), 0);
    Engine engine(dir);
    EXPECT_EQ(engine.run(spec(Operation::Copy, {own, other}, target)).outcome, JobOutcome::Done);
    for (const std::string &source : {own, other}) {
        struct stat from {
        }, to{};
        ASSERT_EQ(stat(source.c_str(), &from), 0);
        // The target path is the folder plus the source's last component, for example ".../shared"
        // followed by "/own.txt".
        ASSERT_EQ(stat((target + source.substr(source.rfind('/'))).c_str(), &to), 0);
        EXPECT_EQ(to.st_uid, from.st_uid) << source;
        EXPECT_EQ(to.st_gid, from.st_gid) << source;
    }
}

TEST(CopyMove, MoveMatchesMvOnOneAndAcrossFileSystems) {
    std::vector<std::string> bases = {"/tmp"};
    if (!otherDeviceBase().empty())
        bases.push_back(otherDeviceBase());
    for (const std::string &targetBase : bases) {
        SCOPED_TRACE(targetBase);
        TempDir dir;
        TempDir target(targetBase);
        makeSampleTree(dir.path("src"));
        // reference keeps an untouched copy for comparison after the move, and src2 is the copy
        // that mv moves.
        shell("cp -a '" + dir.path("src") + "' '" + dir.path("reference") + "'");
        shell("cp -a '" + dir.path("src") + "' '" + dir.path("src2") + "'");
        Engine engine(dir);
        JobResult result = engine.run(spec(Operation::Move, {dir.path("src")}, target.root()));
        EXPECT_EQ(result.outcome, JobOutcome::Done) << result.message;
        EXPECT_FALSE(exists(dir.path("src")));
        // mv goes into a fresh mv folder, so its result sits at target/mv/src beside the engine's
        // target/src.
        shell("mkdir '" + target.path("mv") + "' && mv '" + dir.path("src2") + "' '" +
              target.path("mv") + "/src'");
        EXPECT_EQ(signature(target.path("src")), signature(target.path("mv/src")));
        // Comparing with the untouched reference as well shows the move kept names, content and
        // metadata, on each base that is tried.
        EXPECT_EQ(signature(target.path("src")), signature(dir.path("reference")));
    }
}

TEST(CopyMove, ConflictAnswers) {
    struct Case {
        const char *name;
        ConflictChoice choice;
        std::string expectedOld; // content at the old name afterwards
        const char *keptCopy;    // an extra name that must exist, or null
    };
    // Replace leaves "new" at the old name; skip leaves "old"; keep both leaves "old" and puts
    // "new" under the numbered name.
    const Case cases[] = {
        {"replace", ConflictChoice::Replace, "new", nullptr},
        {"skip", ConflictChoice::Skip, "old", nullptr},
        {"keep both", ConflictChoice::KeepBoth, "old", "报告 (2).txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.folder("src");
        dir.folder("dst");
        writeFile(dir.path("src/报告.txt"), "new");
        writeFile(dir.path("dst/报告.txt"), "old");
        Engine engine(dir);
        // Every conflict gets the case's choice without apply-to-all; the listener also records
        // each question in conflicts, which is checked below.
        engine.listener.onConflict = [&](const ConflictQuestion &) {
            return ConflictAnswer{c.choice, false};
        };
        JobResult result =
            engine.run(spec(Operation::Copy, {dir.path("src/报告.txt")}, dir.path("dst")));
        EXPECT_EQ(result.outcome, JobOutcome::Done);
        ASSERT_EQ(engine.listener.conflicts.size(), 1u);
        const ConflictQuestion &q = engine.listener.conflicts[0];
        // A source size of 3 is the length of "new".
        EXPECT_EQ(q.source.size, 3u);
        EXPECT_EQ(q.target.path, dir.path("dst/报告.txt"));
        EXPECT_GT(q.target.mtimeSec, 0);
        EXPECT_EQ(q.keepBothName, "报告 (2).txt");
        // A file clashing with a file is not offered merge.
        EXPECT_FALSE(q.canMerge);
        EXPECT_EQ(readFile(dir.path("dst/报告.txt")), c.expectedOld);
        if (c.keptCopy) {
            EXPECT_EQ(readFile(dir.path("dst/") + c.keptCopy), "new");
        }
        // In every case the copy leaves the source as it was.
        EXPECT_EQ(readFile(dir.path("src/报告.txt")), "new");
        EXPECT_EQ(partialFilesBelow(dir.root()), "");
    }
}

TEST(CopyMove, MergeFoldersAndApplyToAll) {
    TempDir dir;
    // In the source box, a, b and c clash with the target, while only-new does not.
    for (const char *name : {"a.txt", "b.txt", "c.txt", "only-new.txt"})
        writeFile(dir.folder("src/box") + "/" + name, std::string("new ") + name);
    dir.folder("dst/box");
    for (const char *name : {"a.txt", "b.txt", "c.txt", "only-old.txt"})
        writeFile(dir.path("dst/box/") + name, "old");
    // "a (2).txt" is already taken, so keeping both for a.txt has to move on to number 3.
    writeFile(dir.path("dst/box/a (2).txt"), "taken");
    Engine engine(dir);
    // The folder clash is merged, and the first file clash is answered keep-both with apply-to-all
    // ticked, so b and c are not asked about.
    engine.listener.onConflict = [](const ConflictQuestion &q) {
        return q.canMerge ? ConflictAnswer{ConflictChoice::Merge, false}
                          : ConflictAnswer{ConflictChoice::KeepBoth, true};
    };
    JobResult result = engine.run(spec(Operation::Copy, {dir.path("src/box")}, dir.path("dst")));
    EXPECT_EQ(result.outcome, JobOutcome::Done);
    // One folder question and one file question: the file answer applied to the other two.
    EXPECT_EQ(engine.listener.conflicts.size(), 2u);
    EXPECT_EQ(readFile(dir.path("dst/box/a.txt")), "old");
    EXPECT_EQ(readFile(dir.path("dst/box/a (2).txt")), "taken");
    EXPECT_EQ(readFile(dir.path("dst/box/a (3).txt")), "new a.txt");
    EXPECT_EQ(readFile(dir.path("dst/box/b (2).txt")), "new b.txt");
    EXPECT_EQ(readFile(dir.path("dst/box/c (2).txt")), "new c.txt");
    EXPECT_EQ(readFile(dir.path("dst/box/only-new.txt")), "new only-new.txt");
    EXPECT_EQ(readFile(dir.path("dst/box/only-old.txt")), "old");
    // Undo of a merge trashes only what the copy made, never the folder that was there.
    ASSERT_NE(engine.queue.undoLast(), 0u);
    engine.queue.waitIdle();
    // only-old.txt and box were there before the copy, so they stay; only the items the copy made
    // are removed.
    EXPECT_TRUE(exists(dir.path("dst/box/only-old.txt")));
    EXPECT_FALSE(exists(dir.path("dst/box/only-new.txt")));
    EXPECT_FALSE(exists(dir.path("dst/box/b (2).txt")));
}

namespace {

// The names in `folder`, sorted.
std::vector<std::string> namesIn(const std::string &folder) {
    std::vector<std::string> names;
    // An unreadable folder yields an empty list; "." and ".." are left out.
    if (DIR *dir = opendir(folder.c_str())) {
        while (const dirent *e = readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.emplace_back(e->d_name);
        closedir(dir);
    }
    // Sorting makes the comparison with the expected names independent of readdir order.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// One "apply to all" tick covers the later clashes of either kind: folder then file, file then
// folder. Merge cannot cover a file, so a file clash after it is still asked about.
TEST(CopyMove, ApplyToAllCoversFoldersAndFilesAlike) {
    struct Case {
        const char *first, *second; // source items in this order; each clashes
        ConflictChoice choice;
        std::size_t questions;
        std::vector<std::string> names; // of dst afterwards
    };
    // Skip ticked on the first clash leaves dst as it was. KeepBoth ticked adds d (2) and f
    // (2).txt in either order. Merge ticked on d cannot cover f.txt, so a second question is asked
    // and answered Skip, which makes two questions.
    const Case cases[] = {
        {"d", "f.txt", ConflictChoice::Skip, 1, {"d", "f.txt"}},
        {"d", "f.txt", ConflictChoice::KeepBoth, 1, {"d", "d (2)", "f (2).txt", "f.txt"}},
        {"f.txt", "d", ConflictChoice::KeepBoth, 1, {"d", "d (2)", "f (2).txt", "f.txt"}},
        {"d", "f.txt", ConflictChoice::Merge, 2, {"d", "f.txt"}},
    };
    for (const Case &c : cases) {
        // The choice is printed as its integer value, because the trace has no names for the
        // choices.
        SCOPED_TRACE(std::string(c.first) + " " + std::to_string(int(c.choice)));
        TempDir dir;
        writeFile(dir.folder("src/d") + "/in.txt", "new");
        writeFile(dir.path("src/f.txt"), "new");
        writeFile(dir.folder("dst/d") + "/old.txt", "old");
        writeFile(dir.path("dst/f.txt"), "old");
        Engine engine(dir);
        bool first = true;
        // first is captured by reference, so only the first question gets the ticked answer.
        engine.listener.onConflict = [&](const ConflictQuestion &) {
            // The first answer is ticked; a later question is answered "跳过" on its own.
            const ConflictAnswer answer = first ? ConflictAnswer{c.choice, true}
                                                : ConflictAnswer{ConflictChoice::Skip, false};
            first = false;
            return answer;
        };
        JobResult result = engine.run(
            spec(Operation::Copy, {dir.path("src/") + c.first, dir.path("src/") + c.second},
                 dir.path("dst")));
        EXPECT_EQ(result.outcome, JobOutcome::Done);
        EXPECT_EQ(engine.listener.conflicts.size(), c.questions);
        EXPECT_EQ(namesIn(dir.path("dst")), c.names);
        // No case replaces f.txt, so its old content survives every case.
        EXPECT_EQ(readFile(dir.path("dst/f.txt")), "old");
    }
}

TEST(CopyMove, MoveWithinOneFileSystemMergesAndReplaces) {
    TempDir dir;
    writeFile(dir.folder("src/box/inner") + "/a.txt", "new a");
    writeFile(dir.path("src/box/only-new.txt"), "new only");
    writeFile(dir.folder("dst/box/inner") + "/a.txt", "old a");
    writeFile(dir.path("dst/box/only-old.txt"), "old only");
    Engine engine(dir);
    // Folder clashes are merged and file clashes replaced: inner/a.txt gets the new content,
    // only-old.txt stays, and the source box is gone after the move.
    engine.listener.onConflict = [](const ConflictQuestion &q) {
        return ConflictAnswer{q.canMerge ? ConflictChoice::Merge : ConflictChoice::Replace, false};
    };
    JobResult r = engine.run(spec(Operation::Move, {dir.path("src/box")}, dir.path("dst")));
    EXPECT_EQ(r.outcome, JobOutcome::Done) << r.message;
    EXPECT_EQ(r.itemsFailed, 0u);
    EXPECT_EQ(readFile(dir.path("dst/box/inner/a.txt")), "new a");
    EXPECT_EQ(readFile(dir.path("dst/box/only-new.txt")), "new only");
    EXPECT_EQ(readFile(dir.path("dst/box/only-old.txt")), "old only");
    EXPECT_FALSE(exists(dir.path("src/box")));
    EXPECT_EQ(partialFilesBelow(dir.root()), "");
}

TEST(CopyMove, ReplaceFolderByFileKeepsOldUntilNewIsComplete) {
    TempDir dir;
    writeFile(dir.folder("src") + "/item", "file");
    writeFile(dir.folder("dst/item") + "/old.txt", "old");
    Engine engine(dir);
    engine.listener.onConflict = [](const ConflictQuestion &) {
        return ConflictAnswer{ConflictChoice::Replace, false};
    };
    // The folder dst/item, which holds old.txt, is replaced by the file src/item.
    JobResult result = engine.run(spec(Operation::Copy, {dir.path("src/item")}, dir.path("dst")));
    EXPECT_EQ(result.outcome, JobOutcome::Done);
    EXPECT_EQ(readFile(dir.path("dst/item")), "file");
    // ls -A lists hidden names too, so a leftover temporary or the old folder kept under another
    // name would show up next to item.
    EXPECT_EQ(shell("ls -A '" + dir.path("dst") + "'"), "item\n");
}

TEST(CopyMove, Refusals) {
    TempDir dir;
    writeFile(dir.folder("top/inner") + "/f", "x");
    writeFile(dir.path("a.txt"), "a");
    writeFile(dir.path("b.txt"), "b");
    Engine engine(dir);
    // A folder into its own subfolder, and into itself.
    for (const std::string &target : {dir.path("top/inner"), dir.path("top")}) {
        // A folder copied into its own subfolder, or into itself, is refused as one failed item.
        JobResult r = engine.run(spec(Operation::Copy, {dir.path("top")}, target));
        EXPECT_EQ(r.itemsFailed, 1u);
    }
    JobResult moved = engine.run(spec(Operation::Move, {dir.path("top")}, dir.path("top/inner")));
    EXPECT_EQ(moved.itemsFailed, 1u);
    // Each of the three refused jobs reports one error; the first must be IntoItself and must not
    // offer a retry.
    ASSERT_EQ(engine.listener.errors.size(), 3u);
    EXPECT_EQ(engine.listener.errors[0].kind, ErrorKind::IntoItself);
    EXPECT_FALSE(engine.listener.errors[0].canRetry);
    // find prints top, top/inner and top/inner/f, three lines, so nothing was created inside top.
    EXPECT_EQ(shell("find '" + dir.path("top") + "' | wc -l"), "3\n");
    // Moving an item onto itself.
    JobResult same = engine.run(spec(Operation::Move, {dir.path("a.txt")}, dir.root()));
    EXPECT_EQ(same.itemsFailed, 1u);
    EXPECT_EQ(engine.listener.errors.back().kind, ErrorKind::SameItem);
    // Copying an item into its own folder makes a numbered copy.
    JobResult copied = engine.run(spec(Operation::Copy, {dir.path("a.txt")}, dir.root()));
    // A copy into the item's own folder takes the first free number, giving "a (2).txt".
    EXPECT_EQ(copied.created, std::vector<std::string>{dir.path("a (2).txt")});
    // Rename never replaces.
    JobSpec rename = spec(Operation::Rename, {dir.path("a.txt")});
    rename.name = "b.txt";
    JobResult renamed = engine.run(rename);
    // Left as it was on the user's "跳过": skipped, not failed.
    EXPECT_EQ(renamed.itemsSkipped, 1u);
    EXPECT_EQ(renamed.itemsFailed, 0u);
    EXPECT_EQ(readFile(dir.path("b.txt")), "b");
    EXPECT_EQ(readFile(dir.path("a.txt")), "a");
    EXPECT_TRUE(engine.listener.errors.back().canRename);
    EXPECT_EQ(engine.listener.errors.back().suggestedName, "b (2).txt");
    // With only one item in the job there is nothing later to skip, so skip-all is not offered.
    EXPECT_FALSE(engine.listener.errors.back().canSkipAll); // one item: nothing later to skip
    // A name longer than the file system takes is asked about, with a shorter suggestion.
    writeFile(dir.path("short"), "s");
    JobSpec tooLong = spec(Operation::Rename, {dir.path("short")});
    // 300 characters is more than the file system takes; the suggestion kept here is 255
    // characters, the common name length limit on Linux file systems.
    tooLong.name = std::string(300, 'n');
    // Takes the suggested name when renaming is offered, and skips otherwise.
    engine.listener.onError = [](const ErrorQuestion &q) {
        return q.canRename ? ErrorAnswer{ErrorChoice::Rename, q.suggestedName}
                           : ErrorAnswer{ErrorChoice::Skip, {}};
    };
    JobResult shortened = engine.run(tooLong);
    EXPECT_EQ(engine.listener.errors.back().kind, ErrorKind::NameTooLong);
    EXPECT_TRUE(exists(dir.path(std::string(255, 'n'))));
    // A rename done with the suggested name is not counted as failed.
    EXPECT_EQ(shortened.itemsFailed, 0u);
}

// A path ending in "." or ".." names a folder by its relation to another, not an item: pasted
// into T, "src/sub/.." would be an item ".." merged into T's parent, and deleted it is src.
TEST(CopyMove, PathsEndingInDotOrDotDotAreRefusedUntouched) {
    TempDir dir;
    writeFile(dir.folder("src/sub") + "/f.txt", "f");
    dir.folder("dst/T");
    Engine engine(dir);
    // Merge with apply-to-all is ready for any question, so a refusal cannot come from a
    // question's answer; none may even be asked.
    engine.listener.onConflict = [](const auto &) {
        return ConflictAnswer{ConflictChoice::Merge, true};
    };
    // The signature of the whole tree, taken once, must be unchanged after every refused job.
    const std::string before = signature(dir.root());
    // In this case the source is an ordinary file and only the target path ends in "..".
    JobSpec ontoParent = spec(Operation::Copy, {dir.path("src/sub/f.txt")});
    ontoParent.targetPaths = {dir.path("dst/T/..")};
    // Each dot form is tried with each kind of job, including the trailing slash after "..".
    const JobSpec cases[] = {
        spec(Operation::Copy, {dir.path("src/sub/..")}, dir.path("dst/T")),
        spec(Operation::Move, {dir.path("src/sub/.")}, dir.path("dst/T")),
        spec(Operation::Link, {dir.path("src/sub/../")}, dir.path("dst/T")),
        spec(Operation::Delete, {dir.path("src/sub/..")}),
        spec(Operation::Trash, {dir.path("src/sub/.")}),
        ontoParent,
    };
    for (const JobSpec &c : cases) {
        const JobResult r = engine.run(c);
        EXPECT_EQ(r.outcome, JobOutcome::Failed) << operationText(c.operation);
        // The failure message has to quote both dot names.
        EXPECT_NE(r.message.find("“.”或“..”"), std::string::npos) << r.message;
        EXPECT_EQ(signature(dir.root()), before) << operationText(c.operation);
    }
    EXPECT_TRUE(engine.listener.conflicts.empty());
}

TEST(CopyMove, PseudoFilesOfSizeZeroCopyTheirContent) {
    TempDir dir;
    Engine engine(dir);
    // These /proc files report size 0 yet have content, so the copy has to read to the end instead
    // of trusting the size.
    for (const char *name : {"/proc/version", "/proc/self/cmdline"}) {
        SCOPED_TRACE(name);
        struct stat st;
        // GTEST_SKIP skips the rest of the test when either file does not report size 0.
        if (lstat(name, &st) != 0 || st.st_size != 0)
            GTEST_SKIP() << name << " is not a size-0 pseudo file here";
        // The copy lands under the source's last component, such as "version" or "cmdline".
        const std::string copy = dir.path(BytePath::fileName(name));
        JobResult r = engine.run(spec(Operation::Copy, {name}, dir.root()));
        EXPECT_EQ(r.outcome, JobOutcome::Done) << r.message;
        EXPECT_NE(readFile(copy), "");
        EXPECT_EQ(readFile(copy), readFile(name));
    }
}

TEST(CopyMove, NewItemsGetUniqueNames) {
    TempDir dir;
    Engine engine(dir);
    writeFile(dir.path("模板.odt"), "template data");
    std::vector<std::string> made;
    for (int i = 0; i < 3; ++i) {
        // A new folder has no source, only a target folder.
        JobSpec folder = spec(Operation::NewFolder, {}, dir.root());
        // created.at(0) throws when the job made nothing, so a missing item fails the test.
        made.push_back(engine.run(folder).created.at(0));
    }
    JobSpec file = spec(Operation::NewFile, {}, dir.root());
    made.push_back(engine.run(file).created.at(0));
    // The template is copied into its own folder, so its copy takes a numbered name.
    JobSpec fromTemplate = spec(Operation::NewFromTemplate, {dir.path("模板.odt")}, dir.root());
    made.push_back(engine.run(fromTemplate).created.at(0));
    EXPECT_EQ(made,
              (std::vector<std::string>{dir.path("新建文件夹"), dir.path("新建文件夹 (2)"),
                                        dir.path("新建文件夹 (3)"), dir.path("新建文本文档.txt"),
                                        dir.path("模板 (2).odt")}));
    EXPECT_EQ(readFile(dir.path("模板 (2).odt")), "template data");
    JobSpec link = spec(Operation::Link, {dir.path("模板.odt")}, dir.root());
    // The link takes the next free number, 3, because "模板 (2).odt" is already taken.
    EXPECT_EQ(engine.run(link).created.at(0), dir.path("模板 (3).odt"));
    char target[256] = {};
    // readlink writes no terminator; the buffer starts zeroed and one byte is held back, so the
    // string ends.
    readlink(dir.path("模板 (3).odt").c_str(), target, sizeof target - 1);
    // The link holds the template's absolute path.
    EXPECT_EQ(std::string(target), dir.path("模板.odt"));
}

TEST(CopyMove, NameRules) {
    EXPECT_TRUE(hasWindowsInvalidCharacters("a:b"));
    EXPECT_TRUE(hasWindowsInvalidCharacters("why?"));
    // A trailing dot counts as invalid, like ':' and '?'.
    EXPECT_TRUE(hasWindowsInvalidCharacters("trailing."));
    EXPECT_FALSE(hasWindowsInvalidCharacters("报告 (2).txt"));
    // Each of ':', '?', the two quotes and the trailing '.' becomes '_': "a:b?\"c\"." turns into
    // "a_b__c__".
    EXPECT_EQ(windowsSafeName("a:b?\"c\"."), "a_b__c__");
    // The argument is a file system type number, named in the trailing comments.
    EXPECT_TRUE(refusesWindowsCharacters(0x4d44));  // vfat
    EXPECT_FALSE(refusesWindowsCharacters(0xEF53)); // ext4
    EXPECT_EQ(numberedName("报告.txt", 2, false), "报告 (2).txt");
    // The number goes in front of the last extension only, so ".tar" stays with the name.
    EXPECT_EQ(numberedName("archive.tar.gz", 2, false), "archive.tar (2).gz");
    // A name that starts with a dot has no extension, so the number goes at the end.
    EXPECT_EQ(numberedName(".bashrc", 2, false), ".bashrc (2)");
    // With the last argument true, the number follows the whole name, so "v1.0" is not split at
    // its dot.
    EXPECT_EQ(numberedName("v1.0", 3, true), "v1.0 (3)");
    // An existing " (2)" is replaced, so numbers do not pile up.
    EXPECT_EQ(numberedName("a (2).txt", 3, false), "a (3).txt");
}

TEST(CopyMove, UndoOfEachKind) {
    TempDir dir;
    Engine engine(dir);
    writeFile(dir.folder("a") + "/one.txt", "1");
    dir.folder("b");
    // Queues an undo of the newest journal entry, waits for it to finish and returns the result
    // recorded for that job.
    auto undo = [&] {
        JobId id = engine.queue.undoLast();
        EXPECT_NE(id, 0u);
        engine.queue.waitIdle();
        return engine.listener.result(id);
    };
    // copy -> the copy goes to the trash
    engine.run(spec(Operation::Copy, {dir.path("a/one.txt")}, dir.path("b")));
    // The journal's head records the kind of the last job done.
    ASSERT_TRUE(engine.queue.journal().head());
    EXPECT_EQ(engine.queue.journal().head()->done, Operation::Copy);
    undo();
    EXPECT_FALSE(exists(dir.path("b/one.txt")));
    // The undone copy goes to the trash kept under the temporary root, not to the real one.
    EXPECT_TRUE(exists(dir.path("Trash/files/one.txt")));
    // move -> moved back
    engine.run(spec(Operation::Move, {dir.path("a/one.txt")}, dir.path("b")));
    undo();
    EXPECT_EQ(readFile(dir.path("a/one.txt")), "1");
    // move back refused when the old place is taken meanwhile
    engine.run(spec(Operation::Move, {dir.path("a/one.txt")}, dir.path("b")));
    writeFile(dir.path("a/one.txt"), "newcomer");
    // a/one.txt is taken again by the time of the undo, so the move back fails and both files keep
    // their content.
    JobResult refused = undo();
    EXPECT_EQ(refused.itemsFailed, 1u);
    EXPECT_EQ(readFile(dir.path("a/one.txt")), "newcomer");
    EXPECT_EQ(readFile(dir.path("b/one.txt")), "1");
    // rename -> old name again
    JobSpec rename = spec(Operation::Rename, {dir.path("b/one.txt")});
    rename.name = "二.txt";
    engine.run(rename);
    EXPECT_EQ(readFile(dir.path("b/二.txt")), "1");
    undo();
    EXPECT_EQ(readFile(dir.path("b/one.txt")), "1");
    // trash -> restored
    engine.run(spec(Operation::Trash, {dir.path("b/one.txt")}));
    EXPECT_FALSE(exists(dir.path("b/one.txt")));
    undo();
    EXPECT_EQ(readFile(dir.path("b/one.txt")), "1");
    // new folder -> trashed
    engine.run(spec(Operation::NewFolder, {}, dir.path("b")));
    EXPECT_TRUE(exists(dir.path("b/新建文件夹")));
    undo();
    EXPECT_FALSE(exists(dir.path("b/新建文件夹")));
    // permanent delete has no undo
    engine.queue.journal().clear();
    engine.run(spec(Operation::Delete, {dir.path("b/one.txt")}));
    EXPECT_FALSE(exists(dir.path("b/one.txt")));
    EXPECT_FALSE(engine.queue.journal().canUndo());
    EXPECT_EQ(engine.queue.undoLast(), 0u);
}

// The journal tells which copies were changed after the copy ended: a file written to, a
// file added inside a copied folder; an untouched copy and a gone one are not listed.
TEST(CopyMove, UndoJournalTellsWhatChangedSinceTheJob) {
    TempDir dir;
    dir.folder("src");
    writeFile(dir.path("src/same.txt"), "same");
    writeFile(dir.path("src/edited.txt"), "edited");
    writeFile(dir.path("src/gone.txt"), "gone");
    writeFile(dir.folder("src/box") + "/in.txt", "in");
    dir.folder("dst");
    Engine engine(dir);
    std::vector<std::string> sources;
    for (const char *name : {"same.txt", "edited.txt", "gone.txt", "box"})
        sources.push_back(dir.path("src/") + name);
    ASSERT_EQ(engine.run(spec(Operation::Copy, sources, dir.path("dst"))).outcome,
              JobOutcome::Done);
    // Right after the copy, nothing counts as changed.
    EXPECT_TRUE(engine.queue.journal().changedSinceDone().empty());
    writeFile(dir.path("dst/edited.txt"), "edited, and longer");
    writeFile(dir.path("dst/box/added.txt"), "added");
    // A deleted copy is not reported as changed.
    unlink(dir.path("dst/gone.txt").c_str());
    // For the folder, box itself is listed, not the file added inside it.
    EXPECT_EQ(engine.queue.journal().changedSinceDone(),
              (std::vector<std::string>{dir.path("dst/edited.txt"), dir.path("dst/box")}));
}

TEST(CopyMove, ReplacedItemGoesToTheTrashAndUndoPutsItBack) {
    struct Case {
        const char *name;
        Operation operation;
        bool folder; // a folder replaced by a folder, with an item only the old one had
    };
    const Case cases[] = {
        {"copy over a file", Operation::Copy, false},
        {"move over a file", Operation::Move, false},
        {"copy over a folder", Operation::Copy, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.folder("src");
        dir.folder("dst");
        // The folder case uses 盒子 with a.txt inside it, and the file case uses 报告.txt directly.
        const std::string name = c.folder ? "盒子" : "报告.txt";
        const std::string inner = c.folder ? "/a.txt" : "";
        if (c.folder) {
            writeFile(dir.folder("src/盒子") + "/a.txt", "new");
            writeFile(dir.folder("dst/盒子") + "/a.txt", "old");
            writeFile(dir.path("dst/盒子/only-old.txt"), "only in the target");
        } else {
            writeFile(dir.path("src/" + name), "new");
            writeFile(dir.path("dst/" + name), "old");
        }
        Engine engine(dir);
        engine.listener.onConflict = [](const ConflictQuestion &) {
            return ConflictAnswer{ConflictChoice::Replace, false};
        };
        JobResult result =
            engine.run(spec(c.operation, {dir.path("src/" + name)}, dir.path("dst")));
        EXPECT_EQ(result.outcome, JobOutcome::Done);
        EXPECT_EQ(readFile(dir.path("dst/" + name + inner)), "new");
        // The replaced item goes to the trash under the same name.
        EXPECT_EQ(readFile(dir.path("Trash/files/" + name + inner)), "old");
        if (c.folder) {
            // A folder is replaced whole, not merged, so only-old.txt leaves dst with it.
            EXPECT_FALSE(exists(dir.path("dst/盒子/only-old.txt")));
            EXPECT_EQ(readFile(dir.path("Trash/files/盒子/only-old.txt")), "only in the target");
        }
        // Nothing is left beside the target under another name.
        EXPECT_TRUE(result.keptAside.empty());

        JobId undo = engine.queue.undoLast();
        ASSERT_NE(undo, 0u);
        engine.queue.waitIdle();
        JobResult undone = engine.listener.result(undo);
        EXPECT_EQ(undone.outcome, JobOutcome::Done);
        EXPECT_EQ(undone.itemsFailed, 0u) << undone.message;
        EXPECT_EQ(readFile(dir.path("dst/" + name + inner)), "old");
        // After the undo the new item is back at its source, also for the move, and the old one is
        // back in dst.
        EXPECT_EQ(readFile(dir.path("src/" + name + inner)), "new");
        if (c.folder) {
            EXPECT_EQ(readFile(dir.path("dst/盒子/only-old.txt")), "only in the target");
        }
        EXPECT_EQ(partialFilesBelow(dir.root()), "");
    }
}

TEST(CopyMove, ResultCountsTheTopLevelItemsDone) {
    struct Case {
        const char *name;
        Operation operation;
        int files;    // f0.txt, f1.txt ... in src
        bool missing; // one more source that does not exist (fails)
        bool clash;   // f0.txt is in dst too and the user skips it
        int done, skipped, failed;
    };
    // Move of 4 files plus 1 missing: 4 done, 1 failed. Copy of 3 where f0 clashes and is skipped:
    // 2 done, 1 skipped. A folder of three files counts once.
    const Case cases[] = {
        {"move, one failed", Operation::Move, 4, true, false, 4, 0, 1},
        {"copy, one skipped", Operation::Copy, 3, false, true, 2, 1, 0},
        {"copy of a folder counts once", Operation::Copy, 0, false, false, 1, 0, 0},
        {"trash, one failed", Operation::Trash, 2, true, false, 2, 0, 1},
        {"delete", Operation::Delete, 3, false, false, 3, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.folder("dst");
        std::vector<std::string> sources;
        for (int i = 0; i < c.files; ++i) {
            sources.push_back(dir.folder("src") + "/f" + std::to_string(i) + ".txt");
            writeFile(sources.back(), "data");
        }
        // When a case has no files, the source is a single folder holding three files.
        if (c.files == 0) { // one folder of three files
            for (int i = 0; i < 3; ++i)
                writeFile(dir.folder("src/box") + "/f" + std::to_string(i) + ".txt", "data");
            sources.push_back(dir.path("src/box"));
        }
        if (c.missing)
            sources.push_back(dir.path("src/missing.txt"));
        if (c.clash)
            writeFile(dir.path("dst/f0.txt"), "old");
        Engine engine(dir);
        JobResult result = engine.run(spec(c.operation, sources, dir.path("dst")));
        EXPECT_EQ(result.itemsDone, std::uint64_t(c.done));
        EXPECT_EQ(result.itemsSkipped, std::uint64_t(c.skipped));
        EXPECT_EQ(result.itemsFailed, std::uint64_t(c.failed));
    }
}
