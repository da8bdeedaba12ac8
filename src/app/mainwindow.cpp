// Tkezmainf: composition of the main window from its components.
#include "app/mainwindow.h"
#include "app/windowtranslucency.h"

#include "app/mainmenu.h"
#include "app/skinmanager.h"
#include "core/kezstr.h"
#include "core/settingsfile.h"
#include "core/tablist.h"
#include "filelist/filterbox.h"
#include "filelist/propertiesdialog.h"
#include "fileopsui/fileoperations.h"
#include "navigation/addressbox.h"
#include "navigation/drivebar.h"
#include "navigation/folderhistory.h"
#include "navigation/foldertree.h"
#include "navigation/foldertreemodel.h"
#include "navigation/tabrow.h"
#include "platform/iconprovider.h"
#include "platform/programfolder.h"
#include "platform/volumesource.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Set by the constructor and cleared by the destructor only while it still points at that window.
Tkezmainf *g_mainWindow = nullptr;

// Sizes of the window definition, in pixels.
constexpr QSize kClientSize(1250, 744);
constexpr int kToolPanelHeight = 81;
// 79 plus the panel row's 1-pixel top and bottom margins gives the panel's 81.
constexpr int kToolButtonHeight = 79;
constexpr int kHistoryButtonWidth = 72;
constexpr int kToolButtonWidth = 55;
constexpr int kDriveBarHeight = 23;
constexpr int kFilterPanelHeight = 24;
constexpr int kFilterBoxWidth = 88;
constexpr int kTreePaneWidth = 221;
// The widest tree pane a saved width may ask for; a damaged settings file cannot push the list
// off the window.
constexpr int kMaxTreePaneWidth = 1600;
constexpr int kStatusBarHeight = 19;
constexpr int kFontPixelHeight = 11;

// One action of kezActionList: its object name and Chinese caption.
struct ActionDef {
    const char *name;
    const char *caption;
};

// The action list kezActionList, in the window definition's order.
constexpr ActionDef kActions[] = {
    {"kezactback", "后退"},
    {"kezactnext", "前进"},
    {"kezactdel", "删除"},
    {"kezactrename", "重命名"},
    {"kezactcut", "剪切"},
    {"kezactcopy", "复制"},
    {"kezactpaste", "粘贴"},
    {"kezactinfo", "属性"},
    {"kezactrefresh", "刷新"},
    {"kezactup", "向上"},
    {"kezactpasteaslink", "粘贴为快捷方式"},
};

// One tool button: object name, tooltip, the action its click triggers, theme icon names and a
// style icon when the theme has none.
struct ButtonDef {
    const char *name;
    const char *tip;
    const char *action; // action of the same stem, "" for own handlers
    const char *icon;   // theme icon names, the first one the theme has is used ("a|b")
    QStyle::StandardPixmap fallback;
};

// Tool buttons of kezPanel, left to right.
const ButtonDef kButtons[] = {
    {"kezbtnback", "后退", "kezactback", "go-previous", QStyle::SP_ArrowBack},
    {"kezbtnnext", "前进", "kezactnext", "go-next", QStyle::SP_ArrowForward},
    {"kezbtnup", "向上", "kezactup", "go-up", QStyle::SP_FileDialogToParent},
    {"kezbtnrefresh", "刷新", "kezactrefresh", "view-refresh", QStyle::SP_BrowserReload},
    {"kezbtndel", "删除", "kezactdel", "edit-delete", QStyle::SP_TrashIcon},
    {"kezbtnrestore", "还原", "", "edit-undo", QStyle::SP_DialogResetButton}, // 回收站 only
    {"kezbtnrename", "重命名", "kezactrename", "edit-rename|insert-text",
     QStyle::SP_FileDialogDetailedView},
    {"kezbtncut", "剪切", "kezactcut", "edit-cut", QStyle::SP_DialogDiscardButton},
    {"kezbtncopy", "复制", "kezactcopy", "edit-copy", QStyle::SP_FileIcon},
    {"kezbtnpasteaslink", "粘贴为快捷方式", "kezactpasteaslink", "insert-link",
     QStyle::SP_FileLinkIcon},
    {"kezbtnpaste", "粘贴", "kezactpaste", "edit-paste", QStyle::SP_DialogSaveButton},
    {"kezbtninfo", "属性", "kezactinfo", "document-properties", QStyle::SP_FileDialogInfoView},
    {"kezbtnsearch", "搜索", "", "system-search", QStyle::SP_FileDialogContentsView},
    {"kezbtnsearchsys", "系统搜索", "", "edit-find", QStyle::SP_FileDialogContentsView},
};

// "edit-rename|insert-text" tries edit-rename, then insert-text, then the style's standard icon.
QIcon themedIcon(const char *names, QStyle::StandardPixmap fallback) {
    for (const QString &name : QString::fromLatin1(names).split('|')) {
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon;
    }
    return QApplication::style()->standardIcon(fallback);
}

// An empty widget that only carries an object name.
QWidget *placeholder(const char *name, QWidget *parent) {
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    return w;
}

} // namespace

// Null before the window is built and after it is destroyed.
Tkezmainf *mainWindow() {
    return g_mainWindow;
}

// The program folder always ends with '/', so "/opt/x" becomes "/opt/x/".
Tkezmainf::Tkezmainf(const QString &programDir, const QStringList &arguments, QWidget *parent)
    : QMainWindow(parent), arguments_(arguments) {
    QString dir = programDir.isEmpty() ? ProgramFolder::locate() : programDir;
    if (!dir.endsWith('/'))
        dir += '/';
    programDir_ = dir;
    // Set before buildWindow, so the components built there can reach the window through
    // mainWindow().
    g_mainWindow = this;
    buildWindow();
    runCreationSequence();
    // Comes last: it needs the skin menu from MainMenu::build and skin_ from
    // createNonVisualComponents.
    populateSkinMenu();
}

// fileOps_ is a child of the window; deleting it here runs before QObject deletes the remaining
// children and removes it from their list.
Tkezmainf::~Tkezmainf() {
    // Jobs stop (cancelled, data whole) before the windows they report to go away.
    delete fileOps_;
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
}

void Tkezmainf::buildWindow() {
    setObjectName("kezmainf");
    WindowTranslucency::attach(this);
    setWindowTitle(QStringLiteral("星舟文件工坊"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(kFontPixelHeight);
    setFont(font);
    // The tool buttons take the icon theme's icons: a theme must be set before they are made.
    IconProvider::ensureIconTheme();
    // Builds the menus whose actions findChild looks up further down, among them
    // kezmenushowfoldertree, kezmenushowhide and kezskinmenu.
    MainMenu::build(this);
    fileOps_ = new FileOperations(this, fileops::TrashBin(), this);
    // The sink calls kezshowmessage only when a message arrives; it does not touch the balloon
    // now.
    fileOps_->setMessageSink(messageSink());
    // The address box and the folder tree built below share this model.
    folderModel_ = new FolderTreeModel(this);
    history_ = new FolderHistory(this);

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(createToolPanel());
    column->addWidget(createDriveBar());
    column->addWidget(createFilterPanel());

    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    splitter_ = new QSplitter(Qt::Horizontal, central);
    splitter_->setObjectName("kezbodysplitter");
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(createFolderTreePane());
    splitter_->addWidget(createTabArea());
    // Width gained or lost by the window goes to the list side; the tree keeps its width.
    splitter_->setStretchFactor(1, 1);
    splitter_->handle(1)->setObjectName("kezSplitter");
    // The splitter has no width yet, so setFolderTreeWidth counts with the 1250-pixel client
    // width: sizes 221 and 1029.
    setFolderTreeWidth(kTreePaneWidth);
    // The user's drag of the handle is the width kept in the settings.
    connect(splitter_, &QSplitter::splitterMoved, this,
            [this] { treeWidth_ = pageControl_->width(); });
    body->addWidget(splitter_, 1);
    auto *rightSplitter = placeholder("sSplitter2", central);
    rightSplitter->hide();
    body->addWidget(rightSplitter);
    column->addLayout(body, 1);
    setCentralWidget(central);

    createStatusBar();
    createNonVisualComponents();
    createTrayIcon();
    // The window is not shown yet, so this hides the tree without overwriting treeWidth_ with an
    // unlaid-out width.
    setFolderTreeVisible(false);
    connect(findChild<QAction *>("kezmenushowfoldertree"), &QAction::toggled, this,
            &Tkezmainf::setFolderTreeVisible);
    connect(findChild<QAction *>("kezmenushowhide"), &QAction::toggled, this,
            &Tkezmainf::applyShowHidden);
    connectAppearanceCommands();
    createNavigator();
    createFileCommands();

    // The client size excludes the menu bar, so its height is added: 744 plus the menu bar's hint.
    resize(kClientSize.width(), kClientSize.height() + menuBar()->sizeHint().height());
    // Centred on the primary screen's available area.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QWidget *Tkezmainf::createToolPanel() {
    auto *panel = new QWidget(this);
    panel->setObjectName("kezPanel");
    panel->setFixedHeight(kToolPanelHeight);
    // Right-clicking the panel opens the MRU menu, but only when it has entries.
    panel->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *mruMenu = new QMenu(panel);
    mruMenu->setObjectName("kezmenuMRU");
    connect(panel, &QWidget::customContextMenuRequested, mruMenu,
            [panel, mruMenu](const QPoint &pos) {
                if (!mruMenu->isEmpty())
                    mruMenu->popup(panel->mapToGlobal(pos));
            });

    // The actions are children of kezActionList; adding them to the window as well lets their
    // shortcuts work while it is active.
    auto *actionList = new QObject(this);
    actionList->setObjectName("kezActionList");
    for (const ActionDef &def : kActions) {
        auto *action = new QAction(QString::fromUtf8(def.caption), actionList);
        action->setObjectName(def.name);
        addAction(action);
    }

    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 1, 0, 1);
    row->setSpacing(0);
    for (const ButtonDef &def : kButtons) {
        auto *button = new QToolButton(panel);
        button->setObjectName(def.name);
        button->setToolTip(QString::fromUtf8(def.tip));
        button->setIcon(themedIcon(def.icon, def.fallback));
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        // Back and Next are 72 pixels wide instead of 55 and carry a history menu; with
        // MenuButtonPopup a click goes back or forward and the arrow opens the menu.
        const bool history =
            QByteArray(def.name) == "kezbtnback" || QByteArray(def.name) == "kezbtnnext";
        button->setFixedSize(history ? kHistoryButtonWidth : kToolButtonWidth, kToolButtonHeight);
        if (history) {
            auto *menu = new QMenu(button);
            menu->setObjectName(QByteArray(def.name) == "kezbtnback" ? "kezhistorybackpm"
                                                                     : "kezhistorynextpm");
            button->setMenu(menu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        // Buttons with an empty action name (restore, search, system search) get no connection
        // here.
        if (*def.action) {
            QAction *action = findChild<QAction *>(def.action);
            connect(button, &QToolButton::clicked, action, &QAction::trigger);
        }
        row->addWidget(button);
    }
    findChild<QToolButton *>("kezbtnsearchsys")->hide();
    connect(findChild<QToolButton *>("kezbtnsearch"), &QToolButton::clicked, this,
            &Tkezmainf::kezbtnsearchClick);
    row->addStretch(1);
    return panel;
}

QWidget *Tkezmainf::createDriveBar() {
    // The drive bar reads its volumes from this source, so it is made first.
    volumes_ = new VolumeSource(this);
    driveBar_ = new DriveBar(this);
    driveBar_->setMinimumHeight(kDriveBarHeight);
    driveBar_->setVolumeSource(volumes_);
    // A volume's properties show its usage: the item is the volume's root.
    connect(driveBar_, &DriveBar::propertiesRequested, this, [this](const QByteArray &path) {
        Volume volume;
        // Only a path that is a volume's own mount point opens the volume's item; any other path
        // opens as a plain item.
        const ShellItem item =
            VolumeSource::volumeOf(volumes_->volumes(), path, &volume) && volume.mountPoint == path
                ? volume.item()
                : ShellItem::fromPath(path);
        PropertiesDialog::open(item, this);
    });
    return driveBar_;
}

QWidget *Tkezmainf::createFilterPanel() {
    auto *panel = new QWidget(this);
    panel->setObjectName("kezpanel1");
    panel->setFixedHeight(kFilterPanelHeight);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *label = new QLabel(QStringLiteral("  文件过滤："), panel);
    label->setObjectName("kezfilterlabel");
    row->addWidget(label);
    auto *filter = new FilterBox(panel);
    filter->setFixedWidth(kFilterBoxWidth);
    row->addWidget(filter);
    addressBox_ = new AddressBox(folderModel_, panel);
    row->addWidget(addressBox_, 1);
    return panel;
}

QWidget *Tkezmainf::createFolderTreePane() {
    pageControl_ = new QTabWidget(this);
    pageControl_->setObjectName("kezpagecontrol");
    auto *page = new QWidget(pageControl_);
    page->setObjectName("kezpgtree");
    auto *fill = new QVBoxLayout(page);
    fill->setContentsMargins(0, 0, 0, 0);
    folderTree_ = new FolderTree(folderModel_, page);
    folderTree_->setObjectName("keztree");
    fill->addWidget(folderTree_);
    pageControl_->addTab(page, QStringLiteral("文件夹树"));
    // Half the default width, 110 pixels; it is also the lower bound of setFolderTreeWidth's
    // clamp.
    pageControl_->setMinimumWidth(kTreePaneWidth / 2);
    return pageControl_;
}

QWidget *Tkezmainf::createTabArea() {
    auto *area = new QWidget(this);
    area->setObjectName("keztabarea");
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    tabRow_ = new TabRow(area);
    tabRow_->setContentWidget(createFileList());
    column->addWidget(tabRow_, 1);
    return area;
}

QWidget *Tkezmainf::createFileList() {
    return createFileListWidget();
}

void Tkezmainf::createStatusBar() {
    auto *bar = new QStatusBar(this);
    bar->setObjectName("kezstatubar");
    bar->setFixedHeight(kStatusBarHeight);
    bar->setSizeGripEnabled(false);
    statusLabel_ = new QLabel(bar);
    statusLabel_->setObjectName("kezstatutext");
    bar->addWidget(statusLabel_, 1);
    setStatusBar(bar);
}

void Tkezmainf::createNonVisualComponents() {
    skin_ = new SkinManager(this);
    // After each skin change the address box takes the skin's colours again.
    connect(skin_, &SkinManager::afterChange, this, &Tkezmainf::applyAddressBoxSkinColors);
}

void Tkezmainf::createTrayIcon() {
    trayIcon_ = new QSystemTrayIcon(this);
    trayIcon_->setObjectName("keztrayicon");
    auto *menu = new QMenu(this);
    menu->setObjectName("kezpmtrayhint");
    QAction *exit = menu->addAction(QStringLiteral("退出"));
    exit->setObjectName("N8");
    // Exit from the tray menu goes through closeEvent like any other close.
    connect(exit, &QAction::triggered, this, &QWidget::close);
    trayIcon_->setContextMenu(menu);
    connect(trayIcon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only a plain click opens the window; a double click or the context request does
                // not.
                if (reason == QSystemTrayIcon::Trigger)
                    keztrayiconClick();
            });
    balloon_ = new Balloon(this, trayIcon_, this);
}

// The skins the skin component knows, the current one checked; choosing one selects it. The
// list is read again each time the menu opens, so skin files added meanwhile show up.
void Tkezmainf::populateSkinMenu() {
    auto *menu = findChild<QMenu *>("kezskinmenu");
    // The property marks the connection as made, so the menu is connected once while this runs at
    // start and at each opening.
    if (!menu->property("xzFollows").toBool()) {
        menu->setProperty("xzFollows", true);
        connect(menu, &QMenu::aboutToShow, this, &Tkezmainf::populateSkinMenu);
    }
    // Old groups are deleted first: clear removes the actions, but the groups are the menu's
    // children and would pile up at each opening.
    qDeleteAll(menu->findChildren<QActionGroup *>(Qt::FindDirectChildrenOnly));
    menu->clear();
    auto *group = new QActionGroup(menu);
    for (const QString &name : skin_->availableSkins()) {
        QAction *action = menu->addAction(name);
        action->setCheckable(true);
        action->setChecked(name == skin_->skinName());
        group->addAction(action);
        // name is captured by value; the loop variable is gone when the action triggers.
        connect(action, &QAction::triggered, skin_, [this, name] { skin_->setSkinName(name); });
    }
}

void Tkezmainf::kezshowmessage(const QString &msgtext, UserMessage::Kind infotype, QWidget *over) {
    // Each message carries the window title of the moment it is shown.
    balloon_->show(windowTitle(), msgtext, infotype, over);
}

UserMessageSink Tkezmainf::messageSink() {
    // Messages from this sink have no `over` window, so the pop-up sits inside the main window.
    return [this](const QString &text, UserMessage::Kind kind) { kezshowmessage(text, kind); };
}

const BalloonMessage &Tkezmainf::lastBalloon() const {
    return balloon_->lastMessage();
}

void Tkezmainf::setStatusText(const QString &text) {
    statusLabel_->setText(text);
}

QString Tkezmainf::statusText() const {
    return statusLabel_->text();
}

void Tkezmainf::setFolderTreeVisible(bool visible) {
    // The width is kept only when a visible tree is hidden; hiding one already hidden keeps the
    // remembered width.
    if (!visible && pageControl_->isVisible())
        treeWidth_ = pageControl_->width();
    pageControl_->setVisible(visible);
    if (visible)
        setFolderTreeWidth(treeWidth_);
}

void Tkezmainf::setFolderTreeWidth(int width) {
    // A saved 5000 becomes 1600 and a 50 becomes 110.
    treeWidth_ = std::clamp(width, pageControl_->minimumWidth(), kMaxTreePaneWidth);
    const int total = std::max(splitter_->width(), kClientSize.width());
    // The list side keeps at least one pixel, even when the tree takes nearly all of the width.
    splitter_->setSizes({treeWidth_, std::max(total - treeWidth_, 1)});
}

int Tkezmainf::folderTreeWidth() const {
    // While visible, the real width; while hidden, the one remembered.
    return pageControl_->isVisible() ? pageControl_->width() : treeWidth_;
}

bool Tkezmainf::isFolderTreeVisible() const {
    // isHidden is false for a tree that was not hidden explicitly, even before the window is
    // shown, where isVisible would be false.
    return !pageControl_->isHidden();
}

void Tkezmainf::setErrorReporter(std::function<void(const QString &)> reporter) {
    errorReporter_ = std::move(reporter);
}

void Tkezmainf::closeEvent(QCloseEvent *event) {
    if (windowClosed_) { // a takeover of a process that still finishes its file operations
        event->accept();
        return;
    }
    RunningJobs jobs = RunningJobs::Continue;
    // The question comes only when asking is enabled and jobs are running; otherwise jobs
    // continue.
    if (askAboutJobsOnClose_ && fileOps_->runningJobs() > 0)
        jobs = askAboutRunningJobs();
    // Choosing to go back, or a shutdown sequence that refuses, leaves the window open and nothing
    // saved.
    if (jobs == RunningJobs::Back || !runShutdownSequence()) {
        event->ignore();
        return;
    }
    closeSearchWindow();
    event->accept();
    // Set after the accept, so a later closeEvent, as in a takeover, is accepted at once.
    windowClosed_ = true;
    // A tray click would show a window whose state is already saved.
    trayIcon_->hide();
    // Cancel stops every job; otherwise running jobs keep their progress windows, released from
    // this window.
    if (jobs == RunningJobs::Cancel)
        fileOps_->cancelAll();
    else if (fileOps_->runningJobs() > 0)
        fileOps_->releaseWindows(); // they outlive this window
    // main answers closed by giving up the D-Bus name, so the next instance can take it.
    emit closed();
    // The process does not quit here; its end is left to finishWhenJobsHaveEnded, so released jobs
    // can finish first.
    finishWhenJobsHaveEnded();
}
