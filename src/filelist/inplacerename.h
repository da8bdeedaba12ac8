// InPlaceRename: editing an item's name in place in the file list.
#pragma once

#include "platform/shellitem.h"
#include "platform/usermessage.h"

#include <QObject>
#include <QPointer>

#include <functional>

class FileListView;
class FileWork;
class QLineEdit;

// An editor laid over an item's cell that renames the item through FileWork. It opens with
// the name's text selected without its extension (folders: the whole name); the typed text is
// mapped back onto the name's bytes (EditedName), so an unchanged name is never renamed and an
// untouched extension keeps its bytes. Enter commits, Escape
// cancels, leaving the editor commits a changed name. A name that is empty, "." or "..", holds
// a "/" or is taken by another item is refused with a balloon, and after Enter the editor
// stays open with the typed text; so does a rename that FileWork refuses. The item is never
// replaced. One editor at a time; user-interface thread only.
class InPlaceRename : public QObject {
    Q_OBJECT
public:
    InPlaceRename(FileListView *list, FileWork *work, UserMessageSink showMessage,
                  QObject *parent = nullptr);
    ~InPlaceRename() override;

    // Opens the editor over the item at list index `row`; false when it has no cell shown.
    bool begin(int row);
    // Opens the editor over the item of `path` once the list shows it (the list may not have
    // read a just-created item yet); gives up after `timeoutMs`.
    void beginWhenListed(const QByteArray &path, int timeoutMs = 5000);
    bool isEditing() const { return editor_ != nullptr; }
    QLineEdit *editor() const { return editor_; }
    // Commits the editor's text, as Enter does.
    void commit();
    void cancel();

    // The part of a name the editor selects: all but the last extension (".profile": all).
    static int baseNameLength(const QString &name, bool isFolder);

signals:
    // After a rename was done (new native path).
    void renamed(const QByteArray &newPath);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The reason a name cannot be used, empty when it can.
    QString refusal(const QByteArray &newName) const;
    void close();
    int rowOf(const QByteArray &path) const;
    void tryPending();
    void stopWaiting();

    QPointer<FileListView> list_;
    FileWork *work_;
    UserMessageSink showMessage_;
    QLineEdit *editor_ = nullptr;
    ShellItem item_;
    bool committing_ = false;
    QByteArray pendingPath_;
    QList<QMetaObject::Connection> pendingConnections_;
};
