// fileopsbench: one copy job of the file-operation engine, timed, with or without a listener.
//
// Usage: fileopsbench copy SOURCE TARGET_FOLDER [--listener]
//        prints "ms=<wall> cpu_ms=<user+system> progress_calls=<n> outcome=<done|...>"
//        fileopsbench overhead SOURCE TARGET_FOLDER ROUNDS
//        copies ROUNDS times each way, alternating, and prints the best wall and CPU times and
//        their ratios (with a listener / without one).
// The time runs from submit to the job's end, which includes the engine's sync of the target.
// CPU time (all threads) is the steadier figure on a loaded machine: the wall time of a
// CPU-bound copy on a shared machine varies by a factor of three from run to run.
#include "fileops/jobqueue.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A listener doing what the user interface's bridge does with each report: copy it under a
// lock into a slot a display would read. Conflicts are not expected (fresh target).
class CountingListener : public fileops::JobListener {
public:
    void progress(const fileops::JobProgress &progress) override {
        std::lock_guard lock(mutex_);
        latest_ = progress;
        ++calls_;
    }
    void conflict(const fileops::ConflictQuestion &) override {}
    void error(const fileops::ErrorQuestion &) override {}
    void jobFinished(const fileops::JobResult &result) override {
        std::lock_guard lock(mutex_);
        result_ = result;
    }
    long calls() const { return calls_; }
    fileops::JobOutcome outcome() const { return result_.outcome; }

private:
    std::mutex mutex_;
    fileops::JobProgress latest_;
    fileops::JobResult result_;
    long calls_ = 0;
};

const char *outcomeText(fileops::JobOutcome outcome) {
    switch (outcome) {
    case fileops::JobOutcome::Done:
        return "done";
    case fileops::JobOutcome::Cancelled:
        return "cancelled";
    case fileops::JobOutcome::Failed:
        return "failed";
    }
    return "?";
}

double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Run {
    double ms = 0;
    double cpuMs = 0;
    long calls = 0;
    const char *outcome = "done";
};

Run copyOnce(const std::string &source, const std::string &target, bool withListener) {
    CountingListener listener;
    fileops::JobSpec spec;
    spec.operation = fileops::Operation::Copy;
    spec.sources = {source};
    spec.targetFolder = target;
    spec.conflicts = fileops::ConflictPolicy::Skip;
    spec.recordUndo = false;
    const double cpuStart = cpuMs();
    const auto start = std::chrono::steady_clock::now();
    {
        fileops::JobQueue queue(withListener ? &listener : nullptr);
        queue.submit(spec);
        queue.waitIdle();
    }
    const auto end = std::chrono::steady_clock::now();
    Run run;
    run.ms = std::chrono::duration<double, std::milli>(end - start).count();
    run.cpuMs = cpuMs() - cpuStart;
    run.calls = listener.calls();
    run.outcome = withListener ? outcomeText(listener.outcome()) : "unchecked";
    return run;
}

// Removes the copy between rounds (rm -rf; the engine has no reason to be measured on that).
void removeCopy(const std::string &path) {
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("rm", "rm", "-rf", "--", path.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    sync();
}

std::string copyPath(const std::string &source, const std::string &target) {
    const auto slash = source.find_last_of('/');
    return target + "/" + source.substr(slash + 1);
}

} // namespace

int main(int argc, char **argv) {
    if (argc >= 4 && std::strcmp(argv[1], "copy") == 0) {
        const bool withListener = argc >= 5 && std::strcmp(argv[4], "--listener") == 0;
        const Run run = copyOnce(argv[2], argv[3], withListener);
        std::printf("ms=%.1f cpu_ms=%.1f progress_calls=%ld outcome=%s\n", run.ms, run.cpuMs,
                    run.calls, run.outcome);
        return 0;
    }
    if (argc >= 5 && std::strcmp(argv[1], "overhead") == 0) {
        const std::string source = argv[2], target = argv[3];
        const int rounds = std::atoi(argv[4]);
        double best[2] = {1e300, 1e300};
        double bestCpu[2] = {1e300, 1e300};
        long calls = 0;
        for (int round = 0; round < rounds; ++round) {
            for (int listener = 0; listener < 2; ++listener) {
                const Run run = copyOnce(source, target, listener == 1);
                removeCopy(copyPath(source, target));
                best[listener] = std::min(best[listener], run.ms);
                bestCpu[listener] = std::min(bestCpu[listener], run.cpuMs);
                if (listener == 1)
                    calls = run.calls;
            }
        }
        std::printf("wall without %.1f ms, with %.1f ms (x%.3f); cpu without %.1f ms, with %.1f "
                    "ms (x%.3f); %ld progress reports\n",
                    best[0], best[1], best[1] / best[0], bestCpu[0], bestCpu[1],
                    bestCpu[1] / bestCpu[0], calls);
        return 0;
    }
    std::fprintf(stderr, "usage: fileopsbench copy SOURCE TARGET [--listener]\n"
                         "       fileopsbench overhead SOURCE TARGET ROUNDS\n");
    return 2;
}
