/*
 * Exercises KKeyModel (its key list, single functions, combinations, macros and offered functions)
 * and HKeyModel against two kinds of device. One is a simulated keyboard fixture whose writes can
 * be decoded. The other is ScriptedKeyDevice, used for the mouse product ids; it records each call
 * as a string and fails the calls it is told to. init gives every test a fresh RecordingServices,
 * a KImageModel and a temporary folder for macro files, and the services record tips, warnings,
 * events, profile saves and busy-indicator starts as exact strings. Requests run asynchronously
 * and are awaited with settled(). cleanup removes each listed device and waits for the registry to
 * empty, so the next test starts with no current device.
 */
#include "QuenbyKeyboardFixture.h"
#include "JsonFiles.h"
#include "RecordingServices.h"
#include "ScriptedKeyDevice.h"

#include "common/DeviceIds.h"
#include "common/ProgramFolders.h"
#include "devices/keyboard/FDeviceQuenby_8a.h"
#include "hid/HDeviceManager.h"
#include "models/device/FKeyLightModel.h"
#include "models/device/KImageModel.h"
#include "models/keys/HKey.h"
#include "models/keys/HKeyModel.h"
#include "models/keys/KKeyModel.h"
#include "models/keys/KKeyModelItem.h"
#include "profiles/KConfigFileController.h"
#include "TestWait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace DeviceIds;

// Registers SimKeyFunction with the meta-type system so it can be a QTest data column and a QFETCH
// target.
Q_DECLARE_METATYPE(SimKeyFunction)

namespace {

// Tips are recorded as "level:text"; refusals carry "1:" and the saved-profile tip carries "0:".
// These two texts recur across several tests.
const QString kEmptyMacroTip = QStringLiteral("1:Setting failed. The selected macro includes empty macro");
const QString kLeftKeyTip = QStringLiteral("1:Please retain at least one key as the \"left button\" function");

// A macro file's events: count key presses and releases of "A".
QJsonArray keyEvents(int count)
{
    // Each iteration appends two entries: a type-0 "A" event whose isUp is false for even i and
    // true for odd i, then a type-2 entry. tightMacroDocument leaves the type-2 entries out to get
    // its "no delay", so keyEvents(2) yields 4 entries, as assignmentsReachTheProfile checks.
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        list.append(QJsonObject{{"type", 0}, {"value1", 4}, {"value2", 30}, {"isUp", i % 2 == 1}, {"text", "A"}});
        list.append(QJsonObject{{"type", 2}, {"value1", 20}, {"value2", 0}, {"isUp", false}, {"text", ""}});
    }
    return list;
}

// A macro of count key presses and releases with no delay between them: 3 bytes each on the keyboard, so that
// within the layout's length of 256 events it still needs more than the keyboard's 512-byte record.
QJsonObject tightMacroDocument(int count)
{
    // Worked number: tightMacroDocument(200) has 200 entries, within the image's 256, but at 3
    // bytes each it needs 600 bytes against the 512-byte record.
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"type", 0}, {"value1", 4}, {"value2", 30}, {"isUp", i % 2 == 1}, {"text", "A"}});
    // playType is a string; the other fields match macroDocument so that only the event list
    // differs.
    return QJsonObject{{"list", list}, {"ignoreTime", false}, {"playType", "1"}, {"times", 1}, {"macroName", "m"}};
}

// The list holds 2 * pairs entries. playType "2" is decoded as UntilPressedAgain in
// macroReachesTheKeyboard, "3" is refused on a sniper DPI button as play-while-held, and "7" is
// refused as unknown.
QJsonObject macroDocument(int pairs, const QString& playType = QStringLiteral("1"))
{
    return QJsonObject{{"list", keyEvents(pairs)}, {"ignoreTime", false}, {"playType", playType},
                       {"times", 1}, {"macroName", "m"}};
}

} // namespace

// The key model against the simulated keyboard (keys, combinations, macros end to end) and against a scripted
// device for the mouse families, whose drivers are not needed for the model's decisions.
class TestKeyModel : public QObject
{
    Q_OBJECT

private:
    // Recreated in init for each test; cleanup resets it before image, because it holds a raw
    // pointer to the image model.
    std::unique_ptr<RecordingServices> services;
    // Owned here and handed to services by pointer; tests change its maximum macro length in
    // mid-test to force length refusals.
    std::unique_ptr<KImageModel> image;
    // A fresh folder per test for the macro files, so names such as "m.json" never collide between
    // tests.
    std::unique_ptr<QTemporaryDir> folder;
    // Lives for the whole run: initTestCase points XDG_CONFIG_HOME at it, so profiles written by
    // the model stay inside it.
    QTemporaryDir configHome;

    // Returns an empty string when the file cannot be opened, and otherwise the path, whether or
    // not the write was complete.
    QString writeFile(const QString& name, const QByteArray& content)
    {
        const QString path = folder->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(content);
        return path;
    }
    // Serialises the object with QJsonDocument::toJson, which is what the model reads back from
    // the path.
    QString writeMacro(const QString& name, const QJsonObject& document)
    {
        return writeFile(name, QJsonDocument(document).toJson());
    }

    // Waits until every busy indicator that was started has been stopped.
    bool settled()
    {
        // The loadingStarts > 0 term keeps a request that never started a busy indicator from
        // passing at once; it times out and returns false after TestWait::kBoundMs instead. Tests
        // that expect no request at all check loadingStarts or open() directly.
        return QTest::qWaitFor([this] { return services->loadingStarts > 0 && services->open() == 0; }, TestWait::kBoundMs);
    }

    // A scripted device of the given product id as the current device.
    ScriptedKeyDevice* scripted(int pid)
    {
        // The factory builds a ScriptedKeyDevice for any id, so each mouse product id exercises
        // only the model's decisions. cleanup clears it again.
        HDeviceManager::instance()->setFactory([](int id) { return new ScriptedKeyDevice(id); });
        HDeviceManager::instance()->createDevice(pid);
        // qobject_cast yields null if the registry holds some other device type under this id.
        return qobject_cast<ScriptedKeyDevice*>(HDeviceManager::instance()->getDevice(pid));
    }

    // Linear search of the simulated keyboard's position table; returns -1 when the key has no
    // position. Callers address the key's table entry as kRegKeyTable + 4 * position, so position
    // 3 lands at kRegKeyTable + 12.
    static int keyTablePosition(int key)
    {
        for (int pos = 0; pos < SimQuenby::kKeyPositions; ++pos) {
            if (SimQuenby::kKeyAtPosition[pos] == key)
                return pos;
        }
        return -1;
    }


    // Scans the profile's "key" array for the entry whose "key" matches. A missing entry returns
    // an empty object, so a later funcIndex lookup reads 0 and the comparison fails visibly.
    static QJsonObject keyEntry(const QJsonObject& profile, int key)
    {
        for (const QJsonValue& value : profile.value("key").toArray()) {
            if (value.toObject().value("key").toInt() == key)
                return value.toObject();
        }
        return QJsonObject();
    }

private slots:
    // A configuration folder of this run alone: test programs of other checkouts may run at the same time.
    void initTestCase()
    {
        // The test would otherwise write into the real configuration folder.
        QVERIFY(configHome.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
        // Confirms that ProgramFolders honours the variable before any test relies on it.
        QVERIFY(ProgramFolders::configLocation().startsWith(configHome.path()));
    }

    void init()
    {
        // Deletes profiles left by the previous test, so a profile is always created afresh from
        // the factory profile.
        QDir(ProgramFolders::configLocation()).removeRecursively();
        services = std::make_unique<RecordingServices>();
        image = std::make_unique<KImageModel>();
        // Maximum macro length 256 is "the layout's length" that the macro tests compare against.
        // The device name ZEPHRA becomes the profile subfolder checked in
        // assignmentsReachTheProfile.
        image->setDeviceType(2);
        image->setMaxMacroLength(256);
        image->setDeviceName(QStringLiteral("ZEPHRA"));
        services->setImageModel(image.get());
        folder = std::make_unique<QTemporaryDir>();
    }

    void cleanup()
    {
        // Marks each device removed before unregistering it, for every product id the tests may
        // create, including the keyboard fixture's.
        HDeviceManager* registry = HDeviceManager::instance();
        for (int pid : {int(kKeyboardWired), int(kHebden), int(kHarlo), int(kVarlo), int(kZennor), int(kOrlan), int(kSelwin)}) {
            if (KBaseDevice* device = registry->getDevice(pid)) {
                device->setRemoved(true);
                registry->removeDevice(pid);
            }
        }
        // The result is kept rather than checked here, so the rest of the teardown still runs when
        // the wait times out.
        const bool gone = QTest::qWaitFor(
            [registry] { return !registry->getDevice(-1) && !registry->hasRemovedDevice(); }, TestWait::kBoundMs);
        // Flushes objects queued with deleteLater, so removed devices and old items are really
        // gone before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // An empty factory, so later device creation no longer produces scripted devices.
        registry->setFactory({});
        services.reset();
        image.reset();
        folder.reset();
        // Checked once everything is torn down, so that the next test does not start on what this one left.
        QVERIFY2(gone, "a device removed by the test is still registered");
    }

    // --- the key list -------------------------------------------------------------------------------------

    void keyListFollowsTheLayout()
    {
        QuenbyKeyboardFixture keyboard;
        QVERIFY(keyboard.openDevice());
        KKeyModel model;
        // The 128 original functions are known before any device data is read.
        QCOMPARE(model.getOrginFuncMap().size(), 128);
        QSignalSpy listChanged(&model, &KKeyModel::keyListChanged);
        QSignalSpy valuesChanged(&model, &KKeyModel::keyValueListChanged);
        QSignalSpy functionsChanged(&model, &KKeyModel::functionsMapChanged);

        // Reading the fixture's layout yields 84 keys, 84 preview keys and 14 offered functions,
        // each announced by exactly one signal.
        model.deviceDataChange();
        QCOMPARE(model.getKeyList().size(), 84);
        QCOMPARE(model.getKeyValueList().size(), 84);
        QCOMPARE(model.getFunctionsMap().size(), 14);
        QCOMPARE(model.getFunctionsMap().value("25").toString(), QStringLiteral("Mute"));
        auto* first = model.getKeyList().first().value<KKeyModelItem*>();
        // The first item is Esc, key 14, which later tests reach through getKeyList().first().
        QCOMPARE(first->getKey(), 14);
        QCOMPARE(first->getTxt(), QStringLiteral("Esc Key"));
        QCOMPARE(listChanged.count(), 1);
        QCOMPARE(valuesChanged.count(), 1);
        QCOMPARE(functionsChanged.count(), 1);

        // A rebuild announces the new list and frees the old items.
        QPointer<KKeyModelItem> old(first);
        QPointer<HKey> oldKey(model.getKeyValueList().first().value<HKey*>());
        model.slot_uiModelChange(*keyboard.createDevice()->getLayout());
        QCOMPARE(listChanged.count(), 2);
        QCOMPARE(valuesChanged.count(), 1); // the preview keys are left alone here
        // The old items are freed through deleteLater, so they vanish only once deferred deletes
        // are processed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(old.isNull());
        QVERIFY(!oldKey.isNull());
        model.deviceDataChange();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(oldKey.isNull());

        // An empty layout changes nothing.
        model.slot_uiModelChange(QJsonObject());
        QCOMPARE(listChanged.count(), 3);
        QCOMPARE(model.getKeyList().size(), 84);
    }

    // --- single functions and combinations on the keyboard -----------------------------------------------

    void keyboardAssignments_data()
    {
        // key is the model's key id; func the function index; mask, qtKey and scanCode feed
        // setCompositeKey; onDevice is what the keyboard then holds; type is the item's resulting
        // type; event the single recorded event string.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("func");
        QTest::addColumn<int>("mask"); // -1: a single function (setFunction)
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("scanCode");
        QTest::addColumn<SimKeyFunction>("onDevice");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("event");

        // Function 9 on Esc becomes the left mouse button on the device, and the item shows type
        // 9.
        QTest::newRow("Esc plays Left") << 14 << 9 << -1 << 0 << 0 << SimKeyFunction::mouseButton(SimKeyFunction::Left)
                                        << 9 << "device_keyfunc/key:14/func:9";
        // Function 0 restores the key's factory function; the item's type becomes 58.
        QTest::newRow("Null is the factory key") << 25 << 0 << -1 << 0 << 0 << SimKeyFunction::key(0x04) << 58
                                                 << "device_keyfunc/key:25/func:58";
        // Function 30 with a mask goes through setCompositeKey. The type the item shows depends on
        // the combination: 32 here, 1 for Alt+F4 and 59 for a key with no modifier.
        QTest::newRow("Ctrl+A") << 14 << 30 << 1 << int(Qt::Key_A) << 0x1E
                                << SimKeyFunction::combination(SimKeyFunction::Ctrl, 0x04) << 32
                                << "device_composite/key:14/keycode:4";
        QTest::newRow("Alt+F4 closes the window") << 14 << 30 << 4 << int(Qt::Key_F4) << 0x3E
                                                  << SimKeyFunction::combination(SimKeyFunction::Alt, 0x3D) << 1
                                                  << "device_composite/key:14/keycode:61";
        QTest::newRow("a plain key is that key's function")
            << 14 << 30 << 0 << int(Qt::Key_B) << 0x30 << SimKeyFunction::key(0x05) << 59
            << "device_composite/key:14/keycode:5";
    }

    void keyboardAssignments()
    {
        QFETCH(int, key);
        QFETCH(int, func);
        QFETCH(int, mask);
        QFETCH(int, qtKey);
        QFETCH(int, scanCode);
        QFETCH(SimKeyFunction, onDevice);
        QFETCH(int, type);
        QFETCH(QString, event);

        QuenbyKeyboardFixture keyboard;
        QVERIFY(keyboard.openDevice());
        KKeyModel model;
        model.deviceDataChange();

        // A negative mask selects setFunction. Both calls return true only when a request has been
        // queued; the write itself is awaited by settled().
        const bool queued = mask < 0 ? model.setFunction(key, func)
                                     : model.setCompositeKey(key, func, mask, qtKey, scanCode);
        QVERIFY(queued);
        QVERIFY(settled());
        // Checks that the device now holds the function, not just the model's state.
        QCOMPARE(keyboard.keyboard()->keyFunctionOfKey(key), onDevice);
        QVERIFY(!keyboard.keyboard()->appliedWrites().isEmpty());
        KKeyModelItem* item = nullptr;
        // Searches the whole list, because key 25 is not the first item.
        for (const QVariant& value : model.getKeyList()) {
            if (value.value<KKeyModelItem*>()->getKey() == key)
                item = value.value<KKeyModelItem*>();
        }
        QVERIFY(item);
        QCOMPARE(item->getType(), type);
        QCOMPARE(services->events, QStringList{event});
        // The profile save is recorded as "1:<key>", exactly once per successful assignment.
        QCOMPARE(services->profileSaves, QStringList{QStringLiteral("1:%1").arg(key)});
        QVERIFY(services->tips.isEmpty());
        QVERIFY(services->warnings.isEmpty());
    }

    void writeFailureWarns_data()
    {
        QTest::addColumn<bool>("composite");
        QTest::newRow("function") << false;
        QTest::newRow("combination") << true;
    }

    void writeFailureWarns()
    {
        QFETCH(bool, composite);
        QuenbyKeyboardFixture keyboard;
        QVERIFY(keyboard.openDevice());
        KKeyModel model;
        model.deviceDataChange();
        const SimKeyFunction before = keyboard.keyboard()->keyFunctionOfKey(14);
        // Makes the write of key 14's table entry fail, so the model's request fails on the
        // device.
        keyboard.keyboard()->failWritesAt(SimQuenby::kRegKeyTable + 4 * keyTablePosition(14));

        QVERIFY(composite ? model.setCompositeKey(14, 30, 1, int(Qt::Key_A), 0x1E) : model.setFunction(14, 9));
        QVERIFY(settled());
        // After the failure the key keeps its previous function, the item keeps type 0, one
        // warning with code 1 is raised, a "/fail" event is recorded and no profile is saved.
        QCOMPARE(keyboard.keyboard()->keyFunctionOfKey(14), before);
        QCOMPARE(model.getKeyList().first().value<KKeyModelItem*>()->getType(), 0);
        QCOMPARE(services->warnings, QList<int>{1});
        QCOMPARE(services->events, QStringList{composite ? "device_composite/key:14/fail" : "device_keyfunc/key:14/fail"});
        QVERIFY(services->profileSaves.isEmpty());
    }

    // Every successful assignment is saved into the current profile, which is made from the factory profile
    // when it is missing; a failed one leaves the profile alone.
    void assignmentsReachTheProfile()
    {
        QuenbyKeyboardFixture keyboard;
        QVERIFY(keyboard.openDevice());
        KKeyModel model;
        // Uses a real KConfigFileController, so saves land in a profile file that can be read
        // back.
        KConfigFileController controller;
        services->setConfigFileController(&controller);
        services->setKeyModel(&model);
        // Makes the services route profile saves through the controller rather than only recording
        // them.
        services->saveThroughController = true;
        services->configPath = QStringLiteral("Default configuration.json");
        // The profile path is the profile root, the image's device name and configPath.
        const QString profile = ProgramFolders::profileRoot() + "/ZEPHRA/Default configuration.json";
        model.deviceDataChange();

        QVERIFY(model.setCompositeKey(14, 30, 1, int(Qt::Key_A), 0x1E));
        QVERIFY(settled());
        QJsonObject entry = keyEntry(readJsonObject(profile), 14);
        // A combination is stored as funcIndex 32. Its value1 is a JSON string holding value1 1
        // and value2 4, the same numbers as the mask and the keycode in the Ctrl+A event.
        QCOMPARE(entry.value("funcIndex").toInt(), 32);
        const QJsonObject composite = QJsonDocument::fromJson(entry.value("value1").toString().toUtf8()).object();
        QCOMPARE(composite.value("value1").toInt(), 1);
        QCOMPARE(composite.value("value2").toInt(), 4);

        // A play-type "3" macro is stored as funcIndex 29, with the whole macro document as an
        // object in value1; its list holds 4 entries from 2 pairs.
        const QString macro = writeMacro("m.json", macroDocument(2, QStringLiteral("3")));
        model.setMacroFunc(22, {macro});
        QVERIFY(settled());
        entry = keyEntry(readJsonObject(profile), 22);
        QCOMPARE(entry.value("funcIndex").toInt(), 29);
        QCOMPARE(entry.value("value1").toObject().value("playType").toString(), QStringLiteral("3"));
        QCOMPARE(entry.value("value1").toObject().value("list").toArray().size(), 4);

        QVERIFY(model.setFunction(25, 9));
        QVERIFY(settled());
        entry = keyEntry(readJsonObject(profile), 25);
        QCOMPARE(entry.value("funcIndex").toInt(), 9);
        // A single function saves an empty value1 string.
        QCOMPARE(entry.value("value1").toString(), QString());
        const QString saved = QStringLiteral("0:Successfully reserved the current device configuration");
        // One "0:" success tip per successful save: three assignments give three tips.
        QCOMPARE(services->tips, (QStringList{saved, saved, saved}));

        // A failed write saves nothing.
        const QByteArray before = [&] { QFile f(profile); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        keyboard.keyboard()->failWritesAt(SimQuenby::kRegKeyTable + 4 * keyTablePosition(25));
        QVERIFY(model.setFunction(25, 10));
        QVERIFY(settled());
        QFile after(profile);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
        // Detaches the controller before it goes out of scope, since services outlives it until
        // cleanup.
        services->setConfigFileController(nullptr);
    }

    // --- refusals, the left-button check and a missing device ---------------------------------------------

    void refusalsQueueNothing()
    {
        // kHebden is the sniper family: functions 26 and 27 are refused on its keys 5 and 6.
        ScriptedKeyDevice* device = scripted(kHebden);
        KKeyModel model;
        QVERIFY(!model.setFunction(5, 26));
        QVERIFY(!model.setFunction(6, 27));
        // Mask 0 and key 0: there is nothing to write, so the request is refused.
        QVERIFY(!model.setCompositeKey(3, 30, 0, 0, 0)); // neither modifier nor key
        // A key pressed that has no usage: neither the modifier alone nor nothing is written for it.
        QVERIFY(!model.setCompositeKey(3, 30, 1, int(Qt::Key_VolumeUp), 0));
        QVERIFY(!model.setCompositeKey(3, 30, 0, int(Qt::Key_Menu), 0)); // a key of unknown place
        QVERIFY(!model.setCompositeKey(3, 30, 2, int(Qt::Key_Shift), 0)); // a Shift key of no known side
        QCOMPARE(services->tips, (QStringList{"1:DPI button cannot set sniper button function",
                                              "1:DPI button cannot set fire button function",
                                              "1:The key VolumeUp cannot be assigned", "1:The key Menu cannot be assigned",
                                              "1:The key Shift cannot be assigned"}));
        // No busy indicator started, so none of the six calls reached the request queue.
        QCOMPARE(services->loadingStarts, 0);
        // Gives any stray queued work a chance to run before checking that the device saw no call.
        QTest::qWait(20);
        QVERIFY(device->calls().isEmpty());
    }

    void leftButtonCheck()
    {
        ScriptedKeyDevice* device = scripted(kHarlo);
        KKeyModel model;
        // Left and Null on the left button are written without asking.
        QVERIFY(model.setFunction(0, 9));
        QVERIFY(settled());
        QCOMPARE(device->calls(), QStringList{"setKeyFunction(0,9)"});

        // From here checkLeftKey fails, so both the function and the combination stop after the
        // check with the left-button tip.
        device->fail({"checkLeftKey"});
        QVERIFY(model.setFunction(0, 10));
        QVERIFY(model.setCompositeKey(0, 30, 1, int(Qt::Key_A), 0x1E));
        QVERIFY(settled());
        // The first call is left over from the write above; each refused request adds only its
        // check.
        QCOMPARE(device->calls(), (QStringList{"setKeyFunction(0,9)", "checkLeftKey(0)", "checkLeftKey(0)"}));
        QCOMPARE(services->tips, (QStringList{kLeftKeyTip, kLeftKeyTip}));
    }

    // The swapped-modifier mice get Shift for Ctrl, with the mask and usage as the device stores them.
    void combinationReachesTheDevice()
    {
        ScriptedKeyDevice* device = scripted(kZennor);
        KKeyModel model;
        // On kZennor the requested Ctrl (mask 1) reaches the device as function 33 with mask 2,
        // followed by the keycode 4 and its text "A".
        QVERIFY(model.setCompositeKey(3, 30, 1, int(Qt::Key_A), 0x1E));
        QVERIFY(settled());
        QCOMPARE(device->calls(), (QStringList{"checkLeftKey(3)", "setKeyFunction(3,33,2,4,A)"}));
    }

    void goneDeviceEndsTheRequest()
    {
        KKeyModel model;
        // With no device the request is refused at once and no busy indicator stays open.
        QVERIFY(!model.setFunction(3, 10));
        QCOMPARE(services->open(), 0);

        ScriptedKeyDevice* device = scripted(kHarlo);
        // A device that is registered but marked removed: both requests start and then end without
        // touching it.
        device->setRemoved(true);
        model.setFunction(3, 10);
        model.setMacroFunc(3, {writeMacro("a.json", macroDocument(1))});
        QVERIFY(settled());
        // Three busy starts and three tips across the two requests; the last tip says the device
        // is not connected, and the device got no call.
        QCOMPARE(services->loadingStarts, 3);
        QCOMPARE(services->tips.size(), 3);
        QVERIFY(services->tips.at(2).startsWith("1:The device is not connected"));
        QVERIFY(device->calls().isEmpty());
    }

    // --- macros ---------------------------------------------------------------------------------------

    void macroReachesTheKeyboard()
    {
        QuenbyKeyboardFixture keyboard;
        QVERIFY(keyboard.openDevice());
        KKeyModel model;
        model.deviceDataChange();
        // Play type "2" must come back from the device as UntilPressedAgain.
        const QString path = writeMacro("m.json", macroDocument(2, QStringLiteral("2")));

        model.setMacroFunc(14, {path});
        QVERIFY(settled());
        const SimKeyFunction function = keyboard.keyboard()->keyFunctionOfKey(14);
        QCOMPARE(function.kind(), SimKeyFunction::Kind::Macro);
        // Decodes the slot's bytes as the keyboard stores them; error explains an invalid record.
        const SimMacroRecord record = keyboard.keyboard()->decodeMacro(function.macroSlot());
        QVERIFY2(record.valid, qPrintable(record.error));
        QCOMPARE(record.playType, int(SimMacroRecord::UntilPressedAgain));
        // A macro key shows type 29, and the macro map remembers the file's path for the key.
        QCOMPARE(model.getKeyList().first().value<KKeyModelItem*>()->getType(), 29);
        QCOMPARE(model.getKeyMacroMap().value(14), path);
        // ignoretype 0 follows from ignoreTime false in the document.
        QCOMPARE(services->events, QStringList{"device_macro/key:14/playtype:2_ignoretype:0"});
        QVERIFY(services->tips.isEmpty());
    }

    void macroFailuresOnTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("event");

        // The fault column picks how the test breaks the request. The tip and event columns are
        // empty where nothing of that kind is expected.
        QTest::newRow("-4 macro write") << 14 << "macro" << "" << "device_macro/set_macro/fail";
        QTest::newRow("-5 key write after the macro") << 14 << "key" << "" << "device_macro/set_keyfunc/fail";
        // Length refusals give only a tip, with no event and no warning, because nothing was sent.
        QTest::newRow("-7 too long") << 14 << "length"
                                     << "1:The length of the macro you set exceeds the maximum" << "";
        // Within the layout's length, beyond the keyboard's record: nothing was sent, the device is not blamed.
        QTest::newRow("-7 beyond the record") << 14 << "record"
                                              << "1:The length of the macro you set exceeds the maximum" << "";
        // Key 0 with no injected fault: the keyboard write fails at set_DefinedPressMacro.
        QTest::newRow("-8 left button") << 0 << "" << "" << "device_macro/set_DefinedPressMacro/fail";
    }

    void macroFailuresOnTheKeyboard()
    {
        QFETCH(int, key);
        QFETCH(QString, fault);
        QFETCH(QString, tip);
        QFETCH(QString, event);

        QuenbyKeyboardFixture keyboard;
        QVERIFY(keyboard.openDevice());
        KKeyModel model;
        model.deviceDataChange();
        const SimKeyFunction before = keyboard.keyboard()->keyFunctionOfKey(key);
        // Makes the keyboard fail its commands, so the macro upload itself fails.
        if (fault == "macro")
            keyboard.keyboard()->failCommands(1000);
        if (fault == "key")
            keyboard.keyboard()->failWritesAt(SimQuenby::kRegKeyTable + 4 * keyTablePosition(key));
        // A 4-entry macro exceeds a maximum length of 1, so it is refused before anything is sent.
        if (fault == "length")
            image->setMaxMacroLength(1);
        // The length of 256 admits the 200-entry tight macro, but its 600 bytes exceed the
        // 512-byte record.
        if (fault == "record")
            image->setMaxMacroLength(256);

        model.setMacroFunc(key, {writeMacro("m.json", fault == "record" ? tightMacroDocument(200) : macroDocument(2))});
        QVERIFY(settled());
        // Whatever failed, the key keeps its function and no macro or profile save is recorded. A
        // warning appears exactly when an event is expected.
        QCOMPARE(keyboard.keyboard()->keyFunctionOfKey(key), before);
        QCOMPARE(services->tips, tip.isEmpty() ? QStringList() : QStringList{tip});
        QCOMPARE(services->events, event.isEmpty() ? QStringList() : QStringList{event});
        QCOMPARE(services->warnings, event.isEmpty() ? QList<int>() : QList<int>{1});
        QVERIFY(model.getKeyMacroMap().isEmpty());
        QVERIFY(services->profileSaves.isEmpty());
    }

    // A macro refused for its length (the layout's, or the record's of the keyboard), tried on more keys than the
    // keyboard has macro slots, leaves every slot free: a short macro then still reaches the next key.
    void refusedMacrosLeaveTheSlotsFree_data()
    {
        QTest::addColumn<QJsonObject>("macro");
        QTest::addColumn<int>("maxLength");
        QTest::newRow("the layout's length") << macroDocument(2) << 1;
        QTest::newRow("the keyboard's record") << tightMacroDocument(200) << 256;
    }

    void refusedMacrosLeaveTheSlotsFree()
    {
        QFETCH(QJsonObject, macro);
        QFETCH(int, maxLength);
        QuenbyKeyboardFixture keyboard;
        QVERIFY(keyboard.openDevice());
        KKeyModel model;
        model.deviceDataChange();
        // While keys.size() <= kMacroSlots + 1 the loop keeps adding, so it gathers kMacroSlots +
        // 2 nonzero keys. After the last is held back, kMacroSlots + 1 keys remain, one more than
        // there are slots: with N slots, N + 1 refusals.
        QList<int> keys;
        for (int key : SimQuenby::kKeyAtPosition) {
            if (key > 0 && keys.size() <= Quenby8a::kMacroSlots + 1)
                keys << key;
        }
        const int last = keys.takeLast();
        image->setMaxMacroLength(maxLength);
        const QString tooLong = writeMacro("long.json", macro);
        // Each refusal must give exactly one tip; clearing the tips first keeps the counts per
        // key.
        for (int key : keys) {
            services->tips.clear();
            model.setMacroFunc(key, {tooLong});
            QVERIFY(settled());
            QCOMPARE(services->tips, QStringList{"1:The length of the macro you set exceeds the maximum"});
        }
        services->tips.clear();

        // Restores the layout's length so the short macro is admitted; reaching a slot proves no
        // refusal kept one.
        image->setMaxMacroLength(256);
        const QString path = writeMacro("m.json", macroDocument(2));
        model.setMacroFunc(last, {path});
        QVERIFY(settled());
        QVERIFY(services->tips.isEmpty());
        QCOMPARE(keyboard.keyboard()->keyFunctionOfKey(last).kind(), SimKeyFunction::Kind::Macro);
        QCOMPARE(model.getKeyMacroMap().value(last), path);
    }

    // The key plays a macro from its slot; a new macro goes into that slot, and the key's own write fails
    // afterwards: the key now plays the new macro, and the model says so too.
    void failedKeyWriteAfterARewrittenSlot()
    {
        QuenbyKeyboardFixture keyboard;
        QVERIFY(keyboard.openDevice());
        KKeyModel model;
        model.deviceDataChange();
        const QString first = writeMacro("first.json", macroDocument(1));
        const QString second = writeMacro("second.json", macroDocument(3));
        model.setMacroFunc(14, {first});
        QVERIFY(settled());
        // Records the slot and the event count of the first macro, to compare after the second one
        // is written into that slot.
        const int slot = keyboard.keyboard()->keyFunctionOfKey(14).macroSlot();
        const int firstEvents = keyboard.keyboard()->decodeMacro(slot).events.size();

        // Only the key's own write fails; the macro upload to the slot succeeds.
        keyboard.keyboard()->failWritesAt(SimQuenby::kRegKeyTable + 4 * keyTablePosition(14));
        model.setMacroFunc(14, {second});
        QVERIFY(settled());
        // The key still points at the same slot, which now holds the longer second macro (3 pairs
        // against 1). The model records the second path with type 29, and still raises the warning
        // and the fail event.
        QCOMPARE(keyboard.keyboard()->keyFunctionOfKey(14), SimKeyFunction::macro(slot));
        QVERIFY(keyboard.keyboard()->decodeMacro(slot).events.size() > firstEvents);
        QCOMPARE(model.getKeyMacroMap().value(14), second);
        QCOMPARE(model.getKeyList().first().value<KKeyModelItem*>()->getType(), 29);
        QCOMPARE(services->warnings, QList<int>{1});
        QCOMPARE(services->events.last(), QStringLiteral("device_macro/set_keyfunc/fail"));
    }

    void unusableMacroFilesAreRefusedBeforeAnything_data()
    {
        QTest::addColumn<QByteArray>("content"); // "-": no file
        // The sentinel "-" means no file is written and the path points at a missing file.
        QTest::newRow("missing") << QByteArray("-");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("no JSON") << QByteArray("{\"list\": [");
        QTest::newRow("an array") << QByteArray("[1, 2]");
        QTest::newRow("no events") << QByteArray(R"({"list": [], "playType": "1"})");
        QTest::newRow("events of the wrong type") << QByteArray(R"({"list": [1, 2], "playType": "1"})");
        QTest::newRow("unknown play type")
            << QByteArray(R"({"list": [{"type": 0, "value1": 4, "isUp": false}], "playType": "7"})");
    }

    void unusableMacroFilesAreRefusedBeforeAnything()
    {
        QFETCH(QByteArray, content);
        QuenbyKeyboardFixture keyboard;
        QVERIFY(keyboard.openDevice());
        KKeyModel model;
        model.deviceDataChange();
        // The missing case points at a name that is never written in the test folder.
        const QString path = content == "-" ? folder->filePath("none.json") : writeFile("bad.json", content);
        const QString good = writeMacro("good.json", macroDocument(1));

        model.setMacroFunc(14, {path});
        // One unusable file among several refuses the whole set, even with a usable file listed
        // first.
        model.setMacroFunc(0, {good, path});
        // Each refusal gives the empty-macro tip and opens no busy indicator, and the keyboard
        // receives no command.
        QCOMPARE(services->tips, (QStringList{kEmptyMacroTip, kEmptyMacroTip}));
        QCOMPARE(services->open(), 0);
        QTest::qWait(20);
        QVERIFY(keyboard.keyboard()->commands().isEmpty());
    }

    void macroRequestsOutsideTheRules()
    {
        ScriptedKeyDevice* device = scripted(kHebden);
        KKeyModel model;
        const QString path = writeMacro("m.json", macroDocument(1));
        const QString held = writeMacro("held.json", macroDocument(1, QStringLiteral("3")));

        // An empty file list does nothing, not even a busy start.
        model.setMacroFunc(3, {});
        QCOMPARE(services->loadingStarts, 0);
        // Four files on key 0 are refused before any busy start.
        model.setMacroFunc(0, {path, path, path, path});
        QCOMPARE(services->loadingStarts, 0);
        // A play-while-held macro is refused on button 5 of this family, with a tip and no device
        // call.
        model.setMacroFunc(5, {held}); // play while held on a DPI button of the sniper family
        QCOMPARE(services->tips.last(), QStringLiteral("1:This key cannot set a macro in play when pressed"));
        QCOMPARE(services->open(), 0);
        QTest::qWait(20);
        QVERIFY(device->calls().isEmpty());

        // Button 4 accepts the same macro; it reaches the device as setKeyFunction(4,29,1).
        model.setMacroFunc(4, {held}); // any other button takes it
        QVERIFY(settled());
        QVERIFY(device->calls().contains("setKeyFunction(4,29,1)"));
    }

    void macroCodesOnMice_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("event");
        // recorded means the key shows type 29, the macro map names the file and the profile is
        // saved.
        QTest::addColumn<bool>("recorded"); // the key shows the macro and the macro map names the file

        // The full call sequence of a successful macro on a mouse. The slot that checkMacroId
        // answers (4) reappears in setMacro(4,2) and setKeyFunction(3,29,4). Each failing row
        // expects a prefix of this list, cut where the failure stops the request.
        const QStringList all{"checkLeftKey(3)", "macroFilter(2)", "checkMacroId(3)", "setMacro(4,2)",
                              "setKeyFunction(3,29,4)", "getReportRate", "setReportRate(500)"};
        // On kVarlo a success also reads the report rate and writes 500 back.
        QTest::newRow("1 basic mouse refreshes its report rate")
            << int(kVarlo) << QStringList() << 4 << all << "" << "device_macro/key:3/playtype:1_ignoretype:0" << true;
        QTest::newRow("-1 left button") << int(kVarlo) << QStringList{"checkLeftKey"} << 4 << QStringList(all.mid(0, 1))
                                        << kLeftKeyTip << "" << false;
        QTest::newRow("-2 no slot") << int(kHarlo) << QStringList{"checkMacroId"} << 4 << QStringList(all.mid(0, 3))
                                    << "1:The macro setting has reached the upper limit. Please delete it before setting"
                                    << "" << false;
        // No call fails here, but a slot answer of 5 on kVarlo stops the request after
        // checkMacroId with the upper-limit tip.
        QTest::newRow("-2 basic mouse slot out of range")
            << int(kVarlo) << QStringList() << 5 << QStringList(all.mid(0, 3))
            << "1:The macro setting has reached the upper limit. Please delete it before setting" << "" << false;
        QTest::newRow("-3 empty macro") << int(kHarlo) << QStringList{"macroFilter"} << 4 << QStringList(all.mid(0, 2))
                                        << kEmptyMacroTip << "" << false;
        // The report-rate failure comes after the key already plays the macro, so the macro stays
        // recorded while the fail event and a warning are raised.
        QTest::newRow("-6 report rate after the key plays the macro")
            << int(kVarlo) << QStringList{"setReportRate"} << 4 << all << "" << "device_macro/set_reportrate/fail"
            << true;
    }

    void macroCodesOnMice()
    {
        QFETCH(int, pid);
        QFETCH(QStringList, failing);
        QFETCH(int, slot);
        QFETCH(QStringList, calls);
        QFETCH(QString, tip);
        QFETCH(QString, event);
        QFETCH(bool, recorded);

        ScriptedKeyDevice* device = scripted(pid);
        device->fail(failing);
        // Sets the slot number that the scripted checkMacroId answers.
        device->setMacroSlot(slot);
        KKeyModel model;
        // A minimal layout with key 3 only, so the list's first item is the key under test.
        model.slot_uiModelChange(QJsonObject{{"key", QJsonObject{{"keyBtn", QJsonArray{QJsonObject{{"key", 3}}}}}}});
        const QString path = writeMacro("m.json", macroDocument(1));

        model.setMacroFunc(3, {path});
        QVERIFY(settled());
        QCOMPARE(device->calls(), calls);
        QCOMPARE(services->tips, tip.isEmpty() ? QStringList() : QStringList{tip});
        QCOMPARE(services->events, event.isEmpty() ? QStringList() : QStringList{event});
        // A warning is expected exactly for events ending in "fail".
        QCOMPARE(services->warnings, event.endsWith("fail") ? QList<int>{1} : QList<int>());
        QCOMPARE(model.getKeyList().first().value<KKeyModelItem*>()->getType(), recorded ? 29 : 0);
        QCOMPARE(model.getKeyMacroMap().value(3), recorded ? path : QString());
        QCOMPARE(services->profileSaves, recorded ? QStringList{"1:3"} : QStringList());
    }

    void pressMacros_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("files");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("writes"); // the calls after the left-button check and function
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("defined");
        QTest::addColumn<QString>("tip");

        // kHarlo filters and writes each file to slots 1000, 1001 and 1002, then writes the count
        // once at the end.
        QTest::newRow("three files") << int(kHarlo) << 3 << QStringList()
                                     << QStringList{"macroFilter(2)", "setMacro(1000,2)", "macroFilter(2)",
                                                    "setMacro(1001,2)", "macroFilter(2)", "setMacro(1002,2)",
                                                    "setDefinedPressMacro(3)"}
                                     << "device_multimacro/set_multi/definedMacro:3" << 3 << "";
        // kHebden starts at slot 1001 and writes the running count after each macro, so two files
        // give counts 1 and 2.
        QTest::newRow("sniper family counts after each")
            << int(kHebden) << 2 << QStringList()
            << QStringList{"macroFilter(2)", "setMacro(1001,2)", "setDefinedPressMacro(1)", "macroFilter(2)",
                           "setMacro(1002,2)", "setDefinedPressMacro(2)"}
            << "device_multimacro/set_multi/definedMacro:2" << 2 << "";
        QTest::newRow("-3 a macro write") << int(kHarlo) << 2 << QStringList{"setMacro"}
                                          << QStringList{"macroFilter(2)", "setMacro(1000,2)"}
                                          << "device_multimacro/set_multi/fail" << 0 << "";
        // The count write fails after both macros were written, and the model's defined index
        // still reads 2.
        QTest::newRow("-4 the count") << int(kHarlo) << 2 << QStringList{"setDefinedPressMacro"}
                                      << QStringList{"macroFilter(2)", "setMacro(1000,2)", "macroFilter(2)",
                                                     "setMacro(1001,2)", "setDefinedPressMacro(2)"}
                                      << "device_multimacro/set_defined/fail" << 2 << "";
        // The device refuses a macro's events: the user learns why, besides the failed write.
        QTest::newRow("-5 an empty macro") << int(kHarlo) << 2 << QStringList{"macroFilter"}
                                           << QStringList{"macroFilter(2)"} << "device_multimacro/set_multi/fail" << 0
                                           << kEmptyMacroTip;
    }

    void pressMacros()
    {
        QFETCH(int, pid);
        QFETCH(int, files);
        QFETCH(QStringList, failing);
        QFETCH(QStringList, writes);
        QFETCH(QString, event);
        QFETCH(int, defined);
        QFETCH(QString, tip);

        ScriptedKeyDevice* device = scripted(pid);
        device->fail(failing);
        KKeyModel model;
        // Key 0 is the only key, so the list's first item is the key under test.
        model.slot_uiModelChange(QJsonObject{{"key", QJsonObject{{"keyBtn", QJsonArray{QJsonObject{{"key", 0}}}}}}});
        QVector<QString> paths;
        for (int i = 0; i < files; ++i)
            paths << writeMacro(QStringLiteral("m%1.json").arg(i), macroDocument(1));

        model.setMacroFunc(0, paths);
        QVERIFY(settled());
        // Every case begins with the left-button check and function 9 on key 0 before any macro
        // write.
        QCOMPARE(device->calls(), QStringList({"checkLeftKey(0)", "setKeyFunction(0,9)"}) + writes);
        QCOMPARE(services->events, QStringList{event});
        QCOMPARE(services->tips, tip.isEmpty() ? QStringList() : QStringList{tip});
        QCOMPARE(model.getDefinedMacroIndex(), defined);
        // Type 29 and a profile save follow only when no call fails.
        QCOMPARE(model.getKeyList().first().value<KKeyModelItem*>()->getType(), failing.isEmpty() ? 29 : 0);
        QCOMPARE(services->profileSaves, failing.isEmpty() ? QStringList{"1:0"} : QStringList());
    }

    // --- offered functions -------------------------------------------------------------------------------

    void offeredFunctions()
    {
        KKeyModel model;
        QSignalSpy changed(&model, &KKeyModel::functionsMapChanged);
        // With no device, addFunc emits nothing, and deviceDataChange leaves the key list empty.
        model.addFunc(); // no device: outside the families that add anything
        model.deviceDataChange();
        QCOMPARE(changed.count(), 0);
        QVERIFY(model.getKeyList().isEmpty());

        ScriptedKeyDevice* sniper = scripted(kHebden);
        *sniper->getLayout() = QJsonObject{{"baseFunctions", QJsonArray{QJsonObject{{"index", 28}, {"name", "Find"}}}}};
        // The signal count climbs once per call: addFunc() 1, addFunc(-1, true) 2, addFunc(28) 3,
        // deleteFunc(-1, true) 4, deleteFunc(28) 5. addFunc() with its defaults announces a change
        // but adds nothing.
        model.addFunc();
        QCOMPARE(changed.count(), 1);
        QVERIFY(model.getFunctionsMap().isEmpty());
        // On the sniper family the flagged call offers functions 26 and 27.
        model.addFunc(-1, true);
        QCOMPARE(model.getFunctionsMap().keys(), (QStringList{"26", "27"}));
        model.addFunc(28);
        QCOMPARE(model.getFunctionsMap().value("28").toString(), QStringLiteral("Find"));
        model.deleteFunc(-1, true);
        model.deleteFunc(28);
        QVERIFY(model.getFunctionsMap().isEmpty());
        QCOMPARE(changed.count(), 5);

        // The DPI-function pair offers the DPI functions instead; other mice add nothing.
        scripted(kOrlan);
        model.addFunc(-1, true);
        QCOMPARE(model.getFunctionsMap().keys(), (QStringList{"36", "39", "40"}));
        model.deleteFunc(-1, true);
        QVERIFY(model.getFunctionsMap().isEmpty());
        scripted(kSelwin);
        model.addFunc(-1, true);
        QVERIFY(model.getFunctionsMap().isEmpty());
    }

    // The DPI page shown while the device's functions are read again (a reconnect, another mouse chosen): its
    // functions stay offered until the page goes.
    void dpiPageFunctionsOutliveARead_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<QStringList>("added");
        QTest::newRow("sniper and fire") << int(kHebden) << QStringList{"26", "27"};
        QTest::newRow("DPI steps") << int(kOrlan) << QStringList{"36", "39", "40"};
    }

    void dpiPageFunctionsOutliveARead()
    {
        QFETCH(int, pid);
        QFETCH(QStringList, added);
        KKeyModel model;
        // The cast to quint16 matches the product-id type passed on to scripted().
        ScriptedKeyDevice* device = scripted(quint16(pid));
        const QJsonObject layout{{"baseFunctions", QJsonArray{QJsonObject{{"index", 28}, {"name", "Find"}}}}};
        *device->getLayout() = layout;
        // Sorted because the functions map is a QVariantMap, whose keys come back in string order:
        // "28", "36", "39", "40".
        QStringList offered = QStringList{"28"} + added;
        offered.sort();
        // Added before the read: the following deviceDataChange and layout change must keep the
        // DPI functions.
        model.addFunc(-1, true);
        model.deviceDataChange();
        QCOMPARE(model.getFunctionsMap().keys(), offered);
        model.slot_uiModelChange(layout);
        QCOMPARE(model.getFunctionsMap().keys(), offered);
        model.deleteFunc(-1, true);
        // Once the page's functions are deleted, a new layout offers only its own function 28.
        model.slot_uiModelChange(layout);
        QCOMPARE(model.getFunctionsMap().keys(), QStringList{"28"});
    }

    // --- the key list model ------------------------------------------------------------------------------

    void keyListModelRowsAndRoles()
    {
        KKeyModel keys;
        // A key model with one key and one function, enough to fill every role.
        keys.slot_uiModelChange(QJsonObject{{"baseFunctions", QJsonArray{QJsonObject{{"index", 9}, {"name", "Left"}}}},
                                            {"key", QJsonObject{{"keyBtn", QJsonArray{QJsonObject{{"key", 14}}}}}}});
        FKeyLightModel light;
        light.setCurrentColor(QStringLiteral("FF8000"));

        HKeyModel list;
        // With no pointers set there are no rows, and data for a missing row is invalid.
        QCOMPARE(list.rowCount(), 0);
        QVERIFY(!list.data(list.index(0), HKeyModel::KeyListRole).isValid());

        // Role 0 is the key list, 1 the functions map and 2 the 128 original functions; roles 3
        // and 6 stay invalid without a light model.
        list.setPointers(&keys, nullptr);
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.data(list.index(0), 0).toList(), keys.getKeyList());
        QCOMPARE(list.data(list.index(0), 1).toMap(), keys.getFunctionsMap());
        QCOMPARE(list.data(list.index(0), 2).toMap().size(), 128);
        QVERIFY(!list.data(list.index(0), 3).isValid());
        QVERIFY(!list.data(list.index(0), 6).isValid());

        list.setPointers(&keys, &light);
        // Passing nullptr keeps the light model set before, and this second call adds a second
        // row.
        list.setPointers(&keys, nullptr); // keeps the light model set before
        QCOMPARE(list.rowCount(), 2);
        // The list is flat: a row has no child rows.
        QCOMPARE(list.rowCount(list.index(0)), 0);
        // Both rows answer every role from 0 to 6 identically.
        for (int role = 0; role <= 6; ++role)
            QCOMPARE(list.data(list.index(1), role), list.data(list.index(0), role));
        QCOMPARE(list.data(list.index(0), 4).toInt(), 10);
        QCOMPARE(list.data(list.index(0), 5).toInt(), 0);
        QCOMPARE(list.data(list.index(0), 6).toString(), QStringLiteral("FF8000"));
        // Role 7 lies beyond the roles, and an invalid index answers nothing.
        QVERIFY(!list.data(list.index(0), 7).isValid());
        QVERIFY(!list.data(QModelIndex(), 0).isValid());
        QCOMPARE(list.roleNames().value(0), QByteArray("keyList"));
        QCOMPARE(list.roleNames().value(6), QByteArray("keyLightCurrentColor"));
    }
};

// Creates the application object the tests need for event processing, as in qWaitFor and deferred
// deletion.
QTEST_MAIN(TestKeyModel)
#include "tst_keymodel.moc"
