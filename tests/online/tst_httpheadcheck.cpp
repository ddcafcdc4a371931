/*
 * Sends one request at a time through the program's transport to local servers that send scripted
 * bytes, and checks what the reply ends with: error code and text, body, status, reason and field
 * names. fetch builds a BoundedNetworkManager, waits for finished, and copies everything the tests
 * compare into a Fetched before the reply is deleted. answers plays one table of whole answers
 * through a RawHttpServer, headBoundHoldsWhateverComes floods the head from a LocalHttpServer, and
 * the last three check interim answers with folded fields, a HEAD request, and bytes past the
 * body's end.
 */
#include "LocalHttpServer.h"
#include "RawHttpServer.h"
#include "TestWait.h"

#include "online/BoundedNetworkManager.h"
#include "online/HttpHeadCheck.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The caller's fields must each end in CRLF; the last CRLF here is the blank line that closes the
// head, so head("Content-Length: 0\r\n") gives "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n".
QByteArray head(const QByteArray& fields)
{
    return "HTTP/1.1 200 OK\r\n" + fields + "\r\n";
}

// Holds what the reply carried once it finished, copied out so that fetch can delete the reply.
// When finished never comes, the defaults stay: NoError, empty text and body, status 0.
struct Fetched {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    QByteArray body;
    // toInt of a missing attribute gives 0, so an answer that never reached a status leaves 0.
    int status = 0;
    QByteArray reason;
    // Only the names, in the order rawHeaderList gives them; interimAnswersAndFields compares this
    // order.
    QList<QByteArray> fields;
    QByteArray folded;
};

// One request through the program's transport, to its end.
Fetched fetch(const QString& address, QNetworkAccessManager::Operation operation = QNetworkAccessManager::GetOperation)
{
    BoundedNetworkManager manager;
    const QNetworkRequest request {QUrl(address)};
    // Any operation other than HeadOperation is sent as GET.
    QNetworkReply* reply = operation == QNetworkAccessManager::HeadOperation ? manager.head(request) : manager.get(request);
    // The spy is attached right after the request is made, before any event loop runs, so the
    // finished signal cannot be missed.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    Fetched fetched;
    // On a timeout the default Fetched goes back with NoError, so a row that expects an error
    // fails, and a row that expects success fails on its body or status instead.
    if (!finished.wait(TestWait::kBoundMs))
        return fetched;
    fetched.error = reply->error();
    fetched.errorText = reply->errorString();
    // Read after finished, so readAll gives everything the reply handed on.
    fetched.body = reply->readAll();
    fetched.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    fetched.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    fetched.fields = reply->rawHeaderList();
    fetched.folded = reply->rawHeader("X-Folded");
    // Deleted only after every value above has been copied out of it.
    delete reply;
    return fetched;
}

} // namespace

// The answer of a server as the transport meets it over a connection: a head that keeps the project's rules is taken
// whatever curl would take besides; anything malformed, oversized or ambiguous fails with its reason, and the head
// never holds more than its bound.
class TestHttpHeadCheck : public QObject
{
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void headBoundHoldsWhateverComes_data();
    void headBoundHoldsWhateverComes();
    void interimAnswersAndFields();
    void headRequestHasNoBody();
    void nothingAfterTheEndIsTaken();
};

// Each row is the whole answer the server writes. An error of -1 means any error other than
// NoError, for rows where the code depends on whether curl or the program's check stops the answer
// first. An empty reason matches any error text.
void TestHttpHeadCheck::answers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("keepOpen"); // the answer must end without the connection's close
    QTest::addColumn<int>("error");      // the reply's error
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason"); // a part of the error text

    // The expected codes are stored as ints so that -1 can stand for "any error".
    const int none = int(QNetworkReply::NoError);
    const int malformed = int(QNetworkReply::ProtocolFailure);
    const int cut = int(QNetworkReply::RemoteHostClosedError);
    const QByteArray data = "0123456789abcdef";
    // keepOpen is true, so the reply has to end on the 16 counted bytes alone and not on the
    // connection's close.
    QTest::newRow("length") << head("Content-Length: 16\r\n") + data << true << none << data << QString();
    QTest::newRow("length 0") << head("Content-Length: 0\r\n") << true << none << QByteArray() << QString();
    // "a" is 10 in hex and "6 " carries a trailing blank, so the chunks hold 10 + 6 = 16 bytes and
    // join into data. The trailer field is accepted and is not part of the body.
    QTest::newRow("chunked, extension and trailer")
        << head("Transfer-Encoding: chunked\r\n") + "a;name=value\r\n0123456789\r\n6 \r\nabcdef\r\n0\r\nX-Sum: 1\r\n\r\n"
        << true << none << data << QString();
    // Hex "10" is 16, the size of data. Only LF ends each line, and the coding is written as
    // "Chunked".
    QTest::newRow("chunked, bare line ends") << head("Transfer-Encoding: Chunked\r\n") + "10\n" + data + "\n0\n\n"
                                             << true << none << data << QString();
    // With neither length nor chunks the body runs to the connection's end, so keepOpen has to be
    // false here.
    QTest::newRow("to the end of the connection") << head("Content-Type: text/plain\r\n") + data << false << none
                                                  << data << QString();
    // A 204 answer has no body whatever Content-Length says. The connection stays open, so this
    // row passes only if the reply ends with the head.
    QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n") << true << none
                                << QByteArray() << QString();

    // Cut short: whatever framing, it fails when the connection ends first.
    QTest::newRow("cut in the head") << QByteArray("HTTP/1.1 200 OK\r\nContent-Le") << false << -1 << QByteArray()
                                     << QString();
    // 5000 promised minus the 16 bytes sent leaves 4984, and the error text has to name that
    // count.
    QTest::newRow("cut in the body") << head("Content-Length: 5000\r\n") + data << false << cut << QByteArray()
                                     << "4984 bytes remaining";
    // One whole chunk of 16 arrives, then the connection closes before the last, zero-size chunk.
    QTest::newRow("cut between chunks") << head("Transfer-Encoding: chunked\r\n") + "10\r\n" + data + "\r\n" << false
                                        << cut << QByteArray() << QString();

    // One framing, or none; read from one line each.
    QTest::newRow("two lengths") << head("Content-Length: 200\r\nContent-Length: 5000\r\n") + data << false
                                 << malformed << QByteArray() << "2 Content-Length";
    // The last length, 16, matches what is sent, yet the answer still fails: two Content-Length
    // fields are refused whatever their values.
    QTest::newRow("two lengths, the last one true") << head("Content-Length: 200\r\nContent-Length: 16\r\n") + data
                                                     << false << malformed << QByteArray() << "2 Content-Length";
    // Even two equal values are refused.
    QTest::newRow("the same length twice") << head("Content-Length: 16\r\nContent-Length: 16\r\n") + data << false
                                           << malformed << QByteArray() << "Content-Length";
    // A comma list is not one number, so the reason is "no length".
    QTest::newRow("a list of lengths") << head("Content-Length: 16, 16\r\n") + data << false << malformed
                                       << QByteArray() << "no length";
    // curl refuses some lengths itself, first.
    QTest::newRow("negative length") << head("Content-Length: -1\r\n") + data << false << malformed << QByteArray()
                                     << "Content-Length";
    // Only decimal digits count as a length, so "0x5" is refused.
    QTest::newRow("hex length") << head("Content-Length: 0x5\r\n") + data << false << malformed << QByteArray()
                                << "no length";
    // Two numbers in one field are refused.
    QTest::newRow("two numbers in one length") << head("Content-Length: 5 5\r\n") + data << false << malformed
                                               << QByteArray() << "no length";
    // 10^18 would fit in a qint64, but a value of 19 digits is refused as no length.
    QTest::newRow("length of 19 digits") << head("Content-Length: 1000000000000000000\r\n") << false << malformed
                                         << QByteArray() << "no length";
    // 27 zeros and a 5 have the value 5, yet the 28 digits are refused: the count of digits is
    // checked, not the size of the number.
    QTest::newRow("28-digit length") << head("Content-Length: " + QByteArray(27, '0') + "5\r\n") + data << false
                                     << malformed << QByteArray() << "no length";
    // An answer that carries both framings is refused, whichever would come first.
    QTest::newRow("length beside chunks")
        << head("Content-Length: 16\r\nTransfer-Encoding: chunked\r\n") + "10\r\n" + data + "\r\n0\r\n\r\n" << false
        << malformed << QByteArray() << "both";
    // Any coding beside chunked is refused, even with chunked last.
    QTest::newRow("another transfer coding") << head("Transfer-Encoding: gzip, chunked\r\n") << false << malformed
                                             << QByteArray() << "not chunked alone";
    // A length whose value sits on a folded continuation line is refused.
    QTest::newRow("folded length") << head("Content-Length:\r\n 16\r\n") + data << false << malformed << QByteArray()
                                   << "Content-Length";
    // curl reads a folded coding as none and hands the chunk framing on as the body.
    QTest::newRow("folded coding") << head("Transfer-Encoding:\r\n chunked\r\n") + "10\r\n" + data + "\r\n0\r\n\r\n"
                                   << false << malformed << QByteArray() << "Transfer-Encoding field is folded";

    // Chunk sizes that are no number a chunk can have.
    const QByteArray chunked = head("Transfer-Encoding: chunked\r\n");
    // In order: 16 hex digits, 41 digits, no hex digit, a sign, an empty line, a leading blank,
    // and two numbers. The code is -1 because it depends on where each one is stopped.
    const QList<QByteArray> garbage = {"ffffffffffffffff", QByteArray("1234567890").repeated(4) + '1', "zz", "-1",
                                       "", " 10", "1 0"};
    for (const QByteArray& size : garbage) {
        // addRow puts the size into the row's name, so the empty size gives a row named chunk size
        // "".
        QTest::addRow("chunk size \"%s\"", size.constData())
            << chunked + size + "\r\n" + data + "\r\n0\r\n\r\n" << false << -1 << QByteArray() << "chunk";
    }
    // curl reads "0x10" as the last chunk (size 0, "x10" an extension), and what follows as its trailer, which it
    // refuses.
    QTest::newRow("chunk size \"0x10\"") << chunked + "0x10\r\n" + data + "\r\n0\r\n\r\n" << false << -1
                                         << QByteArray() << "chunk";
    // The size line says 5, but 16 bytes come before the CRLF.
    QTest::newRow("chunk longer than its size") << chunked + "5\r\n" + data + "\r\n0\r\n\r\n" << false << -1
                                                << QByteArray() << "chunk";
    // A size line of "1" followed by 4096 zeros that never ends.
    QTest::newRow("endless chunk line") << chunked + "1" + QByteArray(4096, '0') << false << -1 << QByteArray()
                                        << "chunk";
    // A trailer line over 20 KiB after the last chunk.
    QTest::newRow("trailer of 20 KiB") << chunked + "10\r\n" + data + "\r\n0\r\nX-T: " + QByteArray(20 * 1024, 'a')
                                              + "\r\n\r\n"
                                       << false << -1 << QByteArray() << "chunk";

    // Heads that are no HTTP/1.x head.
    QTest::newRow("HTTP/2 status line") << QByteArray("HTTP/2 200\r\nContent-Length: 16\r\n\r\n") + data << false
                                        << malformed << QByteArray() << "status line";
    // Any error with any text passes here.
    QTest::newRow("status of letters") << QByteArray("HTTP/1.1 2x0 OK\r\n\r\n") << false << -1 << QByteArray()
                                       << QString();
    // A 101 answer is refused with "switches", not followed.
    QTest::newRow("switching protocols") << QByteArray("HTTP/1.1 101 Switching\r\nUpgrade: x\r\n\r\n") << false
                                         << malformed << QByteArray() << "switches";
    // A blank inside a field name is refused as "no token".
    QTest::newRow("field name with a blank") << head("Content Length: 16\r\n") + data << false << malformed
                                             << QByteArray() << "no token";
    // A blank between the name and the colon is refused the same way.
    QTest::newRow("blank before the colon") << head("Content-Length : 16\r\n") + data << false << malformed
                                            << QByteArray() << "no token";
    // A head line with no colon at all.
    QTest::newRow("line without a colon") << head("Content-Length 16\r\n") + data << false << malformed
                                          << QByteArray() << "colon";
    // The explicit size of 10 keeps the NUL inside the bytes; the constructor from char* alone
    // would stop at it.
    QTest::newRow("NUL in the head") << head(QByteArray("X-A: b\0c\r\n", 10)) << false << -1 << QByteArray()
                                     << QString();
    // A CR that is not followed by LF.
    QTest::newRow("bare CR in the head") << head("X-A: b\rc\r\n") << false << malformed << QByteArray() << "bare CR";
    // A single 80 KiB field makes the head too large before any field count comes into play.
    QTest::newRow("head of 80 KiB") << head("X-Big: " + QByteArray(80 * 1024, 'a') + "\r\n") << false << malformed
                                    << QByteArray() << "head is larger";
    // 129 fields is one more than the 128 that the flood row's reason names.
    QByteArray fields;
    for (int i = 0; i < 129; ++i)
        fields += "X-F" + QByteArray::number(i) + ": 1\r\n";
    QTest::newRow("129 fields") << head(fields) << false << malformed << QByteArray() << "header fields";
}

// Over a connection, as the server sends it: taken whole, or failed with the reason.
void TestHttpHeadCheck::answers()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, keepOpen);
    QFETCH(int, error);
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    // The server writes answer to the connection and closes it, unless keepOpen is set.
    RawHttpServer server(answer, keepOpen);
    const Fetched fetched = fetch(server.url());
    // The code and text put together, shown when a check fails.
    const QString told = QString::number(fetched.error) + QStringLiteral(": ") + fetched.errorText;
    QVERIFY2(error < 0 ? fetched.error != QNetworkReply::NoError : int(fetched.error) == error, qPrintable(told));
    // An empty reason is found in any text, so rows without a reason only check the code.
    QVERIFY2(fetched.errorText.contains(reason, Qt::CaseInsensitive), qPrintable(told));
    // The body is compared only when the reply succeeded; failed rows list an empty body that is
    // never checked.
    if (fetched.error == QNetworkReply::NoError)
        QCOMPARE(fetched.body, body);
    // The server saw exactly one request, so a failed answer was not tried a second time.
    QCOMPARE(server.requests(), 1);
}

// The empty reason in the last row matches any text, because curl refuses an endless line with its
// own wording.
void TestHttpHeadCheck::headBoundHoldsWhateverComes_data()
{
    QTest::addColumn<int>("flood");
    QTest::addColumn<QString>("reason");
    QTest::newRow("header lines") << int(LocalHttpServer::Flood::HeaderLines) << "more than 128 header fields";
    QTest::newRow("100 Continue") << int(LocalHttpServer::Flood::Continues) << "head is larger";
    // One line that never ends: curl holds at most 100 KiB of a line before it refuses it itself.
    QTest::newRow("one header line") << int(LocalHttpServer::Flood::HeaderLine) << QString();
}

// However the head goes on, it fails once it passes its bound, as soon as the bound is passed.
void TestHttpHeadCheck::headBoundHoldsWhateverComes()
{
    QFETCH(int, flood);
    QFETCH(QString, reason);
    LocalHttpServer server;
    LocalHttpServer::Reply endless;
    endless.flood = LocalHttpServer::Flood(flood);
    // The flood kind is set on the reply scripted for "/f"; the tests use no other path.
    server.script("/f", endless);
    const Fetched fetched = fetch(server.url(QStringLiteral("/f")));
    QVERIFY(fetched.error != QNetworkReply::NoError);
    QVERIFY2(fetched.errorText.contains(reason), qPrintable(fetched.errorText));
    // Nothing from a flooded head was handed on as body.
    QVERIFY(fetched.body.isEmpty());
}

void TestHttpHeadCheck::interimAnswersAndFields()
{
    // The 100 Continue answer with its own field comes first. Then an HTTP/1.0 answer whose
    // X-Folded value goes on, after two blanks, onto the next line.
    RawHttpServer server("HTTP/1.1 100 Continue\r\nX-Interim: 1\r\n\r\n"
                         "HTTP/1.0 200 Fine\r\nX-Folded: one\r\n  two\r\nContent-Length: 2\r\nSet-Cookie: a=1\r\n\r\nok");
    const Fetched fetched = fetch(server.url());
    QCOMPARE(fetched.error, QNetworkReply::NoError);
    QCOMPARE(fetched.status, 200);
    QCOMPARE(fetched.reason, QByteArray("Fine"));
    QCOMPARE(fetched.body, QByteArray("ok"));
    // The interim answer's fields are not the answer's; a folded line continues its field.
    QCOMPARE(fetched.fields, (QList<QByteArray> {"X-Folded", "Content-Length", "Set-Cookie"}));
    // The folded line joins its field with one blank, "one" and "two" becoming "one two".
    QCOMPARE(fetched.folded, QByteArray("one two"));
}

// A HEAD request's answer has no body, whatever its length says: it ends with its head.
void TestHttpHeadCheck::headRequestHasNoBody()
{
    // The connection stays open and no body comes. Had the transport waited for the 500 bytes,
    // fetch would time out with status 0, and the status check would fail.
    RawHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n", true);
    const Fetched fetched = fetch(server.url(), QNetworkAccessManager::HeadOperation);
    QCOMPARE(fetched.error, QNetworkReply::NoError);
    QCOMPARE(fetched.status, 200);
    QVERIFY(fetched.body.isEmpty());
}

void TestHttpHeadCheck::nothingAfterTheEndIsTaken()
{
    // The bytes after "abc" look like the start of a second answer, and the connection stays open.
    RawHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcHTTP/1.1 200 OK\r\n", true);
    const Fetched fetched = fetch(server.url());
    QCOMPARE(fetched.error, QNetworkReply::NoError);
    QCOMPARE(fetched.body, QByteArray("abc"));
}

// QTEST_GUILESS_MAIN gives a QCoreApplication, which is enough for the event loop that the signal
// spy waits in.
QTEST_GUILESS_MAIN(TestHttpHeadCheck)
#include "tst_httpheadcheck.moc"
