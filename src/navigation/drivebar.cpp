// DriveBar: building, renewing and clicking the place and volume buttons.
#include "navigation/drivebar.h"

#include "navigation/flowlayout.h"
#include "navigation/navigationimages.h"
#include "platform/shellitem.h"
#include "platform/usermessage.h"
#include "platform/volumesource.h"
#include "platform/volumeunmount.h"

#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace {

// Dynamic property names stored on each button; imageIndexOf, rootPathOf and unmount read them
// back.
constexpr const char *kImageProperty = "kezImageIndex";
constexpr const char *kRootProperty = "kezRootPath";
constexpr const char *kDeviceProperty = "kezDevice";
// The bar's height with one row of buttons.
constexpr int kRowHeight = 23;

const QString kDesktop = QStringLiteral("桌面");
const QString kComputer = QStringLiteral("我的电脑");
const QString kTrash = QStringLiteral("回收站");

// A volume of unknown kind is shown as a hard disk.
int imageIndexFor(Volume::Kind kind) {
    switch (kind) {
    case Volume::Kind::Fixed:
        return NavigationImages::HardDisk;
    case Volume::Kind::Optical:
        return NavigationImages::OpticalDrive;
    case Volume::Kind::Removable:
        return NavigationImages::RemovableDrive;
    case Volume::Kind::Remote:
        return NavigationImages::NetworkDrive;
    case Volume::Kind::Ram:
        return NavigationImages::RamDisk;
    case Volume::Kind::Unknown:
        break;
    }
    return NavigationImages::HardDisk;
}

} // namespace

DriveBar::DriveBar(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("kezdrivebar"));
    m_layout = new FlowLayout(this);
    // Height-for-width lets the bar grow more rows when the flow layout wraps its buttons.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DriveBar::setVolumeSource(VolumeSource *source) {
    // Only the old source's connections to this bar are dropped, so switching sources does not
    // trigger a renewal twice.
    if (m_source) {
        disconnect(m_source, nullptr, this, nullptr);
    }
    m_source = source;
    if (source) {
        connect(source, &VolumeSource::changed, this, &DriveBar::kezdevicechange);
    }
}

void DriveBar::addButton(const QString &caption, const QString &hint, int imageIndex,
                         const QByteArray &rootPath, const QByteArray &device) {
    auto *button = new QToolButton(this);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(16, 16));
    button->setFixedHeight(kRowHeight);
    // kNone leaves the button without an icon, but the index is still stored below.
    if (imageIndex != NavigationImages::kNone) {
        button->setIcon(NavigationImages::icon(imageIndex));
    }
    button->setProperty(kImageProperty, imageIndex);
    button->setProperty(kRootProperty, rootPath);
    button->setProperty(kDeviceProperty, device);
    connect(button, &QToolButton::clicked, this, &DriveBar::kezdrivebuttonClick);
    // Only volume buttons get a menu; buttonMenu returns null for a place, and this lambda would
    // use that menu unchecked.
    if (!rootPath.isEmpty()) {
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this,
                [this, button](const QPoint &position) {
                    QMenu *menu = buttonMenu(button);
                    // The caller owns the menu, so it deletes itself once closed.
                    menu->setAttribute(Qt::WA_DeleteOnClose);
                    menu->popup(button->mapToGlobal(position));
                });
    }
    // Inserting at 0 puts the newest button leftmost, which reverses the build order on screen.
    m_layout->insertWidget(0, button);
    button->show();
    // Tells the parent that the height for the current width may have changed.
    updateGeometry();
}

void DriveBar::addVolumeButton(const Volume &volume) {
    // The tooltip is the mount point decoded as a file name.
    addButton(volume.displayName(), QFile::decodeName(volume.mountPoint),
              imageIndexFor(volume.kind), volume.mountPoint, volume.device);
}

void DriveBar::kezbuilddrivebar() {
    // Calling this again adds a second set of these buttons, since nothing here clears the old
    // ones.
    addButton(kTrash, kTrash, NavigationImages::Trash);
    if (m_source) {
        for (const Volume &volume : m_source->volumes()) {
            if (volume.kind != Volume::Kind::Removable) {
                addVolumeButton(volume);
            }
        }
    }
    addButton(kComputer, kComputer, NavigationImages::Computer);
    addButton(kDesktop, kDesktop, NavigationImages::Desktop);
}

void DriveBar::kezbuildremovable() {
    if (!m_source) {
        return;
    }
    for (const Volume &volume : m_source->volumes()) {
        // Added after the places, so they land left of 桌面.
        if (volume.kind == Volume::Kind::Removable) {
            addVolumeButton(volume);
        }
    }
}

void DriveBar::kezclearremovable() {
    const QList<QToolButton *> all = buttons();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        // Buttons are picked by image index alone, so this removes each button that carries the
        // removable image.
        if (imageIndexOf(*it) == NavigationImages::RemovableDrive) {
            delete *it; // the layout drops the item of a deleted widget
        }
    }
    updateGeometry();
}

void DriveBar::kezcleardrivebar() {
    const QList<QToolButton *> all = buttons();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        delete *it;
    }
    updateGeometry();
}

void DriveBar::kezdevicechange() {
    // All removable buttons are rebuilt from the current volume list; fixed-volume buttons are
    // kept even if their volume is gone.
    kezclearremovable();
    kezbuildremovable();
}

QList<QToolButton *> DriveBar::buttons() const {
    QList<QToolButton *> result;
    for (int i = 0; i < m_layout->count(); ++i) {
        // Layout items that are not tool buttons are skipped.
        if (auto *button = qobject_cast<QToolButton *>(m_layout->itemAt(i)->widget())) {
            result.append(button);
        }
    }
    return result;
}

int DriveBar::imageIndexOf(const QToolButton *button) {
    return button->property(kImageProperty).toInt();
}

QByteArray DriveBar::rootPathOf(const QToolButton *button) {
    return button->property(kRootProperty).toByteArray();
}

QMenu *DriveBar::buttonMenu(QToolButton *button) {
    const QByteArray path = rootPathOf(button);
    // Place buttons have no root path, so they get no menu.
    if (path.isEmpty())
        return nullptr;
    auto *menu = new QMenu(this);
    menu->addAction(QStringLiteral("打开"), this, [this, path] { emit pathRequested(path); });
    menu->addAction(QStringLiteral("在新标签中打开"), this,
                    [this, path] { emit openInNewTabRequested(path); });
    // The root file system is the system's own; every other shown volume is the user's.
    if (path != "/") {
        // Removable and optical volumes are ejected; every other kind is unmounted.
        const int image = imageIndexOf(button);
        const bool eject =
            image == NavigationImages::RemovableDrive || image == NavigationImages::OpticalDrive;
        // The button may be deleted while the menu is open, for instance by a removable renewal;
        // the action then does nothing.
        QPointer<QToolButton> target(button);
        menu->addSeparator();
        menu->addAction(eject ? QStringLiteral("弹出") : QStringLiteral("卸载"), this,
                        [this, target, eject] {
                            if (target)
                                unmount(target, eject);
                        });
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("属性"), this, [this, path] { emit propertiesRequested(path); });
    return menu;
}

void DriveBar::unmount(QToolButton *button, bool eject) {
    // The unmount finishes later, and by then a renewal may have deleted the button.
    QPointer<QToolButton> target(button);
    VolumeUnmount *job = VolumeUnmount::start(
        rootPathOf(button), button->property(kDeviceProperty).toByteArray(), eject, this);
    connect(job, &VolumeUnmount::finished, this, [this, target](bool ok, const QString &message) {
        if (!ok) {
            // On failure the button stays and the message is passed on as an error.
            emit messageRequested(message, UserMessage::Error);
            return;
        }
        // Removable buttons follow the mount table; a fixed volume's button goes by hand,
        // since the bar renews only removable ones.
        if (target && imageIndexOf(target) != NavigationImages::RemovableDrive) {
            delete target;
            updateGeometry();
        }
    });
}

void DriveBar::kezdrivebuttonClick() {
    // sender() is the clicked button; a call not coming from a tool button returns without a
    // request.
    const auto *button = qobject_cast<QToolButton *>(sender());
    if (!button) {
        return;
    }
    const QString caption = button->text();
    // Only place buttons lack a root path, so a volume labelled like a place still opens itself.
    if (!rootPathOf(button).isEmpty()) {
        emit pathRequested(rootPathOf(button));
    } else if (caption == kDesktop) {
        emit rootFolderRequested(ShellItem::rfDesktop);
    } else if (caption == kComputer) {
        emit rootFolderRequested(ShellItem::rfDrives);
    } else if (caption == kTrash) {
        emit rootFolderRequested(ShellItem::rfBitBucket);
    }
}

QSize DriveBar::sizeHint() const {
    // The width is the layout's preferred width, and the height is what that layout needs at the
    // bar's current width.
    return {m_layout->sizeHint().width(), heightForWidth(width())};
}

int DriveBar::heightForWidth(int width) const {
    // At least one row high, even with no buttons.
    return std::max(kRowHeight, m_layout->heightForWidth(width));
}
