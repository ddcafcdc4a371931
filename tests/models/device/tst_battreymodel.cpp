/*
 * Tests FBattreyModel: battery levels arriving from device signals, levels kept per device, power
 * saving support read from the device's layout document, and switching power saving on the
 * simulated bus. BatteryBench connects a light model, whose logo item has four shortcut entries,
 * and a battery model to RecordingServices, which records events, warnings, loading starts and
 * open windows. Work on the device runs through HWork, so each asynchronous call is followed by
 * settle() before anything is checked. ScreenDeviceFixture supplies the device and a firmware
 * record that counts reads and writes and can refuse them.
 */
#include "CoreTestDevice.h"
#include "LogCapture.h"
#include "RecordingServices.h"
#include "ScreenDeviceFixture.h"
#include "ScreenTestDevice.h"

#include "hid/HDeviceManager.h"
#include "hid/HWork.h"
#include "models/device/FBattreyModel.h"
#include "models/device/KLightModel.h"
#include "models/device/KLightModelItem.h"
#include "TestWait.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <thread>

using namespace ScreenTestProtocol;

namespace {

// Waits until HWork has no pending work, then runs the event loop once so that queued results
// reach the models before the checks.
void settle()
{
    WAIT_COMPARE(HWork::pendingCount(), 0);
    QCoreApplication::processEvents();
}

// hasPowerSaving is added only when declared is true, and then holds offered; layout(false, false)
// yields only deviceName and deviceType.
QJsonObject layout(bool declared, bool offered)
{
    QJsonObject document{{"deviceName", "Edris"}, {"deviceType", 1}};
    if (declared)
        document.insert(QStringLiteral("hasPowerSaving"), offered);
    return document;
}

// Members are destroyed in reverse order, so services outlives the light and battery models it
// points to.
struct BatteryBench {
    RecordingServices services;
    KLightModel lights;
    KLightModelItem* logo;
    FBattreyModel battery;

    BatteryBench()
        : logo(new KLightModelItem(&lights))
    {
        // Index 3 is "none", the value switchingPowerSaving expects after power saving is switched
        // on.
        logo->setShortCutStrList({"preset 1", "preset 2", "preset 3", "none"});
        lights.setLogo(logo);
        lights.setWheel(new KLightModelItem(&lights));
        services.setLightModel(&lights);
        services.setBattreyModel(&battery);
    }
};

} // namespace

// The battery model against a small device with power saving on the simulated bus.
class TestBattreyModel : public QObject
{
    Q_OBJECT

private slots:
    // Levels 85, 0 and 100 are accepted and the two negative ones are dropped, so three changes
    // arrive and the last is 100.
    void levelsReportedByTheDevice()
    {
        ScreenDeviceFixture screen;
        QVERIFY(screen.device());
        FBattreyModel battery;
        QCOMPARE(battery.battreyData(), -1);
        connect(screen.device(), &KBaseDevice::sigBattrey, &battery, &FBattreyModel::battreyChange);
        QSignalSpy spy(&battery, &FBattreyModel::battreyDataChanged);

        // Reports come from the device's own threads; a negative one is no report.
        ScreenTestDevice* device = screen.device();
        // Emitting from another thread makes Qt's automatic connection deliver through the event
        // loop, which is why the count is awaited rather than compared at once.
        std::thread reader([device] {
            for (int level : {85, -1, 0, -7, 100})
                emit device->sigBattrey(level);
        });
        reader.join();
        WAIT_COMPARE(spy.count(), 3);
        QCOMPARE(battery.battreyData(), 100);

        // Direct calls follow the same rule: 0 is a level, while -1 leaves the shown 0 in place.
        battery.battreyChange(0);
        QCOMPARE(battery.battreyData(), 0);
        battery.battreyChange(-1);
        QCOMPARE(battery.battreyData(), 0);
    }

    // Levels are kept per device: a report of a device not shown changes nothing on screen, each device shows its
    // own when it is shown, and a device that went has none any more.
    void levelsKeptPerDevice()
    {
        // Device 1 is shown but has no level yet, so -1 is shown; device 2's level is stored
        // without being shown.
        FBattreyModel battery;
        battery.showDevice(1);
        battery.deviceLevel(2, 40);
        QCOMPARE(battery.battreyData(), -1);
        battery.deviceLevel(1, 70);
        QCOMPARE(battery.battreyData(), 70);
        battery.showDevice(2);
        QCOMPARE(battery.battreyData(), 40);
        // The change applies to the shown device 2, which shows 35 when it is shown again; device
        // 0 has no level and shows -1.
        battery.battreyChange(35);
        battery.showDevice(0);
        QCOMPARE(battery.battreyData(), -1);
        battery.showDevice(2);
        QCOMPARE(battery.battreyData(), 35);

        // Only device 1's level survives, so the shown device 2 drops to -1, and a later -1 report
        // for device 1 keeps its 70.
        battery.keepLevelsOf({1});
        QCOMPARE(battery.battreyData(), -1);
        battery.showDevice(1);
        QCOMPARE(battery.battreyData(), 70);
        battery.deviceLevel(1, -1);
        QCOMPARE(battery.battreyData(), 70);
        battery.showDevice(2);
        QCOMPARE(battery.battreyData(), -1);
    }

    // deviceState is written to the firmware first; the state is read only in the rows where the
    // layout offers power saving.
    void powerSavingSupportAndState_data()
    {
        QTest::addColumn<QJsonObject>("document");
        QTest::addColumn<bool>("deviceState");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("power");
        QTest::addColumn<int>("stateReads");
        QTest::newRow("offered, on") << layout(true, true) << true << true << true << 1;
        QTest::newRow("offered, off") << layout(true, true) << false << true << false << 1;
        QTest::newRow("not offered") << layout(true, false) << true << false << false << 0;
        QTest::newRow("not declared") << layout(false, false) << true << false << false << 0;
    }

    void powerSavingSupportAndState()
    {
        QFETCH(QJsonObject, document);
        QFETCH(bool, deviceState);
        QFETCH(bool, flag);
        QFETCH(bool, power);
        QFETCH(int, stateReads);
        ScreenDeviceFixture screen(document);
        QVERIFY(screen.device());
        QVERIFY(screen.device()->setPowerSaving(deviceState));
        BatteryBench bench;
        QSignalSpy flagSpy(&bench.battery, &FBattreyModel::powerFlagChanged);

        // powerFlagChanged is expected once in every row, including the rows where the flag ends
        // up false.
        bench.battery.slot_powerChange();
        settle();
        QCOMPARE(bench.battery.powerFlag(), flag);
        QCOMPARE(flagSpy.count(), 1);
        QCOMPARE(bench.battery.power(), power);
        QCOMPARE(screen.firmware().count(ReadPowerSaving), stateReads);
    }

    void emptyLayoutChangesNothing()
    {
        ScreenDeviceFixture screen(layout(true, true));
        QVERIFY(screen.device());
        BatteryBench bench;
        bench.battery.slot_powerChange();
        settle();
        QVERIFY(bench.battery.powerFlag());

        // A device without a layout document leaves the support as it was and reads nothing.
        screen.device()->setLayout(QJsonObject());
        QSignalSpy flagSpy(&bench.battery, &FBattreyModel::powerFlagChanged);
        bench.battery.slot_powerChange();
        settle();
        QVERIFY(bench.battery.powerFlag());
        QCOMPARE(flagSpy.count(), 0);
        // The single read comes from the first call; the call with the empty layout adds none.
        QCOMPARE(screen.firmware().count(ReadPowerSaving), 1);
    }

    void switchingPowerSaving()
    {
        ScreenDeviceFixture screen(layout(true, true));
        QVERIFY(screen.device());
        BatteryBench bench;
        LogCapture logs;

        // The current state needs no device write and keeps the window free.
        bench.battery.setPowerSaving(false);
        settle();
        QCOMPARE(screen.firmware().count(WritePowerSaving), 0);
        QCOMPARE(bench.services.loadingStarts, 0);
        QCOMPARE(bench.services.open(), 0);

        // Recorded events are cleared so that each step checks only its own output.
        bench.services.clear();
        bench.battery.setPowerSaving(true);
        settle();
        QVERIFY(screen.firmware().powerSaving());
        QVERIFY(bench.battery.power());
        QCOMPARE(bench.services.events.filter("device_saving/"), QStringList{"device_saving/power_saving/success"});
        QCOMPARE(bench.logo->shortCutModel(), 3);
        QCOMPARE(bench.services.open(), 0);

        bench.services.clear();
        // With the write refused, power stays on, powerChanged is not emitted, and the failure
        // shows up as one warning with value 1, a fail event and a log line.
        screen.firmware().refuse(WritePowerSaving);
        QSignalSpy spy(&bench.battery, &FBattreyModel::powerChanged);
        bench.battery.setPowerSaving(false);
        settle();
        QVERIFY(bench.battery.power());
        QVERIFY(screen.firmware().powerSaving());
        QCOMPARE(spy.count(), 0);
        QCOMPARE(bench.services.warnings, QList<int>{1});
        QCOMPARE(bench.services.events, QStringList{"device_saving/power_saving/fail"});
        QVERIFY(logs.contains(QStringLiteral("setPowerSaving error")));
        QCOMPARE(bench.services.open(), 0);
    }

    // A device that offers power saving in its layout but keeps the base class's operations.
    void deviceWithoutPowerSavingOperations()
    {
        // The manager is a singleton shared by all tests, so the factory is cleared again at the
        // end.
        HDeviceManager* registry = HDeviceManager::instance();
        registry->setFactory([](int pid) { return new CoreTestDevice(pid); });
        QVERIFY(registry->createDevice(0x6D10));
        qobject_cast<CoreTestDevice*>(registry->getDevice(0x6D10))->setLayout(layout(true, true));
        BatteryBench bench;
        bench.battery.slot_powerChange();
        settle();
        // The flag comes from the layout, but the device cannot switch, so power stays off and the
        // switch records a fail event.
        QVERIFY(bench.battery.powerFlag());
        QVERIFY(!bench.battery.power());
        bench.battery.setPowerSaving(true);
        settle();
        QVERIFY(!bench.battery.power());
        QCOMPARE(bench.services.events, QStringList{"device_saving/power_saving/fail"});

        // The test waits until no CoreTestDevice instance is left, so the next test starts without
        // it.
        registry->getDevice(0x6D10)->setRemoved(true);
        registry->removeDevice(0x6D10);
        WAIT_COMPARE(CoreTestDevice::liveCount(), 0);
        registry->setFactory({});
    }

    void withoutDeviceTheSwitchFails()
    {
        // Without any device, the switch fails with one warning and leaves no window open.
        BatteryBench bench;
        bench.battery.setPowerSaving(true);
        settle();
        QVERIFY(!bench.battery.power());
        QCOMPARE(bench.services.warnings, QList<int>{1});
        QCOMPARE(bench.services.open(), 0);
    }
};

// The moc include is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestBattreyModel)
#include "tst_battreymodel.moc"
