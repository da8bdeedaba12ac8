// FileClipboard: files on the clipboard in the formats the desktop's file managers exchange.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

class QMimeData;

// Reads and writes lists of files on the system clipboard, marked for copying or for moving
// ("cut"). Writes offer every format other programs look for: text/uri-list,
// x-special/gnome-copied-files (first line "copy" or "cut", no trailing newline),
// application/x-kde-cutselection and the paths as plain text (decoded as the list decodes
// names, so the text is always UTF-8). Reads accept any of them, plain text starting with the
// old "x-special/nautilus-clipboard" header, and plain text whose every line is an absolute
// path or a file URL. Paths are native bytes; URLs percent-encode every
// byte outside the unreserved set, so names that are not UTF-8 survive the round trip.
// What other programs wrote is trusted in nothing: read paths come normalised (no duplicate
// or trailing slashes), a NUL byte makes the list no file list, and a path whose last
// component is "." or ".." is kept as it is for the caller to refuse (namesAnItem()).
// The contents are parsed once per clipboard change and kept, so the idle update pass can
// ask hasFiles() as often as it likes. User-interface thread only.
class FileClipboard : public QObject {
    Q_OBJECT
public:
    struct Contents {
        QList<QByteArray> paths; // absolute native paths, in the order they were put there
        bool cut = false;
        bool isEmpty() const { return paths.isEmpty(); }
    };

    explicit FileClipboard(QObject *parent = nullptr);

    // The one instance the windows share (made on first use, owned by the application).
    static FileClipboard *instance();

    // Puts the files on the clipboard, replacing what was there.
    void setFiles(const QList<QByteArray> &paths, bool cut);
    // Plain text for the clipboard (file names copied as text). The files it names, when
    // given, go along as text/uri-list, which keeps their real bytes.
    void setText(const QString &text, const QList<QByteArray> &paths = {});
    Contents files() const;
    bool hasFiles() const { return !files().isEmpty(); }
    // Empties the clipboard when it still holds exactly `pasted` marked as cut: after a cut was
    // pasted its sources are gone, and a second paste must not find them.
    void clearPastedCut(const Contents &pasted);

    // The formats, usable on drag data as well.
    static QMimeData *makeMimeData(const QList<QByteArray> &paths, bool cut);
    static Contents parse(const QMimeData *data);
    static QByteArray fileUrl(const QByteArray &nativePath);
    // The native path of a file URL ("file:///..." or "file://localhost/..."); empty otherwise.
    static QByteArray pathFromUrl(const QByteArray &url);
    // Whether the absolute `path` ends in an item's name: not "/" alone, not "." or "..".
    static bool namesAnItem(const QByteArray &path);
    // The message for the user when one of `paths` names no item; empty when all do.
    static QString refusedItemsText(const QList<QByteArray> &paths);

signals:
    // After the clipboard's contents changed (here or in another program).
    void changed();

private:
    void invalidate();

    mutable bool parsed_ = false;
    mutable Contents contents_;
};
