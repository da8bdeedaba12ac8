// FileLauncher: opens a file with the application the desktop associates with its type.
#pragma once

#include <QByteArray>
#include <QString>

// Starts the desktop's default application for a file's type (the shared mimeapps.list and
// desktop-entry rules, through GIO) and hands it a file:// URI made from the name's bytes, so
// names that are not UTF-8 arrive intact. Everything that goes wrong up to the start of the
// application is returned to the caller, which tells the user; nothing is only printed.
// Synchronous (it spawns the application and returns); user-interface thread.
class FileLauncher {
public:
    enum class Status { Started, NoApplication, Failed };
    struct Result {
        Status status = Status::Failed;
        QString message; // the reason of a failure, from the desktop's library
    };

    // The file:// URI of an absolute native path: the bytes of the path, percent-encoded
    // where a URI needs it; empty for a relative path.
    static QByteArray uriOf(const QByteArray &nativePath);
    static Result open(const QByteArray &nativePath);
    // Reads the desktop's applications and associations now instead of at the first open.
    // They are found through the XDG folders as the environment names them at that moment;
    // later changes of those variables are not seen, changes of the files are.
    static void preload();
};
