#include "common/DeviceIds.h"
#include "DescriptorFixture.h"
#include "hid/khid/KHidFunctions.h"
#include "hid/khid/KUSBDevice.h"
#include "platform/hid/DeviceNotification.h"
#include "platform/hid/HidrawBackend.h"
#include "TestWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

using KHID::HANDLE;
using KHID::HidAccess;
using KHID::INVALID_HANDLE_VALUE;

namespace {

// Whether the thread tid of this process waits in poll() now (a read blocked on its device and its wake-up).
bool blockedInPoll(pid_t tid)
{
    QFile file(QStringLiteral("/proc/self/task/%1/syscall").arg(tid));
    if (tid <= 0 || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray number = file.readAll().split(' ').value(0).trimmed();
#ifdef SYS_poll
    if (number == QByteArray::number(SYS_poll))
        return true;
#endif
    return number == QByteArray::number(SYS_ppoll);
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A tree shaped like sysfs: USB devices with their interfaces and HID devices under /sys/devices, and the
// hidraw class folder whose "device" links point at the HID devices.
class SysfsTree
{
public:
    SysfsTree() { QDir(m_dir.path()).mkpath(QStringLiteral("sys/class/hidraw")); }

    QString classRoot() const { return m_dir.path() + QStringLiteral("/sys/class/hidraw"); }
    QString deviceRoot() const { return m_dir.path() + QStringLiteral("/dev"); }

    void addUsbDevice(const QString& port, int interfaces, const QByteArray& bcd, const QByteArray& product)
    {
        const QString dir = usbDir(port);
        writeFile(dir + QStringLiteral("/bNumInterfaces"), QByteArray::number(interfaces).rightJustified(2) + '\n');
        writeFile(dir + QStringLiteral("/bcdDevice"), bcd + '\n');
        writeFile(dir + QStringLiteral("/product"), product + '\n');
    }

    // A hidraw node below interface `interface` of the USB device at `port`.
    void addUsbHidraw(const QString& node, const QString& port, int interface, quint16 vid, quint16 pid,
                      const QByteArray& descriptor)
    {
        const QString ifDir = usbDir(port) + QStringLiteral("/%1:1.%2").arg(port).arg(interface);
        writeFile(ifDir + QStringLiteral("/bInterfaceNumber"), QByteArray::number(interface, 16).rightJustified(2, '0') + '\n');
        const QString hidDir = ifDir + QStringLiteral("/0003:%1:%2.%3").arg(hex(vid), hex(pid)).arg(++m_serial, 4, 10, QLatin1Char('0'));
        writeHid(hidDir, 0x0003, vid, pid, QByteArrayLiteral("Corvane test device"),
                 QStringLiteral("usb-0000:00:14.0-%1/input%2").arg(port).arg(interface).toUtf8(), descriptor);
        QDir().mkpath(classRoot() + QLatin1Char('/') + node);
        QFile::link(hidDir, classRoot() + QLatin1Char('/') + node + QStringLiteral("/device"));
    }

    // A node whose "device" is a plain folder with no USB device above it: a device on another bus, or a
    // USB device known only by its uevent.
    void addPlainHidraw(const QString& node, quint16 bus, quint16 vid, quint16 pid, const QByteArray& name,
                        const QByteArray& phys, const QByteArray& descriptor)
    {
        writeHid(classRoot() + QLatin1Char('/') + node + QStringLiteral("/device"), bus, vid, pid, name, phys,
                 descriptor);
    }

private:
    static QString hex(quint16 v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); }
    QString usbDir(const QString& port) const { return m_dir.path() + QStringLiteral("/sys/devices/usb1/") + port; }

    static void writeHid(const QString& dir, quint16 bus, quint16 vid, quint16 pid, const QByteArray& name,
                         const QByteArray& phys, const QByteArray& descriptor)
    {
        const QByteArray id = QStringLiteral("%1:%2:%3")
                                  .arg(bus, 4, 16, QLatin1Char('0'))
                                  .arg(vid, 8, 16, QLatin1Char('0'))
                                  .arg(pid, 8, 16, QLatin1Char('0'))
                                  .toUpper()
                                  .toLatin1();
        writeFile(dir + QStringLiteral("/uevent"),
                  "DRIVER=hid-generic\nHID_ID=" + id + "\nHID_NAME=" + name + "\nHID_PHYS=" + phys + "\n");
        writeFile(dir + QStringLiteral("/report_descriptor"), descriptor);
    }

    QTemporaryDir m_dir;
    int m_serial = 0;
};

// The standard fixture: a composite keyboard (boot keyboard on interface 0, vendor and consumer collections on
// interface 1), a node with a broken descriptor, a mouse on another bus, a USB mouse whose interface number
// is known only from its uevent, and a plain USB mouse on hidraw10 so that the order must be numeric.
void buildStandardTree(SysfsTree& tree)
{
    tree.addUsbDevice(QStringLiteral("1-2"), 2, "0105", "ZEPHRA Keyboard");
    tree.addUsbHidraw(QStringLiteral("hidraw0"), QStringLiteral("1-2"), 0, 0x3A7E, 0x5C21, fixture("boot-keyboard.bin"));
    tree.addUsbHidraw(QStringLiteral("hidraw1"), QStringLiteral("1-2"), 1, 0x3A7E, 0x5C21,
                      fixture("vendor-two-collections.bin"));
    const QByteArray broken = fixture("boot-mouse.bin").left(20);
    tree.addUsbDevice(QStringLiteral("1-4"), 1, "0001", "Broken");
    tree.addUsbHidraw(QStringLiteral("hidraw2"), QStringLiteral("1-4"), 0, 0x3A7E, 0x6D12, broken);
    tree.addPlainHidraw(QStringLiteral("hidraw3"), 0x0005, 0x3A7E, 0x6D11, "ABBERLY Wireless", "11:22:33:44:55:66",
                        fixture("boot-mouse.bin"));
    tree.addPlainHidraw(QStringLiteral("hidraw5"), 0x0003, 0x3A7E, 0x6D14, "BRACKLY Mouse",
                        "usb-0000:00:14.0-6/input2", fixture("boot-mouse.bin"));
    tree.addUsbDevice(QStringLiteral("1-3"), 1, "0200", "ABBERLY Mouse");
    tree.addUsbHidraw(QStringLiteral("hidraw10"), QStringLiteral("1-3"), 0, 0x3A7E, 0x6D10, fixture("boot-mouse.bin"));
    QDir().mkpath(tree.classRoot() + QStringLiteral("/notanode"));
}

const QString kKeyboardBoot = QStringLiteral("\\\\?\\hid#vid_3a7e&pid_5c21&mi_00#hidraw0");
const QString kKeyboardVendor = QStringLiteral("\\\\?\\hid#vid_3a7e&pid_5c21&mi_01&col01#hidraw1");
const QString kKeyboardConsumer = QStringLiteral("\\\\?\\hid#vid_3a7e&pid_5c21&mi_01&col02#hidraw1");
const QString kWirelessMouse = QStringLiteral("\\\\?\\hid#vid_3a7e&pid_6d11#hidraw3");
const QString kPhysMouse = QStringLiteral("\\\\?\\hid#vid_3a7e&pid_6d14&mi_02#hidraw5");
const QString kUsbMouse = QStringLiteral("\\\\?\\hid#vid_3a7e&pid_6d10#hidraw10");

// Makes a backend the process's HID backend for one test; a failing check must not leave the layer
// pointing at a backend that is gone.
class BackendInUse
{
public:
    explicit BackendInUse(KHID::HidBackend* backend) { KHID::setHidBackend(backend); }
    ~BackendInUse() { KHID::setHidBackend(nullptr); }
    BackendInUse(const BackendInUse&) = delete;
    BackendInUse& operator=(const BackendInUse&) = delete;
};

// Hands out one end of a message socket pair in place of a hidraw node, so that report boundaries, poll and
// hang-up behave as on the device; the test plays the device on the other end. A socket knows no hidraw
// requests: the control requests and the writes go through a shim that plays the device's answers.
class SocketHidraw : public KHID::HidrawBackend
{
public:
    // One answer of the device to a control request or a write, in order; none left: the request is done
    // in full (a get keeps the id byte and zeros).
    struct Answer {
        int error = 0;           // the errno the call fails with
        int length = -1;         // the bytes the kernel says went through; -1: all of them
        QByteArray reply;        // what a get request hands back
        int takesMs = 0;         // how long the kernel holds the request (on the backend's clock)
    };

    ~SocketHidraw() override
    {
        for (int fd : qAsConst(peers))
            ::close(fd);
    }

    QList<Answer> answers;
    // Every control request that reached the node: its number (_IOC_NR) and the bytes handed to the kernel.
    QList<QPair<int, QByteArray>> controls;
    int writes = 0;

    void send(const QByteArray& report, int peer = -1)
    {
        const int fd = peers.value(peer < 0 ? peers.size() - 1 : peer, -1);
        QCOMPARE(::write(fd, report.constData(), size_t(report.size())), ssize_t(report.size()));
    }

    QList<int> peers;
    QStringList opened;
    // The backend's clock: only the requests move it.
    qint64 clock = 0;

protected:
    int ioctlNode(int fd, unsigned long request, quint8* buffer) override
    {
        Q_UNUSED(fd)
        const int size = int(_IOC_SIZE(request));
        controls.append({int(_IOC_NR(request)), QByteArray(reinterpret_cast<const char*>(buffer), size)});
        const Answer answer = answers.isEmpty() ? Answer() : answers.takeFirst();
        clock += answer.takesMs;
        if (answer.error) {
            errno = answer.error;
            return -1;
        }
        std::memcpy(buffer + 1, answer.reply.constData(), size_t(qMin(answer.reply.size(), size - 1)));
        return answer.length < 0 ? size : answer.length;
    }

    qint64 clockMs() const override { return clock; }

    ssize_t writeNode(int fd, const quint8* buffer, size_t length) override
    {
        ++writes;
        const Answer answer = answers.isEmpty() ? Answer() : answers.takeFirst();
        if (answer.error) {
            errno = answer.error;
            return -1;
        }
        const ssize_t n = ::send(fd, buffer, length, MSG_NOSIGNAL);
        return n < 0 || answer.length < 0 ? n : answer.length;
    }

    int openNode(const QString& devicePath, int flags) override
    {
        opened << devicePath;
        int sv[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0)
            return -1;
        if (flags & O_NONBLOCK)
            ::fcntl(sv[0], F_SETFL, ::fcntl(sv[0], F_GETFL) | O_NONBLOCK);
        peers << sv[1];
        return sv[0];
    }
};

} // namespace

class TestHidrawBackend : public QObject
{
    Q_OBJECT
private slots:
    void enumerationFollowsNodeThenCollection()
    {
        SysfsTree tree;
        buildStandardTree(tree);
        KHID::HidrawBackend backend;
        backend.setRoots(tree.classRoot(), tree.deviceRoot());
        QCOMPARE(backend.enumerate(),
                 (QStringList{kKeyboardBoot, kKeyboardVendor, kKeyboardConsumer, kWirelessMouse, kPhysMouse, kUsbMouse}));
    }

    void interfaceRecords_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");  // pid version "product" page/usage in/out/feature reportId
        QTest::newRow("boot keyboard") << kKeyboardBoot << "5c21 0105 \"ZEPHRA Keyboard\" 0001/0006 9/2/0 0";
        QTest::newRow("vendor") << kKeyboardVendor << "5c21 0105 \"ZEPHRA Keyboard\" ff00/0001 65/65/8 4";
        QTest::newRow("consumer") << kKeyboardConsumer << "5c21 0105 \"ZEPHRA Keyboard\" 000c/0001 3/0/0 0";
        QTest::newRow("other bus") << kWirelessMouse << "6d11 0000 \"ABBERLY Wireless\" 0001/0002 4/0/0 0";
        QTest::newRow("interface from uevent") << kPhysMouse << "6d14 0000 \"BRACKLY Mouse\" 0001/0002 4/0/0 0";
        QTest::newRow("upper case path") << kUsbMouse.toUpper() << "6d10 0200 \"ABBERLY Mouse\" 0001/0002 4/0/0 0";
    }

    void interfaceRecords()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        SysfsTree tree;
        buildStandardTree(tree);
        KHID::HidrawBackend backend;
        backend.setRoots(tree.classRoot(), tree.deviceRoot());
        BackendInUse inUse(&backend);

        // Through the layer the device code uses.
        KHID::KHidDetail d;
        QVERIFY(KHID::getHidDetail(path, d));
        QCOMPARE(d.vendorId, DeviceIds::kVendorId);
        const QString got = QStringLiteral("%1 %2 \"%3\" %4/%5 %6/%7/%8 %9")
                                .arg(d.productId, 4, 16, QLatin1Char('0'))
                                .arg(d.versionNumber, 4, 16, QLatin1Char('0'))
                                .arg(d.productName)
                                .arg(d.capabilities.usagePage, 4, 16, QLatin1Char('0'))
                                .arg(d.capabilities.usage, 4, 16, QLatin1Char('0'))
                                .arg(d.capabilities.inputReportByteLength)
                                .arg(d.capabilities.outputReportByteLength)
                                .arg(d.capabilities.featureReportByteLength)
                                .arg(d.reportId());
        QCOMPARE(got, expected);
    }

    // A device made through uhid has no USB record above its nodes: whether it has several interfaces (and so
    // "mi_NN" in its paths, by which the device code picks the interface it talks to) is read from the phys of
    // its nodes, which share the part before "/inputN".
    void interfacesKnownOnlyFromPhys_data()
    {
        QTest::addColumn<QStringList>("phys");       // of hidraw20, hidraw21, ...
        QTest::addColumn<QStringList>("expected");

        const QString pair = QStringLiteral("usb-dummy_hcd.0-1/input%1");
        QTest::newRow("first of two interfaces")
            << QStringList{pair.arg(0), pair.arg(1)}
            << QStringList{"\\\\?\\hid#vid_3a7e&pid_6d20&mi_00#hidraw20", "\\\\?\\hid#vid_3a7e&pid_6d20&mi_01#hidraw21"};
        QTest::newRow("interface 0 alone")
            << QStringList{pair.arg(0)} << QStringList{"\\\\?\\hid#vid_3a7e&pid_6d20#hidraw20"};
        QTest::newRow("interface 0 of two devices")
            << QStringList{pair.arg(0), QStringLiteral("usb-dummy_hcd.0-2/input0")}
            << QStringList{"\\\\?\\hid#vid_3a7e&pid_6d20#hidraw20", "\\\\?\\hid#vid_3a7e&pid_6d20#hidraw21"};
        QTest::newRow("another device's interface 1")
            << QStringList{pair.arg(0), QStringLiteral("usb-dummy_hcd.0-12/input1")}
            << QStringList{"\\\\?\\hid#vid_3a7e&pid_6d20#hidraw20", "\\\\?\\hid#vid_3a7e&pid_6d20&mi_01#hidraw21"};
        QTest::newRow("phys without an interface")
            << QStringList{QStringLiteral("usb-dummy_hcd.0-1"), pair.arg(1)}
            << QStringList{"\\\\?\\hid#vid_3a7e&pid_6d20#hidraw20", "\\\\?\\hid#vid_3a7e&pid_6d20&mi_01#hidraw21"};
    }

    void interfacesKnownOnlyFromPhys()
    {
        QFETCH(QStringList, phys);
        QFETCH(QStringList, expected);
        SysfsTree tree;
        for (int i = 0; i < phys.size(); ++i)
            tree.addPlainHidraw(QStringLiteral("hidraw%1").arg(20 + i), 0x0003, 0x3A7E, 0x6D20, "JARROW Mouse",
                                phys[i].toUtf8(), fixture("boot-mouse.bin"));
        KHID::HidrawBackend backend;
        backend.setRoots(tree.classRoot(), tree.deviceRoot());
        QCOMPARE(backend.enumerate(), expected);
    }

    void unknownPathsOpenNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("no such collection") << QStringLiteral("\\\\?\\hid#vid_3a7e&pid_5c21&mi_01&col03#hidraw1");
        QTest::newRow("wrong product") << QStringLiteral("\\\\?\\hid#vid_3a7e&pid_5c22&mi_00#hidraw0");
        QTest::newRow("malformed descriptor") << QStringLiteral("\\\\?\\hid#vid_3a7e&pid_6d12#hidraw2");
        QTest::newRow("no node") << QStringLiteral("\\\\?\\hid#vid_3a7e&pid_5c21&mi_00#hidraw99");
        QTest::newRow("escaping node") << QStringLiteral("\\\\?\\hid#vid_3a7e&pid_5c21#../../hidraw0");
        QTest::newRow("empty") << QString();
    }

    void unknownPathsOpenNothing()
    {
        QFETCH(QString, path);
        SysfsTree tree;
        buildStandardTree(tree);
        SocketHidraw backend;
        backend.setRoots(tree.classRoot(), tree.deviceRoot());
        KHID::HidInterfaceInfo info;
        QVERIFY(!backend.queryInterface(path, info));
        QCOMPARE(backend.open(path, HidAccess::ReadWrite), INVALID_HANDLE_VALUE);
        QVERIFY(backend.opened.isEmpty());
    }

    void readDeliversOwnReportsPadded_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArrayList>("sent");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray vendorReport = QByteArray(1, 4) + QByteArray(64, 'v');
        QTest::newRow("other collection's report skipped")
            << kKeyboardConsumer << QByteArrayList{vendorReport, QByteArray::fromHex("021000")}
            << QByteArray::fromHex("021000");
        QTest::newRow("short report padded")
            << kKeyboardVendor << QByteArrayList{QByteArray::fromHex("040102")}
            << QByteArray::fromHex("040102") + QByteArray(62, 0);
        QTest::newRow("long report cut to the collection's length")
            << kKeyboardConsumer << QByteArrayList{QByteArray::fromHex("0201020304")} << QByteArray::fromHex("020102");
        // Unnumbered devices send no id byte: the reader sees 0 in front, as on Windows.
        QTest::newRow("unnumbered device")
            << kKeyboardBoot << QByteArrayList{QByteArray::fromHex("0200040000000000")}
            << QByteArray::fromHex("000200040000000000");
    }

    void readDeliversOwnReportsPadded()
    {
        QFETCH(QString, path);
        QFETCH(QByteArrayList, sent);
        QFETCH(QByteArray, expected);
        SysfsTree tree;
        buildStandardTree(tree);
        SocketHidraw backend;
        backend.setRoots(tree.classRoot(), tree.deviceRoot());
        const HANDLE h = backend.open(path, HidAccess::Read);
        QVERIFY(h != INVALID_HANDLE_VALUE);
        QCOMPARE(backend.opened, QStringList{tree.deviceRoot() + QLatin1Char('/') + KHID::HidrawBackend::nodeOfPath(path)});
        for (const QByteArray& report : sent)
            backend.send(report);

        QByteArray buffer(2048, char(0x55));
        quint32 got = 0;
        QVERIFY(backend.read(h, reinterpret_cast<quint8*>(buffer.data()), quint32(buffer.size()), &got, 1000));
        QCOMPARE(got, quint32(expected.size()));
        QCOMPARE(buffer.left(int(got)), expected);
        backend.close(h);
    }

    void readFailures()
    {
        SysfsTree tree;
        buildStandardTree(tree);
        SocketHidraw backend;
        backend.setRoots(tree.classRoot(), tree.deviceRoot());
        quint8 buffer[65];
        quint32 got = 1;

        // Time-out with nothing sent, and a buffer smaller than the collection's reports.
        const HANDLE vendor = backend.open(kKeyboardVendor, HidAccess::Read);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!backend.read(vendor, buffer, sizeof buffer, &got, 30));
        QVERIFY(timer.elapsed() >= 25);
        QCOMPARE(got, 0u);
        backend.send(QByteArray::fromHex("0401"));
        QVERIFY(!backend.read(vendor, buffer, 64, &got, 0));

        // The device going away ends the read at once, not at its time-out.
        ::close(backend.peers.takeFirst());
        timer.restart();
        QVERIFY(!backend.read(vendor, buffer, sizeof buffer, &got, TestWait::kBoundMs));
        QVERIFY2(timer.elapsed() < TestWait::kBoundMs, "the read lasted until its time-out");
        backend.close(vendor);
    }

    void cancelAndCloseWakeBlockedReads_data()
    {
        QTest::addColumn<bool>("closeHandle");
        QTest::newRow("cancel") << false;
        QTest::newRow("close") << true;
    }

    void cancelAndCloseWakeBlockedReads()
    {
        QFETCH(bool, closeHandle);
        SysfsTree tree;
        buildStandardTree(tree);
        SocketHidraw backend;
        backend.setRoots(tree.classRoot(), tree.deviceRoot());
        const HANDLE h = backend.open(kKeyboardVendor, HidAccess::Read);

        std::atomic<int> result{-1};
        std::atomic<pid_t> readerThread{0};
        std::thread reader([&] {
            readerThread = ::gettid();
            quint8 buffer[65];
            quint32 got = 0;
            result = backend.read(h, buffer, sizeof buffer, &got) ? 1 : 0;  // no time-out
        });
        // Woken only once it waits: a cancel before the read begins is not meant to reach it.
        WAIT_VERIFY(blockedInPoll(readerThread.load()));
        QCOMPARE(result.load(), -1);
        if (closeHandle)
            backend.close(h);
        else
            backend.cancel(h);
        WAIT_COMPARE(result.load(), 0);
        reader.join();

        quint8 buffer[65];
        quint32 got = 0;
        if (closeHandle) {
            QVERIFY(!backend.read(h, buffer, sizeof buffer, &got, 0));
            return;
        }
        // The cancellation is not sticky: the next read waits for and gets the next report.
        QVERIFY(!backend.read(h, buffer, sizeof buffer, &got, 20));
        backend.send(QByteArray::fromHex("04aa"));
        QVERIFY(backend.read(h, buffer, sizeof buffer, &got, 1000));
        QCOMPARE(buffer[1], quint8(0xAA));
        backend.close(h);
    }

    void writesAndControlTransfers()
    {
        SysfsTree tree;
        buildStandardTree(tree);
        SocketHidraw backend;
        backend.setRoots(tree.classRoot(), tree.deviceRoot());

        const HANDLE h = backend.open(kKeyboardVendor, HidAccess::ReadWrite);
        QByteArray report(65, 0);
        report[0] = 4;
        report[1] = char(0x81);
        quint32 written = 0;
        QVERIFY(backend.write(h, reinterpret_cast<const quint8*>(report.constData()), 65, &written));
        QCOMPARE(written, 65u);
        QByteArray received(128, 0);
        QCOMPARE(::read(backend.peers.first(), received.data(), size_t(received.size())), ssize_t(65));
        QCOMPARE(received.left(65), report);
        // Feature requests go to the node as hidraw requests of the report's size.
        quint8 feature[8] = {4, 0x11};
        QVERIFY(backend.setFeature(h, feature, sizeof feature));
        QCOMPARE(backend.controls.constLast(), qMakePair(int(_IOC_NR(HIDIOCSFEATURE(0))), QByteArray::fromHex("0411000000000000")));
        backend.answers << SocketHidraw::Answer{0, -1, QByteArray::fromHex("2122")};
        QVERIFY(backend.getFeature(h, feature, sizeof feature));
        QCOMPARE(backend.controls.constLast().first, int(_IOC_NR(HIDIOCGFEATURE(0))));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(feature), 3), QByteArray::fromHex("042122"));
        // Below two bytes the kernel refuses a transfer: it is not attempted.
        const int requests = backend.controls.size();
        QCOMPARE(backend.setFeature(h, feature, 1).error(), EINVAL);
        QCOMPARE(backend.getFeature(h, feature, 1).error(), EINVAL);
        QCOMPARE(backend.getInputReport(h, feature, 0).error(), EINVAL);
        QCOMPARE(backend.write(h, feature, 1, &written).error(), EINVAL);
        QCOMPARE(backend.controls.size(), requests);
        QCOMPARE(backend.writes, 1);
        backend.close(h);

        // An attributes-only handle touches no node and transfers nothing.
        const HANDLE attributes = backend.open(kKeyboardVendor, HidAccess::None);
        QVERIFY(attributes != INVALID_HANDLE_VALUE);
        QCOMPARE(backend.opened.size(), 1);
        QCOMPARE(backend.write(attributes, feature, sizeof feature, &written).error(), EBADF);
        QCOMPARE(backend.read(attributes, reinterpret_cast<quint8*>(report.data()), 65, &written, 0).error(), EBADF);
        backend.close(attributes);
    }

    // Through the device layer, each report goes to the node at its own id's length (the id byte and the
    // report's bytes, as the descriptor gives them), not at the interface's largest.
    void reportsGoAtTheirOwnLength()
    {
        SysfsTree tree;
        tree.addUsbDevice(QStringLiteral("1-6"), 1, "0100", "Lengths");
        // Feature reports 1 (7 bytes) and 2 (63), output reports 3 (32) and 4 (8).
        tree.addUsbHidraw(QStringLiteral("hidraw6"), QStringLiteral("1-6"), 0, 0x3A7E, 0x6D15,
                          QByteArray::fromHex("0600FF0901A10175088501950709 01B102850295 3F0901B102"
                                              "8503952009019102850495080901 9102C0"));
        SocketHidraw backend;
        backend.setRoots(tree.classRoot(), tree.deviceRoot());
        BackendInUse inUse(&backend);
        KHID::KUSBDevice device;
        QVERIFY(device.initDevice(0x3A7E, 0x6D15, 0x01, 0xFF00, quint16(0)));
        QCOMPARE(device.deviceDetail().capabilities.featureReportByteLength, quint16(64));
        QCOMPARE(device.deviceDetail().capabilities.outputReportByteLength, quint16(33));
        const int setFeature = int(_IOC_NR(HIDIOCSFEATURE(0)));
        const quint8 payload[7] = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};

        QVERIFY(device.sendFeature(1, payload, 3));
        QCOMPARE(backend.controls.constLast(), qMakePair(setFeature, QByteArray::fromHex("01a1a2a300000000")));
        QVERIFY(device.sendFeature(payload, 7));   // the interface's report id is 1, its first value's
        QCOMPARE(backend.controls.constLast().second, QByteArray::fromHex("01a1a2a3a4a5a6a7"));
        QVERIFY(device.sendFeature(2, payload, 3));
        QCOMPARE(backend.controls.constLast().second.size(), 64);

        QVERIFY(device.sendOutputReport(4, payload, 2));
        QVERIFY(device.sendOutputReport(3, payload, 2));
        QByteArray received(128, '\0');
        QCOMPARE(::read(backend.peers.first(), received.data(), size_t(received.size())), ssize_t(9));
        QCOMPARE(received.left(9), QByteArray::fromHex("04a1a2000000000000"));
        QCOMPARE(::read(backend.peers.first(), received.data(), size_t(received.size())), ssize_t(33));

        // A get asks for the report at its length; the caller sees it with zeros up to the interface's length.
        backend.answers << SocketHidraw::Answer{0, -1, QByteArray::fromHex("b1b2b3b4b5b6b7")};
        QByteArray out(70, char(0xEE));
        QVERIFY(device.readFeature(1, reinterpret_cast<quint8*>(out.data()), 64));
        QCOMPARE(backend.controls.constLast(), qMakePair(int(_IOC_NR(HIDIOCGFEATURE(0))), QByteArray::fromHex("0100000000000000")));
        QCOMPARE(out, QByteArray::fromHex("01b1b2b3b4b5b6b7") + QByteArray(56, '\0') + QByteArray(6, char(0xEE)));

        // A report the descriptor does not give, or a payload its report cannot hold, is not sent.
        const int requests = backend.controls.size();
        QVERIFY(!device.sendFeature(9, payload, 3));
        QCOMPARE(device.lastStatus().error(), EINVAL);
        QVERIFY(!device.sendFeature(1, payload, 8));
        QVERIFY(!device.sendOutputReport(5, payload, 2));
        QCOMPARE(backend.controls.size(), requests);
        QCOMPARE(backend.writes, 2);
    }

    // The system's reason of a failed transfer reaches the device layer: the channel's status, the thread's
    // last status and the note for the user's tip, with a log line that names it. An unplugged device ends
    // the channel's work: nothing more is tried. A refused request leaves the channel usable.
    void transferErrorsReachTheDeviceLayer_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("answerError");
        QTest::addColumn<int>("answerLength");   // -1: the whole report
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("gone");
        QTest::addColumn<QString>("logged");     // what the warning says
        QTest::addColumn<int>("takesMs");        // how long the kernel held the request

        QTest::newRow("stalled set feature") << "set" << EPIPE << -1 << EPIPE << false << KHID::systemErrorText(EPIPE) << 0;
        QTest::newRow("set feature timed out") << "set" << ETIMEDOUT << -1 << ETIMEDOUT << false
                                               << KHID::systemErrorText(ETIMEDOUT) << 0;
        QTest::newRow("set feature, device gone") << "set" << ENODEV << -1 << ENODEV << true
                                                  << KHID::systemErrorText(ENODEV) << 0;
        QTest::newRow("output report, I/O error") << "output" << EIO << -1 << EIO << true << KHID::systemErrorText(EIO) << 0;
        // uhid answers EIO to every refused or unanswered request: on a node that still stands the device refused
        // it; on one that hung up the device went.
        QTest::newRow("set feature, I/O error") << "set" << EIO << -1 << EPIPE << false << KHID::systemErrorText(EPIPE) << 0;
        QTest::newRow("get feature, I/O error, device gone")
            << "get gone" << EIO << -1 << ENODEV << true << KHID::systemErrorText(ENODEV) << 0;
        QTest::newRow("stalled output report") << "output" << EPIPE << -1 << EPIPE << false << KHID::systemErrorText(EPIPE) << 0;
        QTest::newRow("short feature reply") << "get" << 0 << 5 << EPROTO << false << "5 of 8 bytes" << 0;
        QTest::newRow("short input report reply") << "input" << 0 << 10 << EPROTO << false << "10 of 65 bytes" << 0;
        QTest::newRow("one-byte write") << "write1" << 0 << -1 << EINVAL << false << KHID::systemErrorText(EINVAL) << 0;
        // uhid's own time-out is an EIO like any refusal: only the time the kernel held the request tells them apart.
        QTest::newRow("set feature, I/O error at the kernel's wait")
            << "set" << EIO << -1 << ETIMEDOUT << false << KHID::systemErrorText(ETIMEDOUT) << KHID::kKernelRequestTimeoutMs;
        QTest::newRow("set feature, I/O error well before the kernel's wait")
            << "set" << EIO << -1 << EPIPE << false << KHID::systemErrorText(EPIPE) << KHID::kKernelRequestTimeoutMs - 1000;
        QTest::newRow("output report timed out") << "output" << ETIMEDOUT << -1 << ETIMEDOUT << false
                                                 << KHID::systemErrorText(ETIMEDOUT) << 0;
        // Nothing comes within the read's own time-out: told as a time-out, and the read returns.
        QTest::newRow("read timed out") << "read timeout" << 0 << -1 << ETIMEDOUT << false
                                        << KHID::systemErrorText(ETIMEDOUT) << 0;
        QTest::newRow("read of an unplugged device") << "read" << 0 << -1 << ENODEV << true << KHID::systemErrorText(ENODEV) << 0;
    }

    void transferErrorsReachTheDeviceLayer()
    {
        QFETCH(QString, op);
        QFETCH(int, answerError);
        QFETCH(int, answerLength);
        QFETCH(int, error);
        QFETCH(bool, gone);
        QFETCH(QString, logged);
        QFETCH(int, takesMs);

        SysfsTree tree;
        buildStandardTree(tree);
        SocketHidraw backend;
        backend.setRoots(tree.classRoot(), tree.deviceRoot());
        BackendInUse inUse(&backend);
        KHID::KUSBDevice device;
        QVERIFY(device.initDevice(0x3A7E, 0x5C21, 0x01, 0xFF00, quint16(0)));   // feature 4: 8, in/out 4: 65
        QCOMPARE(device.deviceDetail().devicePath, kKeyboardVendor);
        KHID::KUSBDevice::takeLastFailure();
        backend.answers << SocketHidraw::Answer{answerError, answerLength, QByteArray(), takesMs};

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(logged)));
        quint8 buffer[128] = {4, 0x42};
        KHID::DWORD count = 0;
        bool ok = true;
        if (op == "set")
            ok = device.sendFeature(4, buffer + 1, 1);
        else if (op == "get")
            ok = device.readFeature(4, buffer, sizeof buffer);
        else if (op == "get gone") {
            for (int fd : qAsConst(backend.peers))
                ::close(fd);
            backend.peers.clear();
            ok = device.readFeature(4, buffer, sizeof buffer);
        }
        else if (op == "output")
            ok = device.sendOutputReport(4, buffer + 1, 1);
        else if (op == "input")
            ok = device.readInputReport(4, buffer, sizeof buffer);
        else if (op == "write1")
            ok = device.writeData(buffer, 1, &count);
        else if (op == "read timeout") {
            backend.answers.clear();
            QElapsedTimer timer;
            timer.start();
            ok = device.readData(buffer, sizeof buffer, &count, 20);
            QVERIFY2(timer.elapsed() < TestWait::kBoundMs, "the read outlasted its time-out");
        }
        else {
            ::close(backend.peers.takeLast());   // the read handle's device side goes away
            ok = device.readData(buffer, sizeof buffer, &count, 5000);
        }
        QVERIFY(!ok);
        QCOMPARE(device.lastStatus().error(), error);
        QCOMPARE(KHID::lastTransferStatus().error(), error);
        QCOMPARE(device.isGone(), gone);
        const KHID::KUSBDevice::Failure failure = KHID::KUSBDevice::takeLastFailure();
        QCOMPARE(failure.path, kKeyboardVendor);
        QCOMPARE(failure.status.error(), error);
        if (error == EPROTO)
            QVERIFY(failure.status.isShortReply());
        if (op == "write1")
            QCOMPARE(backend.writes, 0);   // never tried

        // Gone, the channel tries nothing more; a refused request leaves it working.
        const int requests = backend.controls.size();
        const int writes = backend.writes;
        const bool next = device.sendFeature(4, buffer + 1, 1);
        QCOMPARE(next, !gone);
        QCOMPARE(backend.controls.size(), requests + (gone ? 0 : 1));
        QCOMPARE(backend.writes, writes);
        if (gone) {
            QVERIFY(!device.sendOutputReport(4, buffer + 1, 1));
            QCOMPARE(backend.writes, writes);
            QCOMPARE(device.lastStatus().error(), ENODEV);
            // Only a new open starts afresh.
            QVERIFY(device.close());
            QVERIFY(device.open());
            QVERIFY(!device.isGone());
        }
    }

    // A device whose feature reports carry ids while its input report does not: the input report comes
    // without an id byte, so the reader puts the 0 in front and keeps the report's first byte.
    void unnumberedInputBesideNumberedFeatures()
    {
        SysfsTree tree;
        tree.addUsbDevice(QStringLiteral("1-8"), 1, "0100", "Mixed");
        tree.addUsbHidraw(QStringLiteral("hidraw8"), QStringLiteral("1-8"), 0, 0x3A7E, 0x6D16,
                          QByteArray::fromHex("05010902A101750895030930810285059507 0931B102C0"));
        SocketHidraw backend;
        backend.setRoots(tree.classRoot(), tree.deviceRoot());
        const HANDLE h = backend.open(QStringLiteral("\\\\?\\hid#vid_3a7e&pid_6d16#hidraw8"), HidAccess::Read);
        QVERIFY(h != INVALID_HANDLE_VALUE);
        backend.send(QByteArray::fromHex("010203"));
        QByteArray buffer(16, char(0x55));
        quint32 got = 0;
        QVERIFY(backend.read(h, reinterpret_cast<quint8*>(buffer.data()), quint32(buffer.size()), &got, 1000));
        QCOMPARE(buffer.left(int(got)), QByteArray::fromHex("00010203"));
        backend.close(h);
    }

    // A descriptor the kernel accepts opens; one it refuses gives its own reason, not "no such device".
    void refusedDescriptorIsItsOwnReason()
    {
        SysfsTree tree;
        buildStandardTree(tree);
        // Collections nested twenty deep, as the kernel's own collection test nests them.
        QByteArray deep = QByteArray::fromHex("0600FF0901");
        for (int i = 0; i < 20; ++i)
            deep += QByteArray::fromHex("A102");
        deep += QByteArray::fromHex("750895018102") + QByteArray(20, char(0xC0));
        tree.addUsbDevice(QStringLiteral("1-9"), 1, "0100", "Deep");
        tree.addUsbHidraw(QStringLiteral("hidraw9"), QStringLiteral("1-9"), 0, 0x3A7E, 0x6D17, deep);
        SocketHidraw backend;
        backend.setRoots(tree.classRoot(), tree.deviceRoot());
        const QString deepPath = QStringLiteral("\\\\?\\hid#vid_3a7e&pid_6d17#hidraw9");
        QVERIFY(backend.enumerate().contains(deepPath));
        const HANDLE h = backend.open(deepPath, HidAccess::ReadWrite);
        QVERIFY(h != INVALID_HANDLE_VALUE);
        backend.close(h);

        KHID::clearOpenFailure();
        const QString broken = QStringLiteral("\\\\?\\hid#vid_3a7e&pid_6d12#hidraw2");
        QCOMPARE(backend.open(broken, HidAccess::ReadWrite), INVALID_HANDLE_VALUE);
        const KHID::HidOpenFailure failure = KHID::lastOpenFailure();
        QCOMPARE(failure.path, broken);
        QCOMPARE(failure.error, EBADMSG);
        QVERIFY2(failure.reason == QStringLiteral("its report descriptor was refused (collection not closed)"),
                 qPrintable(failure.reason));
    }

    // Arrivals name every collection of the new node; a removal repeats the paths announced for the node,
    // also for one present before watching started, although sysfs no longer describes it.
    void nodeEventsAnnounceCollectionPaths()
    {
        SysfsTree tree;
        buildStandardTree(tree);
        KHID::HidrawBackend backend;
        backend.setRoots(tree.classRoot(), tree.deviceRoot());
        BackendInUse inUse(&backend);
        KHID::DeviceNotification notification;
        notification.start();  // the kernel's event socket may be unavailable here; the bookkeeping is not
        QSignalSpy arrived(&notification, &KHID::DeviceNotification::deviceArrived);
        QSignalSpy removed(&notification, &KHID::DeviceNotification::deviceRemoved);
        const auto texts = [](QSignalSpy& spy) {
            QStringList out;
            for (const QList<QVariant>& args : spy)
                out << args.at(0).toString();
            spy.clear();
            return out;
        };

        QVERIFY(QDir(tree.classRoot() + QStringLiteral("/hidraw1")).removeRecursively());
        notification.handleNodeEvent(QStringLiteral("remove"), QStringLiteral("hidraw1"));
        QCOMPARE(texts(removed), (QStringList{kKeyboardVendor, kKeyboardConsumer}));

        tree.addUsbDevice(QStringLiteral("1-5"), 2, "0105", "ZEPHRA Keyboard");
        tree.addUsbHidraw(QStringLiteral("hidraw4"), QStringLiteral("1-5"), 1, 0x3A7E, 0x5C21,
                          fixture("vendor-two-collections.bin"));
        notification.handleNodeEvent(QStringLiteral("add"), QStringLiteral("hidraw4"));
        const QStringList added = texts(arrived);
        QCOMPARE(added, (QStringList{QString(kKeyboardVendor).replace(QStringLiteral("hidraw1"), QStringLiteral("hidraw4")),
                                     QString(kKeyboardConsumer).replace(QStringLiteral("hidraw1"), QStringLiteral("hidraw4"))}));

        // Events that name nothing we can describe or remember are dropped.
        notification.handleNodeEvent(QStringLiteral("add"), QStringLiteral("hidraw2"));      // malformed
        notification.handleNodeEvent(QStringLiteral("change"), QStringLiteral("hidraw0"));
        notification.handleNodeEvent(QStringLiteral("remove"), QStringLiteral("hidraw77"));
        notification.handleNodeEvent(QStringLiteral("remove"), QStringLiteral("hidraw2"));
        QVERIFY(arrived.isEmpty());
        QVERIFY(removed.isEmpty());

        QVERIFY(QDir(tree.classRoot() + QStringLiteral("/hidraw4")).removeRecursively());
        notification.handleNodeEvent(QStringLiteral("remove"), QStringLiteral("hidraw4"));
        QCOMPARE(texts(removed), added);
        notification.handleNodeEvent(QStringLiteral("remove"), QStringLiteral("hidraw4"));
        QVERIFY(removed.isEmpty());

        // An add for a node we still hold means its removal was missed: the old device is retracted before
        // the node's new device is announced.
        tree.addUsbDevice(QStringLiteral("1-7"), 1, "0300", "Other");
        QVERIFY(QDir(tree.classRoot() + QStringLiteral("/hidraw0")).removeRecursively());
        tree.addUsbHidraw(QStringLiteral("hidraw0"), QStringLiteral("1-7"), 0, 0x3A7E, 0x5C22,
                          fixture("boot-keyboard.bin"));
        notification.handleNodeEvent(QStringLiteral("add"), QStringLiteral("hidraw0"));
        QCOMPARE(texts(removed), QStringList{kKeyboardBoot});
        QCOMPARE(texts(arrived), QStringList{QStringLiteral("\\\\?\\hid#vid_3a7e&pid_5c22#hidraw0")});
        notification.stop();
    }

    // The shipped udev rule must let the seat's user open hidraw nodes (and the DFU bootloaders' serial ports)
    // of our vendor id, and nothing wider.
    void udevRuleNamesOurVendor()
    {
        QFile rules(QStringLiteral(CORVANE_SOURCE_DIR "/packaging/udev/70-corvane.rules"));
        QVERIFY(rules.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString vendor = QStringLiteral("%1").arg(DeviceIds::kVendorId, 4, 16, QLatin1Char('0'));
        QStringList ruleLines;
        for (const QString& line : QString::fromUtf8(rules.readAll()).split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(QLatin1Char('#')))
                ruleLines << line;
        }
        QVERIFY(!ruleLines.isEmpty());
        for (const QString& line : qAsConst(ruleLines)) {
            QVERIFY2(line.contains(QStringLiteral("SUBSYSTEM==\"hidraw\""))
                         || line.contains(QStringLiteral("SUBSYSTEM==\"tty\"")),
                     qPrintable(line));
            // hidraw: the HID device's own name (bus, vendor), which a node has above it however it is connected;
            // tty: the USB device's vendor id.
            QVERIFY2(line.contains(QStringLiteral("KERNELS==\"0003:%1:*\"").arg(vendor.toUpper()))
                         || line.contains(QStringLiteral("ATTRS{idVendor}==\"%1\"").arg(vendor)),
                     qPrintable(line));
            QVERIFY2(line.contains(QStringLiteral("TAG+=\"uaccess\"")), qPrintable(line));
            QVERIFY2(!line.contains(QRegularExpression(QStringLiteral("MODE\\s*=\\s*\"?0?66"))), qPrintable(line));
        }
    }
};

QTEST_GUILESS_MAIN(TestHidrawBackend)
#include "tst_hidrawbackend.moc"
