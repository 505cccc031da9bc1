/*
 * Provides a local server for tests of clients that wait on a reply that stays away or trickles
 * in. Call start() before host(), because the system picks the port when listening begins.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

// A site on loopback that takes every connection and then answers nothing, or one byte of a
// reply each second.
class SilentSite : public QObject {
  public:
    explicit SilentSite(bool dribble) : m_dribble(dribble) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                m_sockets << socket;
        });
        m_drip.setInterval(1000);
        connect(&m_drip, &QTimer::timeout, this, [this] {
            static const QByteArray reply =
                "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n";
            if (m_sockets.isEmpty())
                return;
            // All sockets share one position in the reply, so one that connects late starts in the
            // middle of it. The remainder wraps back to the first byte after the last. The
            // position moves once a tick, however many sockets are open.
            for (QTcpSocket* socket : std::as_const(m_sockets))
                socket->write(reply.mid(m_sent % reply.size(), 1));
            ++m_sent;
        });
    }
    bool start() {
        if (m_dribble)
            m_drip.start();
        return m_server.listen(QHostAddress::LocalHost);
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    qsizetype connections() const { return m_sockets.size(); }
    qsizetype bytesSent() const { return m_sent; }

  private:
    bool m_dribble = false;
    QTcpServer m_server;
    QList<QTcpSocket*> m_sockets;
    QTimer m_drip;
    qsizetype m_sent = 0;
};
