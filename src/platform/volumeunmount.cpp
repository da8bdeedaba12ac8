// VolumeUnmount: the unmount commands, their sequence and the failure texts.
#include "platform/volumeunmount.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {

// How long one tool may take: a busy or slow device must not keep the process forever.
constexpr int kCommandTimeoutMs = 30000;

// The English words are matched without regard to case. The answer decides both which output is
// kept and whether further tools are tried.
bool saysBusy(const QByteArray &output) {
    const QByteArray lower = output.toLower();
    return lower.contains("busy") || lower.contains("正忙") || lower.contains("in use");
}

} // namespace

// Example: /media/u/USB on /dev/sdb1, not ejecting, gives gio mount -u /media/u/USB, then
// udisksctl unmount --no-user-interaction -b /dev/sdb1, then umount /media/u/USB. A source such as
// server:/export gets no udisksctl line. udisksctl unmounts even when ejecting.
QList<QStringList> VolumeUnmount::commandsFor(const QByteArray &mountPoint,
                                              const QByteArray &device, bool eject) {
    const QString path = QFile::decodeName(mountPoint);
    QList<QStringList> commands;
    commands.append({QStringLiteral("gio"), QStringLiteral("mount"),
                     eject ? QStringLiteral("-e") : QStringLiteral("-u"), path});
    if (device.startsWith("/dev/"))
        commands.append({QStringLiteral("udisksctl"), QStringLiteral("unmount"),
                         QStringLiteral("--no-user-interaction"), QStringLiteral("-b"),
                         QFile::decodeName(device)});
    commands.append({QStringLiteral("umount"), path});
    // Tools not found on PATH are dropped, so no try is spent on a missing program. With none
    // left, the first runNext goes straight to the queued failure report.
    commands.removeIf([](const QStringList &command) {
        return QStandardPaths::findExecutable(command.first()).isEmpty();
    });
    return commands;
}

QString VolumeUnmount::failureText(const QByteArray &output, bool eject) {
    const QString what = eject ? QStringLiteral("弹出") : QStringLiteral("卸载");
    if (saysBusy(output))
        return QStringLiteral("该卷正忙，无法") + what +
               QStringLiteral("：请先关闭正在使用其中文件的程序。");
    // Only the last line of the output is shown: output ending in "umount: /mnt/x: not mounted."
    // gives that line as the reason, and empty output ends the text with a full stop.
    const QString reason = QString::fromLocal8Bit(output).trimmed().section(QLatin1Char('\n'), -1);
    return QStringLiteral("无法") + what + QStringLiteral("该卷") +
           (reason.isEmpty() ? QStringLiteral("。") : QStringLiteral("：") + reason);
}

VolumeUnmount *VolumeUnmount::start(const QByteArray &mountPoint, const QByteArray &device,
                                    bool eject, QObject *parent) {
    auto *job = new VolumeUnmount(commandsFor(mountPoint, device, eject), eject, parent);
    job->runNext();
    return job;
}

VolumeUnmount::VolumeUnmount(QList<QStringList> commands, bool eject, QObject *parent)
    : QObject(parent), m_commands(std::move(commands)), m_eject(eject) {}

void VolumeUnmount::runNext() {
    if (m_commands.isEmpty()) {
        // Reported from the event loop so that callers connect before the answer comes.
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit finished(false, failureText(m_lastOutput, m_eject));
                deleteLater();
            },
            Qt::QueuedConnection);
        return;
    }
    const QStringList command = m_commands.takeFirst();
    m_process = new QProcess(this);
    // Merged channels let the failure text see messages from either stream. A null stdin makes a
    // tool that asks for input read end of file instead of waiting.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardInputFile(QProcess::nullDevice());
    QProcess *process = m_process;
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus st) {
        const QByteArray output = process->readAll();
        process->deleteLater();
        // A crash exit counts as failure and the next tool runs; a kill by the timeout is one such
        // crash.
        if (st == QProcess::NormalExit && code == 0) {
            emit finished(true, {});
            deleteLater();
            return;
        }
        // A busy volume stays busy for every tool: the first one's answer is the one to tell.
        if (!saysBusy(m_lastOutput))
            m_lastOutput = output;
        if (saysBusy(output))
            m_commands.clear();
        runNext();
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError e) {
        // Crashes also reach the finished handler, which moves on, so only a failed start needs
        // its own step to the next tool.
        if (e != QProcess::FailedToStart)
            return;
        process->deleteLater();
        runNext();
    });
    process->start(command.first(), command.mid(1));
    // The timer's context is the process, so deleting a process that ended in time also cancels
    // its kill.
    QTimer::singleShot(kCommandTimeoutMs, process, [process] { process->kill(); });
}
