/*
 * Drives the application's real main window on a simulated wired keyboard against a local HTTP
 * server whose answers each test scripts by path. It then checks the busy indicator, the popups
 * that open, the tips shown and what typed fields keep. The fixture starts the window once, after
 * the API base is pointed at the server and the start-up version check is scripted to fail.
 * Helpers find popups by QML type and items by object name, open popups through the window's
 * mGeter and pages through updatewindow, and count the requests the server saw. Tests that need an
 * account share one session through loggedIn, and cleanup undoes each test's server and popup
 * state before the next.
 */
#include "app/HLoadDialog.h"
#include "app/KAppCommon.h"
#include "app/KAppManager.h"
#include "app/KAppModel.h"
#include "app/KConfigCommon.h"
#include "app/UIManager.h"
#include "common/DeviceIds.h"
#include "common/ProgramFolders.h"
#include "online/KNetBase.h"
#include "online/KNetCommon.h"
#include "online/ReplyGuard.h"

#include "ArchiveFixtures.h"
#include "KeyboardWindowFixture.h"
#include "LocalHttpServer.h"
#include "TestWait.h"
#include "TipRecorder.h"
#include "WindowTestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace WindowTestSupport;

namespace {

// Scripting and requestsTo both match these exact byte strings against the path the server
// records.
const QByteArray kLogin = "/v1/user/login";
const QByteArray kRegister = "/v1/user/register";
const QByteArray kUpload = "/v1/file/upload";
const QByteArray kProfileSave = "/v1/driver/config2/save";
const QByteArray kMacroSave = "/v1/driver/macro/config/save";
const QByteArray kVersion = "/v1/driver/version";
const QByteArray kUpdatePassword = "/v1/user/updatePassword";
// Tests check both that this tip appears and that it does not, so the text must match the app's
// exactly.
const QString kNetworkError = QStringLiteral("Network connection error, please try later");

// A successful version-check answer carrying the given version; the tests look only at which popup
// the version leads to, never at the download address.
QByteArray versionReply(const QString& version)
{
    return QJsonDocument(QJsonObject{{"code", 0}, {"msg", "ok"},
                                     {"data", QJsonObject{{"downloadUrl", "http://127.0.0.1:1/x.bin"},
                                                          {"version", version}}}})
        .toJson(QJsonDocument::Compact);
}

// The server keeps this answer back until releaseHeld, so a request stays pending while the busy
// indicator is inspected.
LocalHttpServer::Reply held(const QByteArray& json)
{
    LocalHttpServer::Reply reply = LocalHttpServer::jsonReply(json);
    reply.held = true;
    return reply;
}

} // namespace

// The account, cloud and version checks of the real window on the simulated keyboard, against a local web server
// that is slow, forgetful or failing: how long the user waits, what is offered, what is told, what stays typed.
class TestOnlinePages : public QObject
{
    Q_OBJECT

private:
    // Owns the running application; its faults list is checked after every test and again when it
    // stops.
    KeyboardWindowFixture m_fixture;
    // Created before the window starts, because the API base must already point at it.
    std::unique_ptr<LocalHttpServer> m_server;
    QQuickWindow* m_window = nullptr;

    QObject* popup(const QString& type) const { return findOfType(m_window, type); }
    QQuickItem* in(const QString& type, const QString& name) const
    {
        // Popup fields are searched from the popup's contentItem rather than from the popup object
        // itself.
        return findItem(popup(type)->property("contentItem").value<QQuickItem*>(), name);
    }
    QQuickItem* onPage(const QString& page, const QString& name) const
    {
        return findItem(findItem(m_window, page), name);
    }
    void click(QQuickItem* item)
    {
        // QVERIFY in a void helper fails the test but returns only from this helper; the calling
        // test carries on.
        QVERIFY(item);
        clickItem(m_window, item);
    }
    bool busy() const { return isShown(m_window, "HLoadDialog_new"); }
    // The C++ side of the same dialog that busy looks for, used to read how long it will still
    // show.
    HLoadDialog* loadDialog() const { return KAppManager::instance()->getUIManager()->getLoadDialog(); }

    void open(int n, const QString& type)
    {
        // The number picks the popup: the tests use 1 for log-in, 2 for register and 11 for cloud
        // upload.
        QVERIFY(QMetaObject::invokeMethod(m_window, "mGeter", Q_ARG(QVariant, n)));
        WAIT_VERIFY(popup(type)->property("visible").toBool());
    }
    void showPage(int n, const QString& name)
    {
        // Shows page n; the tests rely on it appearing as the item named "page" followed by the
        // number.
        QVERIFY(QMetaObject::invokeMethod(m_window, "updatewindow", Q_ARG(QVariant, n)));
        WAIT_VERIFY(findItem(m_window, name)->isVisible());
    }
    QStringList openPopups() const { return WindowTestSupport::openPopups(m_window); }
    void closePopups()
    {
        WindowTestSupport::closePopups(m_window);
    }
    // The server's log runs across all tests, so callers take a count before acting and compare
    // with it afterwards.
    int requestsTo(const QByteArray& path) const
    {
        int n = 0;
        // Adds one for each request whose path equals the given one exactly, by summing the
        // comparison's bool.
        for (const LocalHttpServer::Request& request : m_server->requests())
            n += request.path == path;
        return n;
    }
    void loggedIn()
    {
        // Returns at once while a token is held, so the server sees a log-in only when the session
        // is gone.
        if (!KConfigCommon::instance()->getToken().isEmpty())
            return;
        // The Authorization header of the answer is what becomes the token, checked as "tok-7"
        // below.
        m_server->scriptJson(kLogin, R"({"code":0,"data":{"nickname":"Nick"}})",
                             {qMakePair(QByteArray("Authorization"), QByteArray("tok-7"))});
        open(1, "HLogin_new");
        in("HLogin_new", "account")->setProperty("text", "me@example.com");
        in("HLogin_new", "password")->setProperty("text", "secret1");
        click(in("HLogin_new", "loginButton"));
        WAIT_COMPARE(KConfigCommon::instance()->getToken(), QString("tok-7"));
        // The busy indicator is waited out before closing, so the next step does not start inside
        // the log-in's job.
        WAIT_VERIFY(!busy());
        closePopups();
    }

private slots:
    void initTestCase()
    {
        // Settings and folders go to test locations rather than the user's own.
        QStandardPaths::setTestModeEnabled(true);
        m_server = std::make_unique<LocalHttpServer>();
        // QStandardPaths locations include the application name, so it is set before any folder is
        // looked up or removed.
        QCoreApplication::setApplicationName(KAppCommon::instance()->getAppName());
        // Every run starts from an empty profile folder.
        QDir(ProgramFolders::profileRoot()).removeRecursively();
        // The silent check at start finds nothing to offer.
        m_server->scriptJson(kVersion, R"({"code":1,"msg":"failed"})");
        // Set before the window starts, so even the start-up version check reaches the local
        // server.
        KNetBase::setApiBase(m_server->baseUrl());
        KNetCommon::setCheckHost(QStringLiteral("localhost"));
        m_window = m_fixture.start(DeviceIds::kKeyboardWired);
        QVERIFY(m_window);
        // Tests begin only once the start-up check has ended.
        WAIT_VERIFY(!busy());
    }

    void cleanupTestCase()
    {
        // Cleared first, because stop tears the window down.
        m_window = nullptr;
        const QStringList faults = m_fixture.stop();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void cleanup()
    {
        // An override such as the upload test's short progress window must not carry into later
        // tests.
        ReplyGuard::resetLimits();
        // Frees any reply a failed test left held, so its busy indicator can end before the wait
        // below.
        m_server->releaseHeld();
        closePopups();
        WAIT_VERIFY(!busy());
        QVERIFY2(m_fixture.faults().isEmpty(), qPrintable(m_fixture.faults().join('\n')));
    }

    // A server that takes longer than a few seconds to store the archive and answer, while the answer keeps
    // coming, is waited for; one that falls silent for a whole window of the progress floor is given up.
    void uploadWaitsWhileTheServerAnswers_data()
    {
        // silent picks the first upload's answer: a trickle or nothing at all; tip is the message
        // to wait for.
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("tip");
        QTest::newRow("answer trickles past 5 s") << false << "Successfully uploaded cloud configuration";
        QTest::newRow("silent server") << true << kNetworkError;
    }

    void uploadWaitsWhileTheServerAnswers()
    {
        QFETCH(bool, silent);
        QFETCH(QString, tip);
        // The progress floor of the restore's archives, with a short window: one byte in each 1.5 s keeps the
        // upload alive, silence for a window ends it.
        ReplyGuard::overrideLimits(ReplyGuard::Kind::Archive, {16 * 1024 * 1024, 120000, 1500, 1});
        // With a macro on disk the job makes two uploads, answered in scripted order; a silent
        // first answer ends the job before the second is sent.
        ArchiveFixtures::writeFile(ProgramFolders::macroRoot() + "/Up.json", R"({"macroName":"Up","list":[]})");
        LocalHttpServer::Reply slow = LocalHttpServer::jsonReply(R"({"code":0,"data":{"filePath":"/files/up.zip"}})");
        // 46 bytes, 120 ms apart: the whole answer takes about 5.5 s, past the 5 s an upload once had.
        slow.trickleMs = 120;
        // A reply that sends nothing, so only the progress floor can end the request.
        LocalHttpServer::Reply quiet;
        quiet.silent = true;
        m_server->scriptSequence(kUpload, {silent ? quiet : slow,
                                           LocalHttpServer::jsonReply(R"({"code":0,"data":{"filePath":"/m.zip"}})")});
        m_server->scriptJson(kProfileSave, R"({"code":0})");
        m_server->scriptJson(kMacroSave, R"({"code":0})");
        loggedIn();
        // Taken after loggedIn, since earlier tests' uploads are already in the server's log.
        const int uploads = requestsTo(kUpload);

        TipRecorder tips;
        QElapsedTimer clock;
        clock.start();
        open(11, "FUploadConfig_new");
        click(in("FUploadConfig_new", "send"));
        // The busy indicator lasts as long as the whole job may.
        WAIT_VERIFY(busy());
        QVERIFY(tips.waitFor(tip));
        WAIT_VERIFY(!popup("FUploadConfig_new")->property("visible").toBool());
        WAIT_VERIFY(!busy());
        // Silent: exactly one upload and no success tip; otherwise the elapsed time proves the
        // trickle was waited through and both uploads were made.
        if (silent) {
            QCOMPARE(requestsTo(kUpload), uploads + 1);
            QVERIFY(!tips.shown().contains("Successfully uploaded cloud configuration"));
        } else {
            QVERIFY2(clock.elapsed() > 5000, qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(requestsTo(kUpload), uploads + 2);
            QVERIFY(!tips.shown().contains(kNetworkError));
        }
    }

    // A log-in the server calls expired signs the user out and asks for a new log-in; the personal centre goes.
    void sessionExpirySignsOut()
    {
        // Code 10011 is the answer the app takes as an expired log-in.
        m_server->scriptSequence(kUpload, {LocalHttpServer::jsonReply(R"({"code":10011,"msg":"expired"})")});
        loggedIn();
        showPage(9, "page9");
        TipRecorder tips;
        open(11, "FUploadConfig_new");
        click(in("FUploadConfig_new", "send"));
        QVERIFY(tips.waitFor("Login timeout"));
        // The upload popup has closed, and only the log-in popup is left open.
        WAIT_COMPARE(openPopups(), QStringList{"HLogin_new"});
        QCOMPARE(KConfigCommon::instance()->getToken(), QString());
        QCOMPARE(KAppModel::instance()->getNickname(), QString());
        // The device's page is made in slices: the personal centre shows until it is.
        WAIT_VERIFY(!findItem(m_window, "page9")->isVisible());
        WAIT_COMPARE(findItem(m_window, "userName")->property("mText").toString(), QString("Not logged in"));
        // The next one signs in afresh.
        closePopups();
        loggedIn();
        QCOMPARE(KConfigCommon::instance()->getToken(), QString("tok-7"));
    }

    // A password typed into a dialog is gone when the dialog is opened again, whatever closed it.
    void passwordsGoWithTheDialog_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QByteArray>("refusal"); // the server's answer to the dialog's button; empty: Cancel
        QTest::newRow("log-in, cancelled") << 1 << "HLogin_new" << QStringList{"password"} << QByteArray();
        QTest::newRow("log-in, refused") << 1 << "HLogin_new" << QStringList{"password"}
                                         << QByteArray(R"({"code":10003})");
        QTest::newRow("register, cancelled") << 2 << "FRegister_new" << QStringList{"password", "repeat"}
                                             << QByteArray();
        QTest::newRow("register, refused") << 2 << "FRegister_new" << QStringList{"password", "repeat"}
                                           << QByteArray(R"({"code":10006})");
    }

    void passwordsGoWithTheDialog()
    {
        QFETCH(int, number);
        QFETCH(QString, type);
        QFETCH(QStringList, fields);
        QFETCH(QByteArray, refusal);
        // Each row opens its dialog signed out.
        KConfigCommon::instance()->clearUserInfo();
        open(number, type);
        // Row number 1 is log-in; the register dialog also needs an email and a nickname.
        const bool login = number == 1;
        in(type, login ? "account" : "email")->setProperty("text", "me@example.com");
        if (!login)
            in(type, "nickname")->setProperty("text", "Nick");
        for (const QString& field : fields)
            in(type, field)->setProperty("text", "secret1");
        if (!refusal.isEmpty()) {
            // The refusal code only has to bring back some message; the test checks that the
            // message is not empty, not its wording.
            m_server->script(login ? kLogin : kRegister, LocalHttpServer::jsonReply(refusal));
            click(in(type, login ? "loginButton" : "registerButton"));
            WAIT_VERIFY(!in(type, "message")->property("text").toString().isEmpty());
            WAIT_VERIFY(!busy());
            // A refusal alone keeps the password typed; clearing comes only with closing.
            QCOMPARE(in(type, fields.first())->property("text").toString(), QString("secret1"));
        }
        // Both paths close with Cancel, so reopening checks what closing did, not what the refusal
        // did.
        click(in(type, "cancel"));
        WAIT_VERIFY(!popup(type)->property("visible").toBool());
        open(number, type);
        for (const QString& field : fields)
            QCOMPARE(in(type, field)->property("text").toString(), QString());
        QCOMPARE(in(type, "message")->property("text").toString(), QString());
    }

    // The forgotten-password page: what was typed goes when the page goes; its header lies beside the navigation
    // bar, not under it.
    void forgottenPasswordPage()
    {
        // Shows the forgotten-password page directly on the window rather than through a popup.
        QVERIFY(QMetaObject::invokeMethod(m_window, "showRectangle", Q_ARG(QVariant, 4)));
        QQuickItem* page = qobject_cast<QQuickItem*>(findOfType(m_window, "FForpassword_new"));
        QVERIFY(page);
        WAIT_VERIFY(page->isVisible());
        waitForLayout(m_window);
        QQuickItem* bar = findItem(m_window, "navigationBar");
        // The page's left edge must lie at or right of the bar's right edge, allowing half a pixel
        // for rounding.
        QVERIFY(page->mapToScene(QPointF(0, 0)).x() >= bar->mapToScene(QPointF(bar->width(), 0)).x() - 0.5);
        QVERIFY(!bar->isEnabled());
        // Fields are filled with the model at 2; reopening must put the model back to 0 and empty
        // them.
        page->setProperty("model", 2);
        for (const char* name : {"password", "repeat", "code"}) {
            QQuickItem* field = findItem(page, name);
            QVERIFY(field);
            field->setProperty("text", "secret1");
        }
        // Hiding the page is what re-enables the navigation bar and clears the fields.
        page->setVisible(false);
        WAIT_VERIFY(bar->isEnabled());
        QVERIFY(QMetaObject::invokeMethod(m_window, "showRectangle", Q_ARG(QVariant, 4)));
        WAIT_VERIFY(page->isVisible());
        QCOMPARE(page->property("model").toInt(), 0);
        for (const char* name : {"password", "repeat", "code"}) {
            QCOMPARE(findItem(page, name)->property("text").toString(), QString());
        }
        page->setVisible(false);
    }

    // The busy indicator of a request lasts until its result, however long the request may take: it is shown
    // for at least the request's own deadline, and the result ends it.
    void busyIndicatorLastsUntilTheResult_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("program check") << "program";
        QTest::newRow("password change") << "password";
    }

    void busyIndicatorLastsUntilTheResult()
    {
        QFETCH(QString, what);
        const bool program = what == "program";
        QQuickItem* button = nullptr;
        if (program) {
            // The app's own version as the answer leads to the "no newer version" popup once
            // released.
            m_server->script(kVersion, held(versionReply(KAppCommon::instance()->getAppVersion())));
            showPage(8, "page8");
            button = onPage("page8", "checkSoftware");
        } else {
            loggedIn();
            // Code 10012 is answered with the tip "Old password error" once released.
            m_server->script(kUpdatePassword, held(R"({"code":10012,"msg":"old"})"));
            showPage(9, "page9");
            onPage("page9", "oldPassword")->setProperty("text", "secret1");
            onPage("page9", "newPassword")->setProperty("text", "secret2");
            onPage("page9", "repeatPassword")->setProperty("text", "secret2");
            button = onPage("page9", "savePassword");
        }
        const int before = m_server->requests().size();
        click(button);
        // Waiting for the request to arrive makes sure the held reply is pending before the
        // indicator is read.
        WAIT_COMPARE(m_server->requests().size(), before + 1);
        QVERIFY(busy());
        // The indicator's remaining time must come close to the request deadline, with 2 s of
        // slack for time already spent.
        QVERIFY2(loadDialog()->remainingMs() > KNetBase::kPostTimeoutMs - 2000,
                 qPrintable(QString::number(loadDialog()->remainingMs())));
        QCOMPARE(openPopups(), QStringList());
        // Exactly one reply was held, and releasing it lets the result end the indicator.
        QCOMPARE(m_server->releaseHeld(), 1);
        if (program)
            WAIT_COMPARE(openPopups(), QStringList{"HCheckSoftware_new"});
        else
            WAIT_COMPARE(onPage("page9", "passwordTip")->property("text").toString(), QString("Old password error"));
        WAIT_VERIFY(!busy());
    }

    // Versions are compared as numbers: only a newer one is offered, and the offer names it.
    void programVersionsCompareAsNumbers_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("popup");
        QTest::newRow("older") << "1.2.0" << "HCheckSoftware_new";
        QTest::newRow("same") << "1.2.1" << "HCheckSoftware_new";
        QTest::newRow("same, written longer") << "V1.2.1.0" << "HCheckSoftware_new";
        QTest::newRow("newer by a two-digit part") << "1.2.10" << "HVersionUpdate_new";
        QTest::newRow("newer major") << "2.0" << "HVersionUpdate_new";
        QTest::newRow("no number") << "latest" << "HCheckSoftware_new";
    }

    void programVersionsCompareAsNumbers()
    {
        QFETCH(QString, offered);
        QFETCH(QString, popup);
        // Guards the premise the rows above are built on.
        QCOMPARE(KAppCommon::instance()->getAppVersion(), QString("1.2.1"));
        m_server->scriptJson(kVersion, versionReply(offered));
        showPage(8, "page8");
        click(onPage("page8", "checkSoftware"));
        WAIT_COMPARE(openPopups(), QStringList{popup});
        if (popup == "HVersionUpdate_new")
            QVERIFY(in(popup, "newVersion")->property("text").toString().contains(offered));
        WAIT_VERIFY(!busy());
    }

    // The same for the firmware: a device at 256 is not offered 100, and is offered 1000 by name.
    void firmwareVersionsCompareAsNumbers_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("offer");
        QTest::newRow("256 offered 100") << "256" << "100" << false;
        QTest::newRow("256 offered 256") << "256" << "256" << false;
        QTest::newRow("256 offered 1000") << "256" << "1000" << true;
        QTest::newRow("1.9 offered 1.10") << "1.9" << "1.10" << true;
    }

    void firmwareVersionsCompareAsNumbers()
    {
        QFETCH(QString, device);
        QFETCH(QString, offered);
        QFETCH(bool, offer);
        // The device version is read from this context object; it is saved here and put back at
        // the end so later tests see the real value.
        QObject* image = contextObject("g_image");
        const QString own = image->property("deviceVersion").toString();
        image->setProperty("deviceVersion", device);
        m_server->scriptJson(kVersion, versionReply(offered));
        showPage(8, "page8");
        // The wired keyboard is offered the check.
        QVERIFY(onPage("page8", "checkFirmware")->isVisible());
        click(onPage("page8", "checkFirmware"));
        WAIT_COMPARE(openPopups(), QStringList{offer ? "HFirmwareUpdate_new" : "HCheckFirmware_new"});
        if (offer)
            QVERIFY(in("HFirmwareUpdate_new", "offerText")->property("text").toString().contains(offered));
        WAIT_VERIFY(!busy());
        image->setProperty("deviceVersion", own);
    }

    // A server fault is told as one, not as the network's.
    void serverErrorIsToldAsSuch()
    {
        // An HTTP 500 whose body claims success must still be told as a server fault.
        LocalHttpServer::Reply fault = LocalHttpServer::jsonReply(R"({"code":0})");
        fault.status = 500;
        m_server->script(kVersion, fault);
        showPage(8, "page8");
        TipRecorder tips;
        click(onPage("page8", "checkSoftware"));
        QVERIFY(tips.waitFor("The server could not answer the request, please try later"));
        QVERIFY(!tips.shown().contains(kNetworkError));
        QCOMPARE(openPopups(), QStringList());
        WAIT_VERIFY(!busy());
    }

    // "Save" keeps the nickname: the settings hold it, the header shows it; a blank one is refused.
    void nicknameIsSaved()
    {
        loggedIn();
        showPage(9, "page9");
        QQuickItem* field = onPage("page9", "nickname");
        // Surrounding spaces are trimmed before the nickname is saved, so "  Corvo  " is stored as
        // "Corvo".
        field->setProperty("text", "  Corvo  ");
        click(onPage("page9", "saveNickname"));
        WAIT_COMPARE(KConfigCommon::instance()->getNickName(), QString("Corvo"));
        QCOMPARE(KAppModel::instance()->getNickname(), QString("Corvo"));
        WAIT_COMPARE(findItem(m_window, "userName")->property("mText").toString(), QString("Corvo"));
        // A name of only spaces is refused and the saved nickname stays as it was.
        field->setProperty("text", "   ");
        TipRecorder tips;
        click(onPage("page9", "saveNickname"));
        QVERIFY(tips.waitFor("Pet name cannot be blank"));
        QCOMPARE(KConfigCommon::instance()->getNickName(), QString("Corvo"));
    }
};

// Creates the application object and runs each private slot in turn, feeding it the rows of its
// _data slot.
QTEST_MAIN(TestOnlinePages)
#include "tst_onlinepages.moc"
