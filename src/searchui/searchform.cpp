// Tkezsearchform: composition of the search window, its tree and its life.
#include "searchui/searchform.h"

#include "navigation/foldertreemodel.h"
#include "search/findfile.h"
#include "searchui/checkablefoldermodel.h"
#include "searchui/searchhitbuffer.h"
#include "searchui/searchresultview.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTime>
#include <QTreeView>
#include <QVBoxLayout>

// FormShow sets the flag and FormClose clears it, as does the destructor. The QPointer goes null
// by itself when the form it tracks is deleted.
bool SearchWindowOpen = false;
QPointer<Tkezsearchform> kezsearchform;

namespace {

// Sizes are in pixels. The tree starts 185 wide and the right side takes the remaining 843 of the
// 1028-wide client area.
constexpr QSize kClientSize(1028, 574);
constexpr int kTreeWidth = 185;
constexpr int kStatusHeight = 19;
constexpr int kTopHeight = 250;
constexpr int kPagesWidth = 712;
constexpr int kStatusPanel1Width = 200;
constexpr int kStatusPanel2Width = 800;
constexpr QSize kButtonSize(99, 50);
constexpr int kFontPointSize = 8;

// The attributes nothing reads, kept as invisible boxes on the size page.
const char *const kUnreadAttributes[] = {
    "kezattrArchive",           "kezattrDevice",       "kezattrNormal",     "kezattrTemporary",
    "kezattrSparseFile",        "kezattrReparsePoint", "kezattrCompressed", "kezattrOffline",
    "kezattrNotContentIndexed", "kezattrEncrypted",    "kezattrVirtual",
};

// What the phrase search looks in, after the engine's rules: the byte-order mark decides
// UTF-16 and UTF-8; a file without one is read as Western single-byte text and, for a phrase
// beyond ASCII, also as UTF-8. GB18030/GBK has no such road, so its Chinese is not found.
const char *const kPhraseHint =
    "查 UTF-8、UTF-16 及西文单字节文本；GB18030/GBK 文件中的中文查不到，文件夹不查。";
// The same text serves as tooltip for both the phrase box and the hint label under it.
const char *const kPhraseToolTip =
    "UTF-16 文件须带字节顺序标记；无标记的文件按西文单字节（Windows-1252）读，"
    "文字含中文等非 ASCII 字符时也按 UTF-8 读。只查普通文件。";

// Returns the same pointer with its type kept, so construction and naming fit in one expression.
template <typename W> W *named(W *widget, const char *name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// Maps a tristate attribute box to the engine's three states. PartiallyChecked, the start state of
// every attribute box, becomes fsIgnore, so by default no attribute filters the search.
int CheckStateToAttributeStatus(Qt::CheckState state) {
    switch (state) {
    case Qt::Unchecked:
        return fsUnset;
    case Qt::Checked:
        return fsSet;
    default:
        return fsIgnore;
    }
}

// The order matters. The tree model and view come before the top area, the result view and the
// status bar. The connections come next, referring to all of them. FormCreate runs last because it
// expands the finished tree.
Tkezsearchform::Tkezsearchform(QWidget *parent)
    : QWidget(parent, Qt::Window), kezsearchfile_(std::make_unique<TFindFile>()),
      hitBuffer_(std::make_unique<SearchHitBuffer>()) {
    setObjectName(QStringLiteral("kezsearchform"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("查找"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(kFontPointSize);
    setFont(font);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *splitter = named(new QSplitter(Qt::Horizontal, this), "kezsearchsplitter");
    splitter->setChildrenCollapsible(false);

    // The FolderTreeModel is parented to the window and wrapped by the check model. The view sees
    // only the check model, so tree indexes must be mapped through it.
    checkModel_ = new CheckableFolderModel(new FolderTreeModel(this), this);
    keztreeopenfolder_ = named(new QTreeView(splitter), "keztreeopenfolder");
    keztreeopenfolder_->setModel(checkModel_);
    keztreeopenfolder_->setHeaderHidden(true);
    keztreeopenfolder_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Folder names cannot be edited. The check boxes still toggle, because the item delegate
    // handles them apart from edit triggers.
    keztreeopenfolder_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    splitter->addWidget(keztreeopenfolder_);

    auto *right = new QWidget(splitter);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    rightColumn->addWidget(createTopArea());
    kezlistviewfind_ = new SearchResultView(right);
    rightColumn->addWidget(kezlistviewfind_, 1);
    splitter->addWidget(right);
    // Extra width on resize goes to the right pane; the tree keeps its width.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({kTreeWidth, kClientSize.width() - kTreeWidth});
    column->addWidget(splitter, 1);
    createStatusBar();
    column->addWidget(kezstatubarfind_);

    // The signal names no rows, yet one tick can change the mixed state of every folder above. So
    // the whole visible tree is repainted, then the path box is rewritten from the storage.
    connect(checkModel_, &CheckableFolderModel::checkStatesChanged, this, [this] {
        keztreeopenfolder_->viewport()->update();
        keztreeopenfolderChecked();
    });
    // Without a folder opener, such requests are dropped.
    connect(kezlistviewfind_, &SearchResultView::openFolderRequested, this,
            [this](const ShellItem &folder, const QByteArray &selectName) {
                if (folderOpener_)
                    folderOpener_(folder, selectName);
            });
    // Single-shot: each start of the timer leads to one applyPendingHits.
    applyTimer_.setSingleShot(true);
    connect(&applyTimer_, &QTimer::timeout, this, &Tkezsearchform::applyPendingHits);
    setupEngine();

    resize(kClientSize);
    // With no primary screen the window keeps its default position.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

Tkezsearchform::~Tkezsearchform() {
    // The engine first: it stops and joins its worker, whose events use the hit buffer.
    kezsearchfile_.reset();
    // The flag is cleared only when this form is the registered one, or none is registered.
    // Deleting a second form therefore leaves another open form's flag alone.
    if (kezsearchform == this || kezsearchform.isNull())
        SearchWindowOpen = false;
}

// The tab pages keep a fixed 712-pixel width and the button panel takes whatever is left of the
// row.
QWidget *Tkezsearchform::createTopArea() {
    auto *top = new QWidget(this);
    top->setFixedHeight(kTopHeight);
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    pages_ = named(new QTabWidget(top), "kezpagecontrol");
    pages_->setFixedWidth(kPagesWidth);
    pages_->addTab(createNamePage(), QStringLiteral("包含文件及文字"));
    pages_->addTab(createTimePage(), QStringLiteral("时间及过滤"));
    pages_->addTab(createSizePage(), QStringLiteral("文件大小及属性"));
    row->addWidget(pages_);
    row->addWidget(createButtonPanel(), 1);
    return top;
}

QWidget *Tkezsearchform::createNamePage() {
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("文件名(多个文件名用 ；号隔开)："), page), 0, 0, 1,
                    4);
    kezfilename_ = named(new QComboBox(page), "kezfilename");
    kezfilename_->setEditable(true);
    // "*.jpg" is the starting text, though it is not among the listed items.
    kezfilename_->addItems({"*.exe", "*.txt", "*.doc", "*.ppt", "*.xls", "*.rar;*.zip;*.7z"});
    kezfilename_->setEditText(QStringLiteral("*.jpg"));
    // NoInsert keeps typed patterns out of the drop-down list.
    kezfilename_->setInsertPolicy(QComboBox::NoInsert);
    // Typing is never completed in the box ("*" stays "*"); the history is in the drop-down.
    kezfilename_->setCompleter(nullptr);
    // Enter in the name box presses the search button (a disabled one stays unpressed).
    connect(kezfilename_->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { kezFindButton_->click(); });
    grid->addWidget(kezfilename_, 1, 0, 1, 4);
    grid->addWidget(
        new QLabel(QStringLiteral("查找路径(如：/home/用户名/文档   多个路径用 ；号隔开)"), page),
        2, 0, 1, 4);
    kezpath_ = named(new QLineEdit(page), "kezpath");
    grid->addWidget(kezpath_, 3, 0, 1, 4);
    kezSubfolders_ = named(new QCheckBox(QStringLiteral("包含子目录"), page), "kezSubfolders");
    kezSubfolders_->setChecked(true);
    grid->addWidget(kezSubfolders_, 4, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("包含文字："), page), 5, 0, 1, 4);
    kezPhrase_ = named(new QLineEdit(page), "kezPhrase");
    kezPhrase_->setPlaceholderText(QStringLiteral("空：不查文件内容"));
    kezPhrase_->setToolTip(QString::fromUtf8(kPhraseToolTip));
    // Enter in the phrase box also presses the search button.
    connect(kezPhrase_, &QLineEdit::returnPressed, this, [this] { kezFindButton_->click(); });
    grid->addWidget(kezPhrase_, 6, 0, 1, 4);
    kezNegate_ = named(new QCheckBox(QStringLiteral("排除文字"), page), "kezNegate");
    kezNegate_->setToolTip(QStringLiteral("找不含这段文字的文件"));
    kezWholeWord_ = named(new QCheckBox(QStringLiteral("全字匹配"), page), "kezWholeWord");
    kezWholeWord_->setToolTip(QStringLiteral("文字前后不能紧挨字母或数字"));
    kezCaseSensitive_ =
        named(new QCheckBox(QStringLiteral("区分大小写"), page), "kezCaseSenstitive");
    grid->addWidget(kezNegate_, 7, 0);
    grid->addWidget(kezWholeWord_, 7, 1);
    grid->addWidget(kezCaseSensitive_, 7, 2);
    auto *hint = named(new QLabel(QString::fromUtf8(kPhraseHint), page), "kezPhraseHint");
    hint->setToolTip(QString::fromUtf8(kPhraseToolTip));
    grid->addWidget(hint, 8, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    // Rows 0 to 8 hold the widgets; row 9 takes the spare height so they stay packed at the top.
    grid->setRowStretch(9, 1);
    return page;
}

// Object names are built from the prefix and the kind. Prefix "c" with kind "Created" gives the
// ticks "cad", "cat", "cbd" and "cbt", and boxes such as "kezCreatedAfterDate" and
// "kezCreatedBeforeTime".
QWidget *Tkezsearchform::createTimeKindPage(const char *prefix, const char *kind) {
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    const QString now = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    // Rows: after (开始) above before (结束); the box names follow the criteria's fields.
    const struct {
        const char *letter;
        const char *field;
        const char *dateCaption;
        const char *timeCaption;
    } rows[] = {{"a", "After", "开始日期：", "开始时间："},
                {"b", "Before", "结束日期：", "结束时间："}};
    int row = 0;
    for (const auto &r : rows) {
        const QByteArray dateCheck = QByteArray(prefix) + r.letter + "d";
        const QByteArray timeCheck = QByteArray(prefix) + r.letter + "t";
        const QByteArray dateBox = QByteArray("kez") + kind + r.field + "Date";
        const QByteArray timeBox = QByteArray("kez") + kind + r.field + "Time";
        auto *dateTick = named(new QCheckBox(QString::fromUtf8(r.dateCaption), page), dateCheck);
        auto *date = named(new QLineEdit(page), dateBox);
        // Every position takes only a digit; an empty position shows as a space.
        date->setInputMask(QStringLiteral("9999/99/99; "));
        date->setText(today);
        // Wide enough for ten digit widths plus 16 pixels of frame and margin.
        date->setFixedWidth(date->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 10 + 16);
        auto *timeTick = named(new QCheckBox(QString::fromUtf8(r.timeCaption), page), timeCheck);
        auto *time = named(new QLineEdit(page), timeBox);
        time->setInputMask(QStringLiteral("99:99:99; "));
        time->setText(now);
        // Matches the width just fixed on the date box.
        time->setFixedWidth(date->width());
        grid->addWidget(dateTick, row, 0);
        grid->addWidget(date, row, 1);
        grid->addWidget(timeTick, row, 2);
        grid->addWidget(time, row, 3);
        ++row;
    }
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(row, 1);
    return page;
}

QWidget *Tkezsearchform::createTimePage() {
    auto *page = new QWidget(this);
    auto *row = new QHBoxLayout(page);
    auto *kinds = named(new QTabWidget(page), "kezpagecontroltime");
    // The three kinds use prefixes "c", "m" and "a", so their tick names stay distinct.
    kinds->addTab(createTimeKindPage("c", "Created"), QStringLiteral("创建时间"));
    kinds->addTab(createTimeKindPage("m", "Modified"), QStringLiteral("修改时间"));
    kinds->addTab(createTimeKindPage("a", "Accessed"), QStringLiteral("访问时间"));
    row->addWidget(kinds, 1);
    auto *filterColumn = new QVBoxLayout;
    filterColumn->addWidget(
        new QLabel(QStringLiteral("文件名过滤框(可过滤路径中包含的文字)："), page));
    kezFilters_ = named(new QPlainTextEdit(page), "kezFilters");
    // No wrapping, so each visible line is one filter line.
    kezFilters_->setLineWrapMode(QPlainTextEdit::NoWrap);
    filterColumn->addWidget(kezFilters_, 1);
    auto *note =
        new QLabel(QStringLiteral("每个文件名单独一行，默认全部排除下面的文件名，文件名前加入"
                                  "一个大于符号>表示搜索此文件。"),
                   page);
    note->setWordWrap(true);
    filterColumn->addWidget(note);
    row->addLayout(filterColumn, 1);
    return page;
}

QWidget *Tkezsearchform::createSizePage() {
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("文件大小："), page), 0, 0, 1, 3);
    auto sizeRow = [&](int row, const char *caption, const char *editName, const char *unitName,
                       QLineEdit *&edit, QComboBox *&unit) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), page), row, 0);
        edit = named(new QLineEdit(QStringLiteral("0"), page), editName);
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        grid->addWidget(edit, row, 1);
        unit = named(new QComboBox(page), unitName);
        // The unit indices run from 0 to 3 (Bytes to GB). FormShow puts both boxes on 1, KB.
        unit->addItems({"Bytes", "KB", "MB", "GB"});
        grid->addWidget(unit, row, 2);
    };
    sizeRow(1, "最小：", "kezSizeMinEdit", "SizeMinUnit", kezSizeMinEdit_, SizeMinUnit_);
    sizeRow(2, "最大：", "kezSizeMaxEdit", "SizeMaxUnit", kezSizeMaxEdit_, SizeMaxUnit_);
    grid->addWidget(new QLabel(QStringLiteral("属性选择："), page), 3, 0, 1, 3);
    auto *attributeRow = new QHBoxLayout;
    auto attribute = [&](const char *name, const char *caption) {
        auto *box = named(new QCheckBox(QString::fromUtf8(caption), page), name);
        // Start partially checked, which CheckStateToAttributeStatus turns into fsIgnore.
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
        attributeRow->addWidget(box);
        return box;
    };
    kezattrHidden_ = attribute("kezattrHidden", "隐藏");
    kezattrDirectory_ = attribute("kezattrDirectory", "文件夹");
    kezattrReadonly_ = attribute("kezattrReadonly", "只读");
    kezattrSystem_ = attribute("kezattrSystem", "系统");
    attributeRow->addStretch(1);
    grid->addLayout(attributeRow, 4, 0, 1, 5);
    // These boxes exist only under their object names, hidden and left partially checked, so a
    // lookup by name still finds them.
    for (const char *name : kUnreadAttributes) {
        auto *box = named(new QCheckBox(page), name);
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
        box->hide();
    }
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(5, 1);
    return page;
}

QWidget *Tkezsearchform::createButtonPanel() {
    auto *panel = named(new QWidget(this), "kezbuttonpanel");
    auto *column = new QVBoxLayout(panel);
    kezFindButton_ = named(new QPushButton(QStringLiteral("搜索"), panel), "kezFindButton");
    kezFindButton_->setFixedSize(kButtonSize);
    kezstopbutton_ = named(new QPushButton(QStringLiteral("停止"), panel), "kezstopbutton");
    kezstopbutton_->setFixedSize(kButtonSize);
    kezThreaded_ = named(new QCheckBox(QStringLiteral("使用线程搜索"), panel), "kezThreaded");
    kezThreaded_->setChecked(true);
    column->addWidget(kezFindButton_);
    column->addWidget(kezstopbutton_);
    column->addWidget(kezThreaded_);
    column->addStretch(1);
    // Enter in the name or phrase box reaches FindButtonClick through these click connections.
    connect(kezFindButton_, &QPushButton::clicked, this, &Tkezsearchform::FindButtonClick);
    connect(kezstopbutton_, &QPushButton::clicked, this, &Tkezsearchform::StopButtonClick);
    return panel;
}

void Tkezsearchform::createStatusBar() {
    kezstatubarfind_ = named(new QStatusBar(this), "kezstatubarfind");
    kezstatubarfind_->setFixedHeight(kStatusHeight);
    kezstatubarfind_->setSizeGripEnabled(false);
    statusPanel1_ = named(new QLabel(kezstatubarfind_), "kezstatuspanel1");
    // Fixed sizes: a new text then never asks the whole window for a new layout.
    statusPanel1_->setFixedSize(kStatusPanel1Width, kStatusHeight);
    statusPanel2_ = named(new QLabel(kezstatubarfind_), "kezstatuspanel2");
    statusPanel2_->setFixedSize(kStatusPanel2Width, kStatusHeight);
    kezstatubarfind_->addWidget(statusPanel1_);
    kezstatubarfind_->addWidget(statusPanel2_);
}

// The status panels' texts are read back here; setStatus1 and setStatus2 write them.
QString Tkezsearchform::statusPanel1() const {
    return statusPanel1_->text();
}

QString Tkezsearchform::statusPanel2() const {
    return statusPanel2_->text();
}

void Tkezsearchform::setStatus1(const QString &text) {
    statusPanel1_->setText(text);
}

void Tkezsearchform::setStatus2(const QString &text) {
    statusPanel2_->setText(text);
}

void Tkezsearchform::FormCreate() {
    // The date and time boxes got today's date and the time of day when they were made.
    InitFolderTree();
}

// Updates are off while the root is expanded, so the tree is not repainted in steps. The
// childrenLoaded handler runs on every listing but acts once. If 我的电脑 is not yet in the model, it
// waits for the next listing.
void Tkezsearchform::InitFolderTree() {
    keztreeopenfolder_->setUpdatesEnabled(false);
    FolderTreeModel *folders = checkModel_->folderModel();
    // 我的电脑 is opened as soon as 桌面's folders are listed.
    connect(folders, &FolderTreeModel::childrenLoaded, this, [this, folders] {
        if (computerExpanded_)
            return;
        const QModelIndex computer = folders->indexOf(ShellItem::computer());
        if (!computer.isValid())
            return;
        computerExpanded_ = true;
        keztreeopenfolder_->expand(checkModel_->mapFromSource(computer));
    });
    // Row 0 at the top level is taken as 桌面. It is fetched at once if the model has not listed it
    // yet.
    const QModelIndex desktop = checkModel_->index(0, 0);
    keztreeopenfolder_->expand(desktop);
    if (checkModel_->canFetchMore(desktop))
        checkModel_->fetchMore(desktop);
    keztreeopenfolder_->setUpdatesEnabled(true);
    // Acts only after revealInTree has set a target, and clears it right away. A reveal signal
    // with no request pending therefore changes nothing.
    connect(folders, &FolderTreeModel::folderRevealed, this, [this](const QModelIndex &index) {
        if (!revealTarget_.isValid())
            return;
        revealTarget_ = ShellItem();
        // Other branches closed first; the target itself is neither opened nor selected.
        keztreeopenfolder_->collapseAll();
        const QModelIndex target = checkModel_->mapFromSource(index);
        for (QModelIndex up = target.parent(); up.isValid(); up = up.parent())
            keztreeopenfolder_->expand(up);
        keztreeopenfolder_->scrollTo(target, QAbstractItemView::PositionAtTop);
    });
}

// The target is stored first so the folderRevealed handler knows a reveal was asked for.
void Tkezsearchform::revealInTree(const ShellItem &folder) {
    revealTarget_ = folder;
    checkModel_->folderModel()->revealFolder(folder);
}

void Tkezsearchform::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A restore from the task bar is spontaneous; only a real show runs FormShow.
    if (!event->spontaneous())
        FormShow();
}

// Each real show puts both size units back to KB, replacing any choice made before the window was
// hidden.
void Tkezsearchform::FormShow() {
    SearchWindowOpen = true;
    SizeMinUnit_->setCurrentIndex(1);
    SizeMaxUnit_->setCurrentIndex(1);
}

// FormClose clears SearchWindowOpen at once, even though the form stays alive until the engine has
// finished.
void Tkezsearchform::closeEvent(QCloseEvent *event) {
    if (kezsearchfile_ && kezsearchfile_->Busy()) {
        // The engine is told to stop and the window goes at once: waiting here for the worker
        // (or for the walk below us in caller's-thread mode) would freeze the program while it
        // leaves a slow folder. The close follows once the engine has finished.
        kezsearchfile_->Abort();
        closeAfterSearch_ = true;
        hide();
        FormClose();
        event->ignore();
        return;
    }
    FormClose();
    QWidget::closeEvent(event);
}

// Only in threaded mode is the engine destroyed first. close() then finds no busy engine and
// closes at once. In caller's-thread mode close() takes the abort path in closeEvent.
void Tkezsearchform::closeForExit() {
    if (kezsearchfile_ && kezsearchfile_->Busy() && threadedRun_)
        kezsearchfile_.reset(); // stops the worker and waits for it; no finish event follows
    close();
}

void Tkezsearchform::FormClose() {
    SearchWindowOpen = false;
}

// nativePaths_ maps each shown text back to its bytes, so a name that does not decode cleanly can
// still be searched under its real path. Signals are blocked so that setCheckedPaths does not
// rewrite the path box. The box gets the paths exactly as given, including any nested ones the
// storage reduces.
void Tkezsearchform::prefill(const QList<QByteArray> &paths, const QByteArray &selectedPath) {
    QStringList texts;
    for (const QByteArray &path : paths) {
        const QString text = QFile::decodeName(path);
        texts.append(text);
        nativePaths_.insert(text, path);
    }
    keztreeopenfolder_->setUpdatesEnabled(false);
    // Whatever is thrown, the signals are unblocked and updates turned back on; the exception goes
    // no further.
    try {
        checkModel_->blockSignals(true);
        checkModel_->setCheckedPaths(paths);
        checkModel_->blockSignals(false);
        const ShellItem selected = ShellItem::fromPath(selectedPath);
        if (selected.exists())
            revealInTree(selected);
    } catch (...) {
        checkModel_->blockSignals(false);
    }
    keztreeopenfolder_->setUpdatesEnabled(true);
    kezpath_->setText(texts.join(QLatin1Char(';')));
}

// The box lists the stored folders in the order they were ticked, joined by ';'. nativePaths_ only
// gains entries here, never loses any.
void Tkezsearchform::keztreeopenfolderChecked() {
    QStringList texts;
    for (const QByteArray &path : checkModel_->checkedPaths()) {
        const QString text = QFile::decodeName(path);
        nativePaths_.insert(text, path);
        texts.append(text);
    }
    kezpath_->setText(texts.join(QLatin1Char(';')));
}

// The stored value is a fraction of 255, so 204 gives an opacity of 0.8. Turning blending off
// gives full opacity but keeps the value.
void Tkezsearchform::setAlphaBlend(bool on) {
    alphaBlend_ = on;
    applyOpacity(on ? alphaBlendValue_ / 255.0 : 1.0);
}

void Tkezsearchform::setAlphaBlendValue(int opacity) {
    // Out-of-range values are clamped: 300 becomes 255 and -5 becomes 0. The change shows only
    // while blending is on.
    alphaBlendValue_ = std::clamp(opacity, 0, 255);
    if (alphaBlend_)
        applyOpacity(alphaBlendValue_ / 255.0);
}

// An opacity setter, when set, replaces setWindowOpacity.
void Tkezsearchform::applyOpacity(double opacity) {
    if (opacitySetter_)
        opacitySetter_(opacity);
    else
        setWindowOpacity(opacity);
}

void Tkezsearchform::setErrorReporter(std::function<void(const QString &)> reporter) {
    errorReporter_ = std::move(reporter);
}

void Tkezsearchform::setFolderOpener(FolderOpener opener) {
    folderOpener_ = std::move(opener);
}

// Without a message sink, every kind is shown as a warning box.
void Tkezsearchform::showMessage(const QString &text, UserMessage::Kind kind) {
    if (messageSink_)
        messageSink_(text, kind);
    else
        QMessageBox::warning(this, windowTitle(), text);
}

// Without a reporter, errors appear in a critical message box titled with the window's title.
void Tkezsearchform::reportError(const QString &text) {
    if (errorReporter_)
        errorReporter_(text);
    else
        QMessageBox::critical(this, windowTitle(), text);
}
