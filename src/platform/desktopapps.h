// DesktopApps: the desktop's applications for a file type, and starting one on files.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The installed applications (desktop entries) that open a MIME type, the default one as the
// desktop's mimeapps settings choose it, and starting an application on files, detached.
// Reads the desktop's own settings on each call. User-interface thread.
class DesktopApps {
public:
    struct App {
        QString id;       // desktop entry id, "org.gnome.gedit.desktop"
        QString name;     // its display name
        QString iconName; // a theme icon name, empty when none
    };

    // Applications for the type, the default first; empty when none is installed.
    static QList<App> forType(const QString &mimeType);
    // The default application, or an App with an empty id.
    static App defaultFor(const QString &mimeType);
    // Starts the application with the files (native paths); false when it cannot start.
    static bool launch(const QString &appId, const QList<QByteArray> &paths);
};
