#include "FakeProgram.h"
#include "HOakhamSeries.h"
#include "HRushtonSeries.h"
#include "HUlverdSeries.h"
#include "LogCapture.h"
#include "Mirelle.h"
#include "SanitizerReports.h"
#include "SimBusFixture.h"

#include "common/DeviceIds.h"
#include "common/ProgramFolders.h"
#include "sim/firmware/SimOakhamMouse.h"
#include "TestWait.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A temporary program folder with the firmware tree below it, and the process's folder put back afterwards.
struct ProgramFolder {
    QTemporaryDir dir;
    QString previousCwd = QDir::currentPath();
    ProgramFolder() { ProgramFolders::setProgramFolder(dir.path()); }
    ~ProgramFolder()
    {
        ProgramFolders::setProgramFolder(QString());
        QDir::setCurrent(previousCwd);
    }
    QString path(const QString& relative) const { return dir.path() + relative; }
};

struct Result {
    int count = 0;
    int code = -1;
    QString message;
};

Result resultOf(const QSignalSpy& spy)
{
    Result r;
    r.count = spy.count();
    if (!spy.isEmpty()) {
        r.code = spy.last().at(0).toInt();
        r.message = spy.last().at(1).toString();
    }
    return r;
}

// The script line that makes the fake program end as the row asks.
QString ending(const QString& how)
{
    return how == "crash" ? QStringLiteral("crash") : QStringLiteral("exit ") + how;
}

// A stray process running under name, as a copy of a real program.
struct Stray {
    QTemporaryDir dir;
    QProcess process;
    explicit Stray(const QString& name)
    {
        const QString copy = dir.filePath(name);
        QFile::copy("/bin/sleep", copy);
        process.start(copy, {"30"});
        process.waitForStarted();
    }
    ~Stray()
    {
        process.kill();
        process.waitForFinished();
    }
};

} // namespace

class TestFlashTools : public QObject
{
    Q_OBJECT
    // What the programs started here reported (in a sanitizer build) is the test's fault too.
    SanitizerReports m_reports;
private slots:
    void cleanup() { VERIFY_NO_SANITIZER_REPORTS(m_reports); }
    void oakham_data();
    void oakham();
    void oakhamBesideADunmor();
    void startFailure_data();
    void startFailure();
    void oakhamMissingFile();
    void oakhamEndsOnlyItsOwnProgramName();
    void rushton_data();
    void rushton();
    void rushtonFolderOverride();
    void ulverd_data();
    void ulverd();
    void ulverdMissingFile();
};

void TestFlashTools::oakham_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("back");   // the flashed mouse shows up again under "DUNMOR"
    QTest::addColumn<int>("refused"); // the step of the id write-back the mouse refuses (a SimBus::Fault), -1 none
    QTest::newRow("exit 0") << "0" << 0 << "OakhamSeries refresh success!" << true << -1;
    QTest::newRow("exit 3") << "3" << 2 << "OakhamSeries refresh error!" << true << -1;
    QTest::newRow("crash") << "crash" << 2 << "OakhamSeries refresh error!" << true << -1;
    // Flashed, but the mouse never took its id back: it is no update done.
    QTest::newRow("exit 0, the mouse not back") << "0" << 2 << "OakhamSeries refresh error!" << false << -1;
    // Back, but it refuses a step of the write-back: it stays "DUNMOR", which is no update done either.
    QTest::newRow("exit 0, the arming refused")
        << "0" << 2 << "OakhamSeries refresh error!" << true << int(SimBus::Fault::SetFeature);
    QTest::newRow("exit 0, the id refused")
        << "0" << 2 << "OakhamSeries refresh error!" << true << int(SimBus::Fault::Write);
    QTest::newRow("exit 0, cannot be opened")
        << "0" << 2 << "OakhamSeries refresh error!" << true << int(SimBus::Fault::OpenWrite);
}

void TestFlashTools::oakham()
{
    QFETCH(QString, end);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(bool, back);
    QFETCH(int, refused);
    ProgramFolder program;
    SimBusFixture bus;
    SimOakhamMouse mouse(bus.bus());
    if (back)
        mouse.plug(DeviceIds::kDunmor);   // every Oakham mouse comes out of the flashing program as "DUNMOR"
    if (refused >= 0)
        bus->failNext(mouse.busDeviceId(), SimBus::Fault(refused));

    const QString model = program.path("/Update/Local/HARLO");
    writeFile(model + "/new_version/newFirmware.MTP", "new");
    writeFile(model + "/old_version/oldFirmware.MTP", "old");
    writeFile(model + "/Config.ini", "[x]");
    const QString tool = program.path("/Update/Local/OakhamSeries");
    QVERIFY(FakeProgram::install(tool + "/Flintor.exe",
                                 {"expect-file new_version/newFirmware.MTP", "expect-file old_version/oldFirmware.MTP",
                                  "expect-file Config.ini", ending(end)}));

    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    QSignalSpy progress(&mirelle, &Mirelle::qt_updateProgress);
    QVERIFY(mirelle.initFwDevice("HARLO", QString(), "en", QString()));

    const Result r = resultOf(results);
    QCOMPARE(r.count, 1);
    QCOMPARE(r.code, code);
    QCOMPARE(r.message, message);
    QCOMPARE(progress.count(), 0);
    QCOMPARE(FakeProgram::lastFolder(tool + "/Flintor.exe"), tool);
    // The placed files are gone again, and the process's folder is back.
    QVERIFY(!QFile::exists(tool + "/new_version/newFirmware.MTP"));
    QVERIFY(!QFile::exists(tool + "/Config.ini"));
    QCOMPARE(QDir::currentPath(), program.previousCwd);
    if (code == 0) {
        QCOMPARE(mouse.writtenId(), int(DeviceIds::kHarlo));
        QCOMPARE(mouse.productId(), DeviceIds::kHarlo);
        // On the wire: the feature report 0x14 0x01, then the id in a 33-byte report, low byte first.
        QByteArray feature, report;
        for (const SimTransfer& t : bus->transcript()) {
            if (t.op == SimTransfer::SetFeature)
                feature = t.bytes;
            if (t.op == SimTransfer::Write)
                report = t.bytes;
        }
        QCOMPARE(feature.left(3), QByteArray::fromHex("001401"));
        QCOMPARE(feature.mid(3), QByteArray(feature.size() - 3, '\0'));
        QCOMPARE(report.size(), 33);
        QCOMPARE(report.left(3), QByteArray::fromHex("00") + char(DeviceIds::kHarlo & 0xFF)
                                     + char(DeviceIds::kHarlo >> 8));
        QCOMPARE(report.mid(3), QByteArray(30, '\0'));
    } else {
        QCOMPARE(mouse.writtenId(), -1);
        QCOMPARE(mouse.productId(), back ? DeviceIds::kDunmor : 0);
    }
}

// The flashing program leaves every Oakham mouse with DUNMOR's id, and the model's id is written back to the first
// mouse found with it: with a DUNMOR of the user's beside a HARLO, that could be the DUNMOR, renamed a HARLO while
// the flashed mouse stayed "DUNMOR". Nothing is started then, and the refusal says why; a DUNMOR flashed alone, or
// a HARLO alone, goes ahead.
void TestFlashTools::oakhamBesideADunmor()
{
    ProgramFolder program;
    SimBusFixture bus;
    SimOakhamMouse flashed(bus.bus());
    flashed.plug(DeviceIds::kHarlo);
    SimOakhamMouse bystander(bus.bus());
    bystander.plug(DeviceIds::kDunmor);
    const QString tool = program.path("/Update/Local/OakhamSeries");
    QVERIFY(FakeProgram::install(tool + "/Flintor.exe", {"exit 0"}));

    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    QVERIFY(!mirelle.initFwDevice("HARLO", QString(), "en", QString()));
    const Result r = resultOf(results);
    QCOMPARE(r.count, 1);
    QCOMPARE(r.code, 2);
    QCOMPARE(r.message, QStringLiteral("more than one device of the model is attached"));
    QCOMPARE(bystander.writtenId(), -1);
    QCOMPARE(bystander.productId(), DeviceIds::kDunmor);
    QCOMPARE(flashed.writtenId(), -1);
}

void TestFlashTools::startFailure_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QStringList>("files");   // the model's firmware files, relative to its folder
    QTest::addColumn<QString>("tool");        // the tool folder they are placed in
    QTest::addColumn<QStringList>("placed");  // what the update places there, relative to the tool folder
    QTest::addColumn<QString>("log");
    QTest::newRow("oakham") << "IVELL"
                            << QStringList{"/new_version/newFirmware.MTP", "/old_version/oldFirmware.MTP", "/Config.ini"}
                            << "/Update/Local/OakhamSeries"
                            << QStringList{"/new_version/newFirmware.MTP", "/old_version/oldFirmware.MTP", "/Config.ini"}
                            << "error OakhamSeries firmwareUpdate";
    QTest::newRow("ulverd") << "ULVERD_LOW" << QStringList{"/new_version/boot.bin", "/wtconfig.ini"}
                            << "/Update/Local/BrennaSeries" << QStringList{"/boot.bin", "/wtconfig.ini"}
                            << "error BrennaSeries firmwareUpdate";
}

// The flashing program is not there: one failure, and the files placed for it and the process's folder are put
// back as they were.
void TestFlashTools::startFailure()
{
    QFETCH(QString, model);
    QFETCH(QStringList, files);
    QFETCH(QString, tool);
    QFETCH(QStringList, placed);
    QFETCH(QString, log);
    ProgramFolder program;
    for (const QString& file : files)
        writeFile(program.path("/Update/Local/" + model + file));
    LogCapture logs;
    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    QVERIFY(!mirelle.initFwDevice(model, QString(), "en", QString()));
    const Result r = resultOf(results);
    QCOMPARE(r.count, 1);
    QCOMPARE(r.code, 2);
    QCOMPARE(r.message, QStringLiteral("exe not found"));
    QVERIFY(logs.contains(log));
    QVERIFY(logs.contains("initRefresh error"));
    for (const QString& file : placed)
        QVERIFY2(!QFile::exists(program.path(tool + file)), qPrintable(file));
    QCOMPARE(QDir::currentPath(), program.previousCwd);
}

void TestFlashTools::oakhamMissingFile()
{
    ProgramFolder program;
    const QString model = program.path("/Update/Local/DUNMOR");
    writeFile(model + "/new_version/newFirmware.MTP");
    writeFile(model + "/Config.ini");
    const QString tool = program.path("/Update/Local/OakhamSeries");
    QVERIFY(FakeProgram::install(tool + "/Flintor.exe", {"exit 0"}));
    HOakhamSeries updater;
    QSignalSpy results(&updater, &HBaseDevice::sig_fwUpdateRequest);
    int pid = DeviceIds::kDunmor;
    QVERIFY(!updater.startUpdate(&pid, QString()));
    const Result r = resultOf(results);
    QCOMPARE(r.count, 1);
    QCOMPARE(r.message, QStringLiteral("Oakhamseries copyfile error!"));
    QVERIFY(QFile::exists(tool + "/new_version/newFirmware.MTP"));
    QVERIFY(!FakeProgram::hasRun(tool + "/Flintor.exe"));
}

void TestFlashTools::oakhamEndsOnlyItsOwnProgramName()
{
    ProgramFolder program;
    const QString model = program.path("/Update/Local/KINLOCH");
    writeFile(model + "/new_version/newFirmware.MTP");
    writeFile(model + "/old_version/oldFirmware.MTP");
    writeFile(model + "/Config.ini");
    QVERIFY(FakeProgram::install(program.path("/Update/Local/OakhamSeries/Flintor.exe"), {"exit 0"}));
    SimBusFixture bus;
    SimOakhamMouse mouse(bus.bus());
    mouse.plug(DeviceIds::kDunmor);
    Stray leftover("Flintor.exe");
    Stray other("flintor.exe");
    HOakhamSeries updater;
    QSignalSpy results(&updater, &HBaseDevice::sig_fwUpdateRequest);
    int pid = DeviceIds::kKinloch;
    QVERIFY(updater.startUpdate(&pid, QString()));
    QCOMPARE(resultOf(results).code, 0);
    QVERIFY(leftover.process.waitForFinished(TestWait::kBoundMs));
    QCOMPARE(other.process.state(), QProcess::Running);
}

// How the update program ends, and the result code it gives.
static void programEndings()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("code");
    QTest::newRow("exit 0") << "0" << 0;
    QTest::newRow("exit 3") << "3" << 2;
    QTest::newRow("crash") << "crash" << 2;
}

void TestFlashTools::rushton_data()
{
    programEndings();
}

void TestFlashTools::rushton()
{
    QFETCH(QString, end);
    QFETCH(int, code);
    ProgramFolder program;
    const QString folder = program.path("/Update/Local/PEMBRY");
    QVERIFY(FakeProgram::install(folder + "/VeldtUpdataOnce.exe", {ending(end)}));
    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    QVERIFY(mirelle.initFwDevice("PEMBRY", QString(), "en", QString()));
    const Result r = resultOf(results);
    QCOMPARE(r.count, 1);
    QCOMPARE(r.code, code);
    QCOMPARE(r.message, code == 0 ? QStringLiteral("RushtonSeries refresh success!")
                                  : QStringLiteral("RushtonSeries refresh error!"));
}

void TestFlashTools::rushtonFolderOverride()
{
    ProgramFolder program;
    QTemporaryDir elsewhere;
    QVERIFY(FakeProgram::install(elsewhere.filePath("VeldtUpdataOnce.exe"), {"exit 0"}));
    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    QVERIFY(mirelle.initFwDevice("SELWIN", QString(), "en", elsewhere.path()));
    QCOMPARE(resultOf(results).code, 0);
    QVERIFY(FakeProgram::hasRun(elsewhere.filePath("VeldtUpdataOnce.exe")));

    // Without the program: the start's failure is the one result.
    QSignalSpy again(&mirelle, &Mirelle::qt_updateFinished);
    QVERIFY(!mirelle.initFwDevice("SELWIN", QString(), "en", QString()));
    QCOMPARE(resultOf(again).count, 1);
    QCOMPARE(resultOf(again).message, QStringLiteral("exePath not found"));
}

void TestFlashTools::ulverd_data()
{
    programEndings();
}

void TestFlashTools::ulverd()
{
    QFETCH(QString, end);
    QFETCH(int, code);
    ProgramFolder program;
    const QString model = program.path("/Update/Local/ULVERD_LOW");
    writeFile(model + "/new_version/boot.bin", "boot");
    writeFile(model + "/wtconfig.ini", "cfg");
    const QString tool = program.path("/Update/Local/BrennaSeries");
    QVERIFY(FakeProgram::install(tool + "/Flintorne.exe", {"expect-file boot.bin", "expect-file wtconfig.ini",
                                                           ending(end)}));
    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    QVERIFY(mirelle.initFwDevice("ULVERD_LOW", QString(), "en", QString()));
    const Result r = resultOf(results);
    QCOMPARE(r.count, 1);
    QCOMPARE(r.code, code);
    QCOMPARE(r.message, code == 0 ? QStringLiteral("UlverdSeries refresh success!")
                                  : QStringLiteral("UlverdSeries refresh error!"));
    QCOMPARE(FakeProgram::lastFolder(tool + "/Flintorne.exe"), tool);
    QVERIFY(!QFile::exists(tool + "/boot.bin"));
    QVERIFY(!QFile::exists(tool + "/wtconfig.ini"));
    QCOMPARE(QDir::currentPath(), program.previousCwd);
}

void TestFlashTools::ulverdMissingFile()
{
    ProgramFolder program;
    writeFile(program.path("/Update/Local/ULVERD/new_version/boot.bin"));
    const QString tool = program.path("/Update/Local/BrennaSeries");
    QVERIFY(FakeProgram::install(tool + "/Flintorne.exe", {"exit 0"}));
    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    QVERIFY(!mirelle.initFwDevice("ULVERD", QString(), "en", QString()));
    const Result r = resultOf(results);
    QCOMPARE(r.count, 1);
    QCOMPARE(r.code, 2);
    QCOMPARE(r.message, QStringLiteral("Ulverdseries copyfile error!"));
    QVERIFY(!FakeProgram::hasRun(tool + "/Flintorne.exe"));
}

QTEST_GUILESS_MAIN(TestFlashTools)
#include "tst_flashtools.moc"
