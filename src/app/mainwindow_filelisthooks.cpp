// Tkezmainf: the file list (kezlistview1), its event handlers, background view menu and the
// hooks through which the sequences reach it.
#include "app/mainwindow.h"

#include "app/enginefilework.h"

#include "filelist/actionlistupdate.h"
#include "filelist/filecommands.h"
#include "filelist/filelistevents.h"
#include "filelist/filelistview.h"
#include "filelist/filework.h"
#include "filelist/filterbox.h"
#include "filelist/foldersizer.h"
#include "filelist/listcontextmenus.h"
#include "filelist/listdragdrop.h"
#include "filelist/listviewmenu.h"
#include "filelist/propertiesdialog.h"
#include "filelist/renamedialog.h"
#include "filelist/selectionpropertiesdialog.h"
#include "filelist/selectiontools.h"
#include "filelist/trashcommands.h"
#include "navigation/drivebar.h"
#include "navigation/foldertree.h"
#include "navigation/foldertreemodel.h"
#include "navigation/tabrow.h"
#include "navigation/tabstrip.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

QWidget *Tkezmainf::createFileListWidget() {
    list_ = new FileListView(this);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *views = new QMenu(list_);
    views->setObjectName("kezMenubackgroudViews");
    listViewMenu_ = new ListViewMenu(views, list_, this);
    // Refresh1 presses the refresh button (the refresh command).
    connect(listViewMenu_, &ListViewMenu::refreshRequested, this, [this] {
        if (auto *refresh = findChild<QToolButton *>("kezbtnrefresh"))
            refresh->click();
    });
    // The view menu's check follows styles set elsewhere (view code, folder size).
    connect(list_, &FileListView::viewChanged, listViewMenu_, &ListViewMenu::followCurrentStyle);
    // A double-clicked file that does not open is a refusal the user must see.
    connect(list_, &FileListView::openFailed, this,
            [this](const QString &message) { kezshowmessage(message, UserMessage::Error); });

    listEvents_ = new FileListEvents(
        list_, [this](const QString &text) { setStatusText(text); }, this);
    listEvents_->setXpFlag([this] { return isXp_; });
    listEvents_->setShortcutAction(findChild<QAction *>("kezmenulink"));
    if (auto *filter = findChild<FilterBox *>("kezfilterbox"))
        filter->setList(list_);
    return list_;
}

namespace {

QAction *namedItem(QMenu *menu, const char *name, const char *caption) {
    QAction *item = menu->addAction(QString::fromUtf8(caption));
    item->setObjectName(QLatin1String(name));
    return item;
}

} // namespace

// The file commands, their idle update pass, the selection tools and the folder size; made
// once the tool buttons, the menus and the folder tree exist.
void Tkezmainf::createFileCommands() {
    auto *views = findChild<QMenu *>("kezMenubackgroudViews");
    QAction *paste = namedItem(views, "kezmenupaste", "粘贴");
    QAction *info = namedItem(views, "kezmenuinfo", "属性");
    // kezmenupasteClick and kezmenuinfoClick press the tool buttons.
    connect(paste, &QAction::triggered, this,
            [this] { findChild<QToolButton *>("kezbtnpaste")->click(); });
    connect(info, &QAction::triggered, this,
            [this] { findChild<QToolButton *>("kezbtninfo")->click(); });
    if (auto *edit = findChild<QMenu *>("N2")) {
        auto *undo = new QAction(QStringLiteral("撤销"), edit);
        undo->setObjectName("kezmenuundo");
        undo->setEnabled(false);
        edit->insertAction(edit->actions().value(0), undo);
        edit->insertSeparator(edit->actions().value(1));
    }

    // The engine's jobs report their own ends (skipped or failed items) in balloons.
    fileWork_ = new EngineFileWork(fileOperations(), this);
    FileCommands::Parts parts;
    parts.window = this;
    parts.list = list_;
    parts.work = fileWork_;
    parts.showMessage = messageSink();
    parts.treeSelection = [this] { return folderTree_->currentFolder(); };
    parts.showProperties = [this](const QList<ShellItem> &items) {
        if (items.size() == 1)
            PropertiesDialog::open(items.first(), this);
        else if (!items.isEmpty())
            SelectionPropertiesDialog::open(items, this);
    };
    fileCommands_ = new FileCommands(parts, this);
    actionUpdate_ = new ActionListUpdate(
        this, list_, [this] { listViewMenu_->followCurrentStyle(); }, this);

    auto *tools = new SelectionTools(list_, messageSink(), this);
    auto bind = [this](const char *name, auto handler) {
        if (auto *item = findChild<QAction *>(QLatin1String(name)))
            connect(item, &QAction::triggered, this, handler);
    };
    bind("kezmenuselall", [tools] { tools->kezmenuselallClick(); });
    bind("kezmenuselallelse", [tools] { tools->kezmenuselallelseClick(); });
    bind("kezmenufileext", [tools] { tools->kezmenufileextClick(); });
    bind("kezmenucopycaption", [tools] { tools->kezmenucopycaptionClick(); });
    bind("kezmenucopycaptionwithpath", [tools] { tools->kezmenucopycaptionwithpathClick(); });

    new ListContextMenus(this, list_, fileCommands_, this);
    bindRestoreButton();
    bind("kezactrename", [this] {
        Tkezrenamef::kezactrenameExecute(list_, fileWork_,
                                         findChild<QAction *>("kezmenushowext")->isChecked(),
                                         messageSink(), this);
    });

    createDropTargets();

    folderSizer_ = new FolderSizer(list_, this);
    bind("kezmenufoldersize", [this] { folderSizer_->kezmenufoldersizeClick(); });
    bind("kezactrefresh", [this] { folderSizer_->dropRun(); });
    connect(list_, &FileListView::rootChanged, folderSizer_, &FolderSizer::dropRun);

    // The list has the keyboard focus after each change of folder, unless the user is working
    // in the folder tree or typing in a box.
    connect(list_, &FileListView::rootChanged, this, [this] {
        QWidget *focus = QApplication::focusWidget();
        if (focus && (qobject_cast<QLineEdit *>(focus) || folderTree_->isAncestorOf(focus) ||
                      focus == folderTree_))
            return;
        list_->setFocus();
    });
    list_->setFocus();
}

void Tkezmainf::setListShowHidden(bool show) {
    list_->setShowHidden(show);
}

bool Tkezmainf::listShowsHidden() const {
    return list_->showsHidden();
}

bool Tkezmainf::setListRootPath(const QString &path) {
    return list_->setRootFolderCustomPath(path);
}

QString Tkezmainf::listRootPath() const {
    const QByteArray path = list_->rootFolder().nativePath();
    return path.isEmpty() ? QString() : QDir::cleanPath(QFile::decodeName(path));
}

void Tkezmainf::setListGroupHeaderColor(const QColor &color) {
    list_->setGroupHeaderColor(color);
}

void Tkezmainf::setViewCode(int code) {
    kezsetviewcode(code, list_);
}

int Tkezmainf::viewCode() const {
    return kezgetviewcode(list_, 6);
}

// Files dropped on the list, a folder-tree node, a tab or a drive button go into its folder.
void Tkezmainf::createDropTargets() {
    auto *drops = new ListDragDrop(list_, fileWork_, this);
    connect(drops, &ListDragDrop::refused, this,
            [this](const QString &text) { kezshowmessage(text, UserMessage::Error); });
    auto fileSystemPath = [](const ShellItem &item) {
        return item.isFileSystem() && item.isFolder() ? item.nativePath() : QByteArray();
    };
    drops->acceptDropsOn(folderTree_->viewport(), [this, fileSystemPath](const QPoint &position) {
        return fileSystemPath(folderModel_->itemAt(folderTree_->indexAt(position)));
    });
    drops->acceptDropsOn(tabRow_->strip(), [this](const QPoint &position) {
        const int tab = tabRow_->strip()->tabAt(position);
        const QByteArray path = tab < 0 ? QByteArray() : tabRow_->pathAt(tab);
        return path.startsWith('/') ? path : QByteArray();
    });
    drops->acceptDropsOn(driveBar_, [this](const QPoint &position) {
        auto *button = qobject_cast<QToolButton *>(driveBar_->childAt(position));
        const QByteArray path = button ? DriveBar::rootPathOf(button) : QByteArray();
        return path.startsWith('/') ? path : QByteArray();
    });
}

// 还原 sits beside 删除 while the list shows 回收站.
void Tkezmainf::bindRestoreButton() {
    auto *restore = findChild<QToolButton *>("kezbtnrestore");
    if (!restore)
        return;
    TrashCommands *trash = fileCommands_->trashCommands();
    connect(restore, &QToolButton::clicked, trash, &TrashCommands::restoreSelected);
    restore->setVisible(trash->showsTrash());
    connect(list_, &FileListView::rootChanged, restore,
            [restore, trash] { restore->setVisible(trash->showsTrash()); });
}
