// Tkezaboutf: layout of the six labels, the closing rules and the link.
#include "app/aboutbox.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWindow>

namespace {
// Label colour and font size of the box.
const QColor kLabelColor(153, 137, 137);
constexpr int kFontPixelHeight = 11;
// The credit block: the project's own texts.
constexpr const char *kAuthorLine = "作者：星舟文件工坊开发组";
constexpr const char *kMailLine = "邮箱：dev@xingzhou.example.org";
constexpr const char *kMessagingLine = "交流群：暂未开设";
constexpr const char *kWebAddress = "https://xingzhou.example.org/";
} // namespace

QUrl Tkezaboutf::webAddress() {
    return QUrl(QString::fromLatin1(kWebAddress));
}

Tkezaboutf::Tkezaboutf(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("kezaboutf");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("关于"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(kFontPixelHeight);
    setFont(font);
    setFixedSize(kClientSize);
    addLabel("sLabel1", QString::fromUtf8(kAuthorLine), 8, 8);
    addLabel("sLabel2", QString::fromUtf8(kMailLine), 8, 28);
    addLabel("sLabel3", QString::fromUtf8(kMessagingLine), 8, 49);
    addLabel("sLabel5", QStringLiteral("网址："), 8, 68);
    web_ = addLabel("kezweb", webAddress().toString(), 47, 68);
    QFont underlined = web_->font();
    underlined.setUnderline(true);
    web_->setFont(underlined);
    web_->setCursor(Qt::PointingHandCursor);
    addLabel("sLabel4", QStringLiteral("版本：V 1.0"), 8, 88);
}

QLabel *Tkezaboutf::addLabel(const char *name, const QString &text, int left, int top) {
    auto *label = new QLabel(text, this);
    label->setObjectName(name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kLabelColor);
    label->setPalette(palette);
    // A style sheet on the application would otherwise recolour the labels.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(kLabelColor.name()));
    label->move(left, top);
    label->adjustSize();
    // Clicks on the labels stay with them: only the box's free area closes the box.
    label->installEventFilter(this);
    return label;
}

void Tkezaboutf::showCentredOn(const QWidget *owner) {
    if (owner) {
        move(owner->frameGeometry().center() - rect().center());
        // Window managers give a box without a window of its own to belong to the buttons
        // of a main window (minimise, maximise); as a dialog of the window it keeps the close
        // button only. The box stays the application's: it outlives its window.
        if (QWindow *ownerWindow = owner->window()->windowHandle()) {
            winId();
            windowHandle()->setTransientParent(ownerWindow);
        }
    }
    show();
    raise();
    activateWindow();
}

bool Tkezaboutf::eventFilter(QObject *watched, QEvent *event) {
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if (!press && !release)
        return QWidget::eventFilter(watched, event);
    if (watched == web_ && release) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && web_->rect().contains(mouse->position().toPoint()))
            kezwebClick();
    }
    return true;
}

void Tkezaboutf::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        close();
}

void Tkezaboutf::keyReleaseEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyReleaseEvent(event);
}

// A page that cannot be opened is not reported; the box closes all the same.
void Tkezaboutf::kezwebClick() {
    QDesktopServices::openUrl(webAddress());
    close();
}
