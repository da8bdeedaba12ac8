// ToolLauncher: candidate lists of the desktop tools and detached starting.
#include "platform/toollauncher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Every start goes through here. An empty program, which is what findFirst returns when no
// candidate is installed, gives false without calling QProcess. Children start in the home folder
// unless a folder is passed.
bool startDetached(const QString &program, const QStringList &arguments,
                   const QString &workingDirectory = QDir::homePath()) {
    if (program.isEmpty()) {
        return false;
    }
    return QProcess::startDetached(program, arguments, workingDirectory);
}

} // namespace

// Candidates are tried in list order and the first one found on PATH wins. It is returned as the
// absolute path findExecutable gives. An empty list, or no candidate found, yields an empty
// string.
QString ToolLauncher::findFirst(const QStringList &candidates) {
    for (const QString &name : candidates) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty()) {
            return found;
        }
    }
    return {};
}

QStringList ToolLauncher::controlPanelCandidates() {
    return {"gnome-control-center", "xfce4-settings-manager", "systemsettings",
            "systemsettings5",      "cinnamon-settings",      "mate-control-center",
            "lxqt-config",          "budgie-control-center"};
}

QStringList ToolLauncher::systemSearchCandidates() {
    return {"gnome-search-tool", "catfish", "fsearch", "kfind", "mate-search-tool", "searchmonkey"};
}

bool ToolLauncher::startControlPanel() {
    return startDetached(findFirst(controlPanelCandidates()), {});
}

bool ToolLauncher::startSystemSearch() {
    return startDetached(findFirst(systemSearchCandidates()), {});
}

bool ToolLauncher::mountShare(const QString &address) {
    return !address.trimmed().isEmpty() &&
           startDetached(findFirst({"gio"}), {"mount", address.trimmed()});
}

bool ToolLauncher::unmountShare(const QString &mountPoint) {
    return !mountPoint.isEmpty() && startDetached(findFirst({"gio"}), {"mount", "-u", mountPoint});
}

bool ToolLauncher::runCommandLine(const QString &commandLine, const QString &workingDirectory) {
    // splitCommand groups quoted words and drops the quotes, so ls "my dir" gives program ls with
    // the single argument my dir. The program is not resolved against PATH here.
    QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty()) {
        return false;
    }
    const QString program = parts.takeFirst();
    return startDetached(program, parts, workingDirectory);
}

QStringList ToolLauncher::terminalCommand() {
    // A TERMINAL of "kitty --single-instance" becomes the absolute path of kitty followed by
    // --single-instance. If its program is not on PATH, the variable is ignored, arguments
    // included, and the fixed list is searched.
    QStringList chosen = QProcess::splitCommand(qEnvironmentVariable("TERMINAL"));
    if (!chosen.isEmpty()) {
        const QString program = QStandardPaths::findExecutable(chosen.first());
        if (!program.isEmpty()) {
            chosen.first() = program;
            return chosen;
        }
    }
    const QString program =
        findFirst({"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal",
                   "mate-terminal", "lxterminal", "qterminal", "xterm"});
    return program.isEmpty() ? QStringList() : QStringList{program};
}

bool ToolLauncher::startTerminal(const QByteArray &folder) {
    QStringList command = terminalCommand();
    if (command.isEmpty() || folder.isEmpty()) {
        return false;
    }
    const QString program = command.takeFirst();
    // Every terminal starts in the working directory it is given; PWD tells the shell inside
    // the folder's name as the user sees it (symbolic links kept).
    QProcess process;
    process.setProgram(program);
    process.setArguments(command);
    process.setWorkingDirectory(QFile::decodeName(folder));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PWD", QFile::decodeName(folder));
    process.setProcessEnvironment(environment);
    return process.startDetached();
}
