#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace tavrel::http {

// How much of a request head the site reads before it refuses the request.
struct RequestLimits {
    qsizetype maxRequestLine = 8 * 1024;  // without its line end
    qsizetype maxHeaders = 32 * 1024;     // every header line with its line end
};

// The request head of one request, as far as the site needs it.
struct RequestHead {
    QByteArray method;
    QByteArray target;
    int minorVersion = 1;
    bool keepAlive = true;
    // A body follows the head. The site never reads bodies, so the connection cannot be reused.
    bool hasBody = false;
};

// Reads request heads from the bytes of one connection, one request at a time, and refuses a
// request as soon as its bytes show that it is not one the site serves. It never keeps a copy:
// each call looks at the connection's buffer from where the previous call stopped.
class RequestReader {
  public:
    enum class State { NeedMore, Complete, Refused };

    explicit RequestReader(RequestLimits limits = {}) : m_limits(limits) {}

    // Reads on in the buffered bytes of the connection, which start with this request.
    State read(QByteArrayView buffer);
    // After Complete: the head, and how many bytes of the buffer it took.
    const RequestHead& head() const { return m_head; }
    qsizetype consumed() const { return m_consumed; }
    // After Refused: the status code to answer with.
    int refusal() const { return m_refusal; }
    // Ready for the next request on the same connection.
    void reset();

  private:
    enum class Phase { RequestLine, Headers, Done };

    State refuse(int status);
    State finishRequestLine(QByteArrayView line);
    State finishHeaderLine(QByteArrayView line);
    State finishHead();

    RequestLimits m_limits;
    Phase m_phase = Phase::RequestLine;
    qsizetype m_scanned = 0;      // bytes of the buffer looked at so far
    qsizetype m_lineStart = 0;    // where the line being read starts
    qsizetype m_headerStart = 0;  // where the header lines start
    bool m_seenMethodEnd = false;
    bool m_connectionClose = false;
    bool m_connectionKeepAlive = false;
    RequestHead m_head;
    qsizetype m_consumed = 0;
    int m_refusal = 0;
};

// The reason phrase of the status codes the site answers with.
QByteArray reasonPhrase(int status);

}  // namespace tavrel::http
