// FolderHandler: the desktop entry and the mimeapps.list default of inode/directory.
#include "platform/folderhandler.h"

#include "core/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <set>

namespace {

constexpr const char *kDefaultsSection = "Default Applications";
constexpr const char *kEntrySection = "Desktop Entry";
constexpr const char *kBackupKey = "X-OldDefaultValue";
// Written into our entry only: files without it are never replaced or removed.
constexpr const char *kMarkerKey = "X-Xingzhou-Folder-Handler";

std::string native(const QString &path) {
    return QFile::encodeName(path).toStdString();
}

// The first desktop-file id of a ";"-separated list value.
QString firstEntry(const QString &list) {
    return list.section(';', 0, 0).trimmed();
}

// A file that exists but cannot be read would be replaced by a copy holding only our line.
bool unreadable(const QString &path) {
    const QFileInfo info(path);
    return info.exists() && !info.isReadable();
}

// A desktop-entry string value: backslash, and line breaks that would end the value, escaped.
QString escapeValue(QString text) {
    text.replace('\\', QLatin1String("\\\\"));
    text.replace('\n', QLatin1String("\\n"));
    text.replace('\r', QLatin1String("\\r"));
    return text;
}

bool isOurEntry(const QString &path) {
    return QFileInfo(path).isFile() &&
           SettingsFile(native(path)).readString(kEntrySection, kMarkerKey, "") == "true";
}

// An entry of an earlier version's registration: exactly the keys it wrote, a folder opener.
bool isEarlierEntry(const QString &path) {
    if (!QFileInfo(path).isFile())
        return false;
    static const std::set<std::string> written = {"Type",       "Name",     "Comment",
                                                  "Icon",       "Exec",     "Terminal",
                                                  "Categories", "MimeType", kBackupKey};
    const SettingsFile entry(native(path));
    const std::vector<std::string> keys = entry.sectionKeys(kEntrySection);
    return keys.size() == written.size() && std::set(keys.begin(), keys.end()) == written &&
           entry.readString(kEntrySection, "MimeType", "") == "inode/directory;";
}

bool writeAtomically(const QString &path, const QByteArray &bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

} // namespace

FolderHandler::Places FolderHandler::Places::current() {
    return {QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)};
}

FolderHandler::FolderHandler(Places places) : places_(std::move(places)) {}

QString FolderHandler::entryPath() const {
    return places_.dataHome + QStringLiteral("/applications/") + QLatin1String(kEntryId);
}

QString FolderHandler::earlierEntryPath() const {
    return places_.dataHome + QStringLiteral("/applications/") + QLatin1String(kEarlierEntryId);
}

QString FolderHandler::mimeAppsPath() const {
    return places_.configHome + QStringLiteral("/mimeapps.list");
}

QString FolderHandler::currentDefault() const {
    const SettingsFile mimeApps(native(mimeAppsPath()));
    return firstEntry(QString::fromStdString(mimeApps.readString(kDefaultsSection, kMimeType, "")));
}

// Exec quoting: a path with reserved characters goes in double quotes, inside which '"', '`',
// '$' and '\' take a backslash; the value's own escape then doubles every backslash. A plain
// path stays unquoted, which simpler readers of the entry (xdg-mime) understand.
QString FolderHandler::execCommand(const QString &executable) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    if (std::none_of(executable.begin(), executable.end(),
                     [](QChar c) { return reserved.contains(c); }))
        return escapeValue(executable);
    QString quoted;
    for (QChar c : executable) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return escapeValue('"' + quoted + '"');
}

// The values are already in desktop-entry form (escaped); `exec` holds the whole command.
// NoDisplay keeps the entry out of the menu, where the program has its own entry.
bool FolderHandler::writeEntry(const QString &name, const QString &comment, const QString &exec,
                               const QString &backup) const {
    const QString entry =
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=%1\n"
                       "Comment=%2\n"
                       "Icon=xingzhou\n"
                       "Exec=%3\n"
                       "Terminal=false\n"
                       "NoDisplay=true\n"
                       "Categories=System;FileTools;FileManager;\n"
                       "MimeType=inode/directory;\n"
                       "%4=%5\n"
                       "%6=true\n")
            .arg(name, comment, exec, QLatin1String(kBackupKey), backup, QLatin1String(kMarkerKey));
    return writeAtomically(entryPath(), entry.toUtf8());
}

bool FolderHandler::setDefault(const QString &entryId) const {
    SettingsFile mimeApps(native(mimeAppsPath()));
    try {
        QDir().mkpath(places_.configHome);
        mimeApps.writeString(kDefaultsSection, kMimeType, entryId.toStdString() + ';');
    } catch (const SettingsWriteError &) {
        return false;
    }
    return true;
}

bool FolderHandler::registerHandler(const QString &name, const QString &caption,
                                    const QString &executable) const {
    if (!moveEarlierRegistration() || unreadable(mimeAppsPath()))
        return false;
    if (QFile::exists(entryPath()) && !isOurEntry(entryPath()))
        return false;
    QString backup = currentDefault();
    if (backup == QLatin1String(kEntryId))
        backup.clear();
    // An entry left by an earlier registration keeps the default it saved.
    const SettingsFile oldEntry(native(entryPath()));
    if (backup.isEmpty() && isOurEntry(entryPath()))
        backup = QString::fromStdString(oldEntry.readString(kEntrySection, kBackupKey, ""));
    if (backup == QLatin1String(kEntryId))
        backup.clear();
    return writeEntry(escapeValue(name), escapeValue(caption),
                      execCommand(executable) + QStringLiteral(" %f"), escapeValue(backup)) &&
           setDefault(QLatin1String(kEntryId));
}

bool FolderHandler::unregisterHandler() const {
    if (!moveEarlierRegistration())
        return false;
    if (!isOurEntry(entryPath()))
        return true;
    if (unreadable(mimeAppsPath()))
        return false;
    const SettingsFile entry(native(entryPath()));
    QString backup =
        firstEntry(QString::fromStdString(entry.readString(kEntrySection, kBackupKey, "")));
    if (backup == QLatin1String(kEntryId))
        backup.clear();
    SettingsFile mimeApps(native(mimeAppsPath()));
    const QString current = currentDefault();
    if (current == QLatin1String(kEntryId) || current.isEmpty()) {
        if (backup.isEmpty()) {
            if (!current.isEmpty() && !mimeApps.deleteKey(kDefaultsSection, kMimeType))
                return false;
        } else if (!setDefault(backup)) {
            return false;
        }
    }
    return QFile::remove(entryPath());
}

// The earlier entry's values are copied as they stand (already in desktop-entry form); the
// default moves along only while it names the earlier entry.
bool FolderHandler::moveEarlierRegistration() const {
    const QString earlier = earlierEntryPath();
    if (!isEarlierEntry(earlier))
        return true;
    if (unreadable(mimeAppsPath()))
        return false;
    if (!isOurEntry(entryPath())) {
        if (QFile::exists(entryPath()))
            return false;
        const SettingsFile old(native(earlier));
        auto value = [&old](const char *key) {
            return QString::fromStdString(old.readString(kEntrySection, key, ""));
        };
        if (!writeEntry(value("Name"), value("Comment"), value("Exec"), value(kBackupKey)))
            return false;
    }
    if (currentDefault() == QLatin1String(kEarlierEntryId) && !setDefault(QLatin1String(kEntryId)))
        return false;
    return QFile::remove(earlier);
}
