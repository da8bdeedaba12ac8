// SingleInstance: per-user takeover of a running instance through a local socket.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class FileLock;
class QLocalServer;
class QLocalSocket;
class QTimer;

// One running instance per user, and a new instance always wins. The new instance calls
// takeOver() before it builds its window: it takes a lock file, connects to the running
// instance's local server, asks it to close and waits until that instance answers. Once its
// window exists it calls serve(), which listens in the old instance's place and only then
// releases the lock. The lock makes the hand-overs of a burst of starts happen one after the
// other, so each start closes the one before it and exactly one instance remains; a start
// that dies on the way releases the lock with its end.
// The running instance answers only after its close handler returned, that is after its
// shutdown sequence wrote its files ("closed"), or after the close was abandoned ("failed").
// There is no time limit on that answer, but connecting gives up after about 2 s and the
// start goes on.
// A new instance whose hand-over was refused runs beside the old one and waits: it serves
// close requests on a socket of its own ("waiting.<pid>"), which every later hand-over closes
// as well, and checks every second whether the old instance is gone; then, under the lock, it
// takes the name itself. So any later start, or the end of the old instance, leaves one.
// Socket and lock live in a folder only this user can enter (PrivateFolder), and a server run
// by another user is never talked to. Only the close request travels; the new instance's
// command line is never sent. A socket left behind by a crashed instance refuses connections
// and is removed by listen(). User-interface thread only.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Takeover { NoneRunning, Closed, Refused };

    // The per-user folder of the socket and the lock; empty when no private folder exists,
    // and then an instance neither looks for nor serves others.
    static QString defaultFolder();

    explicit SingleInstance(const QString &folder = defaultFolder(), QObject *parent = nullptr);
    ~SingleInstance() override;

    QString socketPath() const;
    // Takes the hand-over lock, held until serve(), and closes the running instance and every
    // waiting one; Refused when any of them refused.
    Takeover takeOver();
    // Sets the close handler, listens (on the waiting socket when the hand-over was refused,
    // until the old instance is gone) and releases the hand-over lock. Returns whether this
    // instance listens.
    bool serve(std::function<bool()> closeHandler);
    // Closes the instance that holds the name (not the waiting ones).
    Takeover closeRunningInstance();
    // Starts serving close requests. Removes a stale socket; false when a live instance still
    // holds the name (its close was refused) or the socket cannot be created.
    bool listen();
    bool isListening() const;
    // Whether this instance serves under the name itself, not on a waiting socket.
    bool holdsTheName() const;
    // Runs the normal close path of this instance; returns true when the window closed.
    void setCloseHandler(std::function<bool()> handler) { closeHandler_ = std::move(handler); }

private:
    static Takeover closeInstanceAt(const QString &path);
    Takeover closeWaitingInstances();
    QString lockPath() const;
    QString waitingSocketPath() const;
    // Listens on the waiting socket and starts checking for the old instance's end.
    bool waitForTheName();
    // Takes the name when the old instance is gone and no hand-over is under way.
    void takeTheNameIfFree();
    void acceptConnections();
    void answerRequest(QLocalSocket *socket);
    bool someoneListens() const;
    // Binds the socket, replacing whatever is at its path: under the hand-over lock, after a
    // takeover found no instance that answers.
    bool listenInPlace();
    bool bindServer(const QString &path);

    QString folder_;
    QLocalServer *server_ = nullptr;
    std::function<bool()> closeHandler_;
    QTimer *nameCheck_ = nullptr; // runs while this instance waits for the name
    std::unique_ptr<FileLock> handOverLock_;
    Takeover takeover_ = Takeover::NoneRunning;
};
