// An instance with the real window that runs a copy held by a conflict question, for the test
// of a takeover during a copy. Takes over and serves close requests as the program does; logs
// "asked <pid>" when the question is up, "closed <pid>" when its window closed and "ended <pid>"
// as the process ends; answers the question with 保留两者 once the file "<log>.answer" exists.
// Usage: copyinghelper <program folder> <log file> <source file> <target folder>
#include "app/mainwindow.h"
#include "app/singleinstance.h"
#include "fileopsui/conflictdialog.h"
#include "fileopsui/fileoperations.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <unistd.h>

namespace {

// How often the answer file is looked for.
constexpr int kPollMs = 20;

void log(const QString &path, const char *what) {
    QFile file(path);
    if (file.open(QIODevice::Append))
        file.write(QByteArray(what) + ' ' + QByteArray::number(::getpid()) + '\n');
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    if (argc != 5)
        return 2;
    app.setQuitOnLastWindowClosed(false);
    const QString logPath = QString::fromLocal8Bit(argv[2]);
    SingleInstance instance;
    instance.takeOver();
    Tkezmainf window(QString::fromLocal8Bit(argv[1]));
    QObject::connect(&window, &Tkezmainf::finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&window, &Tkezmainf::closed, &app, [&] { log(logPath, "closed"); });
    instance.serve([&window] { return window.closeForTakeover(); });

    FileOperations *ops = window.fileOperations();
    QObject::connect(ops, &FileOperations::questionShown, &app,
                     [&](QDialog *) { log(logPath, "asked"); });
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        auto *conflict = qobject_cast<ConflictDialog *>(ops->questionDialog());
        if (!conflict || !QFile::exists(logPath + ".answer"))
            return;
        poll.stop();
        conflict->choose(fileops::ConflictChoice::KeepBoth);
    });
    poll.start();
    window.show();
    ops->copy({QByteArray(argv[3])}, QByteArray(argv[4]));
    const int code = app.exec();
    log(logPath, "ended");
    return code;
}
