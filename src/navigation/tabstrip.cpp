// TabStrip: wrapping layout, painting and hit testing of the flat tabs.
#include "navigation/tabstrip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

constexpr int kIconSize = 16;
// A tab is its text width plus 32 pixels wide: 6 + 16 + 4 + text + 6.
constexpr int kPadding = 6; // inside a tab, left and right of its content
constexpr int kIconTextGap = 4;
constexpr int kSpacing = 2; // between tabs and between rows
constexpr int kVerticalPadding = 4;

} // namespace

// Minimum vertical policy with height-for-width lets the layout give the strip exactly the rows
// its tabs need at the current width.
TabStrip::TabStrip(QWidget *parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TabStrip::setIcon(const QIcon &icon) {
    m_icon = icon;
    update();
}

void TabStrip::addTab(const QString &caption) {
    addTabs({caption});
}

// Text widths are not measured here; tabSize measures them on first use.
void TabStrip::addTabs(const QStringList &captions) {
    if (captions.isEmpty()) {
        return;
    }
    m_captions.append(captions);
    if (m_current < 0) {
        m_current = 0;
    }
    relayout();
}

void TabStrip::removeTab(int index) {
    if (index < 0 || index >= count()) {
        return;
    }
    m_captions.removeAt(index);
    if (index < m_textWidths.size()) {
        m_textWidths.removeAt(index);
    }
    // Removing a tab before the current one shifts current down so it keeps the same tab, for
    // example current 3 with tab 1 removed becomes 2. Removing the current tab keeps the index,
    // now on the next tab, unless it was last. With no tabs left, current becomes -1.
    if (m_current >= count() || (index < m_current)) {
        m_current = count() == 0 ? -1 : std::max(0, m_current - 1);
    }
    relayout();
}

void TabStrip::setCurrentIndex(int index) {
    // -1 is accepted to mean no current tab; any other index out of range is ignored.
    if (index >= -1 && index < count()) {
        m_current = index;
        update();
    }
}

int TabStrip::tabAt(const QPoint &point) const {
    for (int i = 0; i < m_rects.size(); ++i) {
        // The kSpacing gaps between tabs belong to no rectangle, so points there give -1.
        if (m_rects[i].contains(point)) {
            return i;
        }
    }
    return -1;
}

QRect TabStrip::tabRect(int index) const {
    return m_rects.value(index);
}

QSize TabStrip::tabSize(int index) const {
    // Widths are appended in caption order until the index is covered, and the mutable cache lets
    // this const method fill it. The height is the larger of 16 and the font height, plus 8; a
    // font 17 high gives 25.
    while (m_textWidths.size() <= index) {
        m_textWidths.append(fontMetrics().horizontalAdvance(m_captions[m_textWidths.size()]));
    }
    const int textWidth = m_textWidths[index];
    const int height = std::max(kIconSize, fontMetrics().height()) + 2 * kVerticalPadding;
    return {kPadding + kIconSize + kIconTextGap + textWidth + kPadding, height};
}

QList<QRect> TabStrip::layoutFor(int width) const {
    QList<QRect> rects;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (int i = 0; i < count(); ++i) {
        const QSize size = tabSize(i);
        // x > 0 keeps at least one tab per row, so a tab wider than the strip still gets a row of
        // its own. At width 200 with tabs 90 wide, tabs sit at x 0 and 92, and the third wraps
        // because 184 + 90 > 200.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight + kSpacing;
            rowHeight = 0;
        }
        rects.append(QRect(QPoint(x, y), size));
        x += size.width() + kSpacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return rects;
}

int TabStrip::heightForWidth(int width) const {
    if (count() == 0) {
        return 0;
    }
    int bottom = 0;
    for (const QRect &rect : layoutFor(width)) {
        bottom = std::max(bottom, rect.bottom() + 1);
    }
    // The extra kSpacing leaves a gap under the last row; with no tabs the strip asks for no
    // height at all.
    return bottom + kSpacing;
}

QSize TabStrip::sizeHint() const {
    // Assumes at least 200 pixels so a strip not yet laid out still asks for a sensible height.
    const int width = std::max(this->width(), 200);
    return {width, heightForWidth(width)};
}

QSize TabStrip::minimumSizeHint() const {
    return {0, heightForWidth(std::max(width(), 200))};
}

void TabStrip::relayout() {
    m_rects = layoutFor(std::max(width(), 1));
    updateGeometry();
    update();
}

void TabStrip::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // updateGeometry is called only when the last tab's bottom moves, that is when the row count
    // changes, so a plain resize asks for no new layout.
    const int before = m_rects.isEmpty() ? 0 : m_rects.last().bottom();
    m_rects = layoutFor(width());
    if ((m_rects.isEmpty() ? 0 : m_rects.last().bottom()) != before) {
        updateGeometry();
    }
}

void TabStrip::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Cached text widths belong to the old font, so they are dropped and measured again during
        // relayout.
        m_textWidths.clear();
        relayout();
    }
}

void TabStrip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    for (int i = 0; i < m_rects.size(); ++i) {
        const QRect rect = m_rects[i];
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = rect;
        option.features = QStyleOptionButton::Flat;
        // Only the current tab gets a pressed bevel; the others are flat, with just icon and text.
        if (i == m_current) {
            option.state |= QStyle::State_On | QStyle::State_Sunken;
            style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
        }
        const QRect iconRect(rect.left() + kPadding, rect.center().y() - kIconSize / 2 + 1,
                             kIconSize, kIconSize);
        m_icon.paint(&painter, iconRect);
        const QRect textRect = rect.adjusted(kPadding + kIconSize + kIconTextGap, 0, -kPadding, 0);
        painter.setPen(palette().color(i == m_current ? QPalette::Active : QPalette::Inactive,
                                       QPalette::ButtonText));
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         m_captions[i]);
    }
}

void TabStrip::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        const int index = tabAt(event->position().toPoint());
        // A press on the current tab or between tabs changes nothing and emits nothing.
        if (index >= 0 && index != m_current) {
            m_current = index;
            update();
            emit currentChanged(index);
        }
    }
    QWidget::mousePressEvent(event);
}

void TabStrip::mouseReleaseEvent(QMouseEvent *event) {
    // Emitted for every button and position, off the tabs too; TabRow uses tabAt to decide.
    emit released(event->button(), event->position().toPoint());
    QWidget::mouseReleaseEvent(event);
}
