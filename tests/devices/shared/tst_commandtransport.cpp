// The shared register transport on a collection with two output reports of different lengths: every packet
// goes out at its own report's length (zeros after it), never at the collection's largest and never cut to
// another report's size; a packet its report cannot hold, or a report the collection lacks, is refused and
// nothing reaches the device.

#include "SimBusFixture.h"
#include "SimRecordingResponder.h"

#include "common/DeviceIds.h"
#include "devices/shared/CommandTransport.h"
#include "hid/khid/KUSBDevice.h"

#include <QMutex>
#include <QtTest>

#include <memory>

namespace {
constexpr quint16 kUsagePage = 0xFF1C;
constexpr quint16 kUsage = 0x92;
constexpr quint8 kLongReport = 4;  // 64 bytes after the id
constexpr quint8 kShortReport = 5; // 32 bytes after the id
constexpr quint8 kMissingReport = 6;
constexpr RegisterTransaction::Pacing kPacing{3, 0, false, false, false};
} // namespace

class TestCommandTransport : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_bus = std::make_unique<SimBusFixture>();
        m_firmware = std::make_unique<SimRecordingResponder>();
        SimCollection collection = SimCollection::make(kUsagePage, kUsage, 65, 0, 0);
        collection.withReport(KHID::HidReportKind::Output, kLongReport, 65)
            .withReport(KHID::HidReportKind::Output, kShortReport, 33);
        QVERIFY(m_bus->plug({collection}, {m_firmware.get()}, DeviceIds::kVendorId, DeviceIds::kKeyboardWired) >= 0);
        m_channel = std::make_unique<KHID::KUSBDevice>();
        QVERIFY(m_channel->initDevice(DeviceIds::kVendorId, DeviceIds::kKeyboardWired, kUsage, kUsagePage, 0));
        m_transport.setChannel(m_channel.get());
        m_transport.setMutex(&m_mutex);
    }

    void cleanup()
    {
        m_transport.setChannel(nullptr);
        m_channel.reset();
        m_bus.reset();
        m_firmware.reset();
    }

    void packetGoesAtItsReportsLength_data()
    {
        QTest::addColumn<int>("reportId");
        QTest::addColumn<int>("packetLength");
        QTest::addColumn<int>("onTheWire"); // bytes the device receives, id included; 0: nothing sent

        QTest::newRow("long report, full packet") << int(kLongReport) << 64 << 65;
        QTest::newRow("long report, short packet: not cut") << int(kLongReport) << 32 << 65;
        QTest::newRow("short report, full packet: not sent long") << int(kShortReport) << 32 << 33;
        QTest::newRow("short report, header only") << int(kShortReport) << 7 << 33;
        QTest::newRow("short report, packet it cannot hold") << int(kShortReport) << 33 << 0;
        QTest::newRow("long report, packet it cannot hold") << int(kLongReport) << 65 << 0;
        QTest::newRow("report the device lacks") << int(kMissingReport) << 7 << 0;
    }

    void packetGoesAtItsReportsLength()
    {
        QFETCH(int, reportId);
        QFETCH(int, packetLength);
        QFETCH(int, onTheWire);

        quint8 packet[CommandTransport::kMaxReplyLength] = {};
        for (int i = 0; i < packetLength; ++i)
            packet[i] = quint8(0x80 | i);
        QCOMPARE(m_transport.sendPacket(packet, packetLength, quint8(reportId)), onTheWire > 0);

        const QList<QByteArray> outputs = m_firmware->outputs();
        if (onTheWire == 0) {
            QVERIFY(outputs.isEmpty());
            return;
        }
        QCOMPARE(outputs.size(), 1);
        const QByteArray& report = outputs.first();
        QCOMPARE(report.size(), onTheWire);
        QCOMPARE(quint8(report.at(0)), quint8(reportId));
        QCOMPARE(report.mid(1, packetLength), QByteArray(reinterpret_cast<const char*>(packet), packetLength));
        QCOMPARE(report.mid(1 + packetLength), QByteArray(onTheWire - 1 - packetLength, '\0'));
    }

    // A whole write exchange on the short report: the packet goes out, the device's done is read back.
    void exchangeOnTheShortReport()
    {
        QByteArray done(65, '\0');
        done[0] = char(kStatusDone);
        m_firmware->setInputReply(kLongReport, done);
        m_firmware->setInputReply(kShortReport, done);
        quint8 packet[32] = {};
        QVERIFY(m_transport.buildCommand(packet, 0xA5, 1, 0x12345678));
        QVERIFY(m_transport.writeCommand(packet, int(sizeof(packet)), kShortReport));
        QCOMPARE(m_firmware->outputs().size(), 1);
        QCOMPARE(m_firmware->outputs().first().toHex(),
                 (QByteArray("\x05\xFF\xA5\x01\x78\x56\x34\x12", 8) + QByteArray(25, '\0')).toHex());
    }

private:
    std::unique_ptr<SimBusFixture> m_bus;
    std::unique_ptr<SimRecordingResponder> m_firmware;
    std::unique_ptr<KHID::KUSBDevice> m_channel;
    QMutex m_mutex;
    CommandTransport m_transport{kPacing};
};

QTEST_GUILESS_MAIN(TestCommandTransport)
#include "tst_commandtransport.moc"
