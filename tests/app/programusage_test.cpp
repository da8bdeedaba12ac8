// Tests of the program's --help and --version: answered on standard output without a window.
#include "apptestsupport.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct Answer {
    bool ended = false;
    int status = -1;
    QString out;
};

// Runs the built program with no display at all: one that tried to open its window would fail
// (or, with a display, would not end).
Answer runProgram(const QStringList &arguments, const QString &lcAll) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "LC_MESSAGES", "LANG"})
        env.remove(name);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("LC_ALL", lcAll);
    process.setProcessEnvironment(env);
    process.start(qEnvironmentVariable("XZ_BUILD_DIR") + "/xingzhou", arguments);
    Answer answer;
    answer.ended = process.waitForFinished(30000);
    if (!answer.ended)
        process.kill();
    answer.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    answer.out = QString::fromUtf8(process.readAllStandardOutput());
    return answer;
}

TEST(ProgramUsage, HelpAndVersionAnswerWithoutOpeningTheWindow) {
    const struct {
        QStringList arguments;
        QString lcAll;
        QString expectedStart;
    } cases[] = {
        {{"--help"}, "C.UTF-8", "Usage: xingzhou [OPTION]... [FOLDER]\n"},
        {{"-h"}, "zh_CN.UTF-8", "用法：xingzhou [选项]... [文件夹]\n"},
        {{"/tmp", "--help"}, "zh_TW", "用法：xingzhou"},
        {{"--version"}, "C", "xingzhou "},
        {{"-V"}, "zh_CN.UTF-8", "xingzhou "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString() + " " + c.lcAll.toStdString());
        const Answer answer = runProgram(c.arguments, c.lcAll);
        ASSERT_TRUE(answer.ended);
        EXPECT_EQ(answer.status, 0);
        EXPECT_TRUE(answer.out.startsWith(c.expectedStart)) << answer.out.toStdString();
        if (c.expectedStart == "xingzhou ") {
            const QRegularExpression version("^xingzhou \\d+\\.\\d+\\.\\d+\\n$");
            EXPECT_TRUE(version.match(answer.out).hasMatch()) << answer.out.toStdString();
        }
    }
    // After "--" a name is a folder, not an option: the program tries to start (and without a
    // display it cannot).
    const Answer folder = runProgram({"--", "--help"}, "C");
    ASSERT_TRUE(folder.ended);
    EXPECT_NE(folder.status, 0);
    EXPECT_EQ(folder.out, "");
}

} // namespace
