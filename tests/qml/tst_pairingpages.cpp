#include "app/KAppManager.h"
#include "common/DeviceIds.h"
#include "devices/SimulatedModels.h"
#include "hid/FPairing.h"
#include "hid/FPairingFarrant.h"
#include "platform/sys/PlatformTime.h"
#include "sim/SimulationSetup.h"
#include "sim/mouse/register/SimRegisterMouse.h"
#include "sim/receiver/SimReceiver.h"

#include "LogCapture.h"
#include "TestWait.h"
#include "WindowTestSupport.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace WindowTestSupport;

namespace {

int countOf(const QStringList& list, const QString& prefix)
{
    int count = 0;
    for (const QString& entry : list)
        count += entry.startsWith(prefix) ? 1 : 0;
    return count;
}

} // namespace

// Pairing a wireless mouse as the user meets it: from the support page's "Pair the receiver", or after a setting
// the mouse did not take, through "Wake up the mouse" and "Wake up failed". "Pair" pairs the simulated receiver
// (CORVANE_SIMULATE=RECEIVER, configured there to pair on the fourth poll) through success, failure, time-out and
// a stop.
class TestPairingPages : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LogCapture> m_log;
    QQuickWindow* m_window = nullptr;
    SimReceiver* m_receiver = nullptr;
    SimRegisterMouse* m_mouse = nullptr;

    QQuickItem* item(const QString& name) const { return findItem(m_window, name); }
    QQuickItem* panel() const { return qobject_cast<QQuickItem*>(findOfType(m_window, "FPairingInterface_new")); }
    // The pairing object of the panel.
    FPairing* pairing() const { return qobject_cast<FPairing*>(findOfType(panel(), "FPairing")); }

    // The way to the panel from the support page.
    void openPanelAsTheUserDoes()
    {
        showPage(m_window, 8);
        QQuickItem* entry = findItem(findItem(m_window, "page8"), "pairDevice");
        QVERIFY(entry);
        WAIT_VERIFY(entry->isVisible());
        waitForLayout(m_window);
        clickItem(m_window, entry);
        WAIT_VERIFY(panel() && panel()->isVisible());
        WAIT_COMPARE(openPopups(m_window), QStringList());
    }

    // The other way: a setting the mouse does not take (it sleeps), the advice to wake it, "Wake up failed".
    void wakeUpFails()
    {
        showPage(m_window, 3);
        QQuickItem* page = findItem(m_window, "pageParameter");
        const int report = contextObject("g_reportModel")->property("currentReport").toInt() == 1 ? 2 : 1;
        QQuickItem* choice = findItem(page, "report" + QString::number(report));
        QVERIFY(choice);
        waitForLayout(m_window);
        // Asleep for as long as the setting is tried, then awake again.
        m_mouse->failWrites(100);
        clickItem(m_window, choice);
        WAIT_COMPARE(openPopups(m_window), QStringList{"FAwakenMosue"});
        m_mouse->failWrites(0);
        clickItem(m_window, item("awakenFailed"));
        WAIT_COMPARE(openPopups(m_window), QStringList{"FAwakenFail"});
    }

    // The pairing has ended and nothing of it runs on.
    bool pairingStopped() const
    {
        FPairing* run = pairing();
        return run && !run->thread();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The receiver pairs on its fourth poll (as the README's run), an option no emulator takes is ignored.
        qputenv("CORVANE_SIMULATE", "ABBERLY_WIRELESS, RECEIVER:pair=3:colour=red");
        QVERIFY(setupSimulationFromEnvironment());
        QCOMPARE(simulatedProductIds(), (QList<quint16>{DeviceIds::kAbberlyWireless, DeviceIds::kReceiver}));
        // The setup plugs a receiver for this id.
        m_receiver = static_cast<SimReceiver*>(simulatedEmulator(DeviceIds::kReceiver));
        QVERIFY(m_receiver && m_receiver->isPlugged());
        m_mouse = static_cast<SimRegisterMouse*>(simulatedEmulator(DeviceIds::kAbberlyWireless));
        QVERIFY(m_mouse);
        useSimulatedModels(simulatedProductIds());
        m_log = std::make_unique<LogCapture>();
        m_window = startMainWindow();
        QVERIFY(m_window);
        WAIT_VERIFY(item("pageArea")->isVisible());
        WAIT_COMPARE(contextObject("g_image")->property("deviceName").toString().toUpper(),
                     QString("ABBERLY_WIRELESS"));
    }

    void cleanupTestCase()
    {
        Platform::setSleepScale(0);
        m_window = nullptr;
        const QStringList faults = stopProgram(*m_log);
        m_log.reset();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void cleanup()
    {
        Platform::setSleepScale(0);
        if (m_window && panel())
            panel()->setVisible(false);
        closePopups(m_window);
        QVERIFY2(qmlFaults(*m_log).isEmpty(), qPrintable(qmlFaults(*m_log).join('\n')));
    }

    // The title bar's battery gauge of the wireless mouse: the simulated mouse gives no reading, and the gauge says
    // it has no level rather than showing an empty battery; a level reported is shown as it is.
    void batteryGaugeWithoutAReading()
    {
        QObject* battery = contextObject("f_battreyModel");
        QCOMPARE(battery->property("battreyData").toInt(), -1);
        QQuickItem* level = item("batteryLevel");
        QVERIFY(level && level->isVisible());
        QCOMPARE(level->property("text").toString(), QString("--"));
        QVERIFY(QMetaObject::invokeMethod(battery, "battreyChange", Q_ARG(int, 64)));
        WAIT_COMPARE(level->property("text").toString(), QString("64%"));
        QVERIFY(QMetaObject::invokeMethod(battery, "setBattreyData", Q_ARG(int, -1)));
        WAIT_COMPARE(level->property("text").toString(), QString("--"));
    }

    // A setting the sleeping mouse does not take asks to wake it; "Wake up failed" leads to the pairing panel, and
    // can be dismissed: its close button and Escape.
    void wakeUpFailedLeadsToPairing()
    {
        for (const QString& way : {QString("pair"), QString("close button"), QString("Escape")}) {
            wakeUpFails();
            if (way == "pair") {
                clickItem(m_window, item("pair"));
                WAIT_VERIFY(panel() && panel()->isVisible());
                WAIT_COMPARE(openPopups(m_window), QStringList());
                clickItem(m_window, item("pairClose"));
                WAIT_VERIFY(!panel()->isVisible());
            } else if (way == "Escape") {
                // Escape closes a popup of the window that has the keyboard.
                QVERIFY(activateWindow(m_window));
                QTest::keyClick(m_window, Qt::Key_Escape);
            } else {
                clickItem(m_window, item("awakenFailClose"));
            }
            WAIT_VERIFY2(openPopups(m_window).isEmpty(), qPrintable(way + ": " + openPopups(m_window).join(' ')));
        }
    }

    // The panel lies beside the navigation bar, which takes no input while it is open; "Close" and Escape close
    // it, and the bar is live again.
    void panelPlaceAndClose()
    {
        QQuickItem* bar = item("navigationBar");
        QVERIFY(bar);
        for (const bool escape : {false, true}) {
            openPanelAsTheUserDoes();
            waitForLayout(m_window);
            const qreal barRight = bar->mapToScene(QPointF(bar->width(), 0)).x();
            QVERIFY2(panel()->mapToScene(QPointF(0, 0)).x() >= barRight - 0.5,
                     qPrintable(QString("panel at %1, bar ends at %2")
                                    .arg(panel()->mapToScene(QPointF(0, 0)).x())
                                    .arg(barRight)));
            QVERIFY(!bar->isEnabled());
            if (escape) {
                // Escape closes the panel of the window that has the keyboard (another test's window on the shared
                // display may have taken it).
                QVERIFY(activateWindow(m_window));
                QTest::keyClick(m_window, Qt::Key_Escape);
            } else {
                clickItem(m_window, item("pairClose"));
            }
            WAIT_VERIFY(!panel()->isVisible());
            WAIT_VERIFY(bar->isEnabled());
        }
    }

    // The keyboard stays in the open panel: Tab never reaches the window's buttons behind it (the title bar's,
    // the user label's, the page's), so Space presses none of them.
    void keysStayInThePanel()
    {
        openPanelAsTheUserDoes();
        QVERIFY(activateWindow(m_window));
        QStringList reached;
        for (int i = 0; i < 20; ++i) {
            QTest::keyClick(m_window, Qt::Key_Tab);
            QQuickItem* focus = m_window->activeFocusItem();
            if (focus && focus != m_window->contentItem() && focus != panel() && !panel()->isAncestorOf(focus))
                reached << QString::fromLatin1(focus->metaObject()->className()) + ":" + focus->objectName();
        }
        QVERIFY2(reached.isEmpty(), qPrintable(reached.join(", ")));
        QTest::keyClick(m_window, Qt::Key_Space);
        QTest::qWait(100);
        QCOMPARE(openPopups(m_window), QStringList());
        QVERIFY(m_window->isVisible());
        clickItem(m_window, item("pairClose"));
        WAIT_VERIFY(!panel()->isVisible());
    }

    // "Pair" pairs the plugged receiver: the success notice, the receiver out of pairing mode and paired.
    void pairingSucceeds()
    {
        openPanelAsTheUserDoes();
        const int enters = countOf(m_receiver->commands(), "enter");
        const int polls = countOf(m_receiver->commands(), "status");
        clickItem(m_window, item("pairStart"));
        WAIT_COMPARE(openPopups(m_window), QStringList{"FPairngSuccess_new"});
        QVERIFY(!panel()->isVisible());
        QVERIFY(m_receiver->isPaired());
        QCOMPARE(countOf(m_receiver->commands(), "enter"), enters + 1);
        // Three polls searching, the fourth paired: as CORVANE_SIMULATE configured the receiver.
        QCOMPARE(countOf(m_receiver->commands(), "status") - polls, 4);
        QVERIFY(!item("pairingFailed")->isVisible());
    }

    // A receiver that refuses to pair: the panel asks to repeat the steps and stays; nothing was paired.
    void pairingFails()
    {
        m_receiver->setRefusesPairing(true);
        openPanelAsTheUserDoes();
        clickItem(m_window, item("pairStart"));
        WAIT_VERIFY(item("pairingFailed")->isVisible());
        QVERIFY(!m_receiver->inPairingMode());
        QVERIFY(panel()->isVisible());
        QCOMPARE(openPopups(m_window), QStringList());
        QVERIFY(item("pairStart")->isEnabled());
        m_receiver->setRefusesPairing(false);
        clickItem(m_window, item("pairClose"));
        WAIT_VERIFY(!panel()->isVisible());
    }

    // A mouse that never shows up: the receiver's polls run out, the panel asks to repeat the steps, and the
    // receiver is taken out of pairing mode.
    void pairingTimesOut()
    {
        m_receiver->setPollsBeforePaired(SimReceiver::kNeverPaired);
        openPanelAsTheUserDoes();
        const int polls = countOf(m_receiver->commands(), "status");
        clickItem(m_window, item("pairStart"));
        WAIT_VERIFY(item("pairingFailed")->isVisible());
        QCOMPARE(countOf(m_receiver->commands(), "status") - polls, FPairingFarrant::kMaxPolls);
        QCOMPARE(m_receiver->commands().last(), QString("cancel"));
        QVERIFY(!m_receiver->inPairingMode());
        QVERIFY(panel()->isVisible());
        QCOMPARE(openPopups(m_window), QStringList());
    }

    // Closing the panel while the receiver still searches stops the pairing there: nothing is told afterwards.
    void closingStopsThePairing()
    {
        m_receiver->setPollsBeforePaired(SimReceiver::kNeverPaired);
        openPanelAsTheUserDoes();
        // Real pauses, shortened: the pairing still runs when the user closes the panel.
        Platform::setSleepScale(0.2);
        const int polls = countOf(m_receiver->commands(), "status");
        clickItem(m_window, item("pairStart"));
        WAIT_VERIFY(countOf(m_receiver->commands(), "status") > polls);
        QVERIFY(m_receiver->inPairingMode());
        clickItem(m_window, item("pairClose"));
        WAIT_VERIFY(!panel()->isVisible());
        WAIT_VERIFY(pairingStopped());
        QCOMPARE(m_receiver->commands().last(), QString("cancel"));
        QVERIFY(!m_receiver->inPairingMode());
        QVERIFY(countOf(m_receiver->commands(), "status") - polls < FPairingFarrant::kMaxPolls);
        QTest::qWait(200);
        QCOMPARE(openPopups(m_window), QStringList());
        QVERIFY(!item("pairingFailed")->isVisible());
    }
};

QTEST_MAIN(TestPairingPages)
#include "tst_pairingpages.moc"
