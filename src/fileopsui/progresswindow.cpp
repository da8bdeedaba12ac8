// ProgressWindow: rows, the delayed showing and the window's title.
#include "fileopsui/progresswindow.h"

#include "fileopsui/jobprogressrow.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

// A top-level window even with a parent (Qt::Window): a summary label over a scroll area whose
// list widget holds the rows and separators.
ProgressWindow::ProgressWindow(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("kezprogresswindow"));
    setWindowTitle(QStringLiteral("文件操作"));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("summary"));
    layout->addWidget(summary_);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll_);
    list->setBackgroundRole(QPalette::Base);
    list->setAutoFillBackground(true);
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    // This trailing stretch is why every insert goes at count() - 1: rows and separators stay
    // above it, packed at the top when the list is shorter than the scroll area.
    rows_->addStretch(1);
    scroll_->setWidget(list);
    layout->addWidget(scroll_, 1);
    setMinimumWidth(600);

    // Single-shot: addJob starts it for the full delay, and considerShowing restarts it for
    // whatever time the oldest job still lacks.
    showTimer_.setSingleShot(true);
    connect(&showTimer_, &QTimer::timeout, this, &ProgressWindow::considerShowing);
}

void ProgressWindow::addJob(fileops::JobId id, fileops::Operation operation,
                            const QString &fromText, const QString &toText) {
    // A duplicate id is ignored; the existing row keeps its place and its last progress.
    if (jobs_.count(id))
        return;
    Entry entry;
    entry.row = new JobProgressRow(id, operation, fromText, toText, rows_->parentWidget());
    connect(entry.row, &JobProgressRow::pauseRequested, this, &ProgressWindow::pauseRequested);
    connect(entry.row, &JobProgressRow::cancelRequested, this, &ProgressWindow::cancelRequested);
    // A separator is made only when other jobs already exist, and it sits above the new row.
    if (!jobs_.empty()) {
        entry.separator = new QFrame(rows_->parentWidget());
        entry.separator->setFrameShape(QFrame::HLine);
        entry.separator->setFrameShadow(QFrame::Sunken);
        rows_->insertWidget(rows_->count() - 1, entry.separator);
    }
    rows_->insertWidget(rows_->count() - 1, entry.row);
    entry.age.start();
    jobs_.emplace(id, entry);
    // A new job lifts the user's dismissal, so a closed window can appear again for it.
    dismissed_ = false;
    updateTitle();
    fitHeight();
    // A running timer is left alone: it already fires when an older job reaches the delay, which
    // is no later than this job's.
    if (!showTimer_.isActive())
        showTimer_.start(kShowDelayMs);
}

void ProgressWindow::updateJob(const fileops::JobProgress &progress) {
    const auto it = jobs_.find(progress.id);
    // Progress for an id never added or already removed is dropped.
    if (it == jobs_.end())
        return;
    it->second.row->update(progress);
    // Recounted because this update may have moved the job out of Queued.
    updateTitle();
}

void ProgressWindow::removeJob(fileops::JobId id) {
    const auto it = jobs_.find(id);
    if (it == jobs_.end())
        return;
    // delete on a null separator does nothing, and a deleted widget leaves its layout.
    delete it->second.separator;
    delete it->second.row;
    jobs_.erase(it);
    // The first row never has a separator above it.
    if (!jobs_.empty() && jobs_.begin()->second.separator) {
        delete jobs_.begin()->second.separator;
        jobs_.begin()->second.separator = nullptr;
    }
    updateTitle();
    if (jobs_.empty()) {
        // Nothing is left to show, so a pending show is cancelled; dismissed_ stays as it was
        // until the next addJob.
        showTimer_.stop();
        hide();
    } else {
        fitHeight();
    }
}

JobProgressRow *ProgressWindow::row(fileops::JobId id) const {
    const auto it = jobs_.find(id);
    return it == jobs_.end() ? nullptr : it->second.row;
}

void ProgressWindow::considerShowing() {
    if (jobs_.empty() || dismissed_)
        return;
    // Despite its name this ends up holding the largest age, that of the oldest job. Trace: ages
    // 300 and 700 ms, neither at 1000, so the timer restarts for 300 ms, when the 700 ms job turns
    // 1000.
    qint64 youngest = -1;
    for (const auto &[id, entry] : jobs_) {
        const qint64 age = entry.age.elapsed();
        if (age >= kShowDelayMs) {
            // An already visible window is not raised again on later timeouts.
            if (!isVisible()) {
                fitHeight();
                show();
                raise();
            }
            return;
        }
        youngest = std::max(youngest, age);
    }
    showTimer_.start(static_cast<int>(kShowDelayMs - youngest));
}

void ProgressWindow::updateTitle() {
    int running = 0;
    int queued = 0;
    for (const auto &[id, entry] : jobs_) {
        // Every phase other than Queued counts as running.
        if (entry.row->lastProgress().phase == fileops::JobPhase::Queued)
            ++queued;
        else
            ++running;
    }
    // Example: 2 running and 1 queued give "2 项操作正在进行，1 项等待中", and the title "文件操作 - " followed by
    // that text.
    QString text = QStringLiteral("%1 项操作正在进行").arg(running);
    if (queued > 0)
        text += QStringLiteral("，%1 项等待中").arg(queued);
    summary_->setText(text);
    setWindowTitle(QStringLiteral("文件操作 - %1").arg(text));
}

void ProgressWindow::fitHeight() {
    int shown = 0;
    int height = 0;
    for (const auto &[id, entry] : jobs_) {
        // Only the first kVisibleRows entries in map order count; with 6 jobs the scroll area is
        // sized for 4 rows and their separators, and the rest scroll.
        if (shown++ == kVisibleRows)
            break;
        height += entry.row->sizeHint().height() +
                  (entry.separator ? entry.separator->sizeHint().height() : 0);
    }
    scroll_->setMinimumHeight(height + 2 * scroll_->frameWidth());
    // A hidden window is not resized here; considerShowing calls fitHeight again right before
    // show().
    if (isVisible())
        adjustSize();
}

void ProgressWindow::closeEvent(QCloseEvent *event) {
    dismissed_ = true;
    hide();
    // Ignoring the event keeps the window from closing; it is only hidden, the jobs go on, and
    // considerShowing stays quiet until addJob clears dismissed_.
    event->ignore();
}
