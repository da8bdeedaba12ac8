// Tests of the drive bar built from a prepared mount table, its renewal and its clicks.
#include "navigation/drivebar.h"

#include "navigation/navigationimages.h"
#include "navtestfolder.h"
#include "platform/shellitem.h"
#include "platform/volumesource.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// A mount table and a system tree (the block devices' removable flags) in a temporary folder.
struct DriveBarFixture {
    // `table` is initialised from `folder`, which is declared before it and is therefore already
    // built.
    NavTestFolder folder;
    QString table = QFile::decodeName(folder.path("mountinfo"));

    // This builds `sys/class/block/<device>/removable` for five devices: sdb1 and sdc1 are marked
    // "1", the others "0". `setSystemRoot` then makes `VolumeSource` read these files under the
    // temporary folder.
    DriveBarFixture() {
        for (const auto &[device, removable] :
             {std::pair{"sda1", "0"}, {"sdb1", "1"}, {"sdc1", "1"}, {"sdd1", "0"}, {"sr0", "0"}}) {
            folder.makeDir(QStringLiteral("sys/class/block/%1").arg(device));
            folder.makeFile(QStringLiteral("sys/class/block/%1/removable").arg(device), removable);
        }
        VolumeSource::setSystemRoot(QFile::decodeName(folder.path()));
    }
    // The system root is reset when the fixture ends, so that it no longer points into the
    // temporary folder.
    ~DriveBarFixture() { VolumeSource::setSystemRoot({}); }

    // Writes one mountinfo line per mount. The line is the mount id, parent 1, a device number
    // `8:<id>`, root "/" and then the given tail. The first line for `kRoot`, for example, is "20
    // 1 8:20 / / rw,relatime - ext4 /dev/sda1 rw".
    void writeTable(const QList<QByteArray> &mounts) {
        QByteArray text;
        int id = 20;
        for (const QByteArray &mount : mounts) {
            // Each line its own file system: a second mount of one device is a bind mount.
            text +=
                QByteArray::number(id) + " 1 8:" + QByteArray::number(id) + " / " + mount + "\n";
            ++id;
        }
        // A /proc line is always appended; the bar is expected to show no button for it.
        text += "99 1 0:5 / /proc rw - proc proc rw\n";
        folder.makeFile("mountinfo", text);
    }
};

// Each constant is a mountinfo tail after the root field: mount point, mount options, "-", file
// system type, source, super options.
const QByteArray kRoot = "/ rw,relatime - ext4 /dev/sda1 rw";
const QByteArray kCdrom = "/media/cd ro - iso9660 /dev/sr0 ro";
const QByteArray kShare = "/mnt/share rw - nfs4 server:/export rw";
const QByteArray kStick = "/media/stick rw - vfat /dev/sdb1 rw";
const QByteArray kCard = "/media/card rw - exfat /dev/sdc1 rw";

// Volume buttons carry their mount point as tooltip, and places carry their name, so this list
// shows the order of every button.
QStringList hintsOf(const DriveBar &bar) {
    QStringList hints;
    for (const QToolButton *button : bar.buttons()) {
        hints << button->toolTip();
    }
    return hints;
}

// Collects the image index of each button, in button order.
QList<int> imagesOf(const DriveBar &bar) {
    QList<int> images;
    for (const QToolButton *button : bar.buttons()) {
        images << DriveBar::imageIndexOf(button);
    }
    return images;
}

// After both build calls, removable volumes come first, then 桌面 and 我的电脑, then the other volumes,
// then 回收站: stick, desktop, computer, share, cd, root, trash. Every button must have a non-null
// icon.
TEST(DriveBar, OrderImagesAndCaptionsFromTheMountTable) {
    DriveBarFixture f;
    f.writeTable({kRoot, kCdrom, kShare, kStick});
    VolumeSource source(nullptr, f.table);
    DriveBar bar;
    bar.setVolumeSource(&source);
    bar.kezbuilddrivebar();
    bar.kezbuildremovable();

    EXPECT_EQ(hintsOf(bar), (QStringList{"/media/stick", "桌面", "我的电脑", "/mnt/share",
                                         "/media/cd", "/", "回收站"}));
    EXPECT_EQ(imagesOf(bar), (QList<int>{4, 0, 3, 7, 2, 1, 6}));
    const QList<QToolButton *> buttons = bar.buttons();
    EXPECT_EQ(buttons[1]->text(), "桌面");
    EXPECT_EQ(buttons[5]->text(), "本地磁盘 (/)"); // the volume's display name
    EXPECT_EQ(buttons[6]->text(), "回收站");
    for (const QToolButton *button : buttons)
        EXPECT_FALSE(button->icon().isNull()) << button->toolTip().toStdString();

    // Clearing removes every button, places included.
    bar.kezcleardrivebar();
    EXPECT_TRUE(bar.buttons().isEmpty());
}

// `reload()` re-reads the table, and the bar follows without any further build call. With both a
// card and a stick mounted, the card comes first. A fixed volume that appears later gets no
// button.
TEST(DriveBar, RemovableButtonsFollowTheMountTable) {
    DriveBarFixture f;
    f.writeTable({kRoot});
    VolumeSource source(nullptr, f.table);
    DriveBar bar;
    bar.setVolumeSource(&source);
    bar.kezbuilddrivebar();
    bar.kezbuildremovable();
    EXPECT_EQ(hintsOf(bar), (QStringList{"桌面", "我的电脑", "/", "回收站"}));

    f.writeTable({kRoot, kStick});
    source.reload();
    EXPECT_EQ(hintsOf(bar), (QStringList{"/media/stick", "桌面", "我的电脑", "/", "回收站"}));
    f.writeTable({kRoot, kStick, kCard});
    source.reload();
    EXPECT_EQ(hintsOf(bar),
              (QStringList{"/media/card", "/media/stick", "桌面", "我的电脑", "/", "回收站"}));
    f.writeTable({kRoot, kCard});
    source.reload();
    EXPECT_EQ(hintsOf(bar), (QStringList{"/media/card", "桌面", "我的电脑", "/", "回收站"}));
    // A fixed volume appearing later is not added: only the removable buttons are renewed.
    f.writeTable({kRoot, kCard, kShare});
    source.reload();
    EXPECT_EQ(hintsOf(bar), (QStringList{"/media/card", "桌面", "我的电脑", "/", "回收站"}));
}

TEST(DriveBar, ClicksAskForThePlaceOrThePath) {
    DriveBarFixture f;
    f.writeTable({kRoot, kStick});
    VolumeSource source(nullptr, f.table);
    DriveBar bar;
    bar.setVolumeSource(&source);
    bar.kezbuilddrivebar();
    bar.kezbuildremovable();
    // The bar is shown with room for all its buttons before they are clicked.
    bar.resize(900, 40);
    bar.show();
    // Places report a `ShellItem` root-folder id through `rootFolderRequested`, and volumes report
    // their mount point through `pathRequested`. With the order stick, desktop, computer, root,
    // trash, that gives three places and two paths, in that order.
    QSignalSpy places(&bar, &DriveBar::rootFolderRequested);
    QSignalSpy paths(&bar, &DriveBar::pathRequested);
    for (QToolButton *button : bar.buttons()) {
        QTest::mouseClick(button, Qt::LeftButton);
    }
    ASSERT_EQ(places.size(), 3);
    EXPECT_EQ(places[0][0].toInt(), ShellItem::rfDesktop);
    EXPECT_EQ(places[1][0].toInt(), ShellItem::rfDrives);
    EXPECT_EQ(places[2][0].toInt(), ShellItem::rfBitBucket);
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(paths[0][0].toByteArray(), QByteArray("/media/stick"));
    EXPECT_EQ(paths[1][0].toByteArray(), QByteArray("/"));
}

// Sets $HOME for one test: the user's mounts are those inside it.
struct HomeFolder {
    // `saved` is read in the member initialiser, before the constructor body replaces `HOME`; the
    // destructor puts the saved value back.
    QByteArray saved = qgetenv("HOME");
    explicit HomeFolder(const QByteArray &home) { qputenv("HOME", home); }
    ~HomeFolder() { qputenv("HOME", saved); }
};

// Each case is a mountinfo tail and the image its button should have. System mounts, /home itself,
// tmpfs under /tmp or /run/user, bind mounts (root other than "/") and a second mount of /dev/sda1
// stay hidden. Removable, optical, network, a tmpfs elsewhere, a mount inside $HOME and one with
// the `x-gvfs-show` option are shown.
TEST(DriveBar, ShowsWhatTheDesktopShowsWithAnImageForEachKind) {
    DriveBarFixture f;
    HomeFolder home("/home/ann");
    struct Case {
        const char *line; // mountinfo after the id and parent: device root mount-point ...
        int image;        // NavigationImages index, kNone: hidden
    };
    // A mount point with no button is looked up with this value as the default, so hidden cases
    // compare equal to it.
    const int hidden = NavigationImages::kNone;
    const Case cases[] = {
        {"8:1 / / rw - ext4 /dev/sda1 rw", NavigationImages::HardDisk},
        {"8:2 / /boot rw - ext4 /dev/sda2 rw", hidden},
        {"8:3 / /boot/efi rw - vfat /dev/sda3 rw", hidden},
        {"8:4 / /home rw - ext4 /dev/sda4 rw", hidden},
        {"0:40 / /tmp rw - tmpfs tmpfs rw", hidden},
        {"0:41 / /run/user/1000 rw - tmpfs tmpfs rw", hidden},
        {"0:42 / /dev/shm rw - tmpfs tmpfs rw", hidden},
        {"0:43 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw", hidden},
        {"7:0 / /snap/core/123 ro - squashfs /dev/loop0 ro", hidden},
        {"0:44 / /mnt/tools/env/v1/python ro - tmpfs unavailable ro", hidden},
        {"8:1 /srv/export /mnt/bound rw - ext4 /dev/sda1 rw", hidden},
        {"8:1 / /mnt/again rw - ext4 /dev/sda1 rw", hidden},
        {"0:45 / /proc rw - proc proc rw", hidden},
        {"8:17 / /run/media/ann/STICK rw - vfat /dev/sdb1 rw", NavigationImages::RemovableDrive},
        {"8:33 / /media/ann/card rw - exfat /dev/sdc1 rw", NavigationImages::RemovableDrive},
        {"11:0 / /media/cd ro - iso9660 /dev/sr0 ro", NavigationImages::OpticalDrive},
        {"0:50 / /mnt/share rw - nfs4 server:/export rw", NavigationImages::NetworkDrive},
        {"0:51 / /mnt/ram rw - tmpfs tmpfs rw", NavigationImages::RamDisk},
        {"8:49 / /home/ann/data rw - ext4 /dev/sdd1 rw", NavigationImages::HardDisk},
        {"8:50 / /opt/big rw - ext4 /dev/sde1 rw,x-gvfs-show", NavigationImages::HardDisk},
    };
    QByteArray text;
    int id = 20;
    for (const Case &c : cases)
        text += QByteArray::number(id++) + " 1 " + c.line + "\n";
    f.folder.makeFile("mountinfo", text);
    VolumeSource source(nullptr, f.table);
    DriveBar bar;
    bar.setVolumeSource(&source);
    bar.kezbuilddrivebar();
    bar.kezbuildremovable();

    // Maps the tooltip, which is the mount point, to the image index. Places have an empty root
    // path and are skipped.
    QMap<QString, int> shown;
    for (const QToolButton *button : bar.buttons()) {
        if (!DriveBar::rootPathOf(button).isEmpty()) {
            shown.insert(button->toolTip(), DriveBar::imageIndexOf(button));
            EXPECT_FALSE(button->icon().isNull()) << button->toolTip().toStdString();
        }
    }
    for (const Case &c : cases) {
        // The third space-separated field is the mount point: "8:2 / /boot rw ..." gives "/boot".
        const QString mountPoint = QString::fromUtf8(c.line).section(' ', 2, 2);
        SCOPED_TRACE(mountPoint.toStdString());
        EXPECT_EQ(shown.value(mountPoint, hidden), c.image);
    }
}

// Places have no menu. The root's menu has no unmount entry, a removable volume gets 弹出 and
// another volume gets 卸载. The open, new-tab and properties entries emit their signals with the
// mount point bytes.
TEST(DriveBar, VolumeMenuOpensShowsPropertiesAndUnmountsOthersThanTheRoot) {
    DriveBarFixture f;
    // A volume in the home folder that is not really mounted: its unmount fails.
    const QByteArray notMounted = f.folder.makeDir("home/vol");
    // `HOME` points at the fixture's "home" folder, so the volume inside it counts as one of the
    // user's mounts and gets a button.
    HomeFolder home(f.folder.path("home"));
    f.writeTable({kRoot, kStick, notMounted + " rw - ext4 /dev/sdd1 rw"});
    VolumeSource source(nullptr, f.table);
    DriveBar bar;
    bar.setVolumeSource(&source);
    bar.kezbuilddrivebar();
    bar.kezbuildremovable();
    // Finds a button by its root path; returns `nullptr` if no button has it.
    auto buttonOf = [&](const QByteArray &path) -> QToolButton * {
        for (QToolButton *button : bar.buttons())
            if (DriveBar::rootPathOf(button) == path)
                return button;
        return nullptr;
    };
    auto textsOf = [](QMenu *menu) {
        QStringList texts;
        for (const QAction *action : menu->actions())
            if (!action->isSeparator())
                texts << action->text();
        return texts;
    };
    // The cast gives both returns of the lambda the same type, `QAction *`.
    auto actionOf = [](QMenu *menu, const QString &text) {
        for (QAction *action : menu->actions())
            if (action->text() == text)
                return action;
        return static_cast<QAction *>(nullptr);
    };
    ASSERT_NE(buttonOf("/"), nullptr);
    ASSERT_NE(buttonOf("/media/stick"), nullptr);
    ASSERT_NE(buttonOf(notMounted), nullptr);
    // Button 1 is 桌面, because the removable stick comes first; `value()` would give `nullptr` for
    // an index out of range.
    EXPECT_EQ(bar.buttonMenu(bar.buttons().value(1)), nullptr); // 桌面: a place, no menu

    // The test owns each returned menu and deletes it at the end of the scope.
    std::unique_ptr<QMenu> rootMenu(bar.buttonMenu(buttonOf("/")));
    EXPECT_EQ(textsOf(rootMenu.get()), (QStringList{"打开", "在新标签中打开", "属性"}));
    std::unique_ptr<QMenu> stickMenu(bar.buttonMenu(buttonOf("/media/stick")));
    EXPECT_EQ(textsOf(stickMenu.get()), (QStringList{"打开", "在新标签中打开", "弹出", "属性"}));
    std::unique_ptr<QMenu> volumeMenu(bar.buttonMenu(buttonOf(notMounted)));
    EXPECT_EQ(textsOf(volumeMenu.get()), (QStringList{"打开", "在新标签中打开", "卸载", "属性"}));

    QSignalSpy opened(&bar, &DriveBar::pathRequested);
    QSignalSpy tabs(&bar, &DriveBar::openInNewTabRequested);
    QSignalSpy properties(&bar, &DriveBar::propertiesRequested);
    QSignalSpy messages(&bar, &DriveBar::messageRequested);
    actionOf(rootMenu.get(), "打开")->trigger();
    actionOf(stickMenu.get(), "在新标签中打开")->trigger();
    actionOf(volumeMenu.get(), "属性")->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toByteArray(), QByteArray("/"));
    ASSERT_EQ(tabs.size(), 1);
    EXPECT_EQ(tabs[0][0].toByteArray(), QByteArray("/media/stick"));
    ASSERT_EQ(properties.size(), 1);
    EXPECT_EQ(properties[0][0].toByteArray(), notMounted);

    // Unmounting a folder that is no mount point fails, and says so; the button stays.
    actionOf(volumeMenu.get(), "卸载")->trigger();
    // The unmount finishes later, so the test waits up to 60000 ms for its message.
    ASSERT_TRUE(waitFor([&] { return messages.size() == 1; }, 60000));
    EXPECT_TRUE(messages[0][0].toString().startsWith("无法卸载"))
        << messages[0][0].toString().toStdString();
    EXPECT_NE(buttonOf(notMounted), nullptr);
}

// Needs permission to mount a tmpfs and is skipped without it. A file held open inside the tmpfs
// keeps it busy, so the unmount must fail with a message containing 正忙. Only `kezbuilddrivebar` is
// called, and it is enough to find the tmpfs button inside `HOME`.
TEST(DriveBar, ABusyVolumeIsNotUnmountedAndTheMessageSaysWhy) {
    NavTestFolder folder;
    const QByteArray point = folder.makeDir("home/busy");
    if (mount("tmpfs", point.constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    // The open descriptor is what makes the volume busy.
    const int held = open((point + "/open.txt").constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    HomeFolder home(folder.path("home"));
    VolumeSource source;
    DriveBar bar;
    bar.setVolumeSource(&source);
    bar.kezbuilddrivebar();
    QToolButton *button = nullptr;
    for (QToolButton *b : bar.buttons())
        if (DriveBar::rootPathOf(b) == point)
            button = b;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(DriveBar::imageIndexOf(button), NavigationImages::RamDisk);
    QSignalSpy messages(&bar, &DriveBar::messageRequested);
    std::unique_ptr<QMenu> menu(bar.buttonMenu(button));
    for (QAction *action : menu->actions())
        if (action->text() == "卸载")
            action->trigger();
    // The result is kept and checked only after the descriptor is closed and the tmpfs is
    // detached. An early assertion failure would return before this clean-up and leave the mount
    // behind.
    const bool told = waitFor([&] { return messages.size() == 1; }, 60000);
    close(held);
    umount2(point.constData(), MNT_DETACH);
    ASSERT_TRUE(told);
    EXPECT_TRUE(messages[0][0].toString().contains("正忙"))
        << messages[0][0].toString().toStdString();
}

} // namespace
