/*
 * Reads the head of an HTTP/1.x request step by step from a buffer that grows between calls.
 * read() resumes at the first unscanned byte, checks each byte as it comes and hands finished
 * lines to finishRequestLine, then finishHeaderLine, until an empty line leads to finishHead.
 * Positions are offsets into the buffer, so each call must pass the same bytes again with new ones
 * appended. From the line handlers, NeedMore means that the line was accepted. A complete or
 * refused result stays until reset().
 */
#include "site/httprequest.h"

#include <QList>

namespace tavrel::http {

namespace {

bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// Control characters end any hope that the bytes are a request; tabs may stand in header values.
bool isControl(char c) {
    // Where char is signed, bytes from 0x80 up are negative and would count as control characters
    // without this cast.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7f;
}

bool isToken(QByteArrayView text) {
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (!isTokenChar(c))
            return false;
    return true;
}

QByteArrayView trimmed(QByteArrayView text) {
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

QByteArrayView withoutCarriageReturn(QByteArrayView line) {
    return line.endsWith('\r') ? line.chopped(1) : line;
}

}  // namespace

// Only the limits carry over. Offsets start afresh too, so the next buffer has to begin with the
// next request.
void RequestReader::reset() {
    *this = RequestReader(m_limits);
}

// The status must not be 0, since read() tells a refusal from a complete head by a non-zero
// m_refusal.
RequestReader::State RequestReader::refuse(int status) {
    m_refusal = status;
    m_phase = Phase::Done;
    return State::Refused;
}

RequestReader::State RequestReader::read(QByteArrayView buffer) {
    if (m_phase == Phase::Done)
        return m_refusal != 0 ? State::Refused : State::Complete;

    for (qsizetype i = m_scanned; i < buffer.size(); ++i) {
        const char c = buffer[i];
        // A carriage return may only stand right before a line feed. Looking back from the
        // following byte also works when the two arrive in different calls, and the test against
        // m_lineStart keeps the first byte of a line from looking behind it.
        const bool afterCarriageReturn = i > m_lineStart && buffer[i - 1] == '\r';
        if (afterCarriageReturn && c != '\n')
            return refuse(400);
        if (m_phase == Phase::RequestLine) {
            if (c == '\n') {
                const QByteArrayView line =
                    withoutCarriageReturn(buffer.sliced(m_lineStart, i - m_lineStart));
                // Empty lines before a request are left over from a previous one; skip them, but
                // count them against the limit of the request line, so that they cannot go on.
                if (line.isEmpty()) {
                    if (i >= m_limits.maxRequestLine)
                        return refuse(400);
                    m_lineStart = i + 1;
                    continue;
                }
                if (const State state = finishRequestLine(line); state != State::NeedMore)
                    return state;
                m_phase = Phase::Headers;
                m_lineStart = m_headerStart = i + 1;
                continue;
            }
            // Offsets count from the start of the buffer, so leading empty lines are included.
            if (c != '\r' && i >= m_limits.maxRequestLine)
                return refuse(414);
            if (c == ' ') {
                if (i == m_lineStart)
                    return refuse(400);
                // Up to the first space only token characters pass; after it, anything but control
                // characters and tabs does. The flag is a member because the line may be spread
                // over several calls.
                m_seenMethodEnd = true;
            } else if (c != '\r' &&
                       (isControl(c) || c == '\t' || (!m_seenMethodEnd && !isTokenChar(c)))) {
                return refuse(400);
            }
            continue;
        }
        // Header lines.
        if (c == '\n') {
            const QByteArrayView line =
                withoutCarriageReturn(buffer.sliced(m_lineStart, i - m_lineStart));
            if (line.isEmpty()) {
                // The head ends just past this line feed; bytes after it belong to a body or to
                // the next request.
                m_consumed = i + 1;
                m_scanned = i + 1;
                return finishHead();
            }
            // The loop skips carriage returns before its own limit test, so the finished line is
            // measured again with its real ending. With a limit of 8, "Host: a" passes below at 6
            // + 2 = 8, but with both end bytes it takes 9 and is refused here.
            if (i + 1 - m_headerStart > m_limits.maxHeaders)
                return refuse(431);
            if (const State state = finishHeaderLine(line); state != State::NeedMore)
                return state;
            m_lineStart = i + 1;
            continue;
        }
        if (c == '\r')
            continue;
        if (isControl(c))
            return refuse(400);
        // At least the line end is still to come.
        if (i + 2 - m_headerStart > m_limits.maxHeaders)
            return refuse(431);
    }
    // m_lineStart stays at the start of the unfinished line, so the next call scans only new bytes
    // yet still slices the whole line.
    m_scanned = buffer.size();
    return State::NeedMore;
}

RequestReader::State RequestReader::finishRequestLine(QByteArrayView line) {
    // Two spaces in a row yield an empty part, so they fail either the count of three or the test
    // for an empty target.
    const QList<QByteArray> parts = line.toByteArray().split(' ');
    if (parts.size() != 3)
        return refuse(400);
    const QByteArray& method = parts[0];
    const QByteArray& target = parts[1];
    const QByteArray& version = parts[2];
    if (version.size() != 8 || !version.startsWith("HTTP/1.") || version[7] < '0' ||
        version[7] > '9')
        return refuse(400);
    if (!isToken(method) || target.isEmpty())
        return refuse(400);
    // Decided before a single header is read: a body that follows is never looked at.
    if (method != "GET" && method != "HEAD")
        return refuse(405);
    // Tested after the method, so "OPTIONS * HTTP/1.1" gets 405 while "GET * HTTP/1.1" gets 400.
    if (!target.startsWith('/'))
        return refuse(400);
    m_head.method = method;
    m_head.target = target;
    m_head.minorVersion = version[7] - '0';
    return State::NeedMore;
}

RequestReader::State RequestReader::finishHeaderLine(QByteArrayView line) {
    const qsizetype colon = line.indexOf(':');
    // Folded lines are refused as well: their name part would be empty.
    if (colon <= 0 || !isToken(line.first(colon)))
        return refuse(400);
    const QByteArray name = line.first(colon).toByteArray().toLower();
    const QByteArrayView value = trimmed(line.sliced(colon + 1));
    if (name == "connection") {
        // The options form a comma-separated list, and the flags only ever turn on, so repeated
        // Connection headers add up.
        for (const QByteArray& option : value.toByteArray().split(',')) {
            const QByteArray word = trimmed(option).toByteArray().toLower();
            m_connectionClose = m_connectionClose || word == "close";
            m_connectionKeepAlive = m_connectionKeepAlive || word == "keep-alive";
        }
    } else if (name == "content-length") {
        if (value.isEmpty())
            return refuse(400);
        // Only whether the length is zero matters. It is never converted to a number, so a long
        // run of digits cannot overflow; "000" means no body, and "+5" is refused.
        bool nonZero = false;
        for (char c : value) {
            if (c < '0' || c > '9')
                return refuse(400);
            nonZero = nonZero || c != '0';
        }
        m_head.hasBody = m_head.hasBody || nonZero;
    } else if (name == "transfer-encoding") {
        m_head.hasBody = true;
    }
    return State::NeedMore;
}

RequestReader::State RequestReader::finishHead() {
    const bool persistentByDefault = m_head.minorVersion >= 1;
    // "close" outweighs "keep-alive". Without either, minor version 0 closes and later ones
    // persist. A body forces closing because its unread bytes would otherwise be taken for the
    // next request.
    m_head.keepAlive =
        !m_connectionClose && (persistentByDefault || m_connectionKeepAlive) && !m_head.hasBody;
    m_phase = Phase::Done;
    return State::Complete;
}

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 414:
            return "URI Too Long";
        case 431:
            return "Request Header Fields Too Large";
        // Any status without a case of its own gets this phrase, so a new status needs a case
        // here.
        default:
            return "Internal Server Error";
    }
}

}  // namespace tavrel::http
