#pragma once

#include "site/httprequest.h"

#include <QByteArray>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <functional>

namespace tavrel::http {

// What the server holds back from any one client, and how long it waits for one.
struct ServerLimits {
    RequestLimits request;
    // A connection must bring a whole request within this time of opening or of its last
    // answer; trickling bytes does not buy more.
    std::chrono::milliseconds idleTimeout{10000};
    // Connections beyond this many are closed as soon as they are accepted.
    int maxConnections = 64;
    // When no descriptor is free for a new connection, accepting waits this long (or until one
    // of the site's own connections closes) before it tries again.
    std::chrono::milliseconds acceptRetry{1000};
};

// One answer of the site.
struct Response {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
};

// The site's answer to a request for an address ("http://" host, then the request target).
using Handler = std::function<Response(const QUrl& url)>;

// A small HTTP/1.1 server for GET and HEAD. It lives in whatever thread it is moved to and
// calls the handler there; everything it reads from a client is bounded by its limits.
class Server : public QTcpServer {
    Q_OBJECT

  public:
    Server(Handler handler, QByteArray host, ServerLimits limits, QObject* parent = nullptr);

    const ServerLimits& limits() const { return m_limits; }
    Response respond(const QUrl& url) const { return m_handler(url); }
    const QByteArray& host() const { return m_host; }
    void setHost(QByteArray host) { m_host = std::move(host); }

    // How often accepting stopped because no descriptor was free; it starts again by itself.
    // Read from any thread.
    int acceptPauses() const { return m_pauses.load(); }

  protected:
    void incomingConnection(qintptr descriptor) override;

  private:
    void pause();
    void resume();
    void connectionClosed();

    Handler m_handler;
    QByteArray m_host;
    ServerLimits m_limits;
    int m_open = 0;
    bool m_paused = false;
    std::atomic<int> m_pauses = 0;
    QTimer m_retry;
};

}  // namespace tavrel::http
