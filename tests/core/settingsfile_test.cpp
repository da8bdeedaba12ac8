// Tests of SettingsFile: value encodings, line editing, file encodings and failed writes.
#include "core/settingsfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iconv.h>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A fresh temporary folder per test, removed afterwards.
class SettingsFileTest : public ::testing::Test {
protected:
    // mkdtemp makes a uniquely named folder. path names the settings file inside it, which exists
    // only once a test writes it.
    void SetUp() override {
        char pattern[] = "/tmp/xz-settings-XXXXXX";
        dir = ::mkdtemp(pattern);
        path = (dir / "tabfile.kez").string();
    }
    void TearDown() override {
        std::error_code ec;
        // Owner permissions are restored first because one test makes the folder read-only, and
        // then remove_all could not delete its contents. The error_code overloads keep cleanup
        // from throwing.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    // put replaces the file with exactly these bytes and get reads all of them back, so tests
    // compare the file byte for byte.
    void put(const std::string &bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    std::string get() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir;
    std::string path;
};

// The output buffer allows four bytes per input byte plus slack, and is trimmed by outLeft to what
// iconv wrote.
std::string iconvTo(const std::string &utf8, const char *to) {
    iconv_t cd = iconv_open(to, "UTF-8");
    std::string out(utf8.size() * 4 + 8, '\0');
    char *in = const_cast<char *>(utf8.data());
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    char *o = out.data();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace

// Traces: "0xFFFFFFFF" reads as -1, while "99999999999" and "12abc" fall back to 7. "$1F" and
// "0X1f" are hex 31, surrounding spaces and quotes are dropped, and "0" is the only false number.
// Text that is not a number gives readBool's default in both directions.
TEST_F(SettingsFileTest, ValueEncodingsReadAsTheFormatDefines) {
    struct Case {
        const char *text;
        int integer;   // readInteger with default 7
        bool boolTrue; // readBool with default true
        bool boolFalse;
    };
    const Case cases[] = {
        {"2", 2, true, true},           {"-1", -1, true, true},
        {"0x1", 1, true, true},         {"0", 0, false, false},
        {"1", 1, true, true},           {"abc", 7, true, false},
        {"", 7, true, false},           {"0x", 7, true, false},
        {"$1F", 31, true, true},        {"0X1f", 31, true, true},
        {" 12 ", 12, true, true},       {"12abc", 7, true, false},
        {"0xFFFFFFFF", -1, true, true}, {"99999999999", 7, true, false},
        {"\"5\"", 5, true, true},
    };
    // One SettingsFile serves all cases while put rewrites the file, so each read has to see the
    // file's current bytes.
    SettingsFile file(path);
    for (const Case &c : cases) {
        put(std::string("[设置]\nv=") + c.text + "\n");
        SCOPED_TRACE(c.text);
        EXPECT_EQ(file.readInteger("设置", "v", 7), c.integer);
        EXPECT_EQ(file.readBool("设置", "v", true), c.boolTrue);
        EXPECT_EQ(file.readBool("设置", "v", false), c.boolFalse);
    }
}

// The default is returned when the file is missing, when the section is missing, and when the key
// is missing from an existing section.
TEST_F(SettingsFileTest, MissingFileSectionOrKeyGivesDefaults) {
    SettingsFile file(path);
    EXPECT_TRUE(file.readBool("设置", "显示隐藏文件", true));
    EXPECT_EQ(file.readInteger("设置", "浏览方式", 6), 6);
    EXPECT_EQ(file.readString("设置", "皮肤名称", "炫丽(内置)"), "炫丽(内置)");
    EXPECT_TRUE(file.readSection("标签").empty());
    put("[标签]\nMusic=/home/u/Music\n");
    EXPECT_EQ(file.readInteger("设置", "浏览方式", 6), 6);
    EXPECT_EQ(file.readString("标签", "Other", "d"), "d");
    EXPECT_EQ(file.readString("标签", "Music", "d"), "/home/u/Music");
}

// Section and key names match in any letter case, and a 3000-character value reads back as 2047
// characters. A write through other cases replaces the existing line and keeps its spelling
// "Music".
TEST_F(SettingsFileTest, NamesMatchWithoutLetterCaseAndStringsAreCut) {
    put("[Tabs]\nMusic=/a\n[Long]\ns=" + std::string(3000, 'x') + "\n");
    SettingsFile file(path);
    EXPECT_EQ(file.readString("TABS", "music", ""), "/a");
    EXPECT_EQ(file.readString("long", "s", "").size(), 2047u);
    file.writeString("tabs", "MUSIC", "/b");
    EXPECT_EQ(file.readSection("Tabs"), std::vector<std::string>{"Music=/b"});
}

// sectionKeys returns only the first [标签] block's keys in line order, skipping the comment and the
// line without '='. In the second file readSection pairs each line's key with the value a lookup
// gives, so the later "music" shows the first value.
TEST_F(SettingsFileTest, SectionListingKeepsLineOrderAndDuplicateKeyYieldsFirstValue) {
    put("; comment\n[标签]\nB=/b\nnot a key\nA=/a1\n\n[其他]\nX=1\n[标签]\nC=/c\n");
    SettingsFile file(path);
    EXPECT_EQ(file.sectionKeys("标签"), (std::vector<std::string>{"B", "A"}));
    put("[标签]\nMusic=/one/Music\nDocs=/d\nmusic=/two/Music\n");
    EXPECT_EQ(file.readSection("标签"),
              (std::vector<std::string>{"Music=/one/Music", "Docs=/d", "music=/one/Music"}));
}

// Only the changed line is rewritten: the CRLF endings, the comment, the odd line and the blank
// line stay. For the spaced key, its leading spaces and the text before '=' are kept, and true is
// written as 1.
TEST_F(SettingsFileTest, ReplaceInPlaceKeepsOtherLinesByteForByte) {
    const std::string before = "; 注释\r\n[设置]\r\n  显示隐藏文件 = 0\r\n浏览方式=4\r\n"
                               "odd line\r\n\r\n[标签]\r\nMusic=/m\r\n";
    put(before);
    SettingsFile file(path);
    file.writeInteger("设置", "浏览方式", 6);
    std::string expected = before;
    expected.replace(expected.find("浏览方式=4"), std::string("浏览方式=4").size(), "浏览方式=6");
    EXPECT_EQ(get(), expected);
    file.writeBool("设置", "显示隐藏文件", true);
    EXPECT_NE(get().find("  显示隐藏文件 =1\r\n"), std::string::npos);
}

// A missing file is created with LF endings. A new section goes to the end, and a key already in a
// section joins that section's lines.
TEST_F(SettingsFileTest, WritesAppendToSectionAppendSectionAndCreateFile) {
    SettingsFile file(path);
    file.writeString("标签", "Music", "/home/u/Music");
    EXPECT_EQ(get(), "[标签]\nMusic=/home/u/Music\n");
    file.writeString("设置", "皮肤名称", "炫丽(内置)");
    file.writeString("标签", "/", "/");
    EXPECT_EQ(get(), "[标签]\nMusic=/home/u/Music\n/=/\n[设置]\n皮肤名称=炫丽(内置)\n");

    put("[a]\nk=1\n\n[b]\nx=2"); // blank separator, last line without ending
    file.writeString("a", "n", "v");
    file.writeString("b", "y", "3");
    // The new key goes after the section's last key, before the blank separator, and the
    // unterminated last line gets its newline.
    EXPECT_EQ(get(), "[a]\nk=1\nn=v\n\n[b]\nx=2\ny=3\n");
    // deleteKey matches the key in any case, and reports success for a key that is not there.
    EXPECT_TRUE(file.deleteKey("a", "K"));
    EXPECT_TRUE(file.deleteKey("a", "missing"));
    EXPECT_EQ(get(), "[a]\nn=v\n\n[b]\nx=2\ny=3\n");
    // No temporary file is left beside the settings file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// For each encoding, the two writes must keep the file's encoding, its byte order mark where
// present, and its CRLF endings, so the file stays equal to the expected text in that encoding.
TEST_F(SettingsFileTest, EachEncodingRoundTripsChineseKeysAndIsKept) {
    const std::string text = "[设置]\r\n皮肤名称=炫丽(内置)\r\n[标签]\r\n音乐=/home/用户/音乐\r\n";
    const std::string added = "[设置]\r\n皮肤名称=炫丽(内置)\r\n显示文件夹树=1\r\n[标签]\r\n"
                              "音乐=/home/用户/音乐\r\n文档=/文档\r\n";
    struct Case {
        const char *name;
        std::string bytesOfText, bytesOfAdded;
    };
    const Case cases[] = {
        {"utf-8", text, added},
        {"utf-8 bom", "\xEF\xBB\xBF" + text, "\xEF\xBB\xBF" + added},
        {"utf-16le bom", "\xFF\xFE" + iconvTo(text, "UTF-16LE"),
         "\xFF\xFE" + iconvTo(added, "UTF-16LE")},
        {"gb18030", iconvTo(text, "GB18030"), iconvTo(added, "GB18030")},
    };
    SettingsFile file(path);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        put(c.bytesOfText);
        EXPECT_EQ(file.readString("设置", "皮肤名称", ""), "炫丽(内置)");
        EXPECT_EQ(file.readSection("标签"), std::vector<std::string>{"音乐=/home/用户/音乐"});
        file.writeBool("设置", "显示文件夹树", true);
        file.writeString("标签", "文档", "/文档");
        EXPECT_EQ(get(), c.bytesOfAdded);
    }
}

// The write throws "Unable to write to" with the path and leaves the bytes untouched. deleteKey
// then reports failure rather than throwing.
TEST_F(SettingsFileTest, FailedWriteRaisesUnableToWriteAndLeavesFileAlone) {
    put("[设置]\n浏览方式=4\n");
    SettingsFile file(path);
    ::chmod(path.c_str(), 0444); // a read-only file is never replaced, whoever runs the program
    try {
        file.writeInteger("设置", "浏览方式", 6);
        FAIL() << "no error";
    } catch (const SettingsWriteError &e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
    }
    EXPECT_EQ(get(), "[设置]\n浏览方式=4\n");
    EXPECT_FALSE(file.deleteKey("设置", "浏览方式"));

    // A folder in place of the file fails for every user.
    const std::string folderPath = (dir / "sub").string();
    fs::create_directory(folderPath);
    // A folder at the settings path cannot be replaced by a file, so the write throws.
    SettingsFile onFolder(folderPath);
    EXPECT_THROW(onFolder.writeBool("设置", "x", true), SettingsWriteError);

    ::chmod(path.c_str(), 0644);
    // A line no supported encoding decodes survives a rewrite byte for byte.
    put("[a]\nk=\x81\x20\xff\nm=\xc4\xe3\n");
    // The k line's bytes decode in no supported encoding and are kept as they are, while the m
    // line is read, and then rewritten, in the file's legacy encoding.
    EXPECT_EQ(file.readString("a", "m", ""), "你");
    file.writeString("a", "m", "好");
    EXPECT_EQ(get(), "[a]\nk=\x81\x20\xff\nm=\xba\xc3\n");
    put("[设置]\n浏览方式=4\n");

    // Line breaks would split the entry into lines read back differently.
    EXPECT_THROW(file.writeString("标签", "a\nb", "/x"), SettingsWriteError);
    EXPECT_THROW(file.writeString("标签", "a", "/x\n[设置]"), SettingsWriteError);
    EXPECT_EQ(get(), "[设置]\n浏览方式=4\n");
}

// Root is skipped because it can write into the folder despite its mode. For others the write
// throws and no file appears.
TEST_F(SettingsFileTest, ReadOnlyFolderRaisesUnableToWrite) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    SettingsFile file(path);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    try {
        file.writeBool("设置", "显示隐藏文件", true);
        FAIL() << "no error";
    } catch (const SettingsWriteError &e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
    }
    EXPECT_FALSE(fs::exists(path));
}

namespace {

// Read functions standing in for a failing disk: the first block arrives, then the fault.
ssize_t failAfterFirstBlock(int fd, void *buffer, std::size_t count) {
    // The counter is per thread and is reset whenever the descriptor is at offset 0. So each new
    // read of the file gets one block of at most 16 bytes, and EIO after it.
    static thread_local int calls = 0;
    if (::lseek(fd, 0, SEEK_CUR) == 0)
        calls = 0;
    if (++calls > 1) {
        errno = EIO;
        return -1;
    }
    return ::read(fd, buffer, std::min<std::size_t>(count, 16));
}

// Reports end of file after the first 16 bytes, so the file seems shorter than its size.
ssize_t endAfterFirstBlock(int fd, void *buffer, std::size_t count) {
    return ::lseek(fd, 0, SEEK_CUR) == 0 ? ::read(fd, buffer, std::min<std::size_t>(count, 16)) : 0;
}

// Counts the reads that return 0, which shows how many times the file was read to its end.
int endsOfFile = 0;
ssize_t countingEnds(int fd, void *buffer, std::size_t count) {
    const ssize_t n = ::read(fd, buffer, count);
    endsOfFile += n == 0;
    return n;
}

} // namespace

// Each case makes reading fail in a different way. The file must then read as defaults, report
// hadReadFailure, refuse every write and delete, and keep its type and bytes.
TEST_F(SettingsFileTest, FileNotReadCompletelyReadsAsDefaultsAndIsNeverRewritten) {
    std::string tabs = "[设置]\n浏览方式=4\n[标签]\n";
    for (int i = 0; i < 30; ++i)
        // Appended piece by piece: see the -Wrestrict note in navigationhistory_test.cpp.
        tabs.append("t")
            .append(std::to_string(i))
            .append("=/home/u/t")
            .append(std::to_string(i))
            .append("\n");
    struct Case {
        const char *name;
        AtomicFile::ReadFunction read;
        std::function<void()> make;
        AtomicFile::Status status;
    };
    const Case cases[] = {
        {"i/o error part-way", failAfterFirstBlock, [&] { put(tabs); },
         AtomicFile::Status::ReadError},
        {"short read", endAfterFirstBlock, [&] { put(tabs); }, AtomicFile::Status::ReadError},
        {"fifo", nullptr, [&] { ::mkfifo(path.c_str(), 0644); }, AtomicFile::Status::NotRegular},
        {"folder", nullptr, [&] { fs::create_directory(path); }, AtomicFile::Status::NotRegular},
        {"beyond 8 MB", nullptr, [&] { put(tabs + "x=" + std::string(8u << 20, 'x') + "\n"); },
         AtomicFile::Status::TooLarge},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left a FIFO or a folder at the path.
        fs::remove_all(path);
        c.make();
        const auto before = fs::status(path).type();
        // Bytes are taken only from a regular file, since get() on a FIFO would block.
        const std::string bytes = fs::is_regular_file(path) ? get() : std::string();
        SettingsFile file(path, c.read);
        // A FIFO without writer must not block the reader: run it where a hang shows.
        auto check = std::async(std::launch::async, [&] { return file.check(); });
        ASSERT_EQ(check.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_EQ(check.get(), c.status);
        EXPECT_EQ(file.readInteger("设置", "浏览方式", 6), 6);
        EXPECT_TRUE(file.readSection("标签").empty());
        EXPECT_TRUE(file.hadReadFailure());
        EXPECT_THROW(file.writeInteger("设置", "浏览方式", 6), SettingsWriteError);
        EXPECT_THROW(file.writeString("标签", "new", "/new"), SettingsWriteError);
        EXPECT_FALSE(file.deleteKey("标签", "t1"));
        EXPECT_EQ(fs::status(path).type(), before);
        if (!bytes.empty()) {
            EXPECT_EQ(get(), bytes);
        }
    }
}

TEST_F(SettingsFileTest, RefusedFileIsLeftAloneEvenWhenItBecomesReadable) {
    put("[设置]\n浏览方式=4\n");
    SettingsFile file(path);
    EXPECT_EQ(file.check(), AtomicFile::Status::Read);
    // refuse after a successful check makes the file read as defaults and refuse changes, although
    // it is readable.
    file.refuse();
    EXPECT_EQ(file.readInteger("设置", "浏览方式", 6), 6);
    EXPECT_THROW(file.writeBool("设置", "显示隐藏文件", true), SettingsWriteError);
    EXPECT_FALSE(file.deleteKey("设置", "浏览方式"));
    EXPECT_EQ(get(), "[设置]\n浏览方式=4\n");
}

// Bytes that do not decode stay in place: the odd trailing byte and the unpaired surrogate line
// keep their positions around the added line. A raw legacy line does not change how the UTF-8
// lines are read.
TEST_F(SettingsFileTest, UndecodableBytesStayAndTheRestIsWritten) {
    struct Case {
        const char *name;
        std::string bytes, afterWrite;
    };
    const std::string head = "\xFF\xFE" + iconvTo("[设置]\r\n浏览方式=4\r\n", "UTF-16LE");
    const std::string lone = std::string("k\0=\0\x00\xD8\r\0\n\0", 10); // unpaired surrogate
    const std::string added = iconvTo("显示隐藏文件=1\r\n", "UTF-16LE");
    const std::string utf8 = "[设置]\n皮肤名称=炫丽\n[标签]\n音乐=/home/用户/音乐\n";
    const Case cases[] = {
        {"utf-16 odd length", head + "x", head + added + "x"},
        {"utf-16 unpaired surrogate", head + lone, head + lone + added},
        // One line of legacy bytes must not turn the UTF-8 lines into GB18030 text.
        {"utf-8 with a raw line", utf8 + "\xC4\xE3=/\xC4\xE3\n",
         "[设置]\n皮肤名称=炫丽\n显示隐藏文件=1\n[标签]\n音乐=/home/用户/音乐\n\xC4\xE3=/"
         "\xC4\xE3\n"},
    };
    SettingsFile file(path);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        put(c.bytes);
        EXPECT_EQ(file.check(), AtomicFile::Status::Read);
        EXPECT_NO_THROW(file.writeBool("设置", "显示隐藏文件", true));
        EXPECT_EQ(get(), c.afterWrite);
        EXPECT_TRUE(file.readBool("设置", "显示隐藏文件", false));
    }
    EXPECT_EQ(file.readString("标签", "音乐", ""), "/home/用户/音乐");
    EXPECT_EQ(file.readString("设置", "皮肤名称", ""), "炫丽");
}

// 5000 keys plus a later "T7", read through countingEnds, must reach the file's end once, and the
// repeated key must give t7's first value.
TEST_F(SettingsFileTest, SectionOfManyKeysIsReadInOnePass) {
    std::string text = "[标签]\n";
    for (int i = 0; i < 5000; ++i)
        text.append("t")
            .append(std::to_string(i))
            .append("=/p")
            .append(std::to_string(i))
            .append("\n");
    put(text + "T7=/later\n");
    SettingsFile file(path, countingEnds);
    // Reset after construction, so only the reads done by readSection are counted.
    endsOfFile = 0;
    const std::vector<std::string> lines = file.readSection("标签");
    EXPECT_EQ(endsOfFile, 1);
    ASSERT_EQ(lines.size(), 5001u);
    EXPECT_EQ(lines[4999], "t4999=/p4999");
    EXPECT_EQ(lines[5000], "T7=/p7"); // a repeated key yields its first value
}

// In this set the ".tmp" names and the six-character suffixes are removed, for both files. The
// ".bak" file, the seven-character suffix and the locked temporary stay.
TEST_F(SettingsFileTest, TemporariesOfKilledWritesAreRemovedButNotOnesBeingWritten) {
    put("[设置]\n");
    const std::string mru = (dir / "kezmru.kez").string();
    for (const char *name : {"tabfile.kez.Ab12Cd", "tabfile.kez.tmp", "kezmru.kez.tmp",
                             "kezmru.kez.x1Y2z3", "tabfile.kez.bak", "tabfile.kez.1234567"})
        std::ofstream(dir / name) << "partial";
    // A writer still busy with its temporary holds a lock on it.
    const int busy = ::open((dir / "tabfile.kez.Busy01").c_str(), O_CREAT | O_RDWR, 0600);
    // An exclusive lock stands for a writer still busy with its temporary, so the cleanup must
    // leave that file.
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    // The member form cleans beside the settings file, and the static AtomicFile form cleans
    // beside the given path, here the recent-folders file.
    SettingsFile(path).removeStaleTemporaries();
    AtomicFile::removeStaleTemporaries(mru);
    std::set<std::string> left;
    for (const auto &entry : fs::directory_iterator(dir))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"tabfile.kez", "tabfile.kez.bak", "tabfile.kez.1234567",
                                           "tabfile.kez.Busy01"}));
    ::close(busy);
}
