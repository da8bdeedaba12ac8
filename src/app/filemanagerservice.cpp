// FileManagerService: URI decoding, opening the folder and selecting items after its listing.
#include "app/filemanagerservice.h"

#include "app/mainwindow.h"
#include "filelist/filelistview.h"
#include "filelist/propertiesdialog.h"
#include "platform/shellitem.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QFile>
#include <QUrl>

#include <algorithm>

FileManagerService::FileManagerService(Tkezmainf *window, QObject *parent)
    : QObject(parent), window_(window) {
    if (FileListView *list = window->fileList())
        connect(list, &FileListView::enumFinished, this, &FileManagerService::selectPending);
}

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
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

void FileManagerService::unregisterFrom(QDBusConnection bus) {
    if (!bus.isConnected())
        return;
    bus.unregisterObject(QString::fromLatin1(kObjectPath));
    bus.unregisterService(QString::fromLatin1(kServiceName));
}

QByteArray FileManagerService::nativePathOf(const QString &uri) {
    if (uri.startsWith('/'))
        return QFile::encodeName(uri);
    const QUrl url(uri);
    if (!url.isValid() || url.scheme() != QLatin1String("file") ||
        !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
        return {};
    // The encoded form keeps bytes that are not UTF-8 as %XX.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

void FileManagerService::ShowFolders(const QStringList &uris, const QString &) {
    for (const QString &uri : uris) {
        const QByteArray path = nativePathOf(uri);
        if (path.isEmpty() || !window_)
            continue;
        pendingItems_.clear();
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
    const ShellItem first = ShellItem::fromPath(paths.first());
    const ShellItem folder = first.parent();
    if (!folder.isFileSystem())
        return;
    pendingFolder_ = folder.nativePath();
    pendingItems_.clear();
    for (const QByteArray &path : paths)
        if (ShellItem::fromPath(path).folderPath() == pendingFolder_)
            pendingItems_ << ShellItem::fromPath(path).nativePath();
    FileListView *list = window_->fileList();
    if (list->rootFolder().nativePath() != pendingFolder_ && !list->setRootNamespace(folder)) {
        pendingItems_.clear();
        return;
    }
    bringWindowToFront();
    if (!list->isEnumerating())
        selectPending();
}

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
        if (++opened > kPropertiesAtOnceLimit)
            break;
        PropertiesDialog::open(item, window_);
    }
}

void FileManagerService::selectPending() {
    if (pendingItems_.isEmpty() || !window_)
        return;
    FileListView *list = window_->fileList();
    if (list->rootFolder().nativePath() != pendingFolder_)
        return;
    list->clearSelection();
    for (int i = 0; i < list->itemCount(); ++i)
        if (pendingItems_.contains(list->itemAt(i).nativePath()))
            list->selectItem(i);
    pendingItems_.clear();
}

void FileManagerService::bringWindowToFront() {
    if (window_->isMinimized())
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
}
