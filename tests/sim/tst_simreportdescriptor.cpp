// The report descriptors the emulators declare (as the uhid bridge hands them to the kernel): read back by the
// program's own descriptor reader, every interface of every family has the collections, usages, report lengths
// and ids the simulated bus gives it, and every report of an interface with several collections carries an id of
// its own kind (the kernel keeps one input queue per interface and tells the collections' reports apart by it).

#include "SimBusFixture.h"

#include "common/DeviceIds.h"
#include "platform/hid/ReportDescriptor.h"
#include "sim/bus/SimEmulator.h"
#include "sim/keyboard/SimQuenbyKeyboard.h"
#include "sim/mouse/featurereport/SimFeatureReportMouse.h"
#include "sim/mouse/featurereport/SimSupplierImageMouse.h"
#include "sim/mouse/register/SimRegisterMouse.h"
#include "sim/mouse/register/SimRegisterTables.h"
#include "sim/mouse/twocollection/SimTwoCollectionMouse.h"
#include "sim/mouse/twopage/SimTwoPageMouse.h"
#include "sim/receiver/SimReceiver.h"
#include "sim/uhid/SimReportDescriptor.h"

#include <QtTest>

#include <functional>
#include <memory>

using KHID::HidReportKind;

namespace {

struct Plugged {
    std::function<void(SimBus*)> plug;
    std::function<void()> unplug;
};

template <typename Emulator, typename... Args>
Plugged emulator(Args... args)
{
    auto held = std::make_shared<std::unique_ptr<Emulator>>();
    return {[held, args...](SimBus* bus) {
                held->reset(new Emulator(args...));
                QVERIFY((*held)->plug(bus));
            },
            [held] { held->reset(); }};
}

} // namespace

Q_DECLARE_METATYPE(Plugged)

class TestSimReportDescriptor : public QObject
{
    Q_OBJECT

private slots:
    void declaredDescriptorsReadBack_data()
    {
        QTest::addColumn<Plugged>("device");
        QTest::newRow("keyboard") << emulator<SimQuenbyKeyboard>(DeviceIds::kKeyboardWired);
        QTest::newRow("RGB keyboard") << emulator<SimQuenbyKeyboard>(DeviceIds::kRgbKeyboard);
        QTest::newRow("register mouse") << emulator<SimRegisterMouse>(DeviceIds::kAbberly, SimRegister::kAddressWired);
        QTest::newRow("register mouse through its receiver")
            << emulator<SimRegisterMouse>(DeviceIds::kAbberlyWireless, SimRegister::kAddressReceiver);
        QTest::newRow("receiver") << emulator<SimReceiver>(DeviceIds::kReceiver);
        QTest::newRow("two-collection mouse") << emulator<SimTwoCollectionMouse>(DeviceIds::kEdris);
        QTest::newRow("two-page mouse") << emulator<SimTwoPageMouse>(DeviceIds::kUlverd,
                                                                     SimTwoPageMouse::dialectOf(DeviceIds::kUlverd));
        QTest::newRow("two-page mouse, locked")
            << emulator<SimTwoPageMouse>(DeviceIds::kHarloHollis, SimTwoPageMouse::dialectOf(DeviceIds::kHarloHollis));
        QTest::newRow("feature-report mouse") << emulator<SimFeatureReportMouse>(DeviceIds::kDunmor);
        QTest::newRow("supplier image mouse") << emulator<SimSupplierImageMouse>(DeviceIds::kKinlochHollis);
    }

    void declaredDescriptorsReadBack()
    {
        QFETCH(Plugged, device);
        SimBusFixture bus;
        device.plug(bus.bus());
        const QList<int> ids = bus->deviceIds();
        QVERIFY(!ids.isEmpty());
        for (int id : ids) {
            const SimDevice declared = bus->deviceOf(id);
            const QByteArray bytes = SimReportDescriptor::of(declared);
            const KHID::ReportDescriptor read = KHID::ReportDescriptor::parse(bytes);
            QVERIFY2(read.isValid(), qPrintable(read.errorString() + QLatin1Char(' ') + bytes.toHex()));
            QCOMPARE(read.collections().size(), declared.collections.size());
            for (int c = 0; c < declared.collections.size(); ++c) {
                const SimCollection& own = declared.collections.at(c);
                const KHID::HidTopLevelCollection& got = read.collections().at(c);
                QCOMPARE(got.caps.usagePage, own.usagePage);
                QCOMPARE(got.caps.usage, own.usage);
                QCOMPARE(got.caps.inputReportByteLength, own.inputReportByteLength);
                QCOMPARE(got.caps.outputReportByteLength, own.outputReportByteLength);
                QCOMPARE(got.caps.featureReportByteLength, own.featureReportByteLength);
                QCOMPARE(got.featureValueCaps.isEmpty() ? 0 : int(got.featureValueCaps.first().reportId),
                         int(SimReportDescriptor::featureId(own)));
                // Every report the reader finds has the length the bus gives it.
                for (int kind = 0; kind < KHID::kHidReportKinds; ++kind) {
                    const QMap<quint8, quint16>& lengths = got.reportLengths.byId[kind];
                    for (auto it = lengths.cbegin(); it != lengths.cend(); ++it)
                        QCOMPARE(own.lengthOf(HidReportKind(kind), it.key()), it.value());
                }
            }
            // With several collections on one interface, a report of each kind is told apart by its id.
            if (declared.collections.size() > 1) {
                for (int kind = 0; kind < KHID::kHidReportKinds; ++kind) {
                    QList<quint8> seen;
                    for (const KHID::HidTopLevelCollection& c : read.collections()) {
                        for (quint8 reportId : c.reportLengths.byId[kind].keys()) {
                            QVERIFY2(!seen.contains(reportId),
                                     qPrintable(QStringLiteral("report %1 of kind %2 in two collections").arg(reportId).arg(kind)));
                            seen << reportId;
                        }
                    }
                }
            }
        }
        device.unplug();
    }
};

QTEST_GUILESS_MAIN(TestSimReportDescriptor)
#include "tst_simreportdescriptor.moc"
