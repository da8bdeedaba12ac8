// SpecialFolders: the table from root-folder numbers to XDG and standard folders.
#include "platform/specialfolders.h"

#include "platform/shellitem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString home() {
    return QDir::homePath();
}

QString standard(QStandardPaths::StandardLocation location) {
    return QStandardPaths::writableLocation(location);
}

// A folder of the user's user-dirs.dirs ("XDG_TEMPLATES_DIR=\"$HOME/模板\""); empty when unset.
QString userDirectory(const char *key) {
    // XDG_CONFIG_HOME applies only when set and non-empty; otherwise the file is looked for under
    // ~/.config.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = home() + QStringLiteral("/.config");
    QFile file(config + QStringLiteral("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The '=' is part of the prefix, so a key that merely begins another key's name never matches.
    // Lines that start with '#' never match either.
    const QByteArray prefix = QByteArray(key) + '=';
    while (!file.atEnd()) {
        QByteArray line = file.readLine().trimmed();
        if (!line.startsWith(prefix))
            continue;
        // Every quote is stripped and $HOME is expanded. For example,
        // "XDG_TEMPLATES_DIR=\"$HOME/模板\"" gives home + "/模板". Only the first matching line is
        // used.
        QString value = QString::fromUtf8(line.mid(prefix.size())).remove('"');
        value.replace(QStringLiteral("$HOME"), home());
        // A folder set to the home folder itself means "not used".
        return QDir::cleanPath(value) == QDir::cleanPath(home()) ? QString() : value;
    }
    return {};
}

// The first candidate that is an existing directory wins. If none exists, the first non-empty
// candidate is returned, so the caller still gets a path. The result is empty only when every
// candidate is empty.
QString firstExisting(std::initializer_list<QString> candidates) {
    for (const QString &c : candidates)
        if (!c.isEmpty() && QFileInfo(c).isDir())
            return c;
    for (const QString &c : candidates)
        if (!c.isEmpty())
            return c;
    return {};
}

// Numbers without a case fall to default and give an empty string. These include the virtual
// places (such as rfBitBucket and rfDrives), rfCustom, rfCustomPIDL and anything outside 0..43.
QString folderFor(int number) {
    using S = QStandardPaths;
    switch (number) {
    case ShellItem::rfAdminTools:
    case ShellItem::rfCommonAdminTools:
        return QStringLiteral("/usr/sbin");
    case ShellItem::rfAltStartup:
    case ShellItem::rfStartUp:
        return standard(S::GenericConfigLocation) + QStringLiteral("/autostart");
    case ShellItem::rfCommonAltStartup:
    case ShellItem::rfCommonStartup:
        return QStringLiteral("/etc/xdg/autostart");
    case ShellItem::rfAppData:
    case ShellItem::rfCookies:
        return standard(S::GenericConfigLocation);
    case ShellItem::rfCommonAppData:
        return QStringLiteral("/usr/share");
    case ShellItem::rfCommonDocuments:
        return QStringLiteral("/usr/share/doc");
    case ShellItem::rfCommonPrograms:
    case ShellItem::rfCommonStartMenu:
        return QStringLiteral("/usr/share/applications");
    case ShellItem::rfCommonTemplates:
        return QStringLiteral("/usr/share/templates");
    case ShellItem::rfDesktopDirectory:
        return standard(S::DesktopLocation);
    case ShellItem::rfFavorites:
    case ShellItem::rfProfile:
        return home();
    case ShellItem::rfFonts:
        // The user's fonts folder is used when it exists, else /usr/share/fonts. If neither
        // exists, the user's folder is still returned.
        return firstExisting({standard(S::GenericDataLocation) + QStringLiteral("/fonts"),
                              QStringLiteral("/usr/share/fonts")});
    case ShellItem::rfHistory:
    case ShellItem::rfLocalAppData:
    case ShellItem::rfRecent:
        return standard(S::GenericDataLocation);
    case ShellItem::rfInternetCache:
        return standard(S::GenericCacheLocation);
    case ShellItem::rfMyPictures:
        return standard(S::PicturesLocation);
    case ShellItem::rfPersonal:
        return standard(S::DocumentsLocation);
    case ShellItem::rfProgramFiles:
        // With neither folder present this gives "/opt".
        return firstExisting({QStringLiteral("/opt"), QStringLiteral("/usr/local")});
    case ShellItem::rfCommonProgramFiles:
        return QStringLiteral("/usr/lib");
    case ShellItem::rfPrograms:
    case ShellItem::rfStartMenu:
        return standard(S::ApplicationsLocation);
    case ShellItem::rfSystem:
        return QStringLiteral("/usr/bin");
    case ShellItem::rfTemplate:
        // userDirectory returns empty when the key is unset or points at home, so firstExisting
        // then falls through to ~/Templates and then ~/模板.
        return firstExisting({userDirectory("XDG_TEMPLATES_DIR"),
                              home() + QStringLiteral("/Templates"),
                              home() + QStringLiteral("/模板")});
    case ShellItem::rfWindows:
        return QStringLiteral("/usr");
    default:
        return {};
    }
}

} // namespace

// An empty folder, from an unmapped number or from a location QStandardPaths cannot determine,
// stays an empty QByteArray. Any other folder is converted to native bytes with QFile::encodeName.
QByteArray SpecialFolders::pathFor(int rootFolderNumber) {
    QString folder = folderFor(rootFolderNumber);
    return folder.isEmpty() ? QByteArray() : QFile::encodeName(folder);
}
