// A stand-in instance for the takeover tests: takes over like the program, then serves close
// requests; logs "started <pid>" after its takeover and "closed <pid>" when asked to close.
// With a third argument, a close is refused ("refused <pid>") while that file exists.
// Usage: instancehelper <instance folder> <log file> [refuse-while file]
#include "app/singleinstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <unistd.h>

namespace {

void log(const QString &path, const char *what) {
    QFile file(path);
    if (file.open(QIODevice::Append)) // one short write per line: lines never interleave
        file.write(QByteArray(what) + ' ' + QByteArray::number(::getpid()) + '\n');
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4)
        return 2;
    const QString logPath = QString::fromLocal8Bit(argv[2]);
    const QString refuseWhile = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString();
    SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    instance.takeOver();
    log(logPath, "started");
    instance.serve([&] {
        if (!refuseWhile.isEmpty() && QFile::exists(refuseWhile)) {
            log(logPath, "refused");
            return false;
        }
        log(logPath, "closed");
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        return true;
    });
    return app.exec();
}
