// Tkezmainf: the creation sequence that restores the saved state and the shutdown sequence
// that saves it, step by step in their fixed order.
#include "app/mainwindow.h"

#include "app/filemanagerservice.h"

#include "app/appicon.h"
#include "app/skinmanager.h"
#include "core/kezstr.h"
#include "core/settingsfile.h"
#include "core/tablist.h"
#include "filelist/filelistview.h"
#include "fileopsui/fileoperations.h"
#include "navigation/tabrow.h"
#include "platform/extensionsetting.h"
#include "platform/programfolder.h"
#include "platform/shellitem.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QSysInfo>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

using namespace settingskeys;

namespace {

std::string native(const QString &path) {
    return QFile::encodeName(path).toStdString();
}
QString fromUtf8(const std::string &s) {
    return QString::fromStdString(s);
}

bool isUsable(AtomicFile::Status status) {
    return status == AtomicFile::Status::Read || status == AtomicFile::Status::Missing;
}

// The highest hue offset; a start picks one of 1..kHueRange so every start gets its own tint.
constexpr int kHueRange = 360;

} // namespace

void Tkezmainf::runCreationSequence() {
    using std::string;
    const QString appTitle = QString::fromUtf8(kezstr(KezStr::AppTitle));
    // 1. Extensions shown exactly when the system does not hide them; names follow the
    // setting for the whole run.
    const bool hideExtensions = systemHidesExtensions();
    ShellItem::setHideExtensions(hideExtensions);
    findChild<QAction *>("kezmenushowext")->setChecked(!hideExtensions);
    // 2. A settings file that exists but cannot be read completely is kept as it is for the
    // whole run: the window starts with the defaults and the close never rewrites it, so the
    // program can always be closed and taken over.
    settings_ = std::make_unique<SettingsFile>(native(programDir_ + "tabfile.kez"));
    settings_->removeStaleTemporaries();
    QStringList refusals;
    if (const AtomicFile::Status status = settings_->check(); !isUsable(status)) {
        settings_->refuse();
        refusals << refusalText(programDir_ + "tabfile.kez", status);
    }
    // 3, 4.
    // The titles carry the name themselves: a display name would be appended by the
    // platform to every title that does not end with it (the always-on-top title would
    // name the program twice, each dialog's title would grow past its narrow window).
    QGuiApplication::setApplicationDisplayName(QString());
    setWindowTitle(appTitle);
    // 5, 6. The tool-tip's line break is a single CR.
    trayIcon_->setIcon(QApplication::windowIcon().isNull() ? applicationIcon()
                                                           : QApplication::windowIcon());
    trayIcon_->setToolTip(appTitle + '\r' + QString::fromUtf8(kezstr(KezStr::TrayCredit)));
    trayIcon_->show();
    // 7, 8.
    tabs_ = std::make_unique<TabList>();
    for (const string &line : settings_->readSection(kTabs))
        tabs_->add(line);
    // 9.
    const bool showHidden = settings_->readBool(kSettings, kShowHidden, true);
    findChild<QAction *>("kezmenushowhide")->setChecked(showHidden);
    applyShowHidden(showHidden);
    // 10.
    findChild<QAction *>("kezmenuregmypc")
        ->setChecked(settings_->readBool(kSettings, kFolderHandler, false));
    // 11.
    const bool showTree = settings_->readBool(kSettings, kShowFolderTree, false);
    findChild<QAction *>("kezmenushowfoldertree")->setChecked(showTree);
    setFolderTreeWidth(settings_->readInteger(kSettings, kFolderTreeWidth, folderTreeWidth()));
    setFolderTreeVisible(showTree);
    // 12.
    openSavedTabs();
    // 13. Taken from the skin of the window definition, before the saved skin is selected.
    setListGroupHeaderColor(skin_->activeEditFontColor());
    // 14.
    setViewCode(settings_->readInteger(kSettings, kViewCode, 6));
    // 15.
    isXp_ = QSysInfo::prettyProductName().contains(QLatin1String("XP"));
    // 16.
    if (driveBarButtonCount() == 0) {
        buildDriveBar();
        buildRemovable();
    }
    // 17, 18. An unknown skin name leaves the built-in skin.
    skin_->setSkinDirectory(programDir_ + "/skin");
    QStringList shippedSkins = ProgramFolder::skinFolders(programDir_);
    shippedSkins.removeFirst(); // the skin directory itself
    skin_->setSharedSkinFolders(shippedSkins);
    skin_->setSkinName(
        fromUtf8(settings_->readString(kSettings, kSkinName, kezstr(KezStr::BuiltInSkin))));
    // 19.
    skin_->setHueOffset(static_cast<int>(QRandomGenerator::global()->bounded(kHueRange)) + 1);
    // 20.
    applyAddressBoxSkinColors();
    // 21.
    const QString mruPath = programDir_ + "kezmru.kez";
    AtomicFile::removeStaleTemporaries(native(mruPath));
    if (QFileInfo::exists(mruPath) || QFileInfo(mruPath).isSymLink()) {
        if (const AtomicFile::Status status = loadMru(mruPath); !isUsable(status)) {
            mruRefused_ = true;
            refusals << refusalText(mruPath, status);
        }
    }
    // A read that failed after the check gave defaults that must not be written back.
    if (!settings_->isRefused() && settings_->hadReadFailure()) {
        settings_->refuse();
        refusals.prepend(refusalText(programDir_ + "tabfile.kez", AtomicFile::Status::ReadError));
    }
    // Shown once the message loop runs, so the balloon appears over the shown window.
    if (!refusals.isEmpty())
        QTimer::singleShot(0, this, [this, text = refusals.join('\n')] {
            kezshowmessage(text, UserMessage::Error);
        });
    // 22. The desktop hands folders to any file manager it starts, so the argument counts
    // whether or not this one is the folder handler; a path that does not exist leaves the
    // saved tabs' folder, with a balloon once the window shows.
    if (!arguments_.isEmpty()) {
        const QByteArray path = commandLinePath();
        const ShellItem item = path.isEmpty() ? ShellItem() : ShellItem::fromPath(path);
        if (item.isFolder())
            list_->setRootNamespace(item);
        else // a file is selected once its folder is listed, a balloon needs the window shown
            QTimer::singleShot(0, this, [this, path] { openGivenPath(path); });
    }
}

bool Tkezmainf::runShutdownSequence() {
    if (!settings_) // already shut down
        return true;
    auto checked = [this](const char *name) { return findChild<QAction *>(name)->isChecked(); };
    try {
        // A file refused at start is left as it is (creation step 2).
        const bool keepSettings = settings_->isRefused();
        if (!keepSettings) {
            settings_->writeBool(kSettings, kShowHidden, checked("kezmenushowhide")); // 1
            settings_->writeBool(kSettings, kShowFolderTree,
                                 checked("kezmenushowfoldertree"));                        // 2
            settings_->writeString(kSettings, kSkinName, skin_->skinName().toStdString()); // 3
        }
        const QString mruPath = programDir_ + "kezmru.kez"; // 4
        if (!mruRefused_ && !saveMru(mruPath))
            throw SettingsWriteError(native(mruPath));
        if (!keepSettings) {
            settings_->writeInteger(kSettings, kViewCode, viewCode());                  // 5
            settings_->writeBool(kSettings, kFolderHandler, checked("kezmenuregmypc")); // 6
            settings_->writeInteger(kSettings, kFolderTreeWidth, folderTreeWidth());
        }
    } catch (const SettingsWriteError &error) {
        // The close is abandoned: nothing after the failing step runs, the window stays usable.
        reportError(QFile::decodeName(error.what()));
        return false;
    }
    clearDriveBar();   // 7
    tabs_.reset();     // 8
    settings_.reset(); // 9
    tabRow_->setStorage(nullptr, nullptr);
    return true;
}

bool Tkezmainf::closeForTakeover() {
    if (jobsQuestion_) {
        // A close is waiting for the user's answer (a nested close would return at once,
        // with nothing saved): save now and end the question the way a takeover always
        // ends, with the operations going on; the waiting close then completes.
        if (!runShutdownSequence())
            return false;
        takenOverWhileAsking_ = true;
        jobsQuestion_->reject();
        return true;
    }
    askAboutJobsOnClose_ = false;
    const bool closedNow = close();
    askAboutJobsOnClose_ = true;
    return closedNow;
}

// Asked only while file operations run: a close lets them finish unless the user says
// otherwise, since the windows they report to (progress, questions) outlive the main window.
Tkezmainf::RunningJobs Tkezmainf::askAboutRunningJobs() {
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    QStringLiteral("仍有 %1 个文件操作正在进行。关闭窗口后它们会继续完成。")
                        .arg(fileOps_->runningJobs()),
                    QMessageBox::NoButton, this);
    box.setObjectName("kezjobsonclose");
    QPushButton *finish = box.addButton(QStringLiteral("继续完成"), QMessageBox::AcceptRole);
    QPushButton *cancel =
        box.addButton(QStringLiteral("取消这些操作"), QMessageBox::DestructiveRole);
    QPushButton *back = box.addButton(QStringLiteral("返回"), QMessageBox::RejectRole);
    finish->setObjectName("kezjobsfinish");
    cancel->setObjectName("kezjobscancel");
    back->setObjectName("kezjobsback");
    box.setDefaultButton(finish);
    box.setEscapeButton(back);
    takenOverWhileAsking_ = false;
    jobsQuestion_ = &box;
    box.exec();
    jobsQuestion_ = nullptr;
    if (takenOverWhileAsking_ || box.clickedButton() == finish)
        return RunningJobs::Continue;
    if (box.clickedButton() == cancel)
        return RunningJobs::Cancel;
    return RunningJobs::Back;
}

void Tkezmainf::finishWhenJobsHaveEnded() {
    auto finishIfIdle = [this] {
        if (finishedEmitted_ || fileOps_->runningJobs() > 0)
            return;
        finishedEmitted_ = true;
        emit finished();
    };
    connect(fileOps_, &FileOperations::jobFinished, this, finishIfIdle);
    finishIfIdle();
}

// The balloon text naming a state file that is left untouched this run, and why.
QString Tkezmainf::refusalText(const QString &path, AtomicFile::Status status) const {
    KezStr reason = KezStr::FileReadError;
    if (status == AtomicFile::Status::NotRegular)
        reason = KezStr::FileNotRegular;
    else if (status == AtomicFile::Status::TooLarge)
        reason = KezStr::FileTooLarge;
    return QString::asprintf(kezstr(KezStr::StateFileRefused), path.toUtf8().constData(),
                             kezstr(reason));
}

void Tkezmainf::reportError(const QString &text) {
    if (errorReporter_) {
        errorReporter_(text);
        return;
    }
    QMessageBox::critical(this, windowTitle(), text);
}

void Tkezmainf::applyShowHidden(bool show) {
    setListShowHidden(show);
    setTreeShowHidden(show);
}

void Tkezmainf::openSavedTabs() {
    tabRow_->setStorage(settings_.get(), tabs_.get());
    // The first tab's folder opens by its bytes: a name in a legacy encoding has no text form
    // that leads back to it.
    const QByteArray first = tabRow_->restoreTabs();
    if (first.isEmpty())
        return;
    if (const ShellItem folder = ShellItem::fromPath(first); folder.isFolder())
        list_->setRootNamespace(folder);
}

void Tkezmainf::applyAddressBoxSkinColors() {
    setAddressBoxColors(skin_->activeEditColor(), skin_->activeEditFontColor());
}

// The desktop's own "hide extensions" choice; a missing or unreadable file means shown.
bool Tkezmainf::systemHidesExtensions() const {
    return ExtensionSetting::hidesExtensions();
}

// The path named by the last argument: a path (relative to the working folder), or a file://
// URL whose percent-encoded bytes are kept. Empty for another kind of URL or one holding a NUL.
QByteArray Tkezmainf::commandLinePath() const {
    const QString last = arguments_.last();
    if (last.isEmpty())
        return {};
    const QByteArray path = FileManagerService::nativePathOf(
        last.contains(QLatin1String("://")) ? last : QDir::current().absoluteFilePath(last));
    return path.contains('\0') ? QByteArray() : ShellItem::cleanPath(path);
}
