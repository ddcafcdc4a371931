/*
 * Tests KImageModel, which reads the current device's layout document into the properties the
 * device pages draw with, against layout documents of each kind and against the simulated
 * keyboard. A CoreTestDevice carrying a chosen JSON layout is created through a factory installed
 * on HDeviceManager under kTestPid. The load helper then triggers deviceDataChange, waits until
 * HWork has no pending jobs and processes events, so that queued results have reached the model
 * before anything is compared. RecordingServices is created fresh for each test and lets tests set
 * the scale and read the tips shown. Cleanup unplugs the device, waits until every CoreTestDevice
 * is destroyed and clears the factory, so no device leaks into the next test. PropertySpies
 * records which NOTIFY signals fired, so a test can check that a load announces exactly the
 * properties it set.
 */
#include "CoreTestDevice.h"
#include "QuenbyKeyboardFixture.h"
#include "RecordingServices.h"

#include "devices/LayoutDocument.h"
#include "devices/keyboard/FDeviceQuenby_8a.h"
#include "hid/HDeviceManager.h"
#include "hid/HWork.h"
#include "models/device/KImageModel.h"
#include "platform/sys/PlatformTime.h"
#include "TestWait.h"

#include <QJsonArray>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The keyboard's layout document as shipped in the resources, used both for the simulated-device
// cases and for the direct document checks.
const QString kKeyboardLayout = QStringLiteral(":/common/newUI/Quenby_8a/Quenby_8ALayout.json");
// The product id under which the factory-made test device is registered and later removed.
constexpr int kTestPid = 0x6D10;

// "keyboard" reads the shipped resource and any other name reads a fixture file from the source
// tree; a file that does not parse comes back as an empty object.
QJsonObject fixture(const QString& name)
{
    if (name == QLatin1String("keyboard"))
        return LayoutDocument::read(kKeyboardLayout);
    return LayoutDocument::read(QStringLiteral(CORVANE_SOURCE_DIR "/tests/models/device/fixtures/") + name);
}

// Every NOTIFY signal of the model, by property name, recorded.
class PropertySpies
{
public:
    // Starting at propertyOffset takes only the properties declared by the object's own class,
    // leaving out inherited ones such as QObject's objectName.
    explicit PropertySpies(QObject* object)
    {
        const QMetaObject* meta = object->metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            m_spies.emplace_back(property.name(), std::make_unique<QSignalSpy>(object, property.notifySignal()));
        }
    }
    // Sorted so that comparisons do not depend on the order in which the properties are declared.
    QStringList emitted() const
    {
        QStringList names;
        for (const auto& [name, spy] : m_spies) {
            if (spy->count() > 0)
                names << name;
        }
        names.sort();
        return names;
    }

private:
    // QSignalSpy is a QObject and cannot be copied or moved, so each spy is held through a
    // unique_ptr next to its property name.
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> m_spies;
};

} // namespace

// The device view model against layout documents of each kind, and against the simulated keyboard.
class TestImageModel : public QObject
{
    Q_OBJECT

private:
    // Created in init and deleted in cleanup, so each test starts with a fresh scale and an empty
    // tip record.
    RecordingServices* m_services = nullptr;

    // The factory makes createDevice build a CoreTestDevice; the layout is set after creation but
    // before any load. Returns nullptr when creation fails, and callers wrap the call in QVERIFY.
    CoreTestDevice* plugTestDevice(const QJsonObject& layout)
    {
        HDeviceManager::instance()->setFactory([](int pid) { return new CoreTestDevice(pid); });
        if (!HDeviceManager::instance()->createDevice(kTestPid))
            return nullptr;
        auto* device = qobject_cast<CoreTestDevice*>(HDeviceManager::instance()->getDevice(kTestPid));
        device->setLayout(layout);
        return device;
    }

    // Reads the current device's layout into the model and waits until the result is in.
    static void load(KImageModel& model)
    {
        model.deviceDataChange();
        // Reading the document runs as HWork jobs, so the count must reach 0 before the result can
        // exist.
        WAIT_COMPARE(HWork::pendingCount(), 0);
        // The results reach the model through queued calls, which only run while events are
        // processed.
        QCoreApplication::processEvents();
    }

    static void unplugAll()
    {
        HDeviceManager* registry = HDeviceManager::instance();
        if (KBaseDevice* device = registry->getDevice(kTestPid)) {
            // The device is marked removed before it is taken out of the registry, so work still
            // in flight sees it as gone.
            device->setRemoved(true);
            registry->removeDevice(kTestPid);
        }
        // Devices are destroyed asynchronously, so this waits until none is alive before the
        // factory is cleared for the next test.
        WAIT_COMPARE(CoreTestDevice::liveCount(), 0);
        registry->setFactory({});
    }

private slots:
    void init() { m_services = new RecordingServices; }
    void cleanup()
    {
        unplugAll();
        delete m_services;
        m_services = nullptr;
    }

    void emptyBeforeAnyLayout()
    {
        KImageModel model;
        QCOMPARE(model.deviceName(), QString());
        QCOMPARE(model.deviceVersion(), QString());
        QCOMPARE(model.deviceType(), 0);
        QVERIFY(model.keyXMap().isEmpty());
        QVERIFY(!model.isWireLess());
        // No current device: nothing is read and nothing changes.
        PropertySpies spies(&model);
        load(model);
        QCOMPARE(spies.emitted(), QStringList());
    }

    // Columns give the expected value of each property after loading the named document; keys is
    // used for the sizes of both keyXMap and keyNameMap, and lights for the size of lightImgMap.
    void propertiesFromLayout_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("oled");
        QTest::addColumn<QString>("oledImg");
        QTest::addColumn<bool>("wireless");
        QTest::addColumn<int>("leftKeyMacro");
        QTest::addColumn<bool>("light");
        QTest::addColumn<bool>("currentDpi");
        QTest::addColumn<int>("maxMacro");
        QTest::addColumn<bool>("wheel");
        QTest::addColumn<bool>("shortCut");
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("lights");
        QTest::addColumn<QString>("mouseImage");
        QTest::addColumn<QString>("keyboardImage");

        // The keyboard has 84 keys and one light picture, and it has a keyboard picture but no
        // mouse picture; the mouse rows are the other way round.
        QTest::newRow("keyboard") << "keyboard" << "ZEPHRA" << 2 << false << "" << false << 0 << true << false
                                  << 256 << false << false << 84 << 1 << ""
                                  << "qrc:/common/newUI/Quenby_8a/ms_logo_1.png";
        QTest::newRow("mouse, one light zone")
            << "mouse-one-zone.json" << "TESTMOUSE" << 1 << true << "qrc:/common/TestMouse/oled.png" << true << 3
            << true << true << 400 << false << true << 3 << 1 << "qrc:/common/TestMouse/mouse.png" << "";
        // No OLED: its picture is not read even though the document names one.
        QTest::newRow("mouse, two light zones")
            << "mouse-two-zones.json" << "TESTMOUSE2" << 1 << false << "" << false << 4 << true << false << 196
            << true << false << 2 << 2 << "qrc:/common/TestMouse2/mouse.png" << "";
        // A document that leaves out the optional members must load with false, 0 and empty
        // defaults rather than fail.
        QTest::newRow("optional members missing") << "sparse.json" << "SPARSE" << 1 << false << "" << false << 0
                                                  << false << false << 0 << false << false << 0 << 0 << "" << "";
    }

    void propertiesFromLayout()
    {
        QFETCH(QString, file);
        const QJsonObject layout = fixture(file);
        QVERIFY(!layout.isEmpty());
        QVERIFY(plugTestDevice(layout));
        KImageModel model;
        load(model);

        // QTEST compares against the named column of the current data row.
        QTEST(model.deviceName(), "name");
        QTEST(model.deviceType(), "type");
        QTEST(model.hasOLED(), "oled");
        QTEST(model.oledImg(), "oledImg");
        QTEST(model.isWireLess(), "wireless");
        QTEST(model.leftKeyMacro(), "leftKeyMacro");
        QTEST(model.hasLight(), "light");
        QTEST(model.hasCurrentDpi(), "currentDpi");
        QTEST(model.maxMacroLength(), "maxMacro");
        QTEST(model.hasWheel(), "wheel");
        QTEST(model.hasShortCut(), "shortCut");
        QTEST(model.keyXMap().size(), "keys");
        QTEST(model.keyNameMap().size(), "keys");
        QTEST(model.lightImgMap().size(), "lights");
        QTEST(model.keyBaseImg(), "mouseImage");
        QTEST(model.keyboardKeyBaseImg(), "keyboardImage");
        // Every document here gives version "1" when no firmware read has happened.
        QCOMPARE(model.deviceVersion(), QStringLiteral("1"));
    }

    // The keyboard's document as the live keyboard hands it out: the values the pages draw it with.
    void keyboardPictureFromTheSimulatedKeyboard()
    {
        QuenbyKeyboardFixture keyboard;
        // The two bytes 0x10 and 0x40 are expected to come back later as the version "1040", each
        // byte's hex digits in turn.
        keyboard.keyboard()->setFirmwareVersion(0x10, 0x40);
        QVERIFY(keyboard.openDevice());
        KImageModel model;
        PropertySpies spies(&model);
        // The spies are created before the load, so every property the keyboard branch sets can be
        // checked as announced.
        load(model);

        QCOMPARE(model.deviceName(), QStringLiteral("ZEPHRA"));
        // Every per-key map, for keys and for key lights, holds one entry per key of the document:
        // 84.
        for (const QVariantMap& map : {model.keyImgMap(), model.keyXMap(), model.keyYMap(), model.keyLeftMap(),
                                       model.keyNameMap(), model.keyWidthMap(), model.keyHeightMap(),
                                       model.lightKeyXMap(), model.lightKeyYMap(), model.lightKeyWidthMap(),
                                       model.lightKeyHeightMap()})
            QCOMPARE(map.size(), 84);
        QCOMPARE(model.lightImgMap().keys(), QStringList{QStringLiteral("0")});
        QCOMPARE(model.lightImgMap().value("0").toString(),
                 QStringLiteral("qrc:/common/newUI/Quenby_8a/ms_light_logo_1.png"));
        QCOMPARE(model.lightLeftMap().value("0").toBool(), true);
        // These are the scale 1.0 values; the same numbers head the middle column of the scale
        // table below.
        QCOMPARE(QList<int>({model.lightImgX(), model.lightImgY(), model.lightImgWidth(), model.lightImgHeight()}),
                 QList<int>({218, 116, 669, 261}));
        QCOMPARE(QList<int>({model.keyImgX(), model.keyImgY(), model.keyImgWidth(), model.keyImgHeight()}),
                 QList<int>({120, 211, 864, 337}));
        QCOMPARE(model.keyNumber(), 84);
        QCOMPARE(model.lightSpeedBaseImg(), QStringLiteral("qrc:/common/newUI/Quenby_8a/lightSpeed_background.png"));
        QCOMPARE(model.lightBrightnessBaseImg(),
                 QStringLiteral("qrc:/common/newUI/Quenby_8a/lightBrightness_background.png"));
        // Every keyboard key is drawn on the same side; keyboard keys have no pictures of their own.
        QCOMPARE(model.keyLeftMap().value("14").toBool(), true);
        QCOMPARE(model.keyImgMap().value("14").toString(), QString());
        QCOMPARE(model.keyNameMap().value("14").toString(), QStringLiteral("Esc Key"));
        // The quote key's name keeps its single quote.
        QVERIFY(model.keyNameMap().value("105").toString().startsWith(QLatin1Char('\'')));
        // A keyboard has no mouse picture and no mouse light-effect geometry.
        QCOMPARE(model.keyBaseImg(), QString());
        QVERIFY(model.lightEffectWidthMap().isEmpty());
        // Everything the keyboard branch sets is announced; nothing of the mouse branch is.
        const QStringList silent = {"keyBaseImg", "lightEffectHeightMap", "lightEffectWidthMap", "oledImg"};
        QStringList all;
        for (int i = model.metaObject()->propertyOffset(); i < model.metaObject()->propertyCount(); ++i)
            all << model.metaObject()->property(i).name();
        for (const QString& name : silent)
            all.removeOne(name);
        all.sort();
        QCOMPARE(spies.emitted(), all);
        // The pages are rebuilt after the device has had its settling pause.
        QVERIFY(Platform::recordedSleeps().contains(100));

        // ignoreMessage both silences this debug line and fails the test if it never appears, so
        // the read must log the version.
        QTest::ignoreMessage(QtDebugMsg, "Device FwVersion: 1040");
        QSignalSpy version(&model, &KImageModel::versionChanged);
        model.readDeviceVersion();
        WAIT_COMPARE(version.count(), 1);
        QCOMPARE(model.deviceVersion(), QStringLiteral("1040"));
    }

    // The keyboard's document carries every value the program relies on.
    void keyboardDocumentHoldsItsValues()
    {
        // Checks the shipped document itself, without a device or a model, so that a change to the
        // resource shows up here first.
        const QJsonObject layout = fixture(QStringLiteral("keyboard"));
        const QVariantMap top = layout.toVariantMap();
        const QVariantMap flags{{"deviceName", "ZEPHRA"}, {"deviceType", 2}, {"hasOled", false},
                                {"isWireLess", false}, {"leftKeyMacro", 0}, {"hasPowerSaving", false},
                                {"hasRGB", false}, {"hasReport", false}, {"hasOperatingMode", false},
                                {"hasLight", true}, {"hasCurrentDpi", false}, {"hasShortCut", false},
                                {"MaxMacroLenth", 256}, {"win7Update", true}};
        for (auto it = flags.cbegin(); it != flags.cend(); ++it)
            QCOMPARE(top.value(it.key()), it.value());
        // These members must be absent, so the model falls back to its defaults for them.
        for (const char* absent : {"dpi", "report", "hasWheel"})
            QVERIFY2(!layout.contains(QLatin1String(absent)), absent);

        QStringList functions;
        for (const QJsonValue& entry : layout.value("baseFunctions").toArray())
            functions << QStringLiteral("%1 %2").arg(entry["index"].toInt()).arg(entry["name"].toString());
        // The order of the list is checked, and the indexes are not in ascending order (28 comes
        // between 8 and 9).
        QCOMPARE(functions, QStringList({"1 Close window", "2 Lock the computer", "3 Running", "4 Show desktop",
                                         "7 Zoom in", "8 Zoom out", "28 Find", "9 Left", "11 Right", "10 Middle",
                                         "18 Player", "23 Volume down", "24 Volume up", "25 Mute"}));

        const QJsonObject light = layout.value("light").toObject();
        // The ranges the light sliders are expected to use, compared as QVariants so that their
        // type counts too.
        const QVariantMap ranges{{"number", 1},      {"brightnessMin", 0}, {"brightnessMax", 3},
                                 {"speedMin", 0},    {"speedMax", 4},      {"keyLightMin", 0},
                                 {"keyLightMax", 10}};
        for (auto it = ranges.cbegin(); it != ranges.cend(); ++it)
            QCOMPARE(light.value(it.key()).toVariant(), it.value());
        QStringList modes;
        for (const QJsonValue& mode : light.value("lightMode").toArray()) {
            QVERIFY(mode["hasbrightness"].toBool());
            QVERIFY(mode.toObject().contains("x") && mode.toObject().contains("y"));
            // A mode without speed is labelled "(fixed)", so the expected list also records which
            // modes have speed.
            modes << QStringLiteral("%1 %2%3").arg(mode["index"].toInt()).arg(mode["text"].toString(),
                                                                            mode["hasSpeed"].toBool() ? "" : " (fixed)");
        }
        QCOMPARE(modes, QStringList({"1 The light is always on (fixed)", "2 Single light mode", "3 Breathing mode",
                                     "4 Star dot mode", "5 Curve mode", "6 Ripple mode (fixed)",
                                     "7 Custom mode (fixed)"}));

        const QJsonArray keys = layout.value("key").toObject().value("keyBtn").toArray();
        const QJsonArray keyLights = light.value("keyLightBtn").toArray();
        QCOMPARE(keys.size(), 84);
        QCOMPARE(keyLights.size(), 84);
        QList<int> ids;
        QStringList extended;
        // Keys and key lights are paired by their position in the two arrays, which is why the
        // same order is required.
        for (int i = 0; i < keys.size(); ++i) {
            const QJsonObject key = keys.at(i).toObject();
            const QJsonObject keyLight = keyLights.at(i).toObject();
            ids << key["key"].toInt();
            // The same keys in the same order, each light inside its key.
            QCOMPARE(keyLight["key"].toInt(), key["key"].toInt());
            QVERIFY(keyLight["width"].toInt() < key["width"].toInt());
            QVERIFY(keyLight["height"].toInt() < key["height"].toInt());
            for (const char* member : {"vkCode", "scanCode", "defaultFunc"})
                QVERIFY2(key.contains(QLatin1String(member)), member);
            if (key["extended"].toBool())
                extended << key["name"].toString();
        }
        QList<int> expected;
        // Each pair is an inclusive run of key ids: {14, 19} gives 14 to 19, six ids. The nineteen
        // runs add up to the 84 keys.
        for (const QPair<int, int>& run : QList<QPair<int, int>>{
                 {14, 19}, {22, 25}, {27, 27}, {30, 35}, {38, 42}, {46, 50}, {54, 59}, {62, 66}, {70, 74},
                 {78, 82}, {86, 91}, {94, 98}, {101, 106}, {110, 112}, {115, 115}, {118, 123}, {128, 131},
                 {134, 137}, {139, 139}}) {
            for (int id = run.first; id <= run.second; ++id)
                expected << id;
        }
        QCOMPARE(ids, expected);
        extended.sort();
        QCOMPARE(extended, QStringList({"Alt_R Key", "Ctrl_R Key", "Delete Key", "Down Key", "End Key", "Home Key",
                                        "Left Key", "Pgdn Key", "Pgup Key", "PrtSc Key", "Right Key", "Shift_R Key",
                                        "Up Key", "Win_L Key"}));
    }

    // Each case gives a property's value at scales 0.7, 1.0 and 1.5, and one data row is made per
    // scale. The expected values are the scale 1.0 value times the scale with the fraction
    // dropped: keyImgHeight 337 gives 235 at 0.7 (235.9) and 505 at 1.5 (505.5).
    void geometryFollowsTheScale_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<float>("scale");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("expected");

        const struct {
            const char* file;
            const char* property;
            const char* id;
            int atScale[3]; // 0.7, 1.0, 1.5
        } cases[] = {
            {"keyboard", "keyImgX", "", {84, 120, 180}},
            {"keyboard", "keyImgHeight", "", {235, 337, 505}},
            {"keyboard", "lightImgWidth", "", {468, 669, 1003}},
            {"keyboard", "keyXMap", "14", {1, 2, 3}},
            {"keyboard", "keyHeightMap", "14", {36, 52, 78}},
            {"keyboard", "lightKeyWidthMap", "14", {26, 38, 57}},
            {"mouse-one-zone.json", "keyXMap", "0", {12, 18, 27}},
            {"mouse-one-zone.json", "keyYMap", "2", {4, 7, 10}},
            {"mouse-one-zone.json", "keyImgWidth", "", {210, 300, 450}},
            {"mouse-one-zone.json", "lightKeyXMap", "0", {28, 40, 60}},
            {"mouse-two-zones.json", "lightEffectWidthMap", "1", {7, 10, 15}},
            {"mouse-two-zones.json", "lightKeyYMap", "1", {10, 15, 22}},
        };
        const float scales[] = {0.7f, 1.0f, 1.5f};
        for (const auto& c : cases) {
            for (int i = 0; i < 3; ++i) {
                // Row names read like "keyboard keyXMap[14] x0.7", so a failure names the file,
                // the property, the key and the scale.
                QTest::addRow("%s %s[%s] x%.1f", c.file, c.property, c.id, double(scales[i]))
                    << QString::fromLatin1(c.file) << scales[i] << QString::fromLatin1(c.property)
                    << QString::fromLatin1(c.id) << c.atScale[i];
            }
        }
    }

    void geometryFollowsTheScale()
    {
        QFETCH(QString, file);
        QFETCH(float, scale);
        QFETCH(QString, property);
        QFETCH(QString, id);
        QVERIFY(plugTestDevice(fixture(file)));
        // The scale is set before the model exists and loads, so the load reads it.
        m_services->setScale(scale);
        KImageModel model;
        load(model);
        // The property is read by name through the meta-object; an empty id means a plain integer
        // property, otherwise the entry for that id in a map property.
        const QVariant value = model.property(property.toLatin1().constData());
        QTEST(id.isEmpty() ? value.toInt() : value.toMap().value(id).toInt(), "expected");
    }

    // A document that does not parse reaches the model as an empty one: the previous device's state stays.
    void malformedDocumentChangesNothing()
    {
        // The parse failure must be logged; the regular expression matches the message wherever it
        // appears in the text.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("layout document does not parse"));
        QVERIFY(fixture(QStringLiteral("malformed.json")).isEmpty());

        CoreTestDevice* device = plugTestDevice(fixture(QStringLiteral("mouse-one-zone.json")));
        KImageModel model;
        load(model);
        PropertySpies spies(&model);
        // An empty object stands for a document that did not parse; loading it must neither
        // announce anything nor clear the mouse already shown.
        device->setLayout(QJsonObject());
        load(model);
        QCOMPARE(spies.emitted(), QStringList());
        QCOMPARE(model.deviceName(), QStringLiteral("TESTMOUSE"));
        QCOMPARE(model.keyXMap().size(), 3);
    }

    // What a page reads of the maps, key by key: the values of the document, one and the same object at every read
    // until the map changes (a page of a hundred keys read every map anew once per key), and the new values once
    // it has changed.
    void documentsReadEachMapAsOneObject()
    {
        CoreTestDevice* device = plugTestDevice(fixture(QStringLiteral("mouse-one-zone.json")));
        KImageModel model;
        load(model);
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("g_image"), &model);
        QQmlComponent reader(&engine);
        // In JavaScript, === on two objects is true only if both are the same object, so "same"
        // shows whether the model hands out one map object for repeated reads of keyXMap.
        reader.setData("import QtQml 2.12\n"
                       "QtObject {\n"
                       "  function read() {\n"
                       "    var first = g_image.keyXMap\n"
                       "    return { x: g_image.keyXMap[\"0\"], y: g_image.keyYMap[\"2\"], same: first === g_image.keyXMap,\n"
                       "             keys: Object.keys(first).length }\n"
                       "  }\n"
                       "}",
                       QUrl());
        std::unique_ptr<QObject> object(reader.create());
        QVERIFY2(object, qPrintable(reader.errorString()));
        const auto read = [&object] {
            QVariant answer;
            // read() returns a JavaScript object, which arrives as a QVariant and is turned into a
            // QVariantMap.
            QMetaObject::invokeMethod(object.get(), "read", Q_RETURN_ARG(QVariant, answer));
            return answer.toMap();
        };
        QVariantMap seen = read();
        QCOMPARE(seen.value("x").toInt(), model.keyXMap().value("0").toInt());
        QCOMPARE(seen.value("y").toInt(), model.keyYMap().value("2").toInt());
        QCOMPARE(seen.value("keys").toInt(), 3);
        QVERIFY(seen.value("same").toBool());

        // A document of another layout: its first key lies elsewhere.
        QJsonObject moved = fixture(QStringLiteral("mouse-one-zone.json"));
        QJsonObject key = moved.value("key").toObject();
        QJsonArray buttons = key.value("keyBtn").toArray();
        QJsonObject first = buttons.at(0).toObject();
        first.insert("x", first.value("x").toInt() + 100);
        buttons.replace(0, first);
        key.insert("keyBtn", buttons);
        moved.insert("key", key);
        device->setLayout(moved);
        load(model);
        seen = read();
        QCOMPARE(seen.value("x").toInt(), model.keyXMap().value("0").toInt());
        QVERIFY(seen.value("same").toBool());
        // The value 100 was added to the key's x in the document, so the rebuilt map must carry a
        // value of at least 100.
        QVERIFY(model.keyXMap().value("0").toInt() >= 100);
    }

    // A device kind without a picture updates the flags only; the previous picture stays.
    void unknownKindKeepsThePicture()
    {
        CoreTestDevice* device = plugTestDevice(fixture(QStringLiteral("mouse-one-zone.json")));
        KImageModel model;
        load(model);
        QJsonObject other = fixture(QStringLiteral("mouse-two-zones.json"));
        // Without deviceType the kind reads as 0, for which there is no picture branch, so only
        // the flags are taken from this document.
        other.remove(QStringLiteral("deviceType"));
        device->setLayout(other);
        PropertySpies spies(&model);
        load(model);
        QCOMPARE(model.deviceName(), QStringLiteral("TESTMOUSE2"));
        QCOMPARE(model.deviceType(), 0);
        QCOMPARE(model.keyXMap().size(), 3);
        QCOMPARE(model.keyBaseImg(), QStringLiteral("qrc:/common/TestMouse/mouse.png"));
        // Only the flag properties fire; none of the maps or pictures is announced, and the first
        // document's three keys and mouse picture stay.
        QCOMPARE(spies.emitted(), QStringList({"deviceName", "deviceType", "hasCurrentDpi", "hasLight", "hasOLED",
                                               "hasShortCut", "hasWheel", "isWireLess", "leftKeyMacro",
                                               "maxMacroLength"}));
    }

    // A mouse without light buttons keeps the light maps and slider pictures but still rebuilds its keys.
    void mouseWithoutLightButtonsKeepsTheLights()
    {
        CoreTestDevice* device = plugTestDevice(fixture(QStringLiteral("mouse-two-zones.json")));
        KImageModel model;
        load(model);
        // The sparse document has no light buttons, so the two light pictures and the speed slider
        // picture of the previous mouse stay while the keys are rebuilt empty.
        device->setLayout(fixture(QStringLiteral("sparse.json")));
        load(model);
        QCOMPARE(model.lightImgMap().size(), 2);
        QCOMPARE(model.lightSpeedBaseImg(), QStringLiteral("qrc:/common/TestMouse2/speed.png"));
        QVERIFY(model.keyXMap().isEmpty());
        QCOMPARE(model.keyImgWidth(), 0);
        QCOMPARE(model.keyBaseImg(), QString());
    }

    // Columns: the starting wireless flag, the modes fed in turn to slot_currentModeChange, the
    // expected final flag, and the tips expected to be recorded.
    void connectionModeTips_data()
    {
        QTest::addColumn<bool>("wireless");
        QTest::addColumn<QList<int>>("modes");
        QTest::addColumn<bool>("after");
        QTest::addColumn<QStringList>("tips");

        const QString toWireless =
            QStringLiteral("0:The device has been switched to wireless mode, please switch to USB mode");
        const QString toUsb = QStringLiteral("0:The device has switched to USB mode");
        // Mode 1 switches a wired device to wireless with one tip; the second 1 finds it already
        // wireless and adds no tip.
        QTest::newRow("wired, wireless twice") << false << QList<int>{1, 1} << true << QStringList{toWireless};
        QTest::newRow("wired, cable") << false << QList<int>{0} << false << QStringList();
        QTest::newRow("wireless, cable") << true << QList<int>{0, 0} << false << QStringList{toUsb};
        QTest::newRow("back and forth") << false << QList<int>{1, 0} << false << QStringList{toWireless, toUsb};
        // Modes other than 0 and 1 change neither the flag nor the tips.
        QTest::newRow("unknown mode") << false << QList<int>{2, -1} << false << QStringList();
    }

    void connectionModeTips()
    {
        QFETCH(bool, wireless);
        QFETCH(QList<int>, modes);
        KImageModel model;
        // Set before the spy exists, so this change is not counted below.
        model.setIsWireLess(wireless);
        QSignalSpy changed(&model, &KImageModel::isWireLessChanged);
        for (int mode : modes)
            model.slot_currentModeChange(mode);
        QTEST(model.isWireLess(), "after");
        QTEST(m_services->tips, "tips");
        // One isWireLessChanged per tip: a tip appears exactly when the flag flips.
        QCOMPARE(changed.count(), m_services->tips.size());
    }

    // The firmware version is read from the bound device only while it is the current, present device.
    void versionReadOnlyFromTheBoundDevice_data()
    {
        // answer is the firmware version the test device reports, -1 meaning the read fails;
        // situation chooses between a loaded and present device, a removed one, and a model that
        // never loaded.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("answers") << 1040 << "present" << "1040";
        // A failed read keeps the version "1" from the document.
        QTest::newRow("cannot be read") << -1 << "present" << "1";
        QTest::newRow("unplugged") << 1040 << "removed" << "1";
        // Without a load the model has no device bound and does not read at all, so the version
        // stays empty.
        QTest::newRow("never bound") << 1040 << "unbound" << "";
    }

    void versionReadOnlyFromTheBoundDevice()
    {
        QFETCH(int, answer);
        QFETCH(QString, situation);
        CoreTestDevice* device = plugTestDevice(fixture(QStringLiteral("sparse.json")));
        device->setFwVersion(answer);
        KImageModel model;
        // Loading is what binds the model to the current device, so the unbound case skips it.
        if (situation != QLatin1String("unbound"))
            load(model);
        if (situation == QLatin1String("removed"))
            device->setRemoved(true);
        model.readDeviceVersion();
        WAIT_COMPARE(HWork::pendingCount(), 0);
        QCoreApplication::processEvents();
        QTEST(model.deviceVersion(), "expected");
    }

    // An open asks for the version right after the layout, which waits for the device to settle: the version
    // answered first stays when the layout comes.
    void versionAnsweredBeforeTheLayout()
    {
        CoreTestDevice* device = plugTestDevice(fixture(QStringLiteral("sparse.json")));
        device->setFwVersion(1040);
        KImageModel model;
        // The guard puts the previous sleep scale back even when a failing QCOMPARE returns early,
        // so later tests keep their own pause length.
        const auto restore = qScopeGuard([scale = Platform::sleepScale()] { Platform::setSleepScale(scale); });
        // At 1.0 the settling pause really takes its time, so the layout arrives after the version
        // answer.
        Platform::setSleepScale(1.0);
        model.deviceDataChange();
        // Asked right after the layout, with no wait between the two calls, the way an open does
        // it.
        model.readDeviceVersion();
        WAIT_COMPARE(HWork::pendingCount(), 0);
        QCoreApplication::processEvents();
        // The layout finishes later and its "1" must not overwrite the firmware's answer.
        QCOMPARE(model.deviceVersion(), QStringLiteral("1040"));
        QVERIFY(!model.deviceName().isEmpty());
    }
};

// Creates the application object that the device manager, the QML engine and the signal spies
// need, then runs every private slot as a test.
QTEST_MAIN(TestImageModel)
#include "tst_imagemodel.moc"
