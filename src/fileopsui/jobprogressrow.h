// JobProgressRow: one job's line in the progress window (what, from where to where, bar, speed).
#pragma once

#include "fileops/jobprogress.h"

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;

// Shows one queued or running job: "正在复制 3 项", "从 … 到 …", a bar (busy while counting),
// done and total sizes, speed, time left and the current item, with 暂停/继续 and 取消 buttons.
// The buttons only emit their requests; the state they show comes back through update().
// User-interface thread only.
class JobProgressRow : public QWidget {
    Q_OBJECT
public:
    // `fromText` and `toText` are display paths; an empty `toText` leaves "到 …" out.
    JobProgressRow(fileops::JobId id, fileops::Operation operation, const QString &fromText,
                   const QString &toText, QWidget *parent = nullptr);

    fileops::JobId id() const { return id_; }
    void update(const fileops::JobProgress &progress);
    const fileops::JobProgress &lastProgress() const { return last_; }
    QString titleText() const;
    QString detailText() const;

signals:
    void pauseRequested(fileops::JobId id, bool pause);
    void cancelRequested(fileops::JobId id);

private:
    QString amountText() const;

    fileops::JobId id_;
    fileops::JobProgress last_;
    QLabel *title_ = nullptr;
    QLabel *fromTo_ = nullptr;
    QLabel *detail_ = nullptr;
    QLabel *current_ = nullptr;
    QProgressBar *bar_ = nullptr;
    QToolButton *pause_ = nullptr;
    QToolButton *cancel_ = nullptr;
    QString fromText_;
    QString toText_;
};
