// WindowTranslucency: a top-level window's opacity, set by the platform or painted by us.
#pragma once

#include <QObject>

class QWidget;

// Keeps one window at the opacity asked for. Where the platform sets window opacity the
// window's own opacity is used. Elsewhere (Wayland) the window is made translucent when it
// is attached: its child widgets are drawn through opacity effects and the uncovered rest of
// the window is filled with the palette's window colour at the same alpha, so the window
// shows the same opacity on every compositor. Attach before the window is first shown: a
// window's alpha channel is chosen when it is created. Lives as a child of its window; user-
// interface thread only.
class WindowTranslucency : public QObject {
    Q_OBJECT
public:
    // The window's helper, made on first use.
    static WindowTranslucency *attach(QWidget *window);

    // 0 < opacity <= 1; 1 is fully opaque.
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }
    bool paints() const { return paints_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowTranslucency(QWidget *window);
    void applyToChildren();
    void applyTo(QWidget *child);
    void paintUncovered();

    QWidget *window_;
    bool paints_;
    double opacity_ = 1.0;
};
