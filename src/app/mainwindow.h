// Tkezmainf: the main window, its components, creation and shutdown sequences.
#pragma once

#include "app/balloon.h"
#include "core/atomicfile.h"
#include "platform/usermessage.h"

#include <QColor>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class ActionListUpdate;
class FileCommands;
class FileListEvents;
class FileOperations;
class FileListView;
class FileManagerService;
class FileWork;
class FolderSizer;
class ListViewMenu;
class QAction;
class QLabel;
class QMenu;
class QMessageBox;
class QSplitter;
class QStatusBar;
class QSystemTrayIcon;
class QTabWidget;
class QToolButton;
class SettingsFile;
class SkinManager;
class TabList;
class AddressBox;
class DriveBar;
class FolderHistory;
class FolderTree;
class FolderTreeModel;
class Navigator;
class TabRow;
class Tkezsearchform;
class VolumeSource;

// Section and key names of the settings file.
namespace settingskeys {
inline constexpr const char *kSettings = "设置";
inline constexpr const char *kTabs = "标签";
inline constexpr const char *kShowHidden = "显示隐藏文件";
inline constexpr const char *kFolderHandler = "是否设为默认管理器";
inline constexpr const char *kShowFolderTree = "显示文件夹树";
inline constexpr const char *kFolderTreeWidth = "文件夹树宽度";
inline constexpr const char *kViewCode = "浏览方式";
inline constexpr const char *kSkinName = "皮肤名称";
} // namespace settingskeys

// The main window. Owns every component (found by object name, e.g. findChild<QAction *>
// ("kezactback")), the settings file object and the tab list. The creation sequence runs in
// the constructor; the shutdown sequence runs on every close request and abandons the close
// when a write fails. Components owned by other parts of the program are reached through the
// small hook functions below (declared here, defined in mainwindow_filelisthooks.cpp and
// mainwindow_navhooks.cpp). User-interface thread only.
class Tkezmainf : public QMainWindow {
    Q_OBJECT
public:
    // `programDir` holds the program's files ("tabfile.kez", "kezmru.kez", "skin/"); empty
    // means the executable's folder, or $XDG_CONFIG_HOME/xingzhou/ when that is not writable.
    // `arguments` is the command line without the program name.
    explicit Tkezmainf(const QString &programDir = QString(),
                       const QStringList &arguments = QStringList(), QWidget *parent = nullptr);
    ~Tkezmainf() override;

    // Balloon message titled with the current caption; returns at once. infotype: the message kind.
    // `over`: the top-level window the message belongs to, when not this one.
    void kezshowmessage(const QString &msgtext, UserMessage::Kind infotype,
                        QWidget *over = nullptr);
    // Components report to the user through this: the window's balloon.
    UserMessageSink messageSink();
    const BalloonMessage &lastBalloon() const;

    // The program directory with its trailing separator.
    QString programDirectory() const { return programDir_; }
    // Alive from creation step 2 / 7 to shutdown step 9 / 8; null outside that span.
    SettingsFile *settingsFile() const { return settings_.get(); }
    TabList *tabList() const { return tabs_.get(); }
    SkinManager *skin() const { return skin_; }
    bool isXp() const { return isXp_; }

    // Runs the shutdown sequence; false when a write failed (the error has been shown).
    bool runShutdownSequence();
    // Closes the window for a new instance taking over: no question about running file
    // operations, which go on with their progress windows (finished() follows their end).
    // Returns whether the window closed (false when the shutdown sequence failed).
    bool closeForTakeover();
    // Shows a framework error (a failed settings write). Tests replace it to avoid a modal box.
    void setErrorReporter(std::function<void(const QString &)> reporter);

    // Status line text of kezstatubar.
    void setStatusText(const QString &text);
    QString statusText() const;

    // Shows or hides the folder-tree pane together with its splitter.
    void setFolderTreeVisible(bool visible);
    bool isFolderTreeVisible() const;
    // The tree pane's width in pixels, kept while the pane is hidden; a width outside what the
    // pane can take is brought within it.
    void setFolderTreeWidth(int width);
    int folderTreeWidth() const;

    // Copy, move, trash, delete, rename, create and undo with their windows; job ends with
    // skipped or failed items are told through kezshowmessage.
    FileOperations *fileOperations() const { return fileOps_; }

    // --- hooks of the file list (mainwindow_filelisthooks.cpp) ---
    FileListView *fileList() const { return list_; }
    FileCommands *fileCommands() const { return fileCommands_; }
    FolderSizer *folderSizer() const { return folderSizer_; }
    ListViewMenu *listViewMenu() const { return listViewMenu_; }
    void setListShowHidden(bool show);
    bool listShowsHidden() const;
    // Makes an existing folder the file list's root; false (nothing changes) otherwise.
    bool setListRootPath(const QString &path);
    QString listRootPath() const;
    void setListGroupHeaderColor(const QColor &color);
    // View codes 1..7; other codes change nothing.
    void setViewCode(int code);
    int viewCode() const;

    // --- hooks of navigation (mainwindow_navhooks.cpp) ---
    // Opens a path given from outside the views (the command line, a typed address): a
    // folder opens, a file opens its folder with the file selected once listed. False, with
    // a balloon and nothing changed, when there is nothing at the path.
    bool openGivenPath(const QByteArray &path);
    void setTreeShowHidden(bool show);
    void addTab(const QString &caption);
    QStringList tabCaptions() const;
    int driveBarButtonCount() const;
    void buildDriveBar();
    void buildRemovable();
    void clearDriveBar();
    void setAddressBoxColors(const QColor &background, const QColor &text);
    // Recent folders: load only when the file exists; save returns false when it cannot write.
    // Load returns what reading found (Read or Missing when usable).
    AtomicFile::Status loadMru(const QString &path);
    bool saveMru(const QString &path);
    // The navigation pieces (null until built; the navigator needs the file list).
    Navigator *navigator() const { return navigator_; }
    TabRow *tabRow() const { return tabRow_; }
    DriveBar *driveBar() const { return driveBar_; }
    AddressBox *addressBox() const { return addressBox_; }
    FolderTree *folderTree() const { return folderTree_; }

    // --- the search window (mainwindow_searchhooks.cpp) ---
    // The search button: restores the open search window, or creates one pre-filled from the
    // list's selection and shows it.
    void kezbtnsearchClick();
    // Transparency of the search window while it is open, following the main window's.
    void setSearchWindowTransparency(bool blend, int opacity);
    // Closes the search window (stopping its search) when there is one.
    void closeSearchWindow();

    // --- appearance, help and about (mainwindow_appearance.cpp) ---
    // Window opacity (0..255) of a transparency item's caption; -1 for "不透明" and for
    // numbers without a level.
    static int opacityForLevel(const QString &caption);
    // The open search window follows the transparency items: it passes itself when shown and
    // null when it closes. A window opened later starts opaque.
    void setSearchWindow(QWidget *window);
    bool searchWindowOpen() const { return !searchWindow_.isNull(); }
    // Whether minimising hides the window into the tray; by default whether the desktop has
    // a tray (without one a hidden window could not be brought back). Tests replace it.
    void setTrayAvailability(std::function<bool()> available);
    // A left click on the tray icon: shows a hidden window, hides a shown one; a minimised
    // window is restored and raised.
    void keztrayiconClick();

signals:
    // Emitted after the shutdown sequence completed and the window accepted its close.
    void closed();
    // Emitted once after closed(), when no file operation runs any more (at once when none
    // ran): the process may end. Running operations are not cancelled by a close unless the
    // user chose so in the question a close asks while they run.
    void finished();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Composition (mainwindow.cpp).
    void buildWindow();
    QWidget *createToolPanel();
    QWidget *createDriveBar();
    QWidget *createFilterPanel();
    QWidget *createFolderTreePane();
    QWidget *createTabArea();
    QWidget *createFileList();
    QWidget *createFileListWidget(); // mainwindow_filelisthooks.cpp
    void createFileCommands();       // mainwindow_filelisthooks.cpp
    void bindRestoreButton();        // mainwindow_filelisthooks.cpp
    void createDropTargets();        // mainwindow_filelisthooks.cpp
    void createStatusBar();
    void createNonVisualComponents();
    void createTrayIcon();
    void populateSkinMenu();

    // Appearance commands (mainwindow_appearance.cpp).
    void connectAppearanceCommands();
    void N01Click(QAction *sender);
    void kezmenuoptopClick(bool onTop);
    void kezmenushowextClick(bool shown);
    void kezmenuregmypcClick(bool registered);
    void keztrayiconMinimizeToTray(Qt::WindowStates restoreTo);
    void kezhelpClick();
    void kezmenuaboutClick();

    // Sequences (mainwindow_sequences.cpp).
    void runCreationSequence();
    void applyShowHidden(bool show);
    void openSavedTabs();
    void applyAddressBoxSkinColors();
    bool systemHidesExtensions() const;
    QByteArray commandLinePath() const;
    void reportError(const QString &text);
    QString refusalText(const QString &path, AtomicFile::Status status) const;
    // Close path (mainwindow_sequences.cpp).
    enum class RunningJobs { Continue, Cancel, Back };
    RunningJobs askAboutRunningJobs();
    void finishWhenJobsHaveEnded();
    // Navigation (mainwindow_navhooks.cpp): couples list, tree, address box and commands.
    void createNavigator();
    void connectAddressEditing();
    void prefillSearchWindow(Tkezsearchform *form);

    QString programDir_;
    QStringList arguments_;
    // Selects a file named from outside once its folder is listed (not on the bus).
    FileManagerService *itemShower_ = nullptr;
    std::unique_ptr<SettingsFile> settings_;
    std::unique_ptr<TabList> tabs_;
    // "kezmru.kez" existed but could not be read at start: it is left as it is at shutdown.
    bool mruRefused_ = false;
    SkinManager *skin_ = nullptr;
    Balloon *balloon_ = nullptr;
    FileOperations *fileOps_ = nullptr;
    QSystemTrayIcon *trayIcon_ = nullptr;
    QSplitter *splitter_ = nullptr;
    QTabWidget *pageControl_ = nullptr;
    QLabel *statusLabel_ = nullptr;
    bool isXp_ = false;
    std::function<void(const QString &)> errorReporter_;
    // A close asks about running file operations (not when a new instance takes over).
    bool askAboutJobsOnClose_ = true;
    int treeWidth_ = 0;         // the tree pane's width when last shown or set
    bool windowClosed_ = false; // the close was accepted; later close requests only confirm
    bool finishedEmitted_ = false;
    QPointer<QMessageBox> jobsQuestion_; // the question about running operations, while shown
    bool takenOverWhileAsking_ = false;
    std::function<bool()> trayAvailable_;
    QByteArray trayHiddenGeometry_; // the size, place and state before the tray hid the window
    bool toldNoKeepAbove_ = false;
    QPointer<QWidget> searchWindow_;
    FolderTreeModel *folderModel_ = nullptr;
    FolderTree *folderTree_ = nullptr;
    AddressBox *addressBox_ = nullptr;
    TabRow *tabRow_ = nullptr;
    DriveBar *driveBar_ = nullptr;
    VolumeSource *volumes_ = nullptr;
    Navigator *navigator_ = nullptr;
    FolderHistory *history_ = nullptr; // kezHistory and kezMRU

    FileListView *list_ = nullptr;
    FileListEvents *listEvents_ = nullptr;
    ListViewMenu *listViewMenu_ = nullptr;
    FileWork *fileWork_ = nullptr;
    FileCommands *fileCommands_ = nullptr;
    ActionListUpdate *actionUpdate_ = nullptr;
    FolderSizer *folderSizer_ = nullptr;
};

// The process-wide reference to the main window; set before its creation sequence runs.
Tkezmainf *mainWindow();
