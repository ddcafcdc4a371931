#include "common/DeviceIds.h"
#include "devices/SimulatedModels.h"
#include "sim/mouse/register/SimRegisterMouse.h"
#include "sim/mouse/register/SimRegisterTables.h"

#include "LogCapture.h"
#include "SimBusFixture.h"
#include "TestWait.h"
#include "WindowTestSupport.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace WindowTestSupport;

namespace {

// The raw reading the second mouse answers to the battery query, and the level it stands for.
constexpr quint32 kSecondReading = 700;
const QString kSecondLevel = QStringLiteral("99%");

} // namespace

// The title bar's battery gauge in the real window with two wireless mice connected, each behind its receiver and
// reporting its own level, switched with the program's own device picker: the gauge shows the level of the mouse
// shown, never the other's, and "--" for a mouse that has not reported.
class TestBatteryGauge : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SimBusFixture> m_bus;
    std::unique_ptr<SimRegisterMouse> m_first;
    std::unique_ptr<SimRegisterMouse> m_second;
    std::unique_ptr<LogCapture> m_log;
    QQuickWindow* m_window = nullptr;

    QQuickItem* item(const QString& name) const { return findItem(m_window, name); }
    QString gauge() const { return item("batteryLevel")->property("text").toString(); }

    // Switches to a plugged mouse and waits until the window shows its gauge.
    void choose(quint16 pid)
    {
        switchDevice(m_window, pid);
        if (QTest::currentTestFailed())
            return;
        WAIT_VERIFY(item("batteryLevel")->isVisible());
    }

    // The mouse's status report as it sends it on its own, with its battery level.
    static void report(SimRegisterMouse* mouse, int level)
    {
        mouse->pushStatusReport(mouse->gameMode(), 0, quint8(level));
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_bus = std::make_unique<SimBusFixture>();
        // The first reports its level on its own, the second when it is opened.
        m_first = std::make_unique<SimRegisterMouse>(DeviceIds::kJarrowNordicWireless, SimRegister::kAddressReceiver);
        m_second = std::make_unique<SimRegisterMouse>(DeviceIds::kBalsomWireless, SimRegister::kAddressReceiver);
        QVERIFY(m_first->plug(m_bus->bus()));
        QVERIFY(m_second->plug(m_bus->bus()));
        useSimulatedModels({DeviceIds::kJarrowNordicWireless, DeviceIds::kBalsomWireless});
        m_log = std::make_unique<LogCapture>();
        m_window = startMainWindow();
        QVERIFY(m_window);
    }

    void cleanupTestCase()
    {
        m_window = nullptr;
        const QStringList faults = m_log ? stopProgram(*m_log) : QStringList();
        m_log.reset();
        m_first.reset();
        m_second.reset();
        m_bus.reset();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void cleanup() { QVERIFY2(qmlFaults(*m_log).isEmpty(), qPrintable(qmlFaults(*m_log).join('\n'))); }

    // Each mouse's level stays its own through switches both ways (the gauge once kept showing the level of the
    // mouse shown before, and took the reports of every mouse ever opened).
    void levelOfTheMouseShown()
    {
        const quint16 first = DeviceIds::kJarrowNordicWireless;
        const quint16 second = DeviceIds::kBalsomWireless;
        m_second->setBatteryReading(0);
        choose(first);
        QCOMPARE(gauge(), QString("--"));
        report(m_first.get(), 80);
        WAIT_COMPARE(gauge(), QString("80%"));

        // The other mouse has not reported: no level, not the first one's.
        choose(second);
        QCOMPARE(gauge(), QString("--"));

        // Back to the first: its own level as it last reported it, then what it reports now.
        choose(first);
        QCOMPARE(gauge(), QString("80%"));
        report(m_first.get(), 75);
        WAIT_COMPARE(gauge(), QString("75%"));

        // The second reports when it is opened; the first's level waits for it to be shown again.
        m_second->setBatteryReading(kSecondReading);
        choose(second);
        WAIT_COMPARE(gauge(), kSecondLevel);
        choose(first);
        QCOMPARE(gauge(), QString("75%"));
        choose(second);
        WAIT_COMPARE(gauge(), kSecondLevel);
    }

    // A mouse unplugged and plugged again (charged meanwhile, perhaps) has no level until it reports again; the
    // mouse shown keeps its own.
    void levelForgottenWhenUnplugged()
    {
        const quint16 first = DeviceIds::kJarrowNordicWireless;
        const quint16 second = DeviceIds::kBalsomWireless;
        choose(first);
        report(m_first.get(), 60);
        WAIT_COMPARE(gauge(), QString("60%"));
        m_second->setBatteryReading(kSecondReading);
        choose(second);
        WAIT_COMPARE(gauge(), kSecondLevel);

        m_first->unplug();
        WAIT_VERIFY(!item("changeEquipment")->isVisible());
        QCOMPARE(gauge(), kSecondLevel);
        QVERIFY(m_first->plug(m_bus->bus()));
        choose(first);
        QCOMPARE(gauge(), QString("--"));
        report(m_first.get(), 90);
        WAIT_COMPARE(gauge(), QString("90%"));
    }
};

QTEST_MAIN(TestBatteryGauge)
#include "tst_batterygauge.moc"
