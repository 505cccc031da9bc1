/*
 * Checks how an incremental HTTP request reader turns raw bytes into either a parsed head or a
 * refusal status. Rows of input go to a RequestReader, which answers Complete, Refused or
 * NeedMore; the tests then read the head and the consumed count, or the refusal status. Bytes are
 * given from the start of the request on each call, so a caller keeps its buffer, removes what was
 * consumed and resets the reader before the next request. Together the rows fix the limits: 8192
 * bytes for the request line with any empty lines before it, and 32 * 1024 bytes for the header
 * lines.
 */
#include "site/httprequest.h"

#include <QTest>

using namespace Qt::StringLiterals;

using tavrel::http::RequestReader;
using State = RequestReader::State;

namespace {

// A request line of exactly this many characters, the target padded out.
QByteArray requestLineOf(qsizetype length, const QByteArray& method = "GET") {
    // For GET the fixed parts take 5 and 9 characters, so a length of 8192 leaves 8178 for
    // padding. The length must be at least that of the fixed parts, or the line comes out longer
    // than asked for. The line end is not included.
    const QByteArray start = method + " /";
    const QByteArray end = " HTTP/1.1";
    return start + QByteArray(length - start.size() - end.size(), 'a') + end;
}

// Header lines that take exactly this many bytes with their line ends.
QByteArray headersOf(qsizetype bytes) {
    // The 2 stands for the line end, so 32 * 1024 bytes means 7 of name, 32759 of padding and 2 of
    // line end. The empty line that closes the head is left to the caller.
    const QByteArray start = "X-Pad: ";
    return start + QByteArray(bytes - start.size() - 2, 'p') + "\r\n";
}

}  // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its rows. Column names and types there must match the QFETCH lines of the test.
class TstHttpRequest : public QObject {
    Q_OBJECT

  private slots:
    void completeHead_data();
    void completeHead();
    void refused_data();
    void refused();
    void refusedBeforeTheHeadEnds_data();
    void refusedBeforeTheHeadEnds();
    void byteByByteReadsAsAWhole_data();
    void byteByByteReadsAsAWhole();
    void nextRequestAfterReset();
};

void TstHttpRequest::completeHead_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<bool>("keepAlive");
    QTest::addColumn<bool>("hasBody");

    QTest::newRow("plain GET") << QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
                               << QByteArray("GET") << QByteArray("/") << true << false;
    QTest::newRow("HEAD with a query")
        << QByteArray("HEAD /simoffline/?qqq=1&SH=5 HTTP/1.1\r\n\r\n") << QByteArray("HEAD")
        << QByteArray("/simoffline/?qqq=1&SH=5") << true << false;
    QTest::newRow("bare line feeds") << QByteArray("GET /a HTTP/1.1\nHost: x\n\n")
                                     << QByteArray("GET") << QByteArray("/a") << true << false;
    QTest::newRow("empty line before the request")
        << QByteArray("\r\nGET / HTTP/1.1\r\n\r\n") << QByteArray("GET") << QByteArray("/") << true
        << false;
    // Eight empty lines take 16 bytes, and with a line of 8176 they reach 8192 exactly. The
    // expected target skips the 4 characters of the method and its space, and drops the 9 of the
    // version and its space.
    QTest::newRow("empty lines and a line within the limit together")
        << QByteArray("\r\n").repeated(8) + requestLineOf(8192 - 16) + "\r\n\r\n"
        << QByteArray("GET") << requestLineOf(8192 - 16).sliced(4, 8192 - 16 - 4 - 9) << true
        << false;
    QTest::newRow("close asked for") << QByteArray("GET / HTTP/1.1\r\nConnection: close\r\n\r\n")
                                     << QByteArray("GET") << QByteArray("/") << false << false;
    // Covers a header name in other case, no space after the colon and a list with spaces around
    // its comma. Close wins although Keep-Alive stands before it.
    QTest::newRow("close among other options, any case")
        << QByteArray("GET / HTTP/1.1\r\nCONNECTION:Keep-Alive , Close\r\n\r\n")
        << QByteArray("GET") << QByteArray("/") << false << false;
    QTest::newRow("HTTP/1.0 closes by default")
        << QByteArray("GET / HTTP/1.0\r\n\r\n") << QByteArray("GET") << QByteArray("/") << false
        << false;
    QTest::newRow("HTTP/1.0 asking to keep the connection")
        << QByteArray("GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n") << QByteArray("GET")
        << QByteArray("/") << true << false;
    QTest::newRow("empty body") << QByteArray("GET / HTTP/1.1\r\nContent-Length: 0\r\n\r\n")
                                << QByteArray("GET") << QByteArray("/") << true << false;
    // An announced body turns keepAlive off even in HTTP/1.1: its bytes stay unread on the
    // connection and would otherwise be taken for the next request. A length of 0 leaves nothing
    // behind, so the row above keeps the connection.
    QTest::newRow("body that will not be read")
        << QByteArray("GET / HTTP/1.1\r\nContent-Length: 12\r\n\r\n") << QByteArray("GET")
        << QByteArray("/") << false << true;
    QTest::newRow("chunked body") << QByteArray(
                                         "GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n")
                                  << QByteArray("GET") << QByteArray("/") << false << true;
    QTest::newRow("request line at the limit")
        << requestLineOf(8192) + "\r\n\r\n"
        << QByteArray("GET") << requestLineOf(8192).sliced(4, 8192 - 4 - 9) << true << false;
    QTest::newRow("headers at the limit") << "GET / HTTP/1.1\r\n" + headersOf(32 * 1024) + "\r\n"
                                          << QByteArray("GET") << QByteArray("/") << true << false;
}

void TstHttpRequest::completeHead() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(bool, keepAlive);
    QFETCH(bool, hasBody);
    RequestReader reader;
    // What follows the head, a body or the next request, is not part of it.
    QCOMPARE(reader.read(QByteArray(bytes + "hello, world")), State::Complete);
    // The bytes passed to read were a temporary that is gone by now, so the head must own its text
    // and not point into them.
    QCOMPARE(reader.head().method, method);
    QCOMPARE(reader.head().target, target);
    QCOMPARE(reader.head().keepAlive, keepAlive);
    QCOMPARE(reader.head().hasBody, hasBody);
    // The 12 bytes added after the head must not be counted, or a caller would drop the start of
    // the next request.
    QCOMPARE(reader.consumed(), bytes.size());
}

void TstHttpRequest::refused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");

    QTest::newRow("POST") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello") << 405;
    QTest::newRow("PUT") << QByteArray("PUT /simoffline/ HTTP/1.1\r\n\r\n") << 405;
    QTest::newRow("OPTIONS any") << QByteArray("OPTIONS * HTTP/1.1\r\n\r\n") << 405;
    QTest::newRow("methods are case-sensitive") << QByteArray("get / HTTP/1.1\r\n\r\n") << 405;
    QTest::newRow("request line one over") << requestLineOf(8193) + "\r\n\r\n" << 414;
    // Empty lines before the request line count against its limit.
    QTest::newRow("empty lines before a line at the limit")
        << "\r\n" + requestLineOf(8192) + "\r\n\r\n"
        << 414;
    // With no request line at all the answer is 400, even though 61440 bytes are far over the
    // limit that gives 414 in the row above.
    QTest::newRow("empty lines alone") << QByteArray("\r\n").repeated(30 * 1024) << 400;
    QTest::newRow("bare line feeds alone") << QByteArray(50 * 1024, '\n') << 400;
    QTest::newRow("headers one over") << "GET / HTTP/1.1\r\n" + headersOf(32 * 1024 + 1) + "\r\n"
                                      << 431;
    // The limit is on the sum of the lines: 6000 lines of 6 bytes make 36000, over 32768, though
    // each is tiny.
    QTest::newRow("many small headers over")
        << "GET / HTTP/1.1\r\n" + QByteArray("A: b\r\n").repeated(6000) + "\r\n"
        << 431;
    // The length is given because the text holds zero bytes; without it the array would end at the
    // first one, after four bytes.
    QTest::newRow("TLS hello") << QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11)
                               << 400;
    QTest::newRow("no version") << QByteArray("GET /\r\n\r\n") << 400;
    QTest::newRow("other protocol") << QByteArray("GET / FTP/1.1\r\n\r\n") << 400;
    // PRI could be a method name, yet the answer is 400 and not 405: the version is judged before
    // the method.
    QTest::newRow("HTTP/2 preface") << QByteArray("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n") << 400;
    QTest::newRow("version 1.10") << QByteArray("GET / HTTP/1.10\r\n\r\n") << 400;
    QTest::newRow("two spaces") << QByteArray("GET  / HTTP/1.1\r\n\r\n") << 400;
    QTest::newRow("leading space") << QByteArray(" GET / HTTP/1.1\r\n\r\n") << 400;
    QTest::newRow("words") << QByteArray("hello there\r\n") << 400;
    QTest::newRow("absolute address") << QByteArray("GET http://x/ HTTP/1.1\r\n\r\n") << 400;
    // A line feed alone ends a line, but a carriage return alone does not, so here it stands
    // inside the request line.
    QTest::newRow("carriage return alone") << QByteArray("GET / HTTP/1.1\rHost: x\r\n\r\n") << 400;
    QTest::newRow("header without colon") << QByteArray("GET / HTTP/1.1\r\nHost x\r\n\r\n") << 400;
    QTest::newRow("space before colon") << QByteArray("GET / HTTP/1.1\r\nHost : x\r\n\r\n") << 400;
    QTest::newRow("folded header") << QByteArray("GET / HTTP/1.1\r\nX-A: 1\r\n  2\r\n\r\n") << 400;
    // An octal escape takes at most three digits, so this is a zero byte followed by the digit 2.
    // The explicit length keeps the text from ending at that zero.
    QTest::newRow("zero byte in a header")
        << QByteArray("GET / HTTP/1.1\r\nX-A: 1\0002\r\n\r\n", 29) << 400;
    QTest::newRow("length not a number")
        << QByteArray("GET / HTTP/1.1\r\nContent-Length: 5x\r\n\r\n") << 400;
    QTest::newRow("negative length")
        << QByteArray("GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n") << 400;
}

void TstHttpRequest::refused() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    RequestReader reader;
    QCOMPARE(reader.read(bytes), State::Refused);
    QCOMPARE(reader.refusal(), status);
    // Once refused, more bytes change nothing.
    QCOMPARE(reader.read(QByteArray(bytes + "GET / HTTP/1.1\r\n\r\n")), State::Refused);
    QCOMPARE(reader.refusal(), status);
}

void TstHttpRequest::refusedBeforeTheHeadEnds_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    // A client that sends only this much, and then waits or trickles, is answered already.
    QTest::newRow("POST line without headers")
        << QByteArray("POST /simoffline/ HTTP/1.1\r\n") << 405;
    // No line end has come, but 8193 bytes already exceed the limit, so waiting for more could not
    // help.
    QTest::newRow("long line without its end") << requestLineOf(9000).first(8193) << 414;
    // The header name adds 7 bytes to the padding, which makes 32775 without a line end, over
    // 32768.
    QTest::newRow("long headers without their end")
        << "GET / HTTP/1.1\r\n" + QByteArray("X-Pad: ") + QByteArray(32 * 1024, 'p') << 431;
    QTest::newRow("binary first byte") << QByteArray("\x16", 1) << 400;
    // A method name cannot hold a slash, so three bytes settle it before any space arrives.
    QTest::newRow("slash in the method") << QByteArray("GE/") << 400;
}

void TstHttpRequest::refusedBeforeTheHeadEnds() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    RequestReader reader;
    QCOMPARE(reader.read(bytes), State::Refused);
    QCOMPARE(reader.refusal(), status);
}

void TstHttpRequest::byteByByteReadsAsAWhole_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");  // 0: a complete head
    QTest::newRow("GET") << QByteArray("GET /x HTTP/1.1\r\nHost: y\r\nConnection: close\r\n\r\n")
                         << 0;
    QTest::newRow("request line over") << requestLineOf(8300) + "\r\n\r\n" << 414;
    QTest::newRow("empty lines over") << QByteArray("\r\n").repeated(4200) << 400;
    QTest::newRow("headers over") << "GET / HTTP/1.1\r\n" + headersOf(40000) + "\r\n" << 431;
    QTest::newRow("POST") << QByteArray("POST / HTTP/1.1\r\n\r\n") << 405;
}

void TstHttpRequest::byteByByteReadsAsAWhole() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    RequestReader whole;
    // The result of one single read is the yardstick for the trickled reader below; the next line
    // first checks it against the row.
    const State expected = whole.read(bytes);
    QCOMPARE(expected, status == 0 ? State::Complete : State::Refused);

    RequestReader trickled;
    State state = State::NeedMore;
    qsizetype fed = 0;
    // Each call passes a prefix one byte longer, not just the new byte. The size check ends the
    // loop if the reader never decides, and the comparison after it then fails on NeedMore.
    while (state == State::NeedMore && fed < bytes.size())
        state = trickled.read(QByteArrayView(bytes).first(++fed));
    QCOMPARE(state, expected);
    QCOMPARE(trickled.refusal(), whole.refusal());
    if (status == 0) {
        QCOMPARE(trickled.head().target, whole.head().target);
        QCOMPARE(trickled.head().keepAlive, whole.head().keepAlive);
        // Completion must come at the very last byte, the one that ends the empty line.
        QCOMPARE(trickled.consumed(), bytes.size());
    } else {
        // Refused as soon as the bytes showed it, not at the end of the head.
        QVERIFY2(fed < bytes.size(), qPrintable(QString::number(fed)));
    }
}

void TstHttpRequest::nextRequestAfterReset() {
    QByteArray buffer = "GET /a HTTP/1.1\r\n\r\nPOST /b HTTP/1.1\r\n\r\n";
    RequestReader reader;
    QCOMPARE(reader.read(buffer), State::Complete);
    QCOMPARE(reader.head().target, QByteArray("/a"));
    // The consumed count belongs to the head just read, so it is used before the reset. Here it is
    // 19, which leaves the buffer starting at POST; with the first request still in it, the reader
    // would meet the same GET again.
    buffer.remove(0, reader.consumed());
    reader.reset();
    QCOMPARE(reader.read(buffer), State::Refused);
    QCOMPARE(reader.refusal(), 405);
}

// The tests run without an application object, since the reader is driven by direct calls and no
// event loop. The moc output is included below because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_APPLESS_MAIN(TstHttpRequest)
#include "httprequest_test.moc"
