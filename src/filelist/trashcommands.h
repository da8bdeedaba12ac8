// TrashCommands: the commands of 回收站 (还原, 还原到…, 清空回收站) on the list's selection.
#pragma once

#include "platform/shellitem.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class FileListView;
class FileWork;
class QWidget;

// Restores trashed items through FileWork: 还原 to the places their .trashinfo records (an
// item whose recorded place is not trusted is named, and the user may pick a folder for it
// instead), 还原到… into a folder the user picks, 清空回收站 after a confirmation. Existing
// items are never replaced: the engine asks. User-interface thread only.
class TrashCommands : public QObject {
    Q_OBJECT
public:
    // Picks the folder for 还原到… (native path; empty when the user cancels).
    using ChooseFolder = std::function<QByteArray(const QString &caption)>;

    TrashCommands(QWidget *window, FileListView *list, FileWork *work,
                  std::function<bool(const QString &)> ask, QObject *parent = nullptr);

    // Whether the list shows 回收站 (the commands act on its selection).
    bool showsTrash() const;
    // The selected trashed items back to their original places.
    void restoreSelected();
    // The selected trashed items into a folder the user picks.
    void restoreSelectedTo();
    // Deletes every item of every trash for good, once the user agrees.
    void emptyTrash();

    // The folder dialog of 还原到… (tests set their own).
    ChooseFolder chooseFolder;

private:
    QList<ShellItem> selectedTrashed() const;
    void restoreTo(const QList<ShellItem> &items);
    static QList<QByteArray> pathsOf(const QList<ShellItem> &items);
    // After a job: 回收站 lists what is left.
    std::function<void(const QString &error)> rereadWhenDone();

    QPointer<QWidget> window_;
    QPointer<FileListView> list_;
    FileWork *work_;
    std::function<bool(const QString &)> ask_;
};
