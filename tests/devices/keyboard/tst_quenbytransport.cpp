// The keyboard's register transport against the simulated keyboard: retries and their waits, chunking of
// bulk writes, and the version read.

#include "SimBusFixture.h"

#include "common/DeviceIds.h"
#include "devices/keyboard/Quenby8aProtocol.h"
#include "devices/keyboard/Quenby8aTransport.h"
#include "hid/khid/KUSBDevice.h"
#include "platform/hid/HidBackend.h"
#include "platform/sys/PlatformTime.h"
#include "sim/keyboard/SimQuenbyKeyboard.h"
#include "TestWait.h"

#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// Builds the expected list of recorded sleeps, `count` waits of 100 ms each; hundreds(3) is {100,
// 100, 100}.
QList<int> hundreds(int count)
{
    QList<int> out;
    for (int i = 0; i < count; ++i)
        out << 100;
    return out;
}

// Fills `size` bytes with (i * 7 + 3) & 0xFF, so byte 0 is 3, byte 1 is 10 and byte 37 is 6. A
// written block then differs from the keyboard's memory and shows any chunk landing at the wrong
// offset; with 7 odd, the sequence repeats only every 256 bytes.
QByteArray pattern(int size)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = char((i * 7 + 3) & 0xFF);
    return out;
}

} // namespace

class TestQuenbyTransport : public QObject
{
    Q_OBJECT

private slots:
    // The keyboard must be plugged into the bus before the channel opens it. Commands and sleeps
    // from setup are then cleared, so each test counts only its own traffic.
    void init()
    {
        m_bus = std::make_unique<SimBusFixture>();
        m_keyboard = std::make_unique<SimQuenbyKeyboard>();
        QVERIFY(m_keyboard->plug(m_bus->bus()));
        m_channel = std::make_unique<KHID::KUSBDevice>();
        QVERIFY(m_channel->initDevice(DeviceIds::kVendorId, DeviceIds::kKeyboardWired, 0x92, 0xFF1C, 0));
        m_transport.setChannel(m_channel.get());
        m_transport.setMutex(&m_mutex);
        m_keyboard->clearCommands();
        Platform::clearRecordedSleeps();
    }

    // The transport is a member that outlives this teardown, so it drops the channel pointer
    // before the channel is destroyed. The rest is torn down in the reverse of the order it was
    // built.
    void cleanup()
    {
        m_transport.setChannel(nullptr);
        m_channel.reset();
        m_keyboard.reset();
        m_bus.reset();
    }

    // Each write attempt records a 100 ms status wait, and a retry adds another 100 ms before it.
    // "busy twice, then done" expects 3 sends and 3 + 2 = 5 waits, while three failed attempts
    // expect 6. An error or an unknown status such as 5 is retried like busy.
    void writeStatusSequences_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("sends");
        QTest::addColumn<QList<int>>("sleeps");
        QTest::newRow("done at once") << QList<int>{1} << true << 1 << hundreds(1);
        QTest::newRow("busy twice, then done") << QList<int>{0, 0, 1} << true << 3 << hundreds(5);
        QTest::newRow("never done") << QList<int>{0, 0, 0} << false << 3 << hundreds(6);
        QTest::newRow("error, then done") << QList<int>{2, 1} << true << 2 << hundreds(3);
        QTest::newRow("invalid status 5, then done") << QList<int>{5, 1} << true << 2 << hundreds(3);
        QTest::newRow("invalid status 5 throughout") << QList<int>{5, 5, 5} << false << 3 << hundreds(6);
    }

    void writeStatusSequences()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(bool, ok);
        QFETCH(int, sends);
        QFETCH(QList<int>, sleeps);
        m_keyboard->scriptStatuses(statuses);
        // The whole status script is used up by one writeRegister call. The send count shows how
        // many times the packet went out.
        QCOMPARE(m_transport.writeRegister(Quenby8a::kRegLogoMode, QByteArray(1, '\x03')), ok);
        QCOMPARE(Platform::recordedSleeps(), sleeps);
        QCOMPARE(m_keyboard->commands().size(), sends);
    }

    // A read sends once and then polls the status. "busy twice, then done" gives three polls and
    // so three waits, while a read that never finishes records four.
    void readStatusSequences_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<int>>("sleeps");
        QTest::newRow("done at once") << QList<int>{1} << true << hundreds(1);
        QTest::newRow("busy twice, then done") << QList<int>{0, 0, 1} << true << hundreds(3);
        QTest::newRow("never done") << QList<int>{0, 0, 0} << false << hundreds(4);
        QTest::newRow("invalid status") << QList<int>{7, 7, 7} << false << hundreds(4);
    }

    void readStatusSequences()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(bool, ok);
        QFETCH(QList<int>, sleeps);
        // The register is given a known value so that a successful read can be checked against it.
        m_keyboard->setRegister(Quenby8a::kRegBrightness, 2);
        m_keyboard->scriptStatuses(statuses);
        const QByteArray data = m_transport.readRegister(Quenby8a::kRegBrightness, 1);
        QCOMPARE(!data.isEmpty(), ok);
        if (ok)
            QCOMPARE(int(data.at(0)), 2);
        QCOMPARE(Platform::recordedSleeps(), sleeps);
        // A read sends its packet once and then only polls.
        QCOMPARE(m_keyboard->commands().size(), 1);
    }

    void sendFailures()
    {
        // A write whose sends all fail makes its three attempts without waiting.
        m_bus->bus()->failNext(m_keyboard->busDeviceId(), SimBus::Fault::Write, 3);
        QVERIFY(!m_transport.writeRegister(Quenby8a::kRegLogoMode, QByteArray(1, '\x01')));
        QCOMPARE(Platform::recordedSleeps(), QList<int>());
        QVERIFY(m_keyboard->commands().isEmpty());

        // A read waits between its failed sends and gives up after the third.
        Platform::clearRecordedSleeps();
        m_bus->bus()->failNext(m_keyboard->busDeviceId(), SimBus::Fault::Write, 3);
        QVERIFY(m_transport.readRegister(Quenby8a::kRegLogoMode, 1).isEmpty());
        // Three failed sends give two waits, one between each pair of attempts, and none after the
        // last.
        QCOMPARE(Platform::recordedSleeps(), hundreds(2));

        // One failed send is made up by the next attempt.
        Platform::clearRecordedSleeps();
        m_bus->bus()->failNext(m_keyboard->busDeviceId(), SimBus::Fault::Write, 1);
        QVERIFY(m_transport.writeRegister(Quenby8a::kRegLogoMode, QByteArray(1, '\x01')));
        // The failed first send adds no wait, so the single 100 ms is the status wait of the
        // attempt that succeeds.
        QCOMPARE(Platform::recordedSleeps(), hundreds(1));
    }

    // A keyboard unplugged under an exchange ends it at once: no retries, no waits, nothing more on the bus;
    // one that stalls a send is tried again as before.
    void unpluggedKeyboardEndsTheExchangeAtOnce_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("transfers");   // what reached the bus, the failed one included
        QTest::newRow("write, unplugged at the send") << int(SimBus::Fault::Write) << ENODEV << false << 1;
        QTest::newRow("write, I/O error at the status read") << int(SimBus::Fault::GetInputReport) << EIO << false << 2;
        QTest::newRow("read, unplugged at the send") << int(SimBus::Fault::Write) << ENODEV << true << 1;
        QTest::newRow("write, stalled send") << int(SimBus::Fault::Write) << EPIPE << false << 3;
    }

    // The `transfers` column counts what reached the bus. A send failing with the device gone is
    // 1; a send followed by a failed status read is 2; three stalled sends are 3.
    void unpluggedKeyboardEndsTheExchangeAtOnce()
    {
        QFETCH(int, fault);
        QFETCH(int, error);
        QFETCH(bool, read);
        QFETCH(int, transfers);
        SimBus* bus = m_bus->bus();
        // Only EPIPE (a stall) is treated as recoverable here. It must fail all three attempts for
        // the write to fail, while any other error needs one fault, since nothing is retried after
        // it.
        const bool gone = error != EPIPE;
        bus->failNext(m_keyboard->busDeviceId(), SimBus::Fault(fault), gone ? 1 : 3, -1, error);
        bus->clearTranscript();
        // Each case produces one warning, and QtTest fails a test on a warning it was not told to
        // expect. A stall is reported with the system text for EPIPE and a lost device with "the
        // device is gone".
        if (!gone)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(KHID::systemErrorText(EPIPE))));
        else
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("the device is gone"));
        const bool ok = read ? !m_transport.readRegister(Quenby8a::kRegLogoMode, 1).isEmpty()
                             : m_transport.writeBulk(Quenby8a::kRegKeyTable, pattern(512), QStringLiteral("[error]write keyFunction"));
        QVERIFY(!ok);
        QCOMPARE(bus->transcript().size(), transfers);
        QCOMPARE(m_channel->isGone(), gone);
        if (!gone)
            return;
        // Only the status wait that came before the failed read; nothing after the device went away.
        QCOMPARE(Platform::recordedSleeps(), fault == int(SimBus::Fault::GetInputReport) ? hundreds(1) : QList<int>());
        // Once the channel is gone, a later write fails without putting anything on the bus, so
        // the transcript size stays the same.
        QVERIFY(!m_transport.writeRegister(Quenby8a::kRegLogoMode, QByteArray(1, '\x01')));
        QCOMPARE(bus->transcript().size(), transfers);
    }

    // With no channel, every call fails in its own way: false, an empty array, -1, or
    // kReplyNoChannel.
    void withoutChannel()
    {
        m_transport.setChannel(nullptr);
        QVERIFY(!m_transport.writeRegister(Quenby8a::kRegLogoMode, QByteArray(1, '\x01')));
        QVERIFY(m_transport.readRegister(Quenby8a::kRegLogoMode, 1).isEmpty());
        QCOMPARE(m_transport.readVersion(), -1);
        quint8 reply[65] = {};
        QCOMPARE(m_transport.readReply(reply, 64, Quenby8a::kReportId), int(Quenby8a::kReplyNoChannel));
        m_transport.setChannel(m_channel.get());
        // With the channel restored, a length of 129 still gets kReplyNoChannel back.
        QCOMPARE(m_transport.readReply(reply, 129, Quenby8a::kReportId), int(Quenby8a::kReplyNoChannel));
    }

    void packetLayout()
    {
        // 0xA0C0 + 504 is 0xA2B8. The test expects the packet to carry address 0xFF, command 0xA5,
        // the data length (3) and the full register.
        QVERIFY(m_transport.writeRegister(0xA0C0 + 504, QByteArray::fromHex("0a0b0c")));
        const auto commands = m_keyboard->commands();
        QCOMPARE(commands.size(), 1);
        QCOMPARE(int(commands.first().address), 0xFF);
        QCOMPARE(int(commands.first().command), 0xA5);
        QCOMPARE(commands.first().length, 3);
        QCOMPARE(commands.first().reg, quint32(0xA0C0 + 504));
        QCOMPARE(commands.first().data, QByteArray::fromHex("0a0b0c"));
    }

    // Bulk data goes out in 56-byte chunks with the remainder last. For example, 128 = 56 + 56 +
    // 16 and 512 = 9 × 56 + 8, which makes ten chunks.
    void bulkChunks_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("chunks");
        QTest::newRow("8") << 8 << QList<int>{8};
        QTest::newRow("56") << 56 << QList<int>{56};
        QTest::newRow("57") << 57 << QList<int>{56, 1};
        QTest::newRow("112") << 112 << QList<int>{56, 56};
        QTest::newRow("128") << 128 << QList<int>{56, 56, 16};
        QTest::newRow("384") << 384 << QList<int>{56, 56, 56, 56, 56, 56, 48};
        QTest::newRow("512") << 512 << QList<int>{56, 56, 56, 56, 56, 56, 56, 56, 56, 8};
    }

    void bulkChunks()
    {
        QFETCH(int, total);
        QFETCH(QList<int>, chunks);
        // The start is offset 512 into the macro records so that the chunk registers begin away
        // from the region's base.
        const quint32 start = Quenby8a::kRegMacroRecords + 512;
        const QByteArray data = pattern(total);
        QVERIFY(m_transport.writeBulk(start, data, QStringLiteral("[error]write keyFunction")));

        const auto writes = m_keyboard->appliedWrites();
        QCOMPARE(writes.size(), chunks.size());
        quint32 address = start;
        // Each chunk must start where the previous one ended: the register runs on by the chunk
        // lengths.
        for (int i = 0; i < writes.size(); ++i) {
            QCOMPARE(writes.at(i).length, chunks.at(i));
            QCOMPARE(writes.at(i).reg, address);
            address += quint32(chunks.at(i));
        }
        QCOMPARE(m_keyboard->memory(start, total), data);
        // Each chunk: its 100 ms status wait, then the 10 ms pacing.
        QList<int> expected;
        for (int i = 0; i < chunks.size(); ++i)
            expected << 100 << 10;
        QCOMPARE(Platform::recordedSleeps(), expected);
    }

    void failedChunkStopsTheWrite()
    {
        const quint32 start = Quenby8a::kRegKeyTable;
        // The memory is saved before the write so the untouched tail can be compared with it
        // afterwards.
        const QByteArray before = m_keyboard->memory(start, 512);
        // Writes from start + 112 fail, which is the third chunk. The first two (2 × 56 bytes)
        // land and the remaining 400 bytes stay as they were.
        m_keyboard->failWritesAt(start + 112, -1);
        QVERIFY(!m_transport.writeBulk(start, pattern(512), QStringLiteral("[error]write keyFunction")));
        const auto writes = m_keyboard->appliedWrites();
        QCOMPARE(writes.size(), 2);
        QCOMPARE(m_keyboard->memory(start, 112), pattern(512).left(112));
        QCOMPARE(m_keyboard->memory(start + 112, 400), before.mid(112));
    }

    void bulkRead()
    {
        QCOMPARE(m_transport.readBulk(Quenby8a::kRegKeyTable, 512), m_keyboard->keyTable());
        // 512 bytes read in 56-byte chunks take ten commands.
        QCOMPARE(m_keyboard->commands().size(), 10);
        // The fifth chunk's read settles on an error: the whole read fails and stops there.
        m_keyboard->clearCommands();
        m_keyboard->failCommands(1, SimQuenby::StatusError, 4);
        QVERIFY(m_transport.readBulk(Quenby8a::kRegKeyTable, 512).isEmpty());
        // Five commands means no chunk is requested after the one that failed.
        QCOMPARE(m_keyboard->commands().size(), 5);
    }

    // Two callers sharing the transaction mutex: their exchanges never interleave on the bus, though their
    // bulk writes may take turns between chunks.
    void concurrentCallersDoNotInterleave()
    {
        // The second channel opens the same simulated keyboard. Only the shared m_mutex keeps the
        // two transports' exchanges from overlapping.
        KHID::KUSBDevice second;
        QVERIFY(second.initDevice(DeviceIds::kVendorId, DeviceIds::kKeyboardWired, 0x92, 0xFF1C, 0));
        Quenby8aTransport other;
        other.setChannel(&second);
        other.setMutex(&m_mutex);
        m_bus->bus()->clearTranscript();
        bool okA = false, okB = false;
        std::unique_ptr<QThread> a(QThread::create([&] {
            okA = m_transport.writeBulk(Quenby8a::kRegMacroRecords, pattern(512), QStringLiteral("a"));
        }));
        std::unique_ptr<QThread> b(QThread::create([&] {
            // The two writes cover disjoint ranges (0–511 and 512–895 from the macro base), so
            // each can be checked on its own afterwards.
            okB = other.writeBulk(Quenby8a::kRegMacroRecords + 512, pattern(384), QStringLiteral("b"));
        }));
        a->start();
        b->start();
        // Waiting with a bound makes a deadlock fail the test instead of hanging it.
        QVERIFY(a->wait(TestWait::kBoundMs) && b->wait(TestWait::kBoundMs));
        QVERIFY(okA && okB);
        QString why;
        QVERIFY2(SimBus::checkNoInterleaving(m_bus->bus()->transcript(), &why), qPrintable(why));
        QCOMPARE(m_keyboard->memory(Quenby8a::kRegMacroRecords, 512), pattern(512));
        QCOMPARE(m_keyboard->memory(Quenby8a::kRegMacroRecords + 512, 384), pattern(384));
    }

    // The table expects each byte's hex digits to be read as decimal, giving major × 100 + minor.
    // 0x01 0x12 gives 112, and a byte with a letter digit counts as 0, so 0x01 0x1A gives 100 and
    // 0x1A 0x05 gives 5.
    void version_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("version");
        QTest::newRow("1.12") << 0x01 << 0x12 << 112;
        QTest::newRow("1.09") << 0x01 << 0x09 << 109;
        QTest::newRow("letter in minor") << 0x01 << 0x1A << 100;
        QTest::newRow("letter in major") << 0x1A << 0x05 << 5;
        QTest::newRow("10.40") << 0x10 << 0x40 << 1040;
    }

    void version()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, version);
        m_keyboard->setFirmwareVersion(quint8(major), quint8(minor));
        QCOMPARE(m_transport.readVersion(), version);
        // The version is fetched with a dedicated command, which is the first one the keyboard
        // sees.
        QVERIFY(m_keyboard->commands().first().isVersion());
    }

private:
    std::unique_ptr<SimBusFixture> m_bus;
    std::unique_ptr<SimQuenbyKeyboard> m_keyboard;
    std::unique_ptr<KHID::KUSBDevice> m_channel;
    // Shared by m_transport and the second transport in the concurrency test. It is declared
    // before m_transport so that it is destroyed after it.
    QMutex m_mutex;
    Quenby8aTransport m_transport;
};

// Runs the tests under a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(TestQuenbyTransport)
#include "tst_quenbytransport.moc"
