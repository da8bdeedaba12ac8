// Navigator: the one current folder and the navigation commands of the main window.
#include "navigation/navigator.h"

#include "core/statusline.h"
#include "filelist/filelistview.h"
#include "navigation/addressbox.h"
#include "navigation/drivebar.h"
#include "navigation/folderhistory.h"
#include "navigation/foldertree.h"
#include "navigation/gesturefilter.h"
#include "navigation/specialcommands.h"
#include "navigation/tabrow.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QWidget>

namespace {

// The special-folder items that carry a root-folder number.
constexpr const char *kSpecialFolderItems[] = {"N17", "N10", "N13",      "N19", "N14", "N20",
                                               "N22", "N12", "Cookies1", "N15", "N16", "I1",
                                               "d1",  "d2",  "N18",      "S1",  "W1"};

} // namespace

Navigator::Navigator(const Parts &parts, QObject *parent) : QObject(parent), m_parts(parts) {
    m_history = parts.history ? parts.history : new FolderHistory(this);
    m_commands = new SpecialCommands(this);
    connectList();
    connectViews();
    connectCommands();
    connectMenus();
    // The folder the list shows already (set while it was made) is the first one recorded.
    if (m_parts.list->rootFolder().isValid()) {
        onListRootChanged(m_parts.list->rootFolder());
    }
}

template <typename T> T *Navigator::find(const char *name) const {
    return m_parts.window ? m_parts.window->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

// Virtual places always open; a file-system item opens only when it exists and is a folder, and
// anything else is dropped without a message. The list's setRootNamespace then emits rootChanged,
// and onListRootChanged moves the other views.
void Navigator::openFolder(const ShellItem &folder) {
    if (folder.isVirtual() || (folder.isFileSystem() && folder.exists() && folder.isFolder())) {
        m_parts.list->setRootNamespace(folder);
    }
}

// An empty path does nothing; any other path goes through openFolder, so a path to a file or to a
// missing folder is ignored there too.
void Navigator::browseTo(const QByteArray &path) {
    if (!path.isEmpty()) {
        openFolder(ShellItem::fromPath(path));
    }
}

// The list is the one required part: it is used here and elsewhere without a null check, while
// every other part may be missing. The key and mouse lambdas drop the modifiers and the position,
// which the handlers do not use. History requests go through openFolder, so back and next move the
// list like any other command.
void Navigator::connectList() {
    FileListView *list = m_parts.list;
    connect(list, &FileListView::rootChanged, this, &Navigator::onListRootChanged);
    connect(list, &FileListView::doubleClicked, this, &Navigator::kezlistview1DblClick);
    connect(list, &FileListView::keyPressed, this,
            [this](int key, Qt::KeyboardModifiers) { kezlistview1KeyAction(key); });
    connect(list, &FileListView::mouseReleased, this,
            [this](Qt::MouseButton button, const QPoint &) { kezlistview1MouseUp(button); });
    connect(m_history, &FolderHistory::openRequested, this, &Navigator::openFolder);
    connect(m_history, &FolderHistory::historyCleared, this, &Navigator::updateHistoryButtons);
}

void Navigator::connectViews() {
    if (m_parts.tree) {
        connect(m_parts.tree, &FolderTree::folderActivated, this, &Navigator::openFolder);
    }
    if (m_parts.address) {
        connect(m_parts.address, &AddressBox::folderChosen, this, &Navigator::openFolder);
    }
    if (m_parts.drives) {
        // Drive bar root-folder requests go straight to the list by number and skip openFolder's
        // existence checks; path requests take the checked route through browseTo.
        connect(m_parts.drives, &DriveBar::rootFolderRequested, m_parts.list,
                &FileListView::setRootFolder);
        connect(m_parts.drives, &DriveBar::pathRequested, this, &Navigator::browseTo);
        if (m_parts.tabs)
            connect(m_parts.drives, &DriveBar::openInNewTabRequested, m_parts.tabs,
                    &TabRow::openInNewTab);
        if (m_parts.showMessage)
            connect(m_parts.drives, &DriveBar::messageRequested, this,
                    [this](const QString &text, int kind) {
                        m_parts.showMessage(text, static_cast<UserMessage::Kind>(kind));
                    });
    }
    if (m_parts.tabs) {
        TabRow::Host host;
        // Each selected item gives its folder flag, its native path (or its parsing name as UTF-8
        // when it is not in the file system) and a caption. The caption is the part of the trash
        // original path after the last '/'. For example, "/home/u/docs" gives "docs". For an item
        // with no original path, lastIndexOf gives -1, mid(0) of an empty array stays empty, and
        // so the caption is empty.
        host.selectedItems = [this] {
            QList<TabRow::Candidate> candidates;
            for (const ShellItem &item : m_parts.list->selectedItems()) {
                // A trashed folder's tab is captioned with the name it was deleted with.
                const QByteArray original = item.trashOriginalPath();
                candidates.append(
                    {item.isFolder(),
                     item.isFileSystem() ? item.nativePath() : item.parsingName().toUtf8(),
                     original.mid(original.lastIndexOf('/') + 1)});
            }
            return candidates;
        };
        host.browseTo = [this](const QByteArray &path) { browseTo(path); };
        host.currentFolderPath = [this] { return m_parts.list->rootFolder().nativePath(); };
        host.showMessage = m_parts.showMessage;
        host.applySort = [this](int column, Qt::SortOrder order) {
            m_parts.list->sortBy(column, order);
        };
        m_parts.tabs->setHost(host);
        // Every sort change in the list is stored on the current tab, so the tab can give it back
        // later through applySort.
        connect(m_parts.list, &FileListView::sortChanged, m_parts.tabs, &TabRow::setCurrentTabSort);
    }
    if (m_parts.panel) {
        // The filter is parented to the panel, so it lives as long as the panel does.
        m_gestures = new GestureFilter(m_parts.panel);
        connect(m_gestures, &GestureFilter::gestureRecognized, this, &Navigator::kezPanelGesture);
        connect(m_gestures, &GestureFilter::panelDoubleClicked, this, &Navigator::kezPanelDblClick);
    }
    // The special commands reach the list only through this host. firstSelected gives an invalid
    // ShellItem when nothing is selected, which shortcutFolder then turns into an empty folder.
    SpecialCommands::Host host;
    host.setRootFolder = [this](int number) { m_parts.list->setRootFolder(number); };
    host.browseTo = [this](const QByteArray &path) { browseTo(path); };
    host.firstSelected = [this] {
        const QList<ShellItem> selected = m_parts.list->selectedItems();
        return selected.isEmpty() ? ShellItem() : selected.first();
    };
    host.showMessage = m_parts.showMessage;
    host.dialogParent = [this] { return m_parts.window; };
    m_commands->setHost(host);
}

void Navigator::connectCommands() {
    // An action that is absent from the window is skipped; the handler may be a member pointer or
    // a lambda, since connect takes either.
    auto bind = [this](const char *name, auto handler) {
        if (auto *action = find<QAction>(name)) {
            connect(action, &QAction::triggered, this, handler);
        }
    };
    bind("kezactback", &Navigator::kezactbackExecute);
    bind("kezactnext", &Navigator::kezactnextExecute);
    bind("kezactup", &Navigator::kezactupExecute);
    bind("kezactrefresh", &Navigator::kezactrefreshExecute);
    bind("kezmenunext", [this] { page(PagingCommand::NextPage); });
    bind("kezmenupre", [this] { page(PagingCommand::PreviousPage); });
    // The item named "bottom" is captioned 最顶端 (Home) and "top" 最底端 (End): the names are
    // kept as they are, the captions say what each does.
    bind("kezmenubottom", [this] { page(PagingCommand::ToTop); });
    bind("kezmenutop", [this] { page(PagingCommand::ToBottom); });
    if (m_parts.tabs) {
        bind("kezmenuaddtab1", [this] { m_parts.tabs->kezmenuaddtab1Click(); });
    }
    bind("N26", [this] { m_commands->N26Click(); });
    bind("kezmenulink", [this] { m_commands->kezmenulinkClick(); });
    bind("N23", [this] { m_commands->N23Click(); });
    bind("N24", [this] { m_commands->N24Click(); });
    bind("N25", [this] { m_commands->N25Click(); });
    bind("kezMapToDrive", [this] { m_commands->kezMapToDriveClick(); });
    bind("kezUnMapDrive", [this] { m_commands->kezUnMapDriveClick(); });
    // Each special-folder item passes itself, so N10Click can read the folder number from that
    // item's own properties.
    for (const char *name : kSpecialFolderItems) {
        if (auto *item = find<QAction>(name)) {
            connect(item, &QAction::triggered, this, [this, item] { m_commands->N10Click(item); });
        }
    }
}

void Navigator::connectMenus() {
    // The history menus are filled from the history each time they are about to open, so they
    // never show stale entries.
    if (auto *menu = find<QMenu>("kezhistorybackpm")) {
        connect(menu, &QMenu::aboutToShow, this,
                [this, menu] { m_history->kezhistorybackpmPopup(menu); });
    }
    if (auto *menu = find<QMenu>("kezhistorynextpm")) {
        connect(menu, &QMenu::aboutToShow, this,
                [this, menu] { m_history->kezhistorynextpmPopup(menu); });
    }
    if (auto *menu = find<QMenu>("kezmenuMRU")) {
        // The panel shows this menu only when it has items, so it is kept filled, and filled
        // again after each of its commands.
        connect(menu, &QMenu::triggered, this, [this] {
            // The refill is queued to the event loop, so it runs after the menu has finished
            // handling the triggered action, not from inside that signal.
            QMetaObject::invokeMethod(this, &Navigator::refillRecentMenu, Qt::QueuedConnection);
        });
    }
}

void Navigator::refillRecentMenu() {
    if (auto *menu = find<QMenu>("kezmenuMRU")) {
        m_history->kezmenuMRUPopup(menu);
    }
}

// The order matters: the address box and the tree follow first, then the history records the
// folder. kezcomboboxPathChange runs last, so the back and next states it sets already count this
// folder.
void Navigator::onListRootChanged(const ShellItem &folder) {
    if (m_parts.address) {
        m_parts.address->setCurrentFolder(folder);
    }
    if (m_parts.tree) {
        m_parts.tree->setCurrentFolder(folder);
    }
    m_history->record(folder);
    refillRecentMenu();
    kezcomboboxPathChange(folder);
}

// The status line shows the list's item count with zero items selected, because a new folder
// starts with no selection.
void Navigator::kezcomboboxPathChange(const ShellItem &folder) {
    if (m_parts.setStatusText) {
        m_parts.setStatusText(
            QString::fromStdString(xz::statusLineText(m_parts.list->itemCount(), 0)));
    }
    // Up is disabled only at the desktop. The state is read from the list's current root, not from
    // the argument.
    setEnabled("kezbtnup", m_parts.list->rootFolder().kind() != ShellItem::Kind::Desktop);
    updateHistoryButtons();
    // For a volume root this text replaces the one that setCurrentFolder put in the box a moment
    // earlier in onListRootChanged.
    if (m_parts.address && folder.isFileSystem() && folder.isVolumeRoot()) {
        m_parts.address->setDisplayText(AddressBox::volumeRootText(folder));
    }
    emit pathChanged(folder);
}

void Navigator::refreshFreeSpace() {
    const ShellItem folder = m_parts.list->rootFolder();
    if (m_parts.address && folder.isFileSystem() && folder.isVolumeRoot()) {
        m_parts.address->setDisplayText(AddressBox::volumeRootText(folder));
    }
}

void Navigator::updateHistoryButtons() {
    setEnabled("kezbtnback", m_history->hasBackItems());
    setEnabled("kezbtnnext", m_history->hasNextItems());
}

void Navigator::setEnabled(const char *buttonName, bool enabled) {
    if (auto *button = find<QAbstractButton>(buttonName)) {
        button->setEnabled(enabled);
    }
}

void Navigator::kezactbackExecute() {
    m_history->back();
}

void Navigator::kezactnextExecute() {
    m_history->next();
}

void Navigator::kezactupExecute() {
    // The list moves itself up one level, and its rootChanged then updates the other views and the
    // history.
    m_parts.list->browseToPrevLevel();
}

void Navigator::kezactrefreshExecute() {
    m_parts.list->rebuild();
}

// Gestures and double clicks run the actions, which work even while a button looks disabled.
void Navigator::pressButton(const char *actionName) {
    if (auto *action = find<QAction>(actionName)) {
        action->trigger();
    }
}

// Menu items run only while enabled, as a click on them would.
void Navigator::clickMenuItem(const char *name) {
    // A disabled menu item is skipped, the same as a missing one.
    if (auto *item = find<QAction>(name); item && item->isEnabled()) {
        item->trigger();
    }
}

// A number that matches no Gesture value hits no case and does nothing. The paging gestures go
// through the menu items, so they respect each item's enabled state.
void Navigator::kezPanelGesture(int gestureId) {
    switch (static_cast<Gesture>(gestureId)) {
    case Gesture::Left:
        pressButton("kezactback");
        break;
    case Gesture::Right:
        pressButton("kezactnext");
        break;
    case Gesture::Up:
        clickMenuItem("kezmenupre");
        break;
    case Gesture::Down:
        clickMenuItem("kezmenunext");
        break;
    case Gesture::UpDown:
        clickMenuItem("kezmenubottom"); // to the top
        break;
    case Gesture::DownUp:
        clickMenuItem("kezmenutop"); // to the bottom
        break;
    case Gesture::Check:
        pressButton("kezactup");
        break;
    case Gesture::None:
        break;
    }
}

void Navigator::kezPanelDblClick() {
    pressButton("kezactup");
}

// A double click with nothing selected, for example on empty space in the list, goes up one level.
void Navigator::kezlistview1DblClick() {
    if (m_parts.list->selectedCount() == 0) {
        pressButton("kezactup");
    }
}

// The keys map to the same menu items as the paging gestures; Home uses the item named "bottom",
// which scrolls to the top.
void Navigator::kezlistview1KeyAction(int key) {
    switch (key) {
    case Qt::Key_PageUp:
        clickMenuItem("kezmenupre");
        break;
    case Qt::Key_PageDown:
        clickMenuItem("kezmenunext");
        break;
    case Qt::Key_Home:
        clickMenuItem("kezmenubottom");
        break;
    case Qt::Key_End:
        clickMenuItem("kezmenutop");
        break;
    default:
        break;
    }
}

void Navigator::kezlistview1MouseUp(Qt::MouseButton button) {
    if (button == Qt::MiddleButton) {
        // A middle click opens the selection in a new tab only while that menu item exists and is
        // enabled.
        clickMenuItem("kezmenuaddtab1");
    }
}

// The list's scroll position and heights are passed to PagingArithmetic. When it gives no target,
// the list is left as it is and the result is false.
bool Navigator::page(PagingCommand command) {
    FileListView *list = m_parts.list;
    ScrollState state;
    state.offset = list->offsetY();
    state.viewportHeight = list->clientHeight();
    state.contentHeight = list->viewHeight();
    // The list's viewport lies below its column header, so its client height already leaves
    // the header out and the header adds nothing to the largest offset.
    state.headerHeight = 0;
    // The first item's height is filled in only when the list has items; an empty list keeps the
    // ScrollState default.
    if (list->itemCount() > 0) {
        state.firstItemHeight = list->firstItemHeight();
    }
    const std::optional<int> target = PagingArithmetic::targetOffset(command, state);
    if (!target) {
        return false;
    }
    list->setOffsetY(*target);
    return true;
}
