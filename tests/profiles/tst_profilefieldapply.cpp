/*
 * Drives ProfileFieldApply end to end. Each test writes a profile into the configuration folder,
 * creates a ScriptedKeyDevice through HDeviceManager's factory, and has KConfigFileController read
 * the file. The controller checks the whole document and then calls the device's setters one
 * section at a time. The scripted device records each call as text and can be told to fail chosen
 * operations, while RecordingServices collects the tips. init and cleanup rebuild the folder,
 * services, controller, DPI model and factory around each test. cleanup waits until
 * mServices->open() is 0 and no HWork job is pending before it removes the device.
 */
#include "RecordingServices.h"
#include "ScriptedKeyDevice.h"

#include "common/DeviceIds.h"
#include "common/ProgramFolders.h"
#include "hid/HDeviceManager.h"
#include "hid/HWork.h"
#include "models/device/KDpiModel.h"
#include "common/keys/KKey.h"
#include "profiles/KConfigFileController.h"
#include "profiles/ProfileFieldApply.h"
#include "TestWait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

// Builds a macro of the given number of events, each a key-down of type 0 with value1 counting up
// from 4, with playType 2 and three plays.
QJsonObject macro(int events)
{
    QJsonArray list;
    for (int i = 0; i < events; ++i)
        list.append(QJsonObject {{"type", 0}, {"value1", 4 + i}, {"value2", 0}, {"isUp", false}, {"text", ""}});
    return QJsonObject {{"list", list}, {"ignoreTime", true}, {"playType", "2"}, {"times", 3}, {"macroName", "m"}};
}

// A mouse profile holding every section the field-by-field apply writes.
QJsonObject fullProfile()
{
    // Five levels from 400 to 2000. Levels 0 and 2 are switched off, so current index 3 is the
    // second switched-on level.
    QJsonArray levels;
    for (int i = 0; i < 5; ++i)
        levels.append(QJsonObject {{"currentValue", 400 * (i + 1)}, {"enable", i != 0 && i != 2}});
    const QJsonArray lights {QJsonObject {{"model", 0}, {"speed", 1}, {"brightness", 2}, {"colors", QJsonArray {"000000"}}},
                             QJsonObject {{"model", 1}, {"speed", 3}, {"brightness", 4}, {"colors", QJsonArray {"ff8000"}}}};
    // Four keys: a plain function, a macro, a modifier combination whose value1 is the indented
    // JSON text of mask 5 and usage 4, and a keyboard key with usage 0x32.
    const QJsonArray keys {
        QJsonObject {{"key", 1}, {"funcIndex", 11}, {"value1", ""}},
        QJsonObject {{"key", 2}, {"funcIndex", 29}, {"value1", macro(2)}},
        QJsonObject {{"key", 3}, {"funcIndex", int(modifierMaskToFunction(KMaskCtrl | KMaskAlt))},
                     {"value1", QString::fromUtf8(QJsonDocument(QJsonObject {{"value1", 5}, {"value2", 4}}).toJson())}},
        QJsonObject {{"key", 4}, {"funcIndex", 42}, {"value1", 0x32}},
    };
    return QJsonObject {{"configVersion", 2},
                        {"report", QJsonObject {{"index", 3}}},
                        {"dpi", QJsonObject {{"currentIndex", 3}, {"dpiValue", levels}}},
                        {"lightModel", QJsonObject {{"index", 1}}},
                        {"light", lights},
                        {"key", keys},
                        {"operatingMode", 2},
                        {"lightDirection", true},
                        {"lightMonochromatic", false}};
}

// The calls the full profile produces, in order: report rate, DPI, light, keys, the rate read
// back, then the mode and the two light switches. setDpiIndex(1) is current level 3 counted among
// switched-on levels 1, 3 and 4. setRGB takes ff8000 from mode 1. The macro goes to slot 7, which
// key 2 then names. 0x32 reaches the device as 50.
const QStringList kFullCalls {
    "setReportRate(3)", "setDpiIndex(1)", "setDpiList(400,800,1200,1600,2000)", "setLightModel(1,0)",
    "setLightSpeed(3,0)", "setLightBrightness(4,0)", "setRGB(255,128,0,0)", "setKeyFunction(1,11)",
    "checkMacroId(2)", "setMacro(7,2)", "setKeyFunction(2,29,7)", "setKeyFunction(3,30,5,4)",
    "setKeyFunction(4,42,0,50)", "getReportRate", "setOperatingMode(2,0)", "setLightDirection(1)",
    "setMonochromaticMode(0)",
};

// Key 1 gets function 9 and a value1 holding the name a/b plus, under each given member name, a
// one-event macro without its own name. Key 2 follows with a plain function.
QJsonObject multiMacroProfile(const QStringList& members)
{
    QJsonObject value1 {{"macroName", "a/b"}};
    for (const QString& member : members) {
        QJsonObject m = macro(1);
        m.remove("macroName");
        value1.insert(member, m);
    }
    return QJsonObject {{"configVersion", 2},
                        {"key", QJsonArray {QJsonObject {{"key", 1}, {"funcIndex", 9}, {"value1", value1}},
                                            QJsonObject {{"key", 2}, {"funcIndex", 11}, {"value1", ""}}}}};
}

} // namespace

// A profile applied to a device that does not apply whole profiles itself: every section through the
// device's own setters, in a fixed order, after the whole document was checked.
class TestProfileFieldApply : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void writesEveryFieldInOrder();
    void stopsAtTheFirstFailure_data();
    void stopsAtTheFirstFailure();
    void refusedProfileWritesNothing_data();
    void refusedProfileWritesNothing();
    void absentSectionsAreNotWritten();
    void factoryProfileOfPackedModel();
    void multiMacroKey_data();
    void multiMacroKey();

private:
    // Applies profile to a new scripted device with product id pid; the tips of the outcome.
    QStringList apply(const QJsonObject& profile, int pid = DeviceIds::kBalsom, const QStringList& failing = {},
                      int macroFailure = 0);

    std::unique_ptr<RecordingServices> mServices;
    std::unique_ptr<KConfigFileController> mController;
    std::unique_ptr<KDpiModel> mDpi;
    // Not owned here: cleanup removes the device through the manager and waits until it is gone.
    ScriptedKeyDevice* mDevice = nullptr;
    // The profile file in the configuration folder, rewritten by each apply.
    QString mPath;
};

void TestProfileFieldApply::initTestCase()
{
    // Test mode makes QStandardPaths return test-only locations.
    QStandardPaths::setTestModeEnabled(true);
}

void TestProfileFieldApply::init()
{
    // Each test starts from an empty configuration folder, so no earlier profile is read.
    QDir(ProgramFolders::configLocation()).removeRecursively();
    QVERIFY(QDir().mkpath(ProgramFolders::configLocation()));
    mPath = ProgramFolders::configLocation() + "/profile.json";
    mServices = std::make_unique<RecordingServices>();
    mController = std::make_unique<KConfigFileController>();
    mDpi = std::make_unique<KDpiModel>();
    // The services get the DPI model, so the apply can record which levels are switched on.
    mServices->setDpiModel(mDpi.get());
    // Every device the manager creates during these tests is a ScriptedKeyDevice for the requested
    // product id.
    HDeviceManager::instance()->setFactory([](int pid) { return new ScriptedKeyDevice(pid); });
}

void TestProfileFieldApply::cleanup()
{
    // Waits, within TestWait::kBoundMs, for the last apply to settle before the device is removed.
    QVERIFY(QTest::qWaitFor([this] { return mServices->open() == 0 && HWork::pendingCount() == 0; }, TestWait::kBoundMs));
    if (mDevice) {
        const int pid = mDevice->pid();
        // The device is marked removed before the manager drops it, then the test waits until no
        // test device is alive.
        mDevice->setRemoved(true);
        HDeviceManager::instance()->removeDevice(pid);
        WAIT_COMPARE(CoreTestDevice::liveCount(), 0);
        mDevice = nullptr;
    }
    mController.reset();
    mDpi.reset();
    mServices.reset();
    // Clears the factory, so the manager no longer builds scripted devices.
    HDeviceManager::instance()->setFactory({});
}

QStringList TestProfileFieldApply::apply(const QJsonObject& profile, int pid, const QStringList& failing,
                                         int macroFailure)
{
    QFile file(mPath);
    // A failed write comes back as a single text, so the caller's comparison shows what went
    // wrong.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(profile).toJson()) <= 0)
        return {"not written"};
    file.close();
    if (!HDeviceManager::instance()->createDevice(pid))
        return {"no device"};
    mDevice = qobject_cast<ScriptedKeyDevice*>(HDeviceManager::instance()->getDevice(pid));
    // Macros go to slot 7, the number the expected calls name.
    mDevice->setMacroSlot(7);
    // fail makes the named operations fail. setMacroFailure chooses the answer a failing setMacro
    // gives, 0 or -1.
    mDevice->fail(failing);
    mDevice->setMacroFailure(macroFailure);
    // Tips from creating the device are cleared, so only those of this apply are returned.
    mServices->clear();
    // The outcome is awaited below, until mServices->open() is 0 and no HWork job is pending.
    mController->readConfigData(mPath);
    if (!QTest::qWaitFor([this] { return mServices->open() == 0 && HWork::pendingCount() == 0; }, TestWait::kBoundMs))
        return {"not settled"};
    // Each tip reads as its status (0 for success, 1 for failure), a colon, and the message.
    return mServices->tips;
}

void TestProfileFieldApply::writesEveryFieldInOrder()
{
    QCOMPARE(apply(fullProfile()), QStringList {"0:Successfully read the current configuration page"});
    QCOMPARE(mDevice->calls(), kFullCalls);
    // The DPI model shows which levels the profile switches on.
    QCOMPARE(mDpi->enable(), (QVector<bool> {false, true, false, true, true}));
}

void TestProfileFieldApply::stopsAtTheFirstFailure_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("macroFailure");
    // Each recorded operation fails in turn. setMacro gets its own rows for its two failure
    // answers.
    for (const char* operation : {"setReportRate", "setDpiIndex", "setDpiList", "setLightModel", "setLightSpeed",
                                  "setLightBrightness", "setRGB", "setKeyFunction", "checkMacroId", "getReportRate",
                                  "setOperatingMode", "setLightDirection", "setMonochromaticMode"})
        QTest::newRow(operation) << QString(operation) << 0;
    QTest::newRow("setMacro answers 0") << "setMacro" << 0;
    // Some device classes answer -1 for a macro they did not write.
    QTest::newRow("setMacro answers -1") << "setMacro" << -1;
}

void TestProfileFieldApply::stopsAtTheFirstFailure()
{
    QFETCH(QString, operation);
    QFETCH(int, macroFailure);
    QCOMPARE(apply(fullProfile(), DeviceIds::kBalsom, {operation}, macroFailure),
             QStringList {"1:Failed to read the current configuration page configuration"});
    // The calls up to the refused one were made, none after it.
    int last = 0;
    // Finds the first expected call whose text begins with the failing operation. setKeyFunction
    // therefore fails at key 1, and setMacro matches setMacro(7,2) but not setMonochromaticMode.
    while (!kFullCalls.at(last).startsWith(operation))
        ++last;
    // The failing call is recorded too, so the expected list runs up to and including it.
    QCOMPARE(mDevice->calls(), kFullCalls.mid(0, last + 1));
}

void TestProfileFieldApply::refusedProfileWritesNothing_data()
{
    // The tip says why the profile was refused, behind the message it always shows.
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QString>("reason");
    // Copies the full profile with one section replaced, so each row differs from a valid profile
    // in one place.
    auto changed = [](const QString& section, const QJsonValue& value) {
        QJsonObject profile = fullProfile();
        profile.insert(section, value);
        return profile;
    };
    QJsonObject badMacro = fullProfile();
    QJsonArray keys = badMacro.value("key").toArray();
    QJsonObject entry = keys.at(1).toObject();
    // Key 2's macro gets a text where the event list belongs.
    entry.insert("value1", QJsonObject {{"list", "not a list"}, {"playType", "1"}});
    keys.replace(1, entry);
    badMacro.insert("key", keys);
    QTest::newRow("macro without events") << badMacro << QString("key 2: the macro has no event list");
    keys = fullProfile().value("key").toArray();
    entry = keys.at(2).toObject();
    // Key 3's combination text is made unparsable.
    entry.insert("value1", "{ not json");
    keys.replace(2, entry);
    QTest::newRow("unreadable combination")
        << changed("key", keys) << QString("key 3: the key combination cannot be read");
    keys = fullProfile().value("key").toArray();
    // Appending key 1 again refuses the profile, and the reason names the key.
    keys.append(keys.at(0));
    QTest::newRow("key listed twice") << changed("key", keys) << QString("key 1 is listed twice");
    // Mode 5, while only modes 0 and 1 have entries.
    QTest::newRow("light mode without entry")
        << changed("lightModel", QJsonObject {{"index", 5}}) << QString("the light mode has no entry");
    QTest::newRow("current level outside the levels")
        << changed("dpi", QJsonObject {{"currentIndex", 9}, {"dpiValue", fullProfile().value("dpi").toObject().value("dpiValue")}})
        << QString("\"dpi\" has no levels or no current level among them");
    QTest::newRow("report without index")
        << changed("report", QJsonObject {{"rate", 1000}}) << QString("\"report\" has no index");
    // 1 is not accepted where a switch must be a boolean.
    QTest::newRow("direction no boolean") << changed("lightDirection", 1) << QString("a light switch is no boolean");

    // A level that is not a number with its switch, as a hand-edited or damaged file holds it.
    const QJsonArray levels = fullProfile().value("dpi").toObject().value("dpiValue").toArray();
    // Replaces one of the five levels and keeps current index 3.
    auto withLevel = [&](int at, const QJsonObject& level) {
        QJsonArray changedLevels = levels;
        changedLevels.replace(at, level);
        return changed("dpi", QJsonObject {{"currentIndex", 3}, {"dpiValue", changedLevels}});
    };
    const QString levelReason("a DPI level is not a value with its switch");
    QTest::newRow("last level without its switch") << withLevel(4, QJsonObject {{"currentValue", 2000}}) << levelReason;
    QTest::newRow("level's value a text")
        << withLevel(0, QJsonObject {{"currentValue", "400"}, {"enable", true}}) << levelReason;
    QTest::newRow("level's switch a number")
        << withLevel(2, QJsonObject {{"currentValue", 1200}, {"enable", 1}}) << levelReason;

    const QString colourReason("the light colour is not six hexadecimal digits");
    // A non-hex digit, too few digits, and a leading hash with seven digits are each refused.
    for (const char* colour : {"ff80zz", "ff80", "#ff80000"}) {
        QJsonArray lights = fullProfile().value("light").toArray();
        QJsonObject light = lights.at(1).toObject();
        light.insert("colors", QJsonArray {colour});
        lights.replace(1, light);
        QTest::newRow(qPrintable(QStringLiteral("light colour \"%1\"").arg(colour))) << changed("light", lights)
                                                                                     << colourReason;
    }

    // 256 is beyond a byte, -1 is negative, "0x32" is a text and 50.5 is fractional, so none is a
    // usage. The number 0x32 itself is accepted in fullProfile.
    for (const QJsonValue& usage : {QJsonValue(0x100), QJsonValue(-1), QJsonValue("0x32"), QJsonValue(50.5)}) {
        keys = fullProfile().value("key").toArray();
        entry = keys.at(3).toObject();
        entry.insert("value1", usage);
        keys.replace(3, entry);
        // The row name shows the value as compact JSON, such as [256].
        QTest::newRow(qPrintable("keyboard key " + QJsonDocument(QJsonArray {usage}).toJson(QJsonDocument::Compact)))
            << changed("key", keys) << QString("key 4: the keyboard key is no usage");
    }

    QTest::newRow("operating mode a text") << changed("operatingMode", "2") << QString("\"operatingMode\" is no number");

    // Removes the event list from the second member. The reason names the member by its number, 2.
    QJsonObject multi = multiMacroProfile({"macroValue1", "macroValue2"});
    keys = multi.value("key").toArray();
    entry = keys.at(0).toObject();
    QJsonObject members = entry.value("value1").toObject();
    QJsonObject second = members.value("macroValue2").toObject();
    second.remove("list");
    members.insert("macroValue2", second);
    entry.insert("value1", members);
    keys.replace(0, entry);
    multi.insert("key", keys);
    QTest::newRow("multi-macro member without events") << multi << QString("multi-macro 2: the macro has no event list");
}

void TestProfileFieldApply::refusedProfileWritesNothing()
{
    QFETCH(QJsonObject, profile);
    QFETCH(QString, reason);
    QCOMPARE(apply(profile), QStringList {"1:Failed to read the current configuration page configuration: " + reason});
    // The whole document is checked before the first call, so a refused profile leaves the device
    // untouched.
    QCOMPARE(mDevice->calls(), QStringList());
}

void TestProfileFieldApply::absentSectionsAreNotWritten()
{
    const QJsonObject keysOnly {{"configVersion", 2},
                                {"key", QJsonArray {QJsonObject {{"key", 1}, {"funcIndex", 11}, {"value1", ""}}}}};
    // Only the sections present are written. The rate is read back even without a report section.
    QCOMPARE(apply(keysOnly), QStringList {"0:Successfully read the current configuration page"});
    QCOMPARE(mDevice->calls(), (QStringList {"setKeyFunction(1,11)", "getReportRate"}));

    // Empty sections are no sections.
    cleanup();
    // cleanup and init give each part a fresh folder and device. The framework runs cleanup once
    // more after the test.
    init();
    QJsonObject empty = keysOnly;
    // Empty objects count as absent, not as refused sections, and add no calls.
    empty.insert("report", QJsonObject());
    empty.insert("dpi", QJsonObject());
    empty.insert("lightModel", QJsonObject());
    QCOMPARE(apply(empty), QStringList {"0:Successfully read the current configuration page"});
    QCOMPARE(mDevice->calls(), (QStringList {"setKeyFunction(1,11)", "getReportRate"}));

    // A report rate the device cannot read back fails the apply.
    cleanup();
    init();
    // A failing getReportRate alone fails the apply, even when nothing else is written.
    QCOMPARE(apply(keysOnly, DeviceIds::kBalsom, {"getReportRate"}),
             QStringList {"1:Failed to read the current configuration page configuration"});
}

void TestProfileFieldApply::factoryProfileOfPackedModel()
{
    // The factory profile of a packed-value model sets the picture index instead of reading the rate back.
    const QJsonObject keysOnly {{"configVersion", 2},
                                {"key", QJsonArray {QJsonObject {{"key", 1}, {"funcIndex", 11}, {"value1", ""}}}}};
    // The device is created directly, since this test plans and commits without a file or the
    // controller.
    QVERIFY(HDeviceManager::instance()->createDevice(DeviceIds::kDallow));
    mDevice = qobject_cast<ScriptedKeyDevice*>(HDeviceManager::instance()->getDevice(DeviceIds::kDallow));
    QVERIFY(mDevice);
    for (bool isDefault : {true, false}) {
        ProfileFieldApply::Inputs inputs;
        inputs.pid = DeviceIds::kDallow;
        inputs.isDefault = isDefault;
        ProfileFieldApply plan;
        // plan checks the document and builds the calls, and commit makes them on the device. Both
        // must succeed.
        QVERIFY(ProfileFieldApply::plan(keysOnly, inputs, &plan, nullptr));
        QVERIFY(plan.commit(mDevice));
    }
    // With isDefault set, the key is followed by setCurrentPicIndex(1) and no rate read. Without
    // it, the key is followed by getReportRate.
    QCOMPARE(mDevice->calls(), (QStringList {"setKeyFunction(1,11)", "setCurrentPicIndex(1)", "setKeyFunction(1,11)",
                                             "getReportRate"}));
}

void TestProfileFieldApply::multiMacroKey_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QStringList>("calls");
    // On the packed-value model each member gets a macro number from 1001 and its own
    // setDefinedPressMacro call, numbered 1 and 2.
    QTest::newRow("packed-value model")
        << int(DeviceIds::kDallow) << QStringList {"macroValue1", "macroValue2"}
        << QStringList {"setKeyFunction(0,9)", "setMacro(1001,1)", "setDefinedPressMacro(1)", "setMacro(1002,1)",
                        "setDefinedPressMacro(2)", "setKeyFunction(2,11)", "getReportRate"};
    // Other models number their macros from 1000 and make a single setDefinedPressMacro(2) after
    // both macros.
    QTest::newRow("other model") << int(DeviceIds::kBalsom) << QStringList {"macroValue1", "macroValue2"}
                                 << QStringList {"setKeyFunction(0,9)", "setMacro(1000,1)", "setMacro(1001,1)",
                                                 "setDefinedPressMacro(2)", "setKeyFunction(2,11)", "getReportRate"};
    // A gap in the numbering: the macros there are taken in number order.
    QTest::newRow("first and third") << int(DeviceIds::kBalsom) << QStringList {"macroValue1", "macroValue3"}
                                     << QStringList {"setKeyFunction(0,9)", "setMacro(1000,1)", "setMacro(1001,1)",
                                                     "setDefinedPressMacro(2)", "setKeyFunction(2,11)",
                                                     "getReportRate"};
}

void TestProfileFieldApply::multiMacroKey()
{
    QFETCH(int, pid);
    QFETCH(QStringList, members);
    QFETCH(QStringList, calls);
    // Multi-macro keys go through the same apply path, followed by the plain key 2 and the rate
    // read.
    QCOMPARE(apply(multiMacroProfile(members), pid), QStringList {"0:Successfully read the current configuration page"});
    QCOMPARE(mDevice->calls(), calls);
}

QTEST_MAIN(TestProfileFieldApply)
#include "tst_profilefieldapply.moc"
