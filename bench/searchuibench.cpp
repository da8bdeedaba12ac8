// The search window searching a tree: total time, longest block of the user-interface thread,
// delay until the first hits are in the list, and memory per hit.
#include "search/findfile.h"
#include "searchui/searchform.h"
#include "searchui/searchresultmodel.h"
#include "searchui/searchresultview.h"

#include "benchfloor.h"
#include "benchprobes.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Events longer than this are named on standard error when XZ_BENCH_VERBOSE is set.
constexpr double kReportEventMs = 15;
// Files per folder of the generated tree.
constexpr int kFilesPerFolder = 100;

// Makes `count` empty files, kFilesPerFolder per folder, two folder levels deep. A marker
// file records a complete tree so later runs reuse it.
int makeTree(const std::string &root, long count) {
    const std::string marker = root + "/.complete-" + std::to_string(count);
    if (access(marker.c_str(), F_OK) == 0)
        return 0;
    mkdir(root.c_str(), 0755);
    const long folders = (count + kFilesPerFolder - 1) / kFilesPerFolder;
    long made = 0;
    for (long f = 0; f < folders; ++f) {
        const std::string top = root + "/d" + std::to_string(f % 100);
        mkdir(top.c_str(), 0755);
        const std::string dir = top + "/sub" + std::to_string(f / 100);
        mkdir(dir.c_str(), 0755);
        for (int i = 0; i < kFilesPerFolder && made < count; ++i, ++made) {
            const std::string file = dir + "/file" + std::to_string(i) + ".txt";
            const int fd = open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd < 0) {
                std::perror(file.c_str());
                return 1;
            }
            close(fd);
        }
    }
    close(open(marker.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    return 0;
}

void runFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, kProbeIntervalMs);
}

int searchWithWindow(int argc, char **argv, const QString &root) {
    TimingApplication app(argc, argv, kReportEventMs);
    auto *form = new Tkezsearchform;
    form->setErrorReporter([](const QString &text) {
        std::fprintf(stderr, "error: %s\n", text.toUtf8().constData());
    });
    form->show();
    // Let the folder tree settle before measuring.
    runFor(300);
    form->findChild<QComboBox *>("kezfilename")->setEditText(QStringLiteral("*"));
    form->findChild<QLineEdit *>("kezpath")->setText(root);
    const long baseKb = statusKb("VmRSS");
    BlockProbe probe;
    probe.start();
    app.resetLongest();
    QElapsedTimer clock;
    clock.start();
    form->findChild<QPushButton *>("kezFindButton")->click();
    while (form->engine().Busy())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, kProbeIntervalMs);
    const double totalMs = clock.nsecsElapsed() / 1e6;
    runFor(100); // the last paint and anything the end left behind
    const long afterKb = statusKb("VmRSS");
    const int hits = form->resultList()->model()->itemCount();
    const double perHit = hits > 0 ? (afterKb - baseKb) * 1024.0 / hits : 0;
    const double modelPerHit =
        hits > 0 ? double(form->resultList()->model()->memoryBytes()) / hits : 0;
    std::printf("hits=%d folders=%d total_ms=%.1f max_block_ms=%.1f max_event_cpu_ms=%.1f "
                "first_hit_ms=%.1f rss_bytes_per_hit=%.0f model_bytes_per_hit=%.0f\n",
                hits, form->folders(), totalMs, std::max(probe.maxBlockMs(), app.longestMs()),
                app.longestCpuMs(), form->firstHitDelayMs(), perHit, modelPerHit);
    delete form;
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc >= 4 && std::strcmp(argv[1], "make") == 0)
        return makeTree(argv[2], std::atol(argv[3]));
    if (argc >= 3 && std::strcmp(argv[1], "window") == 0)
        return searchWithWindow(argc, argv, QString::fromLocal8Bit(argv[2]));
    std::fprintf(stderr, "usage: searchuibench make DIR COUNT | window DIR\n");
    return 2;
}
