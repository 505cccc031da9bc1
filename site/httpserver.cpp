#include "site/httpserver.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace tavrel::http {

namespace {

// Connections the kernel completes and keeps for the server until it accepts them.
constexpr int kListenBacklog = 50;
// After the last answer, what the client still sends is read and dropped for a short while, so
// that closing does not reset the connection before the client has read that answer.
constexpr std::chrono::milliseconds kLingerTime{2000};
constexpr qint64 kLingerBytes = 1024 * 1024;
constexpr std::size_t kDropChunk = 16 * 1024;

QByteArray statusText(int status) {
    return QByteArray::number(status) + ' ' + reasonPhrase(status) + '\n';
}

// An error of accept() that belongs to the one connection it was taking, not to the listening
// socket: Linux passes a new connection's pending network errors on this way.
bool connectionOnlyError(int error) {
    switch (error) {
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
        case EPERM:
        case ENETDOWN:
        case ENOPROTOOPT:
        case EHOSTDOWN:
        case ENONET:
        case EHOSTUNREACH:
        case EOPNOTSUPP:
        case ENETUNREACH:
            return true;
        default:
            return false;
    }
}

// One client connection: reads one request head at a time, answers it, and closes when the
// client asks, when it has finished sending, when the request is refused, or when the client
// takes too long.
class Connection : public QObject {
  public:
    Connection(int descriptor, const Server& server, std::function<void()> closed)
        : QObject(nullptr),
          m_server(server),
          m_closed(std::move(closed)),
          m_descriptor(descriptor),
          m_readable(descriptor, QSocketNotifier::Read, this),
          m_writable(descriptor, QSocketNotifier::Write, this),
          m_reader(server.limits().request) {
        m_writable.setEnabled(false);
        QObject::connect(&m_readable, &QSocketNotifier::activated, this, [this] { readable(); });
        QObject::connect(&m_writable, &QSocketNotifier::activated, this, [this] { advance(); });
        m_deadline.setSingleShot(true);
        QObject::connect(&m_deadline, &QTimer::timeout, this, [this] { close(); });
        m_deadline.start(server.limits().idleTimeout);
    }
    ~Connection() override { release(); }

  private:
    qsizetype maxHead() const {
        const RequestLimits& limits = m_server.limits().request;
        // Room for the line ends and the empty line that closes the head.
        return limits.maxRequestLine + limits.maxHeaders + 4;
    }

    void readable() {
        if (m_lingering) {
            drop();
            return;
        }
        receive();
        advance();
    }

    // Reads what the client sent, no more than a request head may take: a body sent with a
    // refused request stays in the kernel's buffers instead of the program's.
    void receive() {
        const qsizetype start = m_buffer.size();
        const qsizetype room = maxHead() - start;
        if (room <= 0)
            return;
        m_buffer.resize(start + room);
        const ssize_t got =
            ::recv(m_descriptor, m_buffer.data() + start, static_cast<std::size_t>(room), 0);
        m_buffer.resize(start + std::max<qsizetype>(got, 0));
        if (got > 0)
            return;
        if (got == 0) {
            // The client has finished sending; what it sent is still answered.
            m_sendingDone = true;
            m_readable.setEnabled(false);
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            close();
        }
    }

    // Sends what is pending, then answers the next request in the buffer. One answer is out at
    // a time: the next request is read only once the answer before it has gone out, so a client
    // that does not read cannot pile them up.
    void advance() {
        while (!m_done) {
            if (!send())
                return;
            if (m_sent < m_out.size()) {
                m_readable.setEnabled(false);
                m_writable.setEnabled(true);
                return;
            }
            m_writable.setEnabled(false);
            if (m_answered) {
                m_answered = false;
                m_out.clear();
                m_sent = 0;
                if (m_closeAfterAnswer) {
                    linger();
                    return;
                }
                m_deadline.start(m_server.limits().idleTimeout);
            }
            if (!serveNext()) {
                // The rest of a request that has not come whole never will.
                if (m_sendingDone)
                    close();
                else
                    m_readable.setEnabled(m_buffer.size() < maxHead());
                return;
            }
        }
    }

    // Queues the answer to the request at the front of the buffer once its head is complete;
    // false while it is not.
    bool serveNext() {
        const RequestReader::State state = m_reader.read(m_buffer);
        if (state == RequestReader::State::NeedMore)
            return false;
        if (state == RequestReader::State::Refused) {
            answer(m_server.refusal(m_reader.refusal()), false, false);
            return true;
        }
        const RequestHead head = m_reader.head();
        m_buffer.remove(0, m_reader.consumed());
        m_reader.reset();
        const QUrl url =
            QUrl::fromEncoded("http://" + m_server.host() + head.target, QUrl::TolerantMode);
        Response response = m_server.respond(url);
        if (response.body.isNull() && response.status != 200)
            response.body = statusText(response.status);
        answer(response, head.method == "HEAD", head.keepAlive);
        return true;
    }

    void answer(const Response& response, bool headOnly, bool keepAlive) {
        m_out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                reasonPhrase(response.status) + "\r\n";
        if (!response.contentType.isEmpty())
            m_out += "Content-Type: " + response.contentType + "\r\n";
        if (response.status == 405)
            m_out += "Allow: GET, HEAD\r\n";
        m_out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        m_out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        if (!headOnly)
            m_out += response.body;
        m_sent = 0;
        m_answered = true;
        m_closeAfterAnswer = !keepAlive;
    }

    // False when the connection broke and is closed.
    bool send() {
        while (m_sent < m_out.size()) {
            const ssize_t put =
                ::send(m_descriptor, m_out.constData() + m_sent,
                       static_cast<std::size_t>(m_out.size() - m_sent), MSG_NOSIGNAL);
            if (put > 0) {
                m_sent += put;
            } else if (put < 0 && errno == EINTR) {
                continue;
            } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return true;
            } else {
                close();
                return false;
            }
        }
        return true;
    }

    void linger() {
        m_lingering = true;
        m_buffer = QByteArray();
        ::shutdown(m_descriptor, SHUT_WR);
        if (m_sendingDone) {
            close();
            return;
        }
        m_deadline.start(std::min(kLingerTime, m_server.limits().idleTimeout));
        m_readable.setEnabled(true);
        drop();
    }

    // While lingering: reads and drops what comes, and closes once the client has closed too.
    void drop() {
        std::array<char, kDropChunk> scrap;
        for (;;) {
            const ssize_t got = ::recv(m_descriptor, scrap.data(), scrap.size(), 0);
            if (got > 0) {
                m_dropped += got;
                if (m_dropped > kLingerBytes) {
                    close();
                    return;
                }
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            } else {
                close();
                return;
            }
        }
    }

    void close() {
        if (m_done)
            return;
        m_done = true;
        m_deadline.stop();
        release();
        m_closed();
        deleteLater();
    }

    void release() {
        if (m_descriptor < 0)
            return;
        m_readable.setEnabled(false);
        m_writable.setEnabled(false);
        ::close(m_descriptor);
        m_descriptor = -1;
    }

    const Server& m_server;
    std::function<void()> m_closed;
    int m_descriptor;
    QSocketNotifier m_readable;
    QSocketNotifier m_writable;
    QTimer m_deadline;
    QByteArray m_buffer;  // received and not yet answered
    QByteArray m_out;     // the answer going out
    qsizetype m_sent = 0;
    RequestReader m_reader;
    bool m_answered = false;  // an answer was queued and has not been seen out yet
    bool m_closeAfterAnswer = false;
    bool m_sendingDone = false;
    bool m_lingering = false;
    bool m_done = false;
    qint64 m_dropped = 0;
};

}  // namespace

Server::Server(Handler handler, RefusalHandler refusal, QByteArray host, ServerLimits limits,
               QObject* parent)
    : QObject(parent),
      m_handler(std::move(handler)),
      m_refusal(std::move(refusal)),
      m_host(std::move(host)),
      m_limits(limits) {
    // A child, so that it moves along into the server's thread.
    m_retry.setParent(this);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &Server::resume);
}

Server::~Server() {
    if (m_acceptable != nullptr)
        m_acceptable->setEnabled(false);
    if (m_listener >= 0)
        ::close(m_listener);
}

bool Server::listen(const QHostAddress& address, quint16 port) {
    if (m_listener >= 0 || address.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    where.sin_addr.s_addr = htonl(address.toIPv4Address());
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return false;
    // A port given back by the previous run may still have connections in TIME_WAIT.
    const int reuse = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    socklen_t length = sizeof(where);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&where), length) != 0 ||
        ::listen(listener, kListenBacklog) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
        ::close(listener);
        return false;
    }
    m_port = ntohs(where.sin_port);
    m_listener = listener;
    m_acceptable = new QSocketNotifier(listener, QSocketNotifier::Read, this);
    connect(m_acceptable, &QSocketNotifier::activated, this, &Server::acceptWaiting);
    return true;
}

Response Server::refusal(int status) const {
    Response response = m_refusal ? m_refusal(status) : Response{};
    response.status = status;
    if (response.body.isNull()) {
        response.contentType = "text/plain; charset=utf-8";
        response.body = statusText(status);
    }
    return response;
}

void Server::acceptWaiting() {
    for (;;) {
        const int descriptor =
            ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            const int error = errno;
            if (error == EAGAIN || error == EWOULDBLOCK)
                return;
            if (connectionOnlyError(error))
                continue;
            // No descriptor or no memory for the connection, which stays waiting, so the
            // listening socket stays readable: trying again at once would spin.
            pause();
            return;
        }
        if (m_open >= m_limits.maxConnections) {
            ::close(descriptor);
            continue;
        }
        ++m_open;
        auto* connection = new Connection(descriptor, *this, [this] { connectionClosed(); });
        connection->setParent(this);
    }
}

void Server::pause() {
    m_acceptable->setEnabled(false);
    if (!m_paused) {
        m_paused = true;
        m_retry.start(m_limits.acceptRetry);
    }
    ++m_pauses;
}

void Server::resume() {
    m_retry.stop();
    if (!m_paused)
        return;
    m_paused = false;
    m_acceptable->setEnabled(true);
}

void Server::connectionClosed() {
    --m_open;
    // A descriptor has just come free.
    resume();
}

}  // namespace tavrel::http
