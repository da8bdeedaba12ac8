// Tkezmainf: window appearance commands (transparency, always on top, extension setting,
// tray icon and minimising to it), the default-folder-opener option, and the 关于 menu's
// help text and about box.
#include "app/mainwindow.h"

#include "app/aboutbox.h"
#include "app/windowabilities.h"
#include "app/windowtranslucency.h"
#include "core/kezstr.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistview.h"
#include "platform/extensionsetting.h"
#include "platform/folderhandler.h"
#include "searchui/searchform.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace {

struct Level {
    int percent;
    int opacity;
};

// Transparency percent -> window opacity; 90 % is 150, deliberately not 160.
constexpr Level kLevels[] = {{10, 240}, {20, 230}, {30, 220}, {40, 210}, {50, 200},
                             {60, 190}, {70, 180}, {80, 170}, {90, 150}};

constexpr const char *kLevelItems[] = {"N01", "N11", "N21", "N31", "N41",
                                       "N51", "N61", "N71", "N81", "N91"};

void setBlend(QWidget *window, bool on, int opacity) {
    if (!on)
        WindowTranslucency::attach(window)->setOpacity(1.0);
    else if (opacity >= 0)
        WindowTranslucency::attach(window)->setOpacity(opacity / 255.0);
}

} // namespace

int Tkezmainf::opacityForLevel(const QString &caption) {
    bool ok = false;
    const int percent = caption.toInt(&ok);
    if (!ok)
        return -1;
    for (const Level &level : kLevels)
        if (level.percent == percent)
            return level.opacity;
    return -1;
}

void Tkezmainf::connectAppearanceCommands() {
    for (const char *name : kLevelItems) {
        QAction *item = findChild<QAction *>(name);
        connect(item, &QAction::triggered, this, [this, item] { N01Click(item); });
    }
    connect(findChild<QAction *>("kezmenuoptop"), &QAction::triggered, this,
            &Tkezmainf::kezmenuoptopClick);
    connect(findChild<QAction *>("kezmenushowext"), &QAction::triggered, this,
            &Tkezmainf::kezmenushowextClick);
    connect(findChild<QAction *>("kezmenuregmypc"), &QAction::triggered, this,
            &Tkezmainf::kezmenuregmypcClick);
    connect(findChild<QAction *>("kezhelp"), &QAction::triggered, this, &Tkezmainf::kezhelpClick);
    connect(findChild<QAction *>("kezmenuabout"), &QAction::triggered, this,
            &Tkezmainf::kezmenuaboutClick);
    trayAvailable_ = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
}

// The level comes from the caption, so the captions must stay as they are.
void Tkezmainf::N01Click(QAction *sender) {
    const bool blend = sender->text() != QStringLiteral("不透明");
    const int opacity = blend ? opacityForLevel(sender->text()) : -1;
    setBlend(this, blend, opacity);
    if (SearchWindowOpen && kezsearchform)
        setSearchWindowTransparency(blend, opacity);
    else if (searchWindow_)
        setBlend(searchWindow_, blend, opacity);
    sender->setChecked(true);
}

void Tkezmainf::setSearchWindow(QWidget *window) {
    searchWindow_ = window;
}

void Tkezmainf::setTrayAvailability(std::function<bool()> available) {
    trayAvailable_ = std::move(available);
}

// The item's check has already flipped: `onTop` is the state asked for. Where the platform
// keeps no window above the others, the item stays unchecked and the user is told once.
void Tkezmainf::kezmenuoptopClick(bool onTop) {
    if (onTop && !WindowAbilities::current().keepsAbove) {
        if (auto *item = findChild<QAction *>("kezmenuoptop"))
            item->setChecked(false);
        if (!toldNoKeepAbove_)
            kezshowmessage(QString::fromUtf8(kezstr(KezStr::OnTopUnsupported)), UserMessage::Info);
        toldNoKeepAbove_ = true;
        return;
    }
    const bool visible = isVisible();
    // Changing the flags re-creates the native window, hidden; it comes back where it was.
    const QByteArray geometry = saveGeometry();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    restoreGeometry(geometry);
    if (visible)
        show();
    const QString title = QString::fromUtf8(kezstr(KezStr::AppTitle));
    setWindowTitle(onTop ? title + QString::fromUtf8(kezstr(KezStr::OnTopSuffix)) : title);
}

// The desktop setting changes and the list shows its names anew at once (the tree and the
// address box show folders, whose names keep their extensions). A write that fails is not
// reported; the check has flipped and the list follows it all the same.
void Tkezmainf::kezmenushowextClick(bool shown) {
    ExtensionSetting::setHidesExtensions(!shown);
    ShellItem::setHideExtensions(!shown);
    list_->model()->refreshNames();
}

// The result is not looked at: the check keeps its new state either way, nothing is shown.
void Tkezmainf::kezmenuregmypcClick(bool registered) {
    const FolderHandler handler;
    if (registered)
        handler.registerHandler(QStringLiteral("星舟文件工坊"),
                                QStringLiteral("用星舟文件工坊打开"),
                                QCoreApplication::applicationFilePath());
    else
        handler.unregisterHandler();
}

// Hiding gives up the native window; the shown one gets the size, place and state back.
void Tkezmainf::keztrayiconClick() {
    const bool minimized = isMinimized();
    if (isVisible()) {
        trayHiddenGeometry_ = saveGeometry();
        hide();
    } else {
        if (!trayHiddenGeometry_.isEmpty())
            restoreGeometry(trayHiddenGeometry_);
        show();
    }
    if (minimized) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        raise();
        activateWindow();
    }
}

// Minimising with a tray hides the window and its task-bar entry instead; the tray click
// later shows it in the state it had before.
void Tkezmainf::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || !trayAvailable_ ||
        !trayAvailable_())
        return;
    const Qt::WindowStates before =
        static_cast<QWindowStateChangeEvent *>(event)->oldState() & ~Qt::WindowMinimized;
    // The state cannot be changed back from inside its own change notification.
    QTimer::singleShot(0, this, [this, before] {
        // The state may have changed again meanwhile (a restore, or several notices of one
        // minimise); only a window still minimised goes to the tray, once.
        if (isMinimized() && isVisible() && trayAvailable_ && trayAvailable_())
            keztrayiconMinimizeToTray(before);
    });
}

void Tkezmainf::keztrayiconMinimizeToTray(Qt::WindowStates restoreTo) {
    setWindowState(restoreTo);
    keztrayiconClick();
    hide();
}

void Tkezmainf::kezhelpClick() {
    QString text = QString::fromUtf8(kezstr(KezStr::HelpText));
    text.replace('\r', '\n'); // the message box breaks lines at LF only
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
    box.setObjectName("kezhelpbox");
    box.exec();
}

// Each use opens another box, owned by the application so it may outlive nothing but itself.
void Tkezmainf::kezmenuaboutClick() {
    auto *box = new Tkezaboutf;
    box->showCentredOn(this);
}
