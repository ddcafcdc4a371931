#include "CoreTestDevice.h"
#include "hid/DeviceResultWait.h"
#include "hid/HDeviceManager.h"
#include "hid/HWork.h"
#include "TestWait.h"

#include <QSemaphore>
#include <QTimer>
#include <QtTest>

// The bounded wait of the GUI thread for a device result: it ends with the result, after its time-out, or as
// soon as the device is unplugged or deleted, and a completion that comes later does no harm.
class TestDeviceResultWait : public QObject
{
    Q_OBJECT

private:
    HDeviceManager* registry() { return HDeviceManager::instance(); }

    CoreTestDevice* plug()
    {
        registry()->createDevice(1);
        return static_cast<CoreTestDevice*>(registry()->getDevice(1));
    }

private slots:
    void initTestCase()
    {
        registry()->setFactory([](int pid) { return new CoreTestDevice(pid); });
    }

    void cleanup()
    {
        WAIT_COMPARE(HWork::pendingCount(), 0);
        if (KBaseDevice* device = registry()->getDevice(1))
            device->setRemoved(true);
        registry()->slot_destoryDevice();
        WAIT_COMPARE(CoreTestDevice::liveCount(), 0);
    }

    void endsWithTheResult()
    {
        CoreTestDevice* device = plug();
        HWork work;
        int result = 0;
        DeviceResultWait wait(device);
        work.run([] { return 7; }, [&, done = wait.finisher()](int value) {
            result = value;
            done();
        });
        QVERIFY(wait.wait());
        QCOMPARE(result, 7);
    }

    // Without a device there is nothing to wait for: the wait returns before its event loop would run once.
    void endsWithoutADeviceAtAll()
    {
        DeviceResultWait wait(nullptr);
        QObject context;
        bool loopRan = false;
        QTimer::singleShot(0, &context, [&loopRan] { loopRan = true; });
        QVERIFY(!wait.wait());
        QVERIFY2(!loopRan, "the wait ran an event loop");
        WAIT_VERIFY(loopRan);
    }

    // Unplugged or silent: the wait gives up, and the late result reaches a finisher that is gone.
    void endsWhenTheDeviceCannotAnswer_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("unplugged") << "removed";
        QTest::newRow("time-out") << "silent";
    }

    // The result is held back until the wait has ended, or until the test's bound: a wait that ended only because
    // the result came reports it, and fails the check. Unplugged, the wait's own time-out is an hour away, so only
    // the removal can end it.
    void endsWhenTheDeviceCannotAnswer()
    {
        QFETCH(QString, how);
        const bool removed = how == QLatin1String("removed");
        CoreTestDevice* device = plug();
        QSemaphore release;
        QObject context;
        HWork work;
        int late = 0;
        bool ended = true;
        bool removedWhenEnded = false;
        {
            DeviceResultWait wait(device, removed ? 3600 * 1000 : 150);
            work.run([&release] {
                release.acquire();
                return 1;
            }, [&late, done = wait.finisher()](int value) {
                late = value;
                done();
            });
            if (removed)
                QTimer::singleShot(30, device, [device] { device->setRemoved(true); });
            QTimer::singleShot(TestWait::kBoundMs, &context, [&release] { release.release(); });
            ended = wait.wait();
            removedWhenEnded = device->isRemoved();
        }
        const int lateWhenEnded = late;
        release.release();
        QVERIFY2(!ended, "the wait lasted until the result came");
        QCOMPARE(removedWhenEnded, removed);
        QCOMPARE(lateWhenEnded, 0);
        WAIT_COMPARE(late, 1);
    }
};

QTEST_MAIN(TestDeviceResultWait)
#include "tst_deviceresultwait.moc"
