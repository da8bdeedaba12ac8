// Test support: a desktop of our own for GIO (one recording application, no other).
#pragma once

#include "platformfixture.h"

#include "platform/filelauncher.h"

#include <QFile>

// Lets GIO see a temporary desktop instead of the machine's: its only application,
// "xz-record", is the default for text/plain and writes the file path it is given (taken from
// the URI it was started with) to argumentFile(); other types have no application. The MIME
// database stays the system's. GIO reads the XDG folders once, at its first use in the
// process, so every test that opens files must call install() before anything else uses
// GIO; the rest of the process keeps the real folders.
class TestDesktopApps {
public:
    static const TestDesktopApps &install() {
        static const TestDesktopApps apps;
        return apps;
    }
    QByteArray argumentFile() const { return m_tree.path("argument.txt"); }
    // The path the recording application was given last, once it has run.
    QByteArray recordedArgument(int timeoutMs = 10000) const {
        QFile file(QString::fromUtf8(argumentFile()));
        waitUntil([&] { return file.exists() && file.size() > 0; }, timeoutMs);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QByteArray argument = file.readAll();
        file.close();
        file.remove();
        return argument;
    }

private:
    TestDesktopApps() {
        m_tree.folder("data");
        m_tree.folder("data/applications");
        m_tree.folder("system");
        m_tree.folder("config");
        m_tree.symlinkTo("system/mime", "/usr/share/mime");
        m_tree.file("record.sh", "#!/bin/sh\nprintf '%s' \"$1\" > '" + argumentFile() + "'\n",
                    0755);
        m_tree.file("data/applications/xz-record.desktop",
                    "[Desktop Entry]\nType=Application\nName=Record\nExec=" +
                        m_tree.path("record.sh") + " %f\nMimeType=text/plain;\n");
        m_tree.file("config/mimeapps.list",
                    "[Default Applications]\ntext/plain=xz-record.desktop\n");
        // GIO takes the folders in at its first use; the other tests keep the real ones.
        const char *names[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME",
                               "XDG_CONFIG_DIRS"};
        const QByteArray values[] = {m_tree.path("data"), m_tree.path("system"),
                                     m_tree.path("config"), m_tree.path("config")};
        QByteArray saved[4];
        for (int i = 0; i < 4; ++i) {
            saved[i] = qgetenv(names[i]);
            qputenv(names[i], values[i]);
        }
        FileLauncher::preload();
        for (int i = 0; i < 4; ++i) {
            if (saved[i].isNull())
                qunsetenv(names[i]);
            else
                qputenv(names[i], saved[i]);
        }
    }

    TempTree m_tree;
};
