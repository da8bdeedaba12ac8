// FileListDelegate: cells, tiles, thumbnails, selection gradient and group headers.
#include "filelist/filelistdelegate.h"

#include "filelist/filelistmodel.h"
#include "filelist/listpresentationmodel.h"
#include "filelist/listrules.h"
#include "platform/thumbnailcache.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QLinearGradient>
#include <QMimeDatabase>
#include <QPainter>
#include <QStyle>

namespace {

// Opacity of the icons of hidden items (drawn ghosted).
constexpr qreal kGhostOpacity = 0.45;
// An icon without a picture as big as its place is enlarged at most this many times (16 px
// to the 48 px of tiles and large icons); beyond that it would only be a blur.
constexpr int kMaxIconEnlargement = 3;
constexpr int kCellPadding = 4;
// Opacity of the items on the clipboard as cut, until they are pasted.
constexpr qreal kCutOpacity = 0.4;
// The link emblem covers this part of the icon's width, and never less than 8 px.
constexpr int kEmblemDivisor = 3;
constexpr int kMinEmblemSize = 8;

// The two report styles lay their items out in columns, so paint() and sizeHint() treat them
// alike: the icon goes in column 0 only and the width is left to the header.
bool isDetailsStyle(xz::ListViewStyle style) {
    return style == xz::ListViewStyle::Report || style == xz::ListViewStyle::ReportThumb;
}

// Tries the theme names in order and returns the first one the theme has. Empty names are skipped
// because a MIME type can report an empty icon name. When no name matches, the style's standard
// pixmap is used, so the result is never a null icon.
QIcon themeIcon(const QStringList &names, QStyle::StandardPixmap fallback) {
    for (const QString &name : names) {
        if (name.isEmpty())
            continue;
        QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon;
    }
    return QApplication::style()->standardIcon(fallback);
}

} // namespace

// Delegates with an empty lookup, so itemOf() falls back to walking the proxies down to `model_`.
FileListDelegate::FileListDelegate(FileListModel *model, QObject *parent)
    : FileListDelegate(ItemLookup(), parent) {
    model_ = model;
}

// The thumbnail cache is a child of the delegate, so the lambda connected below never outlives
// `this`.
FileListDelegate::FileListDelegate(ItemLookup lookup, QObject *parent)
    : QStyledItemDelegate(parent), lookup_(std::move(lookup)),
      thumbnails_(new ThumbnailCache(this)) {
    connect(thumbnails_, &ThumbnailCache::thumbnailReady, this,
            [this](const QByteArray &path, const QImage &image) {
                // Drops answers for paths no longer wanted, for example those still arriving after
                // clearThumbnails() emptied `thumbnailRequested_`.
                if (!thumbnailRequested_.contains(path))
                    return;
                // At the limit the whole pixmap map is dropped rather than single entries, so
                // memory stays bounded by kThumbnailMemoryLimit pictures.
                if (thumbnailPixmaps_.size() >= kThumbnailMemoryLimit)
                    thumbnailPixmaps_.clear();
                thumbnailPixmaps_.insert(path, QPixmap::fromImage(image));
                // Lets the view repaint; the next paint finds the pixmap in thumbnailFor().
                emit thumbnailArrived();
            });
}

void FileListDelegate::setCutPaths(const QList<QByteArray> &paths) {
    // Replaces the previous set entirely; an empty list ends the cut fading.
    cutPaths_ = QSet<QByteArray>(paths.cbegin(), paths.cend());
}

bool FileListDelegate::isCut(const ShellItem &item) const {
    // The empty check comes first so that, with nothing cut, no native path is built for each
    // painted cell.
    return !cutPaths_.isEmpty() && item.isFileSystem() && cutPaths_.contains(item.nativePath());
}

void FileListDelegate::clearThumbnails() {
    // Pending requests are cancelled and both maps emptied, so the next paint requests every
    // thumbnail anew.
    thumbnails_->cancelAll();
    thumbnailPixmaps_.clear();
    thumbnailRequested_.clear();
}

bool FileListDelegate::showsThumbnails() const {
    return style_ == xz::ListViewStyle::Thumbnail || style_ == xz::ListViewStyle::ReportThumb;
}

QPixmap FileListDelegate::thumbnailFor(const ShellItem &item) const {
    // Folders and items outside the file system never get thumbnails; they always fall through to
    // the themed icon.
    if (!showsThumbnails() || !item.isFileSystem() || item.isFolder())
        return QPixmap();
    const QByteArray path = item.nativePath();
    auto it = thumbnailPixmaps_.constFind(path);
    if (it != thumbnailPixmaps_.constEnd())
        return *it;
    // Each path is requested at most once until clearThumbnails(). Until thumbnailReady arrives, a
    // null pixmap is returned and the caller paints the ordinary icon.
    if (!thumbnailRequested_.contains(path) && thumbnails_->canThumbnail(item)) {
        thumbnailRequested_.insert(path);
        thumbnails_->request(item, kThumbnailCell);
    }
    return QPixmap();
}

ShellItem FileListDelegate::itemOf(const QModelIndex &index) const {
    // A lookup given at construction wins over the model walk.
    if (lookup_)
        return lookup_(index);
    QModelIndex source = index;
    // Maps through each proxy layer until the index belongs to `model_`. A layer that is not a
    // QAbstractProxyModel cannot be mapped, so the item is left invalid.
    while (source.isValid() && source.model() != model_) {
        auto *proxy = qobject_cast<const QAbstractProxyModel *>(source.model());
        if (!proxy)
            return ShellItem();
        source = proxy->mapToSource(source);
    }
    // Rows beyond itemCount() give an invalid item instead of reading past the model's items.
    if (!source.isValid() || source.row() >= model_->itemCount())
        return ShellItem();
    return model_->itemAt(source.row());
}

int FileListDelegate::iconSize() const {
    // Icon sizes per style: 48 for large icons and tiles, 160 for thumbnails, 64 for report
    // thumbnails and 16 otherwise.
    switch (style_) {
    case xz::ListViewStyle::Icon:
    case xz::ListViewStyle::Tile:
        return 48;
    case xz::ListViewStyle::Thumbnail:
        return 160;
    case xz::ListViewStyle::ReportThumb:
        return 64;
    default:
        return 16;
    }
}

QSize FileListDelegate::cellSize() const {
    switch (style_) {
    case xz::ListViewStyle::Icon:
        return QSize(104, 92);
    case xz::ListViewStyle::SmallIcon:
        return QSize(200, 22);
    case xz::ListViewStyle::List:
        return QSize(240, 22);
    case xz::ListViewStyle::Thumbnail:
        return QSize(kThumbnailCell, kThumbnailCell);
    case xz::ListViewStyle::Tile:
        return QSize(260, 64);
    case xz::ListViewStyle::ReportThumb:
        // A width of -1 leaves the width to the column; only the row height is fixed.
        return QSize(-1, 70);
    case xz::ListViewStyle::Report:
        return QSize(-1, 22);
    }
    return QSize(-1, 22);
}

QIcon FileListDelegate::iconFor(const ShellItem &item) const {
    QString key;
    QStringList names;
    QStyle::StandardPixmap fallback = QStyle::SP_FileIcon;
    // `key` names the icon cache entry. It is the single theme name for special items and folders,
    // the volume kind for drives and the MIME type name for files. All files of one type therefore
    // share one looked-up icon.
    switch (item.kind()) {
    case ShellItem::Kind::Computer:
        key = names.emplace_back(QStringLiteral("computer"));
        fallback = QStyle::SP_ComputerIcon;
        break;
    case ShellItem::Kind::Trash:
        key = names.emplace_back(QStringLiteral("user-trash"));
        fallback = QStyle::SP_TrashIcon;
        break;
    case ShellItem::Kind::Desktop:
        key = names.emplace_back(QStringLiteral("user-desktop"));
        fallback = QStyle::SP_DesktopIcon;
        break;
    default:
        if (item.volumeKind() >= 0) {
            key = QStringLiteral("volume:%1").arg(item.volumeKind());
            // Each volume kind number picks one theme name; any kind not listed falls to the hard
            // disk name.
            names << (item.volumeKind() == 5   ? QStringLiteral("drive-optical")
                      : item.volumeKind() == 2 ? QStringLiteral("drive-removable-media")
                      : item.volumeKind() == 4 ? QStringLiteral("folder-remote")
                                               : QStringLiteral("drive-harddisk"));
            fallback = QStyle::SP_DriveHDIcon;
        } else if (item.isFolder()) {
            key = names.emplace_back(QStringLiteral("folder"));
            fallback = QStyle::SP_DirIcon;
        } else {
            key = item.mimeTypeName();
            static const QMimeDatabase mimeDatabase;
            const QMimeType mime = mimeDatabase.mimeTypeForName(key);
            // Theme lookup order for files: the type's own icon, then its generic icon, then a
            // plain text icon.
            names << mime.iconName() << mime.genericIconName() << QStringLiteral("text-x-generic");
        }
    }
    // `iconCache_` is mutable in use: paint() is const, yet the first lookup for a key stores its
    // icon.
    auto it = iconCache_.constFind(key);
    if (it != iconCache_.constEnd())
        return *it;
    const QIcon icon = themeIcon(names, fallback);
    iconCache_.insert(key, icon);
    return icon;
}

QColor FileListDelegate::textColor(const QModelIndex &index, const QColor &base) const {
    const ShellItem item = itemOf(index);
    // Starts from the list's colour rules, then lets `paintHook_` change the colour. The hook
    // receives the item, the text of its type column and the painted column.
    QColor color = listrules::listTextColor(item, base);
    if (paintHook_) {
        const QString type = index.siblingAtColumn(FileListModel::TypeColumn).data().toString();
        paintHook_(item, type, index.column(), color);
    }
    return color;
}

void FileListDelegate::paintSelection(QPainter *painter, const QRect &rect) const {
    // A vertical gradient: the top colour at the rect's top edge, the bottom colour at its bottom
    // edge.
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, selectionTopColor());
    gradient.setColorAt(1, selectionBottomColor());
    painter->fillRect(rect, gradient);
}

void FileListDelegate::paintIcon(QPainter *painter, const QRect &rect,
                                 const ShellItem &item) const {
    // The painter's opacity is saved so the ghosting can multiply with the cut fading and be
    // undone at the end. A hidden item that is also cut is drawn at 0.4 × 0.45 = 0.18 opacity.
    const qreal opacity = painter->opacity();
    if (item.isHidden())
        painter->setOpacity(opacity * kGhostOpacity);
    const QPixmap thumbnail = thumbnailFor(item);
    if (!thumbnail.isNull()) {
        // Keeps the picture's proportions and centres it. For example, a 320×240 image in a
        // 160×160 place becomes 160×120, drawn 20 px below the place's top.
        const QPixmap scaled =
            thumbnail.scaled(rect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter->drawPixmap(rect.x() + (rect.width() - scaled.width()) / 2,
                            rect.y() + (rect.height() - scaled.height()) / 2, scaled);
    } else {
        const QIcon icon = iconFor(item);
        const QPixmap enlarged = enlargedIcon(icon, rect.size());
        // A null result means the icon already fills its place, so QIcon paints it directly.
        if (enlarged.isNull()) {
            icon.paint(painter, rect, Qt::AlignCenter);
        } else {
            const QSize shown = enlarged.deviceIndependentSize().toSize();
            painter->drawPixmap(rect.x() + (rect.width() - shown.width()) / 2,
                                rect.y() + (rect.height() - shown.height()) / 2, enlarged);
        }
    }
    if (item.isSymLink())
        paintLinkEmblem(painter, rect);
    painter->setOpacity(opacity);
}

void FileListDelegate::paintLinkEmblem(QPainter *painter, const QRect &iconRect) const {
    // The emblem takes a third of the icon's shorter side: 48 px gives 16 px. For a 16 px icon 16
    // / 3 = 5, so the 8 px minimum applies.
    const int side =
        std::max(kMinEmblemSize, std::min(iconRect.width(), iconRect.height()) / kEmblemDivisor);
    // The emblem sits in the icon's bottom-left corner.
    const QRect emblem(iconRect.left(), iconRect.bottom() - side + 1, side, side);
    static const QIcon themed = QIcon::fromTheme(QStringLiteral("emblem-symbolic-link"));
    if (!themed.isNull()) {
        themed.paint(painter, emblem);
        return;
    }
    // No emblem in the theme: a white square with a dark arrow pointing up and right.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(emblem).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(QPen(QColor(40, 40, 40), 1));
    painter->setBrush(Qt::white);
    painter->drawRoundedRect(box, side / 6.0, side / 6.0);
    const qreal m = side * 0.25;
    const QPointF from(box.left() + m, box.bottom() - m);
    const QPointF to(box.right() - m, box.top() + m);
    painter->setPen(QPen(QColor(20, 20, 20), std::max(1.0, side / 8.0), Qt::SolidLine, Qt::RoundCap,
                         Qt::RoundJoin));
    painter->drawLine(from, to);
    const qreal head = side * 0.3;
    painter->drawPolyline(QPolygonF({to - QPointF(head, 0), to, to + QPointF(0, head)}));
    painter->restore();
}

QPixmap FileListDelegate::enlargedIcon(const QIcon &icon, const QSize &size) const {
    // QIcon never draws a picture bigger than the biggest it has: the style's pictures of
    // the computer and the drives are 16 px, and themes without colour pictures of devices
    // have none bigger either, which left 我的电脑 and the volumes small among full-size
    // folders and files.
    const QSize actual = icon.actualSize(size);
    // An empty size, or one that already reaches the place's width or height, needs no
    // enlargement.
    if (actual.isEmpty() || actual.width() >= size.width() || actual.height() >= size.height())
        return QPixmap();
    // The target is capped at three times the available picture. A 16 px icon in a 48 px place
    // reaches 48×48; in a 160 px thumbnail place it stops at 48×48 too.
    const QSize target =
        actual.scaled(size.boundedTo(actual * kMaxIconEnlargement), Qt::KeepAspectRatio);
    // The cache key packs width and height into one number, width in the upper 32 bits. Each icon
    // and target size is therefore scaled once.
    const auto key =
        std::make_pair(icon.cacheKey(), (qint64(target.width()) << 32) | target.height());
    auto it = enlargedIcons_.constFind(key);
    if (it != enlargedIcons_.constEnd())
        return *it;
    // The picture is taken at its real size and scaled in device pixels, then tagged with the
    // ratio. On a ratio-2 screen a 48 px target is a 96 px pixmap that draws 48 logical pixels
    // wide.
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap picture = icon.pixmap(actual, ratio)
                          .scaled(target * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(ratio);
    enlargedIcons_.insert(key, picture);
    return picture;
}

void FileListDelegate::paintGroupHeader(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const {
    painter->save();
    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(groupHeaderColor_);
    // The header reads as the group name followed by its item count in brackets.
    const QString title = QStringLiteral("%1 (%2)")
                              .arg(index.data().toString())
                              .arg(index.data(ListPresentationModel::GroupItemCountRole).toInt());
    const QRect textRect = option.rect.adjusted(kCellPadding * 2, 0, -kCellPadding, -2);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, title);
    const int textWidth = painter->fontMetrics().horizontalAdvance(title);
    const int lineY = option.rect.center().y();
    QColor line = groupHeaderColor_;
    line.setAlpha(110);
    painter->setPen(line);
    // A fainter line runs from 8 px after the title to the cell's right padding, through the row's
    // vertical centre.
    painter->drawLine(textRect.left() + textWidth + 8, lineY, option.rect.right() - kCellPadding,
                      lineY);
    painter->restore();
}

void FileListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const {
    // Group headers are painted once, in column 0; their other columns stay empty.
    if (index.data(ListPresentationModel::IsGroupHeaderRole).toBool()) {
        if (index.column() == 0)
            paintGroupHeader(painter, option, index);
        return;
    }
    const ShellItem item = itemOf(index);
    const bool selected = option.state & QStyle::State_Selected;
    // On the selection the palette's highlighted text stays readable; the colour rules
    // (olive for today, red for programs) are for the plain background.
    const QColor color = selected ? option.palette.color(QPalette::HighlightedText)
                                  : textColor(index, option.palette.color(QPalette::Text));
    painter->save();
    // Clipping keeps icons and text from spilling into neighbouring cells.
    painter->setClipRect(option.rect);
    QRect rect = option.rect;
    if (selected)
        paintSelection(painter, rect.adjusted(0, 0, 0, 0));
    // Cut items fade until they are pasted; the selection keeps its full colour.
    if (isCut(item))
        painter->setOpacity(painter->opacity() * kCutOpacity);
    painter->setPen(color);
    const QFontMetrics metrics(option.font);
    const int icon = iconSize();
    const QString text = index.data().toString();

    if (isDetailsStyle(style_)) {
        QRect textRect = rect.adjusted(kCellPadding, 0, -kCellPadding, 0);
        if (index.column() == 0) {
            paintIcon(painter,
                      QRect(textRect.left(), rect.top() + (rect.height() - icon) / 2, icon, icon),
                      item);
            textRect.setLeft(textRect.left() + icon + kCellPadding);
        }
        // Report columns take their alignment from the model, so sizes can align right while names
        // align left.
        const int align = index.data(Qt::TextAlignmentRole).toInt();
        painter->drawText(textRect, align,
                          metrics.elidedText(text, Qt::ElideRight, textRect.width()));
    } else if (style_ == xz::ListViewStyle::Tile) {
        const QRect iconRect(rect.left() + kCellPadding, rect.top() + (rect.height() - icon) / 2,
                             icon, icon);
        paintIcon(painter, iconRect, item);
        const QRect textRect(iconRect.right() + kCellPadding * 2, rect.top() + kCellPadding,
                             rect.right() - iconRect.right() - kCellPadding * 3,
                             rect.height() - kCellPadding * 2);
        const QModelIndex typeIndex = index.siblingAtColumn(FileListModel::TypeColumn);
        const QModelIndex sizeIndex = index.siblingAtColumn(FileListModel::SizeColumn);
        // The tile shows the name, type and size, one per line. Empty ones are removed so the rest
        // stay vertically centred. With three lines of 16 px in a 64 px tile, the text area is 56
        // px and the first line starts 4 px down.
        QStringList lines{text, typeIndex.data().toString(), sizeIndex.data().toString()};
        lines.removeAll(QString());
        const int lineHeight = metrics.height();
        int y = textRect.top() + (textRect.height() - lineHeight * int(lines.size())) / 2;
        for (int i = 0; i < lines.size(); ++i, y += lineHeight) {
            // Lines after the name use the placeholder colour, but on the selection they keep the
            // highlighted text colour.
            if (i > 0 && !selected)
                painter->setPen(option.palette.color(QPalette::PlaceholderText));
            painter->drawText(QRect(textRect.left(), y, textRect.width(), lineHeight),
                              Qt::AlignLeft | Qt::AlignVCenter,
                              metrics.elidedText(lines.at(i), Qt::ElideRight, textRect.width()));
        }
    } else if (style_ == xz::ListViewStyle::SmallIcon || style_ == xz::ListViewStyle::List) {
        const QRect iconRect(rect.left() + kCellPadding, rect.top() + (rect.height() - icon) / 2,
                             icon, icon);
        paintIcon(painter, iconRect, item);
        const QRect textRect = rect.adjusted(icon + kCellPadding * 3, 0, -kCellPadding, 0);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(text, Qt::ElideRight, textRect.width()));
    } else {
        // Large icons and thumbnails: the picture above, the name centred below it.
        const int textHeight = metrics.height() * 2;
        const QRect iconRect(rect.left() + (rect.width() - icon) / 2, rect.top() + kCellPadding,
                             icon, std::min(icon, rect.height() - textHeight - kCellPadding * 2));
        paintIcon(painter, iconRect, item);
        const QRect textRect(rect.left() + kCellPadding, iconRect.bottom() + kCellPadding,
                             rect.width() - kCellPadding * 2, textHeight);
        // Wrapping lets the name use both lines, so it is elided in the middle to about two widths
        // of text.
        painter->drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere,
                          metrics.elidedText(text, Qt::ElideMiddle, textRect.width() * 2 - 8));
    }
    painter->restore();
}

QSize FileListDelegate::sizeHint(const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
    const bool header = index.data(ListPresentationModel::IsGroupHeaderRole).toBool();
    if (isDetailsStyle(style_)) {
        // The base hint covers only the text, so the icon's width is added for the column to fit
        // both.
        const int width = QStyledItemDelegate::sizeHint(option, index).width() + iconSize();
        return QSize(width, header ? kGroupHeaderHeight : cellSize().height());
    }
    if (header)
        return QSize(std::max(headerWidth_, 100), kGroupHeaderHeight);
    return cellSize();
}
