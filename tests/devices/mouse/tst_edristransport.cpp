// The two-collection mice's transport: opening over the command and data collections, the profile image and its
// checksums, the status query and the echo test.

#include "TwoCollectionMouseFixture.h"

#include "hid/khid/KUSBDevice.h"

using namespace TwoCollectionMouseTesting;

class TestEdrisTransport : public QObject, private TwoCollectionMouseFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void opening();
    void checksums_data();
    void checksums();
    void badImageIsNeverWritten();
    void statusQuery();
    void echoTest_data();
    void echoTest();
};

// --- opening, checksums, status ------------------------------------------------------------------------------

void TestEdrisTransport::opening()
{
    // Without its data collection: the command collection opens, the data collection is waited for on the
    // system's events (none comes) and given up when the wait runs out (shortened here), not tried on a clock.
    m_mouse = std::make_unique<Sim>(quint16(kEdris));
    QVERIFY(m_mouse->plug(m_bus->bus(), false));
    QVERIFY(HDeviceManager::instance()->createDevice(kEdris));
    m_device = qobject_cast<FDeviceEdris*>(HDeviceManager::instance()->getDevice(kEdris));
    QVERIFY(m_device);
    QCOMPARE(m_device->getFwVersion(), -1);
    Platform::clearRecordedSleeps();
    const int arrivalWait = KHID::KUSBDevice::arrivalWaitMs();
    KHID::KUSBDevice::setArrivalWaitMs(200);
    QVERIFY(!m_device->initDevice());
    KHID::KUSBDevice::setArrivalWaitMs(arrivalWait);
    QCOMPARE(Platform::recordedSleeps(), QList<int>{});
    QVERIFY(m_mouse->commands().isEmpty());

    // With both: the firmware version and the profile are read.
    m_mouse->unplug();
    QVERIFY(m_mouse->plug(m_bus->bus()));
    QVERIFY(m_device->initDevice());
    QCOMPARE(m_device->getFwVersion(), 0x0107);
    QCOMPARE(m_device->profile(), m_mouse->image().left(476));
    const int handles = m_bus->bus()->openHandleCount(m_mouse->busDeviceId());
    QCOMPARE(handles, 4);

    // Opening again releases the old channels first and reads the profile again.
    m_mouse->clearLog();
    m_mouse->setImageByte(242, 2);
    QByteArray image = m_mouse->image();
    Sim::seal(image, kEdris, 0);
    m_mouse->setImage(image);
    QVERIFY(m_device->initDevice());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_bus->bus()->openHandleCount(m_mouse->busDeviceId()), handles);
    QCOMPARE(m_mouse->commands().size(), 1);
    QCOMPARE(m_device->getReportRate(), 2);

    // A profile read that fails, or an image that fails its checksum, fails the opening.
    m_mouse->clearFaults();
    m_mouse->failTransfer(1);
    QVERIFY(!m_device->initDevice());
    m_mouse->clearFaults();
    m_mouse->setImageByte(40, quint8(m_mouse->imageByte(40) + 1));
    QVERIFY(!m_device->initDevice());
}

void TestEdrisTransport::checksums_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<int>("sign");
    for (int pid : kAllModels) {
        const QByteArray name = DeviceIds::find(pid)->typeName;
        QTest::newRow((name + " adds").constData()) << pid << 0;
        QTest::newRow((name + " subtracts").constData()) << pid << 1;
    }
}

void TestEdrisTransport::checksums()
{
    QFETCH(int, pid);
    QFETCH(int, sign);
    FDeviceEdris* mouse = open(pid, sign);
    QVERIFY(mouse);
    const QByteArray before = m_mouse->image();
    QVERIFY(mouse->setReportRate(1));
    QCOMPARE(m_mouse->imageWrites(), 1);
    const QByteArray after = m_mouse->image();
    QCOMPARE(int(byteAt(after, 242)), 1);
    QCOMPARE(int(byteAt(after, 0)), 1);
    // The first half, the device's byte 247 and bytes 481..503 travel unchanged.
    QCOMPARE(after.mid(1, 241), before.mid(1, 241));
    QCOMPARE(after.at(247), before.at(247));
    QCOMPARE(after.mid(481, 23), before.mid(481, 23));
    const QByteArray block = m_mouse->blocks().last();
    QCOMPARE(int(byteAt(block, 1)), 3);
    QCOMPARE(int(byteAt(block, 3)) | int(byteAt(block, 4)) << 8, 0x200);
    QCOMPARE(block.mid(8 + 504), QByteArray(1032 - 8 - 504, '\0'));
    if (mouse->model().checksum.checked) {
        // The sign flag and adjustment as read, byte 478 zero, the second checksum of the new second half.
        QCOMPARE(after.mid(476, 3), before.mid(476, 2) + QByteArray(1, '\0'));
        QVERIFY(Sim::secondChecksumHolds(after));
        QVERIFY(Sim::firstHalfPasses(after, quint16(pid)));
    } else {
        // Without the checksums the completion bytes are those last read.
        QCOMPARE(after.mid(476, 5), before.mid(476, 5));
        QVERIFY(!Sim::secondChecksumHolds(after));
    }
    // Pembry and Orlan read and write an image that no checksum holds.
    if (!mouse->model().checksum.checked) {
        m_mouse->setImageByte(40, quint8(m_mouse->imageByte(40) + 1));
        QVERIFY(mouse->initDevice());
        QVERIFY(mouse->setReportRate(0));
        QCOMPARE(m_mouse->reportRate(), 0);
    }
}

void TestEdrisTransport::badImageIsNeverWritten()
{
    FDeviceEdris* mouse = open(kVarlo);
    QVERIFY(mouse);
    // The image on the mouse no longer passes its test: every write stops before anything is sent.
    m_mouse->setImageByte(40, quint8(m_mouse->imageByte(40) + 1));
    QVERIFY(!mouse->setReportRate(2));
    QVERIFY(!mouse->setLightSpeed(3, 0));
    QVERIFY(m_mouse->blocks().isEmpty());
    QCOMPARE(mouse->getReportRate(), 3);
    QCOMPARE(mouse->getLightSpeed(0), 5);
}

void TestEdrisTransport::statusQuery()
{
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    quint8 status = 0xEE;
    m_mouse->setStatus(QByteArray("\x00\x05", 2));
    QVERIFY(mouse->queryStatus(&status, 2, true));
    QCOMPARE(int(status), 5);

    // Busy: the busy-tested query fails, the plain one answers.
    m_mouse->setBusy(true);
    QVERIFY(!mouse->queryStatus(&status, 1, true));
    QVERIFY(mouse->queryStatus(&status, 1, false));
    QVERIFY(!mouse->GetStatus(&status, 1));
    QCOMPARE(Platform::recordedSleeps(), QList<int>());

    // Idle with status 0: at once; a status that stays non-zero: four queries, 100 ms apart, then false.
    m_mouse->setBusy(false);
    QVERIFY(mouse->GetStatus(&status, 1));
    QCOMPARE(int(status), 0);
    m_mouse->clearLog();
    QVERIFY(!mouse->GetStatus(&status, 2));
    QCOMPARE(m_mouse->commands().size(), 4);
    QCOMPARE(Platform::recordedSleeps(), (QList<int>{100, 100, 100, 100}));
}

void TestEdrisTransport::echoTest_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("value");
    QTest::newRow("report id of the profile answer") << 0x83 << 0 << 5;
    QTest::newRow("command of the profile answer") << 0x83 << 1 << 0x85;
    QTest::newRow("report id of the picture answer") << 0x85 << 0 << 7;
    QTest::newRow("command of the picture answer") << 0x85 << 1 << 0x83;
    QTest::newRow("sub-code of the picture answer") << 0x85 << 2 << 0x00;
}

// An answer is taken only when every byte it echoes is right (one wrong byte is enough to refuse it).
void TestEdrisTransport::echoTest()
{
    QFETCH(int, command);
    QFETCH(int, index);
    QFETCH(int, value);
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    m_mouse->corruptAnswer(quint8(command), index, quint8(value));
    if (command == 0x83) {
        QVERIFY(!mouse->setReportRate(1));
        QVERIFY(m_mouse->blocks().isEmpty());
        QVERIFY(!mouse->initDevice());
    } else {
        QByteArray block;
        QVERIFY(!mouse->readPictureData(&block));
    }
}

QTEST_MAIN(TestEdrisTransport)
#include "tst_edristransport.moc"
