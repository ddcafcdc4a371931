/*
 * Exercises the KHID device layer against a simulated HID bus rather than real hardware. Before
 * each test, init() builds a fresh SimBusFixture and plugs two interfaces of one product; each
 * test then opens a KUSBDevice on one collection and checks what reaches that collection's
 * SimRecordingResponder and the bus transcript. Responders record the feature and output reports
 * they receive and answer reads with canned replies, while the transcript logs every open and
 * transfer, so tests clear it after setup to see only the step under test. A process-wide message
 * handler captures log lines, so tests can check logged failures and the exact text of the
 * printBuffer and printHidDetail dumps. The last tests cover HID enumeration, the Bluetooth walk
 * and KByteBuffer's growth and bounds, none of which need an opened device.
 */
#include "SimBusFixture.h"
#include "SimRecordingResponder.h"

#include "common/DeviceIds.h"
#include "hid/khid/KBLETools.h"
#include "hid/khid/KByteBuffer.h"
#include "hid/khid/KHidFunctions.h"
#include "hid/khid/KUSBDevice.h"
#include "TestWait.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace KHID;

namespace {

// Every device that init() plugs uses this vendor and product pair, so a lookup by the pair alone
// matches all of them; tests tell the devices apart by usage page, usage, feature length or a path
// part.
constexpr quint16 kVid = DeviceIds::kVendorId;
constexpr quint16 kPid = DeviceIds::kKeyboardWired;

// Guards g_log, because messages also arrive from worker threads in openArriving and
// readerThreadStops while the test thread reads the list.
QMutex g_logMutex;
QStringList g_log;
// Holds the handler that was installed before captureLog, so ~LogCapture can put it back.
QtMessageHandler g_previousHandler = nullptr;

// Keeps only the message text; type and context are dropped, so warnings and debug lines look
// alike in lines() and are matched by their text alone.
void captureLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QMutexLocker lock(&g_logMutex);
    g_log.append(message);
    Q_UNUSED(type);
    Q_UNUSED(context);
}

// Collects the debug log of every thread while it lives.
struct LogCapture {
    // Clears the log before installing the handler, so lines() shows only what was logged while
    // this capture lives.
    LogCapture()
    {
        QMutexLocker lock(&g_logMutex);
        g_log.clear();
        // qInstallMessageHandler returns the handler it replaces, which is saved so the destructor
        // can reinstall it.
        g_previousHandler = qInstallMessageHandler(captureLog);
    }
    ~LogCapture() { qInstallMessageHandler(g_previousHandler); }
    // Returns a copy taken under the lock, so callers can filter or count the lines while other
    // threads keep logging.
    QStringList lines() const
    {
        QMutexLocker lock(&g_logMutex);
        return g_log;
    }
};

// Builds a byte array from small integers; each value is cut to a char, so 0xA1 becomes the byte
// 0xA1.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Counts the transcript entries of one kind; openArriving uses it to count handle opens, and a
// full successful open shows 2.
int countOps(const SimTranscript& transcript, SimTransfer::Op op)
{
    return int(std::count_if(transcript.begin(), transcript.end(), [op](const SimTransfer& t) { return t.op == op; }));
}

} // namespace

class TestKhid : public QObject
{
    Q_OBJECT

private:
    // Reset in cleanup() before the responders are destroyed, because plug() receives raw
    // responder pointers that the bus keeps.
    std::unique_ptr<SimBusFixture> m_bus;
    // Interface 1: collection 1 page ff00 usage 1 (feature 9, id 5), collection 2 the same on page ff01
    // (id 6), collection 3 page ff00 usage 2 without feature reports. Interface 2: page ff00 usage 1
    // (feature 33, id 7).
    std::unique_ptr<SimRecordingResponder> m_vendorPtr, m_vendorAlt, m_small, m_second;
    // Device ids returned by plug() for interfaces 1 and 2; tests pass them to unplug, failNext,
    // openHandleCount and path.
    int m_first = -1;
    int m_other = -1;

    // Shortcut to the bus object the fixture owns.
    SimBus* bus() const { return m_bus->bus(); }
    // The responder behind collection 1 of interface 1, which is the collection openVendor opens.
    SimRecordingResponder& vendor() const { return *m_vendorPtr; }

    // Opens the vendor collection (feature 9, input 65, output 65, report id 5).
    void openVendor(KUSBDevice& device)
    {
        // A feature length of 9 picks collection 1 of interface 1, because interface 2's feature
        // length is 33; its value caps give report id 5.
        QVERIFY(device.initDevice(kVid, kPid, 0x01, 0xFF00, quint16(9)));
        QCOMPARE(device.deviceDetail().reportId(), quint8(5));
    }

private slots:
    // QtTest calls this before every test function, so each test starts from the same two plugged
    // interfaces and an empty transcript.
    void init()
    {
        m_bus = std::make_unique<SimBusFixture>();
        m_vendorPtr = std::make_unique<SimRecordingResponder>();
        m_vendorAlt = std::make_unique<SimRecordingResponder>();
        m_small = std::make_unique<SimRecordingResponder>();
        m_second = std::make_unique<SimRecordingResponder>();
        // Arguments to make() are usage page, usage, input, output and feature length, then report
        // id. Responders pair with collections in order, and the last plug() argument becomes the
        // mi_NN part of the path.
        m_first = m_bus->plug({SimCollection::make(0xFF00, 0x01, 65, 65, 9, 5),
                               SimCollection::make(0xFF01, 0x01, 65, 65, 9, 6),
                               SimCollection::make(0xFF00, 0x02, 9, 0, 0)},
                              {m_vendorPtr.get(), m_vendorAlt.get(), m_small.get()}, kVid, kPid, 1);
        // Same vendor, product, page and usage as collection 1, so only the feature length (33
        // against 9) or the path tells the two apart.
        m_other = m_bus->plug({SimCollection::make(0xFF00, 0x01, 65, 65, 33, 7)}, {m_second.get()}, kVid, kPid, 2);
        // Plugging leaves entries in the transcript; clearing them lets tests count only their own
        // transfers.
        bus()->clearTranscript();
    }

    void cleanup() { m_bus.reset(); }   // unplugs before the responders go

    // Looks up a collection by usage, usage page, feature length and product; the path fragment
    // shows which collection was chosen.
    void initDeviceByFeatureLength_data()
    {
        QTest::addColumn<int>("usage");
        QTest::addColumn<int>("usagePage");
        QTest::addColumn<int>("featureLength");
        QTest::addColumn<int>("productId");
        QTest::addColumn<QString>("expectedPath");   // empty: nothing matches

        // A feature length of 0 accepts any length, so the first collection in bus order, col01,
        // wins over interface 2.
        QTest::newRow("any length, first match wins") << 1 << 0xFF00 << 0 << int(kPid) << "&mi_01&col01#";
        QTest::newRow("exact length") << 1 << 0xFF00 << 33 << int(kPid) << "&mi_02#";
        QTest::newRow("exact length of the first") << 1 << 0xFF00 << 9 << int(kPid) << "&mi_01&col01#";
        // No collection has a feature length of 65. The 65-byte input and output lengths do not
        // count, because only the feature length is compared.
        QTest::newRow("no such length") << 1 << 0xFF00 << 65 << int(kPid) << "";
        QTest::newRow("other usage page") << 1 << 0xFF01 << 0 << int(kPid) << "&mi_01&col02#";
        // Usage 2 finds col03 even though that collection has no feature reports, since length 0
        // asks for none.
        QTest::newRow("other usage, no feature") << 2 << 0xFF00 << 0 << int(kPid) << "&mi_01&col03#";
        QTest::newRow("other product") << 1 << 0xFF00 << 0 << int(DeviceIds::kKeyboardWireless) << "";
    }

    void initDeviceByFeatureLength()
    {
        QFETCH(int, usage);
        QFETCH(int, usagePage);
        QFETCH(int, featureLength);
        QFETCH(int, productId);
        QFETCH(QString, expectedPath);

        KUSBDevice device;
        const bool ok = device.initDevice(kVid, quint16(productId), quint16(usage), quint16(usagePage),
                                          quint16(featureLength));
        // The row's path is empty exactly when no collection should match, and a match must leave
        // the device opened.
        QCOMPARE(ok, !expectedPath.isEmpty());
        QCOMPARE(device.isOpened(), ok);
        if (ok) {
            QVERIFY2(device.deviceDetail().devicePath.contains(expectedPath), qPrintable(device.deviceDetail().devicePath));
            QCOMPARE(device.deviceDetail().capabilities.usagePage, quint16(usagePage));
        } else {
            // A lookup that finds nothing must not open any interface along the way.
            QCOMPARE(countOps(bus()->transcript(), SimTransfer::Open), 0);
        }
    }

    // A path part narrows the lookup, but usage and usage page must still match.
    void initDeviceByPathPart_data()
    {
        QTest::addColumn<int>("usagePage");
        QTest::addColumn<QString>("pathPart");
        QTest::addColumn<QString>("expectedPath");

        QTest::newRow("collection") << 0xFF01 << "col02" << "&mi_01&col02#";
        QTest::newRow("interface") << 0xFF00 << "mi_02" << "&mi_02#";
        // col02 exists but is on page ff01, so with page ff00 the lookup fails.
        QTest::newRow("path of another usage page") << 0xFF00 << "col02" << "";
        // The path holds "mi_02" in lower case, so the upper-case part matches nothing.
        QTest::newRow("case-sensitive") << 0xFF00 << "MI_02" << "";
    }

    void initDeviceByPathPart()
    {
        QFETCH(int, usagePage);
        QFETCH(QString, pathPart);
        QFETCH(QString, expectedPath);

        KUSBDevice device;
        const bool ok = device.initDevice(kVid, kPid, 0x01, quint16(usagePage), pathPart);
        QCOMPARE(ok, !expectedPath.isEmpty());
        if (ok)
            QVERIFY(device.deviceDetail().devicePath.contains(expectedPath));
    }

    // While a device is open, both initDevice overloads, setDeviceDetail and open must refuse
    // without enumerating or touching the bus, and must keep the current detail.
    void initDeviceRefusedWhileOpened()
    {
        KUSBDevice device;
        openVendor(device);
        const QString path = device.deviceDetail().devicePath;
        bus()->clearTranscript();

        LogCapture log;
        QVERIFY(!device.initDevice(kVid, kPid, 0x01, 0xFF01, quint16(0)));
        QVERIFY(!device.initDevice(kVid, kPid, 0x01, 0xFF01, QStringLiteral("col02")));
        QVERIFY(!device.setDeviceDetail(KHidDetail()));
        QVERIFY(!device.open());
        // The same refusal line is logged once by each initDevice call; setDeviceDetail logs its
        // own line, without the trailing "!".
        QCOMPARE(log.lines().count(QStringLiteral("initDevice : Device正在运行，请先停止Device!")), 2);
        QVERIFY(log.lines().contains(QStringLiteral("setDeviceDetail : Device正在运行，请先停止Device")));
        QVERIFY(bus()->transcript().isEmpty());   // neither enumerated nor opened
        QCOMPARE(device.deviceDetail().devicePath, path);

        // Closed, the same object can be pointed at another interface.
        QVERIFY(device.close());
        // Closing invalidates the handles, which is what allows initDevice to succeed again on the
        // same object.
        QCOMPARE(device.writeHandle(), INVALID_HANDLE_VALUE);
        QVERIFY(device.initDevice(kVid, kPid, 0x01, 0xFF01, quint16(0)));
        // Report id 6 shows the reopened device is now col02 on page ff01.
        QCOMPARE(device.deviceDetail().reportId(), quint8(6));
    }

    // Collection 3 was made with no feature reports, so it has no feature value caps and
    // reportId() falls back to 0.
    void interfaceWithoutValueCapsHasReportIdZero()
    {
        KUSBDevice device;
        QVERIFY(device.initDevice(kVid, kPid, 0x02, 0xFF00, quint16(0)));
        QCOMPARE(device.deviceDetail().reportId(), quint8(0));
        QVERIFY(device.deviceDetail().featureValueCaps.isEmpty());
    }

    // The feature length R is 9 and one byte of the report is the id, so a payload may hold 1 to 8
    // bytes; both empty and full-length payloads are refused.
    void sendFeaturePayloadLengths_data()
    {
        QTest::addColumn<bool>("explicitId");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("expectOk");

        for (bool explicitId : {false, true}) {
            const char* form = explicitId ? "explicit id" : "interface id";
            QTest::addRow("%s, empty", form) << explicitId << 0 << false;
            QTest::addRow("%s, one byte", form) << explicitId << 1 << true;
            QTest::addRow("%s, R-1", form) << explicitId << 8 << true;
            QTest::addRow("%s, R", form) << explicitId << 9 << false;
        }
    }

    void sendFeaturePayloadLengths()
    {
        QFETCH(bool, explicitId);
        QFETCH(int, length);
        QFETCH(bool, expectOk);

        KUSBDevice device;
        openVendor(device);
        bus()->clearTranscript();
        // Takes the first `length` bytes of the nine, so each row sends a prefix of the same
        // pattern.
        const QByteArray payload = bytes({0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19}).left(length);
        // The explicit id does not have to be the interface's id 5; the test expects it on the
        // wire exactly as given.
        const BYTE id = 0x2A;
        const auto* data = reinterpret_cast<const BYTE*>(payload.constData());
        // The two-argument overload puts the interface's report id, 5, in front of the payload.
        const bool ok = explicitId ? device.sendFeature(id, data, quint32(length)) : device.sendFeature(data, quint32(length));
        QCOMPARE(ok, expectOk);
        if (!expectOk) {
            // A refused send must fail before any transfer, so neither the bus nor the responder
            // sees anything.
            QVERIFY(bus()->transcript().isEmpty());
            QVERIFY(vendor().features().isEmpty());
            return;
        }
        // Always a whole report: id, payload, zero tail.
        QByteArray expected = QByteArray(1, char(explicitId ? id : 5)) + payload;
        expected.append(QByteArray(9 - expected.size(), '\0'));
        QCOMPARE(vendor().features(), QList<QByteArray>{expected});
        QCOMPARE(bus()->transcript().constLast().bytes, expected);
    }

    // The reply is a 9-byte report; without an explicit id the caller needs room for the 8 bytes
    // after the id, and with one it needs room for all 9.
    void readFeatureLengths_data()
    {
        QTest::addColumn<bool>("explicitId");
        QTest::addColumn<int>("outSize");
        QTest::addColumn<QByteArray>("expected");   // empty: refused

        const QByteArray report = bytes({0x05, 1, 2, 3, 4, 5, 6, 7, 8});
        QTest::newRow("id stripped") << false << 8 << report.mid(1);
        QTest::newRow("id stripped, larger buffer") << false << 32 << report.mid(1);
        // Seven bytes cannot hold the 8 payload bytes, so the read is refused rather than
        // truncated.
        QTest::newRow("id stripped, buffer too small") << false << 7 << QByteArray();
        QTest::newRow("id kept") << true << 9 << report;
        QTest::newRow("id kept, buffer too small") << true << 8 << QByteArray();
    }

    void readFeatureLengths()
    {
        QFETCH(bool, explicitId);
        QFETCH(int, outSize);
        QFETCH(QByteArray, expected);

        // The canned reply for id 5 includes the id byte itself, as a feature report is returned.
        vendor().setFeatureReply(5, bytes({0x05, 1, 2, 3, 4, 5, 6, 7, 8}));
        KUSBDevice device;
        openVendor(device);

        // Filling the buffer with 0xEE makes any byte written past the expected length visible.
        QByteArray out(64, char(0xEE));
        auto* data = reinterpret_cast<BYTE*>(out.data());
        const bool ok = explicitId ? device.readFeature(BYTE(5), data, quint32(outSize))
                                   : device.readFeature(data, quint32(outSize));
        QCOMPARE(ok, !expected.isEmpty());
        if (ok)
            QCOMPARE(out.left(expected.size()), expected);
        // Nothing beyond the report is touched, and a refused read touches nothing.
        QCOMPARE(out.mid(expected.size()), QByteArray(64 - expected.size(), char(0xEE)));
    }

    // A failed feature request must leave the caller's buffer exactly as it was.
    void readFeatureFailureCopiesNothing()
    {
        KUSBDevice device;
        openVendor(device);
        QByteArray out(16, char(0xEE));
        // The responder knows no feature report 9: the request fails.
        QVERIFY(!device.readFeature(BYTE(9), reinterpret_cast<BYTE*>(out.data()), 16));
        // Checks that no partial data was copied before the failure was noticed.
        QCOMPARE(out, QByteArray(16, char(0xEE)));
    }

    void readInputReportClampedToCallerLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("shorter than the report") << 10;
        QTest::newRow("exactly the report") << 65;
        QTest::newRow("longer than the report") << 100;
    }

    // The input report is 65 bytes, and the copy is the smaller of that and the caller's length.
    // For 100, 65 bytes land and the other 63 of the 128 stay 0xEE.
    void readInputReportClampedToCallerLength()
    {
        QFETCH(int, length);
        QByteArray report(65, '\0');
        // Byte i holds i + 1, so a shifted or misplaced copy shows up in the comparison.
        for (int i = 0; i < report.size(); ++i)
            report[i] = char(i + 1);
        report[0] = 0x04;   // the status byte sits where the id is
        vendor().setInputReply(4, report);

        KUSBDevice device;
        openVendor(device);
        QByteArray out(128, char(0xEE));
        QVERIFY(device.readInputReport(BYTE(4), reinterpret_cast<BYTE*>(out.data()), quint32(length)));
        // For example, length 10 copies 10 bytes, and the 65 and 100 rows both copy 65.
        const int copied = qMin(length, 65);
        QCOMPARE(out.left(copied), report.left(copied));
        QCOMPARE(out.mid(copied), QByteArray(128 - copied, char(0xEE)));
    }

    // The output length R is 65; a payload of up to 64 bytes goes out, an empty one is allowed
    // here unlike for features, and anything longer is refused.
    void sendOutputReport_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("expectOk");
        QTest::newRow("empty") << 0 << true;
        QTest::newRow("short, zero tail") << 3 << true;
        QTest::newRow("R-1") << 64 << true;
        QTest::newRow("R: oversize") << 65 << false;
        QTest::newRow("beyond the buffer") << 4000 << false;
    }

    void sendOutputReport()
    {
        QFETCH(int, length);
        QFETCH(bool, expectOk);

        KUSBDevice device;
        openVendor(device);
        bus()->clearTranscript();
        QByteArray payload(length, '\0');
        for (int i = 0; i < length; ++i)
            payload[i] = char(0xA0 + (i % 16));
        QCOMPARE(device.sendOutputReport(BYTE(4), reinterpret_cast<const BYTE*>(payload.constData()), quint32(length)),
                 expectOk);
        if (!expectOk) {
            QVERIFY(bus()->transcript().isEmpty());
            return;
        }
        // For length 3 the report is 04 A0 A1 A2 followed by 61 zeros, so all 65 bytes go out.
        QByteArray expected = QByteArray(1, char(4)) + payload;
        expected.append(QByteArray(65 - expected.size(), '\0'));
        QCOMPARE(bus()->transcript().constLast().bytes, expected);   // all R bytes go out
        QCOMPARE(vendor().outputs(), QList<QByteArray>{expected});
    }

    // Reports of different lengths in one collection each go at their own id's length; a caller reads the
    // report with zeros up to the interface's length, as before.
    void reportsGoAtTheirIdsLength()
    {
        SimRecordingResponder responder;
        // This collection's own lengths are 0, and its reports are declared one by one with
        // different sizes. The 64-byte lookup below succeeds, so its feature length comes from its
        // longest feature report.
        m_bus->plug({SimCollection::make(0xFF02, 0x01, 0, 0, 0)
                         .withReport(HidReportKind::Feature, 1, 8)
                         .withReport(HidReportKind::Feature, 2, 64)
                         .withReport(HidReportKind::Output, 3, 33)
                         .withReport(HidReportKind::Output, 4, 9)
                         .withReport(HidReportKind::Input, 6, 17)
                         .withReport(HidReportKind::Input, 7, 5)},
                    {&responder}, kVid, kPid, 4);
        KUSBDevice device;
        QVERIFY(device.initDevice(kVid, kPid, 0x01, 0xFF02, quint16(64)));
        const BYTE payload[3] = {0xA1, 0xA2, 0xA3};

        QVERIFY(device.sendFeature(BYTE(1), payload, 3));
        QVERIFY(device.sendFeature(BYTE(2), payload, 3));
        // Report 1 is 8 bytes (id, three payload bytes, four zeros) and report 2 is 64 bytes,
        // padded to each one's own length.
        QCOMPARE(responder.features(), (QList<QByteArray>{bytes({1, 0xA1, 0xA2, 0xA3, 0, 0, 0, 0}),
                                                          bytes({2, 0xA1, 0xA2, 0xA3}) + QByteArray(60, '\0')}));
        QVERIFY(device.sendOutputReport(BYTE(4), payload, 3));
        QVERIFY(device.sendOutputReport(BYTE(3), payload, 3));
        // Output id 4 was sent first and is 9 bytes long; id 3 follows at 33 bytes.
        QCOMPARE(responder.outputs().first(), bytes({4, 0xA1, 0xA2, 0xA3, 0, 0, 0, 0, 0}));
        QCOMPARE(responder.outputs().last().size(), 33);

        // Report 7 is only 5 bytes; the interface's input length is 17, the size of report 6.
        responder.setInputReply(7, bytes({7, 0x71, 0x72, 0x73, 0x74}));
        QByteArray in(32, char(0xEE));
        QVERIFY(device.readInputReport(BYTE(7), reinterpret_cast<BYTE*>(in.data()), 20));
        // The 5 report bytes, then zeros up to 17, and the last 3 of the 20 requested bytes stay
        // 0xEE, so nothing past the interface length is written.
        QCOMPARE(in.left(20), bytes({7, 0x71, 0x72, 0x73, 0x74}) + QByteArray(12, '\0') + QByteArray(3, char(0xEE)));
        // The transfer itself asked for only the 5 bytes of report 7, not the caller's 20.
        QCOMPARE(bus()->transcript().constLast().bytes.size(), 5);   // asked at its own length

        // A payload longer than its report holds, or a report the collection does not have, goes nowhere.
        const int sent = bus()->transcript().size();
        // An 8-byte payload plus the id makes 9, one more than report 1's 8 bytes.
        QVERIFY(!device.sendFeature(BYTE(1), payload, 3 + 5));
        // ignoreMessage makes the test fail unless this warning is actually logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has no feature report 9")));
        QVERIFY(!device.sendFeature(BYTE(9), payload, 3));
        // An undeclared report id is reported as EINVAL through lastStatus().
        QCOMPARE(device.lastStatus().error(), EINVAL);
        QCOMPARE(bus()->transcript().size(), sent);
    }

    // Once a transfer finds the device unplugged, the channel tries nothing more until it is opened again.
    void unpluggedChannelStopsTrying()
    {
        // After unplugging, exactly one transfer reaches the bus; it discovers the device is gone,
        // and every later call fails with ENODEV without a transfer.
        KUSBDevice device;
        openVendor(device);
        bus()->unplug(m_first);
        // Cleared after the unplug, so the single entry counted later is the failing sendFeature.
        bus()->clearTranscript();
        const BYTE payload[2] = {1, 2};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the device is gone")));
        QVERIFY(!device.sendFeature(payload, 2));
        QVERIFY(device.isGone());
        QCOMPARE(device.lastStatus().error(), ENODEV);
        QCOMPARE(bus()->transcript().size(), 1);

        BYTE buffer[65] = {};
        DWORD count = 0;
        // Each kind of transfer is tried once more, and none of them may reach the bus.
        QVERIFY(!device.sendOutputReport(BYTE(4), payload, 2));
        QVERIFY(!device.readFeature(buffer, sizeof buffer));
        QVERIFY(!device.readInputReport(BYTE(4), buffer, sizeof buffer));
        QVERIFY(!device.writeData(buffer, 65, &count));
        // The fourth argument is a timeout of 0, so this call would not block even if it reached
        // the handle.
        QVERIFY(!device.readData(buffer, 65, &count, 0));
        QCOMPARE(device.lastStatus().error(), ENODEV);
        // The library-wide transfer status records the same ENODEV as the device's own status.
        QCOMPARE(KHID::lastTransferStatus().error(), ENODEV);
        QCOMPARE(bus()->transcript().size(), 1);
    }

    // setDeviceDetail is accepted while closed and gives the device real lengths, so each call
    // below is refused for not being opened rather than for a bad length.
    void everyOperationFailsWhenNotOpened()
    {
        KUSBDevice device;
        QVERIFY(device.setDeviceDetail([] {
            KHidDetail d;
            d.capabilities.featureReportByteLength = 9;
            d.capabilities.inputReportByteLength = 65;
            d.capabilities.outputReportByteLength = 65;
            return d;
        }()));
        BYTE buffer[128] = {1, 2, 3};
        DWORD count = 77;
        QVERIFY(!device.isOpened());
        // No read handle exists until the device is opened.
        QCOMPARE(device.readHandle(), INVALID_HANDLE_VALUE);
        QVERIFY(!device.sendFeature(buffer, 4));
        QVERIFY(!device.sendFeature(BYTE(1), buffer, 4));
        QVERIFY(!device.readFeature(buffer, sizeof buffer));
        QVERIFY(!device.readFeature(BYTE(1), buffer, sizeof buffer));
        QVERIFY(!device.sendOutputReport(BYTE(1), buffer, 4));
        QVERIFY(!device.readInputReport(BYTE(1), buffer, 65));
        QVERIFY(!device.writeData(buffer, 65, &count));
        QVERIFY(!device.readData(buffer, 65, &count));
        QVERIFY(!device.writeReportWithId(buffer, 8, &count));
        QVERIFY(!device.readReportWithId(buffer, 8, &count));
        QVERIFY(!device.writeReportChunks(buffer, 16, 8));
        QVERIFY(!device.readReportChunks(buffer, 8, 2));
        // None of the refused calls produced a transfer or an open on the bus.
        QVERIFY(bus()->transcript().isEmpty());
    }

    void writeHandleClosedWhenReadHandleFails()
    {
        // The next read-handle open of this device fails once, so initDevice fails partway through
        // opening.
        bus()->failNext(m_first, SimBus::Fault::OpenRead);
        LogCapture log;
        KUSBDevice device;
        QVERIFY(!device.initDevice(kVid, kPid, 0x01, 0xFF00, quint16(9)));
        // The read-handle failure is logged under this fixed message.
        QVERIFY(log.lines().contains(QStringLiteral("打开读取句柄失败")));
        QVERIFY(!device.isOpened());
        QCOMPARE(device.writeHandle(), INVALID_HANDLE_VALUE);
        // No handle is left open after the failed open, including the write handle.
        QCOMPARE(bus()->openHandleCount(m_first), 0);

        // The fault is spent: the next attempt opens both handles.
        QVERIFY(device.open());
        // A successful open holds two handles on the device, one for writing and one for reading,
        // and close releases both.
        QCOMPARE(bus()->openHandleCount(m_first), 2);
        QVERIFY(device.close());
        QCOMPARE(bus()->openHandleCount(m_first), 0);
    }

    // An interface that is arriving is opened once the system has set it up, on the system's events and never
    // on a clock: the open waits on its own thread while this one goes on and makes the event that lets it go on.
    // A node the system has set up and that refuses, or a device that is not there at all, fails at once with
    // the reason; one that is never set up fails with its reason when the wait runs out.
    void openArriving_data()
    {
        // One of "plugged", "unsettled", "first only", "refused" or "absent"; the test builds the
        // devices from it.
        QTest::addColumn<QString>("state");       // how the device is when the open starts
        QTest::addColumn<QString>("later");       // what happens while the open waits
        QTest::addColumn<bool>("opened");
        QTest::addColumn<int>("error");           // the failure noted for the user
        QTest::addColumn<bool>("waited");         // the open waited for the system
        QTest::newRow("set up: at once") << "plugged" << "" << true << 0 << false;
        // The command interface is plugged but not set up until the test settles it while the open
        // waits.
        QTest::newRow("not yet set up: opens once it is") << "unsettled" << "settle" << true << 0 << true;
        // Only interface 0 is present at first; the command interface is plugged while the open
        // waits.
        QTest::newRow("another interface first: opens when it comes") << "first only" << "plug" << true << 0 << true;
        QTest::newRow("set up and refused: at once") << "refused" << "" << false << int(EACCES) << false;
        // With neither interface plugged the open gives up at once and notes no error, so the
        // expected error is 0.
        QTest::newRow("not there at all: at once") << "absent" << "" << false << 0 << false;
        // Without a later event the 300 ms wait runs out, and the noted reason is EACCES.
        QTest::newRow("never set up: its reason after the wait") << "unsettled" << "" << false << int(EACCES) << true;
        QTest::newRow("cancelled while it waits") << "unsettled" << "cancel" << false << int(EACCES) << true;
    }

    void openArriving()
    {
        QFETCH(QString, state);
        QFETCH(QString, later);
        QFETCH(bool, opened);
        QFETCH(int, error);
        QFETCH(bool, waited);
        // The fixture's own devices are of another product id.
        constexpr quint16 kArriving = DeviceIds::kKeyboardWireless;
        SimRecordingResponder boot, command;
        // An interface 0 collection on another usage page, present so the open has something it
        // must pass over.
        const SimCollection bootCollection = SimCollection::make(0x0001, 0x06, 9, 2, 0);
        const SimCollection commandCollection = SimCollection::make(0xFF00, 0x01, 65, 65, 9, 5);
        int commandId = -1;
        // "absent" plugs nothing; "first only" plugs interface 0 and leaves the command interface
        // for later.
        if (state != QLatin1String("absent"))
            m_bus->plug({bootCollection}, {&boot}, kVid, kArriving, 0);
        if (state != QLatin1String("first only") && state != QLatin1String("absent"))
            commandId = m_bus->plug({commandCollection}, {&command}, kVid, kArriving, 1);
        if (state == QLatin1String("unsettled"))
            bus()->setUnsettled(commandId);
        // A refused device has EACCES set as its open error, and its next write open fails, so the
        // open fails at once with that reason.
        if (state == QLatin1String("refused")) {
            bus()->setOpenError(commandId, EACCES);
            bus()->failNext(commandId, SimBus::Fault::OpenWrite);
        }
        // Without a later event the wait runs out; kept short where it is meant to.
        const int previousWait = KUSBDevice::arrivalWaitMs();
        // A 300 ms wait only where the row expects the wait to run out; otherwise the test's
        // general bound, so a slow machine does not time out before the event.
        KUSBDevice::setArrivalWaitMs(later.isEmpty() && waited ? 300 : TestWait::kBoundMs);
        // Clears the failure left by earlier tests, so lastOpenFailure() shows only this open's
        // reason.
        clearOpenFailure();
        LogCapture log;
        KUSBDevice device;
        std::atomic<bool> result{false};
        // openArriving blocks while it waits for the system, so it runs on its own thread while
        // this one supplies the event.
        std::unique_ptr<QThread> worker(QThread::create(
            [&] { result = device.openArriving(kVid, kArriving, 0x01, 0xFF00, quint16(9)); }));
        worker->start();
        if (!later.isEmpty()) {
            // Once the open waits (it logged so), this thread makes the event it waits for.
            WAIT_VERIFY(log.lines().filter(QStringLiteral("waiting for the system to set up")).size() == 1);
            if (later == QLatin1String("settle"))
                bus()->settle(commandId);
            else if (later == QLatin1String("plug"))
                commandId = m_bus->plug({commandCollection}, {&command}, kVid, kArriving, 1);
            else
                device.cancelArriving();
        }
        // WAIT_VERIFY polls until the worker ends, so a hung open fails the test instead of
        // hanging it.
        WAIT_VERIFY(worker->isFinished());
        KUSBDevice::setArrivalWaitMs(previousWait);
        QCOMPARE(result.load(), opened);
        QCOMPARE(device.isOpened(), opened);
        if (opened)
            QVERIFY(device.deviceDetail().devicePath.contains(QStringLiteral("&mi_01#")));
        else
            QCOMPARE(lastOpenFailure().error, error);
        // The waiting line appears exactly once on every path that waited, and never otherwise.
        const bool sawWait = log.lines().filter(QStringLiteral("waiting for the system to set up")).size() == 1;
        QCOMPARE(sawWait, waited);
        if (!waited)
            QCOMPARE(countOps(bus()->transcript(), SimTransfer::Open), opened ? 2 : error ? 1 : 0);
    }

    void writeHandleFailureLogged()
    {
        // Fails the next write-handle open of the vendor device, so the read handle is never
        // reached.
        bus()->failNext(m_first, SimBus::Fault::OpenWrite);
        LogCapture log;
        KUSBDevice device;
        QVERIFY(!device.initDevice(kVid, kPid, 0x01, 0xFF00, quint16(9)));
        QVERIFY(log.lines().contains(QStringLiteral("打开写入句柄失败")));
        // The failed initDevice leaves no handle open on the device.
        QCOMPARE(bus()->openHandleCount(m_first), 0);
    }

    // Each row makes one report length larger than the device layer accepts; 2049 is one past the
    // 2048 bytes that writeReportChunks fills.
    void reportLengthsBeyondTheBuffersAreRefused_data()
    {
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("output");
        QTest::addColumn<int>("feature");
        QTest::newRow("input") << 4096 << 65 << 9;
        QTest::newRow("output") << 65 << 2049 << 9;
        QTest::newRow("feature") << 65 << 65 << 65535;
    }

    void reportLengthsBeyondTheBuffersAreRefused()
    {
        QFETCH(int, input);
        QFETCH(int, output);
        QFETCH(int, feature);
        // Removes every plugged device, so the lookup below can match only the oversized
        // collection.
        bus()->reset();
        // Plugged with a null responder, because no transfer is expected to reach it.
        const int id = m_bus->plug({SimCollection::make(0xFF00, 0x01, quint16(input), quint16(output), quint16(feature), 5)},
                                   {nullptr}, kVid, kPid);
        KUSBDevice device;
        // A feature length of 0 accepts any length, so the failure comes from the oversized
        // lengths themselves.
        QVERIFY(!device.initDevice(kVid, kPid, 0x01, 0xFF00, quint16(0)));
        // The device is refused before any handle stays open.
        QCOMPARE(bus()->openHandleCount(id), 0);
    }

    void destructorClosesHandles()
    {
        {
            // Opened inside an inner scope, so its destructor runs before the check after the
            // block.
            KUSBDevice device;
            openVendor(device);
            QCOMPARE(bus()->openHandleCount(m_first), 2);
        }
        QCOMPARE(bus()->openHandleCount(m_first), 0);
    }

    // Writes a 64-byte payload behind the interface id and reads back an echoed input report
    // without its id.
    void reportWithIdRoundTrip()
    {
        KUSBDevice device;
        openVendor(device);
        // The responder answers the next input read with these bytes: the id 5, then C1 and C2.
        vendor().setEchoInput(bytes({0x05, 0xC1, 0xC2}));
        const QByteArray payload(64, char(0x33));
        DWORD count = 0;
        QVERIFY(device.writeReportWithId(reinterpret_cast<const BYTE*>(payload.constData()), 64, &count));
        // count is the number of bytes written, 65: the id plus the 64 payload bytes.
        QCOMPARE(count, DWORD(65));
        QCOMPARE(vendor().outputs().constLast(), QByteArray(1, char(5)) + payload);

        BYTE out[64] = {};
        // The read strips the id byte 05, so the payload begins at out[0].
        QVERIFY(device.readReportWithId(out, 64, &count));
        QCOMPARE(out[0], BYTE(0xC1));
        QCOMPARE(out[1], BYTE(0xC2));
        QCOMPARE(out[2], BYTE(0));

        // A length no opened interface can carry is refused, not allocated and copied.
        const int before = vendor().outputs().size();
        QVERIFY(!device.writeReportWithId(reinterpret_cast<const BYTE*>(payload.constData()), 0xFFFFFFFFu, &count));
        // 2048 bytes plus the id is more than any opened interface can carry, so this is refused
        // like the wrapping length above.
        QVERIFY(!device.writeReportWithId(reinterpret_cast<const BYTE*>(payload.constData()), 2048, &count));
        QVERIFY(!device.readReportWithId(out, 0xFFFFFFFFu, &count));
        QCOMPARE(vendor().outputs().size(), before);
    }

    // reports is the number of output reports expected: total divided by chunk, rounded up, with
    // each report one id byte plus chunk payload bytes.
    void writeReportChunks_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<int>("reports");   // -1: refused
        QTest::newRow("nothing") << 0 << 32 << 0;
        QTest::newRow("exact pieces") << 96 << 32 << 3;
        // 100 bytes in 32-byte pieces need 4 reports, and the last holds 4 payload bytes followed
        // by 28 zeros.
        QTest::newRow("short last piece") << 100 << 32 << 4;
        QTest::newRow("run fills the buffer") << 2016 << 63 << 32;   // 32 * 64 = 2048
        QTest::newRow("run beyond the buffer") << 2048 << 63 << -1;  // 33 * 64 = 2112
        QTest::newRow("zero chunk") << 10 << 0 << -1;
    }

    void writeReportChunks()
    {
        QFETCH(int, total);
        QFETCH(int, chunk);
        QFETCH(int, reports);
        bus()->reset();
        SimRecordingResponder responder;
        // The output length is chunk + 1, so each report holds exactly one chunk behind the id 3.
        m_bus->plug({SimCollection::make(0xFF00, 0x01, quint16(chunk + 1), quint16(chunk + 1), 0, 3)}, {&responder},
                    kVid, kPid);
        KUSBDevice device;
        QVERIFY(device.initDevice(kVid, kPid, 0x01, 0xFF00, quint16(0)));

        QByteArray payload(total, '\0');
        for (int i = 0; i < total; ++i)
            payload[i] = char(i % 251 + 1);
        const bool ok = device.writeReportChunks(reinterpret_cast<const BYTE*>(payload.constData()), quint32(total),
                                                 quint32(chunk));
        QCOMPARE(ok, reports >= 0);
        if (!ok) {
            // A refused write sends nothing, not even its first chunks.
            QVERIFY(responder.outputs().isEmpty());
            return;
        }
        const QList<QByteArray> outputs = responder.outputs();
        QCOMPARE(outputs.size(), reports);
        QByteArray joined;
        for (const QByteArray& report : outputs) {
            QCOMPARE(report.size(), chunk + 1);
            QCOMPARE(report.at(0), char(3));
            joined += report.mid(1);
        }
        // Joined in order, the chunks give back the payload, and whatever follows it in the last
        // report is zero.
        QCOMPARE(joined.left(total), payload);
        QCOMPARE(joined.mid(total), QByteArray(joined.size() - total, '\0'));
    }

    void readReportChunks()
    {
        KUSBDevice device;
        openVendor(device);
        // Two queued 65-byte input reports with id 5; the read takes 64 bytes from each, dropping
        // the id.
        vendor().pushInputReport(QByteArray(1, char(5)) + QByteArray(64, 'a'));
        vendor().pushInputReport(QByteArray(1, char(5)) + QByteArray(64, 'b'));
        QByteArray out(128, '\0');
        QVERIFY(device.readReportChunks(reinterpret_cast<BYTE*>(out.data()), 64, 2));
        QCOMPARE(out, QByteArray(64, 'a') + QByteArray(64, 'b'));
        // More than the receive buffer holds is refused before any read.
        QVERIFY(!device.readReportChunks(reinterpret_cast<BYTE*>(out.data()), 64, 40));
    }

    // How a reader thread is stopped: its blocking read returns false on a cancel, and on close.
    void readerThreadStops_data()
    {
        QTest::addColumn<bool>("byClose");
        QTest::newRow("cancel") << false;
        QTest::newRow("close") << true;
    }

    // A reader thread blocks on readData with no input queued, and the test stops it either by
    // cancelling its I/O or by closing its handle.
    void readerThreadStops()
    {
        QFETCH(bool, byClose);
        KUSBDevice device;
        openVendor(device);
        std::atomic<int> result{-1};
        QScopedPointer<QThread> reader(QThread::create([&] {
            BYTE buffer[65];
            DWORD count = 0;
            result = device.readData(buffer, sizeof buffer, &count) ? 1 : 0;
        }));
        reader->start();
        // Waits until the bus sees the read blocked, so the cancel or close reaches a read that is
        // in progress.
        WAIT_COMPARE(bus()->blockedReads(), 1);
        if (byClose)
            closeHandle(device.readHandle());
        else
            cancelHandleIo(device.readHandle());
        // The reader must return within 2 seconds, and result must be 0 because its read failed.
        QVERIFY(reader->wait(2000));
        QCOMPARE(result.load(), 0);
        if (byClose)
            return;
        // The handle stays usable after a cancel.
        vendor().pushInputReport(QByteArray(1, char(5)) + QByteArray("\x42", 1));
        BYTE buffer[65];
        DWORD count = 0;
        QVERIFY(device.readData(buffer, sizeof buffer, &count, 0));
        // count is the full 65-byte report, id included, and byte 1 is the payload byte 0x42.
        QCOMPARE(count, DWORD(65));
        QCOMPARE(buffer[1], BYTE(0x42));
    }

    void enumerationSkipsUnreadableInterfacesAndStops()
    {
        // Makes the query of one collection of interface 1 fail once, so the enumeration skips it
        // and goes on with the rest.
        bus()->failNext(m_first, SimBus::Fault::Query, 1, 0);
        QStringList seen;
        enumHidDevices([&](KHidDetail detail, bool&) { seen.append(detail.devicePath); });
        // Four collections are plugged and one query fails, so three are seen, and col01 is not
        // first.
        QCOMPARE(seen.size(), 3);
        QVERIFY(!seen.first().contains("col01"));

        seen.clear();
        // Setting keepGoing to false in the first callback ends the walk after one device.
        enumHidDevices([&](KHidDetail detail, bool& keepGoing) {
            seen.append(detail.devicePath);
            keepGoing = false;
        });
        QCOMPARE(seen.size(), 1);
        QVERIFY(seen.first().contains("&mi_01&col01#"));
    }

    void hidDetailFields()
    {
        KHidDetail detail;
        // Interface 2 has a single collection, so its path leads to the 33-byte feature collection
        // with report id 7.
        QVERIFY(getHidDetail(bus()->path(m_other), detail));
        QCOMPARE(detail.vendorId, kVid);
        QCOMPARE(detail.productId, kPid);
        QCOMPARE(detail.versionNumber, quint16(0x0100));
        QCOMPARE(detail.productName, QStringLiteral("Simulated device"));
        QCOMPARE(detail.capabilities.featureReportByteLength, quint16(33));
        QCOMPARE(detail.capabilities.numberFeatureValueCaps, quint16(1));
        QCOMPARE(detail.reportId(), quint8(7));
        // A path that is not on the bus fails the lookup.
        QVERIFY(!getHidDetail(QStringLiteral("\\\\?\\hid#vid_3a7e&pid_5c21#nothing"), detail));
    }

    void featureValueCapsKeepTheFirstTen()
    {
        // make() gives this collection one feature value cap, id 11; the loop adds 11 more, ids 12
        // to 22, making 12 in all.
        SimCollection many = SimCollection::make(0xFF00, 0x03, 0, 0, 9, 11);
        for (int id = 12; id < 23; ++id) {
            KHID::HidValueCaps value;
            value.reportId = quint8(id);
            many.featureValueCaps.append(value);
        }
        SimRecordingResponder responder;
        const int id = m_bus->plug({many}, {&responder}, kVid, kPid, 3);
        KHidDetail detail;
        QVERIFY(getHidDetail(bus()->path(id), detail));
        // Only the first 10 of the 12 are kept, so reportId() still comes from the first cap, 11.
        QCOMPARE(detail.featureValueCaps.size(), 10);
        QCOMPARE(detail.reportId(), quint8(11));
        // Unplugged here because this device is not part of init()'s fixed set.
        bus()->unplug(id);
    }

    void printBufferLines_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("perLine");
        QTest::addColumn<QList<int>>("entriesPerLine");
        // Each row lists the number of entries on each dump line: 20 bytes at 8 per line give 8, 8
        // and 4.
        QTest::newRow("20 by 8") << 20 << 8 << QList<int>{8, 8, 4};
        QTest::newRow("16 by 8") << 16 << 8 << QList<int>{8, 8};
        QTest::newRow("one byte") << 1 << 8 << QList<int>{1};
        QTest::newRow("empty") << 0 << 8 << QList<int>{};
        QTest::newRow("5 by 2") << 5 << 2 << QList<int>{2, 2, 1};
    }

    void printBufferLines()
    {
        QFETCH(int, length);
        QFETCH(int, perLine);
        QFETCH(QList<int>, entriesPerLine);
        QByteArray data(length, '\0');
        // Byte i is i * 17, so byte 0 is 0 and byte 1 is 0x11, as the prefix check below expects.
        for (int i = 0; i < length; ++i)
            data[i] = char(i * 17);

        LogCapture log;
        printBuffer(reinterpret_cast<const BYTE*>(data.constData()), length, perLine);
        const QStringList lines = log.lines();
        // The dump is a header line, a size line, then one line per group of perLine bytes; an
        // empty buffer prints only the two header lines.
        QCOMPARE(lines.size(), 2 + entriesPerLine.size());
        QCOMPARE(lines.at(0), QStringLiteral("----- print buffer -----"));
        QCOMPARE(lines.at(1), QStringLiteral("bufferSize: %1").arg(length));
        for (int i = 0; i < entriesPerLine.size(); ++i)
            QCOMPARE(lines.at(2 + i).count(QLatin1Char('[')), entriesPerLine.at(i));
        if (length >= 2)
            QVERIFY(lines.at(2).startsWith(QStringLiteral("[ 0:0x 0] [ 1:0x11] ")));
    }

    void printHidDetailFormat()
    {
        KHidDetail detail;
        // path(m_first, 0) is collection 1 of interface 1, with vendor id, product id, usage 1 and
        // page ff00.
        QVERIFY(getHidDetail(bus()->path(m_first, 0), detail));
        LogCapture log;
        printHidDetail(detail);
        const QStringList lines = log.lines();
        QCOMPARE(lines.value(0), QStringLiteral("----- base info -----"));
        QCOMPARE(lines.value(2), QStringLiteral("VendorID: 0x3a7e"));
        QCOMPARE(lines.value(3), QStringLiteral("ProductID: 0x5c21"));
        QCOMPARE(lines.value(7), QStringLiteral("Usage: 0x1"));
        QCOMPARE(lines.value(8), QStringLiteral("UsagePage: 0xff00"));
        QVERIFY(lines.contains(QStringLiteral("FeatureReportByteLength: 9")));
        QVERIFY(lines.contains(QStringLiteral("ReportID: 5")));
    }

    // The whole dump, character for character: two-digit indexes, lower-case hex, the blank after each entry.
    void printBufferText()
    {
        QByteArray data(12, '\0');
        for (int i = 0; i < data.size(); ++i)
            data[i] = char(i * 17);
        // Replaces 0x11 with 0xFF to show that hex digits are printed in lower case.
        data[1] = char(0xFF);
        LogCapture log;
        printBuffer(reinterpret_cast<const BYTE*>(data.constData()), data.size(), 8);
        QCOMPARE(log.lines(), (QStringList{
                                  QStringLiteral("----- print buffer -----"),
                                  QStringLiteral("bufferSize: 12"),
                                  QStringLiteral("[ 0:0x 0] [ 1:0xff] [ 2:0x22] [ 3:0x33] [ 4:0x44] [ 5:0x55] [ 6:0x66] [ 7:0x77] "),
                                  QStringLiteral("[ 8:0x88] [ 9:0x99] [10:0xaa] [11:0xbb] "),
                              }));
    }

    // With debug output switched off the dump is not even formatted; switched on again, it is back.
    void printBufferOnlyWhenDebugIsOn()
    {
        const QByteArray data(64, char(0x5A));
        LogCapture log;
        // Switched on the category itself: the environment's rules would win over rules set here.
        QLoggingCategory* category = QLoggingCategory::defaultCategory();
        const bool wasOn = category->isDebugEnabled();
        category->setEnabled(QtDebugMsg, false);
        printBuffer(reinterpret_cast<const BYTE*>(data.constData()), data.size(), 8);
        category->setEnabled(QtDebugMsg, true);
        // Nothing was logged while debug output was off, not even the header lines.
        QCOMPARE(log.lines(), QStringList());
        printBuffer(reinterpret_cast<const BYTE*>(data.constData()), data.size(), 8);
        category->setEnabled(QtDebugMsg, wasOn);
        // 64 bytes at 8 per line: the two header lines and 8 data lines make 10.
        QCOMPARE(log.lines().size(), 10);
    }

    void printHidDetailText_data()
    {
        QTest::addColumn<QList<int>>("reportIds");
        QTest::addColumn<QStringList>("valueLines");
        // Two value caps give a count line, one ReportID line per cap, and a closing line holding
        // a newline.
        QTest::newRow("two value capabilities")
            << QList<int>{5, 6}
            << QStringList{QStringLiteral("----- capAbilities Value ----- capAbilitiesValue count: 2"),
                           QStringLiteral("ReportID: 5"), QStringLiteral("ReportID: 6"), QStringLiteral("\n")};
        QTest::newRow("none")
            << QList<int>{}
            << QStringList{QStringLiteral("----- capAbilities Value ----- capAbilitiesValue count: 0"),
                           QStringLiteral("\n")};
    }

    void printHidDetailText()
    {
        QFETCH(QList<int>, reportIds);
        QFETCH(QStringList, valueLines);
        KHidDetail detail;
        detail.devicePath = QStringLiteral("\\\\?\\hid#vid_3a7e&pid_5c21&mi_01&col02#sim0");
        detail.vendorId = 0x3A7E;
        detail.productId = 0x5C21;
        // 0x0105 is printed in decimal, as 261.
        detail.versionNumber = 0x0105;
        detail.productName = QStringLiteral("键盘 K1");
        detail.capabilities.usage = 0x01;
        detail.capabilities.usagePage = 0xFF00;
        detail.capabilities.featureReportByteLength = 9;
        // The cap count is printed twice, as "Feature report" and as "NumberFeatureValueCaps", and
        // both must equal the number of caps appended below.
        detail.capabilities.numberFeatureValueCaps = quint16(reportIds.size());
        detail.capabilities.inputReportByteLength = 65;
        detail.capabilities.numberInputValueCaps = 3;
        detail.capabilities.outputReportByteLength = 33;
        detail.capabilities.numberOutputValueCaps = 4;
        for (int id : reportIds) {
            HidValueCaps value;
            value.reportId = quint8(id);
            detail.featureValueCaps.append(value);
        }
        // The same count appears in the expected capabilities lines and in the value lines of the
        // row.
        const QString count = QString::number(reportIds.size());

        LogCapture log;
        printHidDetail(detail);
        const QStringList expected = QStringList{
            QStringLiteral("----- base info -----"),
            QStringLiteral("DevicePath: \\\\?\\hid#vid_3a7e&pid_5c21&mi_01&col02#sim0"),
            QStringLiteral("VendorID: 0x3a7e"),
            QStringLiteral("ProductID: 0x5c21"),
            QStringLiteral("VersionNumber: 261"),
            QStringLiteral("DeviceName: 键盘 K1"),
            QStringLiteral("----- capAbilities -----"),
            QStringLiteral("Usage: 0x1"),
            QStringLiteral("UsagePage: 0xff00"),
            QStringLiteral("Feature report: ") + count,
            QStringLiteral("NumberFeatureValueCaps: ") + count,
            QStringLiteral("FeatureReportByteLength: 9"),
            QStringLiteral("NumberInputValueCaps: 3"),
            QStringLiteral("InputReportByteLength: 65"),
            QStringLiteral("NumberOutputValueCaps: 4"),
            QStringLiteral("OutputReportByteLength: 33"),
        } + valueLines;
        QCOMPARE(log.lines(), expected);

        // The value part on its own, as a device object prints it.
        LogCapture valuesOnly;
        printValueCaps(detail);
        // printValueCaps prints exactly the value part that ends printHidDetail's output.
        QCOMPARE(valuesOnly.lines(), valueLines);
    }

    // Nothing to assert about the machine's adapters; the walk must end and honour keepGoing.
    void bluetoothEnumerationStopsWhenAsked()
    {
        int calls = 0;
        // The walk runs over the machine's real adapters, so the callback may run 0 times or once,
        // never more after keepGoing is set to false.
        KBLETools::enumDevices([&](KBleDeviceInfo info, bool& keepGoing) {
            ++calls;
            // Any device that is reported must carry an instance id.
            QVERIFY(!info.instanceId.isEmpty());
            keepGoing = false;
        });
        QVERIFY(calls <= 1);
    }

    void byteBufferGrowth()
    {
        // Starts with a capacity of 4 bytes and no data.
        KByteBuffer buffer(4);
        QCOMPARE(buffer.capacity(), std::size_t(4));
        buffer.appendUInt32(0x04030201);
        // A 4-byte value fits the 4-byte capacity without growing.
        QCOMPARE(buffer.capacity(), std::size_t(4));   // fits exactly
        buffer.appendByte(0x05);
        // Growth adds half the old capacity plus the bytes needed: 4 + 2 + 1 = 7.
        QCOMPARE(buffer.capacity(), std::size_t(4 + 2 + 1));
        buffer.appendUInt32(0x09080706);
        // 5 bytes held, 4 more needed: 7 + 3 + 4 = 14.
        QCOMPARE(buffer.capacity(), std::size_t(7 + 3 + 4));
        buffer.appendUInt16(0x0B0A);
        // 4 + 1 + 4 + 2 = 11 bytes, within the 14 reserved.
        QCOMPARE(buffer.size(), std::size_t(11));

        QByteArray all(11, '\0');
        QVERIFY(buffer.copyTo(0, all.data(), 11));
        // Multi-byte values are stored low byte first, so 0x04030201 lands as 1, 2, 3, 4.
        QCOMPARE(all, bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        quint16 v16 = 0;
        quint32 v32 = 0;
        QVERIFY(buffer.readUInt16(9, v16));
        QCOMPARE(v16, quint16(0x0B0A));
        // Reads back little-endian from offset 5, the bytes that the second appendUInt32 stored.
        QVERIFY(buffer.readUInt32(5, v32));
        QCOMPARE(v32, quint32(0x09080706));

        KByteBuffer empty;
        // A default buffer reserves nothing and has no byte to point at.
        QCOMPARE(empty.capacity(), std::size_t(0));
        QVERIFY(!empty.pointerAt(0));
        empty.append("abc", 3);
        // Growth from 0 gives 0 + 0 + 3, exactly the bytes appended.
        QCOMPARE(empty.capacity(), std::size_t(3));

        // Drops the first four bytes, so the byte at offset 0 is now the 5.
        buffer.removeFront(4);
        quint8 b = 0;
        QVERIFY(buffer.readByte(0, b));
        QCOMPARE(b, quint8(5));
        buffer.removeFront(100);   // more than held: nothing happens
        // An oversized removeFront is ignored, so the 7 remaining bytes stay.
        QCOMPARE(buffer.size(), std::size_t(7));
        buffer.reserve(64);
        // reserve sets the capacity to 64, and the 7 bytes in the buffer survive it.
        QCOMPARE(buffer.capacity(), std::size_t(64));
        QVERIFY(buffer.readByte(6, b));
        QCOMPARE(b, quint8(11));
    }

    void byteBufferBounds_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("expectOk");
        // The buffer holds 6 bytes; a copy is allowed only when offset + count is at most 6.
        QTest::newRow("whole") << 0 << 6 << true;
        QTest::newRow("tail") << 4 << 2 << true;
        // Zero bytes at offset 6 is still within bounds and succeeds.
        QTest::newRow("nothing at the end") << 6 << 0 << true;
        QTest::newRow("one past the end") << 5 << 2 << false;
        QTest::newRow("offset past the end") << 7 << 0 << false;
        // -1 converts to the largest size_t, so offset + count wraps; the copy must still be
        // refused.
        QTest::newRow("wrapping count") << 2 << -1 << false;
    }

    void byteBufferBounds()
    {
        QFETCH(int, offset);
        QFETCH(int, count);
        QFETCH(bool, expectOk);
        KByteBuffer buffer(8);
        buffer.append("abcdef", 6);
        QByteArray out(16, char(0xEE));
        QCOMPARE(buffer.copyTo(std::size_t(offset), out.data(), std::size_t(count)), expectOk);
        if (!expectOk)
            QCOMPARE(out, QByteArray(16, char(0xEE)));

        quint32 v32 = 0xDEADBEEF;
        // A 4-byte read at offset 2 ends at 6 and succeeds, while offset 4 would need bytes up to
        // 8 and fails.
        QCOMPARE(buffer.readUInt32(std::size_t(offset), v32), offset + 4 <= 6);
        quint16 v16 = 0;
        // Offset 5 leaves only one of the two bytes needed.
        QCOMPARE(buffer.readUInt16(5, v16), false);
        QVERIFY(!buffer.advance(3));    // 6 + 3 > 8
        // Moves the end from 6 to 8, filling the capacity exactly.
        QVERIFY(buffer.advance(2));
        // After advancing, offsets 0 to 7 are in use, so 7 has a pointer and 8 has none.
        QVERIFY(!buffer.pointerAt(8));
        QVERIFY(buffer.pointerAt(7));
    }
};

QTEST_GUILESS_MAIN(TestKhid)
#include "tst_khid.moc"
