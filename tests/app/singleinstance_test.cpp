// Tests of SingleInstance's protocol inside one process: refused and accepted close requests.
#include "apptestsupport.h"

#include "app/singleinstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstring>
#include <functional>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs a new instance's request on another thread while this thread serves it.
SingleInstance::Takeover requestClose(const QString &name) {
    // The request runs on another thread because the running instance answers through this
    // thread's event loop. The loop below pumps events until the request returns or 10 s pass;
    // get() then waits for the result in either case.
    auto result = std::async(std::launch::async, [name] {
        SingleInstance requester(name);
        return requester.closeRunningInstance();
    });
    QElapsedTimer timer;
    timer.start();
    while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready &&
           timer.elapsed() < 10000)
        QCoreApplication::processEvents();
    return result.get();
}

} // namespace

TEST(SingleInstance, RefusedCloseKeepsTheRunningInstanceServingAndAcceptedCloseFreesTheName) {
    TempFolder dir;
    const QString name = dir.path();
    SingleInstance running(name);
    bool closeSucceeds = false;
    int closeRequests = 0;
    // The handler counts requests and returns the current answer, so one instance serves both the
    // refusal and the acceptance.
    running.setCloseHandler([&] {
        ++closeRequests;
        return closeSucceeds;
    });
    ASSERT_TRUE(running.listen());

    // A refused close still calls the handler once and leaves the instance listening.
    EXPECT_EQ(requestClose(name), SingleInstance::Takeover::Refused);
    EXPECT_EQ(closeRequests, 1);
    EXPECT_TRUE(running.isListening());
    SingleInstance intruder(name);
    // The refused instance is still alive, so a second listen on the same name fails.
    EXPECT_FALSE(intruder.listen()); // a live instance's socket is never taken over

    closeSucceeds = true;
    // An accepted close stops the listener, after which a new instance can listen on the name.
    EXPECT_EQ(requestClose(name), SingleInstance::Takeover::Closed);
    EXPECT_EQ(closeRequests, 2);
    EXPECT_FALSE(running.isListening());
    SingleInstance next(name);
    EXPECT_TRUE(next.listen());
    // A folder with no server answers NoneRunning.
    EXPECT_EQ(SingleInstance(dir.file("nobody")).closeRunningInstance(),
              SingleInstance::Takeover::NoneRunning);
}

namespace {

// Sets an environment variable for the scope and restores the previous state.
class ScopedEnv {
public:
    // A null value unsets the variable. had_ records whether it was set before, so an empty old
    // value is told apart from an unset one.
    ScopedEnv(const char *name, const QByteArray &value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    bool had_;
    QByteArray old_;
};

// lstat reports a link's own mode rather than its target's, and only the permission bits are kept.
// On a failed lstat the zeroed struct gives 0.
mode_t modeOf(const QString &path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

int listeningSocket(const QString &path, int backlog) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
    // Returns -1, with the socket closed, when bind or listen fails.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(fd, backlog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int connectNonBlocking(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking, so a connect to a full queue returns at once instead of waiting. Its result is
    // not checked.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
    ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    return fd;
}

} // namespace

TEST(SingleInstance, SocketFolderIsPrivateToThisUserAndNeverAnotherUsers) {
    TempFolder dir;
    const QString tmp = dir.file("tmp");
    const QString runtime = dir.file("runtime");
    QDir().mkpath(tmp);
    QDir().mkpath(runtime);
    ScopedEnv tmpdir("TMPDIR", QFile::encodeName(tmp));
    // The fallback folder lies under TMPDIR and is named with the effective user id.
    const QString fallback = tmp + QStringLiteral("/xingzhou-%1").arg(::geteuid());
    struct Case {
        const char *name;
        QByteArray runtimeDir;
        mode_t runtimeMode;
        std::function<void()> squat; // puts something at the fallback name first
        QString expected;
    };
    const Case cases[] = {
        {"private runtime folder", QFile::encodeName(runtime), 0700, [] {}, runtime + "/xingzhou"},
        {"runtime folder open to others", QFile::encodeName(runtime), 0755, [] {}, fallback},
        {"no runtime folder", QByteArray(), 0700, [] {}, fallback},
        {"a file squats the name", QByteArray(), 0700,
         [&] { QFile(fallback).open(QIODevice::WriteOnly); }, fallback + ".1"},
        {"a link to a private folder", QByteArray(), 0700,
         [&] {
             QDir().mkdir(dir.file("elsewhere"));
             ::chmod(QFile::encodeName(dir.file("elsewhere")).constData(), 0700);
             QFile::link(dir.file("elsewhere"), fallback);
         },
         fallback + ".1"},
        {"a folder others may enter", QByteArray(), 0700,
         [&] {
             QDir().mkdir(fallback);
             ::chmod(QFile::encodeName(fallback).constData(), 0777);
         },
         fallback + ".1"},
        {"another user's folder", QByteArray(), 0700,
         [&] {
             QDir().mkdir(fallback);
             ::chmod(QFile::encodeName(fallback).constData(), 0700);
             if (::lchown(QFile::encodeName(fallback).constData(), 65534, 65534) != 0)
                 QDir().rmdir(fallback); // not root: the case runs as "no runtime folder"
         },
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Leftovers from the previous case are removed, whether files, links or folders.
        for (const QString &p : {fallback, fallback + ".1", runtime + "/xingzhou"}) {
            QFile::remove(p);
            QDir(p).removeRecursively();
        }
        ::chmod(QFile::encodeName(runtime).constData(), c.runtimeMode);
        ScopedEnv runtimeDir("XDG_RUNTIME_DIR", c.runtimeDir);
        c.squat();
        // The expected folder depends on whether lchown worked: with the id 65534 as owner the
        // name is passed over for ".1"; otherwise the folder was removed and the plain fallback is
        // used.
        const bool squattedByOther = QString(c.name) == "another user's folder";
        const QString expected =
            squattedByOther ? (QFileInfo(fallback).ownerId() == 65534 ? fallback + ".1" : fallback)
                            : c.expected;
        const QString folder = SingleInstance::defaultFolder();
        EXPECT_EQ(folder, expected);
        // Whichever folder is chosen, it has mode 0700 and belongs to the effective user.
        EXPECT_EQ(modeOf(folder), 0700u);
        EXPECT_EQ(QFileInfo(folder).ownerId(), ::geteuid());
    }
}

TEST(SingleInstance, AServerOfAnotherUserIsNeverAskedAndAHungOneIsGivenUpAfterTwoSeconds) {
    TempFolder dir;
    const QString socket = dir.file("instance");
    // A server that never accepts, its queue full: connecting would wait forever.
    const int hung = listeningSocket(socket, 0);
    ASSERT_GE(hung, 0);
    const int queued[] = {connectNonBlocking(socket), connectNonBlocking(socket)};
    QElapsedTimer timer;
    timer.start();
    SingleInstance instance(dir.path());
    // The hung server is given up on, and the call still reports none running.
    EXPECT_EQ(instance.takeOver(), SingleInstance::Takeover::NoneRunning);
    // serve returning true means this instance has taken over the socket name.
    EXPECT_TRUE(instance.serve([] { return true; })); // the name is taken over
    EXPECT_LT(timer.elapsed(), 3500);
    // The new instance answers a close request on the same name.
    EXPECT_EQ(requestClose(dir.path()), SingleInstance::Takeover::Closed);
    for (int fd : queued)
        ::close(fd);
    ::close(hung);

    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's server needs root to set up";
    // A server run by another user, in the folder (only root could have put it there).
    QFile::remove(socket);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    TempFolder sharedDir; // where the other user may bind
    const QString shared = sharedDir.path();
    ::chmod(QFile::encodeName(shared).constData(), 0777);
    const QString served = shared + "/s";
    // The child switches to the id 65534, listens in the shared folder, writes one byte on the
    // pipe once it is listening, then accepts connections without ever answering.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setuid(65534) != 0)
            ::_exit(1);
        const int fd = listeningSocket(served, 4);
        ::write(ready[1], "x", 1);
        for (;;) { // accepts and never answers
            if (::accept(fd, nullptr, nullptr) < 0)
                ::_exit(0);
        }
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // Moving the bound socket into the instance folder puts another user's server at the instance
    // name.
    const bool moved =
        ::rename(QFile::encodeName(served).constData(), QFile::encodeName(socket).constData()) == 0;
    // If the move failed, the child is killed before the assertion ends the test.
    if (!moved)
        ::kill(child, SIGKILL);
    ASSERT_TRUE(moved);
    timer.restart();
    SingleInstance next(dir.path());
    EXPECT_EQ(next.takeOver(), SingleInstance::Takeover::NoneRunning);
    // Well under a second: the other user's server is not contacted, rather than waited on.
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(next.serve([] { return true; }));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}
