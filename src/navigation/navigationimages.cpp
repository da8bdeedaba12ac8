// NavigationImages: theme icon names and fallbacks of the shared images.
#include "navigation/navigationimages.h"

#include "platform/shellitem.h"

#include <QApplication>
#include <QStyle>

// Entries are in Index order. Any number outside the table, kNone (-1) included, gives a null
// icon. The theme name is tried first, and the style's standard pixmap is used only when the theme
// has nothing by that name.
QIcon NavigationImages::icon(int index) {
    struct Image {
        const char *themeName;
        QStyle::StandardPixmap fallback;
    };
    static const Image images[] = {
        {"user-desktop", QStyle::SP_DesktopIcon},
        {"drive-harddisk", QStyle::SP_DriveHDIcon},
        {"drive-optical", QStyle::SP_DriveCDIcon},
        {"computer", QStyle::SP_ComputerIcon},
        {"drive-removable-media", QStyle::SP_DriveFDIcon},
        {"folder", QStyle::SP_DirIcon},
        {"user-trash", QStyle::SP_TrashIcon},
        {"folder-remote", QStyle::SP_DriveNetIcon},
        {"media-flash", QStyle::SP_DriveHDIcon},
    };
    if (index < 0 || index >= static_cast<int>(std::size(images))) {
        return {};
    }
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(images[index].themeName));
    if (!themed.isNull()) {
        return themed;
    }
    return QApplication::style()->standardIcon(images[index].fallback);
}

// Only desktop, computer and trash kinds have images of their own here. Every other item is a hard
// disk when it is a volume root and a folder otherwise, so the optical, removable, network and
// RAM-disk images never come from this method.
QIcon NavigationImages::iconOf(const ShellItem &item) {
    switch (item.kind()) {
    case ShellItem::Kind::Desktop:
        return icon(Desktop);
    case ShellItem::Kind::Computer:
        return icon(Computer);
    case ShellItem::Kind::Trash:
        return icon(Trash);
    default:
        return icon(item.isVolumeRoot() ? HardDisk : Folder);
    }
}
