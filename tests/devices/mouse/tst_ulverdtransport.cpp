// The two-page mice's transport: opening, the image read and written back in two pages with its pacing, and a
// mouse that stays silent or fails.

#include "TwoPageMouseFixture.h"

using namespace TwoPageMouseTesting;

class TestUlverdTransport : public QObject, private TwoPageMouseFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void opening();
    void transport_data();
    void transport();
    void silentAndFailingDevice_data();
    void silentAndFailingDevice();
};

// --- opening and transport -----------------------------------------------------------------------------------

void TestUlverdTransport::opening()
{
    // No mouse: the opening fails at once, nothing of the mouse is there to wait for.
    QVERIFY(HDeviceManager::instance()->createDevice(DeviceIds::kUlverd));
    auto* absent = qobject_cast<HDeviceUlverd*>(HDeviceManager::instance()->getDevice(DeviceIds::kUlverd));
    QVERIFY(absent);
    Platform::clearRecordedSleeps();
    QVERIFY(!absent->initDevice());
    QCOMPARE(Platform::recordedSleeps(), QList<int>{});
    QVERIFY(!absent->readData());

    // Opening again replaces the channel and reads the image again.
    m_device = absent;
    m_mouse = std::make_unique<Sim>(DeviceIds::kUlverd, Sim::Dialect::Root);
    QVERIFY(m_mouse->plug(m_bus->bus()));
    QVERIFY(absent->initDevice());
    QVERIFY(absent->initDevice());
    QCOMPARE(m_mouse->readRequests(), 2);

    // The variant: a first read that fails shows the warning and still opens; the reader runs either way.
    cleanup();
    init();
    m_mouse = std::make_unique<Sim>(DeviceIds::kHarloHollis, Sim::Dialect::Locked);
    QVERIFY(m_mouse->plug(m_bus->bus()));
    m_mouse->dropReplyTo(0);
    QVERIFY(HDeviceManager::instance()->createDevice(DeviceIds::kHarloHollis));
    m_device = qobject_cast<HDeviceUlverd*>(HDeviceManager::instance()->getDevice(DeviceIds::kHarloHollis));
    QVERIFY(m_device);
    QVERIFY(m_device->initDevice());
    QVERIFY(m_device->openWarning());
    QVERIFY(QTest::qWaitFor([this] { return m_bus->bus()->blockedReads() > 0; }, TestWait::kBoundMs));
}

void TestUlverdTransport::transport_data()
{
    QTest::addColumn<quint16>("pid");
    QTest::addColumn<int>("pacing");
    QTest::addColumn<int>("flagSent");  // image byte 40 on the way back, read as 1
    QTest::newRow("root") << DeviceIds::kUlverd << 100 << 2;
    QTest::newRow("extended") << DeviceIds::kUlverdLow << 100 << 2;
    QTest::newRow("variant") << DeviceIds::kHarloHollis << 300 << 0;
    QTest::newRow("variant model") << DeviceIds::kDunmorHollis << 300 << 0;
}

void TestUlverdTransport::transport()
{
    QFETCH(quint16, pid);
    QFETCH(int, pacing);
    QFETCH(int, flagSent);
    HDeviceUlverd* device = open(pid);
    QVERIFY(device);
    QCOMPARE(device->image(), m_mouse->image());
    QCOMPARE(device->getFwVersion(), 0x0103);
    QVERIFY(!device->getLayout()->isEmpty());

    // A read: the request, then two pages, each after the pacing.
    QVERIFY(device->readData());
    QCOMPARE(m_mouse->received().first().left(4), QByteArray::fromHex("04a00101"));
    QCOMPARE(Platform::recordedSleeps(), (QList<int>{pacing, pacing}));

    // A write: both pages with their direction bytes; byte 40 follows the model's rule.
    Platform::clearRecordedSleeps();
    const QByteArray before = m_mouse->image();
    QVERIFY(device->setReportRate(1));
    QCOMPARE(Platform::recordedSleeps(), (QList<int>{pacing, pacing, pacing, pacing}));
    const QList<QByteArray> pages = m_mouse->writtenPages();
    QCOMPARE(pages.size(), 2);
    const QByteArray sent = pages.at(0) + pages.at(1);
    QCOMPARE(int(quint8(sent.at(3))), 2);
    QCOMPARE(int(quint8(sent.at(67))), 2);
    QCOMPARE(int(quint8(sent.at(40))), flagSent);
    QCOMPARE(int(sent.at(33)), 1);
    for (int i = 0; i < sent.size(); ++i) {
        if (i != 3 && i != 33 && i != 40 && i != 67)
            QVERIFY2(sent.at(i) == before.at(i), qPrintable(QString::number(i)));
    }
    QCOMPARE(device->image(), sent);

    // A flag byte of 0 or 2 travels back unchanged on the root.
    if (flagSent == 2) {
        m_mouse->setImageByte(40, 0);
        QVERIFY(device->readData());
        QVERIFY(device->setReportRate(2));
        QCOMPARE(int(m_mouse->writtenPages().at(2).at(40)), 0);
    }
}

void TestUlverdTransport::silentAndFailingDevice_data()
{
    QTest::addColumn<int>("step");    // 0 page 1, 1 its acknowledgement, 2 page 2, 3 its acknowledgement
    QTest::newRow("page 1 fails") << 0;
    QTest::newRow("no acknowledgement of page 1") << 1;
    QTest::newRow("page 2 fails") << 2;
    QTest::newRow("no acknowledgement of page 2") << 3;
}

void TestUlverdTransport::silentAndFailingDevice()
{
    QFETCH(int, step);
    HDeviceUlverd* device = open(DeviceIds::kUlverd);
    QVERIFY(device);
    const QByteArray before = device->image();
    if (step == 0)
        m_mouse->failReport(0);
    else if (step == 1)
        m_mouse->dropReplyTo(0);
    else if (step == 2)
        m_mouse->failReport(1);
    else
        m_mouse->dropReplyTo(1);
    QVERIFY(!device->setReportRate(0));
    // The refused edit does not stay in the copy, so the next edit does not carry it.
    QCOMPARE(device->image(), before);
    QCOMPARE(device->getReportRate(), int(before.at(33)));
    m_mouse->clearFaults();
    QVERIFY(device->setLightBrightness(4, 0));
    QCOMPARE(m_mouse->reportRate(), int(before.at(33)));

    // A mouse that stops answering fails the read (its reads are bounded: one waiting for ever would hang here).
    m_bus->bus()->setNeverAnswer(m_mouse->busDeviceId(), true);
    QVERIFY(!device->readData());
}

QTEST_MAIN(TestUlverdTransport)
#include "tst_ulverdtransport.moc"
