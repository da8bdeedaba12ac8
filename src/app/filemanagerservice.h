// FileManagerService: the org.freedesktop.FileManager1 interface on the session bus.
#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QItemSelection>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

class Tkezmainf;

// Lets other programs ("show in folder" of browsers and download tools) show folders and
// items in the main window: ShowFolders opens the first folder, ShowItems opens the folder
// of the first item and selects the given items of that folder once its listing is
// complete, ShowItemProperties does the same and opens the properties window of each existing
// item. The items are looked up by name in one pass over the list and selected in batches of
// rows, one batch per turn of the event loop, so the window keeps answering while thousands are
// selected; a later call, or a change of the list, drops the batches still to come. Each call
// brings the window to the front, out of the tray if need be. URIs are file:// URLs (or plain
// paths); their percent-encoded bytes are kept, so names that are not UTF-8 are found.
// User-interface thread only; D-Bus calls arrive there through the event loop.
class FileManagerService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    static constexpr const char *kServiceName = "org.freedesktop.FileManager1";
    static constexpr const char *kObjectPath = "/org/freedesktop/FileManager1";
    // One call opens at most this many properties windows; more is surely not a person asking.
    static constexpr int kPropertiesAtOnceLimit = 16;
    // Row ranges selected per turn of the event loop: each selection change costs the list's
    // listeners a pass over the selection, and a few hundred ranges keep a turn well short.
    static constexpr int kSelectionBatchRanges = 256;

    explicit FileManagerService(Tkezmainf *window, QObject *parent = nullptr);

    // Exports the object and takes the name on `bus` (a later instance may take it over);
    // false when there is no bus or the name could not be had.
    bool registerOn(QDBusConnection bus);
    // Gives the name and the object up again (a closed window shows nothing any more).
    static void unregisterFrom(QDBusConnection bus);

    // The native path of a file:// URL or an absolute path; empty for other URLs.
    static QByteArray nativePathOf(const QString &uri);

public slots:
    void ShowFolders(const QStringList &uris, const QString &startupId);
    void ShowItems(const QStringList &uris, const QString &startupId);
    void ShowItemProperties(const QStringList &uris, const QString &startupId);

private:
    void bringWindowToFront();
    void selectPending();
    void selectNextBatch();
    void dropPendingSelection();

    QPointer<Tkezmainf> window_;
    QByteArray pendingFolder_;      // the folder whose listing the selection waits for
    QSet<QByteArray> pendingNames_; // names of the items to select there
    QItemSelection pendingRanges_;  // rows still to select, in list order (persistent)
    QItemSelection appliedRanges_;  // rows selected by the batches so far
    bool applyingBatch_ = false;    // the selection changes now are this service's own
};
