// Files cross between our window and other programs by the X clipboard and by drag and drop.
#include "apptestsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 20000;

// Runs a program to its end and returns its standard output.
QByteArray run(const QString &program, const QStringList &arguments, const QString &display,
               const QByteArray &input = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    process.waitForStarted();
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    // xclip -i stays to serve its selection: it is left running and ends with the server.
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished();
    }
    return process.readAllStandardOutput();
}

// Starts the program from `dir` showing `folder` on `display`, with its own runtime and
// temporary folders so that a second instance does not take the first one's place.
std::unique_ptr<QProcess> startProgram(const TempFolder &dir, const QString &folder,
                                       const QString &display, const QString &instance) {
    for (const QString &sub : {instance + "-runtime", instance + "-tmp"}) {
        QDir(dir.path()).mkpath(sub);
        QFile::setPermissions(dir.file(sub),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    auto program = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", dir.file("home"));
    env.insert("XDG_CONFIG_HOME", dir.file("home/.config"));
    env.insert("XDG_DATA_HOME", dir.file("home/.local/share"));
    env.insert("XDG_RUNTIME_DIR", dir.file(instance + "-runtime"));
    env.insert("TMPDIR", dir.file(instance + "-tmp"));
    program->setProcessEnvironment(env);
    program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program->start(dir.file("xingzhou"), {folder});
    program->waitForStarted();
    return program;
}

template <typename Condition> bool waitFor(Condition condition) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kWaitMs) {
        if (condition())
            return true;
        QThread::msleep(100);
    }
    return false;
}

TEST(DesktopClipboard, FilesCrossToOtherProgramsByClipboardAndByDrag) {
    for (const char *tool : {"Xvfb", "xclip", "xdotool"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    TempFolder dir;
    QDir(dir.path()).mkpath("files");
    QDir(dir.path()).mkpath("elsewhere");
    QDir(dir.path()).mkpath("home");
    QDir(dir.path()).mkpath("runtime");
    QFile::setPermissions(dir.file("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    dir.write("files/a.txt", "a");
    dir.write("files/b c.txt", "b");
    dir.write("elsewhere/from-outside.txt", "outside");
    ASSERT_TRUE(
        QFile::copy(qEnvironmentVariable("XZ_BUILD_DIR") + "/xingzhou", dir.file("xingzhou")));
    // The folder-handler option makes the window open the folder named on the command line.
    dir.write("tabfile.kez", "[设置]\n是否设为默认管理器=1\n浏览方式=4\n");

    QProcess server;
    server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(waitFor([&] {
        server.waitForReadyRead(100);
        return server.canReadLine();
    }));
    const QString display = ":" + QString::fromLatin1(server.readLine().trimmed());

    std::unique_ptr<QProcess> program = startProgram(dir, dir.file("files"), display, "one");
    ASSERT_TRUE(waitFor([&] {
        return !run("xdotool", {"search", "--name", "星舟"}, display).trimmed().isEmpty();
    }));
    QThread::msleep(1000); // the listing and the keyboard focus settle

    // Everything selected and copied with the list's keys.
    run("xdotool", {"key", "Down", "ctrl+a", "ctrl+c"}, display);
    QByteArray gnome;
    EXPECT_TRUE(waitFor([&] {
        gnome =
            run("xclip", {"-selection", "clipboard", "-t", "x-special/gnome-copied-files", "-o"},
                display);
        return !gnome.isEmpty();
    }));
    const QByteArray base = "file://" + QFile::encodeName(dir.file("files/"));
    EXPECT_EQ(gnome, "copy\n" + base + "a.txt\n" + base + "b%20c.txt");
    EXPECT_EQ(run("xclip", {"-selection", "clipboard", "-t", "text/uri-list", "-o"}, display),
              base + "a.txt\r\n" + base + "b%20c.txt\r\n");

    // A uri-list another program put there pastes into the shown folder.
    dir.write("offer",
              "file://" + QFile::encodeName(dir.file("elsewhere/from-outside.txt")) + "\r\n");
    QProcess xclip;
    QProcessEnvironment xenv = QProcessEnvironment::systemEnvironment();
    xenv.insert("DISPLAY", display);
    xclip.setProcessEnvironment(xenv);
    xclip.setProgram("xclip");
    xclip.setArguments({"-selection", "clipboard", "-t", "text/uri-list", "-i", dir.file("offer")});
    // xclip stays behind to serve its selection until the server ends.
    ASSERT_TRUE(xclip.startDetached());
    EXPECT_TRUE(waitFor([&] {
        return run("xclip", {"-selection", "clipboard", "-t", "text/uri-list", "-o"}, display)
            .contains("from-outside");
    }));
    run("xdotool", {"key", "ctrl+v"}, display);
    EXPECT_TRUE(waitFor([&] { return QFile::exists(dir.file("files/from-outside.txt")); }));
    EXPECT_TRUE(QFile::exists(dir.file("elsewhere/from-outside.txt")));

    // A drag from our list drops the file in a second window (another instance, another
    // folder on the same file system: a move).
    QDir(dir.path()).mkpath("second");
    std::unique_ptr<QProcess> second = startProgram(dir, dir.file("second"), display, "two");
    QStringList windows;
    ASSERT_TRUE(waitFor([&] {
        windows.clear();
        for (const QByteArray &id :
             run("xdotool", {"search", "--onlyvisible", "--name", "星舟"}, display).split('\n'))
            if (!id.trimmed().isEmpty())
                windows << QString::fromLatin1(id.trimmed());
        return windows.size() >= 2;
    }));
    // Side by side, the first started on the left.
    std::sort(windows.begin(), windows.end());
    run("xdotool", {"windowsize", windows[0], "620", "760", "windowmove", windows[0], "0", "0"},
        display);
    run("xdotool", {"windowsize", windows[1], "620", "760", "windowmove", windows[1], "640", "0"},
        display);
    QThread::msleep(800);
    // The first row of the details view lies a little below the header; try a few heights.
    auto arrived = [&] { return QDir(dir.file("second")).entryList(QDir::Files); };
    for (int y = 168; y <= 218 && arrived().isEmpty(); y += 10) {
        const QString row = QString::number(y);
        run("xdotool", {"mousemove", "40", row, "click", "1"}, display);
        QThread::msleep(200);
        QStringList drag = {"mousemove", "40", row, "mousedown", "1"};
        for (int x : {60, 120, 300, 500, 700, 900})
            drag << "mousemove" << QString::number(x) << "420"
                 << "sleep"
                 << "0.1";
        drag << "mousemove"
             << "950"
             << "430"
             << "sleep"
             << "0.4"
             << "mouseup"
             << "1";
        run("xdotool", drag, display);
        for (int i = 0; i < 30 && arrived().isEmpty(); ++i)
            QThread::msleep(100);
    }
    const QStringList moved = arrived();
    ASSERT_EQ(moved.size(), 1);
    EXPECT_FALSE(QFile::exists(dir.file("files/" + moved.first())));

    for (QProcess *instance : {program.get(), second.get()}) {
        instance->terminate();
        instance->waitForFinished(5000);
    }
    server.terminate();
    server.waitForFinished(5000);
}

} // namespace
