#include "app/singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace tavrel {

namespace {

// How long a later start tries to reach the holder: long enough for a holder that has just
// taken the lock and is about to listen.
constexpr int kAskForMs = 3000;
constexpr int kConnectMs = 500;
constexpr int kRetryMs = 100;
// How long it waits for the answer once connected. The holder answers from its event loop, which
// starts only once its window is built (the web engine's start can take seconds): the request
// waits in the socket meanwhile.
constexpr int kAnswerMs = 15000;
// A client that says nothing is dropped after this long.
constexpr int kClientMs = 5000;

QString nameFor(const QString& dataFolder, const QString& runtimeFolder) {
    // The data folder's path may be long and hold any character; its digest names it in a
    // socket path that stays short.
    const QString canonical = QFileInfo(dataFolder).absoluteFilePath();
    const QByteArray digest =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QDir(runtimeFolder).filePath(QStringLiteral("tavrel-") + QString::fromLatin1(digest));
}

}  // namespace

SingleInstance::SingleInstance(const QString& dataFolder, const QString& runtimeFolder,
                               QObject* parent)
    : QObject(parent),
      m_serverName(runtimeFolder.isEmpty() ? QString() : nameFor(dataFolder, runtimeFolder)),
      m_lock(m_serverName + QStringLiteral(".lock")) {
    // The holder keeps the lock for as long as it runs: only a holder that is gone makes it
    // stale, never its age.
    m_lock.setStaleLockTime(0);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

SingleInstance::~SingleInstance() {
    m_server.close();
}

QString SingleInstance::defaultRuntimeFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

SingleInstance::Role SingleInstance::claim() {
    if (m_serverName.isEmpty() || !QDir().mkpath(QFileInfo(m_serverName).path()))
        return Role::Alone;
    QElapsedTimer asking;
    asking.start();
    while (true) {
        if (m_lock.tryLock(0)) {
            // A socket left by a holder that crashed would make listening fail.
            QLocalServer::removeServer(m_serverName);
            return m_server.listen(m_serverName) ? Role::Primary : Role::Alone;
        }
        if (m_lock.error() != QLockFile::LockFailedError)
            return Role::Alone;
        switch (askHolder()) {
            case Answer::Raised:
                return Role::Secondary;
            case Answer::None:
                return Role::Alone;
            case Answer::NotListening:
                break;
        }
        if (asking.elapsed() >= kAskForMs)
            return Role::Alone;
        QThread::msleep(kRetryMs);
    }
}

SingleInstance::Answer SingleInstance::askHolder() {
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kConnectMs))
        return Answer::NotListening;
    socket.write(kRaise);
    if (!socket.waitForBytesWritten(kConnectMs))
        return Answer::None;
    QByteArray reply;
    while (!reply.endsWith('\n') && reply.size() < kRaised.size() &&
           socket.waitForReadyRead(kAnswerMs))
        reply += socket.read(kRaised.size() - reply.size());
    return reply == kRaised ? Answer::Raised : Answer::None;
}

void SingleInstance::answer() {
    while (QLocalSocket* client = m_server.nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        QTimer::singleShot(kClientMs, client, [client] { client->abort(); });
        connect(client, &QLocalSocket::readyRead, this, [this, client] {
            if (client->bytesAvailable() < kRaise.size())
                return;
            const bool raise = client->read(kRaise.size()) == kRaise;
            if (raise) {
                client->write(kRaised);
                client->flush();
            }
            client->disconnectFromServer();
            if (raise)
                emit raiseRequested();
        });
    }
}

void SingleInstance::bringToFront(QWidget* window) {
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace tavrel
