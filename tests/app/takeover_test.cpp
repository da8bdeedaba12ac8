// Tests of the single-instance takeover with the real executable in a temporary program folder.
#include "apptestsupport.h"

#include "app/singleinstance.h"
#include "core/settingsfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Start-up of the program under the offscreen platform takes well under this.
constexpr int kStartMs = 20000;

// A program folder holding a copy of the executable; the process environment points HOME,
// the XDG folders (the runtime folder holds the instance socket) and the temporary folder
// into it.
class ProgramFolder {
public:
    ProgramFolder() {
        const QString built = qEnvironmentVariable("XZ_BUILD_DIR") + "/xingzhou";
        copied_ = QFile::copy(built, exe());
        QDir(dir_.path()).mkpath("home/.config");
        QDir(dir_.path()).mkpath("tmp");
        QDir(dir_.path()).mkpath("runtime");
        QFile::setPermissions(dir_.file("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool ready() const { return copied_; }
    QString exe() const { return dir_.file("xingzhou"); }
    QString file(const QString &name) const { return dir_.file(name); }
    // The instance folder and socket, as the program finds them in its runtime folder.
    QString instanceFolder() const { return dir_.file("runtime/xingzhou"); }
    QString socketPath() const { return instanceFolder() + "/instance"; }

    // Starts the program (or `program`, another executable, in the same environment).
    std::unique_ptr<QProcess> start(const QStringList &args = {},
                                    const QString &program = QString()) const {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", dir_.file("home"));
        env.insert("XDG_CONFIG_HOME", dir_.file("home/.config"));
        env.insert("XDG_DATA_HOME", dir_.file("home/.local/share"));
        env.insert("XDG_CACHE_HOME", dir_.file("home/.cache"));
        env.insert("XDG_RUNTIME_DIR", dir_.file("runtime"));
        env.insert("TMPDIR", dir_.file("tmp"));
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(dir_.path());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program.isEmpty() ? exe() : program, args);
        process->waitForStarted(kStartMs);
        return process;
    }

    // Waits until an instance answers on the socket.
    bool waitUntilServing() const {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kStartMs) {
            QLocalSocket probe;
            probe.connectToServer(socketPath());
            if (probe.waitForConnected(200))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    std::string settingsPath() const {
        return QFile::encodeName(file("tabfile.kez")).toStdString();
    }

private:
    TempFolder dir_;
    bool copied_ = false;
};

// Closes the instance serving `folder`'s socket as a new instance would, and waits for its end.
void closeInstance(const ProgramFolder &folder, QProcess &process) {
    SingleInstance requester(folder.instanceFolder());
    EXPECT_EQ(requester.closeRunningInstance(), SingleInstance::Takeover::Closed);
    EXPECT_TRUE(process.waitForFinished(kStartMs));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

} // namespace

TEST(Takeover, SecondInstanceClosesFirstAfterItsFilesAreWritten) {
    ProgramFolder folder;
    ASSERT_TRUE(folder.ready());
    auto first = folder.start();
    ASSERT_TRUE(folder.waitUntilServing());
    EXPECT_FALSE(QFile::exists(folder.file("tabfile.kez")));
    // Changed behind the running first instance, which saves its own state (tree hidden)
    // over it when it closes; the second instance must start from that saved state.
    QFile stale(folder.file("tabfile.kez"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("[设置]\n显示文件夹树=1\n");
    stale.close();

    auto second = folder.start();
    ASSERT_TRUE(first->waitForFinished(kStartMs));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_TRUE(QFile::exists(folder.file("kezmru.kez")));
    EXPECT_FALSE(SettingsFile(folder.settingsPath()).readBool("设置", "显示文件夹树", true));

    // Exactly one instance remains, and it serves the takeover of the next one.
    ASSERT_TRUE(folder.waitUntilServing());
    EXPECT_EQ(second->state(), QProcess::Running);
    closeInstance(folder, *second);
    const SettingsFile written(folder.settingsPath());
    EXPECT_FALSE(written.readBool("设置", "显示文件夹树", true));
    EXPECT_EQ(written.sectionKeys("设置").size(), 6u);
}

TEST(Takeover, StaleSocketOfACrashedInstanceDoesNotBlockStart) {
    ProgramFolder folder;
    ASSERT_TRUE(folder.ready());
    // A socket file nobody listens on, as a killed instance leaves it.
    ASSERT_TRUE(QDir().mkpath(folder.instanceFolder()));
    ::chmod(QFile::encodeName(folder.instanceFolder()).constData(), 0700);
    const QByteArray path = QFile::encodeName(folder.socketPath());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(folder.socketPath()));

    auto instance = folder.start();
    ASSERT_TRUE(folder.waitUntilServing());
    EXPECT_EQ(instance->state(), QProcess::Running);
    closeInstance(folder, *instance);
    EXPECT_TRUE(QFile::exists(folder.file("tabfile.kez")));
    EXPECT_TRUE(QFile::exists(folder.file("kezmru.kez")));
}

namespace {

// Runs the event loop (process ends are seen through it) until `done` or the start time limit.
bool waitUntil(const std::function<bool()> &done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > kStartMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

int running(const std::vector<std::unique_ptr<QProcess>> &processes) {
    return static_cast<int>(std::count_if(processes.begin(), processes.end(), [](const auto &p) {
        return p->state() != QProcess::NotRunning;
    }));
}

} // namespace

TEST(Takeover, EveryBurstOfStartsEndsWithExactlyOneInstanceAndEachOtherClosedNormally) {
    constexpr int kBursts = 20;
    constexpr int kStartsPerBurst = 5;
    TempFolder dir;
    const QString instanceFolder = dir.file("instance");
    ASSERT_TRUE(QDir().mkdir(instanceFolder));
    const QString log = dir.file("log");
    const QString helper = qEnvironmentVariable("XZ_BUILD_DIR") + "/instancehelper";
    ASSERT_TRUE(QFile::exists(helper));
    auto logged = [&](const char *what) { return dir.read("log").count(what); };
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int burst = 1; burst <= kBursts; ++burst) {
        for (int i = 0; i < kStartsPerBurst; ++i) {
            processes.push_back(std::make_unique<QProcess>());
            processes.back()->setProcessChannelMode(QProcess::ForwardedChannels);
            processes.back()->start(helper, {instanceFolder, log});
        }
        const int started = burst * kStartsPerBurst;
        ASSERT_TRUE(waitUntil([&] { return logged("started") == started; })) << burst;
        ASSERT_TRUE(waitUntil([&] { return running(processes) == 1; }))
            << "burst " << burst << ": " << running(processes) << " instances";
        EXPECT_EQ(logged("closed"), started - 1);
    }
    for (const auto &process : processes) {
        if (process->state() != QProcess::NotRunning) {
            EXPECT_EQ(SingleInstance(instanceFolder).closeRunningInstance(),
                      SingleInstance::Takeover::Closed);
            EXPECT_TRUE(process->waitForFinished(kStartMs));
        }
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }
    EXPECT_EQ(logged("closed"), kBursts * kStartsPerBurst);
}

TEST(Takeover, BurstOfProgramStartsLeavesOneWindowAndEveryOtherSavedItsState) {
    ProgramFolder folder;
    ASSERT_TRUE(folder.ready());
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < 5; ++i)
        processes.push_back(folder.start());
    ASSERT_TRUE(waitUntil([&] { return running(processes) == 1; }))
        << running(processes) << " instances";
    ASSERT_TRUE(folder.waitUntilServing());
    for (const auto &process : processes) {
        if (process->state() != QProcess::NotRunning)
            closeInstance(folder, *process);
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0); // closed through its shutdown sequence
    }
    EXPECT_EQ(SettingsFile(folder.settingsPath()).sectionKeys("设置").size(), 6u);
}

// With the program as the desktop's folder handler every folder opened elsewhere starts a new
// instance: one that takes over while a copy runs (held here by its conflict question, answered
// only after the takeover) must not cancel that copy. The old process goes on with its progress
// window alone and ends after the copy; the new one owns the window at once.
TEST(Takeover, ACopyRunningInTheOldInstanceFinishesAfterANewOneTookOver) {
    ProgramFolder folder;
    ASSERT_TRUE(folder.ready());
    const QString helper = qEnvironmentVariable("XZ_BUILD_DIR") + "/copyinghelper";
    ASSERT_TRUE(QFile::exists(helper));
    ASSERT_TRUE(QDir().mkpath(folder.file("src")));
    ASSERT_TRUE(QDir().mkpath(folder.file("dst")));
    QByteArray content(32 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char((i * 7919) >> 5);
    QFile source(folder.file("src/big.bin"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(content);
    source.close();
    QFile existing(folder.file("dst/big.bin"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    const QString log = folder.file("log");
    auto logged = [&](const char *what) {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(what);
    };

    auto first = folder.start(
        {folder.file(""), log, folder.file("src/big.bin"), folder.file("dst")}, helper);
    ASSERT_TRUE(waitUntil([&] { return logged("asked"); }));
    auto second = folder.start();
    // The takeover completes once the first saved its files, not when its copy ends.
    ASSERT_TRUE(waitUntil([&] { return logged("closed"); }));
    EXPECT_TRUE(QFile::exists(folder.file("tabfile.kez")));
    ASSERT_TRUE(folder.waitUntilServing());
    EXPECT_EQ(first->state(), QProcess::Running);

    QFile answer(log + ".answer");
    ASSERT_TRUE(answer.open(QIODevice::WriteOnly));
    answer.close();
    ASSERT_TRUE(first->waitForFinished(kStartMs));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_TRUE(logged("ended"));
    QFile copied(folder.file("dst/big (2).bin"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copied.readAll() == content);
    EXPECT_EQ(QDir(folder.file("dst")).entryList(QDir::Files | QDir::Hidden).size(), 2);

    EXPECT_EQ(second->state(), QProcess::Running);
    closeInstance(folder, *second);
}

// A start whose hand-over the old instance refused runs beside it; once the old instance is
// gone (it ended by itself, or it agreed to close at a later start), the later start ends with
// exactly one instance, and the one that waited has closed normally on the way.
TEST(Takeover, RefusedHandOverEndsWithOneInstanceOnceTheOldOneIsGone) {
    for (const bool oldOneIsKilled : {true, false}) {
        SCOPED_TRACE(oldOneIsKilled ? "old instance killed" : "old instance agrees later");
        TempFolder dir;
        const QString instanceFolder = dir.file("instance");
        ASSERT_TRUE(QDir().mkdir(instanceFolder));
        const QString log = dir.file("log");
        const QString refuse = dir.file("refuse");
        dir.write("refuse", "");
        const QString helper = qEnvironmentVariable("XZ_BUILD_DIR") + "/instancehelper";
        auto logged = [&](const char *what) { return dir.read("log").count(what); };
        auto start = [&](const QStringList &extra) {
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::ForwardedChannels);
            process->start(helper, QStringList{instanceFolder, log} + extra);
            return process;
        };
        std::vector<std::unique_ptr<QProcess>> processes;
        processes.push_back(start({refuse}));
        ASSERT_TRUE(waitUntil([&] { return logged("started") == 1; }));
        processes.push_back(start({}));
        ASSERT_TRUE(waitUntil([&] { return logged("started") == 2; }));
        EXPECT_EQ(logged("refused"), 1);
        EXPECT_EQ(running(processes), 2);

        if (oldOneIsKilled) {
            processes.front()->kill();
            ASSERT_TRUE(processes.front()->waitForFinished(kStartMs));
            // The waiting instance takes the name without any later start.
            EXPECT_TRUE(waitUntil([&] {
                QLocalSocket probe;
                probe.connectToServer(instanceFolder + "/instance");
                return probe.waitForConnected(200);
            }));
        } else {
            QFile::remove(refuse);
        }
        processes.push_back(start({}));
        ASSERT_TRUE(waitUntil([&] { return logged("started") == 3; }));
        ASSERT_TRUE(waitUntil([&] { return running(processes) == 1; }))
            << running(processes) << " instances";
        EXPECT_EQ(processes.back()->state(), QProcess::Running);
        EXPECT_EQ(processes[1]->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(processes[1]->exitCode(), 0);
        EXPECT_EQ(SingleInstance(instanceFolder).closeRunningInstance(),
                  SingleInstance::Takeover::Closed);
        EXPECT_TRUE(processes.back()->waitForFinished(kStartMs));
        EXPECT_EQ(logged("closed"), oldOneIsKilled ? 2 : 3);
    }
}
