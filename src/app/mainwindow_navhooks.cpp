// Tkezmainf: hooks through which the sequences reach the navigation components (folder tree,
// tab row, drive bar, address box, recent folders), and the navigator that couples them.
#include "app/mainwindow.h"

#include "app/filemanagerservice.h"

#include "filelist/filecommands.h"
#include "filelist/filelistview.h"
#include "fileopsui/fileoperations.h"
#include "navigation/addressbox.h"
#include "navigation/drivebar.h"
#include "navigation/folderhistory.h"
#include "navigation/foldertree.h"
#include "navigation/foldertreemodel.h"
#include "navigation/navigator.h"
#include "navigation/tabrow.h"
#include "navigation/tabstrip.h"
#include "platform/displayname.h"
#include "platform/shellitem.h"

#include <QComboBox>
#include <QFrame>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>

// Couples the file list with the tree, the address box, the tab row, the drive bar, the
// history and the commands; runs once the list widget is in the window.
void Tkezmainf::createNavigator() {
    auto *list = findChild<FileListView *>("kezlistview1");
    if (!list)
        return;
    Navigator::Parts parts;
    parts.window = this;
    parts.list = list;
    parts.tree = folderTree_;
    parts.address = addressBox_;
    parts.tabs = tabRow_;
    parts.drives = driveBar_;
    parts.panel = findChild<QWidget *>("kezPanel");
    parts.history = history_;
    parts.showMessage = messageSink();
    parts.setStatusText = [this](const QString &text) { setStatusText(text); };
    navigator_ = new Navigator(parts, this);
    // A job's end changes the free space the address box shows for a volume root.
    connect(fileOps_, &FileOperations::jobFinished, navigator_, &Navigator::refreshFreeSpace);
    connectAddressEditing();
}

void Tkezmainf::setTreeShowHidden(bool show) {
    folderModel_->setShowHidden(show);
}

void Tkezmainf::addTab(const QString &caption) {
    tabRow_->strip()->addTab(caption);
}

QStringList Tkezmainf::tabCaptions() const {
    QStringList captions;
    for (int i = 0; i < tabRow_->count(); ++i)
        captions << tabRow_->captionAt(i);
    return captions;
}

int Tkezmainf::driveBarButtonCount() const {
    return static_cast<int>(driveBar_->buttons().size());
}

void Tkezmainf::buildDriveBar() {
    driveBar_->kezbuilddrivebar();
}

void Tkezmainf::buildRemovable() {
    driveBar_->kezbuildremovable();
}

void Tkezmainf::clearDriveBar() {
    driveBar_->kezcleardrivebar();
}

void Tkezmainf::setAddressBoxColors(const QColor &background, const QColor &text) {
    QPalette palette = addressBox_->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Button, background);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    addressBox_->setPalette(palette);
    addressBox_->popupTree()->setPalette(palette);
}

AtomicFile::Status Tkezmainf::loadMru(const QString &path) {
    return history_->loadRecent(path);
}

// Writes the recent-folders list; an empty list still writes its (empty) file.
bool Tkezmainf::saveMru(const QString &path) {
    return history_->saveRecent(path);
}

bool Tkezmainf::openGivenPath(const QByteArray &path) {
    const ShellItem item = path.isEmpty() ? ShellItem() : ShellItem::fromPath(path);
    if (item.isValid() && item.exists()) {
        if (item.isFolder())
            return list_->setRootNamespace(item);
        if (!itemShower_)
            itemShower_ = new FileManagerService(this, this);
        // As a URL, so the bytes of a name that is not UTF-8 come through.
        itemShower_->ShowItems(
            {"file://" + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"))}, QString());
        return list_->rootFolder().nativePath() == item.parent().nativePath();
    }
    const QString shown =
        path.isEmpty() ? QStringLiteral("（不是本机路径）") : DisplayName::fromPath(path);
    kezshowmessage(QStringLiteral("找不到此位置：%1").arg(shown), UserMessage::Error);
    return false;
}

// F4 or Alt+D types an address; Enter there opens it, a missing one keeps the edit open.
void Tkezmainf::connectAddressEditing() {
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_F4), QKeySequence(Qt::ALT | Qt::Key_D)}) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, addressBox_, &AddressBox::startEditing);
    }
    connect(addressBox_, &AddressBox::pathEntered, this, [this](const QByteArray &path) {
        if (openGivenPath(path))
            addressBox_->finishEditing();
    });
}
