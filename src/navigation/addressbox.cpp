// AddressBox: the displayed text and the folder-tree pop-up.
#include "navigation/addressbox.h"

#include "navigation/foldercompletion.h"
#include "navigation/foldertree.h"
#include "navigation/foldertreemodel.h"
#include "navigation/navigationimages.h"
#include "platform/displayname.h"
#include "platform/editedname.h"
#include "platform/trash.h"
#include "platform/volumesource.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Byte counts as the status texts show them: whole kilobytes, else megabytes or gigabytes with
// two decimals.
QString sizeText(qint64 bytes) {
    // Below 1 MiB the kilobytes are whole and truncated: 1536 bytes give "1 KB", 500 bytes "0 KB";
    // 1572864 bytes give "1.50 MB".
    constexpr double kKilo = 1024.0;
    if (bytes < 1024LL * 1024) {
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    }
    if (bytes < 1024LL * 1024 * 1024) {
        return QStringLiteral("%1 MB").arg(bytes / kKilo / kKilo, 0, 'f', 2);
    }
    return QStringLiteral("%1 GB").arg(bytes / kKilo / kKilo / kKilo, 0, 'f', 2);
}

} // namespace

AddressBox::AddressBox(FolderTreeModel *model, QWidget *parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("kezcombobox"));
    // Not editable: item 0 carries the shown text and icon, and typing goes through the separate
    // line edit laid over the box.
    setEditable(false);
    setMaxVisibleItems(kPopupRows);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(20);
    // The single item that setCurrentFolder and setDisplayText rewrite.
    addItem(QString());

    // The folder tree lives in its own Qt::Popup frame, which showPopup sizes and places.
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    m_tree = new FolderTree(model, m_popup);
    layout->addWidget(m_tree);
    // The pop-up closes before folderChosen is emitted; an invalid item only closes it.
    connect(m_tree, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        const ShellItem item = m_tree->folderModel()->itemAt(index);
        hidePopup();
        if (item.isValid()) {
            emit folderChosen(item);
        }
    });
    // Activation, such as Enter on a row, is forwarded to the clicked signal so both take the same
    // path.
    connect(m_tree, &QTreeView::activated, m_tree, &QTreeView::clicked);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("kezaddressedit"));
    m_edit->setFrame(false);
    m_edit->hide();
    // The filter lets Esc and losing the focus end the edit; see eventFilter.
    m_edit->installEventFilter(this);
    m_completion = new FolderCompletion(m_edit);
    connect(m_edit, &QLineEdit::returnPressed, this, &AddressBox::enterPressed);
}

void AddressBox::startEditing() {
    // An open tree pop-up closes before the edit box covers the text.
    hidePopup();
    // A file-system folder is edited as its path; a place (Computer, the trash) as its name,
    // which Enter left alone opens again.
    m_editStartText =
        m_folder.isFileSystem() ? EditedName::textOf(m_folder.nativePath()) : pathText(m_folder);
    // Kept so enterPressed can tell an untouched text from an edited one.
    m_edit->setText(m_editStartText);
    placeEdit();
    m_edit->show();
    m_edit->raise();
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
}

void AddressBox::finishEditing() {
    // When no edit is showing this does nothing, so repeated calls are harmless.
    if (!m_edit->isVisible())
        return;
    m_edit->completer()->popup()->hide();
    // The focus returns to the box only if the edit had it, so an edit ended by the focus moving
    // elsewhere does not pull it back.
    const bool hadFocus = m_edit->hasFocus();
    m_edit->hide();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
}

bool AddressBox::isEditing() const {
    return m_edit->isVisible();
}

void AddressBox::enterPressed() {
    const QString typed = m_edit->text();
    // An untouched text reopens the current folder itself instead of parsing the text, which is
    // how a place shown by its name opens again.
    if (typed == m_editStartText) {
        finishEditing();
        if (m_folder.isValid())
            emit folderChosen(m_folder);
        return;
    }
    // Places have no bytes, so typedPathBytes falls back to the typed text's UTF-8.
    const QByteArray shown = m_folder.isFileSystem() ? m_folder.nativePath() : QByteArray();
    // The edit box stays open, and `path` may be empty for text typedPathBytes rejects; the
    // receiver decides what to do.
    emit pathEntered(typedPathBytes(typed, m_editStartText, shown), typed);
}

QByteArray AddressBox::typedPathBytes(const QString &typed, const QString &shownText,
                                      const QByteArray &shownPath) {
    if (typed.contains(QChar(0)))
        return {};
    QByteArray path;
    if (typed.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) {
        const QUrl url(typed);
        if (!url.isValid() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
            return {};
        // The encoded form keeps bytes that are not UTF-8 as %XX.
        path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    } else if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/"))) {
        // "~/docs" becomes the home folder's bytes followed by "/docs"; "~user" matches no branch
        // and ends up empty.
        path = QFile::encodeName(QDir::homePath()) + typed.mid(1).toUtf8();
    } else if (typed.startsWith(QLatin1Char('/'))) {
        // What was left of the shown path keeps its bytes.
        path = !shownPath.isEmpty() && shownText == EditedName::textOf(shownPath)
                   ? EditedName::bytesOf(shownPath, typed)
                   : typed.toUtf8();
    }
    // Relative text matches no branch and leaves the path empty, which fails here, as does a
    // decoded URL path that holds a NUL.
    if (!path.startsWith('/') || path.contains('\0'))
        return {};
    return path;
}

// The edit covers only the style's edit-field rectangle, leaving the arrow clickable; resizeEvent
// places it again.
void AddressBox::placeEdit() {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    m_edit->setGeometry(
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this));
}

void AddressBox::mousePressEvent(QMouseEvent *event) {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QStyle::SubControl part =
        style()->hitTestComplexControl(QStyle::CC_ComboBox, &option, event->pos(), this);
    // A left click anywhere but the arrow starts an edit; arrow clicks and other buttons go to
    // QComboBox, which opens the tree through showPopup.
    if (event->button() == Qt::LeftButton && part != QStyle::SC_ComboBoxArrow) {
        startEditing();
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void AddressBox::resizeEvent(QResizeEvent *event) {
    QComboBox::resizeEvent(event);
    placeEdit();
}

bool AddressBox::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            finishEditing();
            // Esc is consumed so it goes no further than the edit.
            return true;
        }
        // Leaving the box ends the edit, but not the completion pop-up taking the focus.
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason &&
            !m_edit->completer()->popup()->isVisible())
            finishEditing();
    }
    // Every event, handled or not, is passed on, so the edit still receives its focus and key
    // events.
    return QComboBox::eventFilter(watched, event);
}

QString AddressBox::pathText(const ShellItem &folder) {
    if (!folder.isFileSystem()) {
        // A place such as Computer or the trash reads as its display name.
        return folder.displayName();
    }
    // A folder inside the trash reads as 回收站/<the name it was deleted with>/..., not as
    // the trash's own storage path.
    const QString inTrash = Trash::shownPathOf(folder.nativePath());
    return inTrash.isEmpty() ? DisplayName::fromPath(folder.nativePath()) : inTrash;
}

QString AddressBox::volumeRootText(const ShellItem &folder) {
    QString name = folder.displayName();
    Volume volume;
    if (VolumeSource::volumeOf(VolumeSource::readVolumes(VolumeSource::DefaultMountTable),
                               folder.nativePath(), &volume) &&
        volume.mountPoint == folder.nativePath()) {
        name = volume.displayName();
    }
    qint64 total = 0;
    qint64 free = 0;
    QString tip;
    // When the space cannot be read the tip stays empty, leaving the name and five blanks.
    if (VolumeSource::spaceOf(folder.nativePath(), &total, &free)) {
        tip = QStringLiteral("可用空间: %1  总大小: %2").arg(sizeText(free), sizeText(total));
    }
    return name + QStringLiteral("     ") + tip;
}

void AddressBox::setCurrentFolder(const ShellItem &folder) {
    m_folder = folder;
    setItemText(0, pathText(folder));
    const bool place = folder.isVirtual();
    // Non-virtual folders get the folder image; among virtual ones, any kind other than Desktop or
    // Computer gets the trash image.
    setItemIcon(0, NavigationImages::icon(
                       !place                                       ? NavigationImages::Folder
                       : folder.kind() == ShellItem::Kind::Desktop  ? NavigationImages::Desktop
                       : folder.kind() == ShellItem::Kind::Computer ? NavigationImages::Computer
                                                                    : NavigationImages::Trash));
    // The tooltip keeps the path text even after setDisplayText replaces the shown text.
    setToolTip(pathText(folder));
}

void AddressBox::setDisplayText(const QString &text) {
    setItemText(0, text);
}

void AddressBox::showPopup() {
    finishEditing();
    // Falls back to the font height plus 4 when the tree's row hint is smaller, for example when
    // it has no rows.
    const int rowHeight = std::max(m_tree->sizeHintForRow(0), fontMetrics().height() + 4);
    const int height = rowHeight * kPopupRows + 2 * m_popup->frameWidth() + 2;
    QPoint below = mapToGlobal(QPoint(0, this->height()));
    if (QScreen *screen = QGuiApplication::screenAt(below)) {
        const QRect area = screen->availableGeometry();
        // When the pop-up would run past the bottom of the screen's available area, it opens above
        // the box instead.
        if (below.y() + height > area.bottom()) {
            below.setY(mapToGlobal(QPoint(0, 0)).y() - height);
        }
    }
    m_popup->setGeometry(QRect(below, QSize(width(), height)));
    // The tree is reopened on the current folder each time.
    m_tree->setCurrentFolder(m_folder);
    m_popup->show();
    m_tree->setFocus();
}

void AddressBox::hidePopup() {
    m_popup->hide();
    // The base pop-up is closed too, in case the combo's own list was opened.
    QComboBox::hidePopup();
}

bool AddressBox::isPopupVisible() const {
    return m_popup->isVisible();
}
