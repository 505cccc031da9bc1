#pragma once

#include "site/httprequest.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <functional>

class QSocketNotifier;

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
// The site's page for a request it refuses with this status; a null body leaves the server's
// own one-line text.
using RefusalHandler = std::function<Response(int status)>;

// A small HTTP/1.1 server for GET and HEAD. It lives in whatever thread it is moved to and
// calls the handlers there; everything it reads from a client is bounded by its limits.
//
// It accepts and talks on the descriptors itself. Qt's server keeps the first error its
// listening socket ever had, so after one ordinary "no connection waiting" it no longer tells
// a full descriptor table apart and tries again at once, for as long as the table stays full;
// and Qt's socket closes both ways when the client has only finished sending, dropping the
// answer still to go out.
class Server : public QObject {
    Q_OBJECT

  public:
    Server(Handler handler, RefusalHandler refusal, QByteArray host, ServerLimits limits,
           QObject* parent = nullptr);
    ~Server() override;

    // Listens on the IPv4 address and port (0: any free one); false when that cannot be had.
    bool listen(const QHostAddress& address, quint16 port = 0);
    quint16 serverPort() const { return m_port; }

    const ServerLimits& limits() const { return m_limits; }
    Response respond(const QUrl& url) const { return m_handler(url); }
    Response refusal(int status) const;
    const QByteArray& host() const { return m_host; }
    void setHost(QByteArray host) { m_host = std::move(host); }

    // How often accepting stopped because no descriptor was free; it starts again by itself.
    // Read from any thread.
    int acceptPauses() const { return m_pauses.load(); }

  private:
    void acceptWaiting();
    void pause();
    void resume();
    void connectionClosed();

    Handler m_handler;
    RefusalHandler m_refusal;
    QByteArray m_host;
    ServerLimits m_limits;
    int m_listener = -1;
    quint16 m_port = 0;
    QSocketNotifier* m_acceptable = nullptr;  // a child, so that it moves along with the server
    int m_open = 0;
    bool m_paused = false;
    std::atomic<int> m_pauses = 0;
    QTimer m_retry;
};

}  // namespace tavrel::http
