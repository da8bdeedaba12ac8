// Tkezsearchform: the search window "查找": criteria pages, folder tree, engine and hits.
#pragma once

#include "platform/shellitem.h"
#include "platform/usermessage.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class CheckableFolderModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTreeView;
class SearchHitBuffer;
class SearchResultView;
class TFindFile;

// The search window. The user ticks folders in the tree (or types them into the path box),
// states names, path filters, times, sizes and attributes, and presses 搜索: the controls
// become the criteria of the engine `kezsearchfile`, which runs on its worker thread (or on
// this thread when 使用线程搜索 is off) and whose hits fill the result list.
//
// Threads: everything here runs on the user-interface thread except the engine's folder and
// hit events, which go into a SearchHitBuffer; the window takes them in batches, at once for
// the first ones and then at most every kApplyIntervalMs, so one queued wake-up is in flight
// however fast hits come. The finish handler takes what is left before it counts, so the
// summary's counts are the engine's. Closing the window during a search tells the engine to
// stop and hides the window at once; it closes for good when the engine's finish arrives.
//
// The window deletes itself when closed. Only one exists at a time (`SearchWindowOpen`,
// `kezsearchform`); the main window creates it through kezbtnsearchClick.
class Tkezsearchform : public QWidget {
    Q_OBJECT
public:
    // Hits waiting on the buffer are shown at most this long after the previous batch: often
    // enough to look live, seldom enough that a million rows cost few layout passes.
    static constexpr int kApplyIntervalMs = 40;
    // In caller's-thread mode pending events are processed once per folder or hit, but no
    // more often than this (each pass costs a trip through the event dispatcher).
    static constexpr int kCallerThreadPumpMs = 15;

    explicit Tkezsearchform(QWidget *parent = nullptr);
    ~Tkezsearchform() override;

    // Balloon messages (kezshowmessage of the main window): text and icon kind.
    void setMessageSink(UserMessageSink sink) { messageSink_ = std::move(sink); }
    // Sets the window's opacity (0..1) where the window's own opacity would not show.
    using OpacitySetter = std::function<void(double opacity)>;
    void setOpacitySetter(OpacitySetter setter) { opacitySetter_ = std::move(setter); }
    // Errors of the framework and the engine (an invalid number in a size box). Default: a
    // message box.
    void setErrorReporter(std::function<void(const QString &)> reporter);
    // Where a folder opened from the result list is shown (the main window's list), with the
    // native name of the item to select there (empty for none).
    using FolderOpener = std::function<void(const ShellItem &folder, const QByteArray &name)>;
    void setFolderOpener(FolderOpener opener);

    // Pre-fills the window from the main list's selection: ticks `paths` in the tree, scrolls
    // the tree to `selectedPath` with the other branches collapsed, puts the joined paths into
    // the path box. Errors leave the window partly filled.
    void prefill(const QList<QByteArray> &paths, const QByteArray &selectedPath);

    // Transparency that follows the main window's command.
    void setAlphaBlend(bool on);
    void setAlphaBlendValue(int opacity); // 0..255
    bool alphaBlend() const { return alphaBlend_; }
    int alphaBlendValue() const { return alphaBlendValue_; }

    TFindFile &engine() const { return *kezsearchfile_; }
    SearchResultView *resultList() const { return kezlistviewfind_; }
    QTreeView *folderTree() const { return keztreeopenfolder_; }
    CheckableFolderModel *folderCheckModel() const { return checkModel_; }
    QString statusPanel1() const;
    QString statusPanel2() const;
    int folders() const { return Folders_; }
    // Milliseconds from the engine's first hit of the last search to its row in the list; -1
    // when it found nothing (for measurements).
    double firstHitDelayMs() const { return firstHitDelayMs_; }

    // Handlers (public so the main window and tests reach them as the controls do).
    void FindButtonClick();
    void StopButtonClick();
    void keztreeopenfolderChecked();
    // Closes when the program ends: a threaded search is stopped and its worker waited for
    // here, since no finish may arrive any more; a caller's-thread search closes as close() does.
    void closeForExit();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void applyOpacity(double opacity);
    // Composition (searchform.cpp).
    void FormCreate();
    QWidget *createTopArea();
    QWidget *createNamePage();
    QWidget *createTimePage();
    QWidget *createTimeKindPage(const char *prefix, const char *kind);
    QWidget *createSizePage();
    QWidget *createButtonPanel();
    void createStatusBar();
    void InitFolderTree();
    void FormShow();
    void FormClose();
    void revealInTree(const ShellItem &folder);

    // Searching (searchform_search.cpp).
    void setupEngine();
    bool fillCriteria();
    bool readSize(QLineEdit *edit, QComboBox *unit, int64_t &bytes);
    double timeBound(const char *dateBox, const char *dateCheck, const char *timeBox,
                     const char *timeCheck) const;
    std::string locationText() const;
    void kezsearchfileSearchBegin();
    void kezsearchfileSearchFinish();
    void onHitsPosted();
    void applyPendingHits();
    void pumpCallerThread();
    void setStatus1(const QString &text);
    void setStatus2(const QString &text);
    void showMessage(const QString &text, UserMessage::Kind kind);
    void reportError(const QString &text);

    std::unique_ptr<TFindFile> kezsearchfile_;
    std::unique_ptr<SearchHitBuffer> hitBuffer_;
    CheckableFolderModel *checkModel_ = nullptr;
    QTreeView *keztreeopenfolder_ = nullptr;
    SearchResultView *kezlistviewfind_ = nullptr;
    QTabWidget *pages_ = nullptr;
    QComboBox *kezfilename_ = nullptr;
    QLineEdit *kezpath_ = nullptr;
    QCheckBox *kezSubfolders_ = nullptr;
    QLineEdit *kezPhrase_ = nullptr;
    QCheckBox *kezNegate_ = nullptr;
    QCheckBox *kezWholeWord_ = nullptr;
    QCheckBox *kezCaseSensitive_ = nullptr;
    QPlainTextEdit *kezFilters_ = nullptr;
    QLineEdit *kezSizeMinEdit_ = nullptr;
    QLineEdit *kezSizeMaxEdit_ = nullptr;
    QComboBox *SizeMinUnit_ = nullptr;
    QComboBox *SizeMaxUnit_ = nullptr;
    QCheckBox *kezattrHidden_ = nullptr;
    QCheckBox *kezattrDirectory_ = nullptr;
    QCheckBox *kezattrReadonly_ = nullptr;
    QCheckBox *kezattrSystem_ = nullptr;
    QPushButton *kezFindButton_ = nullptr;
    QPushButton *kezstopbutton_ = nullptr;
    QCheckBox *kezThreaded_ = nullptr;
    QStatusBar *kezstatubarfind_ = nullptr;
    QLabel *statusPanel1_ = nullptr;
    QLabel *statusPanel2_ = nullptr;

    int Folders_ = 0;
    double firstHitDelayMs_ = -1;
    uint32_t StartTime_ = 0;
    bool threadedRun_ = false;
    bool closeAfterSearch_ = false;
    QTimer applyTimer_;
    QElapsedTimer sinceApply_;
    QElapsedTimer sincePump_;
    // Texts of the path box that stand for native paths (names that are not UTF-8).
    QHash<QString, QByteArray> nativePaths_;
    ShellItem revealTarget_;
    bool computerExpanded_ = false;
    bool alphaBlend_ = false;
    int alphaBlendValue_ = 255;
    UserMessageSink messageSink_;
    OpacitySetter opacitySetter_;
    FolderOpener folderOpener_;
    std::function<void(const QString &)> errorReporter_;
};

// True while the search window is shown; set when it is shown, cleared when it closes.
extern bool SearchWindowOpen;
// The one search window, set by the main window when it creates it (null once it is gone).
extern QPointer<Tkezsearchform> kezsearchform;

// Three-state box -> attribute status: unticked fsUnset, ticked fsSet, third state fsIgnore.
int CheckStateToAttributeStatus(Qt::CheckState state);
