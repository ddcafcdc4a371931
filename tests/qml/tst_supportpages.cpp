/*
 * Drives the program's real main window, on a simulated keyboard, against a local HTTP server,
 * through its support page, personal centre, warnings and device popups. initTestCase points the
 * API base at the server, scripts a failing version answer for the silent check at start, selects
 * the simulated device, starts the window and waits until that check has finished with nothing
 * shown. Each test scripts the server's answer where needed, then acts through clicks or
 * meta-object calls on the window and its context objects, and waits for the popups, tips or texts
 * that follow. Every test shares one window, so language, token and lazily made popups carry over
 * from test to test. cleanup closes popups and fails on any QML fault logged during the test.
 */
#include "app/HWarningDialog.h"
#include "app/KAppManager.h"
#include "app/KAppModel.h"
#include "app/UIManager.h"
#include "common/DeviceIds.h"
#include "devices/SimulatedModels.h"
#include "online/KNetBase.h"
#include "sim/SimulationSetup.h"

#include "LocalHttpServer.h"
#include "LogCapture.h"
#include "WindowTestSupport.h"
#include "TestWait.h"

#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace WindowTestSupport;

namespace {

// Both the program check and the firmware check are answered at this path, so each test scripts
// its answer here just before asking.
const QByteArray kVersionPath = "/v1/driver/version";

// Builds the compact JSON answer; msg is "ok" only for code 0, otherwise "failed". For example,
// versionReply(1, QString()) gives code 1, msg "failed" and an empty version, with the same fixed
// loopback downloadUrl in every answer.
QByteArray versionReply(int code, const QString& version)
{
    return QJsonDocument(QJsonObject{{"code", code}, {"msg", code == 0 ? "ok" : "failed"},
                                     {"data", QJsonObject{{"downloadUrl", "http://127.0.0.1:1/x.bin"},
                                                          {"version", version}}}})
        .toJson(QJsonDocument::Compact);
}

// True while the load dialog popup is shown in the window.
bool busy(QObject* window)
{
    return isShown(window, "HLoadDialog_new");
}

// A null item returns false instead of being clicked, so QVERIFY(click(...)) fails the test when a
// lookup finds nothing.
bool click(QQuickWindow* window, QQuickItem* item)
{
    if (!item)
        return false;
    clickItem(window, item);
    return true;
}

} // namespace

// The support page, the personal centre and the device popups in the real window on the simulated keyboard,
// against a local web server.
class TestSupportPages : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<LocalHttpServer> m_server;
    // Null until initTestCase starts the window; cleanup closes popups only while it is set.
    QQuickWindow* m_window = nullptr;

    QObject* popup(const QString& name) const { return findObject(m_window, name); }
    QQuickItem* item(const QString& name) const { return findItem(m_window, name); }
    // Looks the name up only inside the given page, so an item with the same objectName on another
    // page is not matched.
    QQuickItem* itemIn(const QString& page, const QString& name) const
    {
        return findItem(findItem(m_window, page), name);
    }
    // Asks g_common for the running program's version through the meta-object system; the string
    // stays empty if the call cannot be made. It is used from a _data function, which QtTest runs
    // after initTestCase, so the context object already exists.
    QString appVersion() const
    {
        QString version;
        QMetaObject::invokeMethod(contextObject("g_common"), "getAppVersion", Q_RETURN_ARG(QString, version));
        return version;
    }
    // Switches pages through the window's updatewindow function by number, then waits until the
    // named page is visible, e.g. showPage("page8", 8).
    void showPage(const QString& name, int number)
    {
        QVERIFY(QMetaObject::invokeMethod(m_window, "updatewindow", Q_ARG(QVariant, number)));
        WAIT_VERIFY(item(name)->isVisible());
    }

private slots:
    void initTestCase()
    {
        // Test mode keeps the program's settings and data out of the user's own locations.
        QStandardPaths::setTestModeEnabled(true);
        m_server = std::make_unique<LocalHttpServer>();
        // The silent check at start gets a failure: it must show nothing.
        m_server->scriptJson(kVersionPath, versionReply(1, QString()));
        // Set before the window starts, so the silent check at start already goes to the local
        // server.
        KNetBase::setApiBase(m_server->baseUrl());
        // The variable must be set before setupSimulationFromEnvironment reads it.
        qputenv("CORVANE_SIMULATE", "ZEPHRA");
        QVERIFY(setupSimulationFromEnvironment());
        useSimulatedModels(simulatedProductIds());
        m_log = std::make_unique<LogCapture>();
        m_window = startMainWindow();
        QVERIFY(m_window);
        // Waits for the silent check's request to reach the server and the busy indicator to
        // close; the failure scripted above must then have opened no popup.
        WAIT_VERIFY(item("pageArea")->isVisible());
        WAIT_VERIFY(m_server->requests().size() >= 1);
        WAIT_VERIFY(!busy(m_window));
        QVERIFY2(openPopups(m_window).isEmpty(), qPrintable(openPopups(m_window).join(' ')));
    }

    void cleanupTestCase()
    {
        // stopProgram tears the window down, so the pointer is cleared first rather than left
        // dangling.
        m_window = nullptr;
        const QStringList faults = stopProgram(*m_log);
        m_log.reset();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void cleanup()
    {
        // Each test starts with no popup open; faults logged by QML during the test fail it here.
        if (m_window)
            closePopups(m_window);
        QVERIFY2(qmlFaults(*m_log).isEmpty(), qPrintable(qmlFaults(*m_log).join('\n')));
    }

    // "Check for updates" asks the server; the answer opens the popup it calls for, or a failure tip. An answer of
    // success that names no version tells nothing: it is the server's fault, never "the latest version".
    void programVersionAnswers_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<QString>("tip");
        // Shown when the answer says success but names no version.
        const QString serverFault = "The server could not answer the request, please try later";
        // Answering with the running version itself must open the "latest version" popup; a
        // version above it opens the update popup.
        QTest::newRow("current") << 0 << appVersion() << "HCheckSoftware_new" << QString();
        QTest::newRow("newer") << 0 << "99.0.0" << "HVersionUpdate_new" << QString();
        QTest::newRow("server error") << 1 << QString() << QString() << "Failed";
        QTest::newRow("success with an empty version") << 0 << QString() << QString() << serverFault;
    }

    void programVersionAnswers()
    {
        QFETCH(int, code);
        QFETCH(QString, version);
        QFETCH(QString, popup);
        QFETCH(QString, tip);
        showPage("page8", 8);
        m_server->scriptJson(kVersionPath, versionReply(code, version));
        // Counting requests first lets the wait below prove that exactly one request was sent by
        // the click.
        const int before = m_server->requests().size();
        QVERIFY(click(m_window, itemIn("page8", "checkSoftware")));
        WAIT_COMPARE(m_server->requests().size(), before + 1);
        if (popup.isEmpty()) {
            // The tip may still hold another text from an earlier answer, or show another tip first: wait for this
            // answer's tip to be the one shown.
            QQuickItem* suspension = item("suspension");
            WAIT_VERIFY(suspension->isVisible() && suspension->property("mText").toString() == tip);
            QCOMPARE(suspension->property("mStyle").toInt(), 1);
            // Waits briefly so a popup opened late by this answer is still caught.
            QTest::qWait(100);
            QCOMPARE(openPopups(m_window), QStringList());
        } else {
            WAIT_COMPARE(openPopups(m_window), QStringList{popup});
        }
        // Every answer, success or failure, must also close the busy indicator.
        WAIT_VERIFY(!busy(m_window));
    }

    // The firmware check asks the server for the device's firmware and compares the answer with the device's
    // own version; the wired keyboard is offered it. An answer the page did not ask for opens nothing.
    void firmwareVersionAnswers()
    {
        showPage("page8", 8);
        QQuickItem* page = item("page8");
        QVERIFY(itemIn("page8", "checkFirmware")->isVisible());
        const QString deviceVersion = contextObject("g_image")->property("deviceVersion").toString();
        // Emits the updater's answer directly, without the page having asked; it must open
        // nothing.
        QVERIFY(QMetaObject::invokeMethod(contextObject("g_updater"), "sigReturnVersion", Q_ARG(int, 0),
                                          Q_ARG(QString, "ok"), Q_ARG(QString, "9.9.9"), Q_ARG(QString, QString())));
        QTest::qWait(100);
        QCOMPARE(openPopups(m_window), QStringList());

        // An answer equal to the device's own version opens the up-to-date popup; "999999" below
        // opens the update popup.
        m_server->scriptJson(kVersionPath, versionReply(0, deviceVersion));
        QVERIFY(QMetaObject::invokeMethod(page, "checkFirmware"));
        WAIT_COMPARE(openPopups(m_window), QStringList{"HCheckFirmware_new"});
        WAIT_VERIFY(!busy(m_window));
        // Closed here so the next check starts with no popup open.
        closePopups(m_window);
        m_server->scriptJson(kVersionPath, versionReply(0, "999999"));
        QVERIFY(QMetaObject::invokeMethod(page, "checkFirmware"));
        WAIT_COMPARE(openPopups(m_window), QStringList{"HFirmwareUpdate_new"});
        WAIT_VERIFY(!busy(m_window));
    }

    // The language switch retranslates the pages and the tray at once, and moves itself.
    void languageSwitch()
    {
        showPage("page8", 8);
        QQuickItem* languageSwitch = itemIn("page8", "languageSwitch");
        UIManager* ui = KAppManager::instance()->getUIManager();
        // Clicking the Chinese option must change the model's language, the page's texts and the
        // tray tooltip, without a restart.
        QVERIFY(click(m_window, findItem(languageSwitch, "language_zh")));
        WAIT_COMPARE(KAppModel::instance()->getLanguage(), QString("zh"));
        QVERIFY(languageSwitch->property("mChinese").toBool());
        QCOMPARE(itemIn("page8", "restoreFactory")->property("mTextName").toString(), QString("恢复出厂设置"));
        QCOMPARE(ui->trayIcon().toolTip(), QString("Corvane 正在运行..."));
        // Switched back to English so later tests, which compare English texts, still match.
        QVERIFY(click(m_window, findItem(languageSwitch, "language_en")));
        WAIT_COMPARE(KAppModel::instance()->getLanguage(), QString("en"));
        QVERIFY(!languageSwitch->property("mChinese").toBool());
        QCOMPARE(itemIn("page8", "restoreFactory")->property("mTextName").toString(),
                 QString("Restore factory settings"));
        QCOMPARE(ui->trayIcon().toolTip(), QString("Corvane Running..."));
    }

    // The password change checks in order and sends nothing on the first failure; a valid change is sent.
    void passwordChangeOrder_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<QString>("tip");
        // "abc" and "abd" are both too short and unequal; the mismatch tip wins, so the page
        // checks the match before the length.
        QTest::newRow("mismatch before short") << "old" << "abc" << "abd"
                                               << "The passwords entered twice are inconsistent";
        // Five characters, one under the six the tip asks for.
        QTest::newRow("five characters") << "oldpass" << "abcde" << "abcde"
                                         << "The password you entered is too short. The password must be at "
                                            "least 6 digits long";
        QTest::newRow("same as old") << "secret1" << "secret1" << "secret1"
                                     << "Old and new passwords cannot be the same";
        // Empty old password with a valid new one gives the empty-field tip.
        QTest::newRow("empty old") << "" << "secret2" << "secret2" << "The input field cannot be empty";
    }

    void passwordChangeOrder()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, repeated);
        QFETCH(QString, tip);
        // A token is set before the page is shown, so any tip below comes from the page's own
        // checks, not from being signed out.
        KAppModel::instance()->setToken("token");
        showPage("page9", 9);
        itemIn("page9", "oldPassword")->setProperty("text", oldPassword);
        itemIn("page9", "newPassword")->setProperty("text", newPassword);
        itemIn("page9", "repeatPassword")->setProperty("text", repeated);
        const int before = m_server->requests().size();
        QVERIFY(click(m_window, itemIn("page9", "savePassword")));
        QQuickItem* label = itemIn("page9", "passwordTip");
        WAIT_VERIFY(label->isVisible());
        QCOMPARE(label->property("text").toString(), tip);
        // Waits so a late request would be counted; none may be sent for any of these failures.
        QTest::qWait(200);
        QCOMPARE(m_server->requests().size(), before);
        QVERIFY(!busy(m_window));
    }

    // A blank cannot be typed into a password; a refused change shows the server's message and empties all.
    void passwordSentAndRefused()
    {
        showPage("page9", 9);
        // Cancel empties the fields left over from the previous test.
        QVERIFY(click(m_window, itemIn("page9", "cancelPassword")));
        QQuickItem* oldField = itemIn("page9", "oldPassword");
        QCOMPARE(oldField->property("text").toString(), QString());
        oldField->forceActiveFocus();
        // Types 'a', a blank and 'b'; the blank is dropped, leaving "ab".
        for (char c : QByteArray("a b"))
            QTest::keyClick(m_window, c);
        QCOMPARE(oldField->property("text").toString(), QString("ab"));
        itemIn("page9", "newPassword")->setProperty("text", "secret2");
        itemIn("page9", "repeatPassword")->setProperty("text", "secret2");
        // Scripts a refusal from the server for the password change.
        m_server->scriptJson("/v1/user/updatePassword", QByteArray(R"({"code":10007,"msg":"same"})"));
        const int before = m_server->requests().size();
        QVERIFY(click(m_window, itemIn("page9", "savePassword")));
        WAIT_COMPARE(m_server->requests().size(), before + 1);
        WAIT_VERIFY(!busy(m_window));
        // The refusal's tip replaces the old text, and all the fields are emptied.
        WAIT_COMPARE(itemIn("page9", "passwordTip")->property("text").toString(),
                     QString("The old and new passwords are the same."));
        QCOMPARE(oldField->property("text").toString(), QString());
        QCOMPARE(itemIn("page9", "newPassword")->property("text").toString(), QString());
    }

    // The device controller's signals open their popups; the wireless keyboard's id asks for the cable.
    void deviceControllerOpensPopups()
    {
        QObject* controller = contextObject("g_deviceCtl");
        // The controller's firmware signal opens the firmware update popup.
        QVERIFY(QMetaObject::invokeMethod(controller, "needUpdateFirmware"));
        WAIT_COMPARE(openPopups(m_window), QStringList{"HFirmwareUpdate_new"});
        closePopups(m_window);

        // The notice is made when first asked for.
        QVERIFY(QMetaObject::invokeMethod(controller, "sig_showSystemNotice"));
        QObject* notice = nullptr;
        // The notice does not exist until first asked for, so the wait covers both its making and
        // its showing.
        WAIT_VERIFY((notice = popup("systemNotice")) && notice->property("visible").toBool());
        QMetaObject::invokeMethod(notice, "close");
        WAIT_VERIFY(!notice->property("visible").toBool());
        QVERIFY(QMetaObject::invokeMethod(controller, "sig_showSystemNotice"));
        WAIT_VERIFY(notice->property("visible").toBool());
        // Asked for again after closing, the same notice object is shown rather than a new one.
        QCOMPARE(popup("systemNotice"), notice);
        QMetaObject::invokeMethod(notice, "close");

        // The picker is made when the controller first asks for it.
        QVERIFY(QMetaObject::invokeMethod(controller, "sig_showSelectEquipment", Q_ARG(bool, true)));
        QObject* choice = nullptr;
        WAIT_VERIFY((choice = popup("selectEquipment")) != nullptr);
        WAIT_VERIFY(choice->property("visible").toBool());
        // false hides the picker that true opened.
        QVERIFY(QMetaObject::invokeMethod(controller, "sig_showSelectEquipment", Q_ARG(bool, false)));
        WAIT_VERIFY(!choice->property("visible").toBool());

        // Selecting the wireless keyboard's id shows the cable tip instead of changing devices.
        QVERIFY(QMetaObject::invokeMethod(controller, "sig_selectEquipment",
                                          Q_ARG(int, int(DeviceIds::kKeyboardWireless)), Q_ARG(bool, true)));
        QQuickItem* cable = item("cableTip");
        WAIT_COMPARE(cable->property("mText").toString(),
                     QString("Please insert the USB cable to use the driver normally"));
        // The device in use stays.
        QCOMPARE(controller->property("online").toBool(), true);
    }

    // A device that could not be opened: the warning says which and why instead of the wake-up advice, and
    // "OK" closes it; the next warning is the wake-up one again.
    void openFailureIsShown()
    {
        auto* warnings = qobject_cast<HWarningDialog*>(contextObject("h_warningdialog"));
        QVERIFY(warnings);
        const QString message = "ZEPHRA could not be opened: Permission denied. Unplug the device and plug it in again.";
        // Opens the wake-up warning with the failure text in place of its wake-up advice.
        warnings->showOpenFailure(message);
        QTRY_COMPARE(openPopups(m_window), QStringList{"FAwakenMosue"});
        QQuickItem* text = item("warningText");
        QVERIFY(text && text->isVisible());
        QCOMPARE(text->property("text").toString(), message);
        // Both wake-up buttons are hidden while the failure text is shown.
        QVERIFY(!item("awakened")->isVisible());
        QVERIFY(!item("awakenFailed")->isVisible());
        QVERIFY(click(m_window, item("openFailureOk")));
        QTRY_COMPARE(openPopups(m_window), QStringList());
        // OK clears the stored failure, so the next warning shows the wake-up text again.
        QCOMPARE(warnings->openFailure(), QString());
        QVERIFY(text->property("text").toString() != message);
    }

    // A sleeping mouse: the warning, its failure advice and the pairing dialog, one after the other.
    void wakingLeadsToPairing()
    {
        QObject* warnings = contextObject("h_warningdialog");
        // Emitting the start signal opens the wake-up warning; "awakenFailed" leads to the advice
        // popup and "pair" to the pairing dialog.
        QVERIFY(QMetaObject::invokeMethod(warnings, "sig_startWarning"));
        WAIT_COMPARE(openPopups(m_window), QStringList{"FAwakenMosue"});
        QVERIFY(click(m_window, item("awakenFailed")));
        WAIT_COMPARE(openPopups(m_window), QStringList{"FAwakenFail"});
        QVERIFY(click(m_window, item("pair")));
        QQuickItem* pairing = nullptr;
        // Several items may carry this name; the last one found is taken as the pairing dialog.
        for (QQuickItem* candidate : findItems(m_window, "pairStart"))
            pairing = candidate;
        WAIT_VERIFY(pairing && pairing->isVisible());
        WAIT_COMPARE(openPopups(m_window), QStringList());

        // The receiver's answer: a failure asks to repeat the steps, a success opens its notice.
        QObject* receiver = findOfType(m_window, "FPairing");
        QVERIFY(receiver);
        // A failed pairing shows its failure view and keeps the dialog open; a success closes the
        // dialog and opens its notice.
        QVERIFY(QMetaObject::invokeMethod(receiver, "sigFinishState", Q_ARG(bool, false)));
        WAIT_VERIFY(item("pairingFailed")->isVisible());
        QVERIFY(pairing->isVisible());
        QVERIFY(QMetaObject::invokeMethod(receiver, "sigFinishState", Q_ARG(bool, true)));
        WAIT_COMPARE(openPopups(m_window), QStringList{"FPairngSuccess_new"});
        QVERIFY(!pairing->isVisible());
        closePopups(m_window);

        // Closing the dialog hides it.
        QVERIFY(QMetaObject::invokeMethod(m_window, "showRectangle", Q_ARG(QVariant, 3)));
        WAIT_VERIFY(pairing->isVisible());
        QVERIFY(!item("pairingFailed")->isVisible());
        QVERIFY(click(m_window, item("pairClose")));
        WAIT_VERIFY(!pairing->isVisible());
    }

    // A firmware update that fails at the device is told as such, not as a network fault.
    void firmwareFailureIsNotANetworkError_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // Each failure code from the device has its own text.
        QTest::newRow("flash failed") << 2 << "Firmware upgrade failed, please re-plug the device and try again";
        QTest::newRow("download failed") << 3 << "The firmware could not be downloaded, please try again later";
        QTest::newRow("file at fault") << 4 << "The firmware file is missing or damaged, please download it again";
    }

    void firmwareFailureIsNotANetworkError()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QObject* restore = popup("firmwareRestore");
        QMetaObject::invokeMethod(restore, "open");
        WAIT_VERIFY(restore->property("visible").toBool());
        QObject* update = nullptr;
        // The update object is found among the restore popup's children by type name; the last
        // match is used.
        for (QObject* child : restore->findChildren<QObject*>()) {
            if (typeOf(child) == "FUpdateGFirmWare")
                update = child;
        }
        QVERIFY(update);
        // Marked as updating first, so the test can see the failure answer clear it.
        restore->setProperty("mUpdating", true);
        QVERIFY(QMetaObject::invokeMethod(update, "sigUpdateRequest", Q_ARG(int, code)));
        WAIT_COMPARE(restore->property("mFailure").toString(), text);
        QVERIFY(!restore->property("mUpdating").toBool());
        QVERIFY(restore->property("visible").toBool());
        // Code 0 closes the restore popup and opens the success popup.
        QVERIFY(QMetaObject::invokeMethod(update, "sigUpdateRequest", Q_ARG(int, 0)));
        WAIT_VERIFY(!restore->property("visible").toBool());
        WAIT_VERIFY(popup("firmwareSuccess")->property("visible").toBool());
    }
};

QTEST_MAIN(TestSupportPages)
#include "tst_supportpages.moc"
