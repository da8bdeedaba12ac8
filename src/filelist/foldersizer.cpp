// FolderSizer: folder sizes walked on a worker thread and shown in the size column.
#include "filelist/foldersizer.h"

#include "core/kezstr.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistview.h"
#include "filelist/listrules.h"
#include "search/foldersize.h"

#include <QThread>

namespace {

// Folder sizes show two decimals ("3.57 MB").
constexpr int kSizeDecimals = 2;

bool showsSizeColumn(xz::ListViewStyle style) {
    return style == xz::ListViewStyle::Report || style == xz::ListViewStyle::ReportThumb;
}

QByteArray keyOf(const ShellItem &item) {
    return item.isVirtual() ? item.parsingName().toUtf8() : item.nativePath();
}

} // namespace

FolderSizer::FolderSizer(FileListView *list, QObject *parent) : QObject(parent), list_(list) {
    // The list's re-read after a change drops every size text with its items.
    connect(list, &FileListView::shellNotify, this, [this] {
        kept_.clear();
        reread_ = true;
        rowsByPath_.clear();
    });
}

FolderSizer::~FolderSizer() {
    stopWorker();
    // Results are posted to this object: every walk must have ended before it goes.
    for (const QPointer<QThread> &thread : std::as_const(retired_))
        if (thread)
            thread->wait();
}

void FolderSizer::kezmenufoldersizeClick() {
    if (!list_)
        return;
    if (!showsSizeColumn(list_->view()))
        list_->setView(xz::ListViewStyle::Report);
    QList<ShellItem> candidates;
    if (list_->selectedCount() > 0) {
        candidates = list_->selectedItems();
    } else {
        candidates.reserve(list_->itemCount());
        for (int i = 0; i < list_->itemCount(); ++i)
            candidates.append(list_->itemAt(i));
    }
    stopWorker();
    runItems_.clear();
    runPaths_.clear();
    reread_ = false;
    rowsByPath_.clear();
    QList<Job> jobs;
    for (const ShellItem &item : candidates) {
        if (!item.isFolder())
            continue;
        const QByteArray key = keyOf(item);
        if (auto kept = kept_.constFind(key); kept != kept_.constEnd()) {
            showText(key, item, listrules::formatSize(qint64(*kept), kSizeDecimals));
            continue;
        }
        runItems_.append(item);
        runPaths_.append(key);
        jobs.append({item.nativePath(), item.isVolumeRoot(), item.isVirtual()});
    }
    if (jobs.isEmpty()) {
        emit finished();
        return;
    }
    startWorker(jobs);
}

void FolderSizer::dropRun() {
    stopWorker();
    kept_.clear();
    runItems_.clear();
    runPaths_.clear();
}

void FolderSizer::startWorker(const QList<Job> &jobs) {
    const quint64 generation = ++generation_;
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    running_ = true;
    std::shared_ptr<std::atomic<bool>> cancel = cancel_;
    worker_ = QThread::create([this, jobs, generation, cancel] {
        for (int i = 0; i < jobs.size() && !cancel->load(); ++i) {
            QMetaObject::invokeMethod(
                this, [this, generation, i] { onFolderStarted(generation, i); },
                Qt::QueuedConnection);
            const Job &job = jobs[i];
            std::uint64_t bytes = 0;
            if (job.virtualPlace)
                bytes = 0;
            else if (job.volumeRoot)
                bytes = VolumeUsedBytes(job.path.toStdString());
            else
                bytes = FolderTreeSize(job.path.toStdString(), *cancel);
            if (cancel->load())
                break;
            QMetaObject::invokeMethod(
                this, [this, generation, i, bytes] { onFolderSized(generation, i, bytes); },
                Qt::QueuedConnection);
        }
    });
    worker_->setObjectName(QStringLiteral("foldersize"));
    worker_->start(QThread::LowPriority);
}

void FolderSizer::stopWorker() {
    ++generation_;
    running_ = false;
    if (cancel_)
        cancel_->store(true);
    if (worker_) {
        // The old walk stops at its next entry; the window does not wait for it (a folder on a
        // slow disk may hold one stat for long). Its queued results carry an old generation.
        connect(worker_, &QThread::finished, worker_, &QObject::deleteLater);
        if (worker_->isFinished())
            worker_->deleteLater();
        retired_.removeAll(nullptr);
        retired_.append(worker_);
        worker_ = nullptr;
    }
}

void FolderSizer::onFolderStarted(quint64 generation, int index) {
    if (generation != generation_ || index >= runItems_.size())
        return;
    showText(runPaths_[index], runItems_[index],
             QString::fromUtf8(kezstr(KezStr::FolderSizeRunning)));
}

void FolderSizer::onFolderSized(quint64 generation, int index, quint64 bytes) {
    if (generation != generation_ || index >= runItems_.size())
        return;
    kept_.insert(runPaths_[index], bytes);
    showText(runPaths_[index], runItems_[index],
             listrules::formatSize(qint64(bytes), kSizeDecimals));
    if (index == runItems_.size() - 1) {
        running_ = false;
        emit finished();
    }
}

// The item of the run, or the list's current item of the same path once a change re-read
// the list (a text belongs to the item object the list shows).
void FolderSizer::showText(const QByteArray &path, const ShellItem &item, const QString &text) {
    if (!list_)
        return;
    if (!reread_) {
        list_->setDetailByThread(item, FileListModel::SizeColumn, text);
        return;
    }
    if (rowsByPath_.isEmpty())
        for (int i = 0; i < list_->itemCount(); ++i)
            rowsByPath_.insert(keyOf(list_->itemAt(i)), i);
    if (auto row = rowsByPath_.constFind(path); row != rowsByPath_.constEnd())
        list_->setDetailByThread(list_->itemAt(*row), FileListModel::SizeColumn, text);
}
