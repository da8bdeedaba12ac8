// Tests of xingzhou-find: options, summary, and its hits against find -iname on one tree.
#include "temptree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

struct Output {
    std::string out;
    std::string err;
    int status = -1;
};

std::string Quote(const std::string &text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a shell command line with the messages' locale set to `locale` (English by default).
Output RunCommand(const std::string &command, const std::string &locale = "C") {
    Output result;
    std::string errFile = std::filesystem::temp_directory_path() / "xzfind-stderr-XXXXXX";
    ::close(::mkstemp(errFile.data()));
    FILE *pipe = ::popen(
        ("export LC_ALL=" + Quote(locale) + "; " + command + " 2>" + Quote(errFile)).c_str(), "r");
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    result.err.assign(std::istreambuf_iterator<char>(err), {});
    std::filesystem::remove(errFile);
    return result;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A shell prefix that closes handles 3 to 9, which a test runner may have left open.
std::string CloseInheritedHandles() {
    std::string prefix = "exec";
    for (int fd = 3; fd <= 9; ++fd)
        prefix += " " + std::to_string(fd) + ">&-";
    return prefix + "; ";
}

// The program sits in the build folder: XZ_BUILD_DIR, else the folder of this test program.
std::string ProgramPath() {
    const char *dir = std::getenv("XZ_BUILD_DIR");
    const std::string folder =
        dir ? std::string(dir)
            : std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    return folder + "/xingzhou-find";
}

std::string FindProgram() {
    return Quote(ProgramPath());
}

// Starts the program with arguments, its standard output on outFd and standard error in the
// file errPath.
pid_t Spawn(const std::vector<std::string> &arguments, int outFd, const std::string &errPath) {
    const std::string program = ProgramPath();
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outFd, 1);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, 2);
        ::setenv("LC_ALL", "C", 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// The wait status of pid once it has ended, or -1 when it is still running after timeout (it
// is then killed).
int WaitFor(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
}

// Polls `done` until it holds or 20 seconds have passed.
bool WaitUntil(const std::function<bool()> &done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The process has `path` open (it is reading it).
bool HasOpen(pid_t pid, const std::string &path) {
    std::error_code error;
    for (const auto &fd :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
        if (std::filesystem::read_symlink(fd.path(), error) == path)
            return true;
    return false;
}

// No signal `signal` waits for delivery to the process or one of its threads.
// Unused where the interrupt test is left out (ThreadSanitizer builds).
[[maybe_unused]] bool SignalDelivered(pid_t pid, int signal) {
    const unsigned long long bit = 1ULL << (signal - 1);
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
            if (std::stoull(line.substr(7), nullptr, 16) & bit)
                return false;
    return true;
}

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Lines(const std::string &text) {
    std::set<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.insert(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST(FindCommandLine, HelpSummaryAndErrors) {
    const Output help = RunCommand(FindProgram() + " --help");
    EXPECT_EQ(help.status, 0);
    for (const char *option : {"--name", "--location", "--path", "--filter", "--no-subfolders",
                               "--min-level", "--max-level", "--hidden", "--min-size",
                               "--modified-after", "--phrase", "--whole-word", "--threaded"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;

    TempTree tree;
    tree.File("x/One.TXT", "hello world");
    tree.File("x/two.txt", "nothing");
    const Output found =
        RunCommand(FindProgram() + " --name '*.txt' --phrase WORLD --whole-word --location " +
                   Quote(tree.Root()));
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.out, tree.Path("x/One.TXT") + "\n");
    EXPECT_NE(found.err.find("Searched 2 folder(s), found 1 file(s) in "), std::string::npos)
        << found.err;
    EXPECT_NE(found.err.find(" seconds.\n"), std::string::npos);

    const Output none =
        RunCommand(FindProgram() + " --name '*.none' --threaded --location " + Quote(tree.Root()));
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("found 0 file(s)"), std::string::npos);

    const Output bad = RunCommand(FindProgram() + " --hidden sometimes");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--hidden"), std::string::npos);
    EXPECT_EQ(RunCommand(FindProgram() + " --min-size").status, 2);
    EXPECT_EQ(RunCommand(FindProgram() + " --bogus").status, 2);
}

// Help, errors and summary speak one language: Chinese under a zh locale (LC_ALL before
// LC_MESSAGES before LANG), English otherwise.
TEST(FindCommandLine, EveryMessageInTheLocalesLanguage) {
    TempTree tree;
    tree.File("a.txt");
    const struct {
        const char *environment;
        bool chinese;
    } cases[] = {
        {"LANG=zh_CN.UTF-8", true},
        {"LANG=en_US.UTF-8 LC_MESSAGES=zh_TW.UTF-8", true},
        {"LANG=zh_CN.UTF-8 LC_ALL=C", false},
        {"LANG=zh_CN.UTF-8 LC_MESSAGES=en_GB.UTF-8", false},
        {"LANG=", false},
    };
    auto isAscii = [](const std::string &text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.environment);
        // The locale's variables are set here, after RunCommand's own LC_ALL.
        auto run = [&](const std::string &arguments) {
            return RunCommand("unset LC_ALL LC_MESSAGES LANG; " + std::string(c.environment) + " " +
                              FindProgram() + " " + arguments);
        };
        const Output help = run("--help");
        const Output bad = run("--min-level x");
        const Output unknown = run("--bogus");
        const Output search = run("--location " + Quote(tree.Root()));
        EXPECT_EQ(bad.status, 2);
        EXPECT_EQ(search.status, 0);
        if (c.chinese) {
            EXPECT_NE(help.out.find("用法：xingzhou-find"), std::string::npos) << help.out;
            EXPECT_NE(bad.err.find("--min-level 的层数无效：x\n用法请见"), std::string::npos)
                << bad.err;
            EXPECT_NE(unknown.err.find("未知选项 --bogus"), std::string::npos) << unknown.err;
            EXPECT_NE(search.err.find("共搜索1个文件夹，共找到1个文件，用时"), std::string::npos)
                << search.err;
        } else {
            for (const Output *output : {&help, &bad, &unknown, &search})
                EXPECT_TRUE(isAscii(output->out + output->err)) << output->out << output->err;
            EXPECT_NE(help.out.find("Usage: xingzhou-find"), std::string::npos);
            EXPECT_NE(bad.err.find("invalid level for --min-level: x\nTry"), std::string::npos)
                << bad.err;
            EXPECT_NE(search.err.find("Searched 1 folder(s), found 1 file(s)"), std::string::npos);
        }
    }
    const Output version = RunCommand(FindProgram() + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("xingzhou-find ", 0), 0u) << version.out;
}

TEST(FindCommandLine, SameFilesAsFindIname) {
    TempTree tree;
    std::mt19937 random(12345);
    const char *stems[] = {"Main", "util", "README", "Test_case", "config", "MakeFile", "a", "x.y"};
    const char *extensions[] = {".h", ".H", ".hpp", ".cpp", ".CPP", ".txt", "", ".h.bak", ".Md"};
    const char *folders[] = {"", "src/", "src/Core/", "Include/", "include/deep/er/", "DOCS/"};
    for (int i = 0; i < 400; ++i) {
        std::string name = stems[random() % std::size(stems)];
        if (random() % 2)
            name += std::to_string(random() % 50);
        name += extensions[random() % std::size(extensions)];
        tree.File(std::string(folders[random() % std::size(folders)]) + name, "");
    }
    tree.Folder("empty/dir.h");
    for (const std::string mask :
         {"*.h", "*.CPP", "read*", "*test*", "makefile*", "*", "x.y*", "*.h.b*"}) {
        const Output ours = RunCommand(FindProgram() + " --name " + Quote(mask) + " --location " +
                                       Quote(tree.Root()));
        const Output theirs =
            RunCommand("find " + Quote(tree.Root()) + " -type f -iname " + Quote(mask));
        EXPECT_EQ(Lines(ours.out), Lines(theirs.out)) << mask;
        EXPECT_FALSE(Lines(theirs.out).empty()) << mask;
    }
}

// Creates a chain of depth folders named name inside dirFd's folder, each holding a file
// "f<level>.txt" and two empty sibling folders (so that many levels still have a subfolder to
// enter when the walk goes deeper). Returns the chain's path relative to the start.
std::string MakeDeepChain(int dirFd, const std::string &name, int depth) {
    std::string relative;
    int fd = ::dup(dirFd);
    for (int level = 1; level <= depth; ++level) {
        // Names that differ per level, so that the read's order (and with it which levels
        // still hold subfolders to enter below them) varies.
        for (const char *suffix : {"a", "b"})
            ::mkdirat(fd, ("s" + std::to_string(level) + suffix).c_str(), 0700);
        ::mkdirat(fd, name.c_str(), 0700);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        relative += name + "/";
        const std::string file = "f" + std::to_string(level) + ".txt";
        ::close(::openat(fd, file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    }
    ::close(fd);
    return relative;
}

// Deeper than the open-file limit and with paths beyond PATH_MAX: every file that find sees
// is found. A target folder whose own path is beyond PATH_MAX is walked too.
TEST(FindCommandLine, DeepTreesUnderALowOpenFileLimitGiveEveryHit) {
    TempTree tree;
    const int rootFd = ::open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string name(30, 'n');
    const std::string chain = MakeDeepChain(rootFd, name, 300);
    ::close(rootFd);
    ASSERT_GT(tree.Root().size() + chain.size(), size_t(PATH_MAX));

    const std::string limit = "ulimit -n 64 && ";
    const Output ours =
        RunCommand(limit + FindProgram() + " --name '*.txt' --location " + Quote(tree.Root()));
    const Output theirs = RunCommand(limit + "find " + Quote(tree.Root()) + " -name '*.txt'");
    EXPECT_EQ(ours.status, 0) << ours.err;
    const std::set<std::string> expected = Lines(theirs.out);
    const std::set<std::string> found = Lines(ours.out);
    EXPECT_EQ(expected.size(), 300u);
    EXPECT_TRUE(found == expected) << found.size() << " of " << expected.size() << " found";

    const std::string deepTarget = tree.Root() + chain.substr(0, chain.size() - 1);
    const Output deep = RunCommand(FindProgram() + " --name 'f300.txt' --location " +
                                   Quote(deepTarget) + " --no-subfolders");
    EXPECT_EQ(deep.status, 0) << deep.err;
    EXPECT_TRUE(deep.out == deepTarget + "/f300.txt\n") << deep.out.size() << " bytes of output";
}

// Invalid calendar dates and malformed times are refused; the documented forms still work.
TEST(FindCommandLine, DatesMustBeRealAndWellFormed) {
    TempTree tree;
    tree.File("a.txt");
    const char *invalid[] = {"2024-02-31",
                             "2023-02-29",
                             "2024-13-01",
                             "2024-00-10",
                             "2024-04-31",
                             "1899-12-30",
                             "1899-12-30 12:00",
                             " 1: 2",
                             "1: 2",
                             "24:00",
                             "12:60",
                             "12:30:60",
                             "+1:30",
                             "2024-1-1x",
                             "24-01-01",
                             "00:00",
                             "2024-02-30T10:00",
                             "2024-01-01  10:00",
                             ""};
    for (const char *date : invalid) {
        const Output result = RunCommand(FindProgram() + " --modified-after " + Quote(date) +
                                         " --location " + Quote(tree.Root()));
        EXPECT_EQ(result.status, 2) << "'" << date << "'";
        EXPECT_NE(result.err.find("invalid date"), std::string::npos) << date;
    }
    const char *valid[] = {"2024-02-29", "2000-02-29 23:59:59", "2024-2-9T08:00", "12:30",
                           "9:05",       "1900-01-01",          "1800-06-15"};
    for (const char *date : valid) {
        const Output after = RunCommand(FindProgram() + " --modified-after " + Quote(date) +
                                        " --location " + Quote(tree.Root()));
        EXPECT_NE(after.status, 2) << date << ": " << after.err;
    }
    // A date bound still selects: the file is newer than 2000 and older than 9999.
    EXPECT_EQ(RunCommand(FindProgram() + " --modified-after 2000-01-01 --modified-before " +
                         "9999-12-31 --location " + Quote(tree.Root()))
                  .out,
              tree.Path("a.txt") + "\n");
    EXPECT_EQ(
        RunCommand(FindProgram() + " --modified-before 2000-01-01 --location " + Quote(tree.Root()))
            .status,
        1);
}

// A relative or empty location needs the current folder; when it was deleted, that is an
// error, never a search of "/".
TEST(FindCommandLine, DeletedCurrentFolderIsAnError) {
    TempTree tree;
    const std::string gone = tree.Folder("gone");
    for (const std::string options :
         {"--name x.none", "--location sub", "--path 'sub/*.c'", "--threaded --name x.none"}) {
        const Output result = RunCommand("cd " + Quote(gone) + " && rmdir " + Quote(gone) +
                                         " && exec " + FindProgram() + " " + options);
        EXPECT_EQ(result.status, 2) << options << ": " << result.err;
        EXPECT_NE(result.err.find("current folder"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "") << options;
        tree.Folder("gone");
    }
}

// Output that cannot be written is an error, whether it fails during the walk or only at the
// final flush.
TEST(FindCommandLine, OutputErrorsAreReported) {
    TempTree tree;
    tree.File("few/a.txt");
    for (int i = 0; i < 2000; ++i)
        tree.File("many/a-rather-long-name-for-the-output-" + std::to_string(i) + ".txt");
    for (const char *folder : {"few", "many"}) {
        const Output result =
            RunCommand(FindProgram() + " --location " + Quote(tree.Path(folder)) + " > /dev/full");
        EXPECT_EQ(result.status, 2) << folder;
        EXPECT_NE(result.err.find("write error"), std::string::npos) << result.err;
    }
}

// Files whose content cannot be read are reported one by one and make the exit status 2, as
// grep -r does: a file closed to a second user, and any file once the process is out of
// handles. The readable hits still come out.
TEST(FindCommandLine, UnreadableFilesAreReportedAndAnError) {
    TempTree tree;
    ::chmod(tree.Root().c_str(), 0755);
    tree.File("a/open.txt", "the needle is here");
    const std::string secret = tree.File("a/secret.txt", "another needle");
    tree.File("a/hay.txt", "nothing");
    ::chmod(secret.c_str(), 0600);
    ::chmod(tree.Path("a").c_str(), 0755);
    const std::string search = " --name '*.txt' --phrase needle --location " + Quote(tree.Root());

    // Three standard handles and the folder's: no handle is left for any file. Handles the
    // test runner passed down (ctest's) are closed first, or the loader itself finds none.
    // The sanitizers' runtime needs handles of its own (a pipe to probe memory), so under
    // them this case would test the runtime, not the program.
    for (const std::string mode : {"", " --threaded"}) {
        if (kSanitized)
            break;
        const Output ours = RunCommand(CloseInheritedHandles() + "prlimit --nofile=4 " +
                                       FindProgram() + mode + " --no-subfolders" + search + "a/");
        EXPECT_EQ(ours.status, 2) << mode << ours.err;
        EXPECT_EQ(ours.out, "") << mode;
        for (const char *name : {"open.txt", "secret.txt", "hay.txt"})
            EXPECT_NE(ours.err.find(tree.Path("a/") + name + ": Too many open files"),
                      std::string::npos)
                << mode << ours.err;
    }

    if (::geteuid() != 0 ||
        RunCommand("setpriv --reuid=65534 --regid=65534 --clear-groups true").status != 0)
        GTEST_SKIP() << "changing to a second uid is not permitted here";
    const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    for (const std::string mode : {"", " --threaded"}) {
        const Output ours = RunCommand(asNobody + FindProgram() + mode + search);
        const Output grep = RunCommand(asNobody + "grep -rl needle " + Quote(tree.Root()));
        EXPECT_EQ(ours.status, 2) << mode << ours.err;
        EXPECT_EQ(grep.status, 2) << grep.err;
        EXPECT_EQ(Lines(ours.out), Lines(grep.out)) << mode;
        EXPECT_EQ(Lines(ours.out), std::set<std::string>{tree.Path("a/open.txt")});
        EXPECT_NE(ours.err.find("xingzhou-find: " + secret + ": Permission denied\n"),
                  std::string::npos)
            << ours.err;
        EXPECT_NE(grep.err.find(secret), std::string::npos) << grep.err;
    }
}

// Ctrl-C ends a scan inside one huge file at once with status 130; a second Ctrl-C ends the
// program even while it is stuck writing to a pipe nobody reads.
TEST(FindCommandLine, InterruptsEndTheSearch) {
    TempTree tree;
    const std::string big = tree.File("big.bin");
    ASSERT_EQ(::truncate(big.c_str(), 64LL << 30), 0); // a sparse file of 64 GB
    const std::string errPath = tree.Path("err.txt");
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_t pid = Spawn({"--name", "*.bin", "--phrase", "needle", "--location", tree.Root()}, devNull,
                      errPath);
    ::close(devNull);
    ASSERT_TRUE(WaitUntil([&] { return HasOpen(pid, big); })) << "never read the big file";
    ::kill(pid, SIGINT);
    int status = WaitFor(pid, std::chrono::seconds(10));
    ASSERT_NE(status, -1) << "still scanning after Ctrl-C";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
    EXPECT_NE(ReadFile(errPath).find("Search stopped!"), std::string::npos) << ReadFile(errPath);

    ::unlink(big.c_str());
#if !defined(__SANITIZE_THREAD__)
    // ThreadSanitizer holds a signal's handler back while the thread is blocked inside the C
    // library, so under it only the first part can be seen.
    for (int i = 0; i < 4000; ++i)
        tree.File("hits/a-rather-long-name-to-fill-the-pipe-quickly-" + std::to_string(i));
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    pid = Spawn({"--location", tree.Path("hits")}, pipeFds[1], errPath);
    ::close(pipeFds[1]);
    // Stuck writing once the pipe is full; the second interrupt follows the first one's
    // delivery (two pending ones would count as one).
    const int capacity = ::fcntl(pipeFds[0], F_GETPIPE_SZ);
    ASSERT_TRUE(WaitUntil([&] {
        int queued = 0;
        return ::ioctl(pipeFds[0], FIONREAD, &queued) == 0 && queued >= capacity;
    })) << "the pipe never filled";
    ::kill(pid, SIGINT);
    ASSERT_TRUE(WaitUntil([&] { return SignalDelivered(pid, SIGINT); }));
    ::kill(pid, SIGINT);
    status = WaitFor(pid, std::chrono::seconds(10));
    ::close(pipeFds[0]);
    ASSERT_NE(status, -1) << "a second Ctrl-C did not end it";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
#endif
}

} // namespace
