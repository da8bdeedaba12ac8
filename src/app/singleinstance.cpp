// SingleInstance: the hand-over lock and the close request protocol over QLocalSocket.
#include "app/singleinstance.h"

#include "platform/filelock.h"
#include "platform/privatefolder.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace {

const QByteArray kCloseRequest = "close\n";
const QByteArray kClosedReply = "closed\n";
const QByteArray kFailedReply = "failed\n";

// How long a connection attempt may take before the start goes on without a takeover; a live
// instance's socket accepts at once (the kernel queues the connection even while it is busy).
constexpr int kConnectMs = 2000;
// How long to wait for a closed instance to drop the connection after its answer.
constexpr int kDisconnectMs = 5000;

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
    handOverLock_ = std::make_unique<FileLock>(folder_ + QStringLiteral("/instance.lock"));
    takeover_ = closeRunningInstance();
    return takeover_;
}

bool SingleInstance::serve(std::function<bool()> closeHandler) {
    setCloseHandler(std::move(closeHandler));
    // A refused close leaves the old instance serving; both then run, as after a failed close.
    const bool listening = takeover_ != Takeover::Refused && listenInPlace();
    handOverLock_.reset();
    return listening;
}

SingleInstance::Takeover SingleInstance::closeRunningInstance() {
    if (folder_.isEmpty())
        return Takeover::NoneRunning;
    QLocalSocket socket;
    if (!connectToOwnServer(socket, socketPath()))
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
    if (!server_) {
        server_ = new QLocalServer(this);
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    }
    if (server_->isListening())
        return true;
    // Left behind by an instance that did not end cleanly; the folder is ours alone, so the
    // socket is bound in place without the world-accessible detour of access options.
    QLocalServer::removeServer(socketPath());
    return server_->listen(socketPath());
}

bool SingleInstance::isListening() const {
    return server_ && server_->isListening();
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
    const bool closed = closeHandler_();
    socket->write(closed ? kClosedReply : kFailedReply);
    socket->waitForBytesWritten(kDisconnectMs);
    if (closed) {
        // Free the name before the process ends so the new instance can take it over.
        server_->close();
        socket->disconnectFromServer();
    }
}
