#include "common/DeviceIds.h"
#include "devices/SimulatedModels.h"
#include "platform/sys/SystemMouseSettings.h"
#include "sim/mouse/register/SimRegisterMouse.h"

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

// A desktop that has both settings, kept here; the test changes them as another program would.
struct Desktop : Platform::SystemMouseSettings {
    int speed = 10;
    int lines = 3;
    bool offersPointerSpeed() const override { return true; }
    bool offersWheelLines() const override { return true; }
    bool readPointerSpeed(int* value) override { return *value = speed, true; }
    bool writePointerSpeed(int value) override { return speed = value, true; }
    bool readWheelLines(int* value) override { return *value = lines, true; }
    bool writeWheelLines(int value) override { return lines = value, true; }
};

} // namespace

// The parameter page on a desktop whose mouse settings another program changes while Corvane runs: each time
// the page is shown it shows the desktop's values of that moment.
class TestParameterPages : public QObject
{
    Q_OBJECT

private:
    Desktop m_desktop;
    std::unique_ptr<SimBusFixture> m_bus;
    std::unique_ptr<SimRegisterMouse> m_mouse;
    std::unique_ptr<LogCapture> m_log;
    QQuickWindow* m_window = nullptr;

    QQuickItem* itemIn(const QString& page, const QString& name) const
    {
        return findItem(findItem(m_window, page), name);
    }
    void showPage(const QString& name, int number)
    {
        QVERIFY(QMetaObject::invokeMethod(m_window, "updatewindow", Q_ARG(QVariant, number)));
        WAIT_VERIFY(findItem(m_window, name)->isVisible());
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Platform::setSystemMouseSettings(&m_desktop);
        m_bus = std::make_unique<SimBusFixture>();
        m_mouse = std::make_unique<SimRegisterMouse>(DeviceIds::kAbberly);
        QVERIFY(m_mouse->plug(m_bus->bus()));
        useSimulatedModels({DeviceIds::kAbberly});
        m_log = std::make_unique<LogCapture>();
        m_window = startMainWindow();
        QVERIFY(m_window);
        WAIT_VERIFY(contextObject("g_deviceCtl")->property("online").toBool());
    }

    void cleanupTestCase()
    {
        m_window = nullptr;
        const QStringList faults = m_log ? stopProgram(*m_log) : QStringList();
        m_log.reset();
        m_mouse.reset();
        m_bus.reset();
        Platform::setSystemMouseSettings(nullptr);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void showsTheDesktopEachTime()
    {
        showPage("pageParameter", 3);
        QQuickItem* dial = itemIn("pageParameter", "pointerSpeed");
        QQuickItem* lines = itemIn("pageParameter", "scrollLines");
        QVERIFY(dial && dial->isVisible() && lines && lines->isVisible());
        WAIT_COMPARE(dial->property("currentValue").toInt(), 10);
        WAIT_COMPARE(lines->property("mValue").toInt(), 3);

        // Another program changes both; the page shows them the next time it is shown.
        m_desktop.speed = 16;
        m_desktop.lines = 7;
        showPage("page2", 2);
        showPage("pageParameter", 3);
        WAIT_COMPARE(dial->property("currentValue").toInt(), 16);
        WAIT_COMPARE(lines->property("mValue").toInt(), 7);

        // A count typed on the page goes to the desktop, and the field follows the desktop again afterwards.
        QVERIFY(QMetaObject::invokeMethod(findItem(m_window, "pageParameter"), "writeScrollLine",
                                          Q_ARG(QVariant, 5)));
        QCOMPARE(m_desktop.lines, 5);
        m_desktop.lines = 9;
        showPage("page2", 2);
        showPage("pageParameter", 3);
        WAIT_COMPARE(lines->property("mValue").toInt(), 9);
        QVERIFY(!m_log->contains(QStringLiteral("[Error] get sensitivity failed")));
    }
};

QTEST_MAIN(TestParameterPages)
#include "tst_parameterpages.moc"
