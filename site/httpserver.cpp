#include "site/httpserver.h"

#include <QTcpSocket>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace tavrel::http {

namespace {

// How much the socket reads ahead of the server: a body sent with a refused request stays in the
// kernel's buffers instead of the program's.
constexpr qint64 kReadAhead = 64 * 1024;
// After the last answer, what the client still sends is read and dropped for a short while, so
// that closing does not reset the connection before the client has read that answer.
constexpr std::chrono::milliseconds kLingerTime{2000};
constexpr qint64 kLingerBytes = 1024 * 1024;

QByteArray statusText(int status) {
    return QByteArray::number(status) + ' ' + reasonPhrase(status) + '\n';
}

// One client connection: reads one request head at a time, answers it, and closes when the
// client asks, when the request is refused, or when the client takes too long.
class Connection : public QObject {
  public:
    Connection(qintptr descriptor, const Server& server, std::function<void()> closed)
        : QObject(nullptr),
          m_server(server),
          m_closed(std::move(closed)),
          m_socket(new QTcpSocket(this)),
          m_reader(server.limits().request) {
        m_socket->setReadBufferSize(kReadAhead);
        m_deadline.setSingleShot(true);
        QObject::connect(&m_deadline, &QTimer::timeout, this, [this] { close(); });
        QObject::connect(m_socket, &QTcpSocket::readyRead, this, [this] { readMore(); });
        QObject::connect(m_socket, &QTcpSocket::bytesWritten, this, [this] { written(); });
        QObject::connect(m_socket, &QTcpSocket::disconnected, this, [this] { close(); });
        QObject::connect(m_socket, &QTcpSocket::errorOccurred, this, [this] { close(); });
        if (!m_socket->setSocketDescriptor(descriptor)) {
            ::close(static_cast<int>(descriptor));
            QTimer::singleShot(0, this, [this] { close(); });
            return;
        }
        m_deadline.start(server.limits().idleTimeout);
        readMore();
    }

  private:
    qsizetype maxHead() const {
        const RequestLimits& limits = m_server.limits().request;
        // Room for the line ends and the empty line that closes the head.
        return limits.maxRequestLine + limits.maxHeaders + 4;
    }

    void readMore() {
        if (m_done)
            return;
        if (m_lingering) {
            while (m_socket->bytesAvailable() > 0) {
                const qint64 skipped = m_socket->skip(m_socket->bytesAvailable());
                if (skipped <= 0)
                    break;
                m_dropped += skipped;
            }
            if (m_dropped > kLingerBytes)
                close();
            return;
        }
        const qsizetype room = maxHead() - m_buffer.size();
        if (room > 0 && m_socket->bytesAvailable() > 0)
            m_buffer += m_socket->read(room);
        serve();
    }

    // Answers the request at the front of the buffer once its head is complete. One answer is
    // out at a time: the next request is read only once the answer before it has gone out, so a
    // client that does not read cannot pile them up.
    void serve() {
        if (m_closeAfterAnswer || m_socket->bytesToWrite() > 0)
            return;
        const RequestReader::State state = m_reader.read(m_buffer);
        if (state == RequestReader::State::NeedMore)
            return;
        if (state == RequestReader::State::Refused) {
            const int status = m_reader.refusal();
            answer(Response{status, "text/plain; charset=utf-8", statusText(status)}, false, false);
            return;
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
    }

    void answer(const Response& response, bool headOnly, bool keepAlive) {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                         reasonPhrase(response.status) + "\r\n";
        if (!response.contentType.isEmpty())
            out += "Content-Type: " + response.contentType + "\r\n";
        if (response.status == 405)
            out += "Allow: GET, HEAD\r\n";
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        if (!headOnly)
            out += response.body;
        m_closeAfterAnswer = !keepAlive;
        m_socket->write(out);
    }

    void written() {
        if (m_done || m_socket->bytesToWrite() > 0)
            return;
        if (m_closeAfterAnswer) {
            linger();
            return;
        }
        m_deadline.start(m_server.limits().idleTimeout);
        // The next request may be buffered already, or held back in the socket.
        readMore();
    }

    void linger() {
        if (m_lingering)
            return;
        m_lingering = true;
        m_buffer.clear();
        ::shutdown(static_cast<int>(m_socket->socketDescriptor()), SHUT_WR);
        m_deadline.start(std::min(kLingerTime, m_server.limits().idleTimeout));
        readMore();
    }

    void close() {
        if (m_done)
            return;
        m_done = true;
        m_deadline.stop();
        m_socket->abort();
        m_closed();
        deleteLater();
    }

    const Server& m_server;
    std::function<void()> m_closed;
    QTcpSocket* m_socket = nullptr;
    QTimer m_deadline;
    QByteArray m_buffer;
    RequestReader m_reader;
    bool m_closeAfterAnswer = false;
    bool m_lingering = false;
    bool m_done = false;
    qint64 m_dropped = 0;
};

}  // namespace

Server::Server(Handler handler, QByteArray host, ServerLimits limits, QObject* parent)
    : QTcpServer(parent), m_handler(std::move(handler)), m_host(std::move(host)), m_limits(limits) {
    // A child, so that it moves along into the server's thread.
    m_retry.setParent(this);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &Server::resume);
    // Out of descriptors the listening socket stays readable; trying again at once would spin.
    connect(this, &QTcpServer::acceptError, this, [this] { pause(); });
}

void Server::incomingConnection(qintptr descriptor) {
    if (m_open >= m_limits.maxConnections) {
        ::close(static_cast<int>(descriptor));
        return;
    }
    ++m_open;
    auto* connection = new Connection(descriptor, *this, [this] { connectionClosed(); });
    connection->setParent(this);
}

void Server::pause() {
    pauseAccepting();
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
    resumeAccepting();
}

void Server::connectionClosed() {
    --m_open;
    // A descriptor has just come free.
    resume();
}

}  // namespace tavrel::http
