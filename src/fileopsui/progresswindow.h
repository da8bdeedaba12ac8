// ProgressWindow: the window listing the running and queued file-operation jobs.
#pragma once

#include "fileops/jobprogress.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <map>

class JobProgressRow;
class QLabel;
class QVBoxLayout;

// Lists every unfinished job, oldest first, as a JobProgressRow. A short job never shows the
// window: it appears only once some job has been unfinished for kShowDelayMs, and hides when
// the last job has ended. Closing it hides it until another job starts; the jobs go on.
// Pause and cancel clicks come out as requests; the window itself changes no job.
// User-interface thread only.
class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    // How long a job runs before the window appears: shorter jobs finish before a window could
    // be read, and a window flashing up for them would only distract.
    static constexpr int kShowDelayMs = 1000;
    // Rows shown before the list scrolls.
    static constexpr int kVisibleRows = 4;

    explicit ProgressWindow(QWidget *parent = nullptr);

    void addJob(fileops::JobId id, fileops::Operation operation, const QString &fromText,
                const QString &toText);
    void updateJob(const fileops::JobProgress &progress);
    void removeJob(fileops::JobId id);

    JobProgressRow *row(fileops::JobId id) const;
    int jobCount() const { return static_cast<int>(jobs_.size()); }

signals:
    void pauseRequested(fileops::JobId id, bool pause);
    void cancelRequested(fileops::JobId id);

protected:
    void closeEvent(class QCloseEvent *event) override;

private:
    struct Entry {
        JobProgressRow *row = nullptr;
        class QFrame *separator = nullptr;
        QElapsedTimer age;
    };
    void considerShowing();
    void updateTitle();
    void fitHeight();

    std::map<fileops::JobId, Entry> jobs_;
    QVBoxLayout *rows_ = nullptr;
    QLabel *summary_ = nullptr;
    class QScrollArea *scroll_ = nullptr;
    QTimer showTimer_;
    bool dismissed_ = false; // closed by the user; stays hidden until another job starts
};
