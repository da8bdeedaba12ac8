// Balloon: choice between the tray's balloon and the own pop-up, cutting and icon kinds.
#include "app/balloon.h"

#include "app/balloonpopup.h"

#include <QApplication>
#include <QStyle>
#include <QSystemTrayIcon>

namespace {

// Returns s whole when it fits; otherwise it keeps the first max UTF-16 units, or one fewer if the
// last one kept opens a surrogate pair. For example, max 3 on "ab😀x" keeps "ab".
QString cut(const QString &s, int max) {
    if (s.size() <= max)
        return s;
    int n = max;
    if (s.at(n - 1).isHighSurrogate()) // never leave half a character behind
        --n;
    return s.left(n);
}

QIcon popupIcon(UserMessage::Kind kind) {
    QStyle *style = QApplication::style();
    switch (kind) {
    case UserMessage::Info:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case UserMessage::Warning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case UserMessage::Error:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    // Custom messages carry the application's own window icon; kinds not listed get an empty icon.
    case UserMessage::Custom:
        return QApplication::windowIcon();
    default:
        return QIcon();
    }
}

QSystemTrayIcon::MessageIcon trayIcon(UserMessage::Kind kind) {
    switch (kind) {
    case UserMessage::Info:
        return QSystemTrayIcon::Information;
    case UserMessage::Warning:
        return QSystemTrayIcon::Warning;
    case UserMessage::Error:
        return QSystemTrayIcon::Critical;
    // Custom also lands here, but show passes the window icon to the tray for it instead.
    default:
        return QSystemTrayIcon::NoIcon;
    }
}

} // namespace

Balloon::Balloon(QWidget *anchor, QSystemTrayIcon *tray, QObject *parent)
    : QObject(parent), anchor_(anchor), tray_(tray) {}

Balloon::~Balloon() {
    delete popup_;
}

// All four must hold. With no tray, a hidden tray or no balloon support, show uses the pop-up.
bool Balloon::trayCanShowBalloon() const {
    return tray_ && tray_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable() &&
           QSystemTrayIcon::supportsMessages();
}

QWidget *Balloon::popup() const {
    return popup_;
}

void Balloon::show(const QString &title, const QString &text, UserMessage::Kind kind,
                   QWidget *over) {
    // Each call takes the previous message's serial plus one, so last_ records the route and the
    // trimmed texts actually shown.
    const int serial = last_.serial + 1;
    last_ = {cut(title, kMaxTitleChars), cut(text, kMaxTextChars), kind, trayCanShowBalloon(),
             serial};
    if (last_.viaTray) {
        // Hides an open pop-up, so only the newest message is on screen when the route switches to
        // the tray.
        if (popup_)
            popup_->hide();
        if (kind == UserMessage::Custom)
            tray_->showMessage(last_.title, last_.text, QApplication::windowIcon(), kDisplayMs);
        else
            tray_->showMessage(last_.title, last_.text, trayIcon(kind), kDisplayMs);
        return;
    }
    // The pop-up is made on first need, owned here and deleted in the destructor; without `over`
    // it is placed by anchor_.
    if (!popup_)
        popup_ = new BalloonPopup;
    popup_->showMessage(last_.title, last_.text, popupIcon(kind), kDisplayMs,
                        over ? over : anchor_);
}
