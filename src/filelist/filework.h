// FileWork: the file operations the list's commands hand their work to.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// The one door from the list's commands (paste, delete, rename, new items, drops, undo) to
// the file-operation engine. Every call starts the work and returns; the work reports its own
// progress, questions (an existing item is never replaced without the user's answer) and
// errors (failed() when the call has no callback to take them). Results that a command must act on
// come back through the callbacks, on the user-interface thread, exactly once per call, also when
// the work failed or was cancelled. User-interface thread only.
class FileWork : public QObject {
    Q_OBJECT
public:
    using Paths = QList<QByteArray>; // absolute native paths

    enum class NewKind { Folder, EmptyFile, FromTemplate };

    // `error` is empty on success; otherwise a message for the user.
    using Done = std::function<void(const QString &error)>;
    // `created` is the new item's path (empty on failure).
    using Created = std::function<void(const QByteArray &created, const QString &error)>;

    using QObject::QObject;

    virtual void copy(const Paths &sources, const QByteArray &targetFolder, Done done = {}) = 0;
    virtual void move(const Paths &sources, const QByteArray &targetFolder, Done done = {}) = 0;
    // A symbolic link to each source in the target folder.
    virtual void link(const Paths &sources, const QByteArray &targetFolder, Done done = {}) = 0;
    // Moves the sources to the trash of their volume; the ones whose volume has no usable
    // trash are left in place and handed to `untrashable` (called only when there are any).
    using Untrashable = std::function<void(const Paths &untrashable)>;
    virtual void trash(const Paths &sources, Untrashable untrashable = {}) = 0;
    // The sources that exist and whose volume has no usable trash now, in source order; the
    // caller asks about a permanent delete before trashing. None by default.
    virtual Paths untrashable(const Paths &sources) const {
        Q_UNUSED(sources);
        return {};
    }
    virtual void deletePermanently(const Paths &sources, Done done = {}) = 0;
    // Trashed items (paths inside a trash's files/) back to their original places, or into
    // `folder` under their original names; never over an existing item. Empties every trash.
    // Without an engine behind them these refuse.
    virtual void restore(const Paths &trashedItems, Done done = {}) {
        refuse(trashedItems, std::move(done));
    }
    virtual void restoreTo(const Paths &trashedItems, const QByteArray &folder, Done done = {}) {
        Q_UNUSED(folder);
        refuse(trashedItems, std::move(done));
    }
    virtual void emptyTrash(Done done = {}) { refuse({}, std::move(done)); }
    // Renames within the item's folder; a taken name is refused, never replaced.
    virtual void rename(const QByteArray &path, const QByteArray &newName, Done done = {}) = 0;
    // A new folder or file in `folder` named `name`, or the next free "name (2)" form;
    // `templatePath` is the file a FromTemplate item copies.
    virtual void create(NewKind kind, const QByteArray &folder, const QByteArray &name,
                        const QByteArray &templatePath, Created done) = 0;
    // What undo() would undo ("复制 3 项"), empty when nothing can be undone.
    virtual QString undoText() const = 0;
    virtual void undo() = 0;

protected:
    void refuse(const Paths &items, Done done) {
        Q_UNUSED(items);
        const QString message = QStringLiteral("无法对回收站执行此操作");
        if (done)
            done(message);
        else
            emit failed(message);
    }

signals:
    // After undoText() changed (a job finished or was undone).
    void undoChanged();
    // A failure of a call that was given no callback, for the user to read.
    void failed(const QString &message);
};
