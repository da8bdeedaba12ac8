// Tkezaboutf: the about box with the credit block, the project's web link and the version.
#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;

// A small fixed-size tool window, always above normal windows and centred on the main window
// when shown. A click on a free area of the box, releasing Escape, or a click on the link
// (which first asks the desktop to open the web page) closes it; a closed box deletes
// itself. Several boxes may be open at once. User-interface thread only.
class Tkezaboutf : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kClientSize{219, 109};
    static QUrl webAddress();

    explicit Tkezaboutf(QWidget *parent = nullptr);
    // Centres the box on `owner` (the main window) and shows it without making it modal.
    void showCentredOn(const QWidget *owner);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *addLabel(const char *name, const QString &text, int left, int top);
    void kezwebClick();

    QLabel *web_ = nullptr;
};
