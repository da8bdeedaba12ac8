// Tests of FolderReader: entries by held handle, links refused or followed, failures reported.
#include "core/folderreader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder holding sub (a plain file, a GBK-named file and the folder inner)
// and link, a symlink to sub.
class FolderReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the X's of the pattern in place; root keeps a copy of the resulting
        // path.
        char pattern[] = "/tmp/xz-folderreader-XXXXXX";
        root = ::mkdtemp(pattern);
        fs::create_directory(root / "sub");
        // Open and close at once, just to create empty files.
        close(::open((root / "sub" / "a").c_str(), O_CREAT | O_WRONLY, 0644));
        close(::open((root / "sub" / "\xb2\xe2").c_str(), O_CREAT | O_WRONLY, 0644)); // GBK bytes
        fs::create_directory(root / "sub" / "inner");
        fs::create_directory_symlink(root / "sub", root / "link");
    }
    void TearDown() override { fs::remove_all(root); }

    // Drains the reader; the names are sorted because the order of folder entries is not fixed.
    static std::vector<std::string> names(FolderReader &reader) {
        std::vector<std::string> out;
        FolderReader::Entry entry;
        while (reader.next(entry))
            out.emplace_back(entry.name);
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path root;
};

TEST_F(FolderReaderTest, ListsEntriesWithoutDotsAndActsOnThemThroughTheHandle) {
    const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(rootFd, 0);
    // "sub" is opened relative to rootFd, so closing rootFd right afterwards must not affect the
    // reader.
    FolderReader reader(rootFd, "sub");
    ::close(rootFd); // the reader holds its own handle
    ASSERT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.error(), 0);
    // The folder renamed away: its entries are still reached through the held handle.
    fs::rename(root / "sub", root / "moved");
    FolderReader::Entry entry;
    std::vector<std::string> seen;
    while (reader.next(entry)) {
        struct stat st {};
        // The stat is made relative to the reader's own handle, which still reaches the moved
        // folder, and with AT_SYMLINK_NOFOLLOW so entries are examined themselves.
        ASSERT_EQ(::fstatat(reader.fd(), entry.name.data(), &st, AT_SYMLINK_NOFOLLOW), 0)
            << entry.name;
        EXPECT_EQ(S_ISDIR(st.st_mode), entry.name == "inner") << entry.name;
        seen.emplace_back(entry.name);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "inner", "\xb2\xe2"}));
    // Once at the end, next() keeps returning false.
    EXPECT_FALSE(reader.next(entry)); // stays at the end
}

TEST_F(FolderReaderTest, RefusesALinkUnlessToldToFollowAndReportsFailures) {
    // By default a symlinked folder is not opened; depending on how the open refuses it, the error
    // is ENOTDIR or ELOOP. A failed reader has fd -1 and yields no entries.
    FolderReader refused(AT_FDCWD, (root / "link").c_str());
    EXPECT_FALSE(refused.isOpen());
    EXPECT_TRUE(refused.error() == ENOTDIR || refused.error() == ELOOP) << refused.error();
    EXPECT_EQ(refused.fd(), -1);
    FolderReader::Entry entry;
    EXPECT_FALSE(refused.next(entry));

    FolderReader followed(AT_FDCWD, (root / "link").c_str(), FolderReader::Link::Follow);
    EXPECT_EQ(names(followed), (std::vector<std::string>{"a", "inner", "\xb2\xe2"}));

    // The errno of a failed open is kept: ENOENT for a missing path, ENOTDIR for a plain file.
    FolderReader missing(AT_FDCWD, (root / "none").c_str());
    EXPECT_EQ(missing.error(), ENOENT);
    FolderReader file(AT_FDCWD, (root / "sub" / "a").c_str());
    EXPECT_EQ(file.error(), ENOTDIR);
}

} // namespace
