// PrivateFolder: mkdir/lstat ownership checks and the peer credentials of local sockets.
#include "platform/privatefolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How many names in the shared temporary folder are tried before giving up; another user can
// squat on the first ones, since they are predictable.
constexpr int kTemporaryCandidates = 8;

bool isPrivateDirectory(const QByteArray &path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

} // namespace

QString PrivateFolder::ensure(const QString &parent, const QString &name) {
    if (parent.isEmpty() || !QDir::isAbsolutePath(parent))
        return {};
    const QString path = QDir(parent).filePath(name);
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateDirectory(native) ? path : QString();
}

QString PrivateFolder::forProgram(const QString &name) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) &&
        isPrivateDirectory(QFile::encodeName(runtime))) {
        const QString folder = ensure(runtime, name);
        if (!folder.isEmpty())
            return folder;
    }
    const QString base = QStringLiteral("%1-%2").arg(name).arg(::geteuid());
    for (int i = 0; i < kTemporaryCandidates; ++i) {
        const QString candidate = i == 0 ? base : QStringLiteral("%1.%2").arg(base).arg(i);
        const QString folder = ensure(QDir::tempPath(), candidate);
        if (!folder.isEmpty())
            return folder;
    }
    return {};
}

bool PrivateFolder::peerIsThisUser(qintptr fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &credentials, &length) ==
               0 &&
           credentials.uid == ::geteuid();
}
