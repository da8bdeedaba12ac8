// FileManagerService: URI decoding, opening the folder and selecting items after its listing.
#include "app/filemanagerservice.h"

#include "app/mainwindow.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistview.h"
#include "filelist/listpresentationmodel.h"
#include "filelist/propertiesdialog.h"
#include "platform/shellitem.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QFile>
#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QUrl>

#include <algorithm>

// The selection wanted by ShowItems waits for the listing, so the end of each enumeration triggers
// selectPending.
FileManagerService::FileManagerService(Tkezmainf *window, QObject *parent)
    : QObject(parent), window_(window) {
    if (FileListView *list = window->fileList()) {
        connect(list, &FileListView::enumFinished, this, &FileManagerService::selectPending);
        // Any other change of the selection (the user's click, rows leaving the list) wins
        // over the batches still to come.
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            // applyingBatch_ is true only while this service changes the selection itself, so its
            // own batches do not drop the rest.
            if (!applyingBatch_)
                dropPendingSelection();
        });
    }
}

// The object is exported before the name is taken, so a call arriving on the name finds the slots;
// ExportAllSlots exports ShowFolders, ShowItems and ShowItemProperties. The first failing step
// returns false.
bool FileManagerService::registerOn(QDBusConnection bus) {
    if (!bus.isConnected())
        return false;
    if (!bus.registerObject(QString::fromLatin1(kObjectPath), this,
                            QDBusConnection::ExportAllSlots))
        return false;
    QDBusConnectionInterface *names = bus.interface();
    if (!names)
        return false;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = names->registerService(
        QString::fromLatin1(kServiceName), QDBusConnectionInterface::ReplaceExistingService,
        QDBusConnectionInterface::AllowReplacement);
    // A queued or refused request gives false; only ServiceRegistered counts.
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

void FileManagerService::unregisterFrom(QDBusConnection bus) {
    if (!bus.isConnected())
        return;
    bus.unregisterObject(QString::fromLatin1(kObjectPath));
    bus.unregisterService(QString::fromLatin1(kServiceName));
}

QByteArray FileManagerService::nativePathOf(const QString &uri) {
    // A leading slash means a local path, converted with the local file-name encoding.
    if (uri.startsWith('/'))
        return QFile::encodeName(uri);
    const QUrl url(uri);
    if (!url.isValid() || url.scheme() != QLatin1String("file") ||
        !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
        return {};
    // The encoded form keeps bytes that are not UTF-8 as %XX.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

// The loop stops at the first URI whose folder could be opened; invalid URIs and folders that fail
// to open are passed over.
void FileManagerService::ShowFolders(const QStringList &uris, const QString &) {
    for (const QString &uri : uris) {
        const QByteArray path = nativePathOf(uri);
        if (path.isEmpty() || !window_)
            continue;
        // A selection still waiting from an earlier ShowItems must not be applied to the folder
        // opened now.
        dropPendingSelection();
        if (window_->fileList()->setRootNamespace(ShellItem::fromPath(path))) {
            bringWindowToFront();
            return;
        }
    }
}

void FileManagerService::ShowItems(const QStringList &uris, const QString &) {
    if (!window_)
        return;
    QList<QByteArray> paths;
    for (const QString &uri : uris)
        if (QByteArray path = nativePathOf(uri); !path.isEmpty())
            paths << path;
    if (paths.isEmpty())
        return;
    // The folder comes from the first item only; given items in other folders are left unselected.
    const ShellItem first = ShellItem::fromPath(paths.first());
    const ShellItem folder = first.parent();
    if (!folder.isFileSystem())
        return;
    dropPendingSelection();
    pendingFolder_ = folder.nativePath();
    // Split lexically as fromPath does, without a stat of every item.
    for (const QByteArray &path : paths) {
        // For "/home/u/f.txt" with pendingFolder_ "/home/u", slash is 7, left(7) is "/home/u" and
        // mid(8) is "f.txt"; for "/x" slash is 0 and the folder is "/"; "/" itself is excluded by
        // the size test.
        const QByteArray clean = ShellItem::cleanPath(path);
        const qsizetype slash = clean.lastIndexOf('/');
        if (clean.size() > 1 &&
            (slash == 0 ? QByteArrayLiteral("/") : clean.left(slash)) == pendingFolder_)
            pendingNames_.insert(clean.mid(slash + 1));
    }
    FileListView *list = window_->fileList();
    // When the folder is already shown it is not listed again; the names are applied at once
    // unless a listing is running.
    if (list->rootFolder().nativePath() != pendingFolder_ && !list->setRootNamespace(folder)) {
        dropPendingSelection();
        return;
    }
    bringWindowToFront();
    // While a listing runs, enumFinished calls selectPending when it ends.
    if (!list->isEnumerating())
        selectPending();
}

// ShowItems runs first, so the folder opens and its selection starts before any properties window
// appears.
void FileManagerService::ShowItemProperties(const QStringList &uris, const QString &startupId) {
    ShowItems(uris, startupId);
    if (!window_)
        return;
    int opened = 0;
    for (const QString &uri : uris) {
        const QByteArray path = nativePathOf(uri);
        if (path.isEmpty())
            continue;
        const ShellItem item = ShellItem::fromPath(path);
        if (!item.isValid() || !item.exists())
            continue;
        // Only valid, existing items are counted, so the loop stops at the seventeenth such item.
        if (++opened > kPropertiesAtOnceLimit)
            break;
        PropertiesDialog::open(item, window_);
    }
}

// Runs at every listing's end; with no names waiting it does nothing, which keeps one ShowItems
// from reselecting at later refreshes.
void FileManagerService::selectPending() {
    if (pendingNames_.isEmpty() || !window_)
        return;
    FileListView *list = window_->fileList();
    // While another folder is shown the names are neither used nor dropped.
    if (list->rootFolder().nativePath() != pendingFolder_)
        return;
    // The wanted rows as ranges of neighbours, in the order the list shows them.
    ListPresentationModel *rows = list->presentationModel();
    FileListModel *items = list->model();
    const int count = rows->rowCount();
    const int lastColumn = FileListModel::ColumnCount - 1;
    pendingRanges_.clear();
    int start = -1;
    // The extra turn with row == count closes a range that reaches the last row. Wanted rows 2, 3
    // and 5 of 6: row 2 opens a range, row 4 closes 2..3, row 5 opens one, row 6 closes 5..5.
    for (int row = 0; row <= count; ++row) {
        bool take = false;
        // Group headers are never taken and so split ranges.
        if (row < count && !rows->isGroupHeader(row)) {
            const QModelIndex source = rows->mapToSource(rows->index(row, 0));
            take = source.isValid() &&
                   pendingNames_.contains(items->itemAt(source.row()).nativeName());
        }
        if (take && start < 0)
            start = row;
        if (!take && start >= 0) {
            pendingRanges_.append(
                QItemSelectionRange(rows->index(start, 0), rows->index(row - 1, lastColumn)));
            start = -1;
        }
    }
    // Names are consumed here; later listings do not select them again.
    pendingNames_.clear();
    appliedRanges_.clear();
    if (pendingRanges_.isEmpty()) {
        // Clearing the selection under applyingBatch_ keeps the selectionChanged handler from
        // treating it as the user's change.
        const QScopedValueRollback applying(applyingBatch_, true);
        list->clearSelection();
        return;
    }
    selectNextBatch();
}

void FileManagerService::selectNextBatch() {
    if (pendingRanges_.isEmpty() || !window_)
        return;
    // Decided before this batch is added, so only the first batch scrolls.
    const bool firstBatch = appliedRanges_.isEmpty();
    for (int taken = 0; taken < kSelectionBatchRanges && !pendingRanges_.isEmpty(); ++taken) {
        const QItemSelectionRange range = pendingRanges_.takeFirst();
        if (range.isValid()) // rows removed or re-listed since are left out
            appliedRanges_.append(range);
    }
    // The whole selection so far replaces the previous one: adding a batch to a selection of
    // many ranges makes the selection model compare each new range with every old one, while
    // a replacement that starts with the same ranges is compared in one pass.
    {
        // The rollback restores applyingBatch_ at the end of the block; selectionChanged is
        // emitted inside select, while the flag is still true.
        const QScopedValueRollback applying(applyingBatch_, true);
        window_->fileList()->selectionModel()->select(appliedRanges_,
                                                      QItemSelectionModel::ClearAndSelect);
    }
    // The first batch holds the highest item; later batches leave the view where it is.
    if (firstBatch)
        window_->fileList()->scrollToFirstSelected();
    // 1000 ranges take four turns: 256, 256, 256 and 232; the queued call after a
    // dropPendingSelection finds no ranges and returns.
    if (pendingRanges_.isEmpty())
        appliedRanges_.clear();
    else
        QMetaObject::invokeMethod(this, &FileManagerService::selectNextBatch, Qt::QueuedConnection);
}

void FileManagerService::dropPendingSelection() {
    pendingNames_.clear();
    pendingRanges_.clear();
    appliedRanges_.clear();
}

void FileManagerService::bringWindowToFront() {
    // Only the minimized flag is removed, so a maximized window comes back maximized.
    if (window_->isMinimized())
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    // show also brings back a window hidden in the tray.
    window_->show();
    window_->raise();
    window_->activateWindow();
}
