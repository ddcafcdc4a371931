#include "common/DeviceIds.h"
#include "devices/SimulatedModels.h"
#include "devices/mouse/register/models/HDeviceAbberly_Wireless.h"
#include "hid/DeviceFactory.h"
#include "hid/HDeviceManager.h"
#include "hid/HWork.h"
#include "hid/KDeviceController.h"
#include "devices/mouse/register/KDeviceFarrant_Nordic.h"
#include "sim/mouse/register/SimRegisterMouse.h"
#include "sim/mouse/register/SimRegisterTables.h"

#include "common/ProgramFolders.h"
#include "models/device/KLightModel.h"
#include "models/device/KLightModelItem.h"
#include "models/keys/KKeyModel.h"
#include "models/keys/KKeyModelItem.h"
#include "profiles/HConfigView.h"
#include "profiles/KConfigFileController.h"

#include "LogCapture.h"
#include "SimBusFixture.h"
#include "TestWait.h"
#include "TipRecorder.h"
#include "WindowTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWaitCondition>
#include <QtTest>

#include <memory>

using namespace WindowTestSupport;

namespace {

// Holds calls of the slow mouse, before they reach the mouse (so no lock of the device layer is
// held meanwhile): a wireless mouse that takes its time to answer while the user goes on to another one.
class PowerGate
{
public:
    void hold()
    {
        QMutexLocker lock(&m_mutex);
        m_held = true;
    }
    void release()
    {
        QMutexLocker lock(&m_mutex);
        m_held = false;
        m_opened.wakeAll();
    }
    int waiting() const
    {
        QMutexLocker lock(&m_mutex);
        return m_waiting;
    }
    void pass()
    {
        QMutexLocker lock(&m_mutex);
        ++m_waiting;
        while (m_held)
            m_opened.wait(&m_mutex);
        --m_waiting;
    }

private:
    mutable QMutex m_mutex;
    QWaitCondition m_opened;
    bool m_held = false;
    int m_waiting = 0;
};

// The writes of settings, the power-saving reads, and the report-rate reads (the profile compare when the mouse
// is opened).
PowerGate g_gate;
PowerGate g_powerGate;
PowerGate g_readGate;
PowerGate g_screenGate;  // the screen brightness reads
PowerGate g_lightGate;   // the light brightness reads
PowerGate g_versionGate; // the firmware version reads

class SlowPowerMouse : public HDeviceAbberly_Wireless
{
public:
    int getReportRate() override
    {
        g_readGate.pass();
        return HDeviceAbberly_Wireless::getReportRate();
    }
    bool setReportRate(const int& rate) override
    {
        g_gate.pass();
        return HDeviceAbberly_Wireless::setReportRate(rate);
    }
    bool setKeyFunction(const KKey& key, const KKeyFunction& function, const QVariant& value2, QVariant value3,
                        QVariant value4) override
    {
        g_gate.pass();
        return HDeviceAbberly_Wireless::setKeyFunction(key, function, value2, value3, value4);
    }
    bool setLightBrightness(const int& brightness, int zone) override
    {
        g_gate.pass();
        return HDeviceAbberly_Wireless::setLightBrightness(brightness, zone);
    }
    bool setOLEDLightIntensity(const int& intensity) override
    {
        g_gate.pass();
        return HDeviceAbberly_Wireless::setOLEDLightIntensity(intensity);
    }
    bool setCurrentPicIndex(const int& index) override
    {
        g_gate.pass();
        return HDeviceAbberly_Wireless::setCurrentPicIndex(index);
    }
    int getLightBrightness(int zone) override
    {
        g_lightGate.pass();
        return HDeviceAbberly_Wireless::getLightBrightness(zone);
    }
    int getFwVersion() override
    {
        g_versionGate.pass();
        return HDeviceAbberly_Wireless::getFwVersion();
    }
    int getOLEDLightIntensity() override
    {
        g_screenGate.pass();
        return HDeviceAbberly_Wireless::getOLEDLightIntensity();
    }
    bool getPowerSaving() override
    {
        g_powerGate.pass();
        return HDeviceAbberly_Wireless::getPowerSaving();
    }
    bool setPowerSaving(bool on) override
    {
        g_gate.pass();
        return HDeviceAbberly_Wireless::setPowerSaving(on);
    }
};

void setPowerSaving(SimRegisterMouse* mouse, bool on)
{
    mouse->setRegister(SimRegister::kRegPicIndex + 3, on ? 1 : 0);
}

} // namespace

// Two wireless mice, switched with the program's own device picker while the one left is still answering: what
// it answers afterwards belongs to it, not to the page of the mouse shown now.
class TestSwitchMidRead : public QObject
{
    Q_OBJECT

private:
    static constexpr quint16 kSlow = DeviceIds::kAbberlyWireless;
    static constexpr quint16 kOther = DeviceIds::kIckworWireless;

    std::unique_ptr<SimBusFixture> m_bus;
    std::unique_ptr<SimRegisterMouse> m_slow;
    std::unique_ptr<SimRegisterMouse> m_other;
    std::unique_ptr<LogCapture> m_log;
    QQuickWindow* m_window = nullptr;

    QQuickItem* item(const QString& name) const { return findItem(m_window, name); }
    bool idle() const { return !isShown(m_window, "HLoadDialog_new"); }

    // Switches to a plugged mouse, keeping the mouse settings when the window asks.
    void choose(quint16 pid)
    {
        keepMouseSettingsIfAsked();
        switchDevice(m_window, pid);
    }

    QString profilePath() const
    {
        return ProgramFolders::profileRoot() + "/" + contextObject("g_image")->property("deviceName").toString() + "/"
               + contextObject("g_appModel")->property("configPath").toString();
    }
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static KKeyModelItem* keyItem(int key)
    {
        for (const QVariant& entry : AppServices::instance()->getKeyModel()->getKeyList()) {
            auto* item = qobject_cast<KKeyModelItem*>(entry.value<QObject*>());
            if (item && item->getKey() == key)
                return item;
        }
        return nullptr;
    }
    static int keyType(int key)
    {
        const KKeyModelItem* item = keyItem(key);
        return item ? item->getType() : -1;
    }
    // The codes the key editor holds for a key (what a save of the key section writes).
    static QList<int> keyCodes(int key)
    {
        const KKeyModelItem* item = keyItem(key);
        return item ? QList<int>{item->getValue1(), item->getValue2(), item->getValue3(), item->getValue4()}
                    : QList<int>();
    }

    // The slow mouse chosen in the picker while the other one is shown, its profile compare (a read of its report
    // rate) held on the pool: what the user does next queues behind that compare.
    void openSlowWithItsCompareHeld()
    {
        choose(kOther);
        g_readGate.hold();
        keepMouseSettingsIfAsked();
        QVERIFY(!isShown(m_window, "HSelectEquipment"));
        clickItem(m_window, item("changeEquipment"));
        WAIT_VERIFY(isShown(m_window, "HSelectEquipment"));
        QQuickItem* entry = nullptr;
        WAIT_VERIFY((entry = item("equipment_" + QString::number(kSlow))) != nullptr);
        clickItem(m_window, entry);
        WAIT_COMPARE(g_readGate.waiting(), 1);
        WAIT_COMPARE(openDevicePid(), int(kSlow));
    }

    // The question a mouse opened again may ask (it holds what its profile does not): its settings are kept.
    void keepMouseSettingsIfAsked()
    {
        QObject* question = findObject(m_window, "selectMouseConfig");
        if (!question || !question->property("visible").toBool())
            return;
        clickItem(m_window, findItem(question->property("contentItem").value<QQuickItem*>(), "retain"));
        WAIT_VERIFY(!question->property("visible").toBool() && idle());
    }

    // What the lighting page's power-saving switch shows.
    bool switchShowsOn() const
    {
        return item("powerSaveSwitch")->property("mImg").toString().contains("powerSaveBtn_Open");
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_bus = std::make_unique<SimBusFixture>();
        m_slow = std::make_unique<SimRegisterMouse>(kSlow, SimRegister::kAddressReceiver);
        m_other = std::make_unique<SimRegisterMouse>(kOther, SimRegister::kAddressReceiver);
        QVERIFY(m_slow->plug(m_bus->bus()));
        QVERIFY(m_other->plug(m_bus->bus()));
        useSimulatedModels({kSlow, kOther});
        HDeviceManager::instance()->setFactory([](int pid) -> KBaseDevice* {
            if (pid == kSlow)
                return new SlowPowerMouse;
            if (KBaseDevice* device = DeviceFactory::create(pid))
                return device;
            return DeviceFactory::createModel(pid);
        });
        m_log = std::make_unique<LogCapture>();
        m_window = startMainWindow();
        QVERIFY(m_window);
        QVERIFY(QMetaObject::invokeMethod(m_window, "updatewindow", Q_ARG(QVariant, 5)));
    }

    void cleanupTestCase()
    {
        g_gate.release();
        g_powerGate.release();
        g_readGate.release();
        g_screenGate.release();
        g_lightGate.release();
        g_versionGate.release();
        m_window = nullptr;
        const QStringList faults = m_log ? stopProgram(*m_log) : QStringList();
        m_log.reset();
        m_slow.reset();
        m_other.reset();
        m_bus.reset();
        HDeviceManager::instance()->setFactory({});
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void cleanup()
    {
        g_gate.release();
        g_powerGate.release();
        g_readGate.release();
        g_screenGate.release();
        g_lightGate.release();
        g_versionGate.release();
        QVERIFY2(qmlFaults(*m_log).isEmpty(), qPrintable(qmlFaults(*m_log).join('\n')));
    }

    // The slow mouse has power saving on, the other off. The slow one's answer (to the read when it is opened, or
    // to the user's switch on its page) comes back once the other one is shown: the other's page keeps showing
    // its own state (it once showed the slow mouse's), and each mouse shows its own when chosen again.
    void answerAfterTheSwitch_data()
    {
        QTest::addColumn<bool>("write");
        QTest::newRow("read when opened") << false;
        QTest::newRow("switched by the user") << true;
    }

    void answerAfterTheSwitch()
    {
        QFETCH(bool, write);
        QObject* battery = contextObject("f_battreyModel");
        setPowerSaving(m_slow.get(), !write);
        setPowerSaving(m_other.get(), false);
        choose(kOther);
        WAIT_VERIFY(!battery->property("power").toBool());

        if (write) {
            choose(kSlow);
            QVERIFY(QMetaObject::invokeMethod(m_window, "updatewindow", Q_ARG(QVariant, 5)));
            WAIT_VERIFY(item("powerSaveSwitch")->isVisible());
            WAIT_VERIFY(!switchShowsOn());
            g_gate.hold();
            clickItem(m_window, item("powerSaveSwitch"));
            WAIT_COMPARE(g_gate.waiting(), 1);
        } else {
            g_powerGate.hold();
            choose(kSlow);
            WAIT_COMPARE(g_powerGate.waiting(), 1);
        }

        choose(kOther);
        // Everything of the other mouse is done; only the slow mouse's answer is still to come.
        WAIT_COMPARE(HWork::pendingCount(), 1);
        QVERIFY(!battery->property("power").toBool());
        g_gate.release();
        g_powerGate.release();
        WAIT_COMPARE(HWork::pendingCount(), 0);
        QCoreApplication::processEvents();
        QVERIFY(!battery->property("power").toBool());
        QVERIFY(!switchShowsOn());
        QCOMPARE(openDevicePid(), int(kOther));
        // The slow mouse took the switch all the same.
        QVERIFY(m_slow->powerSaving());

        choose(kSlow);
        WAIT_VERIFY(battery->property("power").toBool() && switchShowsOn());
        choose(kOther);
        WAIT_VERIFY(!battery->property("power").toBool() && !switchShowsOn());
    }

    // The slow mouse's screen brightness, read when it is opened, answered once the user has gone back to the other
    // mouse: the other mouse's screen page keeps its own brightness, and the slow mouse shows its own when chosen
    // again.
    void screenReadAnsweredAfterTheSwitch()
    {
        QObject* screen = contextObject("f_oledModel");
        m_slow->setRegister(SimRegister::kRegOled, 70);
        m_other->setRegister(SimRegister::kRegOled, 30);
        choose(kSlow);
        choose(kOther);
        WAIT_COMPARE(screen->property("oledLight").toInt(), 30);

        g_screenGate.hold();
        choose(kSlow);
        WAIT_COMPARE(g_screenGate.waiting(), 1);
        choose(kOther);
        WAIT_COMPARE(HWork::pendingCount(), 1);
        WAIT_VERIFY(idle());
        QCOMPARE(screen->property("oledLight").toInt(), 30);
        g_screenGate.release();
        WAIT_COMPARE(HWork::pendingCount(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(screen->property("oledLight").toInt(), 30);
        QCOMPARE(openDevicePid(), int(kOther));

        choose(kSlow);
        WAIT_COMPARE(screen->property("oledLight").toInt(), 70);
    }

    // The firmware versions read when the slow mouse is opened are answered once the other mouse is shown: the
    // support page keeps the other mouse's version.
    void versionReadAnsweredAfterTheSwitch()
    {
        QObject* image = contextObject("g_image");
        m_slow->setFirmwareVersion(2, 7);
        m_other->setFirmwareVersion(1, 3);
        choose(kSlow);
        WAIT_COMPARE(HWork::pendingCount(), 0);
        QCoreApplication::processEvents();
        const QString slowVersion = image->property("deviceVersion").toString();
        choose(kOther);
        WAIT_COMPARE(HWork::pendingCount(), 0);
        QCoreApplication::processEvents();
        const QString otherVersion = image->property("deviceVersion").toString();
        QVERIFY(otherVersion != QLatin1String("1") && otherVersion != slowVersion);

        g_versionGate.hold();
        choose(kSlow);
        // The version shown and the firmware check's own read.
        WAIT_COMPARE(g_versionGate.waiting(), 2);
        choose(kOther);
        WAIT_COMPARE(HWork::pendingCount(), 2);
        WAIT_VERIFY(idle());
        QCOMPARE(image->property("deviceVersion").toString(), otherVersion);
        g_versionGate.release();
        WAIT_COMPARE(HWork::pendingCount(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(image->property("deviceVersion").toString(), otherVersion);

        choose(kSlow);
        WAIT_COMPARE(image->property("deviceVersion").toString(), slowVersion);
    }

    // A profile of the slow mouse that keeps its light's mode but not its speed and brightness, shown while the slow
    // mouse is current: the two are read from the mouse, which answers once the user has gone on to the other
    // mouse. The other mouse's light keeps its own brightness.
    void profileLightReadAnsweredAfterTheSwitch()
    {
        KLightModelItem* logo = AppServices::instance()->getLightModel()->logo();
        choose(kOther);
        WAIT_VERIFY(idle());
        const int otherBrightness = logo->brightness();
        choose(kSlow);
        WAIT_VERIFY(idle());
        keepMouseSettingsIfAsked();
        // A brightness the other mouse does not show (the mouse keeps it less one).
        m_slow->setRegister(SimRegister::kRegDpiIndex + 3, quint8(otherBrightness == 2 ? 2 : 1));
        QJsonObject profile = QJsonDocument::fromJson(contents(profilePath())).object();
        QJsonArray lights = profile.value("light").toArray();
        QVERIFY(!lights.isEmpty() && profile.contains("lightModel"));
        for (int i = 0; i < lights.size(); ++i) {
            QJsonObject entry = lights.at(i).toObject();
            entry.remove("brightness");
            lights[i] = entry;
        }
        profile.insert("light", lights);
        QTemporaryDir folder;
        const QString path = folder.filePath("no light brightness.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(profile).toJson());
        file.close();

        g_lightGate.hold();
        QVERIFY(AppServices::instance()->getConfigFileController()->getMouseType(path));
        WAIT_COMPARE(g_lightGate.waiting(), 1);
        choose(kOther);
        WAIT_COMPARE(HWork::pendingCount(), 1);
        WAIT_VERIFY(idle());
        QCOMPARE(logo->brightness(), otherBrightness);
        g_lightGate.release();
        g_versionGate.release();
        WAIT_COMPARE(HWork::pendingCount(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(logo->brightness(), otherBrightness);
        QCOMPARE(openDevicePid(), int(kOther));
    }

    // The slow mouse, left for the other one while its write is under way, lives on until the write is answered,
    // and its reader with it: a stage chosen meanwhile with the slow mouse's own button, or a battery read its
    // receiver asks for, is not the other mouse's, and starts nothing on the mouse left.
    void reportsOfTheMouseLeft()
    {
        QObject* dpi = contextObject("g_dpiModel");
        choose(kOther);
        WAIT_VERIFY(idle());
        const int otherStage = dpi->property("currentIndex").toInt();
        const int slowStage = otherStage == 1 ? 2 : 1;
        choose(kSlow);
        const QPointer<KBaseDevice> slow = KDeviceController::instance()->currentDevice();
        QVERIFY(slow);
        // A write of the screen's brightness, which no profile holds (the mouse opened again asks nothing).
        QObject* screen = contextObject("f_oledModel");
        int screenLight = 40;
        while (screenLight == screen->property("oledLight").toInt())
            ++screenLight;
        g_gate.hold();
        QVERIFY(QMetaObject::invokeMethod(screen, "setOledLight", Q_ARG(int, screenLight)));
        WAIT_COMPARE(g_gate.waiting(), 1);
        choose(kOther);
        WAIT_COMPARE(HWork::pendingCount(), 1);
        WAIT_VERIFY(idle());
        QVERIFY(slow && slow->isRemoved());
        QCOMPARE(dpi->property("currentIndex").toInt(), otherStage);

        // What the slow mouse's reader hands over, as it hands it over.
        auto* mouse = qobject_cast<KDeviceFarrant_Nordic*>(slow.data());
        QVERIFY(mouse);
        m_slow->setRegister(SimRegister::kRegDpiIndex, quint8(slowStage));
        const QByteArray report = m_slow->statusReport(quint8(m_slow->gameMode()), 0x4321, 60);
        mouse->onReaderData(QString::fromLatin1(report.constData(), report.size()));
        mouse->onReaderText(QStringLiteral("start getBatteryValue"));
        QCOMPARE(HWork::pendingCount(), 1);
        // A stage the mouse left announces itself.
        emit slow->sigcurrentCPI(slowStage);
        QCoreApplication::processEvents();
        QCOMPARE(dpi->property("currentIndex").toInt(), otherStage);

        g_gate.release();
        WAIT_COMPARE(HWork::pendingCount(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(dpi->property("currentIndex").toInt(), otherStage);
        QCOMPARE(openDevicePid(), int(kOther));
    }

    // A change made on the slow mouse's page whose write the mouse answers once the other mouse is shown: the slow
    // mouse takes it, and the other mouse's page and profile stay as they were (its report rate selector and key
    // once showed the slow mouse's change, and its profile kept it).
    void writeAnsweredAfterTheSwitch_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("report rate") << "report rate";
        QTest::newRow("key function") << "key function";
        QTest::newRow("light brightness") << "light brightness";
        QTest::newRow("screen brightness") << "screen brightness";
        QTest::newRow("screen display") << "screen display";
    }

    void writeAnsweredAfterTheSwitch()
    {
        QFETCH(QString, change);
        constexpr int kKey = 2;  // a key both mice have
        QObject* report = contextObject("g_reportModel");
        QObject* logo = contextObject("g_lightModel")->property("logo").value<QObject*>();
        QVERIFY(logo);
        QObject* screen = contextObject("f_oledModel");
        choose(kOther);
        const int otherRate = report->property("currentReport").toInt();
        const int otherKey = keyType(kKey);
        const int otherBrightness = logo->property("brightness").toInt();
        const int otherScreenLight = screen->property("oledLight").toInt();
        const int otherScreenMode = screen->property("oledMode").toInt();
        choose(kSlow);
        // Values that neither mouse shows now, so that one shown on the wrong page is seen.
        int rate = 0;
        while (rate == m_slow->reportRateChoice() || rate == otherRate)
            ++rate;
        int brightness = 1;
        while (brightness == logo->property("brightness").toInt() || brightness == otherBrightness)
            ++brightness;
        if (change == "key function")
            QVERIFY(keyType(kKey) != KFuncMouseBack && otherKey != KFuncMouseBack);
        const int slowBrightness = m_slow->lightBrightness();
        int screenLight = 40;
        while (screenLight == screen->property("oledLight").toInt() || screenLight == otherScreenLight)
            ++screenLight;
        int screenMode = 1;
        while (screenMode == screen->property("oledMode").toInt() || screenMode == otherScreenMode)
            ++screenMode;

        g_gate.hold();
        if (change == "report rate") {
            QVERIFY(QMetaObject::invokeMethod(m_window, "updatewindow", Q_ARG(QVariant, 3)));
            QQuickItem* choice = nullptr;
            WAIT_VERIFY((choice = findItem(findItem(m_window, "pageParameter"), "report" + QString::number(rate)))
                        && choice->isVisible());
            clickItem(m_window, choice);
        } else if (change == "key function") {
            bool asked = false;
            QVERIFY(QMetaObject::invokeMethod(contextObject("g_keyModel"), "setFunction", Q_RETURN_ARG(bool, asked),
                                              Q_ARG(int, kKey), Q_ARG(int, int(KFuncMouseBack))));
            QVERIFY(asked);
        } else if (change == "light brightness") {
            bool asked = false;
            QVERIFY(QMetaObject::invokeMethod(logo, "writeBrightness", Q_RETURN_ARG(bool, asked),
                                              Q_ARG(int, brightness), Q_ARG(int, 0), Q_ARG(bool, true)));
            QVERIFY(asked);
        } else if (change == "screen brightness") {
            QVERIFY(QMetaObject::invokeMethod(screen, "setOledLight", Q_ARG(int, screenLight)));
        } else {
            bool asked = false;
            QVERIFY(QMetaObject::invokeMethod(screen, "changeMode", Q_RETURN_ARG(bool, asked),
                                              Q_ARG(int, screenMode)));
            QVERIFY(asked);
        }
        WAIT_COMPARE(g_gate.waiting(), 1);

        choose(kOther);
        WAIT_COMPARE(HWork::pendingCount(), 1);
        WAIT_VERIFY(idle());
        const QByteArray profile = contents(profilePath());
        QVERIFY(!profile.isEmpty());
        const QList<int> otherCodes = keyCodes(kKey);
        QVERIFY(!otherCodes.isEmpty());
        g_gate.release();
        WAIT_COMPARE(HWork::pendingCount(), 0);
        WAIT_VERIFY(idle());
        QCoreApplication::processEvents();
        if (change == "report rate")
            WAIT_COMPARE(m_slow->reportRateChoice(), rate);
        else if (change == "key function")
            WAIT_COMPARE(m_slow->buttonFunction(kKey), SimMouseButton::buttons(SimMouseButton::Back));
        else if (change == "light brightness")
            WAIT_VERIFY(m_slow->lightBrightness() != slowBrightness);
        else if (change == "screen brightness")
            WAIT_COMPARE(m_slow->oledIntensity(), screenLight);
        else
            WAIT_COMPARE(m_slow->pictureIndex(), screenMode);
        QCOMPARE(report->property("currentReport").toInt(), otherRate);
        QCOMPARE(keyType(kKey), otherKey);
        QCOMPARE(keyCodes(kKey), otherCodes);
        QCOMPARE(logo->property("brightness").toInt(), otherBrightness);
        QCOMPARE(screen->property("oledLight").toInt(), otherScreenLight);
        QCOMPARE(screen->property("oledMode").toInt(), otherScreenMode);
        QCOMPARE(contents(profilePath()), profile);

        // The slow mouse, opened again, holds what its profile does not: the user is asked, and keeping the
        // mouse's settings puts the change into its own profile. (Its light is not compared: it stays as the
        // mouse took it until a profile is applied.) Its screen page shows what its screen took.
        choose(kSlow);
        if (change == "screen brightness") {
            WAIT_COMPARE(screen->property("oledLight").toInt(), screenLight);
        } else if (change == "screen display") {
            WAIT_COMPARE(screen->property("oledMode").toInt(), screenMode);
        } else if (change != "light brightness") {
            QObject* question = nullptr;
            WAIT_VERIFY((question = findObject(m_window, "selectMouseConfig")) && question->property("visible").toBool());
            QQuickItem* retain = findItem(question->property("contentItem").value<QQuickItem*>(), "retain");
            QVERIFY(retain);
            clickItem(m_window, retain);
            WAIT_VERIFY(!question->property("visible").toBool() && idle());
            if (change == "report rate")
                WAIT_COMPARE(report->property("currentReport").toInt(), rate);
            else
                WAIT_COMPARE(keyType(kKey), int(KFuncMouseBack));
        }
        QVERIFY(QMetaObject::invokeMethod(m_window, "updatewindow", Q_ARG(QVariant, 5)));
    }

    // A profile added while the mouse is still busy with what came before (the compare of its profile when it was
    // opened, on a mouse slow enough that the busy indicator has run out), and the mouse unplugged before the new
    // profile could be filled with its settings: the profile, which would hold none, is taken away again and the
    // user is told why (it once stayed listed, empty, without a word). The profile the mouse was set to stays as it
    // was.
    void profileAddedAsTheMouseGoes_data()
    {
        QTest::addColumn<bool>("otherLeft");
        QTest::newRow("no mouse left") << false;
        QTest::newRow("the other mouse opened instead") << true;
    }

    void profileAddedAsTheMouseGoes()
    {
        QFETCH(bool, otherLeft);
        openSlowWithItsCompareHeld();
        if (QTest::currentTestFailed())
            return;
        const QString folder =
            ProgramFolders::profileRoot() + "/" + contextObject("g_image")->property("deviceName").toString();
        const QString current = folder + "/" + contextObject("g_appModel")->property("configPath").toString();
        QVERIFY2(QFile::exists(current), qPrintable(current));
        QFile currentFile(current);
        QVERIFY(currentFile.open(QIODevice::ReadOnly));
        const QByteArray before = currentFile.readAll();
        currentFile.close();
        QFile::remove(folder + "/Added.json");

        // What the profile page's "add" does once its dialog is confirmed.
        TipRecorder tips;
        bool created = false;
        QVERIFY(QMetaObject::invokeMethod(contextObject("g_configFileController"), "createConfig",
                                          Q_RETURN_ARG(bool, created), Q_ARG(QString, folder),
                                          Q_ARG(QString, QStringLiteral("Added"))));
        QVERIFY(created);
        QVERIFY(QFile::exists(folder + "/Added.json"));

        if (!otherLeft)
            m_other->unplug();
        m_slow->unplug();
        if (otherLeft)
            WAIT_COMPARE(openDevicePid(), int(kOther));
        else
            WAIT_COMPARE(openDevicePid(), 0);
        g_readGate.release();
        QVERIFY(currentFile.open(QIODevice::ReadOnly));
        QCOMPARE(currentFile.readAll(), before);
        currentFile.close();
        if (otherLeft) {
            // Filled all the same, with the slow mouse's own factory settings, not the other's.
            WAIT_VERIFY(HWork::pendingCount() == 0 && idle());
            QJsonObject added = QJsonDocument::fromJson(contents(folder + "/Added.json")).object();
            QJsonObject factory =
                QJsonDocument::fromJson(contents(DeviceIds::factoryProfilePath(kSlow))).object();
            for (const char* stamp : {"createAt", "updateAt"}) {
                added.remove(stamp);
                factory.remove(stamp);
            }
            QVERIFY(!factory.isEmpty());
            QCOMPARE(added, factory);
        } else {
            QVERIFY2(tips.waitFor("The configuration Added could not be created: the device was disconnected"),
                     qPrintable(tips.shown().join(" | ")));
            QVERIFY(!QFile::exists(folder + "/Added.json"));
            QVERIFY(!QFile::exists(folder + "/Added.png"));
            QVERIFY(!qobject_cast<HConfigView*>(contextObject("h_configView"))->isFolderHaveSameFile("Added"));
            QVERIFY(m_other->plug(m_bus->bus()));
            WAIT_COMPARE(openDevicePid(), int(kOther));
        }
        QVERIFY(m_slow->plug(m_bus->bus()));
        WAIT_VERIFY(isShown(m_window, "HSelectEquipment") && idle());
        QFile::remove(folder + "/Added.json");
        QFile::remove(folder + "/Added.png");
    }

    // A save of the slow mouse's profile queued behind its held compare, and the slow mouse pulled, the other one
    // opening in its place before the save could run: the slow mouse's profile keeps what it held (the save
    // once read the other mouse and wrote its settings into the slow one's profile).
    void saveQueuedAsTheMouseGoes()
    {
        openSlowWithItsCompareHeld();
        if (QTest::currentTestFailed())
            return;
        const QString current = profilePath();
        const QByteArray before = contents(current);
        QVERIFY2(!before.isEmpty(), qPrintable(current));
        QVERIFY(QMetaObject::invokeMethod(contextObject("g_configFileController"), "saveMouseData",
                                          Q_ARG(QString, current), Q_ARG(bool, true)));
        m_slow->unplug();
        WAIT_COMPARE(openDevicePid(), int(kOther));
        g_readGate.release();
        WAIT_VERIFY(HWork::pendingCount() == 0 && idle());
        QCOMPARE(contents(current), before);
        QVERIFY(m_slow->plug(m_bus->bus()));
        WAIT_VERIFY(isShown(m_window, "HSelectEquipment") && idle());
    }
};

QTEST_MAIN(TestSwitchMidRead)
#include "tst_switchmidread.moc"
