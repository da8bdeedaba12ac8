// fileopsbench: one copy job of the file-operation engine, timed, with or without a listener.
//
// Usage: fileopsbench copy SOURCE TARGET_FOLDER [--listener]
//        prints "ms=<wall> progress_calls=<n> outcome=<done|...>"
//        fileopsbench overhead SOURCE TARGET_FOLDER ROUNDS
//        copies ROUNDS times each way, alternating, and prints the best times and the ratio.
// The time runs from submit to the job's end, which includes the engine's sync of the target.
#include "fileops/jobqueue.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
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

struct Run {
    double ms = 0;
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
    const auto start = std::chrono::steady_clock::now();
    {
        fileops::JobQueue queue(withListener ? &listener : nullptr);
        queue.submit(spec);
        queue.waitIdle();
    }
    const auto end = std::chrono::steady_clock::now();
    Run run;
    run.ms = std::chrono::duration<double, std::milli>(end - start).count();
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
        std::printf("ms=%.1f progress_calls=%ld outcome=%s\n", run.ms, run.calls, run.outcome);
        return 0;
    }
    if (argc >= 5 && std::strcmp(argv[1], "overhead") == 0) {
        const std::string source = argv[2], target = argv[3];
        const int rounds = std::atoi(argv[4]);
        double best[2] = {1e300, 1e300};
        long calls = 0;
        for (int round = 0; round < rounds; ++round) {
            for (int listener = 0; listener < 2; ++listener) {
                const Run run = copyOnce(source, target, listener == 1);
                removeCopy(copyPath(source, target));
                if (run.ms < best[listener])
                    best[listener] = run.ms;
                if (listener == 1)
                    calls = run.calls;
            }
        }
        std::printf("without_ms=%.1f with_ms=%.1f ratio=%.3f progress_calls=%ld\n", best[0],
                    best[1], best[1] / best[0], calls);
        return 0;
    }
    std::fprintf(stderr, "usage: fileopsbench copy SOURCE TARGET [--listener]\n"
                         "       fileopsbench overhead SOURCE TARGET ROUNDS\n");
    return 2;
}
