/*
 * Qt Test cases for KDpiModel, run either on a bare model or through DpiBench, which wires the
 * model to a KImageModel, RecordingServices and a simulated mouse or keyboard fixture. Layout
 * documents built by dpiLayout reach the model through slot_uiModelChange, or through
 * deviceDataChange from the fixture's device. Stage values, switches and the current stage are
 * then changed with setDpi, selectDpi and writeCurrentDpi, and device reports arrive through
 * getCurrentDPIChange and currentIndexChange. Device writes run as HWork jobs, so each device test
 * calls settle before it checks the simulated registers and the recorded events, tips, profile
 * saves, warnings and loading starts.
 */
#include "QuenbyKeyboardFixture.h"
#include "RecordingServices.h"
#include "SettingsMouseFixture.h"

#include "hid/HWork.h"
#include "models/device/KDpiModel.h"
#include "models/device/KImageModel.h"
#include "sim/bus/SimBus.h"
#include "TestWait.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace SettingsMouse;

namespace {

// Waits until no HWork job is pending, then handles the events already queued, so whatever
// finished jobs left for the event loop is handled before a test inspects the model or the
// recordings.
void settle()
{
    WAIT_COMPARE(HWork::pendingCount(), 0);
    QCoreApplication::processEvents();
}

// The optional values go in exactly as given, unsorted and with duplicates, so tests can check the
// model's own ordering. With no list given, "optionalValue" is an empty JSON array.
QJsonObject dpiLayout(int number, int type, int min, int max, int step, const QVector<int>& optional = {})
{
    QJsonArray list;
    for (int value : optional)
        list.append(value);
    return QJsonObject{{"dpi", QJsonObject{{"number", number},
                                           {"type", type},
                                           {"minValue", min},
                                           {"maxValue", max},
                                           {"stepValue", step},
                                           {"optionalValue", list}}}};
}

// The usual mouse: seven stages, 100 to 19000 in steps of 50.
QJsonObject mouseLayout()
{
    return dpiLayout(7, 1, 100, 19000, 50);
}

// Turns a string of '1' and '0' into stage switches, one per character up to the terminating null;
// any character but '1' counts as off. Example: "1011111" gives seven switches with only the
// second off.
QVector<bool> switches(const char* pattern)
{
    QVector<bool> on;
    for (const char* c = pattern; *c; ++c)
        on << (*c == '1');
    return on;
}

// The DPI model as the UI manager makes it, the device view model it asks whether the device reports its
// current stage, and the recording services that both reach.
struct DpiBench {
    // Collects what the models report (events, tips, profile saves, warnings, loading starts and
    // the open count) for the checks to read back.
    RecordingServices services;
    // Its hasCurrentDpi flag decides whether the current-stage tests expect the model to touch the
    // device's stage. With it false, writeCurrentDpi succeeds without effect and
    // currentIndexChange leaves -1.
    KImageModel image;
    KDpiModel dpi;

    explicit DpiBench(bool hasCurrentDpi = true)
    {
        image.setHasCurrentDpi(hasCurrentDpi);
        services.setImageModel(&image);
        services.setDpiModel(&dpi);
    }

    // Reads the current device's layout, then starts the recordings afresh.
    void readLayout()
    {
        // settle lets the layout read finish. clear then drops what the read itself recorded, so
        // each check sees only the call under test.
        dpi.deviceDataChange();
        settle();
        services.clear();
    }
};

} // namespace

// Each slot named X_data feeds its rows to the slot X. QTEST compares a value with the row's
// column of that name.
class TestDpiModel : public QObject
{
    Q_OBJECT

private slots:
    // A model with no layout yet has seven switched-on stages with fixed values and no current
    // stage (-1). Its range is 100 to 19000 in steps of 50, its type is 0, and its allowed list is
    // empty. The tests that build a bare KDpiModel rely on these defaults.
    void newModelDefaults()
    {
        KDpiModel dpi;
        QCOMPARE(dpi.number(), 7);
        QCOMPARE(dpi.values(), QVector<int>({500, 1000, 1500, 2000, 3000, 8000, 19000}));
        QCOMPARE(dpi.enable(), QVector<bool>(7, true));
        QCOMPARE(dpi.currentIndex(), -1);
        QCOMPARE(QList<int>({dpi.minValue(), dpi.maxValue(), dpi.stepValue(), dpi.type()}),
                 QList<int>({100, 19000, 50, 0}));
        QVERIFY(dpi.optionalValue().isEmpty());
    }

    // --- the layout --------------------------------------------------------------------------------------------

    void layoutDocuments_data()
    {
        // Each row gives a layout, then the stage count, allowed-list size and ends, values and
        // switches the model should hold after taking it.
        QTest::addColumn<QJsonObject>("layout");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("allowedCount");
        QTest::addColumn<QList<int>>("allowedEnds"); // first and last allowed value
        QTest::addColumn<QVector<int>>("values");
        QTest::addColumn<QVector<bool>>("enable");

        const QVector<int> seven{500, 1000, 1500, 2000, 3000, 8000, 19000};
        // Allowed values run from min to max in steps: (16000 - 50) / 50 + 1 = 320. The stage
        // values stay the defaults whenever the stage count does not change.
        QTest::newRow("steps of 50 up to 16000") << dpiLayout(7, 1, 50, 16000, 50) << 7 << 320 << QList<int>{50, 16000}
                                                 << seven << QVector<bool>(7, true);
        // The list ends at the largest step not above the maximum.
        QTest::newRow("uneven range") << dpiLayout(7, 1, 100, 1020, 100) << 7 << 10 << QList<int>{100, 1000}
                                      << seven << QVector<bool>(7, true);
        // With step 0 the allowed list is empty, so allowedEnds is empty and layoutDocuments skips
        // the ends check. In the row above, 100 to 1020 in steps of 100 gives 100 through 1000,
        // ten values.
        QTest::newRow("step 0") << dpiLayout(7, 1, 100, 1000, 0) << 7 << 0 << QList<int>() << seven
                                << QVector<bool>(7, true);
        // The layout's own list, put in order for the searches.
        QTest::newRow("own list") << dpiLayout(7, 0, 400, 3200, 0, {1600, 400, 800, 3200, 800}) << 7 << 4
                                  << QList<int>{400, 3200} << seven << QVector<bool>(7, true);
        // Stages the layout adds start switched off at the smallest value; stages it drops go.
        QTest::newRow("eight stages") << dpiLayout(8, 1, 100, 26000, 50) << 8 << 519 << QList<int>{100, 26000}
                                      << (QVector<int>(seven) << 100) << switches("11111110");
        // In the row above, (26000 - 100) / 50 + 1 = 519 allowed values. One stage keeps only the
        // first value, 500, still on. From 100 to 19000 in steps of 50 gives 18900 / 50 + 1 = 379.
        // In the own-list row, five entries with 800 twice come out as four.
        QTest::newRow("one stage") << dpiLayout(1, 1, 100, 19000, 50) << 1 << 379 << QList<int>{100, 19000}
                                   << QVector<int>{500} << QVector<bool>{true};
        // A number no mouse has keeps the stages as they are.
        QTest::newRow("no stages") << dpiLayout(0, 1, 100, 19000, 50) << 7 << 379 << QList<int>{100, 19000}
                                   << seven << QVector<bool>(7, true);
        // A stage count far above any mouse's is ignored like 0: the seven stages stay, while the
        // range and step are still taken.
        QTest::newRow("absurd stages") << dpiLayout(100000, 1, 100, 19000, 50) << 7 << 379
                                       << QList<int>{100, 19000} << seven << QVector<bool>(7, true);
    }

    // Each row loads its layout into a fresh model. The spy expects exactly one valuesChanged,
    // even on rows where the values do not change.
    void layoutDocuments()
    {
        QFETCH(QJsonObject, layout);
        KDpiModel dpi;
        QSignalSpy values(&dpi, &KDpiModel::valuesChanged);
        dpi.slot_uiModelChange(layout);

        QTEST(dpi.number(), "number");
        QTEST(int(dpi.optionalValue().size()), "allowedCount");
        QFETCH(QList<int>, allowedEnds);
        if (!allowedEnds.isEmpty())
            QCOMPARE(QList<int>({dpi.optionalValue().first(), dpi.optionalValue().last()}), allowedEnds);
        QTEST(dpi.values(), "values");
        QTEST(dpi.enable(), "enable");
        QCOMPARE(values.count(), 1);
        QCOMPARE(dpi.currentIndex(), -1);

        // Every stage the layout names can be set and switched without reaching past the lists.
        for (int stage = 0; stage < dpi.number(); ++stage) {
            // setDpi counts stages from 0 and selectDpi from 1, hence stage + 1. With write false
            // both calls stay inside the model, so no device is needed, and each must land within
            // the lists the layout resized.
            QVERIFY(dpi.setDpi(stage, dpi.minValue(), false));
            QVERIFY(dpi.selectDpi(stage + 1, false));
        }
        // One past the last stage, in each numbering, must be refused.
        QVERIFY(!dpi.setDpi(dpi.number(), dpi.minValue(), false));
        QVERIFY(!dpi.selectDpi(dpi.number() + 1, false));
    }

    // A document without "dpi" must log the debug line; ignoreMessage fails the test if the line
    // is missing. The earlier layout stays: 3 stages and (900 - 100) / 100 + 1 = 9 allowed values.
    void layoutWithoutDpiChangesNothing()
    {
        KDpiModel dpi;
        dpi.slot_uiModelChange(dpiLayout(3, 1, 100, 900, 100));
        // The spy starts after the first layout, so only the second call is counted.
        QSignalSpy number(&dpi, &KDpiModel::numberChanged);
        QTest::ignoreMessage(QtDebugMsg, "The configuration file does not include DPI ");
        dpi.slot_uiModelChange(QJsonObject{{"report", QJsonObject()}});
        QCOMPARE(number.count(), 0);
        QCOMPARE(dpi.number(), 3);
        QCOMPARE(dpi.optionalValue().size(), 9);
    }

    // A shrinking layout leaves no current stage behind the last one.
    void fewerStagesDropTheCurrentStage()
    {
        KDpiModel dpi;
        // On the default seven switched-on stages, device index 5 is stage 5. After the cut to two
        // stages there is no stage 5, and the current index goes back to -1.
        dpi.getCurrentDPIChange(5);
        QCOMPARE(dpi.currentIndex(), 5);
        dpi.slot_uiModelChange(dpiLayout(2, 1, 100, 900, 100));
        QCOMPARE(dpi.currentIndex(), -1);
    }

    void layoutFromTheDevice()
    {
        // The fixture's simulated mouse carries this layout, which readLayout fetches: 5 stages
        // and (6400 - 200) / 100 + 1 = 63 allowed values.
        SettingsMouseFixture mouse(dpiLayout(5, 1, 200, 6400, 100));
        QVERIFY(mouse.device());
        DpiBench bench;
        bench.readLayout();
        QCOMPARE(bench.dpi.number(), 5);
        QCOMPARE(bench.dpi.optionalValue().size(), 63);
    }

    // --- stages and device indexes -------------------------------------------------------------------------------

    void indexMapping_data()
    {
        // deviceIndexOfStage counts the switched-on stages before a stage. stageOfDeviceIndex
        // finds the stage that is on at that position, or -1 when fewer stages are on.
        QTest::addColumn<QVector<bool>>("enable");
        QTest::addColumn<QList<int>>("deviceIndexOfStage"); // per stage
        QTest::addColumn<QList<int>>("stageOfDeviceIndex"); // per device index 0..number-1

        QTest::newRow("all on") << switches("1111111") << QList<int>{0, 1, 2, 3, 4, 5, 6}
                                << QList<int>{0, 1, 2, 3, 4, 5, 6};
        // With stage 1 off, stages 1 and 2 each have one on stage before them, so both map to
        // device index 1. Device indexes 0 to 5 give stages 0 and 2 to 6, and index 6 gives none.
        QTest::newRow("on off on") << switches("1011111") << QList<int>{0, 1, 1, 2, 3, 4, 5}
                                   << QList<int>{0, 2, 3, 4, 5, 6, -1};
        // With only stage 6 on, no stage has an on stage before it, so all map to 0. Only device
        // index 0 names a stage.
        QTest::newRow("only the last") << switches("0000001") << QList<int>{0, 0, 0, 0, 0, 0, 0}
                                       << QList<int>{6, -1, -1, -1, -1, -1, -1};
    }

    void indexMapping()
    {
        QFETCH(QVector<bool>, enable);
        KDpiModel dpi;
        // setEnable sets the switches in the model only; no device is involved.
        dpi.setEnable(enable);
        QList<int> toDevice, toStage;
        for (int i = 0; i < dpi.number(); ++i) {
            toDevice << dpi.deviceIndexOfStage(i);
            toStage << dpi.stageOfDeviceIndex(i);
        }
        QTEST(toDevice, "deviceIndexOfStage");
        QTEST(toStage, "stageOfDeviceIndex");
        QCOMPARE(dpi.deviceIndexOfStage(-1), -1);
        QCOMPARE(dpi.stageOfDeviceIndex(-1), -1);
    }

    void deviceReportsItsStage_data()
    {
        // The columns are the current stage before, the device index the mouse reports, the stage
        // expected after, and the number of currentIndexChanged signals.
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("reported");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("signals");

        // Stages on, off, on, ...: device index 1 is stage 2.
        QTest::newRow("moves") << -1 << 1 << 2 << 1;
        // Stage 2 is already current, so the same report emits nothing.
        QTest::newRow("already there") << 2 << 1 << 2 << 0;
        // Six stages are on, so device index 6 has no stage. The current stage falls back to 0
        // with one signal, or with none when it is 0 already.
        QTest::newRow("not enough stages") << 3 << 6 << 0 << 1;
        QTest::newRow("not enough, already 0") << 0 << 6 << 0 << 0;
        // Reports below 0, or at 8 above the count of seven, are ignored and leave the current
        // stage alone.
        QTest::newRow("negative") << 3 << -1 << 3 << 0;
        QTest::newRow("above the number") << 3 << 8 << 3 << 0;
    }

    void deviceReportsItsStage()
    {
        QFETCH(int, current);
        QFETCH(int, reported);
        KDpiModel dpi;
        dpi.setEnable(switches("1011111"));
        dpi.setCurrentIndex(current);
        // The spy is attached after the preset, so only the reaction to the report is counted.
        QSignalSpy changed(&dpi, &KDpiModel::currentIndexChanged);
        dpi.getCurrentDPIChange(reported);
        QTEST(dpi.currentIndex(), "after");
        QTEST(int(changed.count()), "signals");
    }

    // --- allowed values ------------------------------------------------------------------------------------------

    void snapping_data()
    {
        QTest::addColumn<QJsonObject>("layout");
        // call picks the method: contrast snaps to the nearest allowed value, button steps from
        // the present value, and text handles a typed value.
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("present");
        QTest::addColumn<int>("expected");

        // The allowed values here are the list 800, 1200, 1600, then steps of 50 from 50 to 16000,
        // then steps of 50 from 75 (75, 125, ... 1075). The last layout has step 0, which leaves
        // the allowed list empty.
        const QJsonObject list = dpiLayout(7, 0, 800, 1600, 0, {800, 1200, 1600});
        const QJsonObject steps = dpiLayout(7, 1, 50, 16000, 50);
        const QJsonObject offset = dpiLayout(7, 1, 75, 1075, 50);
        const QJsonObject empty = dpiLayout(7, 1, 50, 16000, 0);

        QTest::newRow("contrast found") << list << "contrast" << 1200 << 0 << 1200;
        QTest::newRow("contrast nearer below") << list << "contrast" << 1240 << 0 << 1200;
        // 1400 sits 200 from both 1200 and 1600, and the tie goes to the lower value.
        QTest::newRow("contrast tie to the lower") << list << "contrast" << 1400 << 0 << 1200;
        QTest::newRow("contrast nearer above") << list << "contrast" << 1500 << 0 << 1600;
        QTest::newRow("contrast above all") << list << "contrast" << 5000 << 0 << 1600;
        QTest::newRow("contrast below all") << list << "contrast" << 100 << 0 << 800;
        QTest::newRow("contrast empty list") << empty << "contrast" << 1234 << 0 << 1234;

        // button compares the new value with the present one. A larger value moves one allowed
        // value up from the present, a smaller one down, and at an end of the list the end is
        // kept. Example: 1300 against 1200 gives 1600.
        QTest::newRow("step up from the last") << list << "button" << 1700 << 1600 << 1600;
        QTest::newRow("step up") << list << "button" << 1300 << 1200 << 1600;
        QTest::newRow("step down") << list << "button" << 1100 << 1200 << 800;
        QTest::newRow("step down from the first") << list << "button" << 700 << 800 << 800;
        // A present value between allowed ones steps to its neighbour, not to an end of the list.
        QTest::newRow("step up from between") << list << "button" << 1001 << 1000 << 1200;
        // 999 against a present 1000 goes to 800, the allowed value below 1000. On an empty list
        // the present value, 1000, comes back.
        QTest::newRow("step down from between") << list << "button" << 999 << 1000 << 800;
        QTest::newRow("step on an empty list") << empty << "button" << 1001 << 1000 << 1000;

        // text cuts a typed value down to the step grid, so 1234 becomes 1200. With an own list
        // the nearest entry wins: 1450 is 150 from 1600 and 250 from 1200.
        QTest::newRow("typed, allowed") << steps << "text" << 1250 << 0 << 1250;
        QTest::newRow("typed, cut to the step") << steps << "text" << 1234 << 0 << 1200;
        QTest::newRow("typed, own list") << list << "text" << 1450 << 0 << 1600;
        // Where cutting to the step gives no allowed value, the nearest allowed one.
        QTest::newRow("typed, off the step grid") << offset << "text" << 1010 << 0 << 1025;
        // In the row above, 1010 cut to the step gives 1000, which is not in the 75-based list;
        // 1025 is 15 away and 975 is 35 away. A value above the range gives the maximum, and step
        // 0 leaves it as typed.
        QTest::newRow("typed, above the range") << steps << "text" << 99999 << 0 << 16000;
        QTest::newRow("typed, step 0") << empty << "text" << 1234 << 0 << 1234;
    }

    void snapping()
    {
        QFETCH(QJsonObject, layout);
        QFETCH(QString, call);
        QFETCH(int, value);
        QFETCH(int, present);
        KDpiModel dpi;
        // Each row gets a fresh model with its own layout; textChangeDpi takes the same second
        // argument in every row.
        dpi.slot_uiModelChange(layout);
        int result = 0;
        if (call == QLatin1String("contrast"))
            result = dpi.contrastDpi(value);
        else if (call == QLatin1String("button"))
            result = dpi.buttonChangeDpi(value, present);
        else
            result = dpi.textChangeDpi(value, 12345);
        QTEST(result, "expected");
    }

    // --- stage values --------------------------------------------------------------------------------------------

    void stageValueWrites_data()
    {
        // The rows call setDpi on a mouse read with the usual layout, whose stages start at 500,
        // 1000, 1500, 2000, 3000, 8000, 19000.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("write");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("after");          // the stage's value afterwards
        QTest::addColumn<QVector<int>>("shown"); // every value the stage showed, in order
        QTest::addColumn<QVector<int>>("device");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("tips");
        QTest::addColumn<QStringList>("saves");
        QTest::addColumn<bool>("sent"); // a device write was started

        const QVector<int> untouched;
        const QStringList none;
        // 50 is below the minimum of 100, so stage 0 becomes 100, which is written, shown as a tip
        // and recorded as one event and one profile save.
        QTest::newRow("clamped to the minimum")
            << 0 << 50 << true << "" << true << 100 << QVector<int>{-1, 100}
            << QVector<int>{100, 1000, 1500, 2000, 3000, 8000, 19000} << QStringList{"device_dpi/dpivalue/100"}
            << QStringList{"dpi:100"} << QStringList{"0:-1"} << true;
        // 30000 clamps to 19000, which stage 6 already holds. The call succeeds and announces the
        // value, but nothing reaches the device or the recordings.
        QTest::newRow("clamped to the maximum")
            << 6 << 30000 << true << "" << true << 19000 << QVector<int>{-1, 19000} << untouched << none << none
            << none << false;
        QTest::newRow("written") << 2 << 1600 << true << "" << true << 1600 << QVector<int>{-1, 1600}
                                 << QVector<int>{500, 1000, 1600, 2000, 3000, 8000, 19000}
                                 << QStringList{"device_dpi/dpivalue/1600"} << QStringList{"dpi:1600"}
                                 << QStringList{"0:-1"} << true;
        // With write false the model changes and records the event, with no tip, save or device
        // write.
        QTest::newRow("only in the model") << 2 << 1600 << false << "" << true << 1600 << QVector<int>{-1, 1600}
                                           << untouched << QStringList{"device_dpi/dpivalue/1600"} << none << none << false;
        // A refused or lost write puts the stage back to 1500, records a fail event, a warning and
        // a loading start. The call still returns true; the failure shows only after settle.
        QTest::newRow("refused by the device")
            << 2 << 1600 << true << "refuse" << true << 1500 << QVector<int>{-1, 1500} << untouched
            << QStringList{"device_dpi/dpivalue/fail"} << none << none << true;
        QTest::newRow("lost on the way") << 2 << 1600 << true << "io" << true << 1500 << QVector<int>{-1, 1500}
                                         << untouched << QStringList{"device_dpi/dpivalue/fail"} << none << none << true;
        // With the device removed, the call returns false and the stage keeps 1500 without events
        // or a loading start.
        QTest::newRow("without a device") << 2 << 1600 << true << "nodevice" << false << 1500
                                          << QVector<int>{-1, 1500} << untouched << none << none << none << false;
        // Indexes outside 0 to 6 are refused before anything is announced, so shown stays empty.
        QTest::newRow("index below") << -1 << 1600 << true << "" << false << 500 << QVector<int>() << untouched
                                     << none << none << none << false;
        QTest::newRow("index above") << 7 << 1600 << true << "" << false << 19000 << QVector<int>() << untouched
                                     << none << none << none << false;
    }

    void stageValueWrites()
    {
        QFETCH(int, index);
        QFETCH(int, value);
        QFETCH(bool, write);
        QFETCH(QString, fault);
        QFETCH(QVector<int>, shown);

        SettingsMouseFixture mouse(mouseLayout());
        QVERIFY(mouse.device());
        DpiBench bench;
        bench.readLayout();
        // Faults are armed after readLayout. refuseWrites covers the stage registers from
        // kRegStages to kRegStages + 2 * kMaxStages, failNext arms a SetFeature fault on the bus,
        // and setRemoved takes the device away.
        if (fault == QLatin1String("refuse"))
            mouse.mouse()->refuseWrites(kRegStages, kRegStages + 2 * kMaxStages);
        else if (fault == QLatin1String("io"))
            mouse.bus()->failNext(mouse.busId(), SimBus::Fault::SetFeature, 100);
        else if (fault == QLatin1String("nodevice"))
            mouse.device()->setRemoved(true);

        // What the stage shows, each time the list announces itself.
        const int watched = qBound(0, index, 6);
        // For index -1 or 7 the bound watches stage 0 or 6, whose values 500 and 19000 must stay.
        // The rows expect -1 to show once before the final value on each accepted call.
        QVector<int> seen;
        connect(&bench.dpi, &KDpiModel::valuesChanged, this,
                [&] { seen << bench.dpi.values().value(watched); });
        const bool result = bench.dpi.setDpi(index, value, write);
        settle();

        QTEST(result, "result");
        QTEST(bench.dpi.values().value(watched), "after");
        QCOMPARE(seen, shown);
        QTEST(mouse.mouse()->stages(), "device");
        QTEST(bench.services.events, "events");
        QTEST(bench.services.tips, "tips");
        QTEST(bench.services.profileSaves, "saves");
        // Only the device-side faults, refuse and io, raise a warning; a removed device fails the
        // call before any write starts.
        const bool failed = fault == QLatin1String("refuse") || fault == QLatin1String("io");
        QCOMPARE(bench.services.warnings, failed ? QList<int>{1} : QList<int>());
        QFETCH(bool, sent);
        QCOMPARE(bench.services.loadingStarts, sent ? 1 : 0);
        QCOMPARE(bench.services.open(), 0);
    }

    // Edits in quick succession reach the mouse in the order they were made, each on the ones before, so the
    // mouse ends with what the model shows.
    void quickEditsLandInOrder()
    {
        SettingsMouseFixture mouse(mouseLayout());
        QVERIFY(mouse.device());
        DpiBench bench;
        bench.readLayout();
        // No settle runs between the four edits. Stage 1 must end with its later value, 1250, and
        // stage 4 must be switched off, with one profile save per edit.
        QVERIFY(bench.dpi.setDpi(1, 1200));
        QVERIFY(bench.dpi.selectDpi(4));
        QVERIFY(bench.dpi.setDpi(2, 1600));
        QVERIFY(bench.dpi.setDpi(1, 1250));
        settle();
        const QVector<int> expected{500, 1250, 1600, 2000, 3000, 8000, 19000};
        QCOMPARE(mouse.mouse()->stages(), expected);
        QCOMPARE(bench.dpi.values(), expected);
        QCOMPARE(bench.dpi.enable(), switches("1110111"));
        QCOMPARE(bench.services.profileSaves.size(), 4);
        QCOMPARE(bench.services.open(), 0);
    }

    // Writes still waiting their turn when the mouse goes fail one by one, without reaching the device.
    void writesQueuedWhenTheMouseGoes()
    {
        SettingsMouseFixture mouse(mouseLayout());
        QVERIFY(mouse.device());
        DpiBench bench;
        bench.readLayout();
        // All three edits are queued before the removal. The test expects stage 1 to keep 1200
        // while stage 2 returns to 1500 and the switch is undone, with one warning for each of the
        // two failed edits.
        QVERIFY(bench.dpi.setDpi(1, 1200));
        QVERIFY(bench.dpi.setDpi(2, 1600));
        QVERIFY(bench.dpi.selectDpi(4));
        mouse.device()->setRemoved(true);
        settle();
        QCOMPARE(bench.dpi.values().mid(1, 2), QVector<int>({1200, 1500}));
        QCOMPARE(bench.dpi.enable(), QVector<bool>(7, true));
        QCOMPARE(bench.services.warnings, QList<int>({1, 1}));
        QCOMPARE(bench.services.open(), 0);
    }

    // --- switching stages ------------------------------------------------------------------------------------------

    void stageSwitches_data()
    {
        // Columns: the switches and current stage before, the device index the mouse reports, the
        // stage to toggle, and the fault. Then come the expected result, switches, current stage,
        // written registers, saves and tips.
        QTest::addColumn<QVector<bool>>("before");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("deviceIndex"); // what the mouse reports as its stage afterwards
        QTest::addColumn<int>("stage");       // counted from 1
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QVector<bool>>("after");
        QTest::addColumn<int>("currentAfter");
        QTest::addColumn<QList<int>>("registers"); // written, in order
        QTest::addColumn<QStringList>("saves");
        QTest::addColumn<QStringList>("tips");

        const QVector<bool> all(7, true);
        // A switch change writes the stage registers, then the stage count, in that order.
        const QList<int> list{kRegStages, kRegStageCount};
        const QStringList none;
        // At or after the current stage: the list goes out, then the mouse's stage is read back.
        QTest::newRow("after the current") << all << 1 << 1 << 4 << "" << true << switches("1110111") << 1 << list
                                           << QStringList{"0:-1"} << none;
        // With no current stage, the mouse's report of index 0 becomes the current stage after the
        // list is written.
        QTest::newRow("no current stage") << all << -1 << 0 << 7 << "" << true << switches("1111110") << 0 << list
                                          << QStringList{"0:-1"} << none;
        // Before it: the current stage's device index moves first (stage 4 is now the device's third).
        QTest::newRow("before the current")
            << all << 3 << 2 << 2 << "" << true << switches("1011111") << 3
            << (QList<int>{kRegDpiIndex} << list) << QStringList{"0:-1"} << none;
        // In the row above, stage 3 is current with all on; switching off stage 2 leaves stage 3
        // at device index 2, so kRegDpiIndex goes out before the list. Switching it back on
        // returns stage 3 to index 3.
        QTest::newRow("switched back on") << switches("1011111") << 3 << 3 << 2 << "" << true << all << 3
                                          << (QList<int>{kRegDpiIndex} << list) << QStringList{"0:-1"} << none;
        // A refused list or index write leaves the switches as before with one warning. When only
        // the list is refused, the index write before it still lands.
        QTest::newRow("list refused") << all << 1 << 1 << 4 << "list" << true << all << 1 << QList<int>() << none
                                      << none;
        QTest::newRow("index refused") << all << 3 << 3 << 2 << "index" << true << all << 3 << QList<int>() << none
                                       << none;
        QTest::newRow("list refused after the index")
            << all << 3 << 3 << 2 << "list" << true << all << 3 << QList<int>{kRegDpiIndex} << none << none;
        // Switching off the only stage that is on is refused with the tip, and nothing is written.
        QTest::newRow("the last one on") << switches("0100000") << 1 << 0 << 2 << "" << false
                                         << switches("0100000") << 1 << QList<int>() << none
                                         << QStringList{"1:Please retain at least one DPI"};
        QTest::newRow("without a device") << all << 1 << 0 << 4 << "nodevice" << false << all << 1 << QList<int>()
                                          << none << none;
    }

    void stageSwitches()
    {
        QFETCH(QVector<bool>, before);
        QFETCH(int, current);
        QFETCH(int, stage);
        QFETCH(QString, fault);
        QFETCH(int, deviceIndex);

        SettingsMouseFixture mouse(mouseLayout());
        QVERIFY(mouse.device());
        DpiBench bench;
        bench.readLayout();
        bench.dpi.setEnable(before);
        bench.dpi.setCurrentIndex(current);
        // The mouse gives this index when the model reads its stage back after the list.
        mouse.mouse()->setDpiIndex(deviceIndex);
        // "list" refuses kRegStageCount through the last stage register, and "index" refuses only
        // kRegDpiIndex.
        if (fault == QLatin1String("list"))
            mouse.mouse()->refuseWrites(kRegStageCount, kRegStages + 2 * kMaxStages - 1);
        else if (fault == QLatin1String("index"))
            mouse.mouse()->refuseWrites(kRegDpiIndex, kRegDpiIndex);
        else if (fault == QLatin1String("nodevice"))
            mouse.device()->setRemoved(true);
        QSignalSpy enableChanged(&bench.dpi, &KDpiModel::enableChanged);

        const bool result = bench.dpi.selectDpi(stage);
        settle();

        QTEST(result, "result");
        QTEST(bench.dpi.enable(), "after");
        QTEST(bench.dpi.currentIndex(), "currentAfter");
        QTEST(mouse.mouse()->writtenRegisters(), "registers");
        QTEST(bench.services.profileSaves, "saves");
        QTEST(bench.services.tips, "tips");
        QVERIFY(enableChanged.count() >= 1); // the switch always re-reads the kept or new state
        const bool failed = !fault.isEmpty() && fault != QLatin1String("nodevice");
        QCOMPARE(bench.services.warnings, failed ? QList<int>{1} : QList<int>());
        QCOMPARE(bench.services.open(), 0);
        // After a successful switch the mouse's stage values must match the model's.
        if (result && !failed)
            QCOMPARE(mouse.mouse()->stages(), bench.dpi.values());
    }

    void stageSwitchRangeAndModelOnly()
    {
        KDpiModel dpi;
        QSignalSpy enableChanged(&dpi, &KDpiModel::enableChanged);
        // selectDpi counts from 1, so 0 and 8 fall outside seven stages. With write false, stage 3
        // reports success yet the switches stay on and no enableChanged is emitted.
        QVERIFY(!dpi.selectDpi(0));
        QVERIFY(!dpi.selectDpi(8));
        QVERIFY(dpi.selectDpi(3, false));
        QCOMPARE(dpi.enable(), QVector<bool>(7, true));
        QCOMPARE(enableChanged.count(), 0);
    }

    // A profile may bring fewer switches than the layout has stages: the stages without one count as off and
    // nothing reaches past the list.
    void profileWithFewerSwitches()
    {
        RecordingServices services;
        KImageModel image;
        image.setHasCurrentDpi(true);
        services.setImageModel(&image);
        // Unlike in DpiBench, dpi is not registered with services here.
        KDpiModel dpi;
        dpi.setEnable(switches("10111"));
        // Stage 6 has no switch, so selectDpi and writeCurrentDpi refuse it and deviceIndexOfStage
        // gives -1. With stages 0, 2, 3 and 4 on, device index 3 is stage 4 and index 4 is none. A
        // report of 6 falls back to stage 0, and no loading starts.
        QCOMPARE(dpi.enable().size(), 5);
        QVERIFY(!dpi.selectDpi(6));
        QVERIFY(!dpi.writeCurrentDpi(6));
        QCOMPARE(dpi.deviceIndexOfStage(6), -1);
        QCOMPARE(dpi.stageOfDeviceIndex(3), 4);
        QCOMPARE(dpi.stageOfDeviceIndex(4), -1);
        dpi.getCurrentDPIChange(6);
        QCOMPARE(dpi.currentIndex(), 0);
        QCOMPARE(services.loadingStarts, 0);
    }

    // --- the current stage -----------------------------------------------------------------------------------------

    void currentStageWrites_data()
    {
        QTest::addColumn<bool>("hasCurrentDpi");
        // Every row starts from a read mouse with switches 1011111, stage 0 current and the
        // mouse's index register at 0.
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("write");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("currentAfter");
        QTest::addColumn<int>("deviceIndex"); // the mouse's register afterwards (starts at 0)
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("tips");
        QTest::addColumn<QStringList>("saves");

        const QStringList none;
        // Stages on, off, on, ... with stage 0 current: stage 3 is the device's index 2.
        QTest::newRow("written") << true << 3 << true << "" << true << 3 << 2
                                 << QStringList{"device_dpi/currentDpiIndex/3"} << QStringList{"dpi:2000"}
                                 << QStringList{"0:-1"};
        // With write false only the model's current stage moves and the event is recorded; the
        // register stays 0.
        QTest::newRow("only in the model") << true << 3 << false << "" << true << 3 << 0
                                           << QStringList{"device_dpi/dpivalue/2000"} << none << none;
        // On refusal the current stage returns to 0 with a fail event and one warning.
        QTest::newRow("refused by the device") << true << 3 << true << "refuse" << true << 0 << 0
                                               << QStringList{"device_dpi/currentDpiIndex/fail"} << none << none;
        // Stage 0 is already current, so the call succeeds with nothing recorded. Stage 7 is past
        // the last stage and stage 1 is off, so both return false.
        QTest::newRow("already current") << true << 0 << true << "" << true << 0 << 0 << none << none << none;
        QTest::newRow("out of range") << true << 7 << true << "" << false << 0 << 0 << none << none << none;
        QTest::newRow("switched off") << true << 1 << true << "" << false << 0 << 0 << none << none << none;
        QTest::newRow("without a device") << true << 3 << true << "nodevice" << false << 0 << 0 << none << none
                                          << none;
        // For a device that does not report its stage, writeCurrentDpi returns true but the stage
        // stays 0 and nothing is sent.
        QTest::newRow("no current stage on this device")
            << false << 3 << true << "" << true << 0 << 0 << none << none << none;
    }

    void currentStageWrites()
    {
        QFETCH(bool, hasCurrentDpi);
        QFETCH(int, index);
        QFETCH(bool, write);
        QFETCH(QString, fault);

        SettingsMouseFixture mouse(mouseLayout());
        QVERIFY(mouse.device());
        DpiBench bench(hasCurrentDpi);
        bench.readLayout();
        bench.dpi.setEnable(switches("1011111"));
        bench.dpi.setCurrentIndex(0);
        if (fault == QLatin1String("refuse"))
            mouse.mouse()->refuseWrites(kRegDpiIndex, kRegDpiIndex);
        else if (fault == QLatin1String("nodevice"))
            mouse.device()->setRemoved(true);

        const bool result = bench.dpi.writeCurrentDpi(index, write);
        settle();

        QTEST(result, "result");
        QTEST(bench.dpi.currentIndex(), "currentAfter");
        QTEST(mouse.mouse()->dpiIndex(), "deviceIndex");
        QTEST(bench.services.events, "events");
        QTEST(bench.services.tips, "tips");
        QTEST(bench.services.profileSaves, "saves");
        QCOMPARE(bench.services.warnings, fault == QLatin1String("refuse") ? QList<int>{1} : QList<int>());
        QCOMPARE(bench.services.open(), 0);
    }

    void currentStageFromTheDevice_data()
    {
        QTest::addColumn<bool>("hasCurrentDpi");
        QTest::addColumn<int>("deviceIndex");
        QTest::addColumn<int>("expected");

        // Device index 1 is stage 2 under 1011111, and index 6 has no stage, so it falls back to
        // 0. A device that cannot say leaves -1 in place of the preset 4. Each row emits one
        // signal.
        QTest::newRow("mapped to the stage") << true << 1 << 2;
        QTest::newRow("not enough stages") << true << 6 << 0;
        QTest::newRow("device cannot say") << false << 1 << -1;
    }

    void currentStageFromTheDevice()
    {
        QFETCH(bool, hasCurrentDpi);
        QFETCH(int, deviceIndex);
        SettingsMouseFixture mouse(mouseLayout());
        QVERIFY(mouse.device());
        // No readLayout here: the model keeps its default seven stages.
        DpiBench bench(hasCurrentDpi);
        bench.dpi.setEnable(switches("1011111"));
        bench.dpi.setCurrentIndex(4);
        mouse.mouse()->setDpiIndex(deviceIndex);
        QSignalSpy changed(&bench.dpi, &KDpiModel::currentIndexChanged);

        // The answer is there when the call returns: the model waited for it.
        bench.dpi.currentIndexChange();
        QTEST(bench.dpi.currentIndex(), "expected");
        QCOMPARE(changed.count(), 1);
        // settle lets leftover work finish before the fixture is destroyed.
        settle();
    }

    // A device that goes away while the model waits for its stage does not hold the user interface: the mouse
    // keeps its answer until the model's wait has ended, and the answer that still comes is not taken. (That the
    // wait ends on the removal and not on its time-out is tst_deviceresultwait's to show.)
    void removalEndsTheWaitForTheStage()
    {
        SettingsMouseFixture mouse(mouseLayout());
        QVERIFY(mouse.device());
        DpiBench bench;
        bench.dpi.setCurrentIndex(4);
        // The mouse holds its answers until releaseAnswers is called.
        mouse.mouse()->holdAnswers();
        SettingsMouseDevice* device = mouse.device();
        // context owns both timer connections. Their lambdas capture locals by reference and are
        // disconnected when context is destroyed at the end of the test.
        QObject context;
        // Removed once the request is at the mouse.
        QTimer poll;
        // Every 5 ms the poll checks the mouse; once a request is held there, it removes the
        // device, once only.
        QObject::connect(&poll, &QTimer::timeout, &context, [&] {
            if (mouse.mouse()->answersWaiting() > 0 && !device->isRemoved())
                device->setRemoved(true);
        });
        poll.start(5);
        // The answer is released at the test's bound at the latest: a wait that took it fails below.
        QTimer::singleShot(TestWait::kBoundMs, &context, [&mouse] { mouse.mouse()->releaseAnswers(); });

        // The call returns only when the wait ends. The state is captured at once, before
        // releaseAnswers lets the held answer through.
        bench.dpi.currentIndexChange();
        const int waitingWhenEnded = mouse.mouse()->answersWaiting();
        const bool removedWhenEnded = device->isRemoved();
        poll.stop();
        mouse.mouse()->releaseAnswers();
        QVERIFY2(removedWhenEnded, "the wait ended before the device went away");
        // One answer still waiting shows the wait ended without it. The current stage stays 4, and
        // is still 4 after settle delivers the late answer.
        QCOMPARE(waitingWhenEnded, 1);
        QCOMPARE(bench.dpi.currentIndex(), 4);
        settle();
        // The answer that still came is not taken: the device it describes is gone.
        QCOMPARE(bench.dpi.currentIndex(), 4);
        QCOMPARE(bench.services.open(), 0);
    }

    // The live keyboard has no stages: its layout says nothing about DPI and every write fails.
    void keyboardHasNoStages()
    {
        QuenbyKeyboardFixture keyboard;
        QVERIFY(keyboard.openDevice());
        // The keyboard does not report a stage. Its layout has no DPI, so readLayout logs the
        // debug line and the model keeps seven default stages.
        DpiBench bench(false);
        QTest::ignoreMessage(QtDebugMsg, "The configuration file does not include DPI ");
        bench.readLayout();
        QCOMPARE(bench.dpi.number(), 7);
        // currentIndexChange leaves -1, and writeCurrentDpi(2) returns true without effect, as for
        // any device without a current stage.
        bench.dpi.currentIndexChange();
        QCOMPARE(bench.dpi.currentIndex(), -1);
        QVERIFY(bench.dpi.writeCurrentDpi(2));

        // Both edits are accepted, but their device writes fail after settle. Stage 2 returns to
        // 1500, the switches stay on, two warnings are recorded, no saves are made and no keyboard
        // register is written.
        QVERIFY(bench.dpi.setDpi(2, 1600));
        QVERIFY(bench.dpi.selectDpi(4));
        settle();
        QCOMPARE(bench.dpi.values().at(2), 1500);
        QCOMPARE(bench.dpi.enable(), QVector<bool>(7, true));
        QCOMPARE(bench.services.warnings, QList<int>({1, 1}));
        QCOMPARE(bench.services.profileSaves, QStringList());
        QCOMPARE(bench.services.open(), 0);
        QCOMPARE(keyboard.writtenRegisters(), QList<quint32>());
    }
};

// QTEST_MAIN creates the application object that the event loop, timers and processEvents need,
// then runs the class. The moc include supplies meta-object code for a Q_OBJECT class defined in a
// .cpp file.
QTEST_MAIN(TestDpiModel)
#include "tst_dpimodel.moc"
