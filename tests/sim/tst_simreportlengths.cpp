// Every family's emulator takes a report only at the length its collection gives that report id, as a device
// stalls a SET_REPORT or an output report of any other length: a driver that sends a wrong length fails on the
// simulated bus as it would on the hardware, instead of being padded into a report that looks right.

#include "SimBusFixture.h"

#include "common/DeviceIds.h"
#include "sim/firmware/SimCawdorMouse.h"
#include "sim/firmware/SimNordicMouse.h"
#include "sim/firmware/SimOakhamMouse.h"
#include "sim/keyboard/SimQuenbyKeyboard.h"
#include "sim/mouse/featurereport/SimFeatureReportMouse.h"
#include "sim/mouse/featurereport/SimSupplierImageMouse.h"
#include "sim/mouse/register/SimRegisterMouse.h"
#include "sim/mouse/twocollection/SimTwoCollectionMouse.h"
#include "sim/mouse/twopage/SimTwoPageMouse.h"
#include "sim/receiver/SimReceiver.h"

#include <QtTest>

#include <functional>
#include <memory>

using KHID::HidReportKind;

namespace {

// Plugs one family's emulator on the bus and keeps it alive.
using Plug = std::function<std::shared_ptr<void>(SimBus*)>;

template <typename Emulator, typename... Args>
std::shared_ptr<void> plugged(SimBus* bus, Args... args)
{
    auto emulator = std::make_shared<Emulator>(args...);
    emulator->plug(bus);
    return emulator;
}

} // namespace

Q_DECLARE_METATYPE(Plug)

class TestSimReportLengths : public QObject
{
    Q_OBJECT

private slots:
    void everyFamilyRefusesAWrongLength_data()
    {
        QTest::addColumn<Plug>("plug");
        QTest::newRow("keyboard") << Plug([](SimBus* bus) { return plugged<SimQuenbyKeyboard>(bus, DeviceIds::kKeyboardWired); });
        QTest::newRow("receiver") << Plug([](SimBus* bus) { return plugged<SimReceiver>(bus, DeviceIds::kReceiver); });
        QTest::newRow("register mouse") << Plug([](SimBus* bus) { return plugged<SimRegisterMouse>(bus); });
        QTest::newRow("two-page mouse") << Plug([](SimBus* bus) { return plugged<SimTwoPageMouse>(bus); });
        QTest::newRow("two-collection mouse") << Plug([](SimBus* bus) { return plugged<SimTwoCollectionMouse>(bus); });
        QTest::newRow("feature-report mouse") << Plug([](SimBus* bus) { return plugged<SimFeatureReportMouse>(bus); });
        QTest::newRow("supplier image mouse") << Plug([](SimBus* bus) { return plugged<SimSupplierImageMouse>(bus); });
        QTest::newRow("nordic application") << Plug([](SimBus* bus) {
            auto mouse = std::make_shared<SimNordicMouse>(bus, DeviceIds::kNesbit, DeviceIds::kNordicDfuNesbit,
                                                          QStringLiteral("ttyACM7"));
            mouse->plugApplication();
            return std::shared_ptr<void>(mouse);
        });
        QTest::newRow("cawdor application") << Plug([](SimBus* bus) {
            auto mouse = std::make_shared<SimCawdorMouse>(bus, DeviceIds::kYarrin, quint16(1));
            mouse->plugApplication();
            return std::shared_ptr<void>(mouse);
        });
        QTest::newRow("cawdor bootloader") << Plug([](SimBus* bus) {
            auto mouse = std::make_shared<SimCawdorMouse>(bus, DeviceIds::kYarrin, quint16(1));
            mouse->plugBootloader();
            return std::shared_ptr<void>(mouse);
        });
        QTest::newRow("oakham") << Plug([](SimBus* bus) {
            auto mouse = std::make_shared<SimOakhamMouse>(bus);
            mouse->plug(DeviceIds::kDunmor);
            return std::shared_ptr<void>(mouse);
        });
    }

    // For every collection of the family that takes output or feature reports, and every report id it has:
    // one byte more, and one byte less, fail as a stalled request without reaching the firmware; the report's
    // own length reaches it.
    void everyFamilyRefusesAWrongLength()
    {
        QFETCH(Plug, plug);
        SimBusFixture fixture;
        SimBus* bus = fixture.bus();
        const std::shared_ptr<void> emulator = plug(bus);
        QVERIFY(!bus->deviceIds().isEmpty());

        int checked = 0;
        for (int device : bus->deviceIds()) {
            for (const QString& path : bus->paths(device)) {
                if (!bus->isPlugged(device))
                    break;   // the zeros made the device restart as another one
                KHID::HidInterfaceInfo info;
                QVERIFY(bus->queryInterface(path, info));
                for (HidReportKind kind : {HidReportKind::Output, HidReportKind::Feature}) {
                    const quint16 largest = KHID::capsReportLength(info.caps, kind);
                    if (largest == 0)
                        continue;
                    // The ids the collection declares; else every id goes at its length: try the interface's.
                    QMap<quint8, quint16> reports = info.reportLengths.of(kind);
                    if (reports.isEmpty())
                        reports.insert(info.featureValueCaps.isEmpty() ? 0 : info.featureValueCaps.first().reportId,
                                       largest);
                    const KHID::HANDLE handle = bus->open(path, KHID::HidAccess::ReadWrite);
                    QVERIFY(handle != KHID::INVALID_HANDLE_VALUE);
                    for (auto it = reports.cbegin(); it != reports.cend(); ++it) {
                        const int length = it.value();
                        const auto send = [&](int count) {
                            QByteArray report(count, '\0');
                            report[0] = char(it.key());
                            const auto* data = reinterpret_cast<const quint8*>(report.constData());
                            quint32 written = 0;
                            return kind == HidReportKind::Output ? bus->write(handle, data, quint32(count), &written)
                                                                 : bus->setFeature(handle, data, quint32(count));
                        };
                        const QString where = QStringLiteral("%1 report %2 of %3").arg(int(kind)).arg(it.key()).arg(path);
                        const int before = bus->firmwareCalls(device);
                        for (int wrong : {length + 1, length - 1}) {
                            if (wrong < 2)
                                continue;
                            QVERIFY2(send(wrong).error() == EPIPE, qPrintable(where));
                            QVERIFY2(bus->firmwareCalls(device) == before, qPrintable(where));
                        }
                        // What the firmware makes of zeros is its own affair; a collection without firmware
                        // (a boot keyboard's LEDs) takes the report.
                        const KHID::HidStatus status = send(length);
                        QVERIFY2(bus->firmwareCalls(device) == before + 1 || status.ok(), qPrintable(where));
                        ++checked;
                    }
                    bus->close(handle);
                    if (!bus->isPlugged(device))
                        break;
                }
            }
        }
        QVERIFY(checked > 0);
    }
};

QTEST_GUILESS_MAIN(TestSimReportLengths)
#include "tst_simreportlengths.moc"
