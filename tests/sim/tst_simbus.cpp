/*
 * Tests SimBus through SimBusFixture and SimRecordingResponder. Before each test a fresh fixture
 * plugs in one device with two collections: the first is answered by m_command and the second by
 * m_events. Cleanup drops the fixture and resets the platform sleep scale. The tests open handles
 * by collection path, move reports through them and compare the errno reason each HidStatus
 * carries: blocked reads ended by unplug, close or cancel, timeouts, the input queue's limit,
 * report lengths, armed faults, a device that never answers, latency, and a responder that goes
 * away. The last tests run two threads through marked transactions and feed hand-built transcripts
 * to SimBus::checkNoInterleaving.
 */
#include "SimBusFixture.h"
#include "SimRecordingResponder.h"

#include "common/DeviceIds.h"
#include "platform/sys/PlatformTime.h"
#include "TestWait.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

using KHID::HANDLE;
using KHID::HidAccess;
using KHID::HidReportKind;
using KHID::INVALID_HANDLE_VALUE;

namespace {

// Every device plugged here carries this vendor id. The product id is the wired keyboard's unless
// a test names another.
constexpr quint16 kVid = DeviceIds::kVendorId;
constexpr quint16 kPid = DeviceIds::kKeyboardWired;

// Waits (really) until the bus has n reads blocked; false after the tests' bound.
bool waitForBlockedReads(SimBus* bus, int n)
{
    // Polls in real time, once a millisecond, rather than running the event loop, because the
    // reader sits blocked on another thread. Returns false once TestWait::kBoundMs has passed
    // without n blocked reads.
    QElapsedTimer timer;
    timer.start();
    while (bus->blockedReads() < n) {
        if (timer.elapsed() > TestWait::kBoundMs)
            return false;
        QThread::msleep(1);
    }
    return true;
}

// Builds a transcript from tokens "<thread><op>": thread A..Z, op + begin, - end, w write, s set feature,
// g get input report, f get feature, r read; an optional digit names the device (default 1).
SimTranscript transcriptOf(const QString& tokens)
{
    SimTranscript out;
    // Sequence numbers follow token order, starting at 0.
    quint64 sequence = 0;
    for (const QString& token : tokens.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        SimTransfer t;
        t.sequence = sequence++;
        // The letter's character code becomes the thread handle, so A and B give two distinct
        // handles without any real thread behind them.
        t.thread = reinterpret_cast<Qt::HANDLE>(quintptr(token.at(0).unicode()));
        t.ok = true;
        // Whatever follows the op letter is the device number: "Aw2" is a write by A on device 2,
        // and "Aw" is on device 1.
        t.deviceId = token.size() > 2 ? token.mid(2).toInt() : 1;
        switch (token.at(1).toLatin1()) {
        // Transaction marks belong to no device, so they are given -1 whatever digit follows.
        case '+': t.op = SimTransfer::TransactionBegin; t.deviceId = -1; break;
        case '-': t.op = SimTransfer::TransactionEnd; t.deviceId = -1; break;
        case 'w': t.op = SimTransfer::Write; break;
        case 's': t.op = SimTransfer::SetFeature; break;
        case 'g': t.op = SimTransfer::GetInputReport; break;
        case 'f': t.op = SimTransfer::GetFeature; break;
        case 'r': t.op = SimTransfer::Read; break;
        }
        out.append(t);
    }
    return out;
}

} // namespace

class TestSimBus : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SimBusFixture> m_fixture;
    std::unique_ptr<SimRecordingResponder> m_command;   // collection 1: output 65, input 65, feature 9 id 5
    std::unique_ptr<SimRecordingResponder> m_events;    // collection 2: input 9 only
    // The id plug returned for the two-collection device. init sets it again before each test.
    int m_device = -1;

    SimBus* bus() const { return m_fixture->bus(); }

private slots:
    // Runs before each test, so each test starts with new responders and a new device, with no
    // handles, faults or replies left from another test.
    void init()
    {
        m_fixture = std::make_unique<SimBusFixture>();
        m_command = std::make_unique<SimRecordingResponder>();
        m_events = std::make_unique<SimRecordingResponder>();
        m_device = m_fixture->plug({SimCollection::make(0xFF00, 0x01, 65, 65, 9, 5),
                                    SimCollection::make(0xFF00, 0x02, 9, 0, 0)},
                                   {m_command.get(), m_events.get()}, kVid, kPid, 1);
    }

    // The fixture goes first. The sleep scale is then reset so that a test's setting cannot carry
    // into the next one.
    void cleanup()
    {
        m_fixture.reset();
        Platform::setSleepScale(0.0);
    }

    void pathsAndEvents()
    {
        SimBusFixture& fixture = *m_fixture;
        // Resetting the bus drops the device init plugged. The enumerate comparisons below count
        // only the two devices plugged here.
        fixture->reset();
        QCoreApplication::processEvents();   // only the events of this test from here on
        QSignalSpy arrived(fixture.bus(), &SimBus::deviceArrived);
        QSignalSpy removed(fixture.bus(), &SimBus::deviceRemoved);
        // Two collections on interface 0 give two paths, with mi_00 and col01/col02 in them.
        const int composite = fixture.plug({SimCollection::make(0xFF00, 1, 9, 9, 0), SimCollection::make(1, 6, 9, 0, 0)},
                                           {nullptr, nullptr}, kVid, kPid, 0);
        // Plugged without the last argument and with one collection, this device's path carries
        // neither an interface nor a collection part.
        const int single = fixture.plug({SimCollection::make(0xFF00, 1, 9, 9, 0)}, {nullptr}, kVid,
                                        DeviceIds::kKeyboardWireless);
        const QStringList paths = fixture->paths(composite);
        QCOMPARE(paths.size(), 2);
        QVERIFY(paths.at(0).startsWith(QStringLiteral("\\\\?\\hid#vid_3a7e&pid_5c21&mi_00&col01#sim")));
        QVERIFY(paths.at(1).contains(QStringLiteral("&mi_00&col02#sim")));
        QVERIFY(fixture->path(single).startsWith(QStringLiteral("\\\\?\\hid#vid_3a7e&pid_5c22#sim")));
        // Enumeration lists the composite device's paths in collection order, then the single
        // device's path.
        QCOMPARE(fixture->enumerate(), paths + fixture->paths(single));

        // Events are posted, one per collection path, and delivered by the bus's thread.
        QCOMPARE(arrived.count(), 0);
        // Three arrivals, one per path: the composite's two paths come first, in collection order.
        WAIT_COMPARE(arrived.count(), 3);
        QCOMPARE(arrived.at(0).at(0).toString(), paths.at(0));
        QCOMPARE(arrived.at(1).at(0).toString(), paths.at(1));

        // A second unplug of the same device returns false. The removals number two, one per path
        // of the composite device, first path first.
        QVERIFY(fixture->unplug(composite));
        QVERIFY(!fixture->unplug(composite));
        WAIT_COMPARE(removed.count(), 2);
        QCOMPARE(removed.at(0).at(0).toString(), paths.at(0));
        QCOMPARE(fixture->enumerate(), QStringList{fixture->path(single)});
    }

    void blockedReadWakes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("error");
        // The reason each wake gives: unplug gives ENODEV, close gives EBADF, and cancel gives
        // ECANCELED.
        QTest::newRow("unplug") << "unplug" << ENODEV;
        QTest::newRow("close") << "close" << EBADF;
        QTest::newRow("cancel") << "cancel" << ECANCELED;
    }

    void blockedReadWakes()
    {
        QFETCH(QString, how);
        QFETCH(int, error);
        const HANDLE handle = bus()->open(bus()->path(m_device, 1), HidAccess::Read);
        QVERIFY(handle != INVALID_HANDLE_VALUE);

        std::atomic<int> result{-1};
        // result starts at -1, so a reader that never finished cannot match any expected reason.
        // It is atomic because the reader thread writes it and this thread reads it.
        QScopedPointer<QThread> reader(QThread::create([&] {
            quint8 buffer[64];
            quint32 count = 0;
            // The timeout is -1, and the events collection receives nothing here, so the read
            // stays blocked.
            result = bus()->read(handle, buffer, sizeof buffer, &count, -1).error();
        }));
        reader->start();
        // Waits until the read is really blocked inside the bus, so the wake below ends a waiting
        // read and not one that had yet to begin.
        QVERIFY(waitForBlockedReads(bus(), 1));

        // The read waits for ever: only this can end it.
        if (how == "unplug")
            bus()->unplug(m_device);
        else if (how == "close")
            bus()->close(handle);
        else
            bus()->cancel(handle);
        QVERIFY(reader->wait(TestWait::kBoundMs));
        QCOMPARE(result.load(), error);

        quint8 buffer[64];
        quint32 count = 0;
        if (how == "cancel") {
            // A cancel ends the reads waiting at that moment only.
            m_events->pushInputReport(QByteArray("\x07\x01", 2));
            // The pushed two-byte report comes back padded to 9 bytes, the collection's input
            // length, with 1 in its second byte.
            QVERIFY(bus()->read(handle, buffer, sizeof buffer, &count, 0));
            QCOMPARE(count, 9u);
            QCOMPARE(buffer[1], quint8(1));
        } else {
            // After a close or an unplug, a read with a zero timeout fails.
            QVERIFY(!bus()->read(handle, buffer, sizeof buffer, &count, 0));
        }
        if (how == "unplug") {
            // Every later transfer on a handle of the vanished device fails.
            const HANDLE stale = handle;
            // The stale handle's get feature fails with ENODEV because the device is gone.
            QCOMPARE(bus()->getFeature(stale, buffer, 9).error(), ENODEV);
            QCOMPARE(bus()->write(stale, buffer, 9, &count).error(), EBADF);   // opened for reading only
            // The path of an unplugged device can no longer be opened.
            QCOMPARE(bus()->open(bus()->path(m_device, 1), HidAccess::Read), INVALID_HANDLE_VALUE);
        }
        bus()->close(handle);
    }

    void readTimesOut()
    {
        const HANDLE handle = bus()->open(bus()->path(m_device, 1), HidAccess::Read);
        quint8 buffer[16];
        quint32 count = 0;
        QElapsedTimer timer;
        timer.start();
        // With a 30 ms timeout and nothing queued, the read ends with ETIMEDOUT. The 25 ms floor
        // allows for timer granularity while showing the read really waited.
        QCOMPARE(bus()->read(handle, buffer, sizeof buffer, &count, 30).error(), ETIMEDOUT);
        QVERIFY(timer.elapsed() >= 25);
        bus()->close(handle);
    }

    void inputReportsReachEveryReaderOfTheirCollection()
    {
        // Two handles on the events collection and one on the command collection, so a report can
        // be seen to reach every reader of its own collection and no other.
        const HANDLE a = bus()->open(bus()->path(m_device, 1), HidAccess::Read);
        const HANDLE b = bus()->open(bus()->path(m_device, 1), HidAccess::ReadWrite);
        const HANDLE other = bus()->open(bus()->path(m_device, 0), HidAccess::Read);
        m_events->pushInputReport(QByteArray("\x03\xAA\xBB", 3));

        for (HANDLE h : {a, b}) {
            // Filled with 0xEE, so the comparison below shows the padding is written as zeros and
            // not left as it was.
            QByteArray buffer(32, char(0xEE));
            quint32 count = 0;
            QVERIFY(bus()->read(h, reinterpret_cast<quint8*>(buffer.data()), 32, &count, 0));
            QCOMPARE(count, 9u);   // padded to the collection's input length
            QCOMPARE(buffer.left(9), QByteArray("\x03\xAA\xBB\0\0\0\0\0\0", 9));
        }
        quint8 buffer[65];
        quint32 count = 0;
        QVERIFY(!bus()->read(other, buffer, sizeof buffer, &count, 0));

        // A reader that falls behind keeps the oldest reports, as hidraw's queue does: what comes while the queue
        // is full is dropped.
        for (int i = 0; i < SimBus::kInputQueueLimit + 8; ++i)
            m_events->pushInputReport(QByteArray(1, char(i)));
        // The reports are numbered 0, 1, 2 and so on by their one byte. Reader a gets exactly the
        // first kInputQueueLimit of them, in order; the 8 that came while its queue was full are
        // gone.
        for (int i = 0; i < SimBus::kInputQueueLimit; ++i) {
            QVERIFY(bus()->read(a, buffer, sizeof buffer, &count, 0));
            QCOMPARE(buffer[0], quint8(i));
        }
        QCOMPARE(bus()->read(a, buffer, sizeof buffer, &count, 0).error(), ETIMEDOUT);
        for (HANDLE h : {a, b, other})
            bus()->close(h);
    }

    // Every transfer keeps to hidraw's rules and to the lengths the collection gives its reports: a set or a
    // write at another length than its id's is stalled as a device stalls it, a get asks for the report's
    // length, and each failure carries its reason.
    void transfers_data()
    {
        QTest::addColumn<QString>("op");          // set, get, input, write, read
        QTest::addColumn<QString>("collection");  // plain: every id at 65/65/9; ids: reports of their own lengths
        QTest::addColumn<QString>("access");      // rw, ro, none
        QTest::addColumn<int>("id");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<int>("error");           // 0: done

        // In the plain collection a feature report is 9 bytes. A get of 9 or 8 bytes succeeds,
        // while a get of 12 comes back short as EPROTO.
        QTest::newRow("get feature") << "get" << "plain" << "rw" << 5 << qint64(9) << 0;
        // The kernel asks the device for as many bytes as the caller's buffer holds: the reply is cut to it.
        QTest::newRow("get feature into a smaller buffer") << "get" << "plain" << "rw" << 5 << qint64(8) << 0;
        QTest::newRow("get feature, longer request: short reply") << "get" << "plain" << "rw" << 5 << qint64(12) << EPROTO;
        QTest::newRow("write") << "write" << "plain" << "rw" << 4 << qint64(65) << 0;
        // A write must be exactly 65 bytes. A write of 64 or 66 bytes stalls with EPIPE, while 1
        // byte or 0x80000000 bytes matches no report's length and is EINVAL.
        QTest::newRow("write longer than the report") << "write" << "plain" << "rw" << 4 << qint64(66) << EPIPE;
        QTest::newRow("write shorter than the report") << "write" << "plain" << "rw" << 4 << qint64(64) << EPIPE;
        QTest::newRow("write of one byte") << "write" << "plain" << "rw" << 4 << qint64(1) << EINVAL;
        QTest::newRow("write of no report's length") << "write" << "plain" << "rw" << 4 << qint64(0x80000000u) << EINVAL;
        QTest::newRow("write, read-only handle") << "write" << "plain" << "ro" << 4 << qint64(65) << EBADF;
        QTest::newRow("set feature") << "set" << "plain" << "rw" << 5 << qint64(9) << 0;
        QTest::newRow("set feature, short") << "set" << "plain" << "rw" << 5 << qint64(3) << EPIPE;
        QTest::newRow("set feature, long") << "set" << "plain" << "rw" << 5 << qint64(10) << EPIPE;
        QTest::newRow("set feature of no report's length") << "set" << "plain" << "rw" << 5 << qint64(0xFFFFFFFFu) << EINVAL;
        // HidAccess::None opens the handle for attributes only, so every transfer on it is EBADF.
        QTest::newRow("set feature, attributes only") << "set" << "plain" << "none" << 5 << qint64(9) << EBADF;
        QTest::newRow("read") << "read" << "plain" << "rw" << 4 << qint64(65) << 0;
        // A read must take a whole report. A 64-byte buffer against a 65-byte input report is
        // EINVAL.
        QTest::newRow("read into a buffer smaller than a report") << "read" << "plain" << "rw" << 4 << qint64(64) << EINVAL;
        QTest::newRow("read, attributes only") << "read" << "plain" << "none" << 4 << qint64(65) << EBADF;

        // The ids collection declares each report with its own length: feature 1 at 8, feature 2
        // at 64, output 3 at 33, output 4 at 9, input 6 at 17. Each transfer is checked against
        // its own id's length, so feature 1 sent at the largest feature length of 64 stalls, as
        // does any id the collection lacks.
        QTest::newRow("ids: short feature report") << "set" << "ids" << "rw" << 1 << qint64(8) << 0;
        QTest::newRow("ids: short feature report at the largest length") << "set" << "ids" << "rw" << 1 << qint64(64) << EPIPE;
        QTest::newRow("ids: long feature report") << "set" << "ids" << "rw" << 2 << qint64(64) << 0;
        QTest::newRow("ids: feature report it does not have") << "set" << "ids" << "rw" << 7 << qint64(8) << EPIPE;
        QTest::newRow("ids: get the long feature report") << "get" << "ids" << "rw" << 2 << qint64(64) << 0;
        QTest::newRow("ids: get the short one at the largest length") << "get" << "ids" << "rw" << 1 << qint64(64) << EPROTO;
        QTest::newRow("ids: output report") << "write" << "ids" << "rw" << 3 << qint64(33) << 0;
        QTest::newRow("ids: short output report") << "write" << "ids" << "rw" << 4 << qint64(9) << 0;
        QTest::newRow("ids: short output report at the largest length") << "write" << "ids" << "rw" << 4 << qint64(33) << EPIPE;
        QTest::newRow("ids: input report") << "input" << "ids" << "rw" << 6 << qint64(17) << 0;
        QTest::newRow("ids: input report it does not have") << "input" << "ids" << "rw" << 4 << qint64(17) << EPIPE;
    }

    void transfers()
    {
        QFETCH(QString, op);
        QFETCH(QString, collection);
        QFETCH(QString, access);
        QFETCH(int, id);
        QFETCH(qint64, length);
        QFETCH(int, error);

        SimRecordingResponder idsResponder;
        // A second device is plugged on every row. Only the ids rows use it.
        const int idsDevice =
            m_fixture->plug({SimCollection::make(0xFF00, 0x03, 0, 0, 0)
                                 .withReport(HidReportKind::Feature, 1, 8)
                                 .withReport(HidReportKind::Feature, 2, 64)
                                 .withReport(HidReportKind::Output, 3, 33)
                                 .withReport(HidReportKind::Output, 4, 9)
                                 .withReport(HidReportKind::Input, 6, 17)},
                            {&idsResponder}, kVid, kPid, 2);
        SimRecordingResponder& responder = collection == "ids" ? idsResponder : *m_command;
        // Each reply starts with the id, then the bytes 1 and 2 for a feature or 3 for an input
        // report. A successful get is told by buffer[1]: 1 for a feature report, 3 for an input
        // report.
        responder.setFeatureReply(quint8(id), QByteArray(1, char(id)) + "\x01\x02");
        responder.setInputReply(quint8(id), QByteArray(1, char(id)) + "\x03");
        const QString path = collection == "ids" ? bus()->path(idsDevice) : bus()->path(m_device, 0);
        const HANDLE handle = bus()->open(path, access == "rw" ? HidAccess::ReadWrite
                                                  : access == "ro" ? HidAccess::Read
                                                                   : HidAccess::None);
        QVERIFY(handle != INVALID_HANDLE_VALUE);
        // A read needs a report already queued, because it is made with a zero timeout.
        if (op == "read")
            responder.pushInputReport(QByteArray(1, char(id)));

        QByteArray buffer(128, '\0');
        // The first byte carries the report id, which the bus checks the length against.
        buffer[0] = char(id);
        auto* data = reinterpret_cast<quint8*>(buffer.data());
        // 0x80000000 and 0xFFFFFFFF still fit in quint32, so the bus sees those lengths unchanged.
        const quint32 count = quint32(length);
        quint32 moved = 0;
        KHID::HidStatus status;
        if (op == "set")
            status = bus()->setFeature(handle, data, count);
        else if (op == "get")
            status = bus()->getFeature(handle, data, count);
        else if (op == "input")
            status = bus()->getInputReport(handle, data, count);
        else if (op == "write")
            status = bus()->write(handle, data, count, &moved);
        else
            status = bus()->read(handle, data, count, &moved, 0);
        QCOMPARE(status.error(), error);
        // A short reply also reports how much arrived. When the get asked for 12 bytes, replied()
        // must be below 12.
        if (error == EPROTO)
            QVERIFY(status.isShortReply() && status.replied() < count);

        // The firmware sees whole reports at their own length, and nothing of a refused one.
        const QList<QByteArray> seen = op == "set" ? responder.features() : op == "write" ? responder.outputs()
                                                                                           : QList<QByteArray>();
        // A set or a write that succeeds reaches the responder once, at the asked length. A
        // refused one does not reach it at all.
        if (op == "set" || op == "write")
            QCOMPARE(seen.size(), error == 0 ? 1 : 0);
        if (error == 0 && !seen.isEmpty())
            QCOMPARE(seen.first().size(), int(length));
        if (error == 0 && (op == "get" || op == "input"))
            QCOMPARE(buffer.at(1), char(op == "get" ? 1 : 3));
        bus()->close(handle);
    }

    void faults_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("collection");   // where the fault is set; -1 every collection
        QTest::addColumn<bool>("hits");        // whether it hits the command collection

        // Six faults times three rows each: the fault is armed on the whole device (-1), on
        // collection 0 where the handle is open, or on collection 1. Only the last leaves the
        // command collection's transfers untouched.
        for (auto [name, fault] : {std::pair{"write", SimBus::Fault::Write}, std::pair{"set feature", SimBus::Fault::SetFeature},
                                   std::pair{"get feature", SimBus::Fault::GetFeature},
                                   std::pair{"get input report", SimBus::Fault::GetInputReport},
                                   std::pair{"read", SimBus::Fault::Read}, std::pair{"open", SimBus::Fault::OpenWrite}}) {
            QTest::addRow("%s, whole device", name) << int(fault) << -1 << true;
            QTest::addRow("%s, this collection", name) << int(fault) << 0 << true;
            QTest::addRow("%s, another collection", name) << int(fault) << 1 << false;
        }
    }

    void faults()
    {
        QFETCH(int, fault);
        QFETCH(int, collection);
        QFETCH(bool, hits);
        // These replies let the get feature with id 5 and the get input report with id 4 succeed
        // when no fault is armed.
        m_command->setFeatureReply(5, QByteArray(1, char(5)));
        m_command->setInputReply(4, QByteArray(1, char(4)));
        const QString path = bus()->path(m_device, 0);
        const HANDLE handle = bus()->open(path, HidAccess::ReadWrite);

        // The reason a transfer gives (0: done); an open gives the device's open error.
        auto attempt = [&]() -> int {
            // The buffer's first byte is id 5, the command collection's feature id. The get input
            // report switches it to 4.
            quint8 buffer[65] = {5};
            quint32 count = 0;
            switch (SimBus::Fault(fault)) {
            case SimBus::Fault::Write: return bus()->write(handle, buffer, 65, &count).error();
            case SimBus::Fault::SetFeature: return bus()->setFeature(handle, buffer, 9).error();
            case SimBus::Fault::GetFeature: return bus()->getFeature(handle, buffer, 9).error();
            case SimBus::Fault::GetInputReport: buffer[0] = 4; return bus()->getInputReport(handle, buffer, 65).error();
            case SimBus::Fault::Read:
                // A read with a zero timeout needs a report already waiting.
                m_command->pushInputReport(QByteArray(1, char(4)));
                return bus()->read(handle, buffer, 65, &count, 0).error();
            default: {
                // Cleared first, so that lastOpenFailure describes this open and not an earlier
                // one.
                KHID::clearOpenFailure();
                const HANDLE h = bus()->open(path, HidAccess::ReadWrite);
                bus()->close(h);
                return h != INVALID_HANDLE_VALUE ? 0 : KHID::lastOpenFailure().error;
            }
            }
        };
        const bool isOpen = SimBus::Fault(fault) == SimBus::Fault::OpenWrite;
        // A fault armed as a device gone under the transfer, then one armed with the default reason (a stall),
        // then none.
        bus()->failNext(m_device, SimBus::Fault(fault), 1, collection, ENODEV);
        QCOMPARE(attempt(), hits ? (isOpen ? EIO : ENODEV) : 0);
        bus()->failNext(m_device, SimBus::Fault(fault), 1, collection);
        QCOMPARE(attempt(), hits ? (isOpen ? EIO : EPIPE) : 0);
        QCOMPARE(attempt(), 0);
        bus()->close(handle);
    }

    void neverAnswer()
    {
        m_command->setFeatureReply(5, QByteArray(1, char(5)));
        const HANDLE handle = bus()->open(bus()->path(m_device, 0), HidAccess::ReadWrite);
        // While the device never answers, a get feature times out, a write is accepted but never
        // reaches the responder, and a queued input report cannot be read.
        bus()->setNeverAnswer(m_device, true);
        quint8 buffer[65] = {5};
        quint32 count = 0;
        QCOMPARE(bus()->getFeature(handle, buffer, 9).error(), ETIMEDOUT);
        QVERIFY(bus()->write(handle, buffer, 65, &count));
        QVERIFY(m_command->outputs().isEmpty());
        m_command->pushInputReport(QByteArray(1, char(4)));
        QCOMPARE(bus()->read(handle, buffer, 65, &count, 0).error(), ETIMEDOUT);

        bus()->setNeverAnswer(m_device, false);
        // The id byte is set again because the earlier transfers used the same buffer.
        buffer[0] = 5;
        QVERIFY(bus()->getFeature(handle, buffer, 9));
        bus()->close(handle);
    }

    void latencyGoesThroughTheSleepHook()
    {
        const HANDLE handle = bus()->open(bus()->path(m_device, 0), HidAccess::ReadWrite);
        bus()->setLatency(m_device, 30);
        // Cleared after the handle is open and the latency is set, so only the two transfers below
        // are recorded: 30 ms each, giving {30, 30}.
        Platform::clearRecordedSleeps();
        quint8 buffer[65] = {5};
        quint32 count = 0;
        QVERIFY(bus()->write(handle, buffer, 65, &count));
        QVERIFY(bus()->setFeature(handle, buffer, 9));
        QCOMPARE(Platform::recordedSleeps(), (QList<int>{30, 30}));
        bus()->close(handle);
    }

    void responderDestroyedWhilePluggedIsDetached()
    {
        const HANDLE handle = bus()->open(bus()->path(m_device, 0), HidAccess::ReadWrite);
        // The responder is destroyed while its device stays plugged. Writes are still accepted,
        // but a get feature has no one to answer it and fails.
        m_command.reset();
        quint8 buffer[65] = {5};
        quint32 count = 0;
        QVERIFY(bus()->write(handle, buffer, 65, &count));   // accepted, answered by nobody
        QVERIFY(!bus()->getFeature(handle, buffer, 9));
        bus()->close(handle);
    }

    void transactionsUnderALockDoNotInterleave()
    {
        // The command collection answers each output with an input report, as the keyboard does.
        m_command->setInputReply(4, QByteArray(1, char(4)));
        const QString path = bus()->path(m_device, 0);
        QMutex transactionLock;
        bus()->clearTranscript();

        // Each thread runs 200 write and get-input-report pairs, each pair under the shared mutex
        // and between transaction marks. Two threads give the 400 writes counted below.
        auto worker = [&] {
            const HANDLE handle = bus()->open(path, HidAccess::ReadWrite);
            for (int i = 0; i < 200; ++i) {
                QMutexLocker lock(&transactionLock);
                bus()->beginTransaction();
                quint8 buffer[65] = {4};
                quint32 count = 0;
                bus()->write(handle, buffer, 65, &count);
                // Yields between the send and its reply, so the other thread gets every chance to
                // run there. Only the mutex keeps its transfers out of the pair.
                QThread::yieldCurrentThread();
                bus()->getInputReport(handle, buffer, 65);
                bus()->endTransaction();
            }
            bus()->close(handle);
        };
        QScopedPointer<QThread> a(QThread::create(worker));
        QScopedPointer<QThread> b(QThread::create(worker));
        a->start();
        b->start();
        QVERIFY(a->wait(TestWait::kBoundMs));
        QVERIFY(b->wait(TestWait::kBoundMs));

        const SimTranscript marked = bus()->transcript();
        QCOMPARE(int(std::count_if(marked.begin(), marked.end(), [](const SimTransfer& t) { return t.op == SimTransfer::Write; })),
                 400);
        QString why;
        QVERIFY2(SimBus::checkNoInterleaving(marked, &why), qPrintable(why));

        // Without the marks the send/reply pairs tell the same.
        SimTranscript unmarked;
        // isTransfer drops the begin and end marks, so the second check has only the send and
        // reply pairs to judge by.
        std::copy_if(marked.begin(), marked.end(), std::back_inserter(unmarked),
                     [](const SimTransfer& t) { return t.isTransfer(); });
        QVERIFY2(SimBus::checkNoInterleaving(unmarked, &why), qPrintable(why));
    }

    void interleavingCheck_data()
    {
        QTest::addColumn<QString>("tokens");
        QTest::addColumn<bool>("clean");
        // Inside another thread's marks, any send or reply breaks the rule, but an interrupt read
        // does not. A thread's transfer that comes inside another thread's open marks counts
        // against the one that opened first.
        QTest::newRow("marked, one after the other") << "A+ Aw Ag A- B+ Bw Bg B-" << true;
        QTest::newRow("marked, other thread inside") << "A+ Aw Bw Ag A-" << false;
        QTest::newRow("marked, both open, other's transfer first") << "A+ B+ Bw Bg B- Aw Ag A-" << false;
        QTest::newRow("marked, interrupt read inside") << "A+ Aw Br Ag A-" << true;
        QTest::newRow("unmarked, pairs in turn") << "Aw Ag Bs Bf Aw Ag" << true;
        // Unmarked, a send is paired with its own thread's next reply, and nothing from another
        // thread may come between them. A write followed by the same thread's next write has no
        // reply, so in "Aw Bw Bg Aw Ag" only B's pair and A's second pair count, and both are
        // whole.
        QTest::newRow("unmarked, send inside a pair") << "Aw Bw Ag Bg" << false;
        QTest::newRow("unmarked, reply inside a pair") << "Aw Bf Ag" << false;
        // A transfer on another device still breaks a pair.
        QTest::newRow("unmarked, other device counts too") << "Aw1 Bw2 Ag1" << false;
        QTest::newRow("unmarked, write without reply") << "Aw Bw Bg Aw Ag" << true;
    }

    void interleavingCheck()
    {
        QFETCH(QString, tokens);
        QFETCH(bool, clean);
        QString why;
        QCOMPARE(SimBus::checkNoInterleaving(transcriptOf(tokens), &why), clean);
        // The reason is filled in exactly when the check fails.
        QCOMPARE(why.isEmpty(), clean);
    }
};

QTEST_GUILESS_MAIN(TestSimBus)
#include "tst_simbus.moc"
