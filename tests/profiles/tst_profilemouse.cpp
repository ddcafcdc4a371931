/*
 * Tests how KConfigFileController applies, saves and compares mouse profiles on a StateTestDevice.
 * HDeviceManager's factory creates that device, and it keeps its settings in a State that the test
 * sets and reads. A JSON profile is written to mouse.json, applied with readConfigData, saved back
 * with saveMouseData, then checked with contrastMouseData. A difference shows up as a
 * contrastMouseConfig log line plus sendSignalToUser; a value the device could not give shows up
 * as an error line with no signal. run clears the recorded tips, starts one routine and waits
 * until the services have nothing open and HWork has nothing pending, so each step finishes before
 * the next one reads the file or the state.
 */
#include "LogCapture.h"
#include "RecordingServices.h"
#include "StateTestDevice.h"

#include "common/DeviceIds.h"
#include "common/ProgramFolders.h"
#include "hid/HDeviceManager.h"
#include "hid/HWork.h"
#include "models/device/FKeyLightModel.h"
#include "models/device/KDpiModel.h"
#include "models/device/KImageModel.h"
#include "models/device/KReportModel.h"
#include "models/keys/KKeyModel.h"
#include "models/keys/KKeyModelItem.h"
#include "models/device/KLightModel.h"
#include "models/device/KLightModelItem.h"
#include "common/keys/KKey.h"
#include "models/keys/KeyAssignmentRules.h"
#include "profiles/KConfigFileController.h"
#include "TestWait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Returns an empty object when the file cannot be opened, so comparisons against a missing file
// fail instead of crashing.
QJsonObject readObject(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// Returns true only if the file opened and at least one byte was written. Callers stop as soon as
// it returns false.
bool writeObject(const QString& path, const QJsonObject& object)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(object).toJson()) > 0;
}

// Takes the object by value, so the caller's copy keeps every member. It is used to leave out
// members that a save legitimately changes.
QJsonObject without(QJsonObject object, const QStringList& members)
{
    for (const QString& member : members)
        object.remove(member);
    return object;
}

// Builds the JSON text that a key stores as its value1 string. For example, combinationText(1, 4)
// holds value1 1 and value2 4.
QString combinationText(int mask, int usage)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject {{"value1", mask}, {"value2", usage}}).toJson());
}

// The mask a mouse holds for Ctrl: the swapped-modifier mice exchange Ctrl and Shift.
int deviceCtrl(int pid)
{
    // Every other pid keeps KMaskCtrl unchanged.
    return DeviceIds::has(quint16(pid), DeviceIds::Flag::SwappedModifiers) ? KeyAssignmentRules::swapCtrlShift(KMaskCtrl)
                                                                           : int(KMaskCtrl);
}

// A mouse profile holding every section a save refreshes.
QJsonObject mouseProfile(int pid)
{
    // Four stages, 800, 1600, 2400 and 3200, all switched on, with stage index 2 current.
    QJsonArray levels;
    for (int i = 0; i < 4; ++i)
        levels.append(QJsonObject {{"currentValue", 800 * (i + 1)}, {"enable", true}});
    // lightModel selects index 1, so the device's main colour comes from the second entry. That is
    // why roundTrip expects r 255, g 128, b 0.
    const QJsonArray lights {QJsonObject {{"model", 0}, {"speed", 1}, {"brightness", 2}, {"colors", QJsonArray {"102030"}}},
                             QJsonObject {{"model", 1}, {"speed", 3}, {"brightness", 4}, {"colors", QJsonArray {"ff8000"}}}};
    const QJsonArray wheel {QJsonObject {{"model", 0}, {"speed", 2}, {"brightness", 1}, {"colors", QJsonArray {"0000ff"}}}};
    // Key 1 has function 11 with an empty value, key 2 holds the Ctrl+A combination, and key 3 has
    // function 42 with a plain numeric value.
    const QJsonArray keys {
        QJsonObject {{"key", 1}, {"funcIndex", 11}, {"value1", ""}},
        // Ctrl+A: a swapped-modifier mouse holds it as Shift, and its profile names the function it reports.
        QJsonObject {{"key", 2}, {"funcIndex", int(modifierMaskToFunction(deviceCtrl(pid)))}, {"value1", combinationText(1, 4)}},
        QJsonObject {{"key", 3}, {"funcIndex", 42}, {"value1", 0x1E}},
    };
    const QJsonArray keyLight {QJsonObject {{"key", 1}, {"colors", "00ff00"}}, QJsonObject {{"key", 2}, {"colors", "000000"}}};
    // roundTrip compares every member except updateAt and fwVersion, so each of these members must
    // survive a read followed by a save.
    return QJsonObject {{"configVersion", 2},
                        {"pid", pid},
                        {"fwVersion", 1},
                        {"report", QJsonObject {{"index", 2}}},
                        {"dpi", QJsonObject {{"currentIndex", 2}, {"dpiValue", levels}}},
                        {"lightModel", QJsonObject {{"index", 1}}},
                        {"light", lights},
                        {"wheelLightModel", QJsonObject {{"index", 0}}},
                        {"wheelLight", wheel},
                        {"logoLightModel", QJsonObject {{"index", 1}}},
                        {"lightShortCut", 0},
                        {"operatingMode", 2},
                        {"key", keys},
                        {"keyLight", keyLight},
                        {"lightDirection", true},
                        {"lightMonochromatic", false}};
}

// What the field-by-field apply does not write: the wheel, the logo and the per-key colours, as the profile has them.
StateTestDevice::State unwrittenParts()
{
    // Loaded onto the device before the profile is applied, so that a save reads back what the
    // profile already says for these parts.
    StateTestDevice::State state;
    state.lightMode[1] = 0;
    state.speed[1] = 2;
    state.brightness[1] = 1;
    state.rgb[1] = {{"r", 0}, {"g", 0}, {"b", 255}};
    state.logoMode = 1;
    state.keyColors.insert(KKey(1), FKeyLightModelItem(1, 0, "00ff00"));
    state.keyColors.insert(KKey(2), FKeyLightModelItem(2, 0, "000000"));
    // What a save needs to read besides: a main colour and the keys.
    state.rgb[0] = {{"r", 16}, {"g", 32}, {"b", 48}};
    // Every key starts with function 11. Applying the profile sets keys 2 and 3, and key 1 already
    // matches.
    for (int key = 1; key <= 3; ++key)
        state.keys.insert(KKey(key), KKeyModelItem(key, 11, 0, 0, 0, 0, QString()));
    return state;
}

using StateChange = std::function<void(StateTestDevice::State&)>;

} // namespace

// Registering the type lets a std::function be stored in a QTest data column.
Q_DECLARE_METATYPE(StateChange)

// Saving, applying and comparing the sections the keyboard does not have (report rate, DPI levels, the wheel
// and logo lights, per-key colours, the light switches, multi-macros) on a mouse that keeps its settings in
// memory.
class TestProfileMouse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void oneChangeIsFound_data();
    void oneChangeIsFound();
    void unreadValueIsNoDifference_data();
    void unreadValueIsNoDifference();
    void dpiFlagsOnSave_data();
    void dpiFlagsOnSave();
    void multiMacroKeptWithoutSelection();
    void deviceWithoutCurrentStage_data();
    void deviceWithoutCurrentStage();
    void sectionFromModels_data();
    void sectionFromModels();

private:
    bool settle();
    QStringList run(const std::function<void()>& routine);
    StateTestDevice* plug(int pid);
    // Applies the mouse profile to a fresh device of pid and saves it back.
    StateTestDevice* applyAndSave(int pid);
    // The same for a DALLOW, whose state is then changed as the device itself would change it.
    StateTestDevice* savedThenChanged(const StateChange& change);

    // Every object in this fixture is rebuilt per test, so no model or controller state leaks from
    // one row into the next.
    std::unique_ptr<RecordingServices> mServices;
    std::unique_ptr<KConfigFileController> mController;
    std::unique_ptr<KDpiModel> mDpi;
    std::unique_ptr<KLightModel> mLights;
    // The device is not owned here; HDeviceManager holds it, and cleanup has it removed.
    StateTestDevice* mDevice = nullptr;
    QString mPath;
};

void TestProfileMouse::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestProfileMouse::init()
{
    QDir(ProgramFolders::configLocation()).removeRecursively();
    QVERIFY(QDir().mkpath(ProgramFolders::configLocation()));
    mPath = ProgramFolders::configLocation() + "/mouse.json";
    mServices = std::make_unique<RecordingServices>();
    mController = std::make_unique<KConfigFileController>();
    mDpi = std::make_unique<KDpiModel>();
    // Four stages, matching the four levels in mouseProfile.
    mDpi->setNumber(4);
    mLights = std::make_unique<KLightModel>();
    // The logo and wheel items are parented to mLights, so they are destroyed together with it.
    mLights->setLogo(new KLightModelItem(mLights.get()));
    mLights->setWheel(new KLightModelItem(mLights.get()));
    mServices->setDpiModel(mDpi.get());
    mServices->setLightModel(mLights.get());
    // Every createDevice call now builds a StateTestDevice for the requested pid.
    HDeviceManager::instance()->setFactory([](int pid) { return new StateTestDevice(pid); });
}

void TestProfileMouse::cleanup()
{
    // Waiting first means no pending work can still be running when the device is taken away.
    QVERIFY(settle());
    if (mDevice) {
        const int pid = mDevice->pid();
        // The device is flagged as removed before the manager drops it. The wait then lasts until
        // no test device is alive, because their removal can finish later.
        mDevice->setRemoved(true);
        HDeviceManager::instance()->removeDevice(pid);
        WAIT_COMPARE(CoreTestDevice::liveCount(), 0);
        mDevice = nullptr;
    }
    // The controller goes first, then the models and finally the services that point at those
    // models. Clearing the factory stops later tests from getting test devices.
    mController.reset();
    mLights.reset();
    mDpi.reset();
    mServices.reset();
    HDeviceManager::instance()->setFactory({});
}

bool TestProfileMouse::settle()
{
    // Returns false if the services and HWork are still busy after TestWait::kBoundMs.
    return QTest::qWaitFor([this] { return mServices->open() == 0 && HWork::pendingCount() == 0; }, TestWait::kBoundMs);
}

QStringList TestProfileMouse::run(const std::function<void()>& routine)
{
    mServices->clear();
    routine();
    // If the work does not settle, callers get a fixed marker instead of the tips, so comparisons
    // fail with a readable value.
    return settle() ? mServices->tips : QStringList {"not settled"};
}

StateTestDevice* TestProfileMouse::plug(int pid)
{
    // Returns null when the manager refuses the pid or hands back a device that is not a
    // StateTestDevice.
    if (!HDeviceManager::instance()->createDevice(pid))
        return nullptr;
    mDevice = qobject_cast<StateTestDevice*>(HDeviceManager::instance()->getDevice(pid));
    return mDevice;
}

StateTestDevice* TestProfileMouse::applyAndSave(int pid)
{
    // Any unexpected tip at any step returns null, so the caller's QVERIFY stops the test right
    // there.
    if (!writeObject(mPath, mouseProfile(pid)) || !plug(pid))
        return nullptr;
    // The state is set before reading the profile, because the apply leaves these parts as they
    // are and the save then reads them back.
    mDevice->setState(unwrittenParts());
    if (run([&] { mController->readConfigData(mPath); }) != QStringList {"0:Successfully read the current configuration page"})
        return nullptr;
    if (run([&] { mController->saveMouseData(mPath, false); })
        != QStringList {"0:Successfully reserved the current device configuration"})
        return nullptr;
    return mDevice;
}

StateTestDevice* TestProfileMouse::savedThenChanged(const StateChange& change)
{
    // The packed-values device is always used, whatever the row.
    StateTestDevice* device = applyAndSave(DeviceIds::kDallow);
    if (!device)
        return nullptr;
    // The state is changed on a copy and written back as a whole, as the device would change it.
    StateTestDevice::State state = device->state();
    change(state);
    device->setState(state);
    return device;
}

void TestProfileMouse::roundTrip_data()
{
    QTest::addColumn<int>("pid");
    QTest::newRow("packed values") << int(DeviceIds::kDallow);
    QTest::newRow("swapped modifiers") << int(DeviceIds::kAbberly);
    QTest::newRow("plain values") << int(DeviceIds::kBalsom);
}

void TestProfileMouse::roundTrip()
{
    QFETCH(int, pid);
    StateTestDevice* device = applyAndSave(pid);
    QVERIFY(device);
    const StateTestDevice::State state = device->state();
    // The report index of 2 in the profile becomes the device's report rate.
    QCOMPARE(state.reportRate, 2);
    QCOMPARE(state.dpi, (QVector<int> {800, 1600, 2400, 3200}));
    QCOMPARE(state.rgb[0], (QMap<QString, int> {{"r", 255}, {"g", 128}, {"b", 0}}));
    // Key 2 stores the Ctrl function, the device's own Ctrl mask in value3, and the usage 4 from
    // combinationText(1, 4) in value4.
    QCOMPARE(state.keys.value(KKey(2)).getType(), int(modifierMaskToFunction(deviceCtrl(pid))));
    QCOMPARE(state.keys.value(KKey(2)).getValue3(), deviceCtrl(pid));
    QCOMPARE(state.keys.value(KKey(2)).getValue4(), 4);

    // Applied and saved back, the profile is what it was, apart from its time and the firmware version.
    QCOMPARE(without(readObject(mPath), {"updateAt", "fwVersion"}), without(mouseProfile(pid), {"updateAt", "fwVersion"}));
    LogCapture log;
    QSignalSpy spy(mController.get(), &KConfigFileController::sendSignalToUser);
    run([&] { mController->contrastMouseData(mPath); });
    QCOMPARE(spy.count(), 0);
    // Searching for "ontrastMouseConfig " catches both spellings that oneChangeIsFound accepts.
    QVERIFY(!log.contains("ontrastMouseConfig "));
}

void TestProfileMouse::oneChangeIsFound_data()
{
    QTest::addColumn<StateChange>("change");
    QTest::addColumn<QString>("difference");
    // Each row changes one value after the save. The first log line of the compare must then start
    // with the expected text.
    QTest::newRow("report rate") << StateChange([](StateTestDevice::State& s) { s.reportRate = 3; })
                                 << "contrastMouseConfig reportIndex";
    QTest::newRow("DPI value") << StateChange([](StateTestDevice::State& s) { s.dpi[3] = 100; })
                               << "contrastMouseConfig dpiList";
    QTest::newRow("DPI levels missing") << StateChange([](StateTestDevice::State& s) { s.dpi.removeLast(); })
                                        << "contrastMouseConfig dpiList";
    // One stage fewer is reported as switched on, while every stage value stays the same.
    QTest::newRow("DPI stage switched off") << StateChange([](StateTestDevice::State& s) { s.dpiOn -= 1; })
                                            << "contrastMouseConfig dpiList";
    QTest::newRow("main colour") << StateChange([](StateTestDevice::State& s) { s.rgb[0]["g"] = 0; })
                                 << "contrastMouseConfig lightColor";
    QTest::newRow("wheel speed") << StateChange([](StateTestDevice::State& s) { s.speed[1] = 0; })
                                 << "contrastMouseConfig wheellightSpeed";
    QTest::newRow("wheel colour") << StateChange([](StateTestDevice::State& s) { s.rgb[1]["r"] = 1; })
                                  << "contrastMouseConfig wheellightColor";
    // The mask and the usage both change; the difference is expected as a single keyCompositeKey
    // line.
    QTest::newRow("combination usage") << StateChange([](StateTestDevice::State& s) {
        KKeyModelItem item = s.keys.value(KKey(2));
        item.setValue3(item.getValue3() + 1);
        item.setValue4(item.getValue4() + 1);
        s.keys.insert(KKey(2), item);
    }) << "contrastMouseConfig keyCompositeKey";
    QTest::newRow("multi-macro on the device") << StateChange([](StateTestDevice::State& s) { s.definedPressMacro = 2; })
                                               << "contrastMouseConfig multiMacro";
    QTest::newRow("logo") << StateChange([](StateTestDevice::State& s) { s.logoMode = 0; })
                          << "contrastMouseConfig logoLightModel";
    QTest::newRow("key colour") << StateChange([](StateTestDevice::State& s) { s.keyColors[KKey(1)].setColor("ff0000"); })
                                << "contrastMouseConfig KeyLight";
    QTest::newRow("direction") << StateChange([](StateTestDevice::State& s) { s.direction = false; })
                               << "contrastMouseConfig lightDirection";
    QTest::newRow("monochromatic") << StateChange([](StateTestDevice::State& s) { s.monochromatic = true; })
                                   << "contrastMouseConfig lightMonochromatic";
}

void TestProfileMouse::oneChangeIsFound()
{
    QFETCH(StateChange, change);
    QFETCH(QString, difference);
    QVERIFY(savedThenChanged(change));

    LogCapture log;
    QSignalSpy spy(mController.get(), &KConfigFileController::sendSignalToUser);
    run([&] { mController->contrastMouseData(mPath); });
    QStringList found;
    for (const QString& line : log.lines()) {
        // The compare logs under either spelling, and its closing success line is not a
        // difference.
        if ((line.startsWith("contrastMouseConfig ") || line.startsWith("constrastMouseConfig "))
            && line != "contrastMouseConfig success")
            found << line;
    }
    // Exactly one line means the compare reports only the section that was changed.
    QCOMPARE(found.size(), 1);
    QVERIFY2(found.first().startsWith(difference), qPrintable(found.first()));
    // WAIT_COMPARE is used because the question to the user may be emitted after run returns.
    WAIT_COMPARE(spy.count(), 1);
}

// A value the device does not give (it stopped answering part way through the compare): the compare ends there
// and says so in the log, and the user is not asked to keep or apply a profile for a difference never seen.
void TestProfileMouse::unreadValueIsNoDifference_data()
{
    QTest::addColumn<StateChange>("change");
    QTest::addColumn<QString>("what");
    // A value of -1 or an emptied container stands for a value the device did not give. The row's
    // text names it in the expected error line.
    QTest::newRow("report rate") << StateChange([](StateTestDevice::State& s) { s.reportRate = -1; }) << "report rate";
    QTest::newRow("DPI list") << StateChange([](StateTestDevice::State& s) { s.dpi.clear(); }) << "DPI list";
    QTest::newRow("light mode") << StateChange([](StateTestDevice::State& s) { s.lightMode[0] = -1; }) << "light mode";
    QTest::newRow("light speed") << StateChange([](StateTestDevice::State& s) { s.speed[0] = -1; }) << "light speed";
    QTest::newRow("wheel brightness") << StateChange([](StateTestDevice::State& s) { s.brightness[1] = -1; })
                                      << "light brightness";
    QTest::newRow("light colour") << StateChange([](StateTestDevice::State& s) { s.rgb[0].clear(); }) << "light colour";
    QTest::newRow("keys") << StateChange([](StateTestDevice::State& s) { s.keys.clear(); }) << "keys";
    QTest::newRow("press macro count") << StateChange([](StateTestDevice::State& s) { s.definedPressMacro = -1; })
                                       << "press macro count";
    QTest::newRow("logo light") << StateChange([](StateTestDevice::State& s) { s.logoMode = -1; }) << "logo light";
    QTest::newRow("per-key light") << StateChange([](StateTestDevice::State& s) { s.keyColors.clear(); })
                                   << "per-key light";
}

void TestProfileMouse::unreadValueIsNoDifference()
{
    QFETCH(StateChange, change);
    QFETCH(QString, what);
    QVERIFY(savedThenChanged(change));

    LogCapture log;
    QSignalSpy spy(mController.get(), &KConfigFileController::sendSignalToUser);
    run([&] { mController->contrastMouseData(mPath); });
    // No question reaches the user, and no difference line is logged; only the error line names
    // what was missing.
    QCOMPARE(spy.count(), 0);
    QVERIFY(!log.contains("ontrastMouseConfig "));
    QVERIFY2(log.contains("[Error] profile compare: the device gave no " + what), qPrintable(log.lines().join('\n')));
}

void TestProfileMouse::dpiFlagsOnSave_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<bool>("isRestore");
    QTest::addColumn<QVector<bool>>("shown");      // the page's switches
    QTest::addColumn<QVector<int>>("values");      // as the mouse lists them: its switched-on stages first
    QTest::addColumn<int>("deviceOn");             // how many the mouse has on (-1: it cannot tell)
    QTest::addColumn<QVector<int>>("written");     // in the profile, each stage in its place
    QTest::addColumn<QVector<bool>>("saved");
    QTest::addColumn<int>("current");              // the mouse's stage 1 (of those on) in the profile's count
    // Stages 2 and 4 are on. In the first row the mouse lists them first, 1600 and 3200, then the
    // off stages 800 and 2400, and the save puts all four back in place. The current index, 1,
    // counts among the on stages, so it is the second one on, which is profile index 3.
    const QVector<bool> onOffOnOff{false, true, false, true};
    // A mouse that keeps the values of the stages switched off: every stage back in its place.
    QTest::newRow("off stages kept") << int(DeviceIds::kDallow) << false << onOffOnOff
                                     << QVector<int>{1600, 3200, 800, 2400} << 2 << QVector<int>{800, 1600, 2400, 3200}
                                     << onOffOnOff << 3;
    // A mouse that keeps 0 for them: their values are the page's, as the user set them.
    QTest::newRow("off stages as 0") << int(DeviceIds::kBalsom) << false << onOffOnOff
                                     << QVector<int>{1600, 3200, 0, 0} << -1 << QVector<int>{500, 1600, 1500, 3200}
                                     << onOffOnOff << 3;
    // The mouse has another number of stages on than the page shows (set elsewhere): its own order stands.
    QTest::newRow("the mouse's own count") << int(DeviceIds::kDallow) << false << onOffOnOff
                                           << QVector<int>{1600, 3200, 800, 2400} << 3
                                           << QVector<int>{1600, 3200, 800, 2400}
                                           << QVector<bool>{true, true, true, false} << 1;
    // Keeping the mouse's settings (the question of a mouse that matches no profile) saves its stages as a save
    // does: marked all on, in the mouse's order, they matched the mouse no more and the question came back.
    QTest::newRow("kept, every stage on") << int(DeviceIds::kDallow) << true << QVector<bool>{true, true, true, true}
                                          << QVector<int>{800, 1600, 2400, 3200} << 4
                                          << QVector<int>{800, 1600, 2400, 3200}
                                          << QVector<bool>{true, true, true, true} << 1;
    // Stages 1, 2 and 4 are on, so the mouse lists 800, 1600 and 3200 first, then 2400. Saved in
    // place, the off value 2400 goes back to index 2, and current index 1 stays index 1.
    QTest::newRow("kept, a stage off") << int(DeviceIds::kDallow) << true << QVector<bool>{true, true, false, true}
                                       << QVector<int>{800, 1600, 3200, 2400} << 3
                                       << QVector<int>{800, 1600, 2400, 3200}
                                       << QVector<bool>{true, true, false, true} << 1;
}

void TestProfileMouse::dpiFlagsOnSave()
{
    QFETCH(int, pid);
    QFETCH(bool, isRestore);
    QFETCH(QVector<bool>, shown);
    QFETCH(QVector<int>, values);
    QFETCH(int, deviceOn);
    QVERIFY(writeObject(mPath, mouseProfile(pid)));
    QVERIFY(plug(pid));
    StateTestDevice::State state = unwrittenParts();
    state.dpi = values;
    state.dpiOn = deviceOn;
    // The device's current stage, counted among its switched-on stages.
    state.dpiIndex = 1;
    mDevice->setState(state);
    mDpi->setEnable(shown);
    // The page's own values are written only where the device keeps 0 for an off stage. In "off
    // stages as 0", that gives 500 and 1500 at indices 0 and 2.
    mDpi->setValues({500, 1000, 1500, 2000});
    QCOMPARE(run([&] { mController->saveMouseData(mPath, isRestore); }),
             QStringList {"0:Successfully reserved the current device configuration"});
    const QJsonObject dpi = readObject(mPath).value("dpi").toObject();
    // QTEST compares the value with the row's column of that name.
    QTEST(dpi.value("currentIndex").toInt(), "current");
    QVector<bool> flags;
    QVector<int> written;
    for (const QJsonValue& level : dpi.value("dpiValue").toArray()) {
        flags << level.toObject().value("enable").toBool();
        written << level.toObject().value("currentValue").toInt();
    }
    QTEST(written, "written");
    QTEST(flags, "saved");

    // The mouse now matches the profile just saved: opened again, it asks nothing.
    QSignalSpy asked(mController.get(), &KConfigFileController::sendSignalToUser);
    run([&] { mController->contrastMouseData(mPath); });
    QCOMPARE(asked.count(), 0);
}

// A mouse whose layout has no current stage answers none (-1): a DPI save keeps the stage the profile names
// instead of failing, and a profile shown in the models leaves the DPI page without a current stage, so that a
// stage switch goes through the stage list. A mouse that does keep a current stage and cannot read it still
// fails the save.
void TestProfileMouse::deviceWithoutCurrentStage_data()
{
    QTest::addColumn<bool>("hasCurrentDpi");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<int>("shownIndex");
    QTest::newRow("no current stage") << false << "0:Successfully reserved the current device configuration" << -1;
    QTest::newRow("current stage unreadable") << true << "1:Failed to keep the current device configuration" << 2;
}

void TestProfileMouse::deviceWithoutCurrentStage()
{
    QFETCH(bool, hasCurrentDpi);
    QFETCH(QString, tip);
    QFETCH(int, shownIndex);
    KImageModel image;
    // This decides whether the layout has a current stage, and so whether the device's -1 counts
    // as a failed read.
    image.setHasCurrentDpi(hasCurrentDpi);
    mServices->setImageModel(&image);
    QVERIFY(writeObject(mPath, mouseProfile(DeviceIds::kBalsom)));
    QVERIFY(plug(DeviceIds::kBalsom));
    StateTestDevice::State state = unwrittenParts();
    state.dpi = {400, 800, 1600, 3200};
    // The device answers no current stage.
    state.dpiIndex = -1;
    mDevice->setState(state);
    mDpi->setEnable({true, true, true, true});

    QCOMPARE(run([&] { mController->saveMouseData(mPath, 0, -1); }), QStringList {tip});
    const QJsonObject dpi = readObject(mPath).value("dpi").toObject();
    // The profile's current index of 2 is kept whether the save succeeds or fails.
    QCOMPARE(dpi.value("currentIndex").toInt(), 2);
    // A successful save writes the device's 400. A failed save leaves the profile's 800.
    QCOMPARE(dpi.value("dpiValue").toArray().at(0).toObject().value("currentValue").toInt(),
             hasCurrentDpi ? 800 : 400);

    // Loading the profile into the models leaves the DPI page at -1 when there is no current
    // stage, and at the profile's 2 otherwise.
    QVERIFY(mController->getMouseType(mPath));
    QCOMPARE(mDpi->currentIndex(), shownIndex);
    // The image model is cleared from the services before the local image model is destroyed at
    // the end of the function.
    mServices->setImageModel(nullptr);
}

void TestProfileMouse::multiMacroKeptWithoutSelection()
{
    QJsonObject profile = mouseProfile(DeviceIds::kDallow);
    QJsonArray keys = profile.value("key").toArray();
    // A multi-macro value on key 1, with function 9, that the device alone cannot describe.
    const QJsonObject multi {{"macroName", "a/b"},
                             {"macroValue1", QJsonObject {{"list", QJsonArray()}, {"ignoreTime", false}, {"playType", "1"}, {"times", 1}}}};
    keys.replace(0, QJsonObject {{"key", 1}, {"funcIndex", 9}, {"value1", multi}});
    profile.insert("key", keys);
    QVERIFY(writeObject(mPath, profile));
    QVERIFY(plug(DeviceIds::kDallow));
    StateTestDevice::State state = unwrittenParts();
    state.dpi = {800, 1600, 2400, 3200};
    // The device reports function 9 and one press macro for key 1, matching what the profile says.
    state.keys.insert(KKey(1), KKeyModelItem(1, 9, 0, 0, 0, 0, QString()));
    state.definedPressMacro = 1;
    mDevice->setState(state);

    // The macro page has no macros selected: the device's multi-macro stays what the profile says it is.
    QCOMPARE(run([&] { mController->saveMouseData(mPath, false); }),
             QStringList {"0:Successfully reserved the current device configuration"});
    const QJsonObject first = readObject(mPath).value("key").toArray().first().toObject();
    // The multi-macro object comes back unchanged, member for member.
    QCOMPARE(first.value("value1").toObject(), multi);
    QCOMPARE(first.value("funcIndex").toInt(), 9);
    // The second key took the device's function, not the multi-macro.
    QCOMPARE(readObject(mPath).value("key").toArray().at(1).toObject().value("value1").toString(), QString());
}

void TestProfileMouse::sectionFromModels_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QJsonValue>("expected");
    // Each row passes a section number to saveModelConfigItem, and names the profile member it
    // rewrites along with the value expected from the models set up in the body. In the dpi row,
    // the third stage, valued 0, is written as switched off even though the model marks it
    // enabled.
    QTest::newRow("dpi") << 0 << -1 << "dpi"
                         << QJsonValue(QJsonObject {{"currentIndex", 1},
                                                    {"dpiValue", QJsonArray {QJsonObject {{"currentValue", 400}, {"enable", true}},
                                                                             QJsonObject {{"currentValue", 900}, {"enable", true}},
                                                                             QJsonObject {{"currentValue", 0}, {"enable", false}}}}});
    QTest::newRow("report") << 6 << -1 << "report" << QJsonValue(QJsonObject {{"index", 3}});
    // Entry 0 stays as the profile had it. Entry 1 takes the logo item's mode, speed, brightness
    // and colour, with the leading '#' dropped.
    QTest::newRow("light mode") << 5 << -1 << "light"
                                << QJsonValue(QJsonArray {mouseProfile(0).value("light").toArray().at(0),
                                                          QJsonObject {{"model", 1}, {"speed", 7}, {"brightness", 8}, {"colors", QJsonArray {"abcdef"}}}});
    QTest::newRow("update switch") << 14 << -1 << "disableUpdate" << QJsonValue(false);
    // Key 2 takes the key light model's current colour, while key 1 keeps its own.
    QTest::newRow("key colour") << 16 << 2 << "keyLight"
                                << QJsonValue(QJsonArray {QJsonObject {{"key", 1}, {"colors", "00ff00"}},
                                                          QJsonObject {{"key", 2}, {"colors", "123456"}}});
    // Only key 3 takes the key model's value; keys 1 and 2 stay as the profile had them.
    QTest::newRow("key") << 1 << 3 << "key"
                         << QJsonValue(QJsonArray {mouseProfile(0).value("key").toArray().at(0),
                                                   mouseProfile(0).value("key").toArray().at(1),
                                                   QJsonObject {{"key", 3}, {"funcIndex", 42}, {"value1", 0x2C}}});
}

void TestProfileMouse::sectionFromModels()
{
    QFETCH(int, section);
    QFETCH(int, key);
    QFETCH(QString, member);
    QFETCH(QJsonValue, expected);
    QVERIFY(writeObject(mPath, mouseProfile(0)));
    KImageModel image;
    // The version shown by the image model is written as fwVersion, so "12" gives 12.
    image.setVersion("12");
    mServices->setImageModel(&image);
    mDpi->setNumber(3);
    mDpi->setEnable({true, true, true});
    mDpi->setValues({400, 900, 0});
    mDpi->setCurrentIndex(1);
    KReportModel report;
    report.setCurrentReport(3);
    mServices->setReportModel(&report);
    KLightModelItem* logo = mLights->logo();
    logo->setModel(1);
    logo->setSpeed(7);
    logo->setBrightness(8);
    logo->setColor("#abcdef");
    FKeyLightModel keyLights;
    keyLights.setCurrentColor("123456");
    mServices->setKeyLightModel(&keyLights);
    KKeyModel keys;
    // The item is parented to the key model, which owns it from here on.
    auto* item = new KKeyModelItem(3, 42, 0, 0, 0x2C, 0, QString(), &keys);
    keys.setKeyList({QVariant::fromValue(item)});
    mServices->setKeyModel(&keys);

    QVERIFY(mController->saveModelConfigItem(mPath, section, key));
    const QJsonObject saved = readObject(mPath);
    QCOMPARE(saved.value(member), expected);
    QCOMPARE(saved.value("fwVersion").toInt(), 12);
    // Nothing else changed.
    QCOMPARE(without(saved, {member, "updateAt", "fwVersion", "lightModel"}),
             without(mouseProfile(0), {member, "updateAt", "fwVersion", "lightModel"}));

    // The version shown as -1 writes nothing.
    image.setVersion("-1");
    QVERIFY(!mController->saveModelConfigItem(mPath, section, key));
    // The refused save leaves the file byte for byte as the last save wrote it.
    QCOMPARE(readObject(mPath), saved);
    // Every local model is cleared from the services before it goes out of scope.
    mServices->setKeyModel(nullptr);
    mServices->setKeyLightModel(nullptr);
    mServices->setReportModel(nullptr);
    mServices->setImageModel(nullptr);
}

QTEST_MAIN(TestProfileMouse)
#include "tst_profilemouse.moc"
