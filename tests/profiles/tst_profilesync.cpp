/*
 * Checks, on the simulated keyboard, that a profile file and the keyboard stay in step through
 * KConfigFileController. Reading a profile writes it to the keyboard, and saving writes the
 * keyboard's state back into the file, either whole or one section at a time. Comparing logs one
 * difference line and signals the user, and loading puts a profile into the user-interface models.
 * Each test starts from an emptied test-mode config folder, a freshly opened keyboard fixture, and
 * new controller, macro and image objects that are handed to RecordingServices. The run() and
 * compare() helpers wrap each call to the controller and wait until all of its work has finished.
 */
#include "LogCapture.h"
#include "QuenbyKeyboardFixture.h"
#include "RecordingServices.h"

#include "common/ProgramFolders.h"
#include "devices/keyboard/Quenby8aKeyTable.h"
#include "hid/HDeviceManager.h"
#include "hid/KBaseDevice.h"
#include "hid/KDeviceController.h"
#include "hid/HWork.h"
#include "models/device/FKeyLightModel.h"
#include "models/device/FKeyLightModelItem.h"
#include "models/device/KDpiModel.h"
#include "models/device/KImageModel.h"
#include "models/device/KLightModel.h"
#include "models/device/KLightModelItem.h"
#include "models/device/KReportModel.h"
#include "models/keys/HMacroName.h"
#include "models/keys/HMacroType.h"
#include "models/keys/KKey.h"
#include "models/keys/KKeyModel.h"
#include "models/keys/KKeyModelItem.h"
#include "profiles/KConfigFileController.h"
#include "sim/keyboard/SimQuenbyKeyboard.h"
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

// The built-in factory profile; every profile the tests write starts as a copy of it.
const QString kFactory = QStringLiteral(":/common/newUI/Quenby_8a/Quenby_8ADefaultConfig.json");

// Strips a leading UTF-8 byte order mark before parsing. A file that cannot be opened, or text
// that does not parse to an object, gives an empty object, so the caller's comparison fails rather
// than this helper.
QJsonObject readObject(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QJsonDocument::fromJson(bytes).object();
}

// True only when the file opened and at least one byte was written; WriteOnly truncates any
// earlier profile at the path.
bool writeObject(const QString& path, const QJsonObject& object)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(object).toJson()) > 0;
}

// Takes the object by value, so the caller's copy is untouched; the tests use it to drop members
// that every save rewrites.
QJsonObject without(QJsonObject object, const QStringList& members)
{
    for (const QString& member : members)
        object.remove(member);
    return object;
}

// The key entry of key in a profile's "key" array replaced by entry.
void setKeyEntry(QJsonObject& profile, int key, const QJsonObject& entry)
{
    // A QJsonArray taken from the profile is a copy, so it must be inserted back after the
    // replacement. An entry is only replaced, never appended: if no entry has that key, the array
    // comes back as it was.
    QJsonArray keys = profile.value("key").toArray();
    for (int i = 0; i < keys.size(); ++i) {
        if (keys.at(i).toObject().value("key").toInt() == key)
            keys.replace(i, entry);
    }
    profile.insert("key", keys);
}

// The combination is stored as JSON text, not as an object; for Ctrl+Alt+A it is the text of
// {"value1": Ctrl|Alt mask, "value2": 4}.
QString combinationText(int mask, int usage)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"value1", mask}, {"value2", usage}}).toJson());
}

// A macro that presses and then releases usage 4 with the text "A", without ignoring delays, and
// plays it once; the name goes into macroName.
QJsonObject macroValue(const QString& name)
{
    const QJsonArray events{QJsonObject{{"type", 0}, {"value1", 4}, {"value2", 0}, {"isUp", false}, {"text", "A"}},
                            QJsonObject{{"type", 0}, {"value1", 4}, {"value2", 0}, {"isUp", true}, {"text", "A"}}};
    return QJsonObject{{"list", events}, {"ignoreTime", false}, {"playType", "1"}, {"times", 1}, {"macroName", name}};
}

// Keys the mixed profile sets to something other than their factory function.
constexpr int kComboKey = 40;
constexpr int kUsageKey = 41;
constexpr int kMacroKey = 50;

// The factory profile with a key combination (Ctrl+Alt+A, kept as its modifier function), a keyboard key that
// the keyboard has no function of its own for, and a macro key.
QJsonObject mixedProfile()
{
    QJsonObject profile = readObject(kFactory);
    setKeyEntry(profile, kComboKey,
                {{"key", kComboKey}, {"funcIndex", modifierMaskToFunction(KMaskCtrl | KMaskAlt)},
                 {"value1", combinationText(KMaskCtrl | KMaskAlt, 0x04)}});
    // macroWithoutFileKeepsItsEntry expects funcIndex 42 with value1 0x32 to reach the keyboard as
    // SimKeyFunction::key(0x32).
    setKeyEntry(profile, kUsageKey, {{"key", kUsageKey}, {"funcIndex", 42}, {"value1", 0x32}});
    // No macro file named "mine" is created, so the program has no file for the macro this key
    // plays.
    setKeyEntry(profile, kMacroKey, {{"key", kMacroKey}, {"funcIndex", 29}, {"value1", macroValue("mine")}});
    return profile;
}

} // namespace

using KeyboardChange = std::function<void(SimQuenbyKeyboard*)>;
// Lets a QTest data column hold a keyboard change, as the _data rows do.
Q_DECLARE_METATYPE(KeyboardChange)

// Saving the keyboard's state into a profile, applying a profile to it and to the user-interface models, and
// comparing the two, on the simulated keyboard.
class TestProfileSync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void factoryRoundTrip();
    void macroWithoutFileKeepsItsEntry();
    void oneChangeIsFound_data();
    void oneChangeIsFound();
    void oneSectionSave_data();
    void oneSectionSave();
    void failedReadWritesNothing();
    void failureAtEachRegister();
    void profileShownInModels();

private:
    // True once no service is open and no HWork is pending; false if TestWait::kBoundMs passes
    // first.
    bool settle();
    // Runs the routine and waits for its completion; the tips it gave.
    QStringList run(const std::function<void()>& routine);
    // The difference lines the comparison of path logged, and whether it signalled.
    QStringList compare(const QString& path, bool* signalled);

    // The profile folder under the test-mode profile root, with mPath the single profile file that
    // each test writes and reads.
    QString mFolder;
    QString mPath;
    // Created in init and released in cleanup in reverse order, so the raw pointers given to
    // mServices stay valid for the whole test.
    std::unique_ptr<QuenbyKeyboardFixture> mKeyboard;
    std::unique_ptr<RecordingServices> mServices;
    std::unique_ptr<KConfigFileController> mController;
    std::unique_ptr<HMacroName> mNames;
    std::unique_ptr<HMacroType> mType;
    std::unique_ptr<KImageModel> mImage;
};

void TestProfileSync::initTestCase()
{
    // Test mode moves the standard locations under ".qttest"; the check means init's recursive
    // delete can only empty a test folder.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(ProgramFolders::configLocation().contains(QLatin1String(".qttest")));
}

void TestProfileSync::init()
{
    // Every test starts with no config and no profiles left over from the one before.
    QDir(ProgramFolders::configLocation()).removeRecursively();
    mFolder = ProgramFolders::profileRoot() + "/ZEPHRA";
    QVERIFY(QDir().mkpath(mFolder));
    mPath = mFolder + "/Mine.json";
    mKeyboard = std::make_unique<QuenbyKeyboardFixture>();
    // The keyboard must open before the controller is built, since every test talks to that
    // device.
    QVERIFY(mKeyboard->openDevice());
    mServices = std::make_unique<RecordingServices>();
    mController = std::make_unique<KConfigFileController>();
    mNames = std::make_unique<HMacroName>();
    mType = std::make_unique<HMacroType>();
    mImage = std::make_unique<KImageModel>();
    mServices->setConfigFileController(mController.get());
    mServices->setMacroName(mNames.get());
    mServices->setMacroType(mType.get());
    mServices->setImageModel(mImage.get());
}

void TestProfileSync::cleanup()
{
    // Waits for open services and queued HWork before anything is destroyed, and fails the test if
    // they do not finish in time.
    QVERIFY(settle());
    mImage.reset();
    mType.reset();
    mNames.reset();
    mController.reset();
    mServices.reset();
    mKeyboard.reset();
}

bool TestProfileSync::settle()
{
    return QTest::qWaitFor([this] { return mServices->open() == 0 && HWork::pendingCount() == 0; }, TestWait::kBoundMs);
}

QStringList TestProfileSync::run(const std::function<void()>& routine)
{
    // Tips from earlier calls are cleared, so the result holds only this routine's tips. A timeout
    // returns the single tip "not settled", which no expected list matches.
    mServices->clear();
    routine();
    if (!settle())
        return {"not settled"};
    return mServices->tips;
}

QStringList TestProfileSync::compare(const QString& path, bool* signalled)
{
    LogCapture log;
    QSignalSpy spy(mController.get(), &KConfigFileController::sendSignalToUser);
    // The log is captured and the signal spied on only while this comparison runs. The spy gets up
    // to 50 ms more after settling.
    run([&] { mController->contrastMouseData(path); });
    *signalled = QTest::qWaitFor([&] { return spy.count() > 0; }, 50) || spy.count() > 0;
    // Keeps the difference lines, whose prefix is logged with either spelling, and drops the
    // success line; for example, "constrastMouseConfig mouseType ..." is kept.
    QStringList found;
    for (const QString& line : log.lines()) {
        if ((line.contains("contrastMouseConfig") || line.contains("constrastMouseConfig")) && !line.contains("contrastMouseConfig success"))
            found << line;
    }
    return found;
}

void TestProfileSync::factoryRoundTrip()
{
    const QJsonObject factory = readObject(kFactory);
    QVERIFY(writeObject(mPath, factory));
    // A keyboard whose keys, lights and key levels are all changed.
    SimQuenbyKeyboard* keyboard = mKeyboard->keyboard();
    // Key 0 disabled, light brightness set to 1 and every per-key level set to 50, so reading the
    // profile has to rewrite each of these.
    keyboard->setKeyFunctionAt(0, SimKeyFunction::disabled());
    keyboard->setRegister(SimQuenby::kRegLightBrightness, 1);
    keyboard->setMemory(SimQuenby::kRegKeyBrightness, QByteArray(SimQuenby::kKeyBrightnessSize, char(50)));

    QCOMPARE(run([&] { mController->readConfigData(mPath); }),
             QStringList {"0:Successfully read the current configuration page"});
    // A freshly built simulated keyboard holds the factory state that the factory profile should
    // restore.
    const SimQuenbyKeyboard factoryKeyboard;
    QCOMPARE(keyboard->keyFunctions(), factoryKeyboard.keyFunctions());
    QCOMPARE(keyboard->memory(SimQuenby::kRegKeyBrightness, SimQuenby::kKeyBrightnessSize),
             factoryKeyboard.memory(SimQuenby::kRegKeyBrightness, SimQuenby::kKeyBrightnessSize));
    // Both the light registers and their copies must match the factory values.
    for (quint32 reg : {SimQuenby::kRegLightMode, SimQuenby::kRegLightBrightness, SimQuenby::kRegLightSpeed,
                        SimQuenby::kRegLightModeCopy, SimQuenby::kRegLightBrightnessCopy, SimQuenby::kRegLightSpeedCopy})
        QCOMPARE(keyboard->registerValue(reg), factoryKeyboard.registerValue(reg));

    // Saved back, the profile is the factory profile apart from its time and the firmware version.
    QCOMPARE(run([&] { mController->saveMouseData(mPath, false); }),
             QStringList {"0:Successfully reserved the current device configuration"});
    const QJsonObject saved = readObject(mPath);
    // Only the time stamp and the firmware version may differ after a full round trip; a version
    // above zero shows the device's version was written.
    QCOMPARE(without(saved, {"updateAt", "fwVersion"}), without(factory, {"updateAt", "fwVersion"}));
    QVERIFY(saved.value("fwVersion").toInt() > 0);

    // Starts true, so the check below shows that compare cleared it.
    bool signalled = true;
    QCOMPARE(compare(mPath, &signalled), QStringList());
    QVERIFY(!signalled);
}

void TestProfileSync::macroWithoutFileKeepsItsEntry()
{
    const QJsonObject profile = mixedProfile();
    QVERIFY(writeObject(mPath, profile));
    QCOMPARE(run([&] { mController->readConfigData(mPath); }),
             QStringList {"0:Successfully read the current configuration page"});
    // The usage 0x04 from the combination text reaches the device together with the Ctrl+Alt mask.
    QCOMPARE(mKeyboard->keyboard()->keyFunctionOfKey(kComboKey), SimKeyFunction::combination(KMaskCtrl | KMaskAlt, 4));
    QCOMPARE(mKeyboard->keyboard()->keyFunctionOfKey(kUsageKey), SimKeyFunction::key(0x32));

    // The program knows no file for the macro the device plays: the save keeps the profile's macro.
    QCOMPARE(run([&] { mController->saveMouseData(mPath, false); }),
             QStringList {"0:Successfully reserved the current device configuration"});
    QCOMPARE(without(readObject(mPath), {"updateAt", "fwVersion"}), without(profile, {"updateAt", "fwVersion"}));

    // Kept for a restore, a macro key keeps its function and loses its macro.
    QCOMPARE(run([&] { mController->saveMouseData(mPath, true); }),
             QStringList {"0:Successfully reserved the current device configuration"});
    // Only the macro key's entry is checked: funcIndex 29 stays, and value1 becomes an empty
    // string.
    for (const QJsonValue& value : readObject(mPath).value("key").toArray()) {
        if (value.toObject().value("key").toInt() == kMacroKey)
            QCOMPARE(value.toObject(), (QJsonObject {{"key", kMacroKey}, {"funcIndex", 29}, {"value1", ""}}));
    }
}

void TestProfileSync::oneChangeIsFound_data()
{
    using Change = KeyboardChange;
    // Each row makes one change to a keyboard that matches the profile, along with the text its
    // single difference line must contain.
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("difference");

    // Rows name keys by number; the keyboard's functions are set by position.
    auto at = [](int key) { return Quenby8a::positionOfKey(key); };
    QTest::newRow("one key") << Change([at](SimQuenbyKeyboard* k) {
        k->setKeyFunctionAt(at(30), SimKeyFunction::disabled());
    }) << "constrastMouseConfig mouseType";
    QTest::newRow("first key entry") << Change([at](SimQuenbyKeyboard* k) {
        k->setKeyFunctionAt(at(14), SimKeyFunction::disabled());
    }) << "constrastMouseConfig mouseType";
    // A new usage under the same modifiers is logged as keyCompositeKey, while new modifiers are
    // logged as mouseType.
    QTest::newRow("combination, other key") << Change([at](SimQuenbyKeyboard* k) {
        k->setKeyFunctionAt(at(kComboKey), SimKeyFunction::combination(KMaskCtrl | KMaskAlt, 0x05));
    }) << "contrastMouseConfig keyCompositeKey";
    QTest::newRow("combination, other modifiers") << Change([at](SimQuenbyKeyboard* k) {
        k->setKeyFunctionAt(at(kComboKey), SimKeyFunction::combination(KMaskCtrl, 0x04));
    }) << "constrastMouseConfig mouseType";
    QTest::newRow("keyboard key usage") << Change([at](SimQuenbyKeyboard* k) {
        k->setKeyFunctionAt(at(kUsageKey), SimKeyFunction::key(0x47));
    }) << "contrastMouseConfig keyBoardKey";
    QTest::newRow("macro key") << Change([at](SimQuenbyKeyboard* k) {
        k->setKeyFunctionAt(at(kMacroKey), SimQuenbyKeyboard::defaultKeyFunctionAt(at(kMacroKey)));
    }) << "constrastMouseConfig mouseType";
    QTest::newRow("light mode") << Change([](SimQuenbyKeyboard* k) {
        k->setRegister(SimQuenby::kRegLightMode, 3);
    }) << "contrastMouseConfig lightModel";
    QTest::newRow("light speed") << Change([](SimQuenbyKeyboard* k) {
        k->setRegister(SimQuenby::kRegLightSpeed, 0);
    }) << "contrastMouseConfig lightSpeed";
    QTest::newRow("light brightness") << Change([](SimQuenbyKeyboard* k) {
        k->setRegister(SimQuenby::kRegLightBrightness, 1);
    }) << "contrastMouseConfig lightBrightness";
    QTest::newRow("per-key level") << Change([at](SimQuenbyKeyboard* k) {
        // The level byte is at the table base plus the key's position; 5 * 25 = 125 is the byte
        // that oneSectionSave expects to be saved as level 5.
        k->setMemory(SimQuenby::kRegKeyBrightness + quint32(at(62)), QByteArray(1, char(5 * 25)));
    }) << "contrastMouseConfig keyLight";
}

void TestProfileSync::oneChangeIsFound()
{
    QFETCH(KeyboardChange, change);
    QFETCH(QString, difference);

    // The keyboard is loaded from the profile and checked to match it before any change. It is
    // checked again after a save, so the one line found later comes from the change alone.
    QVERIFY(writeObject(mPath, mixedProfile()));
    QCOMPARE(run([&] { mController->readConfigData(mPath); }),
             QStringList {"0:Successfully read the current configuration page"});
    bool signalled = true;
    QCOMPARE(compare(mPath, &signalled), QStringList());
    QVERIFY(!signalled);
    QCOMPARE(run([&] { mController->saveMouseData(mPath, false); }),
             QStringList {"0:Successfully reserved the current device configuration"});
    QCOMPARE(compare(mPath, &signalled), QStringList());
    QVERIFY(!signalled);

    change(mKeyboard->keyboard());
    const QStringList found = compare(mPath, &signalled);
    QCOMPARE(found.size(), 1);
    QVERIFY2(found.first().contains(difference), qPrintable(found.first()));
    QVERIFY(signalled);

    // A device unplugged meanwhile is offered nothing.
    HDeviceManager::instance()->getDevice(-1)->setRemoved(true);
    // With the device marked removed, the comparison must still settle, and the fixture must still
    // be able to remove the device afterwards.
    mController->contrastMouseData(mPath);
    QVERIFY(settle());
    QVERIFY(mKeyboard->removeDevice());
}

void TestProfileSync::oneSectionSave_data()
{
    using Change = KeyboardChange;
    // section selects which part of the profile is saved; key is -1 where the section is not per
    // key. member is a path: "key/30" finds the array entry whose key is 30, and "light/0/speed"
    // is the element index and then the field.
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("key");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QJsonValue>("expected");

    auto at = [](int key) { return Quenby8a::positionOfKey(key); };
    // The factory light mode is 0: its entry is "light"[0].
    QTest::newRow("key") << 1 << 30 << Change([at](SimQuenbyKeyboard* k) {
        k->setKeyFunctionAt(at(30), SimKeyFunction::disabled());
    }) << "key/30" << QJsonValue(QJsonObject {{"key", 30}, {"funcIndex", -1}, {"value1", ""}});
    QTest::newRow("light speed") << 2 << -1 << Change([](SimQuenbyKeyboard* k) {
        k->setRegister(SimQuenby::kRegLightSpeed, 0);
    }) << "light/0/speed" << QJsonValue(4);
    QTest::newRow("light brightness") << 3 << -1 << Change([](SimQuenbyKeyboard* k) {
        k->setRegister(SimQuenby::kRegLightBrightness, 1);
    }) << "light/0/brightness" << QJsonValue(1);
    // The mode and the brightness are changed together; only the brightness of light entry 2 is
    // checked.
    QTest::newRow("light mode") << 5 << -1 << Change([](SimQuenbyKeyboard* k) {
        k->setRegister(SimQuenby::kRegLightMode, 3);
        k->setRegister(SimQuenby::kRegLightBrightness, 2);
    }) << "light/2/brightness" << QJsonValue(2);
    QTest::newRow("key level") << 12 << 62 << Change([at](SimQuenbyKeyboard* k) {
        k->setMemory(SimQuenby::kRegKeyBrightness + quint32(at(62)), QByteArray(1, char(5 * 25)));
    }) << "keyLight/62" << QJsonValue(QJsonObject {{"key", 62}, {"value1", 5}});
    // The brightness change is not saved, so the profile keeps its own value of 3 at
    // light/0/brightness.
    QTest::newRow("no such section") << 14 << -1 << Change([](SimQuenbyKeyboard* k) {
        k->setRegister(SimQuenby::kRegLightBrightness, 1);
    }) << "light/0/brightness" << QJsonValue(3);
}

void TestProfileSync::oneSectionSave()
{
    QFETCH(int, section);
    QFETCH(int, key);
    QFETCH(KeyboardChange, change);
    QFETCH(QString, member);
    QFETCH(QJsonValue, expected);

    QJsonObject profile = readObject(kFactory);
    // A negative version, so a positive one after the save shows it was rewritten.
    profile.insert("fwVersion", -5);
    QVERIFY(writeObject(mPath, profile));
    change(mKeyboard->keyboard());
    QCOMPARE(run([&] { mController->saveMouseData(mPath, section, key); }),
             QStringList {"0:Successfully reserved the current device configuration"});

    const QJsonObject saved = readObject(mPath);
    // The stamp and the firmware version are always refreshed.
    QVERIFY(saved.value("fwVersion").toInt() > 0);
    QVERIFY(saved.value("updateAt").toString() != profile.value("updateAt").toString());
    const QStringList path = member.split('/');
    QJsonValue value = saved.value(path.first());
    // Two parts search the array by "key"; three parts index the array and then read the named
    // field.
    if (path.size() == 2) {
        for (const QJsonValue& element : value.toArray()) {
            if (element.toObject().value("key").toInt() == path.at(1).toInt())
                value = element;
        }
    } else {
        value = value.toArray().at(path.at(1).toInt()).toObject().value(path.at(2));
    }
    QCOMPARE(value, expected);
    // Nothing but the section, the stamp and the version changed.
    QJsonObject rest = saved;
    // The whole top-level member is put back from the original. Any other change, except to the
    // three members left out, then fails the comparison.
    rest.insert(path.first(), profile.value(path.first()));
    QCOMPARE(without(rest, {"updateAt", "fwVersion", "lightModel"}),
             without(profile, {"updateAt", "fwVersion", "lightModel"}));
}

void TestProfileSync::failedReadWritesNothing()
{
    const QJsonObject profile = readObject(kFactory);
    QVERIFY(writeObject(mPath, profile));
    // The raw bytes are kept, so even a change in formatting would count as a write.
    const QByteArray before = [&] {
        QFile file(mPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Every read fails from the key table on: the whole save and the key section leave the file alone.
    mKeyboard->keyboard()->failCommands(1000, SimQuenby::StatusError, 0);
    // A whole save and a save of key 30's section must both fail and both leave the file as it
    // was.
    for (auto routine : {std::function<void()>([&] { mController->saveMouseData(mPath, false); }),
                         std::function<void()>([&] { mController->saveMouseData(mPath, 1, 30); })})
        QCOMPARE(run(routine), QStringList {"1:Failed to keep the current device configuration"});
    QFile file(mPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);

    // A comparison that cannot read the device offers nothing.
    bool signalled = true;
    QCOMPARE(compare(mPath, &signalled), QStringList());
    QVERIFY(!signalled);
}

void TestProfileSync::failureAtEachRegister()
{
    QVERIFY(writeObject(mPath, mixedProfile()));
    SimQuenbyKeyboard* keyboard = mKeyboard->keyboard();
    QCOMPARE(run([&] { mController->readConfigData(mPath); }),
             QStringList {"0:Successfully read the current configuration page"});
    // The first read records the order in which registers are written; more than ten are required,
    // so the loop covers many failure points.
    const QList<quint32> all = mKeyboard->writtenRegisters();
    QVERIFY(all.size() > 10);

    for (int i = 0; i < all.size(); ++i) {
        // Each pass resets the keyboard and makes the write to the i-th register fail. For i = 3,
        // exactly the first three registers of all must have been written.
        keyboard->resetToDefaults();
        keyboard->failWritesAt(all.at(i));
        QCOMPARE(run([&] { mController->readConfigData(mPath); }),
                 QStringList {"1:Failed to read the current configuration page configuration"});
        // The writes before the failing one were made; none after it.
        QCOMPARE(mKeyboard->writtenRegisters(), all.mid(0, i));
    }
}

void TestProfileSync::profileShownInModels()
{
    QJsonObject profile = mixedProfile();
    profile.insert("report", QJsonObject {{"index", 2}});
    QJsonArray levels;
    // Five stages at 400, 800, 1200, 1600 and 2000, with stages 0 and 2 switched off; for example,
    // i = 0 gives 400 off and i = 1 gives 800 on.
    for (int i = 0; i < 5; ++i)
        levels.append(QJsonObject {{"currentValue", 400 * (i + 1)}, {"enable", i != 0 && i != 2}});
    profile.insert("dpi", QJsonObject {{"currentIndex", 3}, {"dpiValue", levels}});
    profile.insert("lightModel", QJsonObject {{"index", 1}});
    QJsonArray lights = profile.value("light").toArray();
    // Light entry 1 is the one that lightModel index 1 selects; the logo is expected to show its
    // mode, speed, brightness and colour.
    lights.replace(1, QJsonObject {{"model", 1}, {"speed", 4}, {"brightness", 1}, {"colors", QJsonArray {"ff8000"}}});
    profile.insert("light", lights);
    profile.insert("logoLightModel", QJsonObject {{"index", 2}});
    profile.insert("lightDirection", true);
    QJsonArray keyLights = profile.value("keyLight").toArray();
    keyLights.replace(0, QJsonObject {{"key", 14}, {"value1", 4}});
    profile.insert("keyLight", keyLights);
    QVERIFY(writeObject(mPath, profile));

    KReportModel report;
    KDpiModel dpi;
    dpi.setNumber(5);
    KLightModel lightModel;
    // Items are parented to their models, so they are freed with those local models when the test
    // ends.
    auto* logo = new KLightModelItem(&lightModel);
    lightModel.setLogo(logo);
    lightModel.setWheel(new KLightModelItem(&lightModel));
    logo->setShortCutStrList({"a", "b", "c", "d"});
    FKeyLightModel keyLights14;
    auto* light14 = new FKeyLightModelItem(14, 10, QString(), &keyLights14);
    keyLights14.setKeyLightList({QVariant::fromValue(light14)});
    KKeyModel keys;
    QVariantList items;
    QMap<int, KKeyModelItem*> byKey;
    // Key items exist only for the three changed keys and key 30, so only those are checked.
    for (int key : {kComboKey, kUsageKey, kMacroKey, 30}) {
        byKey.insert(key, new KKeyModelItem(key, 0, 0, 0, 0, 0, QString(), &keys));
        items << QVariant::fromValue(byKey.value(key));
    }
    keys.setKeyList(items);
    // These models are locals; they are detached again at the end of the test so that mServices
    // keeps no pointers to them.
    mServices->setReportModel(&report);
    mServices->setDpiModel(&dpi);
    mServices->setLightModel(&lightModel);
    mServices->setKeyLightModel(&keyLights14);
    mServices->setKeyModel(&keys);

    QSignalSpy reportSpy(&report, &KReportModel::currentReportChanged);
    QSignalSpy valuesSpy(&dpi, &KDpiModel::valuesChanged);
    QSignalSpy indexSpy(&dpi, &KDpiModel::currentIndexChanged);
    QSignalSpy colorSpy(logo, &KLightModelItem::colorChanged);
    QSignalSpy logoSpy(logo, &KLightModelItem::logoModelChanged);
    QSignalSpy levelSpy(light14, &FKeyLightModelItem::brightnessChanged);
    QSignalSpy typeSpy(byKey.value(kComboKey), &KKeyModelItem::typeChanged);

    // A device that reports its current stage (without one the page shows none): its layout says so.
    mImage->setHasCurrentDpi(true);
    KBaseDevice* device = KDeviceController::instance()->currentDevice();
    QVERIFY(device && device->getLayout());
    // The layout flag is set only around the load and then cleared, so later tests see the device
    // without it.
    device->getLayout()->insert(QStringLiteral("hasCurrentDpi"), true);
    const bool shown = mController->getMouseType(mPath);
    device->getLayout()->insert(QStringLiteral("hasCurrentDpi"), false);
    QVERIFY(shown);
    QCOMPARE(report.currentReport(), 2);
    QCOMPARE(reportSpy.count(), 2);
    QCOMPARE(dpi.values(), (QVector<int> {400, 800, 1200, 1600, 2000}));
    QCOMPARE(dpi.enable(), (QVector<bool> {false, true, false, true, true}));
    // The page shows the profile's stage; only the device counts the switched-on stages alone.
    QCOMPARE(dpi.currentIndex(), 3);
    QCOMPARE(valuesSpy.count(), 1);
    QCOMPARE(indexSpy.count(), 1);
    QCOMPARE(logo->model(), 1);
    QCOMPARE(logo->speed(), 4);
    QCOMPARE(logo->brightness(), 1);
    // The profile's "ff8000" is shown with a leading "#".
    QCOMPARE(logo->color(), QString("#ff8000"));
    QCOMPARE(colorSpy.count(), 1);
    QCOMPARE(logo->logoModel(), 2);
    QCOMPARE(logoSpy.count(), 1);
    QVERIFY(logo->lightDirection());
    QCOMPARE(logo->shortCutModel(), 3);
    QCOMPARE(light14->brightness(), 4);
    QCOMPARE(levelSpy.count(), 1);
    QCOMPARE(byKey.value(kComboKey)->getType(), modifierMaskToFunction(KMaskCtrl | KMaskAlt));
    QCOMPARE(typeSpy.count(), 1);
    QCOMPARE(byKey.value(kUsageKey)->getType(), 42);
    QCOMPARE(byKey.value(kMacroKey)->getType(), 29);
    // Key 30 keeps its factory function, which is read from the profile rather than written out
    // here.
    for (const QJsonValue& value : profile.value("key").toArray()) {
        if (value.toObject().value("key").toInt() == 30)
            QCOMPARE(byKey.value(30)->getType(), value.toObject().value("funcIndex").toInt());
    }

    // An unreadable profile touches no model.
    QFile broken(mPath);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // Not valid JSON, so the profile cannot be parsed.
    broken.write("{ no");
    broken.close();
    // Cleared, so a count of zero shows that the failed load sent no report update.
    reportSpy.clear();
    QVERIFY(!mController->getMouseType(mPath));
    QCOMPARE(reportSpy.count(), 0);
    mServices->setKeyModel(nullptr);
    mServices->setKeyLightModel(nullptr);
    mServices->setLightModel(nullptr);
    mServices->setDpiModel(nullptr);
    mServices->setReportModel(nullptr);
}

// Generates main() to run every private slot; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestProfileSync)
#include "tst_profilesync.moc"
