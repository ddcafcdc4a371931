/*
 * Tests the named-pipe server and the serial-port listing of the platform layer. Each pipe test
 * creates a NamedPipeServer under a per-run runtime directory and drives it from a raw Unix socket
 * or a second thread, checking packet boundaries, file mode, name conflicts, stale-file handling
 * and cancellation. The serial tests check the listing against a simulated bus, and against a real
 * kernel by running this same program again inside a virtual machine.
 */
#include "platform/pipe/NamedPipeServer.h"
#include "platform/serial/SerialPorts.h"

#include "SimBusFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A client end as the update program opens it.
int connectTo(const QString& path)
{
    // Opens a sequenced-packet socket, so each send arrives as one whole message; returns -1 if
    // the connect fails.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    // Zero-initialising the address leaves a terminating NUL after the copied path.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

class TestPipeAndPorts : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void messagesOnePerPacket();
    void nameTakenByAListeningServer();
    void leftoverSocketIsReplacedOtherFilesAreNot();
    void stopWakesAWaitingServer();
    void serialPortsOfTheSimulatedBus();
    void serialPortsOfTheMachine();

private:
    // One directory for the whole test object; init points XDG_RUNTIME_DIR at it, which is where
    // the server's path resolves.
    QTemporaryDir m_runtime;
};

void TestPipeAndPorts::init()
{
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    // Clears any socket file an earlier test left, so each test starts with the name free.
    QFile::remove(m_runtime.filePath("Quor_Named_Pipe"));
}

void TestPipeAndPorts::messagesOnePerPacket()
{
    NamedPipeServer server("Quor_Named_Pipe");
    QVERIFY(server.create());
    QCOMPARE(server.path(), m_runtime.filePath("Quor_Named_Pipe"));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(server.path()).constData(), &st), 0);
    // Only the owner may read or write the socket.
    QCOMPARE(int(st.st_mode & 0777), 0600);

    const int client = connectTo(server.path());
    QVERIFY(client >= 0);
    QVERIFY(server.connectPeer());
    // Two-byte messages around an oversized one; all three are sent and the client closed before
    // the server reads anything, so they must stay queued past the close.
    const char progress[] = {4, 37};
    const char end[] = {5, 0};
    const QByteArray big(5000, 'x');
    ::send(client, progress, sizeof progress, 0);
    ::send(client, big.constData(), size_t(big.size()), 0);
    ::send(client, end, sizeof end, 0);
    ::close(client);

    quint8 buffer[4096];
    QCOMPARE(server.read(buffer, sizeof buffer), 2);
    QCOMPARE(int(buffer[1]), 37);
    // The 5000-byte message does not fit the 4096-byte buffer and is reported as -1, not cut
    // short; the next read still gets the following message whole.
    QCOMPARE(server.read(buffer, sizeof buffer), -1);   // larger than a message may be
    QCOMPARE(server.read(buffer, sizeof buffer), 2);
    QCOMPARE(int(buffer[0]), 5);
    QCOMPARE(server.read(buffer, sizeof buffer), 0);    // the peer has gone
    server.close();
    // Closing the server also removes its socket file.
    QVERIFY(!QFileInfo::exists(server.path()));
}

void TestPipeAndPorts::nameTakenByAListeningServer()
{
    NamedPipeServer first("Quor_Named_Pipe");
    QVERIFY(first.create());
    NamedPipeServer second("Quor_Named_Pipe");
    // A second server may not take a name while the first is listening, but gets it once the first
    // has closed.
    QVERIFY(!second.create());
    first.close();
    QVERIFY(second.create());
}

void TestPipeAndPorts::leftoverSocketIsReplacedOtherFilesAreNot()
{
    // A run that ended without cleaning up leaves its socket file behind.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(m_runtime.filePath("Quor_Named_Pipe"));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // A socket bound and then closed without ever listening leaves a file that nothing answers,
    // which create is expected to replace.
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);   // bound, never listening: a stale socket
    NamedPipeServer server("Quor_Named_Pipe");
    QVERIFY(server.create());
    server.close();

    QFile plain(m_runtime.filePath("Quor_Named_Pipe"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write("keep");
    plain.close();
    NamedPipeServer refused("Quor_Named_Pipe");
    // A regular file with the same name is neither replaced nor removed: create fails and its
    // contents survive.
    QVERIFY(!refused.create());
    QVERIFY(plain.open(QIODevice::ReadOnly));
    QCOMPARE(plain.readAll(), QByteArray("keep"));
}

void TestPipeAndPorts::stopWakesAWaitingServer()
{
    NamedPipeServer server("Quor_Named_Pipe");
    QVERIFY(server.create());
    // connectPeer blocks in a worker thread until a peer arrives or stop is called.
    QFuture<bool> waiting = QtConcurrent::run([&] { return server.connectPeer(); });
    // Gives the worker time to start waiting before stop is called.
    QTest::qWait(20);
    server.stop();
    waiting.waitForFinished();
    QVERIFY(!waiting.result());
    quint8 buffer[8];
    // After stop, reads fail instead of blocking.
    QCOMPARE(server.read(buffer, sizeof buffer), -1);
}

void TestPipeAndPorts::serialPortsOfTheSimulatedBus()
{
    SimBusFixture bus;
    const int late = bus->plugSerialPort("/dev/ttyACM1", 0x3A7E, 0x8B02, 2);
    bus->plugSerialPort("/dev/ttyS0", 0x1111, 0x2222);
    // With its last argument 2, ttyACM1 is missing from the first two listings and present from
    // the third; ttyS0 is listed every time.
    QCOMPARE(Platform::availableSerialPorts().size(), 1);
    QCOMPARE(Platform::availableSerialPorts().size(), 1);
    const QList<Platform::SerialPortInfo> ports = Platform::availableSerialPorts();
    QCOMPARE(ports.size(), 2);
    QCOMPARE(ports.first().portName, QStringLiteral("/dev/ttyACM1"));
    QCOMPARE(ports.first().productId, quint16(0x8B02));
    QVERIFY(bus->unplugSerialPort(late));
    QCOMPARE(Platform::availableSerialPorts().size(), 1);
    // Counts every call to availableSerialPorts, all four of them.
    QCOMPARE(bus->serialListings(), 4);
}

// The machine's own serial ports, through udev and a real kernel: a machine of its own (tests/kernel/vm.sh)
// with two USB serial adapters (qemu's, FTDI 0403:6001) beside the PC's own serial ports. Exactly the adapters are
// listed, each by its device node with the ids of the USB device behind it; the PC's ports, with no USB device
// behind them, are not. The test program runs itself inside that machine for the listing.
void TestPipeAndPorts::serialPortsOfTheMachine()
{
    const QString expected = qEnvironmentVariable("CORVANE_SERIAL_PORTS_EXPECTED");
    // Set only inside the virtual machine, where this program checks the listing itself instead of
    // starting a machine.
    if (!expected.isEmpty()) {
        QStringList listed;
        for (const Platform::SerialPortInfo& port : Platform::availableSerialPorts()) {
            QVERIFY2(QFileInfo(port.portName).exists(), qPrintable(port.portName + " is no device node"));
            // Vendor and product are zero-padded to four hex digits, e.g. 0x0403 and 0x6001 give
            // "/dev/ttyUSB0 0403:6001"; a port without ids is marked " without ids".
            listed << QStringLiteral("%1 %2:%3%4")
                          .arg(port.portName)
                          .arg(port.vendorId, 4, 16, QLatin1Char('0'))
                          .arg(port.productId, 4, 16, QLatin1Char('0'))
                          .arg(port.hasIds ? QString() : QStringLiteral(" without ids"));
        }
        // Sorting makes the comparison independent of the order of the listing.
        listed.sort();
        QCOMPARE(listed.join(QLatin1Char(',')), expected);
        return;
    }

    // Each "--qemu" passes the one argument after it on to qemu; waiting for ttyUSB1 waits until
    // the second adapter's tty is present.
    QStringList arguments{QStringLiteral("--timeout"), QStringLiteral("900"), QStringLiteral("--module"),
                          QStringLiteral("xhci_pci,ftdi_sio"), QStringLiteral("--wait-for"),
                          QStringLiteral("/sys/class/tty/ttyUSB1"), QStringLiteral("--qemu"), QStringLiteral("-device"),
                          QStringLiteral("--qemu"), QStringLiteral("qemu-xhci")};
    // Each adapter is a USB serial device fed by a null character device.
    for (const QString& adapter : {QStringLiteral("adapter0"), QStringLiteral("adapter1")}) {
        for (const QString& argument : {QStringLiteral("-chardev"), QStringLiteral("null,id=") + adapter,
                                        QStringLiteral("-device"),
                                        QStringLiteral("usb-serial,always-plugged=on,chardev=") + adapter})
            arguments << QStringLiteral("--qemu") << argument;
    }
    // After "--" comes the command run in the machine: env sets the expected listing for the inner
    // run.
    arguments << QStringLiteral("--") << QStringLiteral("env")
              << QStringLiteral("CORVANE_SERIAL_PORTS_EXPECTED=/dev/ttyUSB0 0403:6001,/dev/ttyUSB1 0403:6001")
              << QStringLiteral("CORVANE_TEST=1");
    // A sanitizer build's program reports as it does here.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        if (qEnvironmentVariableIsSet(name))
            arguments << QString::fromLatin1(name) + QLatin1Char('=') + qEnvironmentVariable(name);
    }
    // Naming the test function makes the inner run execute only this test.
    arguments << QCoreApplication::applicationFilePath() << QStringLiteral("serialPortsOfTheMachine");

    QProcess machine;
    // Merging both output streams gives one text to show when the run fails.
    machine.setProcessChannelMode(QProcess::MergedChannels);
    machine.start(QStringLiteral(CORVANE_SOURCE_DIR "/tests/kernel/vm.sh"), arguments);
    // Booting under software emulation takes half a minute, several on a loaded machine.
    QVERIFY(machine.waitForFinished(16 * 60 * 1000));
    const QByteArray said = machine.readAll();
    QVERIFY2(machine.exitStatus() == QProcess::NormalExit && machine.exitCode() == 0, said.constData());
    // A zero exit code is not enough on its own; the inner run's PASS line for this test must
    // appear in the output.
    QVERIFY2(said.contains("PASS   : TestPipeAndPorts::serialPortsOfTheMachine()"), said.constData());
}

// Creates a QCoreApplication without a GUI; applicationFilePath above depends on that application
// object.
QTEST_GUILESS_MAIN(TestPipeAndPorts)
#include "tst_pipeandports.moc"
