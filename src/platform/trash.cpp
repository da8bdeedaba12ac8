// Trash: fileops::TrashBin's entries as shell items of 回收站, and its operations by item.
#include "platform/trash.h"

#include "platform/displayname.h"
#include "platform/shellitemdata.h"
#include "platform/volumesource.h"

#include <QDateTime>
#include <QFile>

namespace {

// These are the mount points of the visible volumes VolumeSource reports, and each becomes a top
// folder whose per-volume trash TrashBin may list. An unreadable mount table yields none, leaving
// only the home trash.
std::vector<std::string> mountPoints() {
    std::vector<std::string> out;
    for (const Volume &v :
         VolumeSource::readVolumes(QLatin1String(VolumeSource::DefaultMountTable)))
        out.push_back(v.mountPoint.toStdString());
    return out;
}

std::vector<std::string> toStd(const QList<QByteArray> &list) {
    std::vector<std::string> out;
    for (const QByteArray &item : list)
        out.push_back(item.toStdString());
    return out;
}

// The error pointer may be null. The message bytes are decoded as UTF-8 with their explicit
// length.
void setError(QString *error, const fileops::TrashError &failure) {
    if (error)
        *error = QString::fromUtf8(failure.message.data(), qsizetype(failure.message.size()));
}

} // namespace

Trash::Trash() : m_bin(fileops::TrashBin::defaultHomeTrash(), mountPoints()) {}

Trash::Trash(const QByteArray &homeTrash, const QList<QByteArray> &topDirs)
    : m_bin(homeTrash.toStdString(), toStd(topDirs)) {}

QByteArray Trash::defaultHomeTrash() {
    return QByteArray::fromStdString(fileops::TrashBin::defaultHomeTrash());
}

QByteArray Trash::encodePath(const QByteArray &path) {
    return QByteArray::fromStdString(fileops::TrashBin::encodePath(path.toStdString()));
}

QByteArray Trash::decodePath(const QByteArray &encoded) {
    return QByteArray::fromStdString(fileops::TrashBin::decodePath(encoded.toStdString()));
}

QList<QByteArray> Trash::folders() const {
    QList<QByteArray> out;
    for (const std::string &folder : m_bin.folders())
        out.append(QByteArray::fromStdString(folder));
    return out;
}

QList<ShellItem> Trash::items() const {
    QList<ShellItem> out;
    // Entries whose file in files/ no longer exists are dropped, so the list shows only what can
    // still be restored or erased.
    for (const fileops::TrashedItem &entry : m_bin.items()) {
        ShellItem item = ShellItem::fromPath(QByteArray::fromStdString(entry.trashedPath));
        if (!item.exists())
            continue;
        ShellItemExtra &extra = item.data()->ensureExtra();
        extra.trashOriginalPath = QByteArray::fromStdString(entry.originalPath);
        extra.trashInfoPath = QByteArray::fromStdString(entry.infoPath);
        extra.trashPathRefused = entry.pathRefused;
        // A DeletionDate that is missing or does not parse as ISO 8601 is stored as 0 instead of
        // dropping the item.
        QDateTime when =
            QDateTime::fromString(QString::fromLatin1(entry.deletionDate.c_str()), Qt::ISODate);
        extra.trashDeletionMSecs = when.isValid() ? when.toMSecsSinceEpoch() : 0;
        out.append(item);
    }
    return out;
}

bool Trash::moveToTrash(const QByteArray &path, QString *error, QByteArray *trashedPath) const {
    std::string trashed;
    fileops::TrashError failure;
    if (!m_bin.moveToTrash(path.toStdString(), &trashed, &failure)) {
        setError(error, failure);
        return false;
    }
    if (trashedPath)
        *trashedPath = QByteArray::fromStdString(trashed);
    return true;
}

bool Trash::restore(const ShellItem &item, QString *error) const {
    fileops::TrashError failure;
    // The item is identified to TrashBin only by its native path inside files/. The extra fields
    // that items() fills are not passed along.
    if (!m_bin.restore(item.nativePath().toStdString(), &failure)) {
        setError(error, failure);
        return false;
    }
    return true;
}

bool Trash::erase(const ShellItem &item, QString *error) const {
    fileops::TrashError failure;
    if (!m_bin.erase(item.nativePath().toStdString(), &failure)) {
        setError(error, failure);
        return false;
    }
    return true;
}

QString Trash::shownPath(const QByteArray &path) const {
    for (const QByteArray &folder : folders()) {
        const QByteArray files = folder + "/files/";
        // The files/ folder itself, where the path equals the prefix, is not inside an item and is
        // skipped.
        if (!path.startsWith(files) || path.size() == files.size())
            continue;
        const qsizetype slash = path.indexOf('/', files.size());
        // Example: with a trash folder T and path T/files/a.txt.2/sub/x, entry is T/files/a.txt.2,
        // name starts as a.txt.2 and rest is sub/x. An original path of /home/u/a.txt then turns
        // the result into 回收站/a.txt/sub/x.
        const QByteArray entry = slash < 0 ? path : path.left(slash);
        QByteArray name = entry.mid(files.size());
        // The name it had before it was trashed; the entry's own name when its .trashinfo
        // is gone or unreadable.
        fileops::TrashedItem info;
        if (m_bin.describe(entry.toStdString(), &info) && !info.originalPath.empty()) {
            const QByteArray original = QByteArray::fromStdString(info.originalPath);
            name = original.mid(original.lastIndexOf('/') + 1);
        }
        QString text = QStringLiteral("回收站/") + DisplayName::fromBytes(name);
        const QByteArray rest = slash < 0 ? QByteArray() : path.mid(slash + 1);
        // A trailing slash right after the entry leaves rest empty, so nothing is appended.
        if (!rest.isEmpty())
            text += QLatin1Char('/') + DisplayName::fromPath(rest);
        return text;
    }
    return QString();
}

QString Trash::shownPathOf(const QByteArray &path) {
    // Every trash folder is named Trash, .Trash-$uid or .Trash/$uid and holds files/; the
    // mount table is read only for paths that have both.
    if (!path.contains("Trash") || !path.contains("/files/"))
        return QString();
    // Each call builds a fresh Trash, so the folders are read again from the environment and the
    // mount table every time.
    return Trash().shownPath(path);
}

bool Trash::isFilesFolder(const QByteArray &path) {
    static const QByteArray suffix("/files");
    if (!path.endsWith(suffix) || !path.contains("Trash"))
        return false;
    // chopped strips the six bytes of /files, so /x/Trash/files is checked as /x/Trash against the
    // trash folders that exist now. The Trash substring test above skips the mount table for other
    // paths.
    return Trash().folders().contains(path.chopped(suffix.size()));
}
