// ToolLauncher: the user's terminal is started detached in the chosen folder.
#include "platform/toollauncher.h"

#include "platformfixture.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

TEST(ToolLauncher, StartsTheTerminalNamedByTheUserInTheFolder) {
    TempTree tree;
    const QByteArray record = tree.path("record");
    // A stand-in terminal that writes down where it was started and with which arguments.
    const QByteArray recorder =
        tree.file("recorder",
                  "#!/bin/sh\npwd -P > '" + record + ".tmp'; echo \"$@\" >> '" + record +
                      ".tmp'; mv '" + record + ".tmp' '" + record + "'\n",
                  0755);
    const QByteArray folder = tree.folder("work dir");
    qputenv("TERMINAL", recorder + " --hold");
    EXPECT_EQ(ToolLauncher::terminalCommand(), (QStringList{QString(recorder), "--hold"}));
    ASSERT_TRUE(ToolLauncher::startTerminal(folder));
    for (int i = 0; i < 200 && !QFile::exists(QString(record)); ++i)
        QThread::msleep(10);
    QFile file(QString::fromUtf8(record));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), folder + "\n--hold\n");
    qunsetenv("TERMINAL");
}

} // namespace
