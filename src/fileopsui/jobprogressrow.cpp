// JobProgressRow: layout and texts of one job's progress.
#include "fileopsui/jobprogressrow.h"

#include "fileopsui/itemfacts.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

using fileops::JobPhase;

namespace {

// The bar's resolution: enough steps for a smooth bar on any screen width.
constexpr int kBarSteps = 1000;
// Widths the path texts are elided to, so a deep path never widens the window.
constexpr int kPathTextPx = 420;

// Middle elision keeps both the start of the path and its last component visible.
QString elidedPath(const QString &path, const QFont &font) {
    return QFontMetrics(font).elidedText(path, Qt::ElideMiddle, kPathTextPx);
}

} // namespace

// last_ is seeded with the id and operation, and update(last_) runs last, so the row shows its
// waiting texts before any report arrives. update() reads cancel_, so every child must exist
// first.
JobProgressRow::JobProgressRow(fileops::JobId id, fileops::Operation operation,
                               const QString &fromText, const QString &toText, QWidget *parent)
    : QWidget(parent), id_(id), fromText_(fromText), toText_(toText) {
    setObjectName(QStringLiteral("jobrow%1").arg(id));
    last_.id = id;
    last_.operation = operation;
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("title"));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    grid->addWidget(title_, 0, 0);

    // The "to" part appears only when a target text is given. The tooltip carries the full,
    // unelided paths.
    QString fromTo = QStringLiteral("从 %1").arg(elidedPath(fromText, font()));
    if (!toText.isEmpty())
        fromTo += QStringLiteral(" 到 %1").arg(elidedPath(toText, font()));
    fromTo_ = new QLabel(fromTo, this);
    fromTo_->setObjectName(QStringLiteral("fromto"));
    fromTo_->setToolTip(toText.isEmpty() ? fromText
                                         : QStringLiteral("从 %1\n到 %2").arg(fromText, toText));
    grid->addWidget(fromTo_, 1, 0);

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("bar"));
    bar_->setRange(0, kBarSteps);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(14);
    grid->addWidget(bar_, 2, 0);

    detail_ = new QLabel(this);
    detail_->setObjectName(QStringLiteral("detail"));
    grid->addWidget(detail_, 3, 0);
    current_ = new QLabel(this);
    current_->setObjectName(QStringLiteral("current"));
    // The current-item line is dimmed by giving it the disabled text colour.
    QPalette dim = current_->palette();
    dim.setColor(QPalette::WindowText, dim.color(QPalette::Disabled, QPalette::WindowText));
    current_->setPalette(dim);
    grid->addWidget(current_, 4, 0);

    pause_ = new QToolButton(this);
    pause_->setObjectName(QStringLiteral("pause"));
    pause_->setAutoRaise(true);
    pause_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The request asks for the opposite of the last reported state. The button's label and icon
    // change only when a report with the new state arrives.
    connect(pause_, &QToolButton::clicked, this,
            [this] { emit pauseRequested(id_, !last_.paused); });
    grid->addWidget(pause_, 2, 1);
    cancel_ = new QToolButton(this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setAutoRaise(true);
    cancel_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    cancel_->setText(QStringLiteral("取消"));
    cancel_->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // Once cancel is clicked, update() keeps pause disabled too, because it ANDs with
    // cancel_->isEnabled().
    connect(cancel_, &QToolButton::clicked, this, [this] {
        cancel_->setEnabled(false); // one request is enough; the end comes from the job
        pause_->setEnabled(false);
        emit cancelRequested(id_);
    });
    grid->addWidget(cancel_, 2, 2);
    grid->setColumnStretch(0, 1);
    update(last_);
}

void JobProgressRow::update(const fileops::JobProgress &progress) {
    last_ = progress;
    title_->setText(titleText());
    detail_->setText(detailText());
    const QByteArray current = QByteArray::fromStdString(progress.currentPath);
    // While queued, the current path is hidden even if the report carries one.
    current_->setText(current.isEmpty() || progress.phase == JobPhase::Queued
                          ? QString()
                          : QStringLiteral("正在处理：%1").arg(opstext::lastComponent(current)));

    // A range of 0 to 0 makes QProgressBar show its busy animation. A paused job in the counting
    // phase instead gets a fixed bar, so it does not look as if it is working.
    if (progress.phase == JobPhase::Counting && !progress.paused) {
        bar_->setRange(0, 0); // busy until the totals are known
    } else {
        bar_->setRange(0, kBarSteps);
        // Bytes take precedence over items. For example, with no byte total and 3 of 4 items done,
        // the fraction is 0.75 and the bar value is 750. Syncing and Finished force a full bar,
        // and min() caps it if the done count passes the total.
        double fraction = 0;
        if (progress.bytesTotal > 0)
            fraction = double(progress.bytesDone) / double(progress.bytesTotal);
        else if (progress.itemsTotal > 0)
            fraction = double(progress.itemsDone) / double(progress.itemsTotal);
        if (progress.phase == JobPhase::Syncing || progress.phase == JobPhase::Finished)
            fraction = 1;
        bar_->setValue(static_cast<int>(std::min(1.0, fraction) * kBarSteps));
    }
    pause_->setText(progress.paused ? QStringLiteral("继续") : QStringLiteral("暂停"));
    pause_->setIcon(
        style()->standardIcon(progress.paused ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
    // Pausing is offered only while the job can still act on it: not during syncing, not after the
    // end, and not once cancel was requested.
    pause_->setEnabled(cancel_->isEnabled() && progress.phase != JobPhase::Syncing &&
                       progress.phase != JobPhase::Finished);
}

QString JobProgressRow::titleText() const {
    const QString verb = QString::fromUtf8(fileops::operationText(last_.operation));
    // The item count is added to the title only once a total is known.
    const QString items =
        last_.itemsTotal > 0 ? QStringLiteral(" %1 项").arg(last_.itemsTotal) : QString();
    // The paused state takes precedence over the phase in the title.
    if (last_.paused)
        return QStringLiteral("已暂停：%1%2").arg(verb, items);
    switch (last_.phase) {
    case JobPhase::Queued:
        return QStringLiteral("等待中：%1").arg(verb);
    case JobPhase::Counting:
        return QStringLiteral("正在准备%1…").arg(verb);
    case JobPhase::Syncing:
        return QStringLiteral("正在写入磁盘：%1%2").arg(verb, items);
    default:
        return QStringLiteral("正在%1%2").arg(verb, items);
    }
}

// Returns empty when neither total is known yet; detailText removes that empty part.
QString JobProgressRow::amountText() const {
    if (last_.bytesTotal > 0)
        return QStringLiteral("%1 / %2").arg(
            opstext::sizeText(static_cast<qint64>(last_.bytesDone)),
            opstext::sizeText(static_cast<qint64>(last_.bytesTotal)));
    if (last_.itemsTotal > 0)
        return QStringLiteral("%1 / %2 项").arg(last_.itemsDone).arg(last_.itemsTotal);
    return {};
}

QString JobProgressRow::detailText() const {
    switch (last_.phase) {
    case JobPhase::Queued:
        return QStringLiteral("等待同一磁盘上的其他操作完成");
    case JobPhase::Counting:
        return last_.itemsTotal > 0 ? QStringLiteral("已找到 %1 项").arg(last_.itemsTotal)
                                    : QStringLiteral("正在计算项目数和大小…");
    case JobPhase::Syncing:
        return QStringLiteral("%1，正在确保数据写入磁盘…").arg(amountText());
    default:
        break;
    }
    // Speed and time left are left out while paused. Removing empty strings before joining keeps a
    // missing amount from leaving a stray leading separator.
    QStringList parts;
    parts << amountText();
    if (!last_.paused) {
        const QString speed = opstext::speedText(last_.bytesPerSecond);
        if (!speed.isEmpty())
            parts << QStringLiteral("速度 %1").arg(speed);
        const QString left = opstext::timeLeftText(last_.secondsLeft);
        if (!left.isEmpty())
            parts << QStringLiteral("剩余 %1").arg(left);
    }
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}
