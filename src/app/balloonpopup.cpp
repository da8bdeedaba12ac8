// BalloonPopup: layout, placement and timed hiding of the own balloon window.
#include "app/balloonpopup.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// Distance of the pop-up from the window's corner, and its text width before wrapping.
constexpr int kMargin = 12;
constexpr int kTextWidth = 320;
constexpr int kIconSize = 32;
} // namespace

BalloonPopup::BalloonPopup()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowStaysOnTopHint),
      iconLabel_(new QLabel(this)), titleLabel_(new QLabel(this)), textLabel_(new QLabel(this)) {
    setObjectName("kezballoon");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet("BalloonPopup{background:#ffffe1;border:1px solid #767676;}");
    setAttribute(Qt::WA_StyledBackground);
    QFont bold = titleLabel_->font();
    bold.setBold(true);
    titleLabel_->setFont(bold);
    textLabel_->setWordWrap(true);
    textLabel_->setMaximumWidth(kTextWidth);
    auto *texts = new QVBoxLayout;
    texts->addWidget(titleLabel_);
    texts->addWidget(textLabel_);
    auto *row = new QHBoxLayout(this);
    // The window always takes the size its current text needs, smaller as well as larger:
    // a short message after a long one must not keep the long one's box.
    row->setSizeConstraint(QLayout::SetFixedSize);
    row->addWidget(iconLabel_, 0, Qt::AlignTop);
    row->addLayout(texts);
    hideTimer_.setSingleShot(true);
    hideTimer_.setTimerType(Qt::PreciseTimer); // the display time is exact, not within 5 %
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
}

void BalloonPopup::showMessage(const QString &title, const QString &text, const QIcon &icon, int ms,
                               QWidget *anchor) {
    hide();
    iconLabel_->setVisible(!icon.isNull());
    iconLabel_->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(kIconSize, kIconSize));
    titleLabel_->setText(title);
    textLabel_->setText(text);
    layout()->activate();
    placeInside(anchor);
    show();
    hideTimer_.start(ms);
}

QString BalloonPopup::title() const {
    return titleLabel_->text();
}
QString BalloonPopup::text() const {
    return textLabel_->text();
}

// Where clients cannot place windows (Wayland) a tool tip is placed relative to its transient
// parent, so that must be the window it belongs inside, not whichever had the input last.
void BalloonPopup::placeInside(QWidget *anchor) {
    QRect area;
    if (anchor && anchor->isVisible()) {
        anchor = anchor->window();
        area = anchor->geometry();
        create();
        windowHandle()->setTransientParent(anchor->windowHandle());
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    move(std::max(area.left(), area.right() - width() - kMargin),
         std::max(area.top(), area.bottom() - height() - kMargin));
}
