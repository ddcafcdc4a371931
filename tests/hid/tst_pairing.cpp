#include "SimBusFixture.h"

#include "common/DeviceIds.h"
#include "hid/FPairing.h"
#include "hid/FPairingFarrant.h"
#include "hid/KDeviceController.h"
#include "hid/KDeviceWatcher.h"
#include "platform/sys/PlatformTime.h"
#include "sim/receiver/SimReceiver.h"
#include "TestWait.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QtTest>

namespace {

int countOf(const QStringList& list, const QString& prefix)
{
    int count = 0;
    for (const QString& entry : list)
        count += entry.startsWith(prefix) ? 1 : 0;
    return count;
}

// Waits for the pairing's one outcome and for its thread to end.
bool finished(FPairing& pairing, QSignalSpy& outcome)
{
    if (!outcome.wait(TestWait::kBoundMs) && outcome.isEmpty())
        return false;
    FPairingFarrant* thread = pairing.thread();
    return !thread || thread->wait(TestWait::kBoundMs);
}

// The receiver, noting at each status query and at the cancel how long the pairing had paused until then: the sum
// of the pauses asked of the platform's sleep, which tests record (and scale to nothing).
class TimedReceiver : public SimReceiver
{
public:
    using SimReceiver::SimReceiver;

    bool onOutput(const QByteArray& report) override
    {
        const QByteArray command = report.mid(1, 2);
        const bool status = command == QByteArray::fromHex("a700");
        const bool cancel = command == QByteArray::fromHex("a184");
        if (status || cancel) {
            qint64 paused = 0;
            for (const int ms : Platform::recordedSleeps())
                paused += ms;
            QMutexLocker lock(&m_marksMutex);
            (status ? m_polls : m_cancels) << paused;
        }
        return SimReceiver::onOutput(report);
    }

    // The time paused before each status query, and before each cancel.
    QList<qint64> polls() const
    {
        QMutexLocker lock(&m_marksMutex);
        return m_polls;
    }
    QList<qint64> cancels() const
    {
        QMutexLocker lock(&m_marksMutex);
        return m_cancels;
    }

private:
    mutable QMutex m_marksMutex;
    QList<qint64> m_polls;
    QList<qint64> m_cancels;
};

// What the receiver is given between two polls: 300 ms at the least.
constexpr qint64 kLeastPollPauseMs = 300;

} // namespace

// Receiver pairing against the simulated receiver: the commands it gets, the outcome, stopping and restarting.
class TestPairing : public QObject
{
    Q_OBJECT

private:
    // Starts a pairing with real (scaled) pauses against a receiver that never pairs, and waits until it
    // has polled polls times: it is then still running when the test steps in.
    bool startPolling(FPairing& pairing, int polls)
    {
        Platform::setSleepScale(0.01);
        m_receiver->setPollsBeforePaired(SimReceiver::kNeverPaired);
        pairing.pairingStart();
        return QTest::qWaitFor([&] { return countOf(m_receiver->commands(), "status") >= polls; }, TestWait::kBoundMs)
               && pairing.thread() != nullptr;
    }

    SimBusFixture* m_bus = nullptr;
    SimReceiver* m_receiver = nullptr;

private slots:
    void init()
    {
        m_bus = new SimBusFixture;
        m_receiver = new SimReceiver(DeviceIds::kReceiver);
        QVERIFY(m_receiver->plug(m_bus->bus()));
        KDeviceController::instance()->deviceWatcher()->setCurrentPid(DeviceIds::kReceiver);
        Platform::setSleepRecording(true);
        Platform::clearRecordedSleeps();
    }

    void cleanup()
    {
        Platform::setSleepScale(0);
        delete m_receiver;
        m_receiver = nullptr;
        delete m_bus;
        m_bus = nullptr;
        KDeviceController::instance()->deviceWatcher()->setCurrentPid(0);
    }

    void pairing_data()
    {
        QTest::addColumn<int>("pollsBeforePaired");
        QTest::addColumn<int>("refusedCommands");
        QTest::addColumn<bool>("paired");
        QTest::addColumn<int>("enters");
        QTest::addColumn<int>("statusQueries");

        QTest::newRow("paired on the first poll") << 0 << 0 << true << 1 << 1;
        QTest::newRow("paired after 7 polls") << 7 << 0 << true << 1 << 8;
        QTest::newRow("never paired") << SimReceiver::kNeverPaired << 0 << false << 1 << FPairingFarrant::kMaxPolls;
        QTest::newRow("enter refused a few times") << 2 << 3 << true << 4 << 3;
        QTest::newRow("enter never accepted") << 0 << FPairingFarrant::kCommandTries << false
                                              << FPairingFarrant::kCommandTries << 0;
    }

    void pairing()
    {
        QFETCH(int, pollsBeforePaired);
        QFETCH(int, refusedCommands);
        QFETCH(bool, paired);
        QFETCH(int, enters);
        QFETCH(int, statusQueries);

        m_receiver->setPollsBeforePaired(pollsBeforePaired);
        m_receiver->answerNext(FPairingFarrant::StatusError, refusedCommands);
        FPairing pairing;
        QSignalSpy outcome(&pairing, &FPairing::sigFinishState);
        pairing.pairingStart();
        QVERIFY(finished(pairing, outcome));
        QCoreApplication::processEvents();
        QCOMPARE(outcome.size(), 1);
        QCOMPARE(outcome.first().at(0).toBool(), paired);

        const QStringList commands = m_receiver->commands();
        QCOMPARE(countOf(commands, "enter"), enters);
        QCOMPARE(countOf(commands, "status"), statusQueries);
        QCOMPARE(m_receiver->isPaired(), paired);
        if (statusQueries > 0) {
            // One new key per pairing, in range.
            QCOMPARE(countOf(commands, "key "), 1);
            QVERIFY(m_receiver->lastKey() >= 1 && m_receiver->lastKey() <= 32768);
        }
        // A failed pairing leaves the receiver out of pairing mode.
        QCOMPARE(countOf(commands, "cancel"), paired ? 0 : 1);
        QVERIFY(!m_receiver->inPairingMode() || paired);
    }

    // The receiver has its whole pairing window, measured by the pauses the pairing asks for (not by counting
    // its polls): every poll at least 300 ms after the one before, and a pairing that finds nothing gives up no
    // sooner than 100 such pauses after its first poll.
    void pairingWindowIsMeasuredByThePauses_data()
    {
        QTest::addColumn<int>("pollsBeforePaired");
        QTest::addColumn<int>("polls");
        QTest::addColumn<bool>("paired");
        QTest::newRow("never paired") << SimReceiver::kNeverPaired << 100 << false;
        QTest::newRow("paired after 7 polls") << 7 << 8 << true;
    }

    void pairingWindowIsMeasuredByThePauses()
    {
        QFETCH(int, pollsBeforePaired);
        QFETCH(int, polls);
        QFETCH(bool, paired);
        m_receiver->unplug();
        TimedReceiver receiver(DeviceIds::kReceiver);
        QVERIFY(receiver.plug(m_bus->bus()));
        receiver.setPollsBeforePaired(pollsBeforePaired);

        FPairing pairing;
        QSignalSpy outcome(&pairing, &FPairing::sigFinishState);
        pairing.pairingStart();
        QVERIFY(finished(pairing, outcome));
        QCoreApplication::processEvents();
        QCOMPARE(outcome.size(), 1);
        QCOMPARE(outcome.first().at(0).toBool(), paired);

        const QList<qint64> marks = receiver.polls();
        QCOMPARE(marks.size(), polls);
        for (int i = 1; i < marks.size(); ++i) {
            QVERIFY2(marks.at(i) - marks.at(i - 1) >= kLeastPollPauseMs,
                     qPrintable(QString("poll %1 came %2 ms after the one before").arg(i + 1).arg(marks.at(i) - marks.at(i - 1))));
        }
        if (!paired) {
            // Given up only after the last poll had its pause too: the window is whole.
            QCOMPARE(receiver.cancels().size(), 1);
            const qint64 window = receiver.cancels().first() - marks.first();
            QVERIFY2(window >= polls * kLeastPollPauseMs,
                     qPrintable(QString("gave up %1 ms after the first poll").arg(window)));
        } else {
            QVERIFY(receiver.cancels().isEmpty());
        }
    }

    void keysAreInRange()
    {
        for (int i = 0; i < 2000; ++i) {
            const quint32 key = FPairingFarrant::newPairingKey();
            QVERIFY(key >= 1 && key <= 32768);
        }
        const QByteArray packet = FPairingFarrant::pairingKeyPacket(0x8001);
        QCOMPARE(packet.size(), FPairingFarrant::kPacketSize);
        QCOMPARE(packet.left(6), QByteArray::fromHex("a18f01800000"));
    }

    // Which receivers a pairing tries, by the device the window shows.
    void receiversByCurrentDevice_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<quint16>>("receivers");
        const QList<quint16> both{DeviceIds::kReceiver, DeviceIds::kReceiverNordic};
        QTest::newRow("keyboard") << int(DeviceIds::kKeyboardWired) << QList<quint16>{};
        QTest::newRow("wired mouse") << int(DeviceIds::kAbberly) << QList<quint16>{};
        QTest::newRow("nothing") << 0 << QList<quint16>{};
        QTest::newRow("receiver") << int(DeviceIds::kReceiverNordic)
                                  << QList<quint16>{DeviceIds::kReceiverNordic, DeviceIds::kReceiver};
        QTest::newRow("wireless mouse through the receiver")
            << int(DeviceIds::kAbberlyWireless) << both + QList<quint16>{DeviceIds::kAbberlyWireless};
        QTest::newRow("wireless mouse outside the receiver range") << int(DeviceIds::kYarrinWireless) << both;
    }

    void receiversByCurrentDevice()
    {
        QFETCH(int, current);
        QTEST(FPairing::receiversFor(current), "receivers");
    }

    // The window shows the wireless mouse, not its receiver: the plugged receiver pairs it.
    void wirelessMouseShownPairsThePluggedReceiver()
    {
        KDeviceController::instance()->deviceWatcher()->setCurrentPid(DeviceIds::kAbberlyWireless);
        m_receiver->setPollsBeforePaired(2);
        FPairing pairing;
        QSignalSpy outcome(&pairing, &FPairing::sigFinishState);
        pairing.pairingStart();
        QVERIFY(finished(pairing, outcome));
        QCoreApplication::processEvents();
        QCOMPARE(outcome.size(), 1);
        QCOMPARE(outcome.first().at(0).toBool(), true);
        QVERIFY(m_receiver->isPaired());
    }

    void notAReceiver()
    {
        KDeviceController::instance()->deviceWatcher()->setCurrentPid(DeviceIds::kKeyboardWired);
        FPairing pairing;
        QSignalSpy outcome(&pairing, &FPairing::sigFinishState);
        pairing.pairingStart();
        QCOMPARE(outcome.size(), 1);
        QCOMPARE(outcome.first().at(0).toBool(), false);
        QVERIFY(!pairing.thread());
        QVERIFY(m_receiver->commands().isEmpty());
    }

    void noReceiverPresent()
    {
        m_receiver->unplug();
        FPairing pairing;
        QSignalSpy outcome(&pairing, &FPairing::sigFinishState);
        pairing.pairingStart();
        QVERIFY(finished(pairing, outcome));
        QCoreApplication::processEvents();
        QCOMPARE(outcome.size(), 1);
        QCOMPARE(outcome.first().at(0).toBool(), false);
        // Six attempts, a second apart.
        QCOMPARE(Platform::recordedSleeps(), QVector<int>(FPairingFarrant::kOpenRetries, FPairingFarrant::kOpenRetryPauseMs).toList());
    }

    void receiverPulledMidPairing()
    {
        FPairing pairing;
        QSignalSpy outcome(&pairing, &FPairing::sigFinishState);
        QVERIFY(startPolling(pairing, 2));
        m_receiver->unplug();
        QVERIFY(finished(pairing, outcome));
        QCoreApplication::processEvents();
        QCOMPARE(outcome.size(), 1);
        QCOMPARE(outcome.first().at(0).toBool(), false);
        QVERIFY(countOf(m_receiver->commands(), "status") < FPairingFarrant::kMaxPolls);
    }

    void startTwice()
    {
        FPairing pairing;
        QSignalSpy outcome(&pairing, &FPairing::sigFinishState);
        QVERIFY(startPolling(pairing, 1));
        // The second start ends the first pairing (which reports nothing) before its own begins.
        pairing.pairingStart();
        QVERIFY(pairing.thread());
        // The second pairing's thread may already be talking to the receiver: the first one's cancel comes
        // before the second one's enter.
        WAIT_COMPARE(countOf(m_receiver->commands(), "enter"), 2);
        const QStringList sent = m_receiver->commands();
        const int firstCancel = sent.indexOf(QStringLiteral("cancel"));
        QVERIFY2(firstCancel >= 0 && firstCancel < sent.lastIndexOf(QStringLiteral("enter")),
                 qPrintable(sent.join(QLatin1Char(' '))));
        QVERIFY(finished(pairing, outcome));
        QTest::qWait(20);
        QCOMPARE(outcome.size(), 1);
        QCOMPARE(outcome.first().at(0).toBool(), false);
        QCOMPARE(countOf(m_receiver->commands(), "enter"), 2);
        QCOMPARE(countOf(m_receiver->commands(), "cancel"), 2);
    }

    void stopCancelsOnTheReceiver()
    {
        FPairing pairing;
        QSignalSpy outcome(&pairing, &FPairing::sigFinishState);
        QVERIFY(startPolling(pairing, 1));
        pairing.pairingStop();
        QVERIFY(!pairing.thread());
        QCoreApplication::processEvents();
        // A stopped pairing reports nothing and leaves the receiver out of pairing mode.
        QCOMPARE(outcome.size(), 0);
        QCOMPARE(m_receiver->commands().last(), QStringLiteral("cancel"));
        QVERIFY(!m_receiver->inPairingMode());
    }
};

QTEST_MAIN(TestPairing)
#include "tst_pairing.moc"
