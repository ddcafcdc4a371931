/*
 * Tests the account request classes against a local HTTP server. Each request class posts one
 * exact compact JSON body to its own path and reports the server's code and a message once through
 * sigRequestFinished. Login stores an "email|nickname|token" entry and the token only for code 0
 * with one valid Authorization header. Stored values that are not tokens are not sent, blank
 * password changes never reach the server, and transport errors give -1 and may start an online
 * check. init() gives each test and each data row a fresh server and points the API base at it.
 */
#include "LocalHttpServer.h"
#include "LogCapture.h"
#include "RecordingServices.h"

#include "online/KNetCommon.h"
#include "online/KNetForgotNewPwd.h"
#include "online/KNetForgotSendEmail.h"
#include "online/KNetForgotVerifyCode.h"
#include "online/KNetLogin.h"
#include "online/KNetRegister.h"
#include "online/KNetUpdatePwd.h"
#include "TestWait.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

class tst_AccountRequests : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Replacing the server before every row keeps scripted replies and recorded requests from
        // leaking between rows.
        m_server.reset(new LocalHttpServer);
        KNetBase::setApiBase(m_server->baseUrl());
        KNetCommon::setCheckHost(QStringLiteral("localhost"));
    }

    void bodies_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("which");
        // "which" picks the client built in bodies(), and "body" is the byte-exact expected
        // request: keys in this order, no spaces.
        QTest::newRow("login") << "/v1/user/login" << QByteArray(R"({"email":"a@b.c","password":"pw"})") << 0;
        QTest::newRow("register") << "/v1/user/register"
                                  << QByteArray(R"({"email":"a@b.c","nickname":"Nick","password":"pw","rePassword":"pw2"})")
                                  << 1;
        QTest::newRow("update") << "/v1/user/updatePassword" << QByteArray(R"({"password":"old","rePassword":"new"})")
                                << 2;
        QTest::newRow("send mail") << "/v1/user/findPassword" << QByteArray(R"({"email":"a@b.c"})") << 3;
        QTest::newRow("verify") << "/v1/user/validatePassword" << QByteArray(R"({"captcha":"123456","email":"a@b.c"})")
                                << 4;
        QTest::newRow("new password") << "/v1/user/newPassword"
                                      << QByteArray(R"({"captcha":"123456","email":"a@b.c","password":"pw"})") << 5;
    }
    // Each class posts its exact compact body to its path and reports the server's code once.
    void bodies()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, which);
        RecordingServices services;
        // All paths answer code 10017, which every class reports as "Verification code error", so
        // one reply shape serves all rows.
        m_server->scriptJson(path.toUtf8(), R"({"code":10017,"msg":"x"})");
        std::unique_ptr<KNetBase> client;
        // Each request starts before the spy exists, which works only because the result arrives
        // in a later event-loop turn. Keeping the client as a KNetBase lets one spy serve every
        // row.
        switch (which) {
        case 0: { auto* c = new KNetLogin; c->login("a@b.c", "pw"); client.reset(c); break; }
        case 1: { auto* c = new KNetRegister; c->registerUser("Nick", "a@b.c", "pw", "pw2"); client.reset(c); break; }
        case 2: { auto* c = new KNetUpdatePwd; c->updatePwd("old", "new"); client.reset(c); break; }
        case 3: { auto* c = new KNetForgotSendEmail; c->sendEmail("a@b.c"); client.reset(c); break; }
        case 4: { auto* c = new KNetForgotVerifyCode; c->verify("a@b.c", "123456"); client.reset(c); break; }
        default: { auto* c = new KNetForgotNewPwd; c->setNewPwd("a@b.c", "123456", "pw"); client.reset(c); break; }
        }
        QSignalSpy results(client.get(), &KNetBase::sigRequestFinished);
        WAIT_COMPARE(results.count(), 1);
        QCOMPARE(results[0][0].toInt(), 10017);
        QCOMPARE(results[0][1].toString(), QStringLiteral("Verification code error"));
        // Exactly one request reached the server, so none of the classes retries or sends a second
        // call.
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests()[0].body, body);
    }

    void login_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("headerName");
        QTest::addColumn<QStringList>("logins");
        QTest::addColumn<int>("code");
        // Each expected login is "email|nickname|token"; the token is always "tok-9", taken from
        // the reply header named in the row.
        QTest::newRow("success") << 200 << QByteArray(R"({"code":0,"data":{"nickname":"Nick"}})")
                                 << QByteArray("Authorization") << QStringList{"a@b.c|Nick|tok-9"} << 0;
        // A lower-case header name still yields the token, and a reply without a nickname stores
        // it as empty.
        QTest::newRow("lower-case header") << 200 << QByteArray(R"({"code":0,"data":{}})") << QByteArray("authorization")
                                           << QStringList{"a@b.c||tok-9"} << 0;
        // A nickname is a short line of text: anything else the server sends is not kept (a text of megabytes went
        // into the settings file and the window's header as it came). The log-in holds.
        QTest::newRow("nickname of 50 characters")
            << 200 << QByteArray(R"({"code":0,"data":{"nickname":")" + QByteArray(50, 'n') + R"("}})")
            << QByteArray("Authorization") << QStringList{"a@b.c|" + QString(50, 'n') + "|tok-9"} << 0;
        // 50 characters are kept, while 51, 3 MiB and a nickname with a line break are all dropped
        // to empty, and the log-in still succeeds with code 0.
        QTest::newRow("nickname of 51 characters")
            << 200 << QByteArray(R"({"code":0,"data":{"nickname":")" + QByteArray(51, 'n') + R"("}})")
            << QByteArray("Authorization") << QStringList{"a@b.c||tok-9"} << 0;
        QTest::newRow("nickname of 3 MiB")
            << 200 << QByteArray(R"({"code":0,"data":{"nickname":")" + QByteArray(3 * 1024 * 1024, 'n') + R"("}})")
            << QByteArray("Authorization") << QStringList{"a@b.c||tok-9"} << 0;
        QTest::newRow("nickname of two lines") << 200 << QByteArray(R"({"code":0,"data":{"nickname":"Ni\nck"}})")
                                               << QByteArray("Authorization") << QStringList{"a@b.c||tok-9"} << 0;
        QTest::newRow("Chinese nickname") << 200 << QByteArray(R"({"code":0,"data":{"nickname":"小明"}})")
                                          << QByteArray("Authorization")
                                          << QStringList{QString::fromUtf8("a@b.c|小明|tok-9")} << 0;
        // A refusing code is passed through and a reply without a code gives -1; in neither case
        // is anything stored.
        QTest::newRow("refused") << 200 << QByteArray(R"({"code":10003})") << QByteArray("Authorization")
                                 << QStringList() << 10003;
        QTest::newRow("no code") << 200 << QByteArray(R"({"data":{"nickname":"Nick"}})") << QByteArray("Authorization")
                                 << QStringList() << -1;
        // Success without a token is no log-in.
        QTest::newRow("no token") << 200 << QByteArray(R"({"code":0,"data":{"nickname":"Nick"}})")
                                  << QByteArray("X-Other") << QStringList() << int(KNetLogin::kLoginFailed);
        // A redirect is a failure, whatever its body says: the server's, not the network's.
        QTest::newRow("302 saying success") << 302 << QByteArray(R"({"code":0,"data":{"nickname":"Nick"}})")
                                            << QByteArray("Authorization") << QStringList() << KNetBase::kServerError;
        // Like the 302 row, a 500 status gives kServerError whatever the body says.
        QTest::newRow("500 saying success") << 500 << QByteArray(R"({"code":0,"data":{"nickname":"Nick"}})")
                                            << QByteArray("Authorization") << QStringList() << KNetBase::kServerError;
    }
    // Only code 0 with a token stores the login; the token comes from the header in any spelling; nothing secret
    // is logged.
    void login()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, headerName);
        QFETCH(QStringList, logins);
        LogCapture log;
        RecordingServices services;
        // The earlier token must survive every failed row, as the check below requires.
        services.token = QStringLiteral("old-token");
        LocalHttpServer::Reply answer = LocalHttpServer::jsonReply(reply, {qMakePair(headerName, QByteArray("tok-9"))});
        answer.status = status;
        m_server->script("/v1/user/login", answer);
        KNetLogin client;
        QSignalSpy results(&client, &KNetBase::sigRequestFinished);
        client.login("a@b.c", "s3cret-pw");
        WAIT_COMPARE(results.count(), 1);
        // QTEST reads the row's "code" column directly, so no QFETCH is needed for it.
        QTEST(results.first().at(0).toInt(), "code");
        QCOMPARE(services.logins, logins);
        if (logins.isEmpty())
            QCOMPARE(services.token, QStringLiteral("old-token"));
        // The login request itself carries no Authorization header, even though a token is stored
        // beforehand.
        QVERIFY(!m_server->requests().value(0).hasHeader("Authorization"));
        // The capture spans the whole test, so neither the new token, the password nor the old
        // token may appear in any log line.
        QVERIFY(!log.contains("tok-9"));
        QVERIFY(!log.contains("s3cret-pw"));
        QVERIFY(!log.contains("old-token"));
    }

    void tokens_data()
    {
        QTest::addColumn<QList<QByteArray>>("headers"); // one Authorization header each
        QTest::addColumn<int>("code");
        // The 21-byte prefix plus 2027 'a' makes exactly 2048 bytes, the longest accepted token;
        // the next row adds one byte and fails.
        const QByteArray longest = QByteArray("eyJhbGciOiJIUzI1NiJ9.") + QByteArray(2048 - 21, 'a');
        QTest::newRow("2048 characters") << QList<QByteArray>{longest} << 0;
        QTest::newRow("2049 characters") << QList<QByteArray>{longest + 'a'} << int(KNetLogin::kLoginFailed);
        QTest::newRow("60 KiB") << QList<QByteArray>{QByteArray(60 * 1024, 'a')} << int(KNetLogin::kLoginFailed);
        // Beyond the bound of an answer's head: not even an answer.
        QTest::newRow("3 MiB") << QList<QByteArray>{QByteArray(3 * 1024 * 1024, 'a')} << -1;
        // A scheme word with a space, a control byte, non-ASCII bytes or two Authorization headers
        // each fail the log-in with kLoginFailed.
        QTest::newRow("a scheme word") << QList<QByteArray>{"Bearer tok-9"} << int(KNetLogin::kLoginFailed);
        QTest::newRow("a control character") << QList<QByteArray>{"tok\x01-9"} << int(KNetLogin::kLoginFailed);
        QTest::newRow("not ASCII") << QList<QByteArray>{"t\xC3\xB6k-9"} << int(KNetLogin::kLoginFailed);
        QTest::newRow("two tokens") << QList<QByteArray>{"tok-1", "tok-2"} << int(KNetLogin::kLoginFailed);
    }
    // A token is short printable ASCII: anything else is no log-in, and nothing of it is stored.
    void tokens()
    {
        QFETCH(QList<QByteArray>, headers);
        QFETCH(int, code);
        RecordingServices services;
        services.token = QStringLiteral("old-token");
        QList<QPair<QByteArray, QByteArray>> fields;
        for (const QByteArray& value : headers)
            fields.append(qMakePair(QByteArray("Authorization"), value));
        m_server->scriptJson("/v1/user/login", R"({"code":0,"data":{"nickname":"N"}})", fields);
        KNetLogin client;
        QSignalSpy results(&client, &KNetBase::sigRequestFinished);
        client.login("a@b.c", "pw");
        WAIT_COMPARE(results.count(), 1);
        QCOMPARE(results.first().at(0).toInt(), code);
        QCOMPARE(services.logins.size(), code == 0 ? 1 : 0);
        // On success the stored token is the header value verbatim; on any failure the old token
        // stays.
        QCOMPARE(services.token, code == 0 ? QString::fromLatin1(headers.first()) : QStringLiteral("old-token"));
    }

    // A stored value that is no token (an earlier version took any) does not go out with the requests.
    void storedValueThatIsNoTokenIsNotSent()
    {
        RecordingServices services;
        // 3000 characters, longer than the 2048-byte bound the tokens rows accept, so this value
        // is not sent.
        services.token = QString(3000, QLatin1Char('a'));
        m_server->scriptJson("/v1/user/updatePassword", R"({"code":0})");
        KNetUpdatePwd client;
        QSignalSpy results(&client, &KNetBase::sigRequestFinished);
        client.updatePwd("old", "new");
        WAIT_COMPARE(results.count(), 1);
        QVERIFY(!m_server->requests().value(0).hasHeader("Authorization"));
    }

    void twoLoginsStoreTheSecondEmail()
    {
        RecordingServices services;
        m_server->scriptJson("/v1/user/login", R"({"code":0,"data":{"nickname":"N"}})",
                             {qMakePair(QByteArray("Authorization"), QByteArray("t"))});
        KNetLogin client;
        QSignalSpy results(&client, &KNetBase::sigRequestFinished);
        client.login("first@b.c", "pw");
        // Both logins are in flight on one client before either answer arrives. The test expects
        // both stored entries to carry the second email.
        client.login("second@b.c", "pw");
        WAIT_COMPARE(results.count(), 2);
        QCOMPARE(services.logins, (QStringList{"second@b.c|N|t", "second@b.c|N|t"}));
    }

    // A password change without the old or the new password is answered at once with the blank-password code,
    // after the call returns, and sends nothing.
    void blankPasswordChangeIsNotSent_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        // One row per blank field; both expect code 10014 and no request.
        QTest::newRow("no old") << "" << "secret2";
        QTest::newRow("no new") << "secret1" << "";
    }

    void blankPasswordChangeIsNotSent()
    {
        QFETCH(QString, current);
        QFETCH(QString, next);
        m_server->scriptJson("/v1/user/updatePassword", R"({"code":0})");
        KNetUpdatePwd update;
        QSignalSpy results(&update, &KNetBase::sigRequestFinished);
        update.updatePwd(current, next);
        // Nothing is emitted inside updatePwd; the answer comes in a later turn.
        QCOMPARE(results.count(), 0);
        WAIT_COMPARE(results.count(), 1);
        QCOMPARE(results[0][0].toInt(), 10014);
        QCOMPARE(results[0][1].toString(), QStringLiteral("The password cannot be blank"));
        // The short wait gives a stray request time to reach the server before the empty request
        // list is checked.
        QTest::qWait(50);
        QCOMPARE(m_server->requests().size(), 0);
    }

    // A transport error: -1; the password change starts no online check, the others do.
    void transportErrorOnlineCheck()
    {
        // With the server gone, connections to the base URL fail, which each class reports as -1.
        m_server.reset(); // nobody listens there any more
        KNetUpdatePwd update;
        QSignalSpy updated(&update, &KNetBase::sigRequestFinished);
        // The counter is read first so that only lookups started by this test count: none for the
        // password change and one for the mail request.
        const int before = KNetCommon::instance()->lookupsStarted();
        update.updatePwd("a", "b");
        WAIT_COMPARE(updated.count(), 1);
        QCOMPARE(updated[0][0].toInt(), -1);
        QCOMPARE(KNetCommon::instance()->lookupsStarted(), before);
        KNetForgotSendEmail send;
        QSignalSpy sent(&send, &KNetBase::sigRequestFinished);
        send.sendEmail("a@b.c");
        WAIT_COMPARE(sent.count(), 1);
        QCOMPARE(sent[0][0].toInt(), -1);
        QCOMPARE(KNetCommon::instance()->lookupsStarted(), before + 1);
        // The test waits for the started lookup to finish; afterwards the client is still reported
        // online.
        WAIT_COMPARE(KNetCommon::instance()->pendingLookups(), 0);
        QVERIFY(KNetCommon::instance()->isOnline());
    }

private:
    // Owned here and replaced in init(); transportErrorOnlineCheck empties it on purpose.
    std::unique_ptr<LocalHttpServer> m_server;
};

QTEST_MAIN(tst_AccountRequests)
#include "tst_accountrequests.moc"
