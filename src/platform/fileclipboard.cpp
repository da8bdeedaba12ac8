// FileClipboard: writing and parsing the clipboard formats of file lists.
#include "platform/fileclipboard.h"

#include "platform/displayname.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

namespace {

const QString kUriList = QStringLiteral("text/uri-list");
const QString kGnomeFiles = QStringLiteral("x-special/gnome-copied-files");
const QString kKdeCut = QStringLiteral("application/x-kde-cutselection");
const QString kPlain = QStringLiteral("text/plain");
const QString kPlainUtf8 = QStringLiteral("text/plain;charset=utf-8");
const QByteArray kNautilusHeader = "x-special/nautilus-clipboard";

bool isUnreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

// Duplicate slashes, "." components inside the path and trailing slashes removed: the same
// item to the kernel, and its name is the last component. A last "." or ".." stays, so that
// it is refused as a name rather than taken for the folder it stands for; ".." elsewhere
// stays too, as only the kernel resolves it through symbolic links.
QByteArray normalPath(const QByteArray &path) {
    QList<QByteArray> parts;
    for (const QByteArray &part : path.split('/'))
        if (!part.isEmpty())
            parts.append(part);
    for (qsizetype i = parts.size() - 2; i >= 0; --i)
        if (parts[i] == ".")
            parts.removeAt(i);
    return '/' + parts.join('/');
}

QList<QByteArray> splitLines(const QByteArray &text) {
    QList<QByteArray> lines;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

// Lines of URLs (comments of a uri-list skipped) to paths; false when one is not a file.
bool urlLinesToPaths(const QList<QByteArray> &lines, QList<QByteArray> &paths) {
    for (const QByteArray &line : lines) {
        if (line.startsWith('#'))
            continue;
        const QByteArray path = FileClipboard::pathFromUrl(line.trimmed());
        if (path.isEmpty())
            return false;
        paths.append(normalPath(path));
    }
    return !paths.isEmpty();
}

// "copy"/"cut" followed by URLs, the GNOME format and the old header's body.
FileClipboard::Contents parseMarkedList(const QList<QByteArray> &lines) {
    FileClipboard::Contents contents;
    if (lines.isEmpty() || (lines.first() != "copy" && lines.first() != "cut"))
        return contents;
    if (urlLinesToPaths(lines.mid(1), contents.paths))
        contents.cut = lines.first() == "cut";
    else
        contents.paths.clear();
    return contents;
}

// Plain text is taken as files only when every line is an absolute path or a file URL.
FileClipboard::Contents parsePlainText(const QByteArray &text) {
    FileClipboard::Contents contents;
    QList<QByteArray> lines = splitLines(text);
    if (!lines.isEmpty() && lines.first() == kNautilusHeader)
        return parseMarkedList(lines.mid(1));
    for (const QByteArray &line : lines) {
        const QByteArray path = line.startsWith('/') ? line : FileClipboard::pathFromUrl(line);
        if (path.isEmpty() || path.contains('\0'))
            return {};
        contents.paths.append(normalPath(path));
    }
    return contents;
}

} // namespace

FileClipboard::FileClipboard(QObject *parent) : QObject(parent) {
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &FileClipboard::invalidate);
}

FileClipboard *FileClipboard::instance() {
    static QPointer<FileClipboard> shared;
    if (!shared)
        shared = new FileClipboard(qApp);
    return shared;
}

void FileClipboard::invalidate() {
    parsed_ = false;
    contents_ = {};
    emit changed();
}

void FileClipboard::setFiles(const QList<QByteArray> &paths, bool cut) {
    QGuiApplication::clipboard()->setMimeData(makeMimeData(paths, cut));
    // Some platforms announce their own change later or not at all.
    invalidate();
}

void FileClipboard::setText(const QString &text, const QList<QByteArray> &paths) {
    auto *data = new QMimeData;
    data->setText(text);
    if (!paths.isEmpty()) {
        QByteArray uriList;
        for (const QByteArray &path : paths)
            uriList += fileUrl(path) + "\r\n";
        data->setData(kUriList, uriList);
    }
    QGuiApplication::clipboard()->setMimeData(data);
    invalidate();
}

FileClipboard::Contents FileClipboard::files() const {
    if (!parsed_) {
        contents_ = parse(QGuiApplication::clipboard()->mimeData());
        parsed_ = true;
    }
    return contents_;
}

void FileClipboard::clearPastedCut(const Contents &pasted) {
    const Contents now = files();
    if (pasted.cut && now.cut && now.paths == pasted.paths) {
        QGuiApplication::clipboard()->clear();
        invalidate();
    }
}

QByteArray FileClipboard::fileUrl(const QByteArray &nativePath) {
    QByteArray url = "file://";
    static const char hex[] = "0123456789ABCDEF";
    for (char c : nativePath) {
        if (isUnreserved(c)) {
            url += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            url += '%';
            url += hex[byte >> 4];
            url += hex[byte & 0xF];
        }
    }
    return url;
}

QByteArray FileClipboard::pathFromUrl(const QByteArray &url) {
    if (!url.startsWith("file://"))
        return {};
    QByteArray rest = url.mid(7);
    if (rest.startsWith("localhost/"))
        rest = rest.mid(9);
    if (!rest.startsWith('/'))
        return {};
    // "%00" would cut the path short where the system reads it: no such file exists.
    const QByteArray path = QByteArray::fromPercentEncoding(rest);
    return path.contains('\0') ? QByteArray() : path;
}

bool FileClipboard::namesAnItem(const QByteArray &path) {
    const QByteArray normal = normalPath(path);
    const QByteArray name = normal.mid(normal.lastIndexOf('/') + 1);
    return path.startsWith('/') && !name.isEmpty() && name != "." && name != "..";
}

QString FileClipboard::refusedItemsText(const QList<QByteArray> &paths) {
    for (const QByteArray &path : paths)
        if (!namesAnItem(path))
            return QStringLiteral("“%1”不是一个文件或文件夹：名称不能为空，也不能是“.”或“..”")
                .arg(QFile::decodeName(path));
    return {};
}

QMimeData *FileClipboard::makeMimeData(const QList<QByteArray> &paths, bool cut) {
    auto *data = new QMimeData;
    QByteArray uriList;
    QByteArray gnome = cut ? "cut" : "copy";
    QByteArray plain;
    for (const QByteArray &path : paths) {
        const QByteArray url = fileUrl(path);
        uriList += url + "\r\n";
        gnome += '\n' + url;
        if (!plain.isEmpty())
            plain += '\n';
        plain += DisplayName::plainPath(path).toUtf8();
    }
    data->setData(kUriList, uriList);
    data->setData(kGnomeFiles, gnome);
    data->setData(kKdeCut, cut ? "1" : "0");
    data->setData(kPlain, plain);
    data->setData(kPlainUtf8, plain);
    return data;
}

FileClipboard::Contents FileClipboard::parse(const QMimeData *data) {
    Contents contents;
    if (!data)
        return contents;
    if (data->hasFormat(kGnomeFiles)) {
        contents = parseMarkedList(splitLines(data->data(kGnomeFiles)));
        if (!contents.isEmpty())
            return contents;
    }
    if (data->hasFormat(kUriList) &&
        urlLinesToPaths(splitLines(data->data(kUriList)), contents.paths)) {
        contents.cut = data->data(kKdeCut).trimmed() == "1";
        return contents;
    }
    contents.paths.clear();
    for (const QString &format : {kPlainUtf8, kPlain})
        if (data->hasFormat(format)) {
            contents = parsePlainText(data->data(format));
            if (!contents.isEmpty())
                return contents;
        }
    return {};
}
