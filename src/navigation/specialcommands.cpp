// SpecialCommands: handlers of the special-folder, tool, clipboard and shortcut commands.
#include "navigation/specialcommands.h"

#include "core/kezstr.h"
#include "navigation/rundialog.h"
#include "platform/toollauncher.h"
#include "platform/volumesource.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace {

QByteArray resolvedLinkTarget(const ShellItem &link) {
    QByteArray target = link.linkTarget();
    if (target.startsWith("file://")) {
        return QFile::encodeName(QUrl(QString::fromUtf8(target)).toLocalFile());
    }
    if (!target.isEmpty() && !target.startsWith('/') && link.isSymLink()) {
        // A relative link target counts from the folder that holds the link.
        target = link.folderPath() + '/' + target;
    }
    return target;
}

} // namespace

SpecialCommands::SpecialCommands(QObject *parent) : QObject(parent) {}

void SpecialCommands::setHost(Host host) {
    m_host = std::move(host);
}

// The number is read from the "hint" property text first and from the item data second; if neither
// is an integer, nothing happens. The list is then moved by the number itself, not by the resolved
// place.
void SpecialCommands::N10Click(const QAction *item) {
    bool ok = false;
    int number = item->property("hint").toString().toInt(&ok);
    if (!ok) {
        number = item->data().toInt(&ok);
    }
    if (!ok) {
        return;
    }
    const ShellItem place = ShellItem::fromRootFolderNumber(number);
    if (!place.isValid()) {
        // A place this desktop has no folder for (发送到): said, not silently ignored.
        m_host.showMessage(
            QStringLiteral("“%1”在本系统中没有对应的文件夹。").arg(item->text().remove('&')),
            UserMessage::Error);
        return;
    }
    // A desktop may lack a folder (no documents folder, no autostart yet): one of the user's
    // own is offered to be made, a system folder is named as missing.
    if (place.isFileSystem() && !(place.exists() && place.isFolder()) &&
        !createMissingFolder(place.nativePath())) {
        return;
    }
    m_host.setRootFolder(number);
}

// A folder counts as the user's own only when it lies under the home folder and nothing at all
// exists at that path; a file in the way makes it count as missing instead. Yes is the default
// answer, and mkpath also creates any missing parent folders. The method returns true only when
// the folder now exists.
bool SpecialCommands::createMissingFolder(const QByteArray &path) {
    const QString shown = QFile::decodeName(path);
    const QString home = QDir::homePath() + QLatin1Char('/');
    const bool ours = shown.startsWith(home) && !QFileInfo::exists(shown);
    if (!ours) {
        m_host.showMessage(QString::fromUtf8(kezstr(KezStr::SpecialFolderMissing))
                               .replace(QLatin1String("%s"), shown),
                           UserMessage::Error);
        return false;
    }
    const auto answer = QMessageBox::question(
        m_host.dialogParent ? m_host.dialogParent() : nullptr, QStringLiteral("特殊目录"),
        QStringLiteral("文件夹“%1”不存在。\n要创建它吗？").arg(shown),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes) {
        return false;
    }
    if (!QDir().mkpath(shown)) {
        m_host.showMessage(QStringLiteral("无法创建文件夹：%1").arg(shown), UserMessage::Error);
        return false;
    }
    return true;
}

void SpecialCommands::N23Click() {
    if (!ToolLauncher::startControlPanel()) {
        // The message names every program that was looked for, joined with the ideographic comma.
        m_host.showMessage(
            QStringLiteral("找不到系统设置程序（%1），无法打开控制面板。")
                .arg(ToolLauncher::controlPanelCandidates().join(QStringLiteral("、"))),
            UserMessage::Error);
    }
}

// The dialog is modal and runs the command itself; its result is not used here.
void SpecialCommands::N24Click() {
    RunDialog dialog(m_host.dialogParent ? m_host.dialogParent() : nullptr);
    dialog.exec();
}

void SpecialCommands::N25Click() {
    if (!ToolLauncher::startSystemSearch()) {
        m_host.showMessage(
            QStringLiteral("找不到系统搜索程序（%1），无法打开系统搜索。")
                .arg(ToolLauncher::systemSearchCandidates().join(QStringLiteral("、"))),
            UserMessage::Error);
    }
}

void SpecialCommands::N26Click() {
    // The text is taken as it is: quotes or a line break make it no folder. Only absolute
    // paths count, so a word such as "src" never opens a folder of the program's own.
    const QString text = QGuiApplication::clipboard()->text();
    if (text.startsWith(QLatin1Char('/')) && QFileInfo(text).isDir()) {
        // encodeName turns the text into the local 8-bit path form that browseTo expects.
        m_host.browseTo(QFile::encodeName(text));
        return;
    }
    m_host.showMessage(QString::fromUtf8(kezstr(KezStr::ClipboardNoPath)), UserMessage::Error);
}

// Only lines inside the [Desktop Entry] group count, and a later group header ends it. The key
// must be exactly "Path" before the '=', so "PathX=" is skipped, and the first match wins. For
// example, "Path = /opt/app" gives "/opt/app". An unreadable file or a missing key gives an empty
// result.
QByteArray SpecialCommands::desktopEntryWorkingDirectory(const QByteArray &desktopFile) {
    QFile file(QFile::decodeName(desktopFile));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
        } else if (inMainGroup && line.startsWith("Path")) {
            const qsizetype equals = line.indexOf('=');
            if (equals > 0 && line.left(equals).trimmed() == "Path") {
                return line.mid(equals + 1).trimmed();
            }
        }
    }
    return {};
}

// Anything that is not a link gives an empty folder. A symlink never reads a desktop file. Without
// a working directory, the link's resolved target is used instead.
QByteArray SpecialCommands::shortcutFolder(const ShellItem &shortcut) {
    if (!shortcut.isLink()) {
        return {};
    }
    const QByteArray workingDirectory =
        shortcut.isSymLink() ? QByteArray() : desktopEntryWorkingDirectory(shortcut.nativePath());
    if (workingDirectory.isEmpty()) {
        return resolvedLinkTarget(shortcut);
    }
    if (workingDirectory.contains('%') || workingDirectory.contains('$')) {
        return kSystemFolder; // an unexpanded variable
    }
    return workingDirectory;
}

void SpecialCommands::kezmenulinkClick() {
    const ShellItem item = m_host.firstSelected ? m_host.firstSelected() : ShellItem();
    const QByteArray folder = shortcutFolder(item);
    if (!folder.isEmpty()) {
        m_host.browseTo(folder);
    }
}

void SpecialCommands::kezMapToDriveClick() {
    // Without gio this returns silently. A cancelled dialog does nothing; an accepted address is
    // passed on exactly as typed.
    if (ToolLauncher::findFirst({"gio"}).isEmpty()) {
        return;
    }
    bool ok = false;
    const QString address = QInputDialog::getText(
        m_host.dialogParent ? m_host.dialogParent() : nullptr, QStringLiteral("映射网络驱动器"),
        QStringLiteral("共享文件夹的地址（例如 smb://服务器/共享 或 sftp://主机/路径）："),
        QLineEdit::Normal, QString(), &ok);
    if (ok) {
        ToolLauncher::mountShare(address);
    }
}

void SpecialCommands::kezUnMapDriveClick() {
    if (ToolLauncher::findFirst({"gio"}).isEmpty()) {
        return;
    }
    QStringList remote;
    // Only remote mounts from the default mount table are offered. With none, no dialog opens, and
    // the choice list cannot be edited and starts at the first mount.
    for (const Volume &volume : VolumeSource::readVolumes(VolumeSource::DefaultMountTable)) {
        if (volume.kind == Volume::Kind::Remote) {
            remote << QFile::decodeName(volume.mountPoint);
        }
    }
    if (remote.isEmpty()) {
        return;
    }
    bool ok = false;
    const QString chosen = QInputDialog::getItem(
        m_host.dialogParent ? m_host.dialogParent() : nullptr, QStringLiteral("断开网络驱动器"),
        QStringLiteral("要断开的网络驱动器："), remote, 0, false, &ok);
    if (ok) {
        ToolLauncher::unmountShare(chosen);
    }
}
