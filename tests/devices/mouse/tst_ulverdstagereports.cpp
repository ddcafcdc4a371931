// The variant's stage reports: the DPI stage chosen with the mouse's own button, also while a write runs.

#include "TwoPageMouseFixture.h"

using namespace TwoPageMouseTesting;

class TestUlverdStageReports : public QObject, private TwoPageMouseFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void variantInterrupts();
    void reportDuringWrite();
};

// --- the variant's stage reports ----------------------------------------------------------------------------

void TestUlverdStageReports::variantInterrupts()
{
    auto* device = qobject_cast<HDeviceHarlo_Hollis*>(open(DeviceIds::kHarloHollis));
    QVERIFY(device);
    QSignalSpy stages(device, &KBaseDevice::sigcurrentCPI);
    QCOMPARE(device->currentDpi(), 800);   // stage 1 of the factory image
    QVERIFY(QTest::qWaitFor([this] { return m_bus->bus()->blockedReads() > 0; }, TestWait::kBoundMs));
    m_mouse->pushStageReport(0x0320, 2);   // bytes 4-6: 0x20, 0x03, 2
    QVERIFY(stages.wait(TestWait::kBoundMs));
    QCOMPARE(stages.first().first().toInt(), 2);
    QCOMPARE(device->currentDpi(), 800);
    QCOMPARE(device->getDpiIndex(), 2);

    // Short reports and stages outside 0..6 are ignored.
    device->onInterruptData(QString(6, QChar(2)));
    QString bad(16, QChar(0));
    bad[6] = QChar(7);
    device->onInterruptData(bad);
    QCOMPARE(device->getDpiIndex(), 2);
    QCOMPARE(stages.size(), 1);
}

void TestUlverdStageReports::reportDuringWrite()
{
    auto* device = qobject_cast<HDeviceHarlo_Hollis*>(open(DeviceIds::kHarloHollis));
    QVERIFY(device);
    // While page 1 is on the device, the mouse reports stage 4 and the GUI thread applies it.
    QString report(16, QChar(0));
    report[4] = QChar(0x20);
    report[5] = QChar(0x03);
    report[6] = QChar(4);
    m_mouse->setOnPageWrite([device, report](int page) {
        if (page == 1)
            QMetaObject::invokeMethod(device, [device, report] { device->onInterruptData(report); },
                                      Qt::BlockingQueuedConnection);
    });
    QFuture<bool> write = QtConcurrent::run([device] { return device->setReportRate(2); });
    QVERIFY(QTest::qWaitFor([&write] { return write.isFinished(); }, TestWait::kBoundMs));
    QVERIFY(write.result());
    m_mouse->setOnPageWrite(nullptr);
    // The pages went out as one image, and the reported stage is kept.
    const QList<QByteArray> pages = m_mouse->writtenPages();
    QCOMPARE(pages.size(), 2);
    QCOMPARE(int(pages.at(0).at(33)), 2);
    QCOMPARE(int(pages.at(0).at(7)), 1);
    QCOMPARE(device->getDpiIndex(), 4);
    QCOMPARE(device->getReportRate(), 2);
}

QTEST_MAIN(TestUlverdStageReports)
#include "tst_ulverdstagereports.moc"
