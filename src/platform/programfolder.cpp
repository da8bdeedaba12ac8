// ProgramFolder: writability check of the executable's folder and the XDG fallbacks.
#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <unistd.h>

namespace {
QString withSlash(QString dir) {
    if (!dir.endsWith('/'))
        dir += '/';
    return dir;
}
} // namespace

QString ProgramFolder::locate(const QString &executableDir, const QString &configHome) {
    const QString exeDir =
        executableDir.isEmpty() ? QCoreApplication::applicationDirPath() : executableDir;
    // An installed program (its shared files in ../share/xingzhou) keeps the user's files in
    // the user's configuration even where it could write beside itself (run as root, or from
    // a prefix the user owns): a bin folder is no place for them, and every user of the
    // machine would share one tab list. access() asks the kernel, so read-only mounts and ACLs
    // count as well as mode bits.
    const bool installed = QFileInfo(exeDir + QStringLiteral("/../share/xingzhou")).isDir();
    if (!installed && ::access(QFile::encodeName(exeDir).constData(), W_OK | X_OK) == 0)
        return withSlash(exeDir);
    const QString config =
        configHome.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            : configHome;
    const QString dir = withSlash(config) + QStringLiteral("xingzhou");
    QDir().mkpath(dir);
    return withSlash(dir);
}

QStringList ProgramFolder::skinFolders(const QString &programFolder) {
    QStringList folders{QDir::cleanPath(programFolder + QStringLiteral("/skin"))};
    for (const QString &data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << QDir::cleanPath(data + QStringLiteral("/xingzhou/skin"));
    // A build tree keeps the shipped skins in "skin/" beside its executable; the installed
    // layout in <prefix>/share/xingzhou/skin.
    const QString exeDir = QCoreApplication::applicationDirPath();
    folders << QDir::cleanPath(exeDir + QStringLiteral("/skin"))
            << QDir::cleanPath(exeDir + QStringLiteral("/../share/xingzhou/skin"));
    folders.removeDuplicates();
    return folders;
}
