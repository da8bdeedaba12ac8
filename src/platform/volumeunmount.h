// VolumeUnmount: unmounting or ejecting a volume through the desktop's own tools.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

// Unmounts (or, for removable media, ejects) one volume by running the desktop's tools as
// child processes, one after the other until one succeeds: `gio mount -u/-e` (which also
// knows the desktop's own mounts), `udisksctl unmount` for a block device, then `umount`
// for the administrator's user mounts. finished() tells the outcome once; the object then
// deletes itself. User-interface thread only.
class VolumeUnmount : public QObject {
    Q_OBJECT
public:
    // The command lines tried in order for `mountPoint` on `device`.
    static QList<QStringList> commandsFor(const QByteArray &mountPoint, const QByteArray &device,
                                          bool eject);
    // The text shown when every command failed, from the last command's output.
    static QString failureText(const QByteArray &output, bool eject);

    // Starts at once; parented to `parent` so closing the window ends the wait.
    static VolumeUnmount *start(const QByteArray &mountPoint, const QByteArray &device, bool eject,
                                QObject *parent);

signals:
    // ok: the volume is gone; otherwise `message` says why (busy, not permitted, ...).
    void finished(bool ok, const QString &message);

private:
    VolumeUnmount(QList<QStringList> commands, bool eject, QObject *parent);
    void runNext();

    QList<QStringList> m_commands;
    bool m_eject = false;
    QByteArray m_lastOutput;
    QProcess *m_process = nullptr;
};
