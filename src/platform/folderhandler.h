// FolderHandler: registration as the desktop's default program for opening folders.
#pragma once

#include <QString>

// Makes the program the desktop's default opener of folders (MIME type inode/directory) and
// takes that back. Registration writes a hidden desktop entry of its own into the user's
// applications folder (not the menu entry's name, which it would shadow) and names it in
// [Default Applications] of the user's mimeapps.list; the default it replaces is kept in the
// entry as X-OldDefaultValue and written back when the registration is undone. The entry
// carries a marker key: a file without it is the user's and is never replaced or removed.
// The program's own entry is never kept as the previous default. Every file is replaced
// atomically; lines of mimeapps.list other than the one default stay as they were.
// Any thread; no state beyond the files.
class FolderHandler {
public:
    // The folders holding the user's files: $XDG_CONFIG_HOME (mimeapps.list) and
    // $XDG_DATA_HOME (applications/).
    struct Places {
        QString configHome;
        QString dataHome;
        static Places current();
    };

    // Id of the registration's desktop entry (its file name in applications/).
    static constexpr const char *kEntryId = "xingzhou-folder-handler.desktop";
    // Earlier versions registered under the menu entry's id, shadowing the menu entry.
    static constexpr const char *kEarlierEntryId = "xingzhou.desktop";
    static constexpr const char *kMimeType = "inode/directory";

    explicit FolderHandler(Places places = Places::current());

    // Writes the entry (starting `executable` with the folder as its last argument; `name`
    // and `caption` are the entry's Name and Comment) and makes it the default. False when a
    // step failed or a file not written by us holds the entry's name; a registration stopped
    // half way is undone by unregisterHandler().
    bool registerHandler(const QString &name, const QString &caption,
                         const QString &executable) const;
    // True when nothing is registered or the entry was removed. The saved previous default
    // is written back only while mimeapps.list still names our entry: a default the user
    // chose since is kept.
    bool unregisterHandler() const;
    // Moves a registration an earlier version wrote under kEarlierEntryId to the entry of its
    // own, default included. Only an entry with exactly the keys those versions wrote is
    // moved. True when there was nothing to move or it was moved. Also done by both calls
    // above.
    bool moveEarlierRegistration() const;

    // The first entry of the current inode/directory default, empty when there is none.
    QString currentDefault() const;
    QString entryPath() const;
    QString earlierEntryPath() const;
    QString mimeAppsPath() const;

    // The Exec line's program part: the path, quoted with the desktop-entry escapes when it
    // holds reserved characters.
    static QString execCommand(const QString &executable);

private:
    bool writeEntry(const QString &name, const QString &comment, const QString &exec,
                    const QString &backup) const;
    bool setDefault(const QString &entryId) const;

    Places places_;
};
