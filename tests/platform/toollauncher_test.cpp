// ToolLauncher: the user's terminal is started detached in the chosen folder.
#include "platform/toollauncher.h"

#include "platformfixture.h"

#include <QFile>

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
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(QString(record)); }, 20000));
    QFile file(QString::fromUtf8(record));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), folder + "\n--hold\n");
    qunsetenv("TERMINAL");
}

} // namespace
