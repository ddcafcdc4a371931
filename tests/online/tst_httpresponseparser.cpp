/*
 * Checks HttpResponseParser by itself, with no connection: parse feeds an answer in pieces,
 * optionally signals the connection's end with finish, and reads state, framing, error and status
 * back. answers plays each row whole, one byte at a time and in 7-byte pieces, and requires the
 * same outcome every time. A body that arrived before a failure stays in the body here. The bound
 * tests feed a flood until the parser leaves State::Head and count what feed took. The last tests
 * check interim answers, folded fields, a HEAD request's answer, and that feed stops at the end of
 * one answer.
 */
#include "online/HttpResponseParser.h"

#include <QtTest>

using State = HttpResponseParser::State;
using Framing = HttpResponseParser::Framing;

// Lets State and Framing be test-data columns and QFETCH targets.
Q_DECLARE_METATYPE(HttpResponseParser::State)
Q_DECLARE_METATYPE(HttpResponseParser::Framing)

namespace {

// The parser's results after parse. taken counts the bytes that feed reported as consumed, and
// body collects every body byte that feed appended.
struct Result {
    State state = State::Head;
    Framing framing = Framing::None;
    QByteArray body;
    QString error;
    int status = 0;
    int taken = 0;
};

// Feeds the answer in pieces of step bytes (0: whole), then ends the connection when closed is set.
Result parse(const QByteArray& answer, int step, bool closed, bool headRequest = false)
{
    HttpResponseParser parser(headRequest);
    Result result;
    // A step of 0 sends the whole answer as one piece.
    const int size = step > 0 ? step : qMax(1, answer.size());
    // The loop stops as soon as feed takes less than a whole piece (taken no longer equals at),
    // which means the parser has stopped. Later bytes are then never offered to it.
    for (int at = 0; at < answer.size() && result.taken == at; at += size) {
        const QByteArray piece = answer.mid(at, size);
        // feed returns how many bytes it consumed and appends the body bytes it found.
        result.taken += parser.feed(piece, &result.body);
    }
    // finish stands for the connection's end. It is what turns Framing::Close into Done, and what
    // fails an answer that was cut short.
    if (closed)
        parser.finish();
    result.state = parser.state();
    result.framing = parser.framing();
    result.error = parser.error();
    result.status = parser.status();
    return result;
}

QByteArray head(const QByteArray& fields)
{
    return "HTTP/1.1 200 OK\r\n" + fields + "\r\n";
}

} // namespace

// The answer of a server read byte by byte or in one piece: what is whole is handed on, anything malformed,
// oversized or ambiguous fails with a reason, and the head never takes more than its bound.
class TestHttpResponseParser : public QObject
{
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void headBoundHoldsWhateverComes_data();
    void headBoundHoldsWhateverComes();
    void interimAnswersAndFields();
    void nothingAfterTheEndIsTaken();
};

void TestHttpResponseParser::answers_data()
{
    QTest::addColumn<QByteArray>("answer");
    // Whether parse calls finish after the last piece.
    QTest::addColumn<bool>("closed");
    QTest::addColumn<State>("state");
    QTest::addColumn<Framing>("framing");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error"); // a part of the reason

    const QByteArray data = "0123456789abcdef";
    // Done without finish: the length alone ends the answer.
    QTest::newRow("length") << head("Content-Length: 16\r\n") + data << false << State::Done << Framing::Length << data
                            << QString();
    QTest::newRow("length 0") << head("Content-Length: 0\r\n") << false << State::Done << Framing::Length
                              << QByteArray() << QString();
    // Chunks of 10 and 6 join into the 16 bytes of data. The trailer is read and is not body.
    QTest::newRow("chunked, extension and trailer")
        << head("Transfer-Encoding: chunked\r\n") + "a;name=value\r\n0123456789\r\n6 \r\nabcdef\r\n0\r\nX-Sum: 1\r\n\r\n"
        << false << State::Done << Framing::Chunked << data << QString();
    // Only LF ends each line.
    QTest::newRow("chunked, bare line ends")
        << head("Transfer-Encoding: Chunked\r\n") + "10\n" + data + "\n0\n\n" << false << State::Done
        << Framing::Chunked << data << QString();
    // Needs closed set; without finish the parser would still be waiting for bytes.
    QTest::newRow("to the end of the connection")
        << head("Content-Type: text/plain\r\n") + data << true << State::Done << Framing::Close << data << QString();
    // 204 is Done with Framing::None and an empty body, despite Content-Length 5.
    QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n") << false
                                << State::Done << Framing::None << QByteArray() << QString();

    // Cut short: whatever framing, it fails when the connection ends first.
    QTest::newRow("cut in the head") << QByteArray("HTTP/1.1 200 OK\r\nContent-Le") << true << State::Failed
                                     << Framing::None << QByteArray() << "head";
    // The 16 bytes that arrived stay in the body even though the answer fails.
    QTest::newRow("cut in the body") << head("Content-Length: 5000\r\n") + data << true << State::Failed
                                     << Framing::Length << data << "whole body";
    // The one whole chunk stays in the body before the failure.
    QTest::newRow("cut between chunks") << head("Transfer-Encoding: chunked\r\n") + "10\r\n" + data + "\r\n" << true
                                        << State::Failed << Framing::Chunked << data << "whole body";

    // One framing, or none.
    QTest::newRow("two lengths") << head("Content-Length: 200\r\nContent-Length: 5000\r\n") + data << false
                                 << State::Failed << Framing::None << QByteArray() << "2 Content-Length";
    // Equal values are refused too.
    QTest::newRow("the same length twice") << head("Content-Length: 16\r\nContent-Length: 16\r\n") + data << false
                                           << State::Failed << Framing::None << QByteArray() << "Content-Length";
    QTest::newRow("a list of lengths") << head("Content-Length: 16, 16\r\n") + data << false << State::Failed
                                       << Framing::None << QByteArray() << "no length";
    // Here the parser's own reason, "no length", is what shows.
    QTest::newRow("negative length") << head("Content-Length: -1\r\n") + data << false << State::Failed
                                     << Framing::None << QByteArray() << "no length";
    // A 19-digit value is refused even though it fits in a qint64.
    QTest::newRow("length of 19 digits") << head("Content-Length: 1000000000000000000\r\n") << false << State::Failed
                                         << Framing::None << QByteArray() << "no length";
    // Both framings at once are refused.
    QTest::newRow("length beside chunks")
        << head("Content-Length: 16\r\nTransfer-Encoding: chunked\r\n") + "10\r\n" + data + "\r\n0\r\n\r\n" << false
        << State::Failed << Framing::None << QByteArray() << "both";
    // A coding beside chunked is refused, even with chunked last.
    QTest::newRow("another transfer coding") << head("Transfer-Encoding: gzip, chunked\r\n") << false << State::Failed
                                             << Framing::None << QByteArray() << "not chunked alone";

    // Chunk sizes that are no number of at most 15 hex digits.
    const QByteArray chunked = head("Transfer-Encoding: chunked\r\n");
    // "ffffffffffffffff" is 16 digits, one past the 15. The others have no digits, a sign, a
    // blank, a second number, or "0x".
    const QList<QByteArray> garbage = {"ffffffffffffffff", QByteArray("1234567890").repeated(4) + '1', "zz", "-1",
                                       "", " 10", "0x10", "1 0"};
    for (const QByteArray& size : garbage) {
        // The framing is already Chunked and the body is still empty: each row fails at its first
        // size line, before any data.
        QTest::addRow("chunk size \"%s\"", size.constData())
            << chunked + size + "\r\n" + data + "\r\n0\r\n\r\n" << true << State::Failed << Framing::Chunked
            << QByteArray() << "chunk size";
    }
    // The 5 counted bytes, "01234", are handed on, then the rest of the chunk fails it.
    QTest::newRow("chunk longer than its size") << chunked + "5\r\n" + data + "\r\n0\r\n\r\n" << true << State::Failed
                                                << Framing::Chunked << data.left(5) << "longer than its size";
    // Fails on the length of the size line alone, with no finish.
    QTest::newRow("endless chunk line") << chunked + "1" + QByteArray(4096, '0') << false << State::Failed
                                        << Framing::Chunked << QByteArray() << "chunk size line";

    // Heads that are no HTTP/1.x head.
    QTest::newRow("no status line") << QByteArray("HTTP/2 200\r\n\r\n") << false << State::Failed << Framing::None
                                    << QByteArray() << "status line";
    // Letters in the status code make the status line itself invalid.
    QTest::newRow("status of letters") << QByteArray("HTTP/1.1 2x0 OK\r\n\r\n") << false << State::Failed
                                       << Framing::None << QByteArray() << "status line";
    // 101 is refused, not followed.
    QTest::newRow("switching protocols") << QByteArray("HTTP/1.1 101 Switching\r\nUpgrade: x\r\n\r\n") << false
                                         << State::Failed << Framing::None << QByteArray() << "switches";
    // A blank in a field name fails as "no token".
    QTest::newRow("field name with a blank") << head("Content Length: 16\r\n") + data << false << State::Failed
                                             << Framing::None << QByteArray() << "no token";
    // A line with no colon fails as "no field name".
    QTest::newRow("line without a colon") << head("Content-Length 16\r\n") + data << false << State::Failed
                                          << Framing::None << QByteArray() << "no field name";
    // The explicit size 10 keeps the NUL in the bytes.
    QTest::newRow("NUL in the head") << head(QByteArray("X-A: b\0c\r\n", 10)) << false << State::Failed
                                     << Framing::None << QByteArray() << "NUL";
    // A CR that is not followed by LF.
    QTest::newRow("bare CR in the head") << head("X-A: b\rc\r\n") << false << State::Failed << Framing::None
                                         << QByteArray() << "bare CR";
}

void TestHttpResponseParser::answers()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, closed);
    QFETCH(State, state);
    QFETCH(Framing, framing);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    // The same, whether the bytes come in one piece, one at a time or in odd pieces.
    for (const int step : {0, 1, 7}) {
        // The piece size must not change the state, the framing, the body or the reason.
        const Result result = parse(answer, step, closed);
        QCOMPARE(result.state, state);
        QCOMPARE(result.framing, framing);
        QCOMPARE(result.body, body);
        // An empty expected error is found in any text.
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
        // There is an error text exactly when the state is Failed.
        QCOMPARE(result.error.isEmpty(), state != State::Failed);
    }
}

void TestHttpResponseParser::headBoundHoldsWhateverComes_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("repeated");
    // The head keeps growing by 21-byte lines until the bound is passed.
    QTest::newRow("header lines") << QByteArray("HTTP/1.1 200 OK\r\n") << QByteArray("X-Flood: xxxxxxxxxx\r\n");
    // One field line that never ends, fed 8 bytes at a time.
    QTest::newRow("one header line") << QByteArray("HTTP/1.1 200 OK\r\nX-Endless: ") << QByteArray("aaaaaaaa");
    // Interim answers with no end; they count toward the same bound.
    QTest::newRow("100 Continue") << QByteArray() << QByteArray("HTTP/1.1 100 Continue\r\n\r\n");
    // A single value of 1 KiB pieces that never ends.
    QTest::newRow("one long token") << QByteArray("HTTP/1.1 200 OK\r\nAuthorization: ") << QByteArray(1024, 'A');
}

// However the head goes on, it fails once it passes its bound, having taken no more than that.
void TestHttpResponseParser::headBoundHoldsWhateverComes()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, repeated);
    HttpResponseParser parser;
    QByteArray body;
    int taken = parser.feed(start, &body);
    // Feeding stops at four times the bound even if the parser stays in Head, so a parser that
    // never fails is caught by the checks that follow.
    while (parser.state() == State::Head && taken < 4 * HttpResponseParser::kMaxHeadBytes)
        taken += parser.feed(repeated, &body);
    QCOMPARE(parser.state(), State::Failed);
    QVERIFY2(parser.error().contains(QStringLiteral("head is larger than"))
                 || parser.error().contains(QStringLiteral("header fields")),
             qPrintable(parser.error()));
    // The parser took at most one byte past its bound before it failed.
    QVERIFY(taken <= HttpResponseParser::kMaxHeadBytes + 1);
    // Nothing from the head was handed on as body.
    QVERIFY(body.isEmpty());
}

void TestHttpResponseParser::interimAnswersAndFields()
{
    HttpResponseParser parser;
    QByteArray body;
    // A 100 Continue answer with its own field, then an HTTP/1.0 200 answer with a folded field
    // and 2 body bytes, all in one feed.
    parser.feed("HTTP/1.1 100 Continue\r\nX-Interim: 1\r\n\r\n"
                "HTTP/1.0 200 Fine\r\nX-Folded: one\r\n  two\r\nContent-Length: 2\r\nSet-Cookie: a=1\r\n\r\nok",
                &body);
    QCOMPARE(parser.state(), State::Done);
    QCOMPARE(parser.status(), 200);
    QCOMPARE(parser.reason(), QByteArray("Fine"));
    QCOMPARE(body, QByteArray("ok"));
    QCOMPARE(parser.contentLength(), qint64(2));
    // The interim answer's fields are not the answer's; a folded line continues its field.
    const QList<QPair<QByteArray, QByteArray>> fields = {
        {"X-Folded", "one two"}, {"Content-Length", "2"}, {"Set-Cookie", "a=1"}};
    // The fields come back in their order, as name and value pairs. The folded line joins "one"
    // and "two" with one blank.
    QCOMPARE(parser.headers(), fields);

    // A HEAD request's answer has no body, whatever its length says.
    HttpResponseParser head(true);
    head.feed("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n", &body);
    // Done with no body bytes, despite Content-Length 500.
    QCOMPARE(head.state(), State::Done);
}

void TestHttpResponseParser::nothingAfterTheEndIsTaken()
{
    HttpResponseParser parser;
    QByteArray body;
    const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc";
    // feed takes the first answer's bytes and stops, leaving the 17 bytes of "HTTP/1.1 200 OK\r\n"
    // untaken.
    QCOMPARE(parser.feed(answer + "HTTP/1.1 200 OK\r\n", &body), answer.size());
    QCOMPARE(body, QByteArray("abc"));
    // bodyReceived counts only the 3 bytes of the first answer's body.
    QCOMPARE(parser.bodyReceived(), qint64(3));
}

// QTEST_GUILESS_MAIN gives a QCoreApplication; the parser needs no GUI.
QTEST_GUILESS_MAIN(TestHttpResponseParser)
#include "tst_httpresponseparser.moc"
