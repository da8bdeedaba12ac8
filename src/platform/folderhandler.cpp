// FolderHandler: the desktop entry and the mimeapps.list default of inode/directory.
#include "platform/folderhandler.h"

#include "core/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

constexpr const char *kDefaultsSection = "Default Applications";
constexpr const char *kEntrySection = "Desktop Entry";
constexpr const char *kBackupKey = "X-OldDefaultValue";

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

bool FolderHandler::registerHandler(const QString &name, const QString &caption,
                                    const QString &executable) const {
    if (unreadable(mimeAppsPath()))
        return false;
    QString backup = currentDefault();
    if (backup == QLatin1String(kEntryId))
        backup.clear();
    // An entry left by an earlier registration keeps the default it saved.
    const SettingsFile oldEntry(native(entryPath()));
    if (backup.isEmpty() && QFile::exists(entryPath()))
        backup = QString::fromStdString(oldEntry.readString(kEntrySection, kBackupKey, ""));
    if (backup == QLatin1String(kEntryId))
        backup.clear();

    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Comment=%2\n"
                                         "Icon=xingzhou\n"
                                         "Exec=%3 %f\n"
                                         "Terminal=false\n"
                                         "Categories=System;FileTools;FileManager;\n"
                                         "MimeType=inode/directory;\n"
                                         "%4=%5\n")
                              .arg(escapeValue(name), escapeValue(caption), execCommand(executable),
                                   QLatin1String(kBackupKey), escapeValue(backup));
    if (!writeAtomically(entryPath(), entry.toUtf8()))
        return false;
    SettingsFile mimeApps(native(mimeAppsPath()));
    try {
        QDir().mkpath(places_.configHome);
        mimeApps.writeString(kDefaultsSection, kMimeType, std::string(kEntryId) + ';');
    } catch (const SettingsWriteError &) {
        return false;
    }
    return true;
}

bool FolderHandler::unregisterHandler() const {
    if (!QFile::exists(entryPath()))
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
        } else {
            try {
                mimeApps.writeString(kDefaultsSection, kMimeType, backup.toStdString() + ';');
            } catch (const SettingsWriteError &) {
                return false;
            }
        }
    }
    return QFile::remove(entryPath());
}
