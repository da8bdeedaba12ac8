// BasicFileWork: the tests' FileWork, file operations done directly on the calling thread.
#pragma once

#include "filelist/filework.h"

#include <QString>

// A small FileWork that does each operation at once on the user-interface thread with POSIX
// calls. It never replaces an item: a name that is taken gets the next free "name (2).ext"
// for copies, links and moves, and a rename onto a taken name is refused. A copied file is
// written under a temporary name, flushed, and renamed into place (without replacing) only
// when complete; a move across file systems removes a source only after its copy is in place.
// Undo covers the last rename, move, copy, link or new item. A test double: tests of the list's
// and search window's commands use it in place of the engine and its windows.
class BasicFileWork : public FileWork {
    Q_OBJECT
public:
    using FileWork::FileWork;

    void copy(const Paths &sources, const QByteArray &targetFolder, Done done = {}) override;
    void move(const Paths &sources, const QByteArray &targetFolder, Done done = {}) override;
    void link(const Paths &sources, const QByteArray &targetFolder, Done done = {}) override;
    void trash(const Paths &sources, Untrashable untrashable = {}) override;
    Paths untrashable(const Paths &sources) const override;
    void deletePermanently(const Paths &sources, Done done = {}) override;
    void rename(const QByteArray &path, const QByteArray &newName, Done done = {}) override;
    void create(NewKind kind, const QByteArray &folder, const QByteArray &name,
                const QByteArray &templatePath, Created done) override;
    QString undoText() const override;
    void undo() override;

    // The first free name in `folder` for `name`: itself, then "stem (2).ext", "stem (3).ext"...
    static QByteArray freeName(const QByteArray &folder, const QByteArray &name);

private:
    enum class Kind { None, Copy, Move, Link, Rename, Create };
    // Moves (pairs of where-from, where-to) or made items of the last job.
    void remember(Kind kind, const QList<QPair<QByteArray, QByteArray>> &pairs);
    void finish(const QStringList &errors, const Done &done);

    Kind lastKind_ = Kind::None;
    QList<QPair<QByteArray, QByteArray>> lastPairs_;
};
