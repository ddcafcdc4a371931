#include "app/KAppManager.h"
#include "common/DeviceIds.h"
#include "firmware/FlashableModels.h"
#include "devices/SimulatedModels.h"
#include "online/KNetBase.h"
#include "online/KNetCommon.h"
#include "sim/SimulationSetup.h"
#include "sim/bus/SimEmulator.h"
#include "sim/mouse/register/SimRegisterMouse.h"
#include "hid/HWork.h"
#include "hid/KDeviceController.h"
#include "hid/KDeviceWatcher.h"
#include "app/UIManager.h"
#include "common/ProgramFolders.h"
#include "platform/process/ProcessControl.h"

#include "FakeProgram.h"
#include "LocalHttpServer.h"
#include "LogCapture.h"
#include "TestWait.h"
#include "TipRecorder.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace WindowTestSupport;

namespace {

const QByteArray kVersion = "/v1/driver/version";

LocalHttpServer::Reply versionReply(const QString& version, const QString& url, bool held = false)
{
    LocalHttpServer::Reply reply = LocalHttpServer::jsonReply(
        QJsonDocument(QJsonObject{{"code", 0}, {"msg", "ok"},
                                  {"data", QJsonObject{{"downloadUrl", url}, {"version", version}}}})
            .toJson(QJsonDocument::Compact));
    reply.held = held;
    return reply;
}

QString firmwareUrlFor(const QString& device)
{
    QString url;
    QMetaObject::invokeMethod(contextObject("g_updater"), "firmwareUrlFor", Q_RETURN_ARG(QString, url),
                              Q_ARG(QString, device));
    return url;
}

QString deviceName()
{
    return contextObject("g_image")->property("deviceName").toString();
}

// The update program of an update under way: it connects, proves itself, reads the job, tells 37 of 100 and
// then waits. Ended, and the program folder put back, when the test ends.
struct UpdateUnderWay {
    QTemporaryDir folder;

    ~UpdateUnderWay()
    {
        Platform::killProcess(Platform::findProcessId("Tessaly"));
        ProgramFolders::setProgramFolder(QString());
    }
    bool install()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        qputenv("CORVANE_UPDATE_PORT", QByteArray::number(probe.serverPort()));
        probe.close();
        if (!FakeProgram::install(folder.path() + "/Tessaly", {"tcp-connect", "tcp-prove", "tcp-read",
                                                               "tcp-send value:37\\r\\ntotle:100\\r\\n",
                                                               "sleep 60000"}))
            return false;
        ProgramFolders::setProgramFolder(folder.path());
        return true;
    }
};

} // namespace

// The firmware offer of the real window with two wired mice and a wireless one on the simulated bus, against a
// local web server: an answer counts only for the device and the request it was asked for, a wireless mouse is
// updated over its cable, and a restoration without a device needs its model chosen first.
class TestFirmwarePages : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<LocalHttpServer> m_server;
    QQuickWindow* m_window = nullptr;

    QQuickItem* item(const QString& name) const { return findItem(m_window, name); }
    QQuickItem* onSupportPage(const QString& name) const { return findItem(item("page8"), name); }
    QObject* restore() const { return findObject(m_window, "firmwareRestore"); }
    // Installs the update program of an update under way, opens the firmware dialog and clicks "Upgrade"; returns
    // once the dialog shows the program's 37 of 100, with the dialog in *dialog.
    void startUpdate(UpdateUnderWay& program, QObject** dialog)
    {
        QVERIFY(program.install());
        QVERIFY((*dialog = firmwareDialog()) != nullptr);
        QMetaObject::invokeMethod(*dialog, "open");
        WAIT_VERIFY((*dialog)->property("visible").toBool());
        clickItem(m_window, inRestore("upgrade"));
        WAIT_COMPARE((*dialog)->property("count").toInt(), 37);
    }
    // The firmware dialog, made by the window (not yet open).
    QObject* firmwareDialog() const
    {
        QVariant made;
        QMetaObject::invokeMethod(m_window, "firmwareRestore", Q_RETURN_ARG(QVariant, made));
        return made.value<QObject*>();
    }
    QQuickItem* inRestore(const QString& name) const
    {
        return findItem(restore()->property("contentItem").value<QQuickItem*>(), name);
    }
    bool busy() const { return isShown(m_window, "HLoadDialog_new"); }
    QStringList openPopups() const { return WindowTestSupport::openPopups(m_window); }
    void closePopups()
    {
        WindowTestSupport::closePopups(m_window);
        if (QObject* dialog = restore())
            QMetaObject::invokeMethod(dialog, "close");
        // The device picker a test chose around (by the controller's signal) covers the window until it goes.
        if (QObject* picker = findOfType(m_window, "HSelectEquipment"))
            QMetaObject::invokeMethod(picker, "close");
    }
    int versionRequests() const
    {
        int n = 0;
        for (const LocalHttpServer::Request& request : m_server->requests())
            n += request.path == kVersion;
        return n;
    }
    void showSupportPage() { showPage(m_window, 8); }
    // The device changes while the window waits (another one chosen, or the one shown unplugged): not through the
    // picker, which the busy indicator covers.
    void switchTo(quint16 pid, const QString& name)
    {
        QVERIFY(QMetaObject::invokeMethod(contextObject("g_deviceCtl"), "sig_selectEquipment", Q_ARG(int, pid),
                                          Q_ARG(bool, true)));
        WAIT_COMPARE(deviceName().toUpper(), name);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_server = std::make_unique<LocalHttpServer>();
        m_server->scriptJson(kVersion, R"({"code":1,"msg":"failed"})");
        KNetBase::setApiBase(m_server->baseUrl());
        KNetCommon::setCheckHost(QStringLiteral("localhost"));
        qputenv("CORVANE_SIMULATE", "FARRANT,GADSBY,ABBERLY_WIRELESS");
        QVERIFY(setupSimulationFromEnvironment());
        useSimulatedModels(simulatedProductIds());
        m_log = std::make_unique<LogCapture>();
        m_window = startMainWindow();
        QVERIFY(m_window);
        chooseDevice(m_window, DeviceIds::kFarrant, "FARRANT");
        WAIT_VERIFY(!busy());
    }

    void cleanupTestCase()
    {
        m_window = nullptr;
        const QStringList faults = stopProgram(*m_log);
        m_log.reset();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void cleanup()
    {
        m_server->releaseHeld();
        closePopups();
        WAIT_VERIFY(!busy());
        QVERIFY2(qmlFaults(*m_log).isEmpty(), qPrintable(qmlFaults(*m_log).join('\n')));
    }

    // A slow answer for one mouse arrives after the user moved to another and asked for that one: the late
    // answer changes nothing, and "To update" would flash the file offered for the mouse shown.
    void answerForAnotherDeviceIsDropped()
    {
        switchTo(DeviceIds::kFarrant, "FARRANT");
        const QString farrant = deviceName();
        m_server->scriptSequence(kVersion, {versionReply("9999", "http://127.0.0.1:1/farrant.bin", true),
                                            versionReply("9998", "http://127.0.0.1:1/gadsby.bin")});
        showSupportPage();
        const int before = versionRequests();
        clickItem(m_window, onSupportPage("checkFirmware"));
        WAIT_COMPARE(versionRequests(), before + 1);
        QVERIFY(busy());

        // The answer for the first mouse is still out when the device changes; the user asks for the new one.
        switchTo(DeviceIds::kGadsby, "GADSBY");
        const QString gadsby = deviceName();
        QVERIFY(QMetaObject::invokeMethod(item("page8"), "checkFirmware"));
        WAIT_COMPARE(openPopups(), QStringList{"HFirmwareUpdate_new"});
        QObject* offer = findOfType(m_window, "HFirmwareUpdate_new");
        QCOMPARE(offer->property("mNewVersion").toString(), QString("9998"));
        QCOMPARE(firmwareUrlFor(gadsby), QString("http://127.0.0.1:1/gadsby.bin"));

        // Now the late one: dropped whole.
        QCOMPARE(m_server->releaseHeld(), 1);
        QTest::qWait(300);
        QCOMPARE(openPopups(), QStringList{"HFirmwareUpdate_new"});
        QCOMPARE(offer->property("mNewVersion").toString(), QString("9998"));
        QCOMPARE(firmwareUrlFor(gadsby), QString("http://127.0.0.1:1/gadsby.bin"));
        QCOMPARE(firmwareUrlFor(farrant), QString());

        // "To update" opens the dialog for the mouse shown.
        clickItem(m_window, findItem(offer->property("contentItem").value<QQuickItem*>(), "toUpdate"));
        WAIT_VERIFY(restore() && restore()->property("visible").toBool());
        QCOMPARE(restore()->property("mTarget").toString(), gadsby);
        QVERIFY(inRestore("upgrade")->isEnabled());
    }

    // The answer to a check asked for one mouse, arriving after the device changed, opens nothing.
    void answerAfterTheDeviceChangedOpensNothing()
    {
        switchTo(DeviceIds::kGadsby, "GADSBY");
        m_server->scriptSequence(kVersion, {versionReply("9999", "http://127.0.0.1:1/gadsby.bin", true)});
        showSupportPage();
        const int before = versionRequests();
        clickItem(m_window, onSupportPage("checkFirmware"));
        WAIT_COMPARE(versionRequests(), before + 1);
        switchTo(DeviceIds::kFarrant, "FARRANT");
        QCOMPARE(m_server->releaseHeld(), 1);
        WAIT_VERIFY(!busy());
        QTest::qWait(300);
        QCOMPARE(openPopups(), QStringList());
    }

    // A wireless mouse is updated over its cable: the check asks for it and sends nothing; the update dialog waits
    // for it and offers "Upgrade" once the mouse is on the cable.
    void cableIsAskedFor()
    {
        switchTo(DeviceIds::kAbberlyWireless, "ABBERLY_WIRELESS");
        showSupportPage();
        QVERIFY(onSupportPage("checkFirmware")->isVisible());
        const int before = versionRequests();
        TipRecorder tips;
        clickItem(m_window, onSupportPage("checkFirmware"));
        QVERIFY(tips.waitFor("Data cable is needed to connect for upgrading"));
        QTest::qWait(200);
        QCOMPARE(versionRequests(), before);
        QCOMPARE(openPopups(), QStringList());

        // The mouse itself asks for an update.
        QVERIFY(QMetaObject::invokeMethod(contextObject("g_deviceCtl"), "needUpdateFirmware"));
        WAIT_COMPARE(openPopups(), QStringList{"HFirmwareUpdate_new"});
        QObject* offer = findOfType(m_window, "HFirmwareUpdate_new");
        clickItem(m_window, findItem(offer->property("contentItem").value<QQuickItem*>(), "toUpdate"));
        WAIT_VERIFY(restore() && restore()->property("visible").toBool());
        QVERIFY(inRestore("cableNeeded")->isVisible());
        QVERIFY(!inRestore("upgrade")->isEnabled());

        // The cable goes in: the wired mouse is the one shown, and it can be updated.
        switchTo(DeviceIds::kFarrant, "FARRANT");
        WAIT_VERIFY(!inRestore("cableNeeded")->isVisible());
        QVERIFY(inRestore("upgrade")->isEnabled());
        QCOMPARE(restore()->property("mTarget").toString(), deviceName());
    }

    // While the update runs, the dialog keeps its buttons off, and the tray's "Exit procedure" does not end the
    // program at the first request: the window comes back with the update and says why. The update program
    // leaving ends it as failed.
    void updateHoldsTheExit()
    {
        UpdateUnderWay program;
        QObject* dialog = nullptr;
        startUpdate(program, &dialog);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(dialog->property("mUpdating").toBool());
        QVERIFY(!inRestore("upgrade")->isEnabled());
        QVERIFY(!inRestore("close")->isEnabled());

        // The window went to the tray; the user picks "Exit procedure" there.
        m_window->hide();
        QAction* exit = nullptr;
        for (QAction* action : KAppManager::instance()->getUIManager()->trayIcon().actions()) {
            if (action->text() == "Exit procedure")
                exit = action;
        }
        QVERIFY(exit);
        TipRecorder tips;
        QEventLoop loop;
        QTimer::singleShot(0, exit, &QAction::trigger);
        QTimer::singleShot(300, &loop, [&loop] { loop.exit(7); });
        QCOMPARE(loop.exec(), 7);   // the program's exit would have ended this loop with 0
        QVERIFY(tips.waitFor("A firmware upgrade is running: please wait for it to end, or choose \"Exit procedure\" "
                             "again to exit anyway"));
        WAIT_VERIFY(m_window->isVisible());
        QVERIFY(dialog->property("visible").toBool());
        QVERIFY(dialog->property("mUpdating").toBool());
        // Asked again, the user means it: an update program that hangs cannot keep the program open.
        QVERIFY(KAppManager::instance()->getUIManager()->mayExit());

        // The update program goes before its end: a failure, and the dialog can be closed.
        QVERIFY(Platform::killProcess(Platform::findProcessId("Tessaly")));
        WAIT_COMPARE(dialog->property("mFailure").toString(),
                     QString("Firmware upgrade failed, please re-plug the device and try again"));
        QVERIFY(!dialog->property("mUpdating").toBool());
        QVERIFY(inRestore("close")->isEnabled());
    }

    // The update program cannot run, or its download failed: the dialog says why, not that the device should be
    // plugged again (which would change nothing).
    void programFailuresAreSaid_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("said");
        QTest::newRow("port taken") << "port taken"
                                    << "The firmware update cannot start: port %1 of this computer is used by another "
                                       "program";
        QTest::newRow("no update program") << "no program" << "The firmware update program could not be started";
        QTest::newRow("download on a full disk") << "download fail\\r\\nreason:disk-full\\r\\n"
                                                 << "The firmware could not be downloaded: the disk is full";
        QTest::newRow("download without a reason")
            << "download fail" << "The firmware could not be downloaded, please try again later";
    }

    void programFailuresAreSaid()
    {
        QFETCH(QString, setup);
        QTemporaryDir folder;
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
        qputenv("CORVANE_UPDATE_PORT", QByteArray::number(holder.serverPort()));
        if (setup != "port taken")
            holder.close();
        if (setup.startsWith("download fail"))
            QVERIFY(FakeProgram::install(folder.path() + "/Tessaly",
                                         {"tcp-connect", "tcp-prove", "tcp-read", "tcp-send " + setup, "sleep 60000"}));
        else if (setup != "no program")
            QVERIFY(FakeProgram::install(folder.path() + "/Tessaly", {"tcp-connect", "tcp-prove", "sleep 60000"}));
        ProgramFolders::setProgramFolder(folder.path());
        struct Restore {
            ~Restore() { ProgramFolders::setProgramFolder(QString()); }
        } restoreFolder;

        QObject* dialog = firmwareDialog();
        QVERIFY(dialog);
        QMetaObject::invokeMethod(dialog, "open");
        WAIT_VERIFY(dialog->property("visible").toBool());
        clickItem(m_window, inRestore("upgrade"));
        QFETCH(QString, said);
        WAIT_COMPARE(dialog->property("mFailure").toString(),
                     said.contains("%1") ? said.arg(holder.serverPort()) : said);
        QVERIFY(inRestore("failure")->isVisible());
        QVERIFY(!dialog->property("mUpdating").toBool());
        QVERIFY(inRestore("close")->isEnabled());
    }

    // The flash replugs the mouse while the update runs: Corvane neither opens it again nor gives it its profile
    // meanwhile (the dialog stays the update of that mouse), and picks the mouse up again once the update has ended.
    void replugDuringTheUpdateWaitsForItsEnd()
    {
        switchTo(DeviceIds::kFarrant, "FARRANT");
        WAIT_VERIFY(!busy());
        UpdateUnderWay program;
        QObject* dialog = nullptr;
        startUpdate(program, &dialog);
        if (QTest::currentTestFailed())
            return;

        const int opens = m_log->count("open device!!!");
        qRegisterMetaType<QMap<int, QString>>();
        QSignalSpy events(KDeviceController::instance()->deviceWatcher(), &KDeviceWatcher::equipmentChanged);
        auto* mouse = static_cast<SimRegisterMouse*>(simulatedEmulator(DeviceIds::kFarrant));
        mouse->unplug();
        WAIT_VERIFY(events.count() >= 1);
        QVERIFY(mouse->plug());
        WAIT_VERIFY(events.count() >= 2);
        QTest::qWait(100);   // a reopen would start at once
        QCOMPARE(m_log->count("open device!!!"), opens);
        QVERIFY(contextObject("g_deviceCtl")->property("online").toBool());
        QVERIFY(dialog->property("mUpdating").toBool());
        QVERIFY(!inRestore("modelChoice")->isVisible());
        QVERIFY(inRestore("currentVersion")->isVisible());

        // The update ends (here its program goes): what waited runs, as a replug with other mice present does
        // at any time. The mouse that went is let go and the picker offers the mice; the mouse chosen opens.
        QVERIFY(Platform::killProcess(Platform::findProcessId("Tessaly")));
        WAIT_VERIFY(!dialog->property("mUpdating").toBool());
        WAIT_VERIFY(!contextObject("g_deviceCtl")->property("online").toBool());
        WAIT_VERIFY(isShown(m_window, "HSelectEquipment"));
        QCOMPARE(m_log->count("open device!!!"), opens);
        switchTo(DeviceIds::kFarrant, "FARRANT");
        WAIT_COMPARE(m_log->count("open device!!!"), opens + 1);
        WAIT_VERIFY(contextObject("g_deviceCtl")->property("online").toBool());
        WAIT_VERIFY(!busy());
    }

    // The mouse's own firmware version, read from it, against the server's, compared as numbers where the texts
    // sort the other way round: only a newer one is offered, by name.
    void mouseVersionComparesAsNumbers_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("offer");
        QTest::newRow("9 offered 10") << 9 << "10" << true;
        QTest::newRow("10 offered 9") << 10 << "9" << false;
        QTest::newRow("256 offered 1000") << 256 << "1000" << true;
        QTest::newRow("1000 offered 256") << 1000 << "256" << false;
    }

    void mouseVersionComparesAsNumbers()
    {
        QFETCH(int, device);
        QFETCH(QString, offered);
        QFETCH(bool, offer);
        if (deviceName().toUpper() != QLatin1String("FARRANT"))
            switchTo(DeviceIds::kFarrant, "FARRANT");
        // The open's own reads are done (among them the check of the firmware's minimum, which a version below it
        // answers with the mouse's own request for an update).
        WAIT_COMPARE(HWork::pendingCount(), 0);
        QObject* image = contextObject("g_image");
        auto* mouse = static_cast<SimRegisterMouse*>(simulatedEmulator(DeviceIds::kFarrant));
        const int own = image->property("deviceVersion").toString().toInt();
        QVERIFY(own > 0);
        const auto restore = qScopeGuard([mouse, own] { mouse->setFirmwareVersion(quint8(own >> 8), quint8(own)); });
        mouse->setFirmwareVersion(quint8(device >> 8), quint8(device & 0xFF));
        // The window reads the version again, as after an open.
        QVERIFY(QMetaObject::invokeMethod(KDeviceController::instance(), "sig_readDeviceVersion"));
        WAIT_COMPARE(image->property("deviceVersion").toString(), QString::number(device));
        m_server->scriptSequence(kVersion, {versionReply(offered, "http://127.0.0.1:1/farrant.bin")});
        showSupportPage();
        clickItem(m_window, onSupportPage("checkFirmware"));
        WAIT_COMPARE(openPopups(), QStringList{offer ? "HFirmwareUpdate_new" : "HCheckFirmware_new"});
        if (offer)
            QCOMPARE(findOfType(m_window, "HFirmwareUpdate_new")->property("mNewVersion").toString(), offered);
        WAIT_VERIFY(!busy());
    }

    // Without a device, "Firmware restoration" asks for the model first: "Upgrade" sends nothing without one.
    void restorationNeedsAModel()
    {
        // The mice go, the one shown first: the picker opens for the two left, and closes when they go too.
        const quint16 shown = DeviceIds::kFarrant;
        QCOMPARE(deviceName().toUpper(), QString("FARRANT"));
        simulatedEmulator(shown)->unplug();
        for (const quint16 pid : simulatedProductIds()) {
            if (pid != shown)
                simulatedEmulator(pid)->unplug();
        }
        WAIT_VERIFY(item("equipmentTesting")->isVisible());
        clickItem(m_window, findItem(item("equipmentTesting"), "firmwareRestoration"));
        WAIT_VERIFY(restore() && restore()->property("visible").toBool());
        QVERIFY(inRestore("modelChoice")->isVisible());
        QVERIFY(!inRestore("currentVersion")->isVisible());
        QCOMPARE(restore()->property("mTarget").toString(), QString());

        clickItem(m_window, inRestore("upgrade"));
        WAIT_COMPARE(restore()->property("mFailure").toString(), QString("Please choose the model to restore first"));
        QVERIFY(!restore()->property("mUpdating").toBool());
        QVERIFY(inRestore("failure")->isVisible());

        // The models the firmware updater flashes, each with its picture where the picture table has one (under
        // its own name or the one the window knows the model by).
        const QStringList models = restore()->property("mModels").toStringList();
        QCOMPARE(models, FlashableModels::restorable());
        QCOMPARE(inRestore("modelChoice")->property("count").toInt(), models.size());
        const QVariantMap pictures = qobject_cast<UIManager*>(contextObject("g_uiManager"))->mouseMap();
        const QList<QPair<QString, QString>> pictured{{"FARRANT", "FARRANT"}, {"QUENBY_8A", "ZEPHRA"},
                                                       {"JARROW_NORDIC", "JARROW"}, {"NESBIT", ""}};
        for (const auto& model : pictured) {
            QVERIFY(QMetaObject::invokeMethod(restore(), "chooseModel", Q_ARG(QVariant, model.first)));
            QCOMPARE(restore()->property("mImg").toString(), pictures.value(model.second).toString());
        }
        QVERIFY(QMetaObject::invokeMethod(restore(), "chooseModel", Q_ARG(QVariant, QString("FARRANT"))));
        QCOMPARE(restore()->property("mTarget").toString(), QString("FARRANT"));
        QCOMPARE(inRestore("modelChoice")->property("currentText").toString(), QString("FARRANT"));
        QCOMPARE(restore()->property("mFailure").toString(), QString());
        QVERIFY(inRestore("upgrade")->isEnabled());
    }
};

QTEST_MAIN(TestFirmwarePages)
#include "tst_firmwarepages.moc"
