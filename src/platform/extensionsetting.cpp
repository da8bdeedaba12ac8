// ExtensionSetting: shell.ini access through the settings-file reader and writer.
#include "platform/extensionsetting.h"

#include "core/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
constexpr const char *kSection = "Advanced";
constexpr const char *kKey = "HideFileExt";

// QFile::encodeName gives the path as the file-name bytes the system uses, which SettingsFile
// takes as a std::string.
std::string native(const QString &path) {
    return QFile::encodeName(path).toStdString();
}
} // namespace

QString ExtensionSetting::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/xingzhou/shell.ini");
}

bool ExtensionSetting::hidesExtensions(const QString &path) {
    const SettingsFile file(native(path));
    // The default 0 makes a missing key read as "shown"; any nonzero value means hidden.
    return file.readInteger(kSection, kKey, 0) != 0;
}

bool ExtensionSetting::setHidesExtensions(bool hide, const QString &path) {
    // mkpath also succeeds when the folder already exists, so this fails only when it cannot be
    // created.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    SettingsFile file(native(path));
    try {
        file.writeInteger(kSection, kKey, hide ? 1 : 0);
    } catch (const SettingsWriteError &) {
        return false;
    }
    return true;
}
