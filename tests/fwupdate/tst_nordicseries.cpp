/*
 * Tests the Nordic-series firmware update on a simulated bus. It covers how NordicDfuOutput turns
 * nrfutil's output into progress and end events, and how Mirelle's initFwDevice puts the mouse
 * into its bootloader, searches for its serial port and runs a scripted fake nrfutil from a
 * temporary program folder. Each update case builds a NordicFixture, plugs the mouse as an
 * application or as a bootloader port, and installs a tool script. It then waits on
 * qt_updateFinished through resultOf, which accepts exactly one result. The last case runs
 * HCawdorSeries_Nordic_BootloadThread alone with target pid 0.
 */
#include "FakeProgram.h"
#include "HCawdorSeries_Nordic.h"
#include "LogCapture.h"
#include "Mirelle.h"
#include "SanitizerReports.h"
#include "SimBusFixture.h"

#include "common/DeviceIds.h"
#include "common/ProgramFolders.h"
#include "firmware/NordicDfuOutput.h"
#include "platform/sys/PlatformTime.h"
#include "sim/firmware/SimNordicMouse.h"
#include "TestWait.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Progress = QList<QPair<int, int>>;

// The port the bootloader appears on: the tool must get it after -p, and the target-less search
// returns it when it matches.
const QString kPort = QStringLiteral("/dev/ttyACM7");

// One (value, total) pair per emitted signal, in emission order, for comparing with a Progress
// list.
QList<QPair<int, int>> pairs(const QSignalSpy& spy)
{
    QList<QPair<int, int>> out;
    for (const QList<QVariant>& args : spy)
        out.append({args.at(0).toInt(), args.at(1).toInt()});
    return out;
}

// A Nesbit mouse on the bus, a program folder with the model's nrfutil, and the library.
struct NordicFixture {
    SimBusFixture bus;
    QTemporaryDir program;
    // Declared after bus, so bus.bus() already exists when the mouse is built, and the mouse is
    // destroyed before the bus.
    SimNordicMouse mouse{bus.bus(), DeviceIds::kNesbit, DeviceIds::kNordicDfuNesbit, kPort};
    // The library looks for the tool and package under this folder; clearing it in the destructor
    // keeps later tests off a directory QTemporaryDir has removed.
    NordicFixture() { ProgramFolders::setProgramFolder(program.path()); }
    ~NordicFixture() { ProgramFolders::setProgramFolder(QString()); }

    QString tool() const { return program.path() + "/Update/Local/NESBIT/nrfutil.exe"; }
    QString package() const { return program.path() + "/Update/Local/NESBIT/NESBIT_nRF52833_USB_DFU.zip"; }
    bool installTool(const QStringList& output)
    {
        // The script's first step makes the fake tool check that it got exactly this dfu
        // usb-serial call; with other arguments the update ends as in the "wrong arguments" row.
        return FakeProgram::install(tool(), QStringList{"expect-args dfu usb-serial -pkg " + package() + " -p " + kPort}
                                                + output);
    }
};

// Waits for the one result; {-99, ""} when none came.
QPair<int, QString> resultOf(QSignalSpy& spy)
{
    // Gives up only when nothing has come yet and nothing arrives within the bound.
    if (spy.isEmpty() && !spy.wait(TestWait::kBoundMs))
        return {-99, QString()};
    // The short extra wait lets a second, unwanted result arrive, so that the count check below
    // catches it.
    QTest::qWait(30);
    if (spy.count() != 1)
        return {-98, QString::number(spy.count()) + " results"};
    return {spy.first().at(0).toInt(), spy.first().at(1).toString()};
}

} // namespace

class TestNordicSeries : public QObject
{
    Q_OBJECT
    // What the programs started here reported (in a sanitizer build) is the test's fault too.
    SanitizerReports m_reports;
private slots:
    // Runs after each test function, so a report from a program that test started fails that test.
    void cleanup() { VERIFY_NO_SANITIZER_REPORTS(m_reports); }
    void outputLines_data();
    void outputLines();
    void flashes();
    void portAfterRounds_data();
    void portAfterRounds();
    void portNever();
    void mouseAlreadyInBootloader();
    void noMouseAtAll();
    void toolEndsWithoutTheEnd_data();
    void toolEndsWithoutTheEnd();
    void refusedIds();
    void nextUpdateStartedFromTheResult();
    void searchWithoutTarget_data();
    void searchWithoutTarget();
};

void TestNordicSeries::outputLines_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<Progress>("progress");   // (value, total) after each progress line
    QTest::addColumn<bool>("ended");
    // Value lines add to the running value rather than replace it: 0+50 gives (50, 200), then +50
    // gives (100, 200). The start line emits (0, 0).
    QTest::newRow("the tool's sequence")
        << QList<QByteArray>{"farrantupdatestart\r\n", "totle:200\r\n", "value:50\r\n", "value:50\r\n",
                             "farrantupdateend\r\n"}
        << Progress{{0, 0}, {0, 200}, {50, 200}, {100, 200}} << true;
    // Several lines in one read are split at their line endings, and each gives its own event.
    QTest::newRow("two lines in one read") << QList<QByteArray>{"totle:100\r\nvalue:30\r\nvalue:30\r\n"}
                                           << Progress{{0, 100}, {30, 100}, {60, 100}} << false;
    // The line is joined across reads. The last piece has no line ending, so finish() picks up the
    // end keyword; the total is never set, so it stays 0.
    QTest::newRow("a line cut in two reads") << QList<QByteArray>{"val", "ue:7\r", "\nfarrantupdateend"}
                                             << Progress{{7, 0}} << true;
    // The keyword must start the line; here the line still emits progress, but with value 0.
    QTest::newRow("a keyword inside other text reads 0") << QList<QByteArray>{"progress value:9\r\n"}
                                                         << Progress{{0, 0}} << false;
    // The start line zeroes both the value and the total that came before it.
    QTest::newRow("start resets") << QList<QByteArray>{"totle:10\r\nvalue:5\r\nfarrantupdatestart\r\n"}
                                  << Progress{{0, 10}, {5, 10}, {0, 0}} << false;
}

void TestNordicSeries::outputLines()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(Progress, progress);
    QFETCH(bool, ended);
    NordicDfuOutput output;
    Progress seen;
    // Only Progress events are recorded; any other event is ignored.
    auto take = [&](const QList<NordicDfuOutput::Line>& lines) {
        for (const NordicDfuOutput::Line& line : lines) {
            if (line.event == NordicDfuOutput::Event::Progress)
                seen.append({line.value, line.total});
        }
    };
    for (const QByteArray& piece : pieces)
        take(output.feed(piece));
    // Flushes a last line that had no line ending, as in the "a line cut in two reads" row.
    take(output.finish());
    QCOMPARE(seen, progress);
    QCOMPARE(output.ended(), ended);
}

void TestNordicSeries::flashes()
{
    NordicFixture f;
    f.mouse.plugApplication();
    // The sleeps spread the progress lines over time instead of printing them in one burst.
    QVERIFY(f.installTool({"print farrantupdatestart", "print totle:200", "sleep 20", "print value:50", "sleep 20",
                           "print value:50", "print farrantupdateend"}));
    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    QSignalSpy progress(&mirelle, &Mirelle::qt_updateProgress);
    QVERIFY(mirelle.initFwDevice("NESBIT", QString(), "en", QString()));
    // Code 0 with this text is the library's success result.
    QCOMPARE(resultOf(results), (QPair<int, QString>{0, "successed update"}));
    QCOMPARE(pairs(progress), (Progress{{0, 0}, {0, 200}, {50, 200}, {100, 200}}));
    // The mouse started as an application, so it was asked once to enter its bootloader.
    QCOMPARE(f.mouse.enterReports(), 1);
    QCOMPARE(FakeProgram::lastArguments(f.tool()),
             (QStringList{"dfu", "usb-serial", "-pkg", f.package(), "-p", kPort}));
    QString title;
    // The progress window is found among the top-level widgets; its title is built from the model
    // name.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<HProcessBar*>(w))
            title = w->windowTitle();
    }
    QCOMPARE(title, QStringLiteral("NESBIT series flash firmware"));
}

void TestNordicSeries::portAfterRounds_data()
{
    // The number of listing rounds in which the port stays hidden.
    QTest::addColumn<int>("hidden");
    QTest::newRow("at once") << 0;
    QTest::newRow("after 4 rounds") << 4;
    QTest::newRow("in the last round") << 9;
}

void TestNordicSeries::portAfterRounds()
{
    QFETCH(int, hidden);
    NordicFixture f;
    // The port stays hidden for this many listing rounds before it appears.
    f.mouse.setPortDelay(hidden);
    f.mouse.plugApplication();
    QVERIFY(f.installTool({"print farrantupdateend"}));
    // Cleared so that only the sleeps of this search are counted.
    Platform::clearRecordedSleeps();
    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    QVERIFY(mirelle.initFwDevice("NESBIT", QString(), "en", QString()));
    QCOMPARE(resultOf(results).first, 0);
    // Each round without the port ends in a 500 ms sleep, so hidden rounds give hidden+1 listings
    // and hidden sleeps. For 4: five listings and sleeps {500, 500, 500, 500}. For 9: ten
    // listings, which is also the limit portNever reaches.
    QCOMPARE(f.bus->serialListings(), hidden + 1);
    QCOMPARE(Platform::recordedSleeps(), QVector<int>(hidden, 500).toList());
}

void TestNordicSeries::portNever()
{
    NordicFixture f;
    // -1: the port never appears.
    f.mouse.setPortDelay(-1);
    f.mouse.plugApplication();
    QVERIFY(f.installTool({"print farrantupdateend"}));
    Platform::clearRecordedSleeps();
    LogCapture logs;
    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    QVERIFY(mirelle.initFwDevice("NESBIT", QString(), "en", QString()));
    // The search gives up after 10 listings and 9 sleeps; code 2 carries the port warning, and the
    // tool never runs.
    QCOMPARE(resultOf(results), (QPair<int, QString>{2, QStringLiteral("[警告] 未找到串口号设备: ")}));
    QCOMPARE(f.bus->serialListings(), 10);
    QCOMPARE(Platform::recordedSleeps(), QVector<int>(9, 500).toList());
    QVERIFY(logs.contains("find error"));
    QVERIFY(!FakeProgram::hasRun(f.tool()));
}

void TestNordicSeries::mouseAlreadyInBootloader()
{
    NordicFixture f;
    // Only the bootloader port is plugged, so there is no application interface to send the enter
    // report to.
    f.mouse.plugPort();
    QVERIFY(f.installTool({"print farrantupdateend"}));
    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    QVERIFY(mirelle.initFwDevice("NESBIT", QString(), "en", QString()));
    // Only the success: no warning about the missing application interface.
    QCOMPARE(resultOf(results), (QPair<int, QString>{0, "successed update"}));
    QCOMPARE(f.mouse.enterReports(), 0);
}

void TestNordicSeries::noMouseAtAll()
{
    NordicFixture f;
    QVERIFY(f.installTool({"print farrantupdateend"}));
    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    QVERIFY(mirelle.initFwDevice("NESBIT", QString(), "en", QString()));
    // With neither interface present, the result is code 2 with the missing-pid warning.
    QCOMPARE(resultOf(results), (QPair<int, QString>{2, QStringLiteral("[警告] 未找到该pid设备")}));
}

void TestNordicSeries::toolEndsWithoutTheEnd_data()
{
    // Rows with a script start the tool but never print the end keyword. Only that keyword counts
    // as success, whatever the exit code or crash.
    QTest::addColumn<QStringList>("script");   // empty: no tool at all
    QTest::addColumn<QString>("message");
    QTest::newRow("exit 0 without the end") << QStringList{"print value:10", "exit 0"}
                                            << "nrfutil ended before the update was complete";
    QTest::newRow("crash") << QStringList{"print farrantupdatestart", "crash"}
                           << "nrfutil ended before the update was complete";
    QTest::newRow("wrong arguments") << QStringList{"expect-args nothing", "print farrantupdateend"}
                                     << "nrfutil ended before the update was complete";
    QTest::newRow("no tool") << QStringList() << "nrfutil could not be started";
}

void TestNordicSeries::toolEndsWithoutTheEnd()
{
    QFETCH(QStringList, script);
    QFETCH(QString, message);
    NordicFixture f;
    f.mouse.plugApplication();
    // With no script, nothing is installed at the tool path, so the start itself fails.
    if (!script.isEmpty())
        QVERIFY(FakeProgram::install(f.tool(), script));
    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    QVERIFY(mirelle.initFwDevice("NESBIT", QString(), "en", QString()));
    QCOMPARE(resultOf(results), (QPair<int, QString>{2, message}));
}

void TestNordicSeries::refusedIds()
{
    NordicFixture f;
    f.mouse.plugApplication();
    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    QVERIFY(!mirelle.initFwDevice("NESBIT_WIRELESS", QString(), "en", QString()));
    // The wireless model is refused at once: the result is already emitted when initFwDevice
    // returns false, with no wait.
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.first().at(1).toString(), QStringLiteral("wireless cannot update Fw!!!"));
    // A Nordic model without a device-list entry: nothing starts and nothing is reported.
    QVERIFY(!mirelle.initFwDevice("ELWIN", QString(), "en", QString()));
    // Waits briefly so that a late result for ELWIN would also be counted.
    QTest::qWait(20);
    QCOMPARE(results.count(), 1);
    QCOMPARE(f.mouse.enterReports(), 0);
}

void TestNordicSeries::nextUpdateStartedFromTheResult()
{
    // A caller may start the next update from its result handler: the finished update goes from under it.
    NordicFixture f;
    f.mouse.plugApplication();
    // No end keyword, so the first result is a failure; its handler then starts the refused
    // wireless update.
    QVERIFY(f.installTool({"print value:5", "exit 0"}));
    Mirelle mirelle;
    QList<QPair<int, QString>> results;
    connect(&mirelle, &Mirelle::qt_updateFinished, this, [&](int code, const QString& message) {
        results.append({code, message});
        if (results.size() == 1)
            mirelle.initFwDevice("NESBIT_WIRELESS", QString(), "en", QString());
    });
    QVERIFY(mirelle.initFwDevice("NESBIT", QString(), "en", QString()));
    WAIT_COMPARE(results.size(), 2);
    QCOMPARE(results.at(0).second, QStringLiteral("nrfutil ended before the update was complete"));
    QCOMPARE(results.at(1).second, QStringLiteral("wireless cannot update Fw!!!"));
    // Waits briefly so that a third, stray result would show up in the count.
    QTest::qWait(30);
    QCOMPARE(results.size(), 2);
}

void TestNordicSeries::searchWithoutTarget_data()
{
    // With target pid 0 the thread accepts the wired and the receiver's bootloader pids, but not a
    // model-specific one.
    QTest::addColumn<int>("portPid");
    QTest::addColumn<bool>("found");
    QTest::newRow("wired bootloader") << int(DeviceIds::kNordicDfuWired) << true;
    QTest::newRow("receiver's bootloader") << int(DeviceIds::kNordicDfuWireless) << true;
    QTest::newRow("another model's bootloader") << int(DeviceIds::kNordicDfuNesbit) << false;
}

void TestNordicSeries::searchWithoutTarget()
{
    QFETCH(int, portPid);
    QFETCH(bool, found);
    SimBusFixture bus;
    bus->plugSerialPort(kPort, DeviceIds::kVendorId, quint16(portPid));
    // Same pid under another vendor id: in every row the expected result is kPort or empty, never
    // this port.
    bus->plugSerialPort("/dev/ttyS0", 0x1234, quint16(portPid));
    HCawdorSeries_Nordic_BootloadThread thread;
    thread.setTargetPid(0);
    QSignalSpy result(&thread, &HCawdorSeries_Nordic_BootloadThread::sigResult);
    thread.start();
    QVERIFY(thread.wait(TestWait::kBoundMs));
    QCOMPARE(result.count(), 1);
    // The first argument of sigResult is the port name, or empty when none matched.
    QCOMPARE(result.first().first().toString(), found ? kPort : QString());
}

QTEST_MAIN(TestNordicSeries)
#include "tst_nordicseries.moc"
