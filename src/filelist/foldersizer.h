// FolderSizer: the folder-size command, which writes folders' total sizes into the size column.
#pragma once

#include "platform/shellitem.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>

class FileListView;
class QThread;

// Sizes the selected folders (or, with nothing selected, every folder of the list) and shows
// each size in the list's size column, switching the list to the details view when it shows
// neither details style. The walk runs on a worker thread, one folder after the other in list
// order: each folder shows "正在计算" when its walk starts and its size text when it ends,
// while the window keeps answering. Sizes are kept per path and shown at once by a later run,
// until the list shows another folder or is refreshed (dropRun). A new run or dropRun cancels
// the walk in progress (atomic flag checked per entry) without waiting for it; results of an
// old run are recognised by their generation and dropped. Destruction waits for the walks. Results
// that arrive after the list re-read its items for a change are put on the re-read item of the same
// path. User-interface thread only.
class FolderSizer : public QObject {
    Q_OBJECT
public:
    explicit FolderSizer(FileListView *list, QObject *parent = nullptr);
    ~FolderSizer() override; // cancels the walk and waits for the worker

    // kezmenufoldersizeClick.
    void kezmenufoldersizeClick();
    // Cancels the walk and forgets the kept sizes (another folder, refresh).
    void dropRun();
    bool isRunning() const { return running_; }

signals:
    // After the last folder of a run shows its size (not for a cancelled run).
    void finished();

private:
    struct Job {
        QByteArray path;
        bool volumeRoot = false;
        bool virtualPlace = false;
    };
    void startWorker(const QList<Job> &jobs);
    void stopWorker();
    void onFolderStarted(quint64 generation, int index);
    void onFolderSized(quint64 generation, int index, quint64 bytes);
    void showText(const QByteArray &path, const ShellItem &item, const QString &text);

    QPointer<FileListView> list_;
    QHash<QByteArray, quint64> kept_; // sizes by path
    QList<ShellItem> runItems_;       // the items of the run, by job index
    QList<QByteArray> runPaths_;
    bool reread_ = false;               // the list re-read its items during the run
    QHash<QByteArray, int> rowsByPath_; // built once after a re-read
    quint64 generation_ = 0;
    bool running_ = false;
    std::shared_ptr<std::atomic<bool>> cancel_;
    QThread *worker_ = nullptr;
    QList<QPointer<QThread>> retired_; // cancelled walks still ending
};
