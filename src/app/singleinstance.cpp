// SingleInstance: the hand-over lock and the close request protocol over QLocalSocket.
#include "app/singleinstance.h"

#include "platform/filelock.h"
#include "platform/privatefolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace {

const QByteArray kCloseRequest = "close\n";
const QByteArray kClosedReply = "closed\n";
const QByteArray kFailedReply = "failed\n";

// How long a connection attempt may take before the start goes on without a takeover; a live
// instance's socket accepts at once (the kernel queues the connection even while it is busy).
constexpr int kConnectMs = 2000;
// How long to wait for a closed instance to drop the connection after its answer.
constexpr int kDisconnectMs = 5000;
// How often an instance whose hand-over was refused checks whether the old one is gone; the
// check is a connect attempt, and a second's delay in taking the name goes unnoticed.
constexpr int kNameCheckMs = 1000;
// Sockets of instances waiting for the name: this prefix and the process id.
const QString kWaitingPrefix = QStringLiteral("waiting.");

// Connects to the server at `path`; false unless it is served by a process of this user.
bool connectToOwnServer(QLocalSocket &socket, const QString &path) {
    socket.connectToServer(path);
    if (!socket.waitForConnected(kConnectMs))
        return false;
    if (!PrivateFolder::peerIsThisUser(socket.socketDescriptor())) {
        socket.abort();
        return false;
    }
    return true;
}

} // namespace

QString SingleInstance::defaultFolder() {
    return PrivateFolder::forProgram(QStringLiteral("xingzhou"));
}

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent), folder_(folder) {}

SingleInstance::~SingleInstance() = default; // out of line: FileLock is complete here

QString SingleInstance::socketPath() const {
    return folder_.isEmpty() ? QString() : folder_ + QStringLiteral("/instance");
}

SingleInstance::Takeover SingleInstance::takeOver() {
    if (folder_.isEmpty())
        return Takeover::NoneRunning;
    // Held until this instance listens, so the next start finds it and no two starts run
    // their hand-overs at once.
    handOverLock_ = std::make_unique<FileLock>(lockPath());
    const Takeover running = closeRunningInstance();
    const Takeover waiting = closeWaitingInstances();
    if (running == Takeover::Refused || waiting == Takeover::Refused)
        takeover_ = Takeover::Refused;
    else if (running == Takeover::Closed || waiting == Takeover::Closed)
        takeover_ = Takeover::Closed;
    else
        takeover_ = Takeover::NoneRunning;
    return takeover_;
}

bool SingleInstance::serve(std::function<bool()> closeHandler) {
    setCloseHandler(std::move(closeHandler));
    // A refused close leaves the old instance serving under the name; this one waits beside it
    // until it is gone.
    const bool listening = takeover_ == Takeover::Refused ? waitForTheName() : listenInPlace();
    handOverLock_.reset();
    return listening;
}

SingleInstance::Takeover SingleInstance::closeRunningInstance() {
    if (folder_.isEmpty())
        return Takeover::NoneRunning;
    return closeInstanceAt(socketPath());
}

SingleInstance::Takeover SingleInstance::closeWaitingInstances() {
    Takeover result = Takeover::NoneRunning;
    const QStringList names =
        QDir(folder_).entryList({kWaitingPrefix + QLatin1Char('*')}, QDir::System | QDir::Files);
    for (const QString &name : names) {
        const QString path = folder_ + QLatin1Char('/') + name;
        if (path == waitingSocketPath())
            continue;
        const Takeover closed = closeInstanceAt(path);
        if (closed == Takeover::Refused)
            result = Takeover::Refused;
        else if (closed == Takeover::Closed && result == Takeover::NoneRunning)
            result = Takeover::Closed;
        else if (closed == Takeover::NoneRunning)
            QLocalServer::removeServer(path); // left by a waiting instance that crashed
    }
    return result;
}

SingleInstance::Takeover SingleInstance::closeInstanceAt(const QString &path) {
    QLocalSocket socket;
    if (!connectToOwnServer(socket, path))
        return Takeover::NoneRunning;
    socket.write(kCloseRequest);
    socket.waitForBytesWritten(kConnectMs);
    // The running instance answers once its shutdown is over; there is no time limit.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(-1))
            break;
    }
    const QByteArray reply = socket.readLine();
    if (reply != kClosedReply)
        return Takeover::Refused;
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kDisconnectMs);
    return Takeover::Closed;
}

bool SingleInstance::someoneListens() const {
    QLocalSocket probe;
    const bool connected = connectToOwnServer(probe, socketPath());
    probe.abort();
    return connected;
}

bool SingleInstance::listen() {
    if (folder_.isEmpty() || isListening())
        return isListening();
    if (someoneListens())
        return false;
    return listenInPlace();
}

bool SingleInstance::listenInPlace() {
    if (folder_.isEmpty())
        return false;
    if (holdsTheName())
        return true;
    return bindServer(socketPath());
}

bool SingleInstance::bindServer(const QString &path) {
    if (!server_) {
        server_ = new QLocalServer(this);
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    }
    // Closing removes this instance's previous socket file (the waiting one).
    if (server_->isListening())
        server_->close();
    // Left behind by an instance that did not end cleanly; the folder is ours alone, so the
    // socket is bound in place without the world-accessible detour of access options.
    QLocalServer::removeServer(path);
    return server_->listen(path);
}

bool SingleInstance::waitForTheName() {
    if (folder_.isEmpty())
        return false;
    if (!nameCheck_) {
        nameCheck_ = new QTimer(this);
        nameCheck_->setInterval(kNameCheckMs);
        connect(nameCheck_, &QTimer::timeout, this, &SingleInstance::takeTheNameIfFree);
    }
    nameCheck_->start();
    return bindServer(waitingSocketPath());
}

void SingleInstance::takeTheNameIfFree() {
    // A start holding the lock is closing instances; it may close this one as well.
    const FileLock lock(lockPath(), FileLock::Wait::TryOnly);
    if (!lock.isLocked() || someoneListens())
        return;
    if (!bindServer(socketPath())) {
        bindServer(waitingSocketPath());
        return;
    }
    nameCheck_->stop();
}

bool SingleInstance::isListening() const {
    return server_ && server_->isListening();
}

bool SingleInstance::holdsTheName() const {
    return isListening() && server_->fullServerName() == socketPath();
}

QString SingleInstance::lockPath() const {
    return folder_ + QStringLiteral("/instance.lock");
}

QString SingleInstance::waitingSocketPath() const {
    return folder_ + QLatin1Char('/') + kWaitingPrefix +
           QString::number(QCoreApplication::applicationPid());
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answerRequest(socket); });
        if (socket->canReadLine())
            answerRequest(socket);
    }
}

void SingleInstance::answerRequest(QLocalSocket *socket) {
    if (!socket->canReadLine())
        return;
    if (socket->readLine() != kCloseRequest) {
        socket->disconnectFromServer();
        return;
    }
    // The close handler may run dialogs: no change of sockets while it decides.
    const bool waiting = nameCheck_ && nameCheck_->isActive();
    if (waiting)
        nameCheck_->stop();
    const bool closed = closeHandler_();
    socket->write(closed ? kClosedReply : kFailedReply);
    socket->waitForBytesWritten(kDisconnectMs);
    if (!closed && waiting)
        nameCheck_->start();
    if (closed) {
        // Free the name before the process ends so the new instance can take it over.
        server_->close();
        socket->disconnectFromServer();
    }
}
