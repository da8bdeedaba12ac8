// WindowTranslucency: the platform's window opacity, or effects and a painted background.
#include "app/windowtranslucency.h"

#include "app/windowabilities.h"

#include <QChildEvent>
#include <QGraphicsOpacityEffect>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace {
constexpr const char *kHelperName = "kezwindowtranslucency";
} // namespace

WindowTranslucency *WindowTranslucency::attach(QWidget *window) {
    if (auto *helper =
            window->findChild<WindowTranslucency *>(kHelperName, Qt::FindDirectChildrenOnly))
        return helper;
    return new WindowTranslucency(window);
}

WindowTranslucency::WindowTranslucency(QWidget *window)
    : QObject(window), window_(window), paints_(!WindowAbilities::current().setsOpacity) {
    setObjectName(kHelperName);
    if (!paints_)
        return;
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->installEventFilter(this);
}

void WindowTranslucency::setOpacity(double opacity) {
    opacity_ = std::clamp(opacity, 0.0, 1.0);
    if (!paints_) {
        window_->setWindowOpacity(opacity_);
        return;
    }
    applyToChildren();
    window_->update();
}

void WindowTranslucency::applyToChildren() {
    for (QWidget *child : window_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        applyTo(child);
}

// An opaque window keeps its children free of effects, which cost a pixmap per repaint.
void WindowTranslucency::applyTo(QWidget *child) {
    if (child->isWindow())
        return;
    if (opacity_ >= 1.0) {
        if (qobject_cast<QGraphicsOpacityEffect *>(child->graphicsEffect()))
            child->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(child->graphicsEffect());
    if (!effect) {
        if (child->graphicsEffect())
            return; // someone else's effect stays
        effect = new QGraphicsOpacityEffect(child);
        child->setGraphicsEffect(effect);
    }
    // What the child leaves unpainted would otherwise be a hole through the window.
    child->setAutoFillBackground(true);
    effect->setOpacity(opacity_);
}

// The window's own background, where no child draws, at the window's alpha.
void WindowTranslucency::paintUncovered() {
    QRegion uncovered(window_->rect());
    if (opacity_ < 1.0)
        for (QWidget *child : window_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow() && child->isVisible() && child->graphicsEffect())
                uncovered -= child->geometry();
    QColor colour = window_->palette().color(window_->backgroundRole());
    colour.setAlphaF(float(opacity_));
    QPainter painter(window_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &rect : uncovered)
        painter.fillRect(rect, colour);
}

bool WindowTranslucency::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window_) {
        if (event->type() == QEvent::Paint)
            paintUncovered(); // the window's own painting follows on top
        else if (event->type() == QEvent::ChildPolished && opacity_ < 1.0)
            if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                applyTo(child);
    }
    return QObject::eventFilter(watched, event);
}
