// EngineFileWork: the list's file work carried out by the file-operation engine's jobs.
#pragma once

#include "filelist/filework.h"

#include <QHash>

#include <functional>

class FileOperations;
namespace fileops {
struct JobResult;
}

// Hands each call of the list's commands to FileOperations as a job (with its progress
// window, conflict and error questions) and calls the caller's callback when that job has
// ended, on the user-interface thread. A trash job that leaves items in place because their
// volume has no usable trash hands those items to the caller's `untrashable`. A move of
// trashed items (cut or dragged out of 回收站) restores them into the target folder, so their
// .trashinfo files go with them.
// User-interface thread only.
class EngineFileWork : public FileWork {
    Q_OBJECT
public:
    explicit EngineFileWork(FileOperations *operations, QObject *parent = nullptr);

    void copy(const Paths &sources, const QByteArray &targetFolder, Done done = {}) override;
    void move(const Paths &sources, const QByteArray &targetFolder, Done done = {}) override;
    void link(const Paths &sources, const QByteArray &targetFolder, Done done = {}) override;
    void trash(const Paths &sources, Untrashable untrashable = {}) override;
    Paths untrashable(const Paths &sources) const override;
    void deletePermanently(const Paths &sources, Done done = {}) override;
    void restore(const Paths &trashedItems, Done done = {}) override;
    void restoreTo(const Paths &trashedItems, const QByteArray &folder, Done done = {}) override;
    void emptyTrash(Done done = {}) override;
    void rename(const QByteArray &path, const QByteArray &newName, Done done = {}) override;
    void create(NewKind kind, const QByteArray &folder, const QByteArray &name,
                const QByteArray &templatePath, Created done) override;
    QString undoText() const override;
    void undo() override;

private:
    using Ended = std::function<void(const fileops::JobResult &result)>;
    void follow(quint64 job, Ended ended);
    void followDone(quint64 job, Done done);
    void onJobFinished(const fileops::JobResult &result);

    FileOperations *operations_;
    QHash<quint64, Ended> waiting_;
};
