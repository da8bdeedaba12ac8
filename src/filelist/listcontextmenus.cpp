// ListContextMenus: building the background and item menus and running their entries.
#include "filelist/listcontextmenus.h"

#include "core/folderreader.h"
#include "filelist/filecommands.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistview.h"
#include "filelist/filework.h"
#include "filelist/inplacerename.h"
#include "filelist/listpresentationmodel.h"
#include "filelist/trashcommands.h"
#include "platform/desktopapps.h"
#include "platform/fileclipboard.h"
#include "platform/specialfolders.h"
#include "platform/usermessage.h"

#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Default names of new items.
const QByteArray kNewFolderName = "新建文件夹";
// Used for kind EmptyFile, with the folder name above for kind Folder; template items take the
// template file's own name instead (createNewItem).
const QByteArray kNewFileName = "新建文本文档.txt";

// The object name is what the findChild lookups in this file match, so entries and tool buttons
// can be found by name.
QAction *addEntry(QMenu *menu, const char *name, const char *caption) {
    QAction *action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

// The list itself gets no context menu, so the ContextMenu events come only from the item views'
// viewports, which eventFilter catches.
ListContextMenus::ListContextMenus(QWidget *window, FileListView *list, FileCommands *commands,
                                   QObject *parent)
    : QObject(parent), window_(window), list_(list), commands_(commands) {
    list->setContextMenuPolicy(Qt::NoContextMenu);
    for (QAbstractItemView *view : list->itemViews()) {
        view->setContextMenuPolicy(Qt::DefaultContextMenu);
        view->viewport()->installEventFilter(this);
    }
}

// Every ContextMenu event on an installed viewport is consumed, including one from a view that is
// not current; showMenuAt then shows nothing for it.
bool ListContextMenus::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::ContextMenu) {
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        showMenuAt(static_cast<QWidget *>(watched), menuEvent->pos());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Only the current view's viewport shows a menu. The clicked index belongs to the presentation
// model and is mapped to a source row for itemAt.
void ListContextMenus::showMenuAt(QWidget *viewport, const QPoint &position) {
    QAbstractItemView *view = list_->currentItemView();
    if (viewport != view->viewport())
        return;
    const QModelIndex index = view->indexAt(position);
    const QModelIndex source = list_->presentationModel()->mapToSource(index);
    QMenu *menu = nullptr;
    if (source.isValid()) {
        // A right click on an unselected item makes it the selection.
        if (!view->selectionModel()->isSelected(index)) {
            list_->clearSelection();
            list_->selectItem(source.row());
        }
        menu = buildItemMenu(list_->itemAt(source.row()));
    } else {
        menu = buildBackgroundMenu();
    }
    // popup() does not block, so the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(viewport->mapToGlobal(position));
}

void ListContextMenus::pressButton(const char *name) {
    // Clicks the window's tool button with this object name, and does nothing when there is none.
    if (auto *button = window_->findChild<QToolButton *>(QLatin1String(name)))
        button->click();
}

QMenu *ListContextMenus::buildBackgroundMenu() {
    auto *menu = new QMenu(window_);
    menu->setObjectName(QStringLiteral("kezbackgroundcontextmenu"));
    // The window's own view menu on top, as its entries stand (checks, enabled states).
    if (auto *views = window_->findChild<QMenu *>(QStringLiteral("kezMenubackgroudViews"))) {
        const QList<QAction *> entries = views->actions();
        for (QAction *entry : entries)
            if (!(entry->isSeparator() && entry == entries.last()))
                menu->addAction(entry);
    }
    menu->addSeparator();
    if (commands_->trashCommands()->showsTrash()) {
        connect(addEntry(menu, "kezmenuemptytrash", "清空回收站"), &QAction::triggered,
                commands_->trashCommands(), &TrashCommands::emptyTrash);
        menu->addSeparator();
    }
    addNewMenu(menu);
    QAction *terminal = addEntry(menu, "kezmenuterminalhere", "在终端中打开");
    // The root is captured when the menu is built, so 在终端中打开 opens that folder even if the list
    // has moved on before the click.
    const ShellItem root = list_->rootFolder();
    terminal->setEnabled(root.isFileSystem());
    connect(terminal, &QAction::triggered, this, [this, root] { commands_->openTerminalIn(root); });
    return menu;
}

void ListContextMenus::addNewMenu(QMenu *menu) {
    QMenu *newMenu = menu->addMenu(QStringLiteral("新建"));
    newMenu->setObjectName(QStringLiteral("kezmenunew"));
    // The whole 新建 submenu is disabled when the shown folder is not in the file system.
    newMenu->setEnabled(list_->rootFolder().isFileSystem());
    QAction *folder = addEntry(newMenu, "kezmenunewfolder", "文件夹");
    folder->setIcon(QIcon::fromTheme(QStringLiteral("folder-new")));
    connect(folder, &QAction::triggered, this,
            [this] { createNewItem(int(FileWork::NewKind::Folder)); });
    QAction *file = addEntry(newMenu, "kezmenunewfile", "空白文档");
    file->setIcon(QIcon::fromTheme(QStringLiteral("document-new")));
    connect(file, &QAction::triggered, this,
            [this] { createNewItem(int(FileWork::NewKind::EmptyFile)); });
    // A separator is added only when at least one template exists.
    const QList<QByteArray> templates = templateFiles();
    if (!templates.isEmpty())
        newMenu->addSeparator();
    for (const QByteArray &path : templates) {
        // The caption is the file name without its last extension: "Letter.odt" shows as "Letter",
        // and "a.b.c" as "a.b".
        QString caption = QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
        const int dot = int(caption.lastIndexOf('.'));
        if (dot > 0)
            caption.truncate(dot);
        QAction *entry = newMenu->addAction(caption);
        connect(entry, &QAction::triggered, this,
                [this, path] { createNewItem(int(FileWork::NewKind::FromTemplate), path); });
    }
}

// Returns an empty list when there is no templates folder.
QList<QByteArray> ListContextMenus::templateFiles() {
    const QByteArray folder = SpecialFolders::pathFor(ShellItem::rfTemplate);
    QList<QByteArray> files;
    if (folder.isEmpty())
        return files;
    // The templates folder and its entries may be links (a shared template set): followed.
    FolderReader reader(AT_FDCWD, folder.constData(), FolderReader::Link::Follow);
    FolderReader::Entry entry;
    while (reader.next(entry)) {
        // Names starting with a dot are skipped; these include "." and "..".
        if (entry.name.front() == '.')
            continue;
        // With flags 0, fstatat follows links, so a link to a regular file is listed under its own
        // name, while links to folders and broken links are left out.
        struct stat status {};
        if (fstatat(reader.fd(), entry.name.data(), &status, 0) == 0 && S_ISREG(status.st_mode))
            files.append(folder + '/' +
                         QByteArray(entry.name.data(), qsizetype(entry.name.size())));
    }
    // Sorted by raw bytes, so ASCII capitals come before lower case: "Zeta" comes before "alpha".
    std::sort(files.begin(), files.end());
    return files;
}

// Does nothing when the shown folder is not in the file system or there is no FileWork.
void ListContextMenus::createNewItem(int kind, const QByteArray &templatePath) {
    const ShellItem root = list_->rootFolder();
    if (!root.isFileSystem() || !commands_->work())
        return;
    const auto newKind = FileWork::NewKind(kind);
    // Only the requested name; the callback works with the path that FileWork reports as created.
    QByteArray name = newKind == FileWork::NewKind::Folder ? kNewFolderName
                      : newKind == FileWork::NewKind::EmptyFile
                          ? kNewFileName
                          : templatePath.mid(templatePath.lastIndexOf('/') + 1);
    // The callback may run after this object is gone; the QPointer turns it into a no-op then.
    QPointer<ListContextMenus> self(this);
    commands_->work()->create(newKind, root.nativePath(), name, templatePath,
                              [self](const QByteArray &created, const QString &error) {
                                  if (!self)
                                      return;
                                  // An empty created path means failure; a message is shown only
                                  // when an error text came with it.
                                  if (created.isEmpty()) {
                                      if (!error.isEmpty())
                                          self->commands_->parts().showMessage(error,
                                                                               UserMessage::Error);
                                      return;
                                  }
                                  // The list is re-read before the wait starts; beginWhenListed
                                  // opens the editor at once if the item is already listed and
                                  // otherwise waits for it.
                                  self->list_->rebuild();
                                  self->commands_->inPlaceRename()->beginWhenListed(created);
                              });
}

// Open, paste, paste as shortcut and terminal use the item captured here; the other entries call
// FileCommands slots that take no item.
QMenu *ListContextMenus::buildItemMenu(const ShellItem &item) {
    auto *menu = new QMenu(window_);
    menu->setObjectName(QStringLiteral("kezitemcontextmenu"));
    QAction *open = addEntry(menu, "kezitemopen", "打开");
    QFont bold = open->font();
    bold.setBold(true);
    open->setFont(bold);
    connect(open, &QAction::triggered, this, [this, item] { list_->openItem(item); });
    // 打开方式 is offered only for file-system items that are not folders.
    if (item.isFileSystem() && !item.isFolder())
        addOpenWithMenu(menu, item);
    menu->addSeparator();
    if (commands_->trashCommands()->showsTrash())
        addRestoreEntries(menu);
    connect(addEntry(menu, "kezitemcut", "剪切"), &QAction::triggered, commands_,
            &FileCommands::kezactcutExecute);
    connect(addEntry(menu, "kezitemcopy", "复制"), &QAction::triggered, commands_,
            &FileCommands::kezactcopyExecute);
    // The clipboard is checked once when the menu is built; both paste entries keep that state
    // even if the clipboard changes before the click.
    const bool files = FileClipboard::instance()->hasFiles();
    if (item.isFolder() && item.isFileSystem()) {
        QAction *paste = addEntry(menu, "kezitempaste", "粘贴");
        paste->setEnabled(files);
        connect(paste, &QAction::triggered, this,
                [this, item] { commands_->pasteFromClipboard(item); });
    }
    QAction *pasteLink = addEntry(menu, "kezitempasteaslink", "粘贴为快捷方式");
    pasteLink->setEnabled(files);
    // The target is the item only when it is a file-system folder; otherwise an empty ShellItem is
    // passed.
    connect(pasteLink, &QAction::triggered, this, [this, item] {
        commands_->pasteAsShortcut(item.isFolder() && item.isFileSystem() ? item : ShellItem());
    });
    menu->addSeparator();
    connect(addEntry(menu, "kezitemdelete", "删除"), &QAction::triggered, commands_,
            &FileCommands::kezactdelExecute);
    QAction *rename = addEntry(menu, "kezitemrename", "重命名");
    rename->setEnabled(item.canRename());
    connect(rename, &QAction::triggered, commands_, &FileCommands::beginRename);
    if (item.isFolder()) {
        menu->addSeparator();
        // Triggers the window's kezmenuaddtab1 action found by name; nothing happens if there is
        // none.
        connect(addEntry(menu, "kezitemaddtab", "添加到标签"), &QAction::triggered, this, [this] {
            if (auto *add = window_->findChild<QAction *>(QStringLiteral("kezmenuaddtab1")))
                add->trigger();
        });
        QAction *terminal = addEntry(menu, "kezitemterminal", "在终端中打开");
        terminal->setEnabled(item.isFileSystem());
        connect(terminal, &QAction::triggered, this,
                [this, item] { commands_->openTerminalIn(item); });
    }
    menu->addSeparator();
    connect(addEntry(menu, "keziteminfo", "属性"), &QAction::triggered, commands_,
            &FileCommands::kezactinfoExecute);
    return menu;
}

// Placed right after the open entries and before 剪切, and closed with a separator.
void ListContextMenus::addRestoreEntries(QMenu *menu) {
    TrashCommands *trash = commands_->trashCommands();
    connect(addEntry(menu, "kezitemrestore", "还原"), &QAction::triggered, trash,
            &TrashCommands::restoreSelected);
    connect(addEntry(menu, "kezitemrestoreto", "还原到…"), &QAction::triggered, trash,
            &TrashCommands::restoreSelectedTo);
    menu->addSeparator();
}

void ListContextMenus::addOpenWithMenu(QMenu *menu, const ShellItem &item) {
    QMenu *openWith = menu->addMenu(QStringLiteral("打开方式"));
    openWith->setObjectName(QStringLiteral("kezitemopenwith"));
    const QList<DesktopApps::App> apps = DesktopApps::forType(item.mimeTypeName());
    // The submenu stays in the menu but is disabled when no application handles the type.
    openWith->setEnabled(!apps.isEmpty());
    const QByteArray path = item.nativePath();
    for (const DesktopApps::App &app : apps) {
        QAction *entry = openWith->addAction(QIcon::fromTheme(app.iconName), app.name);
        connect(entry, &QAction::triggered, this,
                [id = app.id, path] { DesktopApps::launch(id, {path}); });
    }
}
