// MimeTypeText: MIME look-up by name and content, Chinese comments from the MIME XML files.
#include "platform/mimetypetext.h"

#include "platform/nativefile.h"
#include "platform/shellitemdata.h"

#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QMutex>
#include <QStandardPaths>
#include <QVector>
#include <QXmlStreamReader>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes read from a file whose name does not decide its type; the MIME magic rules of
// common types look within the first few hundred bytes.
constexpr int ContentSniffBytes = 512;

// Display text for entry 1 of the table, the entry that isProgram's items get.
const QString ApplicationText = QStringLiteral("应用程序");

// One row of the type table. Items keep only its 16-bit index, and textAt and mimeNameAt turn that
// index back into the row's strings.
struct Entry {
    QString mimeName;
    QString text;
};

// One mutex guards all three containers. Rows are only ever appended, so an index handed out once
// keeps naming the same row. `comments` caches chineseComment's result under the name it was asked
// for.
struct Table {
    QMutex mutex;
    QVector<Entry> entries;         // index 0 unused, 1 = programs
    QHash<QString, quint16> byMime; // MIME name -> index
    QHash<QString, QString> comments;
};

// Built once through a function-local static and never deleted. Slot 0 is a blank row, so that an
// item's mimeIndex of 0 can mean "not looked up yet", and slot 1 is the program row.
Table &table() {
    static Table *t = [] {
        auto *t = new Table;
        t->entries.append(Entry{});
        t->entries.append(Entry{QStringLiteral("application/x-executable"), ApplicationText});
        return t;
    }();
    return *t;
}

// Chinese texts for types whose MIME description has none (the English text would show).
QString ownChineseText(const QString &mimeName) {
    // Filled once on first use; a name not in the table gives an empty string.
    static const QHash<QString, QString> texts{
        {QStringLiteral("application/x-desktop"), QStringLiteral("桌面启动项")},
    };
    return texts.value(mimeName);
}

// Looks for "mime/<name>.xml" in the generic data folders, for example "mime/text/plain.xml". A
// zh_CN comment is returned at once. A zh comment is kept as the fallback, and a later zh comment
// replaces an earlier one. An absent file, or one with neither language, gives an empty string.
QString readChineseComment(const QString &mimeName) {
    QString file =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                               QStringLiteral("mime/") + mimeName + QStringLiteral(".xml"));
    if (file.isEmpty())
        return {};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&f);
    QString fallback;
    while (!xml.atEnd()) {
        // Only <comment> start tags matter; every other token is skipped.
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"comment")
            continue;
        QStringView lang = xml.attributes().value(QStringLiteral("xml:lang"));
        if (lang == u"zh_CN")
            return xml.readElementText();
        if (lang == u"zh")
            fallback = xml.readElementText();
    }
    return fallback;
}

// The first `bytes` of a file, or nothing when the file cannot be opened or read.
std::optional<QByteArray> readHead(const QByteArray &path, int bytes) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO. O_NOCTTY keeps
    // a terminal device from becoming the controlling terminal.
    int fd = open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    QByteArray head(bytes, Qt::Uninitialized);
    // A single read, which may return fewer bytes than asked. A result of 0 gives an empty head
    // that is still present, which is not the same as std::nullopt.
    ssize_t n = read(fd, head.data(), size_t(bytes));
    close(fd);
    if (n < 0)
        return std::nullopt;
    head.truncate(n);
    return head;
}

// NativeFile::read returns nothing for files over 64 KiB, so such a file is never an application.
// The first trimmed line that starts with "Type" and holds '=' decides; for example, "Type =
// Application" gives true.
bool isDesktopApplication(const QByteArray &path) {
    QByteArray content = NativeFile::read(path, 64 * 1024);
    for (const QByteArray &raw : content.split('\n')) {
        QByteArray line = raw.trimmed();
        if (line.startsWith("Type") && line.contains('='))
            return line.mid(line.indexOf('=') + 1).trimmed() == "Application";
    }
    return false;
}

// The checks run in a fixed order: folders, broken links, entries that could not be stated, then
// device, FIFO and socket nodes. Only a regular file or a link to one reaches the name and content
// checks.
QString mimeNameFor(const ShellItemData &item) {
    if (item.flags & (ShellItemData::Directory | ShellItemData::LinkToFolder))
        return QStringLiteral("inode/directory");
    if (item.flags & ShellItemData::BrokenLink)
        return QStringLiteral("inode/symlink");
    if (!(item.flags & ShellItemData::Stated))
        return QStringLiteral("application/octet-stream");
    if (S_ISCHR(item.mode))
        return QStringLiteral("inode/chardevice");
    if (S_ISBLK(item.mode))
        return QStringLiteral("inode/blockdevice");
    if (S_ISFIFO(item.mode))
        return QStringLiteral("inode/fifo");
    if (S_ISSOCK(item.mode))
        return QStringLiteral("inode/socket");
    static QMimeDatabase db;
    QString name = QFile::decodeName(item.name);
    QList<QMimeType> byName = db.mimeTypesForFileName(name);
    // One candidate from the name is final and needs no read. With none or several, the content is
    // used to choose.
    if (byName.size() == 1)
        return byName.first().name();
    // An empty file whose name matches nothing gets its own type. An empty file whose name matches
    // several types still goes on to sniffing.
    if (item.size == 0 && byName.isEmpty())
        return QStringLiteral("application/x-zerosize");
    const std::optional<QByteArray> head = readHead(item.path(), ContentSniffBytes);
    if (!head) {
        // Unreadable content says nothing about the file: an empty head would make it an
        // empty document although it has a size. The name alone decides.
        return byName.isEmpty() ? QStringLiteral("application/octet-stream")
                                : byName.first().name();
    }
    return db.mimeTypeForFileNameAndData(name, *head).name();
}

// A .desktop entry counts as a program only when its Type is Application. Any other file needs the
// Executable flag, and then either the ELF magic or a "#!" line.
bool isProgram(const ShellItemData &item) {
    if (item.flags & ShellItemData::DesktopLink)
        return isDesktopApplication(item.path());
    if (!(item.flags & ShellItemData::Executable))
        return false;
    // An unreadable head becomes empty, so it matches neither prefix and the item is not a
    // program.
    const QByteArray head = readHead(item.path(), 4).value_or(QByteArray());
    if (head.startsWith("\x7f"
                        "ELF"))
        return true;
    // A script whose name gives its type ("build.sh", "tool.py") reads as that type; one
    // without an extension is a program.
    if (!head.startsWith("#!"))
        return false;
    static QMimeDatabase db;
    return db.mimeTypesForFileName(QFile::decodeName(item.name)).isEmpty();
}

} // namespace

// The cache is checked under the lock, but the XML files are read with the lock released, so a
// slow read does not stall other threads. Two threads may work out the same name at once; both
// reach the same text, and the second insert replaces the first with an equal value.
QString MimeTypeText::chineseComment(const QString &mimeName) {
    Table &t = table();
    {
        QMutexLocker lock(&t.mutex);
        auto it = t.comments.constFind(mimeName);
        if (it != t.comments.constEnd())
            return *it;
    }
    QString text = readChineseComment(mimeName);
    // The fallbacks, in order: the canonical name's XML when `mimeName` is an alias, this file's
    // own texts, the MIME database's comment, and last the raw name itself.
    if (text.isEmpty()) {
        QMimeDatabase db;
        QMimeType type = db.mimeTypeForName(mimeName);
        if (type.isValid() && type.name() != mimeName)
            text = readChineseComment(type.name());
        if (text.isEmpty())
            text = ownChineseText(type.isValid() ? type.name() : mimeName);
        if (text.isEmpty())
            text = type.isValid() ? type.comment() : mimeName;
    }
    QMutexLocker lock(&t.mutex);
    t.comments.insert(mimeName, text);
    return text;
}

// The index is cached in the item, so only the first call per item reads file content. The table
// lookup runs twice: once before the comment is built outside the lock, and once after, because
// another thread may have added the same type in between.
quint16 MimeTypeText::indexFor(const ShellItemData &item) {
    // Relaxed order is enough: the value is a plain index, and the rows it names are only read
    // under the table's mutex.
    quint16 index = item.mimeIndex.load(std::memory_order_relaxed);
    if (index)
        return index;
    if (isProgram(item)) {
        item.mimeIndex.store(ApplicationIndex, std::memory_order_relaxed);
        return ApplicationIndex;
    }
    QString mime = mimeNameFor(item);
    Table &t = table();
    {
        QMutexLocker lock(&t.mutex);
        auto it = t.byMime.constFind(mime);
        if (it != t.byMime.constEnd()) {
            item.mimeIndex.store(*it, std::memory_order_relaxed);
            return *it;
        }
    }
    QString text = chineseComment(mime);
    QMutexLocker lock(&t.mutex);
    auto it = t.byMime.constFind(mime);
    if (it == t.byMime.constEnd()) {
        // The table is full once it reaches 0xffff rows, so the highest index ever given out is
        // 0xfffe. The 0 returned here is not stored in the item, so a later call tries again.
        // Until then textAt gives an empty text and mimeNameAt gives application/octet-stream.
        if (t.entries.size() >= 0xffff)
            return 0;
        t.entries.append(Entry{mime, text});
        it = t.byMime.insert(mime, quint16(t.entries.size() - 1));
    }
    item.mimeIndex.store(*it, std::memory_order_relaxed);
    return *it;
}

QString MimeTypeText::textAt(quint16 index) {
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    // Index 0 and any index past the end give an empty string.
    return index > 0 && index < t.entries.size() ? t.entries[index].text : QString();
}

QString MimeTypeText::mimeNameAt(quint16 index) {
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    return index > 0 && index < t.entries.size() ? t.entries[index].mimeName
                                                 : QStringLiteral("application/octet-stream");
}
