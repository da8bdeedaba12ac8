// A stand-in instance for the takeover tests: takes over like the program, then serves close
// requests; logs "started <pid>" after its takeover and "closed <pid>" when asked to close.
// Usage: instancehelper <instance folder> <log file>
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
    if (argc != 3)
        return 2;
    const QString logPath = QString::fromLocal8Bit(argv[2]);
    SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    instance.takeOver();
    log(logPath, "started");
    instance.serve([&] {
        log(logPath, "closed");
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        return true;
    });
    return app.exec();
}
