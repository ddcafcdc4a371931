/*
 * Tests the Cawdor series firmware update against a simulated mouse on a simulated bus. Each test
 * writes an image as Nuc123.bin into a temporary folder and plugs the mouse in its application or
 * its bootloader. It then starts the update, either directly through HCawdorSeries or through
 * Mirelle by model name, and checks the one result signal, the log lines, the recorded sleeps and
 * what the simulated bootloader stored. Tests that drive HCawdorSeries directly must call
 * waitForEnd before reading a spy, because the transfer runs on its own thread; the Mirelle tests
 * wait on the result count instead. Tests that count windows first process posted deferred
 * deletes, so that windows already scheduled for deletion are gone.
 */
#include "BrokenFirmware.h"
#include "HCawdorSeries.h"
#include "LogCapture.h"
#include "Mirelle.h"
#include "SimBusFixture.h"
#include "TestWait.h"

#include "common/DeviceIds.h"
#include "firmware/IspProtocol.h"
#include "platform/sys/PlatformTime.h"
#include "sim/firmware/SimCawdorMouse.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Faults = SimCawdorMouse::Faults;

// Makes a test image whose byte i is (7i + 3) & 0xFF, so bytes 0, 1 and 2 are 3, 10 and 17; the
// stored image can then be compared byte for byte.
QByteArray imageOf(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + 3) & 0xFF);
    return bytes;
}

// A Cawdor mouse on the bus and a firmware folder holding Nuc123.bin.
struct CawdorFixture {
    // Declared first because members are built in declaration order, and the mouse below takes the
    // bus at construction.
    SimBusFixture bus;
    // The mouse carries Yarrin's product id and answers on the bootloader usage page that
    // HCawdorSeries looks for.
    SimCawdorMouse mouse{bus.bus(), DeviceIds::kYarrin, HCawdorSeries::kBootloaderUsagePage};
    QTemporaryDir folder;

    // The name is always Nuc123.bin, the file the update opens in its firmware folder. A failing
    // QVERIFY here returns only from this helper, not from the test.
    void writeImage(const QByteArray& image)
    {
        QFile f(folder.filePath("Nuc123.bin"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(image);
    }
};

// Turns each emission of a two-argument signal into a pair; the progress signal gives (bytes sent,
// total).
QList<QPair<int, int>> pairs(const QSignalSpy& spy)
{
    QList<QPair<int, int>> out;
    for (const QList<QVariant>& args : spy)
        out.append({args.at(0).toInt(), args.at(1).toInt()});
    return out;
}

// Lists the live update windows among the top-level widgets. A window scheduled with deleteLater
// is still listed until deferred deletes are processed.
QList<HProcessBar*> windows()
{
    QList<HProcessBar*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* bar = qobject_cast<HProcessBar*>(w))
            out.append(bar);
    }
    return out;
}

} // namespace

// Needed so that Faults can be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(SimCawdorMouse::Faults)

class TestCawdorSeries : public QObject
{
    Q_OBJECT
private slots:
    void flashesImages_data();
    void flashesImages();
    void oversizedImageIsRefused();
    void brokenFirmwareLeavesTheMouseAlone_data();
    void brokenFirmwareLeavesTheMouseAlone();
    void transferFaults_data();
    void transferFaults();
    void deviceAlreadyInBootloader();
    void noDevice();
    void wirelessIdIsRefused();
    void secondMouseOfTheModel_data();
    void secondMouseOfTheModel();
    void firmwareFolder();
    void languageOfTheWindow_data();
    void languageOfTheWindow();
    void replacedUpdaterIsReleased();
};

// The progress figures for 1000 bytes show 48 payload bytes in the first packet and 56 in each one
// after. So 1000 = 48 + 17 × 56 exactly, 1001 needs an 18th continuation (1056 bytes, 55 of them
// padding), and 64 needs one continuation (104 bytes).
void TestCawdorSeries::flashesImages_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("64 bytes, the smallest image: one continuation") << 64;
    QTest::newRow("1000 bytes: 17 continuations") << 1000;
    QTest::newRow("1001 bytes: one more, 55 bytes of padding") << 1001;
    QTest::newRow("128 KiB") << Isp::kImageCapacity;
}

void TestCawdorSeries::flashesImages()
{
    QFETCH(int, size);
    CawdorFixture f;
    const QByteArray image = imageOf(size);
    f.writeImage(image);
    f.mouse.plugApplication();

    HCawdorSeries updater;
    updater.setFirmwarePath(f.folder.path());
    QSignalSpy results(&updater, &HBaseDevice::sig_fwUpdateRequest);
    QSignalSpy progress(&updater, &HBaseDevice::sig_fwUpdateProgress);
    Platform::clearRecordedSleeps();
    LogCapture logs;
    int pid = DeviceIds::kYarrin;
    // The product id is passed by pointer; the update looks for the mouse by this id.
    QVERIFY(updater.startUpdate(&pid, QString()));

    // The update's thread appends to the spy: read it once that thread has ended.
    QVERIFY(updater.waitForEnd());
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toInt(), 0);
    QCOMPARE(results.at(0).at(1).toString(), QStringLiteral("CawdorSeries refresh success!"));
    // The transfer ran off the caller's (the GUI) thread, and its progress reached the window there.
    const QList<const void*> transferThreads = logs.threadsOf("path:");
    QCOMPARE(transferThreads.size(), 1);
    QVERIFY(!transferThreads.contains(QThread::currentThread()));
    // The window's bar is updated on this thread after the transfer thread has reported, so it is
    // polled until it reaches the full size.
    WAIT_COMPARE(updater.window()->progressBar()->value(), size);

    // What the bootloader stored, and the zero padding of the last packet.
    const int packets = Isp::packetCount(size);
    QCOMPARE(f.mouse.enterReports(), 1);
    QCOMPARE(f.mouse.command(), quint32(Isp::UpdateAprom));
    QCOMPARE(f.mouse.startAddress(), 0u);
    QCOMPARE(f.mouse.declaredLength(), quint32(size));
    QCOMPARE(f.mouse.image(), image);
    QCOMPARE(f.mouse.dataPackets(), packets);
    const QByteArray received = f.mouse.received();
    // The bootloader received whole packets: for 1001 bytes that is 48 + 18 × 56 = 1056 bytes.
    QCOMPARE(received.size(), Isp::kFirstPayload + (packets - 1) * Isp::kContinuationPayload);
    // Everything past the image is the zero padding of the last packet.
    QCOMPARE(received.mid(size), QByteArray(received.size() - size, '\0'));
    QVERIFY(f.mouse.ranApplication());
    QVERIFY(!f.mouse.inBootloader());

    // Host packets are odd numbers: sync 1, data 3, 5, ..., run application last.
    QList<quint32> numbers;
    // Sync, each data packet, then run application: for 64 bytes that is 1, 3, 5, 7.
    for (int i = 0; i < packets + 2; ++i)
        numbers.append(quint32(1 + 2 * i));
    QCOMPARE(f.mouse.packetNumbers(), numbers);

    // One progress report at 0 before sending, then one per packet, always with the total as the
    // second value.
    QList<QPair<int, int>> expected{{0, size}};
    for (int i = 0; i < packets; ++i)
        expected.append({Isp::bytesSentAfter(i, size), size});
    QCOMPARE(pairs(progress), expected);
    QCOMPARE(expected.last().first, size);
    if (size == 1000)
        QCOMPARE(expected.mid(1, 3), (QList<QPair<int, int>>{{48, 1000}, {104, 1000}, {160, 1000}}));

    // Enter: 3 s, one 2 s poll that finds the bootloader; 2 s before the result.
    QCOMPARE(Platform::recordedSleeps(), (QList<int>{3000, 2000, 2000}));
    // The window keeps the title it was given for this series after the update.
    QCOMPARE(updater.window()->windowTitle(), QStringLiteral("Cawdor series flash firmware"));
}

void TestCawdorSeries::oversizedImageIsRefused()
{
    CawdorFixture f;
    f.writeImage(imageOf(Isp::kImageCapacity + 1));
    // The mouse is already in its bootloader, so the refusal cannot come from the device; it comes
    // from the size check alone.
    f.mouse.plugBootloader();
    LogCapture logs;
    HCawdorSeries updater;
    updater.setFirmwarePath(f.folder.path());
    QSignalSpy results(&updater, &HBaseDevice::sig_fwUpdateRequest);
    int pid = DeviceIds::kYarrin;
    updater.startUpdate(&pid, QString());
    // The update's thread appends to the spy: read it once that thread has ended.
    QVERIFY(updater.waitForEnd());
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toInt(), 2);
    QCOMPARE(results.at(0).at(1).toString(), QStringLiteral("CawdorSeries firmware file error!"));
    QVERIFY(logs.contains("File to big!!!"));
    // Not even the sync packet was sent.
    QCOMPARE(f.mouse.packetNumbers(), QList<quint32>());
}

void TestCawdorSeries::brokenFirmwareLeavesTheMouseAlone_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("log");
    // Each log line is taken by index with BrokenFirmware's case of the same index; an empty entry
    // means that case is not checked for any log line.
    const QStringList logs = {"file not exists!!!", "", "File to big!!!", "", "", "", "file open error!!!",
                              "file open error!!!", "", "", ""};
    const QStringList cases = BrokenFirmware::cases();
    // Guards the index pairing: a new broken case without a matching log entry stops the test
    // here.
    QCOMPARE(cases.size(), logs.size());
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(qPrintable(cases.at(i))) << cases.at(i) << logs.at(i);
}

// A file that cannot be flashed is found out before the mouse is switched: it stays in its application, and
// the update fails at once (a FIFO of that name is not waited on).
void TestCawdorSeries::brokenFirmwareLeavesTheMouseAlone()
{
    QFETCH(QString, which);
    QFETCH(QString, log);
    CawdorFixture f;
    const QString path = f.folder.filePath("Nuc123.bin");
    QVERIFY(BrokenFirmware::make(path, which, Isp::kImageCapacity));
    f.mouse.plugApplication();
    // The watchdog is armed on the firmware path before the update starts and is checked before
    // waitForEnd.
    BrokenFirmware::FifoWatchdog watchdog(path);

    LogCapture logs;
    HCawdorSeries updater;
    updater.setFirmwarePath(f.folder.path());
    QSignalSpy results(&updater, &HBaseDevice::sig_fwUpdateRequest);
    Platform::clearRecordedSleeps();
    int pid = DeviceIds::kYarrin;
    updater.startUpdate(&pid, QString());

    QVERIFY(!watchdog.fired());
    // The update's thread appends to the spy: read it once that thread has ended.
    QVERIFY(updater.waitForEnd());
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toInt(), 2);
    QCOMPARE(results.at(0).at(1).toString(), QStringLiteral("CawdorSeries firmware file error!"));
    if (!log.isEmpty())
        QVERIFY2(logs.contains(log), qPrintable(log));
    // No enter report, no packet and no sleep: the file was rejected before the mouse was switched
    // or any wait began.
    QCOMPARE(f.mouse.enterReports(), 0);
    QVERIFY(!f.mouse.inBootloader());
    QCOMPARE(f.mouse.packetNumbers(), QList<quint32>());
    QCOMPARE(Platform::recordedSleeps(), QList<int>());
}

void TestCawdorSeries::transferFaults_data()
{
    // Each Faults value tells the simulated bootloader at which packet to misbehave; rows with
    // success false expect code 2.
    QTest::addColumn<Faults>("faults");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QStringList>("logs");
    Faults checksum;
    checksum.badChecksumAt = 3;
    // The only row that succeeds: one bad checksum is answered by resending that packet, so
    // resends is exactly 1.
    QTest::newRow("bad checksum once: resent") << checksum << true
                                               << QStringList{"Checksum error!!", "resend this packet"};
    Faults number;
    number.wrongNumberAt = 2;
    QTest::newRow("wrong packet number") << number << false << QStringList{"curPacketNo != lcksum", "readData fail"};
    Faults shortReply;
    shortReply.shortReplies = true;
    // Short replies are set for every reply, so even the sync fails.
    QTest::newRow("short reply") << shortReply << false << QStringList{"error size", "send sync packno cmd fail"};
    Faults silence;
    silence.silenceAt = 5;
    QTest::newRow("silence") << silence << false << QStringList{"readData error!", "readData fail"};
}

void TestCawdorSeries::transferFaults()
{
    QFETCH(Faults, faults);
    QFETCH(bool, success);
    QFETCH(QStringList, logs);
    CawdorFixture f;
    const QByteArray image = imageOf(1000);
    f.writeImage(image);
    f.mouse.setFaults(faults);
    f.mouse.plugApplication();

    LogCapture log;
    HCawdorSeries updater;
    updater.setFirmwarePath(f.folder.path());
    QSignalSpy results(&updater, &HBaseDevice::sig_fwUpdateRequest);
    int pid = DeviceIds::kYarrin;
    updater.startUpdate(&pid, QString());

    // The update's thread appends to the spy: read it once that thread has ended.
    QVERIFY(updater.waitForEnd());
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toInt(), success ? 0 : 2);
    for (const QString& line : logs)
        QVERIFY2(log.contains(line), qPrintable(line));
    // Whatever the transfer did, the bootloader was told to run the application: the mouse is back.
    QVERIFY(f.mouse.ranApplication());
    QVERIFY(!f.mouse.inBootloader());
    if (success) {
        QCOMPARE(f.mouse.image(), image);
        // Only the checksum row reaches this branch, and it has exactly one resend.
        QCOMPARE(f.mouse.resends(), 1);
    }
}

void TestCawdorSeries::deviceAlreadyInBootloader()
{
    CawdorFixture f;
    f.writeImage(imageOf(100));
    // With the mouse already in its bootloader, no enter report is sent.
    f.mouse.plugBootloader();
    LogCapture logs;
    HCawdorSeries updater;
    updater.setFirmwarePath(f.folder.path());
    QSignalSpy results(&updater, &HBaseDevice::sig_fwUpdateRequest);
    Platform::clearRecordedSleeps();
    int pid = DeviceIds::kYarrin;
    QVERIFY(updater.startUpdate(&pid, QString()));
    // The update's thread appends to the spy: read it once that thread has ended.
    QVERIFY(updater.waitForEnd());
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toInt(), 0);
    QCOMPARE(f.mouse.enterReports(), 0);
    QVERIFY(logs.contains("enterUpdateMode"));
    // Only the 2 s wait before the result; compare flashesImages, where 3 s and a 2 s poll come
    // before it for entering the bootloader.
    QCOMPARE(Platform::recordedSleeps(), QList<int>{2000});
}

void TestCawdorSeries::noDevice()
{
    CawdorFixture f;
    f.writeImage(imageOf(100));
    LogCapture logs;
    HCawdorSeries updater;
    updater.setFirmwarePath(f.folder.path());
    QSignalSpy results(&updater, &HBaseDevice::sig_fwUpdateRequest);
    Platform::clearRecordedSleeps();
    // No mouse is plugged, and Kelham's id is asked for. startUpdate still returns true; the
    // failure arrives as the result.
    int pid = DeviceIds::kKelham;
    QVERIFY(updater.startUpdate(&pid, QString()));
    // The update's thread appends to the spy: read it once that thread has ended.
    QVERIFY(updater.waitForEnd());
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(1).toString(), QStringLiteral("CawdorSeries refresh error!"));
    QVERIFY(logs.contains("enterBootLoad error!"));
    // Exactly two 100 ms sleeps are recorded, and none of the 3 s entering wait.
    QCOMPARE(Platform::recordedSleeps(), (QList<int>{100, 100}));
}

void TestCawdorSeries::wirelessIdIsRefused()
{
    CawdorFixture f;
    f.mouse.plugApplication();
    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    // initFwDevice returns false yet still sends one finished result with code 2.
    QVERIFY(!mirelle.initFwDevice("YARRIN_WIRELESS", QString(), "en", f.folder.path()));
    WAIT_COMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toInt(), 2);
    QCOMPARE(results.at(0).at(1).toString(), QStringLiteral("wireless cannot perform firmware upgrade!!!"));
    QCOMPARE(f.mouse.enterReports(), 0);
}

void TestCawdorSeries::secondMouseOfTheModel_data()
{
    QTest::addColumn<int>("otherPid");
    QTest::addColumn<bool>("refused");
    QTest::newRow("a second Yarrin: which one would be flashed") << int(DeviceIds::kYarrin) << true;
    QTest::newRow("a Zennor beside it") << int(DeviceIds::kZennor) << false;
}

// The update finds its mouse by the model's id: with two of the model attached it could flash the one the user
// did not choose, so nothing is started and the refusal says why. Another model beside it changes nothing.
void TestCawdorSeries::secondMouseOfTheModel()
{
    QFETCH(int, otherPid);
    QFETCH(bool, refused);
    CawdorFixture f;
    f.writeImage(imageOf(100));
    f.mouse.plugApplication();
    // A second mouse on the same bus and the same usage page, differing from the first only in its
    // product id.
    SimCawdorMouse other(f.bus.bus(), quint16(otherPid), HCawdorSeries::kBootloaderUsagePage);
    other.plugApplication();

    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    QCOMPARE(mirelle.initFwDevice("YARRIN", QString(), "en", f.folder.path()), !refused);
    WAIT_COMPARE(results.count(), 1);
    // In both rows the other mouse is never switched to its bootloader.
    QCOMPARE(other.enterReports(), 0);
    if (refused) {
        QCOMPARE(results.at(0).at(0).toInt(), 2);
        QCOMPARE(results.at(0).at(1).toString(), QStringLiteral("more than one device of the model is attached"));
        QCOMPARE(f.mouse.enterReports(), 0);
    } else {
        QCOMPARE(results.at(0).at(0).toInt(), 0);
        QCOMPARE(f.mouse.image(), imageOf(100));
    }
}

void TestCawdorSeries::firmwareFolder()
{
    CawdorFixture f;
    f.writeImage(imageOf(300));
    // Plugged straight into the bootloader; a successful update runs the application, so it is
    // plugged into the bootloader again before the second update.
    f.mouse.plugBootloader();
    {
        LogCapture logs;
        Mirelle mirelle;
        QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
        QSignalSpy progress(&mirelle, &Mirelle::qt_updateProgress);
        QVERIFY(mirelle.initFwDevice("YARRIN", QString(), "en", f.folder.path()));
        WAIT_COMPARE(results.count(), 1);
        QCOMPARE(results.at(0).at(0).toInt(), 0);
        // The last progress report is (300, 300), the full image.
        QCOMPARE(progress.last().at(0).toInt(), 300);
        QCOMPARE(progress.last().at(1).toInt(), 300);
        QVERIFY(logs.contains(f.folder.path() + "/Nuc123.bin"));
    }
    // Without a folder the image is looked for below the program folder.
    f.mouse.plugBootloader();
    LogCapture logs;
    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    QVERIFY(mirelle.initFwDevice("YARRIN", QString(), "en", QString()));
    WAIT_COMPARE(results.count(), 1);
    // With an empty folder, the path is the program folder, then Update/Local, the model name and
    // Nuc123.bin.
    QVERIFY(logs.contains(QCoreApplication::applicationDirPath() + "/Update/Local/YARRIN/Nuc123.bin"));
    QVERIFY(logs.contains("file not exists!!!"));
    QCOMPARE(results.at(0).at(0).toInt(), 2);
}

void TestCawdorSeries::languageOfTheWindow_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QLocale::Language>("system");
    QTest::addColumn<QString>("text");
    const QString zh = QStringLiteral("固件升级中请稍候...请不要拔插设备");
    const QString en = QStringLiteral("Firmware upgrade please wait...Do not unplug the device");
    // An explicit language wins over the system locale; an empty one follows the system.
    QTest::newRow("zh") << "zh" << QLocale::English << zh;
    QTest::newRow("en") << "en" << QLocale::Chinese << en;
    QTest::newRow("system Chinese") << "" << QLocale::Chinese << zh;
    QTest::newRow("system English") << "" << QLocale::English << en;
}

void TestCawdorSeries::languageOfTheWindow()
{
    QFETCH(QString, language);
    QFETCH(QLocale::Language, system);
    QFETCH(QString, text);
    CawdorFixture f;
    f.writeImage(imageOf(60));
    f.mouse.plugBootloader();
    const QLocale previous;
    // Processes pending deferred deletes so that windows() sees only the window of this update.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QLocale::setDefault(QLocale(system));
    Mirelle mirelle;
    QVERIFY(mirelle.initFwDevice("YARRIN", QString(), language, f.folder.path()));
    // The default locale is put back before the checks, so the text checked below was fixed when
    // the window was created.
    QLocale::setDefault(previous);
    const QList<HProcessBar*> bars = windows();
    QCOMPARE(bars.size(), 1);
    QCOMPARE(bars.first()->textLabel()->text(), text);
    // The translation in use for this context follows the language chosen for the update, not the
    // locale restored above.
    QCOMPARE(QCoreApplication::translate("HCawdorSeries", "series flash firmware"),
             text == QStringLiteral("固件升级中请稍候...请不要拔插设备") ? QStringLiteral("设备固件升级")
                                                                       : QStringLiteral("series flash firmware"));
}

void TestCawdorSeries::replacedUpdaterIsReleased()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(windows().size(), 0);
    CawdorFixture f;
    f.writeImage(imageOf(60));
    f.mouse.plugBootloader();
    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    // Two updates through one Mirelle, first in Chinese, then in English.
    QVERIFY(mirelle.initFwDevice("YARRIN", QString(), "zh", f.folder.path()));
    WAIT_COMPARE(results.count(), 1);
    f.mouse.plugBootloader();
    QVERIFY(mirelle.initFwDevice("YARRIN", QString(), "en", f.folder.path()));
    WAIT_COMPARE(results.count(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // After deferred deletes only one window remains, so the first update's window was released
    // when the second update began.
    QCOMPARE(windows().size(), 1);
    // After the English update, this context's text is English again, so the Chinese translation
    // no longer applies.
    QCOMPARE(QCoreApplication::translate("HProcessBar", "series flash firmware"),
             QStringLiteral("series flash firmware"));
}

// The update windows are widgets, and topLevelWidgets needs a QApplication, which this macro sets
// up.
QTEST_MAIN(TestCawdorSeries)
#include "tst_cawdorseries.moc"
