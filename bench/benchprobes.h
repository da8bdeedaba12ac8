// Probes of the user-interface thread shared by the window benchmarks: the longest gap of
// the event loop and the longest single event.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

// The event-loop probe fires this often; a longer gap means the loop was blocked.
constexpr int kProbeIntervalMs = 5;

// Records the longest gap between probe ticks, i.e. the longest the event loop was blocked.
class BlockProbe {
public:
    BlockProbe() {
        timer_.setInterval(kProbeIntervalMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double now = clock_.nsecsElapsed() / 1e6;
            maxGap_ = std::max(maxGap_, now - last_);
            last_ = now;
        });
    }
    void start() {
        clock_.start();
        last_ = 0;
        maxGap_ = 0;
        timer_.start();
    }
    double maxBlockMs() const { return std::max(0.0, maxGap_ - kProbeIntervalMs); }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0;
    double maxGap_ = 0;
};

// Times every event the user-interface thread handles and keeps the longest, in wall time and
// in this thread's CPU time (on a machine shared with other work, wall time also counts the
// time the thread waited for a processor). With XZ_BENCH_VERBOSE set, events longer than the
// report threshold are named on standard error.
class TimingApplication : public QApplication {
public:
    TimingApplication(int &argc, char **argv, double reportEventMs)
        : QApplication(argc, argv), reportEventMs_(reportEventMs) {}

    bool notify(QObject *receiver, QEvent *event) override {
        if (depth_++ > 0) {
            const bool result = QApplication::notify(receiver, event);
            --depth_;
            return result;
        }
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        const int type = event->type();
        const char *className = receiver->metaObject()->className();
        const bool result = QApplication::notify(receiver, event);
        --depth_;
        const double ms = timer.nsecsElapsed() / 1e6;
        const double cpuMs = threadCpuMs() - cpuStart;
        if (ms > reportEventMs_ && std::getenv("XZ_BENCH_VERBOSE"))
            std::fprintf(stderr, "event: %.1f ms (%.1f ms CPU) in %s event %d\n", ms, cpuMs,
                         className, type);
        if (ms > longestMs_) {
            longestMs_ = ms;
            longest_ = std::string(className) + " event " + std::to_string(type);
        }
        longestCpuMs_ = std::max(longestCpuMs_, cpuMs);
        return result;
    }
    double longestMs() const { return longestMs_; }
    double longestCpuMs() const { return longestCpuMs_; }
    void resetLongest() { longestMs_ = longestCpuMs_ = 0; }
    void report() const {
        std::fprintf(stderr, "longest event: %.1f ms in %s\n", longestMs_, longest_.c_str());
    }

private:
    static double threadCpuMs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
    }

    double reportEventMs_;
    int depth_ = 0;
    double longestMs_ = 0;
    double longestCpuMs_ = 0;
    std::string longest_;
};
