/*
 * Tests SysParameterControll against DesktopSettings, a fake desktop backend that installs itself
 * as the platform's mouse-settings backend for each test's lifetime. Each test builds the fake
 * before the controller, so the controller is destroyed first and the backend is uninstalled last.
 * Spies count the controller's change signals, RecordingServices collects the reported events, and
 * LogCapture collects error lines. The tests cover clamping and rejecting of values, failed reads
 * and writes, the lazy first read, deferred backend lookup, a missing backend, and refresh
 * signalling only what changed.
 */
#include "LogCapture.h"
#include "RecordingServices.h"

#include "models/device/SysParameterControll.h"
#include "platform/sys/SystemMouseSettings.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A desktop's settings as the backend sees them, installed for the fixture's lifetime: values kept here, and
// reads or writes that fail on request.
struct DesktopSettings : Platform::SystemMouseSettings {
    // Starting desktop values; a controller over an untouched fake is expected to report 10 and 3.
    int pointerSpeed = 10;
    int wheelLines = 3;
    // One flag answers both offer questions.
    bool offered = true;
    bool failReads = false;
    bool failWrites = false;
    // Counts only successful writes; a failing write leaves it unchanged.
    int writes = 0;
    // Every question the backend was asked, reads and offers alike.
    mutable int asked = 0;

    // Installed unless another backend hands questions to it.
    explicit DesktopSettings(bool install = true)
        : installed(install)
    {
        // A non-installed instance never touches the global backend, so a wrapper that owns it
        // stays installed.
        if (installed)
            Platform::setSystemMouseSettings(this);
    }
    // Clears the global pointer only if this instance set it.
    ~DesktopSettings() override
    {
        if (installed)
            Platform::setSystemMouseSettings(nullptr);
    }
    const bool installed;

    // The comma operator counts the question, then returns the flag.
    bool offersPointerSpeed() const override { return ++asked, offered; }
    bool offersWheelLines() const override { return ++asked, offered; }
    bool readPointerSpeed(int* value) override { return read(pointerSpeed, value); }
    bool writePointerSpeed(int value) override { return write(&pointerSpeed, value); }
    bool readWheelLines(int* value) override { return read(wheelLines, value); }
    bool writeWheelLines(int value) override { return write(&wheelLines, value); }

    // Counts the read even when it fails, and leaves *value untouched on failure, so callers keep
    // what they had.
    bool read(int stored, int* value) const
    {
        ++asked;
        if (failReads)
            return false;
        *value = stored;
        return true;
    }
    // A failing write neither counts nor changes the stored value.
    bool write(int* stored, int value)
    {
        if (failWrites)
            return false;
        ++writes;
        *stored = value;
        return true;
    }
    // What the desktop keeps.
    int stored(const char* key) const { return qstrcmp(key, "pointerSpeed") == 0 ? pointerSpeed : wheelLines; }
};

} // namespace

class TestSysParameter : public QObject
{
    Q_OBJECT

private slots:
    // With an installed fake of 10 and 3, the scroll type is by lines because the count is
    // positive.
    void startsWithTheSystemsValues()
    {
        DesktopSettings file;
        SysParameterControll controll;
        QCOMPARE(controll.MouseSpeed(), 10);
        QCOMPARE(controll.WheelScrollLine(), 3);
        QCOMPARE(controll.WheelScrollType(), SysParameterControll::kScrollByLines);
        QVERIFY(Platform::systemMouseSettings() == &file);
        QVERIFY(controll.MouseSpeedOffered());
        QVERIFY(controll.WheelScrollLineOffered());
    }

    // The rows pin the accepted speed range to 1..20: 0 and -5 become 1, while 21 and 500 become
    // 20.
    void pointerSpeedIsClamped_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("written");
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -5 << 1;
        QTest::newRow("slowest") << 1 << 1;
        QTest::newRow("middle") << 7 << 7;
        QTest::newRow("fastest") << 20 << 20;
        QTest::newRow("above") << 21 << 20;
        QTest::newRow("far above") << 500 << 20;
    }

    // The clamped value reaches both the desktop and the getter. The event keeps the raw request,
    // so -5 is reported as "-5" while 1 is stored.
    void pointerSpeedIsClamped()
    {
        QFETCH(int, requested);
        QFETCH(int, written);
        DesktopSettings file;
        RecordingServices services;
        SysParameterControll controll;
        QSignalSpy spy(&controll, &SysParameterControll::MouseSpeedChanged);

        controll.setMouseSpeed(requested);
        QCOMPARE(file.stored("pointerSpeed"), written);
        QCOMPARE(controll.MouseSpeed(), written);
        QCOMPARE(spy.count(), 1);
        // The event carries what was asked for.
        QCOMPARE(services.events, QStringList{QStringLiteral("device_pointer/mouse_speed/%1").arg(requested)});
    }

    // Counts of 1..100 are written, and anything above 10 becomes 10 (15 → 10). -1 means pages,
    // stored as -1 with type 0. 0, -2 and 101 are rejected and leave the fake's 3.
    void wheelLines_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("written");
        QTest::newRow("one") << 1 << 1 << 1 << true;
        QTest::newRow("ten") << 10 << 10 << 1 << true;
        QTest::newRow("more than ten") << 15 << 10 << 1 << true;
        QTest::newRow("hundred") << 100 << 10 << 1 << true;
        QTest::newRow("pages") << -1 << -1 << 0 << true;
        QTest::newRow("above a hundred") << 101 << 3 << 1 << false;
        QTest::newRow("zero") << 0 << 3 << 1 << false;
        QTest::newRow("other negative") << -2 << 3 << 1 << false;
    }

    void wheelLines()
    {
        QFETCH(int, requested);
        QFETCH(int, lines);
        QFETCH(int, type);
        QFETCH(bool, written);
        DesktopSettings file;
        RecordingServices services;
        SysParameterControll controll;
        QSignalSpy spy(&controll, &SysParameterControll::WheelScrollLineChanged);

        controll.setWheelScrollLine(requested);
        QCOMPARE(spy.count(), written ? 1 : 0);
        // Rejected rows expect the fake's initial 3, untouched.
        QCOMPARE(file.stored("wheelLines"), written ? lines : 3);
        // Every request is reported, written or not.
        QCOMPARE(services.events,
                 QStringList{QStringLiteral("device_scroll/wheel_scrollline/%1").arg(requested)});

        // Reading back gives the count and sets the scroll type from it.
        QSignalSpy typeSpy(&controll, &SysParameterControll::WheelScrollTypeChanged);
        QCOMPARE(controll.WheelScrollLine(), lines);
        QCOMPARE(controll.WheelScrollType(), type);
        // One type signal is expected even when the type did not change, since reading the count
        // always sets it.
        QCOMPARE(typeSpy.count(), 1);

        // The setting outlives the program.
        SysParameterControll later;
        // A second controller over the same fake reads what the first one wrote.
        QCOMPARE(later.WheelScrollLine(), lines);
    }

    // Changing only the scroll type signals once and writes nothing to the desktop.
    void scrollTypeAloneTouchesNothing()
    {
        DesktopSettings file;
        SysParameterControll controll;
        QSignalSpy spy(&controll, &SysParameterControll::WheelScrollTypeChanged);
        controll.setWheelScrollType(SysParameterControll::kScrollByPages);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(controll.WheelScrollType(), 0);
        QCOMPARE(file.writes, 0);
    }

    // With every write failing, neither change signal fires and the cached values stay at the
    // desktop's 10 and 3.
    void failedWritesKeepTheValues()
    {
        DesktopSettings file;
        file.failWrites = true;
        RecordingServices services;
        LogCapture logs;
        SysParameterControll controll;
        QSignalSpy speedSpy(&controll, &SysParameterControll::MouseSpeedChanged);
        QSignalSpy linesSpy(&controll, &SysParameterControll::WheelScrollLineChanged);

        controll.setMouseSpeed(5);
        controll.setWheelScrollLine(7);

        QCOMPARE(speedSpy.count(), 0);
        QCOMPARE(linesSpy.count(), 0);
        QCOMPARE(controll.property("MouseSpeed").toInt(), 10);
        QCOMPARE(controll.property("WheelScrollLine").toInt(), 3);
        // Only the wheel request is reported. The speed event appears here only when the speed
        // write succeeds, while the wheel event is recorded whether or not it is written.
        QCOMPARE(services.events, QStringList{"device_scroll/wheel_scrollline/7"});
        QVERIFY(logs.contains(QStringLiteral("[Error] set mouse speed failed")));
        QVERIFY(logs.contains(QStringLiteral("[Error] set wheel scroll lines failed")));
    }

    // The cached 12 comes from a successful write, so a failing read must not replace it with the
    // desktop's 3.
    void unreadableValuesKeepThePreviousOnes()
    {
        DesktopSettings file;
        SysParameterControll controll;
        controll.setMouseSpeed(12);
        file.failReads = true;
        file.pointerSpeed = 3;
        LogCapture logs;
        QCOMPARE(controll.MouseSpeed(), 12);
        QCOMPARE(controll.WheelScrollLine(), 3);
        // Two failure lines are expected, one for the speed read and one for the line-count read.
        QCOMPARE(logs.count(QStringLiteral("[Error] get sensitivity failed")), 2);
    }

    // Made at start, the object asks the desktop nothing until a page asks it; then it reads the desktop once,
    // whichever question comes first, and announces nothing for that first reading.
    void readsTheDesktopWhenFirstAsked_data()
    {
        QTest::addColumn<QString>("first");
        QTest::newRow("offered") << "MouseSpeedOffered";
        QTest::newRow("lines offered") << "WheelScrollLineOffered";
        QTest::newRow("scroll type") << "WheelScrollType";
        QTest::newRow("speed") << "MouseSpeed";
        QTest::newRow("lines") << "WheelScrollLine";
    }

    // wheelLines is -1 here, so whichever property is asked first, the first reading has to yield
    // pages.
    void readsTheDesktopWhenFirstAsked()
    {
        QFETCH(QString, first);
        DesktopSettings file;
        file.pointerSpeed = 14;
        file.wheelLines = -1;
        SysParameterControll controll;
        QCOMPARE(file.asked, 0);
        QSignalSpy typeSpy(&controll, &SysParameterControll::WheelScrollTypeChanged);

        // property() reads through Qt's meta-object system by name, so each row triggers the first
        // read through a different getter.
        controll.property(qPrintable(first));
        QVERIFY(file.asked > 0);
        // Only a read of the line count sets the scroll type, as it always does.
        QCOMPARE(typeSpy.count(), first == QLatin1String("WheelScrollLine") ? 1 : 0);
        // The first reading is the object's: pages by the desktop's count, and its speed.
        QCOMPARE(controll.WheelScrollType(), SysParameterControll::kScrollByPages);
        const int afterFirst = file.asked;
        QVERIFY(controll.MouseSpeedOffered());
        QVERIFY(controll.WheelScrollLineOffered());
        // After the first reading, the offer questions are answered without asking the fake again.
        QCOMPARE(file.asked, afterFirst);
        QCOMPARE(controll.MouseSpeed(), 14);
    }

    // The program's own backend: the desktop's is looked for only when first asked, and only once; a desktop
    // where none is found offers nothing.
    void desktopBackendIsLookedForWhenFirstAsked()
    {
        // Counts how often the wrapper calls its factory.
        int lookups = 0;
        DesktopSettings* found = nullptr;
        const std::unique_ptr<Platform::SystemMouseSettings> deferred = Platform::deferredMouseSettings([&] {
            ++lookups;
            // Built uninstalled, so its destructor leaves the global pointer holding the wrapper.
            auto settings = std::make_unique<DesktopSettings>(false);
            found = settings.get();
            return std::unique_ptr<Platform::SystemMouseSettings>(std::move(settings));
        });
        // The wrapper is installed without calling the factory; the lookup waits for the first
        // question.
        Platform::setSystemMouseSettings(deferred.get());
        {
            SysParameterControll controll;
            QCOMPARE(lookups, 0);
            controll.setMouseSpeed(17);
            // The first write triggers exactly one lookup and reaches the found backend.
            QCOMPARE(lookups, 1);
            QCOMPARE(found->pointerSpeed, 17);
            QCOMPARE(controll.MouseSpeed(), 17);
            QVERIFY(controll.WheelScrollLineOffered());
            QCOMPARE(lookups, 1);
        }
        // Cleared while the wrapper still lives, so the global never points at a destroyed object.
        Platform::setSystemMouseSettings(nullptr);

        // A factory returning an empty pointer leaves the wrapper with no backend.
        const std::unique_ptr<Platform::SystemMouseSettings> none =
            Platform::deferredMouseSettings([] { return std::unique_ptr<Platform::SystemMouseSettings>(); });
        QVERIFY(!none->offersPointerSpeed());
        int speed = 5;
        QVERIFY(!none->readPointerSpeed(&speed));
        // A failed read leaves the caller's 5 untouched.
        QCOMPARE(speed, 5);
        QVERIFY(!none->writeWheelLines(3));
    }

    // A desktop without the settings: the pages are told so, nothing is read at start, and a write from an
    // earlier page changes nothing.
    void desktopWithoutSettings()
    {
        // No backend is installed here, since the previous test cleared the global pointer.
        RecordingServices services;
        LogCapture logs;
        SysParameterControll controll;
        QVERIFY(!controll.MouseSpeedOffered());
        QVERIFY(!controll.WheelScrollLineOffered());
        QVERIFY(!logs.contains(QStringLiteral("[Error] get sensitivity failed")));
        QSignalSpy speedSpy(&controll, &SysParameterControll::MouseSpeedChanged);
        controll.setMouseSpeed(15);
        QCOMPARE(speedSpy.count(), 0);
        // The getters fall back to 10 and 3 and the rejected write leaves them there.
        QCOMPARE(controll.property("MouseSpeed").toInt(), 10);
        QCOMPARE(controll.property("WheelScrollLine").toInt(), 3);
        // Refreshing with nothing offered records no events and logs no failure.
        controll.refresh();
        QVERIFY(services.events.isEmpty());
        // Nothing failed: the desktop simply has no such setting.
        QVERIFY(!logs.contains(QStringLiteral("[Error] get sensitivity failed")));
    }

    // The page asks again each time it is shown: what changed outside the program since is announced, each
    // value once; what did not change is not.
    void refreshFollowsTheDesktop_data()
    {
        // Each row sets new desktop values and the signals expected for each property. In the
        // pages row, -1 changes the line count and the type, and 4 changes the speed.
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("speedSignals");
        QTest::addColumn<int>("lineSignals");
        QTest::addColumn<int>("typeSignals");
        QTest::newRow("unchanged") << 10 << 3 << 0 << 0 << 0;
        QTest::newRow("speed") << 16 << 3 << 1 << 0 << 0;
        QTest::newRow("lines") << 10 << 7 << 0 << 1 << 0;
        QTest::newRow("pages") << 4 << -1 << 1 << 1 << 1;
    }

    void refreshFollowsTheDesktop()
    {
        QFETCH(int, speed);
        QFETCH(int, lines);
        DesktopSettings file;
        SysParameterControll controll;
        // The first reading happens before the spies exist, so only refresh's signals are counted.
        QCOMPARE(controll.MouseSpeed(), 10);
        QSignalSpy speedSpy(&controll, &SysParameterControll::MouseSpeedChanged);
        QSignalSpy linesSpy(&controll, &SysParameterControll::WheelScrollLineChanged);
        QSignalSpy typeSpy(&controll, &SysParameterControll::WheelScrollTypeChanged);
        file.pointerSpeed = speed;
        file.wheelLines = lines;
        controll.refresh();
        // QTEST compares against the named column of the current row.
        QTEST(int(speedSpy.count()), "speedSignals");
        QTEST(int(linesSpy.count()), "lineSignals");
        QTEST(int(typeSpy.count()), "typeSignals");
        QCOMPARE(controll.property("MouseSpeed").toInt(), speed);
        QCOMPARE(controll.property("WheelScrollLine").toInt(), lines);
    }
};

QTEST_MAIN(TestSysParameter)
#include "tst_sysparameter.moc"
