// Files cross between our window and other programs by the X clipboard and by drag and drop.
// The first window is the program's window in a helper (helpers/dragsource.cpp) that reports
// when its list is ready and where its rows are; the second is the program itself.
#include "apptestsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QThread>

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

// The helper's answer to "state" (see helpers/dragsource.cpp).
struct WindowState {
    bool ready = false;
    int rows = 0;
    int selected = 0;
    QPoint firstRow;
    QString window;
    bool dragging = false;
    int action = 0;
};

// The program's window in the helper, shown on `display` from the program folder `dir`.
class DragSource {
public:
    DragSource(const TempFolder &dir, const QString &folder, const QString &display) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", dir.file("home"));
        env.insert("XDG_CONFIG_HOME", dir.file("home/.config"));
        env.insert("XDG_DATA_HOME", dir.file("home/.local/share"));
        env.insert("XDG_RUNTIME_DIR", dir.file("runtime"));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(qEnvironmentVariable("XZ_BUILD_DIR") + "/dragsource", {dir.path(), folder});
        process_.waitForStarted();
    }
    ~DragSource() {
        process_.closeWriteChannel(); // the helper ends at the end of its input
        if (!process_.waitForFinished(5000))
            process_.kill();
    }
    WindowState state() {
        WindowState state;
        process_.write("state\n");
        QElapsedTimer timer;
        timer.start();
        while (!process_.canReadLine() && timer.elapsed() < kWaitMs)
            process_.waitForReadyRead(100);
        const QList<QByteArray> fields = process_.readLine().trimmed().split(' ');
        if (fields.size() != 9 || fields[0] != "state")
            return state;
        state.ready = fields[1] == "1";
        state.rows = fields[2].toInt();
        state.selected = fields[3].toInt();
        state.firstRow = QPoint(fields[4].toInt(), fields[5].toInt());
        state.window = QString::fromLatin1(fields[6]);
        state.dragging = fields[7] == "1";
        state.action = fields[8].toInt();
        return state;
    }

private:
    QProcess process_;
};

// A window's place on the screen as the X server reports it.
QRect windowGeometry(const QString &window, const QString &display) {
    QRect rect;
    for (const QByteArray &line :
         run("xdotool", {"getwindowgeometry", "--shell", window}, display).split('\n')) {
        const QList<QByteArray> pair = line.split('=');
        if (pair.size() != 2)
            continue;
        const int value = pair[1].toInt();
        if (pair[0] == "X")
            rect.moveLeft(value);
        else if (pair[0] == "Y")
            rect.moveTop(value);
        else if (pair[0] == "WIDTH")
            rect.setWidth(value);
        else if (pair[0] == "HEIGHT")
            rect.setHeight(value);
    }
    return rect;
}

// Polls `condition` until it holds or kWaitMs have passed (each round runs a program or asks
// the helper, the pause only keeps the poll from spinning).
template <typename Condition> bool waitFor(Condition condition) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kWaitMs) {
        if (condition())
            return true;
        QThread::msleep(20);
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

    auto source = std::make_unique<DragSource>(dir, dir.file("files"), display);
    WindowState state;
    ASSERT_TRUE(waitFor([&] {
        state = source->state();
        return state.ready && state.rows == 2;
    })) << "the list was not shown with the keyboard focus";

    // Everything selected and copied with the list's keys.
    run("xdotool", {"key", "ctrl+a", "ctrl+c"}, display);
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

    // A drag from our list drops the file in a second window (the program, another folder on
    // the same file system: a move).
    QDir(dir.path()).mkpath("second");
    std::unique_ptr<QProcess> second = startProgram(dir, dir.file("second"), display, "two");
    QString target;
    ASSERT_TRUE(waitFor([&] {
        for (const QByteArray &id :
             run("xdotool", {"search", "--onlyvisible", "--name", "星舟"}, display).split('\n'))
            if (!id.trimmed().isEmpty() && id.trimmed() != state.window.toLatin1())
                target = QString::fromLatin1(id.trimmed());
        return !target.isEmpty();
    }));
    // Beside the first window, with a strip of bare screen between them.
    const QRect sourceRect = windowGeometry(state.window, display);
    const QPoint targetPlace(sourceRect.right() + 41, sourceRect.top());
    run("xdotool",
        {"windowsize", target, QString::number(sourceRect.width()),
         QString::number(sourceRect.height()), "windowmove", target,
         QString::number(targetPlace.x()), QString::number(targetPlace.y())},
        display);
    QRect targetRect;
    ASSERT_TRUE(waitFor([&] {
        targetRect = windowGeometry(target, display);
        return targetRect.topLeft() == targetPlace && targetRect.size() == sourceRect.size();
    }));

    // The first row alone selected by key, in the window that has the keyboard again.
    run("xdotool", {"windowfocus", state.window}, display);
    ASSERT_TRUE(waitFor([&] {
        state = source->state();
        return state.ready && state.rows == 3;
    }));
    run("xdotool", {"key", "Home"}, display);
    ASSERT_TRUE(waitFor([&] {
        state = source->state();
        return state.selected == 1;
    }));

    // Pressed on the row the window reports and pulled until the drag runs; over the bare
    // strip nothing accepts it; over the second window's list the program accepts it.
    const QPoint row = state.firstRow;
    run("xdotool",
        {"mousemove", QString::number(row.x()), QString::number(row.y()), "mousedown", "1",
         "mousemove", QString::number(row.x() + 15), QString::number(row.y() + 15), "mousemove",
         QString::number(row.x() + 40), QString::number(row.y() + 40)},
        display);
    ASSERT_TRUE(waitFor([&] { return source->state().dragging; })) << "no drag started";
    const QPoint bare((sourceRect.right() + targetRect.left()) / 2, targetRect.center().y());
    run("xdotool", {"mousemove", QString::number(bare.x()), QString::number(bare.y())}, display);
    EXPECT_TRUE(waitFor([&] { return source->state().action == Qt::IgnoreAction; }));
    const QPoint drop = targetRect.center();
    run("xdotool", {"mousemove", QString::number(drop.x()), QString::number(drop.y())}, display);
    EXPECT_TRUE(waitFor([&] { return source->state().action != Qt::IgnoreAction; }))
        << "the second window did not accept the drag";
    run("xdotool", {"mouseup", "1"}, display);
    auto arrived = [&] { return QDir(dir.file("second")).entryList(QDir::Files); };
    EXPECT_TRUE(waitFor([&] { return !arrived().isEmpty(); }));
    const QStringList moved = arrived();
    ASSERT_EQ(moved.size(), 1);
    EXPECT_FALSE(QFile::exists(dir.file("files/" + moved.first())));

    source.reset(); // both windows close before their display does
    second->terminate();
    second->waitForFinished(5000);
    server.terminate();
    server.waitForFinished(5000);
}

} // namespace
