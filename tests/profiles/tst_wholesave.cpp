// "Keep the device's settings": the whole save after the device was changed in every section carries each
// change into the current profile, on every device family.
//
// For each family, on its emulator and the device class the registry makes for it, with the models the program
// hands out: the family's factory profile is the current profile; another profile, with every section the family
// keeps changed (DPI values and switches, the current stage, the report rate, each light zone's effect, speed,
// brightness and colour, the keys, the per-key lights, the light switches), is put on the device by the program's
// own apply; a macro is set on a key from its file, as the key page does; the picture and the power saving, which
// the profile does not keep, are changed on the device too. Then the whole save writes the device over the current
// profile. One row per section: the saved section is the changed one (and differed before the save), so a save
// that drops any section fails its row. Every list the profile keeps (the DPI stages, the keys, the per-key lights)
// is changed at its first, a middle and its last element, each with a row of its own, and the device is put in the
// first and the last of its light effects as well as a middle one: a save that stops short of the end of a list,
// or skips its head, fails there.

#include "JsonFiles.h"
#include "MouseFamilyFixture.h"
#include "RecordingServices.h"

#include "common/DeviceIds.h"
#include "common/ProgramFolders.h"
#include "hid/HWork.h"
#include "hid/KBaseDevice.h"
#include "models/device/FBattreyModel.h"
#include "models/device/FKeyLightModel.h"
#include "models/device/FOledModel.h"
#include "models/device/KDpiModel.h"
#include "models/device/KImageModel.h"
#include "models/device/KLightModel.h"
#include "models/device/KLightModelItem.h"
#include "models/device/KReportModel.h"
#include "models/keys/HMacroName.h"
#include "models/keys/HMacroType.h"
#include "common/keys/KKey.h"
#include "models/keys/KKeyModel.h"
#include "profiles/KConfigFileController.h"
#include "sim/keyboard/SimQuenbyKeyboard.h"
#include "sim/mouse/featurereport/SimFeatureReportMouse.h"
#include "sim/mouse/register/SimRegisterMouse.h"
#include "sim/mouse/twocollection/SimTwoCollectionMouse.h"
#include "sim/mouse/twopage/SimTwoPageMouse.h"
#include "TestWait.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// One light zone as the changed profile sets it: the effect and that effect's entry.
struct LightChange {
    int mode = -1;         // -1: the family has no such zone
    int speed = -1;        // -1: the effect keeps no speed
    int brightness = -1;   // -1: the effect keeps no brightness
    QString colour;        // empty: the zone keeps no colour
};

// Everything one family's changed profile sets, and the device's own changes besides.
struct Family {
    QByteArray name;
    quint16 pid = 0;
    // The emulator, plugged on the bus; it lives as long as what is returned.
    std::function<std::shared_ptr<void>(SimBus*)> plug;
    QList<int> dpi;          // the stages' new values; empty: no DPI
    QList<int> offStages;    // the stages switched off: the first, a middle one and the last
    int stage = -1;          // the current stage
    int report = -1;
    LightChange main;
    LightChange wheel;
    // The same zones' changes in their first effect and in their last (main and wheel are in the middle).
    QList<LightChange> mainEnds;
    QList<LightChange> wheelEnds;
    int remapKey = -1;       // set to another plain function: remapFunction
    int remapFunction = 0;
    int comboKey = -1;       // Alt+C
    int usageKey = -1;       // a keyboard key: usage
    int usage = 0;
    int macroKey = -1;       // a macro from its file
    // The keys at the head, the middle and the end of the profile's key list that no key above is: set to the
    // first of these functions that differs from the factory's.
    QList<int> listFunctions;
    QMap<int, int> keyLevels;       // the keyboard's per-key brightness
    QMap<int, QString> keyColours;  // the RGB keyboard's per-key colours
    bool switches = false;   // the direction and single-colour switches flipped
    bool oled = false;       // the device's picture changed
    bool powerSaving = false;
    // A mouse that keeps no current stage answers none: the profile keeps the stage it names.
    bool keepsStage = true;
    // The stage a mouse goes to when it does not take the profile's (-1: it takes the profile's).
    int appliedStage = -1;
    // Rows that fail for a fault outside the save, with the fault.
    QMap<QByteArray, QString> knownFaults;
};

template <typename Emulator, typename... Args>
std::function<std::shared_ptr<void>(SimBus*)> emulator(Args... args)
{
    return [args...](SimBus* bus) -> std::shared_ptr<void> {
        auto device = std::make_shared<Emulator>(args...);
        return device->plug(bus) ? device : nullptr;
    };
}

constexpr int kComboMask = KMaskAlt;
constexpr int kComboUsage = 0x06; // C

QString combinationText(int mask, int usage)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"value1", mask}, {"value2", usage}}).toJson());
}

// The macro the key page sets, as its file holds it and as a key entry copies it.
const QString kMacroName = QStringLiteral("Whole save");

QJsonObject macroFile()
{
    QJsonArray list;
    list << QJsonObject{{"type", 0}, {"value1", 0x05}, {"value2", 0}, {"isUp", false}, {"text", "B"}}
         << QJsonObject{{"type", 2}, {"value1", 40}, {"value2", 0}, {"isUp", false}, {"text", "40"}}
         << QJsonObject{{"type", 0}, {"value1", 0x05}, {"value2", 0}, {"isUp", true}, {"text", "B"}};
    return QJsonObject{{"list", list}, {"playType", "1"}, {"ignoreTime", false}, {"times", 2},
                       {"macroName", kMacroName}};
}

// The macro another profile puts on the same key.
QJsonObject otherMacro()
{
    QJsonObject macro = macroFile();
    QJsonArray list;
    list << QJsonObject{{"type", 0}, {"value1", 0x06}, {"value2", 0}, {"isUp", false}, {"text", "C"}}
         << QJsonObject{{"type", 0}, {"value1", 0x06}, {"value2", 0}, {"isUp", true}, {"text", "C"}};
    macro.insert("list", list);
    macro.insert("macroName", QStringLiteral("Other macro"));
    return macro;
}

QString macroPath()
{
    return ProgramFolders::macroRoot() + QStringLiteral("/") + kMacroName + QStringLiteral(".json");
}

void setKeyEntry(QJsonObject& profile, int key, int function, const QJsonValue& value1)
{
    QJsonArray keys = profile.value("key").toArray();
    for (int i = 0; i < keys.size(); ++i) {
        if (keys.at(i).toObject().value("key").toInt() == key)
            keys.replace(i, QJsonObject{{"key", key}, {"funcIndex", function}, {"value1", value1}});
    }
    profile.insert("key", keys);
}

void setLight(QJsonObject& profile, const QString& modeSection, const QString& section, const LightChange& change)
{
    if (change.mode < 0)
        return;
    profile.insert(modeSection, QJsonObject{{"index", change.mode}});
    QJsonArray entries = profile.value(section).toArray();
    QJsonObject entry = entries.at(change.mode).toObject();
    if (change.speed >= 0)
        entry.insert("speed", change.speed);
    if (change.brightness >= 0)
        entry.insert("brightness", change.brightness);
    if (!change.colour.isEmpty())
        entry.insert("colors", QJsonArray{change.colour});
    entries.replace(change.mode, entry);
    profile.insert(section, entries);
}

// The first, a middle and the last element of a list of the profile: the codes of its keys ("key", "keyLight").
QList<int> listPlaces(const QJsonObject& profile, const char* section)
{
    const QJsonArray list = profile.value(section).toArray();
    if (list.isEmpty())
        return {};
    QList<int> codes;
    for (const int place : {0, int(list.size()) / 2, int(list.size()) - 1})
        codes << list.at(place).toObject().value("key").toInt();
    return codes;
}

QJsonValue keyEntryOf(const QJsonObject& profile, int key);

// What a changed profile holds of the keys.
enum class Keys {
    WithoutKeyboardKey, // the first apply
    Applied,            // the second apply: every key change but the macro
    Saved,              // and the macro as a save writes it from its file
};

// The family's factory profile with every section changed.
QJsonObject changedProfile(const Family& family, Keys keys)
{
    QJsonObject profile = readJsonObject(DeviceIds::factoryProfilePath(family.pid));
    if (!family.dpi.isEmpty()) {
        QJsonArray stages;
        for (int i = 0; i < family.dpi.size(); ++i)
            stages << QJsonObject{{"currentValue", family.dpi.at(i)}, {"enable", !family.offStages.contains(i)}};
        profile.insert("dpi", QJsonObject{{"currentIndex", family.stage}, {"dpiValue", stages}});
    }
    if (family.report >= 0)
        profile.insert("report", QJsonObject{{"index", family.report}});
    setLight(profile, "lightModel", "light", family.main);
    setLight(profile, "wheelLightModel", "wheelLight", family.wheel);
    if (family.remapKey >= 0)
        setKeyEntry(profile, family.remapKey, family.remapFunction, QString());
    if (family.comboKey >= 0)
        setKeyEntry(profile, family.comboKey, modifierMaskToFunction(kComboMask),
                    combinationText(kComboMask, kComboUsage));
    if (family.usageKey >= 0 && keys != Keys::WithoutKeyboardKey)
        setKeyEntry(profile, family.usageKey, KFuncKeyboardKey, family.usage);
    if (family.macroKey >= 0 && keys == Keys::Saved)
        setKeyEntry(profile, family.macroKey, KFuncMacro, macroFile());
    const QList<int> roleKeys{family.remapKey, family.comboKey, family.usageKey, family.macroKey};
    for (const int key : listPlaces(profile, "key")) {
        if (roleKeys.contains(key))
            continue;
        const int factory = keyEntryOf(profile, key).toObject().value("funcIndex").toInt();
        for (const int function : family.listFunctions) {
            if (function != factory) {
                setKeyEntry(profile, key, function, QString());
                break;
            }
        }
    }
    if (!family.keyLevels.isEmpty() || !family.keyColours.isEmpty()) {
        QJsonArray lights = profile.value("keyLight").toArray();
        for (int i = 0; i < lights.size(); ++i) {
            QJsonObject entry = lights.at(i).toObject();
            const int key = entry.value("key").toInt();
            if (family.keyLevels.contains(key))
                entry.insert("value1", family.keyLevels.value(key));
            if (family.keyColours.contains(key))
                entry.insert("colors", family.keyColours.value(key));
            lights.replace(i, entry);
        }
        profile.insert("keyLight", lights);
    }
    if (family.switches) {
        profile.insert("lightDirection", !profile.value("lightDirection").toBool());
        profile.insert("lightMonochromatic", !profile.value("lightMonochromatic").toBool());
    }
    return profile;
}

// What a row reads of a profile.
using Pick = std::function<QJsonValue(const QJsonObject&)>;

QJsonValue member(const QJsonObject& profile, const QString& section, const QString& name)
{
    return profile.value(section).toObject().value(name);
}

// The names of a list's first, middle and last places, as the rows call them.
const char* const kPlaceNames[] = {"first", "middle", "last"};

QJsonValue stagesOf(const QJsonObject& profile, const QString& name)
{
    if (!profile.contains("dpi"))
        return QJsonValue(QJsonValue::Undefined);
    QJsonArray out;
    for (const QJsonValue& stage : profile.value("dpi").toObject().value("dpiValue").toArray())
        out << stage.toObject().value(name);
    return out;
}

QJsonValue keyEntryOf(const QJsonObject& profile, int key)
{
    for (const QJsonValue& entry : profile.value("key").toArray()) {
        if (entry.toObject().value("key").toInt() == key)
            return entry;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QJsonValue keyLightsOf(const QJsonObject& profile, const QList<int>& keys)
{
    QJsonArray out;
    for (const QJsonValue& entry : profile.value("keyLight").toArray()) {
        if (keys.contains(entry.toObject().value("key").toInt()))
            out << entry;
    }
    return out;
}

// A value as compact JSON text, for comparing and showing.
QString text(const QJsonValue& value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

QJsonValue sectionNames(const QJsonObject& profile)
{
    return QJsonArray::fromStringList(profile.keys());
}

// The keyboard's keys the rows use (codes of its matrix), and a keyboard key that neither keyboard has a function
// of its own for (a letter would read back as that letter's function).
constexpr int kKeyboardRemap = 23;
constexpr int kKeyboardCombo = 24;
constexpr int kKeyboardMacro = 25;
constexpr int kKeyboardUsage = 27;
constexpr int kKeyboardUsageCode = 0x68; // F13

Family keyboardFamily(quint16 pid)
{
    Family f;
    f.pid = pid;
    f.plug = emulator<SimQuenbyKeyboard>(pid);
    f.remapKey = kKeyboardRemap;
    f.remapFunction = KFuncBKey;
    f.comboKey = kKeyboardCombo;
    f.usageKey = kKeyboardUsage;
    f.usage = kKeyboardUsageCode;
    f.macroKey = kKeyboardMacro;
    f.listFunctions = {KFuncCKey, KFuncDKey};
    return f;
}

// The keys of the first, middle and last per-key light of a keyboard's factory profile.
QList<int> litKeys(quint16 pid)
{
    return listPlaces(readJsonObject(DeviceIds::factoryProfilePath(pid)), "keyLight");
}

Family keyboard()
{
    Family f = keyboardFamily(DeviceIds::kKeyboardWired);
    f.name = "keyboard";
    f.main = {3, 1, 2, QString()};
    f.mainEnds = {{0, 1, 2, QString()}, {6, 1, 2, QString()}};
    const QList<int> lit = litKeys(f.pid);
    f.keyLevels = {{lit.value(0), 0}, {lit.value(1), 4}, {lit.value(2), 7}};
    return f;
}

Family rgbKeyboard()
{
    Family f = keyboardFamily(DeviceIds::kRgbKeyboard);
    f.name = "RGB keyboard";
    f.main = {3, 1, 2, QStringLiteral("12c84d")};
    f.mainEnds = {{0, 1, 2, QStringLiteral("12c84d")}, {7, 1, 2, QStringLiteral("12c84d")}};
    const QList<int> lit = litKeys(f.pid);
    f.keyColours = {{lit.value(0), QStringLiteral("ff0000")}, {lit.value(1), QStringLiteral("00ff80")},
                    {lit.value(2), QStringLiteral("123456")}};
    f.switches = true;
    return f;
}

// The mice's buttons the rows use, and the keyboard key Z.
constexpr int kMouseRemap = 3;
constexpr int kMouseCombo = 4;
constexpr int kMouseMacro = 2;
constexpr int kMouseUsage = 11;
constexpr int kMouseUsageCode = 0x1D;

Family mouse(quint16 pid, std::function<std::shared_ptr<void>(SimBus*)> plug, const QList<int>& dpi)
{
    Family f;
    f.pid = pid;
    f.plug = std::move(plug);
    f.dpi = dpi;
    f.offStages = {0, dpi.size() / 2, dpi.size() - 1};
    // The current stage is one switched on, and not the factory's (the first or the second).
    f.stage = 2;
    while (f.offStages.contains(f.stage))
        ++f.stage;
    f.report = 1;
    f.remapKey = kMouseRemap;
    f.remapFunction = KFuncMouseBack;
    f.comboKey = kMouseCombo;
    f.usageKey = kMouseUsage;
    f.usage = kMouseUsageCode;
    f.macroKey = kMouseMacro;
    f.listFunctions = {KFuncMouseForward, KFuncMouseMiddle};
    return f;
}

Family registerMouse()
{
    Family f = mouse(DeviceIds::kAbberly, emulator<SimRegisterMouse>(DeviceIds::kAbberly, SimRegister::kAddressWired),
                     {500, 1100, 1700, 2300, 4100});
    f.name = "register mouse";
    f.main = {2, 4, 7, QStringLiteral("12c84d")};
    f.mainEnds = {{0, 4, 7, QStringLiteral("12c84d")}, {4, 4, 7, QStringLiteral("12c84d")}};
    f.oled = true;
    f.powerSaving = true;
    return f;
}

Family featureReportMouse()
{
    Family f = mouse(DeviceIds::kDunmor, emulator<SimFeatureReportMouse>(DeviceIds::kDunmor),
                     {300, 900, 1500, 2700, 3500, 4500});
    // Its effects keep a speed or a brightness, never both: breathing keeps the speed, which the mouse holds
    // halved (an odd one too).
    f.name = "feature-report mouse";
    f.main = {2, 5, -1, QStringLiteral("12c84d")};
    // Its first effect keeps no speed (the mouse answers 0) and no brightness: only the colour.
    f.mainEnds = {{0, 0, -1, QStringLiteral("12c84d")}, {5, 5, -1, QStringLiteral("12c84d")}};
    return f;
}

Family twoCollectionMouse()
{
    Family f = mouse(DeviceIds::kEdris, emulator<SimTwoCollectionMouse>(DeviceIds::kEdris),
                     {450, 950, 1450, 2050, 2950, 7950, 12000});
    f.name = "two-collection mouse";
    f.main = {2, 3, 6, QStringLiteral("12c84d")};
    f.wheel = {4, 7, 2, QStringLiteral("4080c0")};
    f.mainEnds = {{0, 3, 6, QStringLiteral("12c84d")}, {5, 3, 6, QStringLiteral("12c84d")}};
    f.wheelEnds = {{0, 7, 2, QStringLiteral("4080c0")}, {5, 7, 2, QStringLiteral("4080c0")}};
    f.oled = true;
    f.keepsStage = false;
    return f;
}

Family twoPageMouse()
{
    Family f = mouse(DeviceIds::kUlverd,
                     emulator<SimTwoPageMouse>(DeviceIds::kUlverd, SimTwoPageMouse::dialectOf(DeviceIds::kUlverd)),
                     {300, 700, 1500, 2500, 3300, 4700, 6000});
    f.name = "two-page mouse";
    f.main = {2, 2, 6, QStringLiteral("12c84d")};
    f.mainEnds = {{0, 2, 6, QStringLiteral("12c84d")}, {9, 2, 6, QStringLiteral("12c84d")}};
    // Applying a profile puts it on its third stage switched on, whatever the profile names.
    for (int stage = 0, on = 0; stage < f.dpi.size() && f.appliedStage < 0; ++stage) {
        if (!f.offStages.contains(stage) && ++on == 3)
            f.appliedStage = stage;
    }
    return f;
}

} // namespace

Q_DECLARE_METATYPE(Pick)
Q_DECLARE_METATYPE(Family)

class TestWholeSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void keyboard_data() { sectionRows(::keyboard()); }
    void keyboard() { checkSection(::keyboard()); }
    void rgbKeyboard_data() { sectionRows(::rgbKeyboard()); }
    void rgbKeyboard() { checkSection(::rgbKeyboard()); }
    void registerMouse_data() { sectionRows(::registerMouse()); }
    void registerMouse() { checkSection(::registerMouse()); }
    void featureReportMouse_data() { sectionRows(::featureReportMouse()); }
    void featureReportMouse() { checkSection(::featureReportMouse()); }
    void twoCollectionMouse_data() { sectionRows(::twoCollectionMouse()); }
    void twoCollectionMouse() { checkSection(::twoCollectionMouse()); }
    void twoPageMouse_data() { sectionRows(::twoPageMouse()); }
    void twoPageMouse() { checkSection(::twoPageMouse()); }

    // The light effects at the ends of the list (each family's own change above is in its middle): the device in
    // its first effect and in its last, the effect's entry changed. The whole save refreshes the entry of the
    // effect the device is in, wherever it stands in the list.
    void lightEffectsAtTheEnds_data();
    void lightEffectsAtTheEnds();

    // A profile applied after a macro was set on a key from its file puts its own macro on that key: the whole
    // save keeps the profile's macro, the one the key now plays, not the file's.
    void macroOfTheProfileAppliedLast_data();
    void macroOfTheProfileAppliedLast();

private:
    // The rows of a family: one per section it keeps.
    void sectionRows(const Family& family);
    // Saves once per family (the rows share it) and checks the row's section.
    void checkSection(const Family& family);
    // The profile the whole save wrote after the device was changed everywhere; an empty object, with the
    // reason in *error, when a step failed.
    // With lastApplied, that profile is put on the device after every change, and the save goes over it.
    QJsonObject saveChangedDevice(const Family& family, QString* error, const QJsonObject& lastApplied = {});

    // Per family: the saved profile, or why there is none.
    QMap<quint16, QJsonObject> m_saved;
    QMap<quint16, QString> m_errors;
};

void TestWholeSave::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestWholeSave::cleanup()
{
    QVERIFY(QTest::qWaitFor([] { return HWork::pendingCount() == 0; }, TestWait::kBoundMs));
}

void TestWholeSave::sectionRows(const Family& family)
{
    QTest::addColumn<Pick>("pick");
    const QJsonObject factory = readJsonObject(DeviceIds::factoryProfilePath(family.pid));
    QVERIFY(!factory.isEmpty());
    // A row for what the family changes; the family's profile must hold it.
    auto row = [&](const QByteArray& name, Pick pick) {
        QVERIFY2(!pick(factory).isUndefined(), (name + " is not in the factory profile").constData());
        QTest::newRow(name.constData()) << pick;
    };
    if (!family.dpi.isEmpty()) {
        row("DPI values", [](const QJsonObject& p) { return stagesOf(p, "currentValue"); });
        row("DPI switches", [](const QJsonObject& p) { return stagesOf(p, "enable"); });
        const int count = family.dpi.size();
        const int places[] = {0, count / 2, count - 1};
        for (int i = 0; i < 3; ++i) {
            const int stage = places[i];
            row(QByteArray("DPI stage, ") + kPlaceNames[i], [stage](const QJsonObject& p) {
                return p.value("dpi").toObject().value("dpiValue").toArray().at(stage);
            });
        }
        if (family.keepsStage)
            row("current stage", [](const QJsonObject& p) { return member(p, "dpi", "currentIndex"); });
    }
    if (family.report >= 0)
        row("report rate", [](const QJsonObject& p) { return member(p, "report", "index"); });
    const struct {
        const char* name;
        const char* modeSection;
        const char* section;
        LightChange change;
    } zones[] = {{"light", "lightModel", "light", family.main},
                 {"wheel light", "wheelLightModel", "wheelLight", family.wheel}};
    for (const auto& zone : zones) {
        if (zone.change.mode < 0)
            continue;
        const QString modeSection = zone.modeSection;
        const QString section = zone.section;
        const int mode = zone.change.mode;
        const QByteArray name = zone.name;
        row(name + " effect", [modeSection](const QJsonObject& p) { return member(p, modeSection, "index"); });
        const auto entryMember = [section, mode](const char* what) {
            return Pick([section, mode, what](const QJsonObject& p) {
                return p.value(section).toArray().at(mode).toObject().value(what);
            });
        };
        if (zone.change.speed >= 0)
            row(name + " speed", entryMember("speed"));
        if (zone.change.brightness >= 0)
            row(name + " brightness", entryMember("brightness"));
        if (!zone.change.colour.isEmpty())
            row(name + " colour", entryMember("colors"));
    }
    const struct {
        const char* name;
        int key;
    } keys[] = {{"key remap", family.remapKey}, {"key combination", family.comboKey},
                {"keyboard key", family.usageKey}, {"macro", family.macroKey}};
    for (const auto& key : keys) {
        const int code = key.key;
        if (code >= 0)
            row(key.name, [code](const QJsonObject& p) { return keyEntryOf(p, code); });
    }
    const QList<int> listed = listPlaces(factory, "key");
    for (int i = 0; i < listed.size(); ++i) {
        const int code = listed.at(i);
        row(QByteArray("key list, ") + kPlaceNames[i], [code](const QJsonObject& p) { return keyEntryOf(p, code); });
    }
    const QList<int> lit = family.keyLevels.isEmpty() ? family.keyColours.keys() : family.keyLevels.keys();
    if (!lit.isEmpty()) {
        row("per-key light", [lit](const QJsonObject& p) { return keyLightsOf(p, lit); });
        const QList<int> places = listPlaces(factory, "keyLight");
        for (int i = 0; i < places.size(); ++i) {
            const int code = places.at(i);
            row(QByteArray("per-key light, ") + kPlaceNames[i],
                [code](const QJsonObject& p) { return keyLightsOf(p, {code}); });
        }
    }
    if (family.switches) {
        row("light direction", [](const QJsonObject& p) { return p.value("lightDirection"); });
        row("single-colour light", [](const QJsonObject& p) { return p.value("lightMonochromatic"); });
    }
    // What the profile does not keep (the picture, the power saving) stays out of it: no section is added.
    QTest::newRow("no section added") << Pick(sectionNames);
}

void TestWholeSave::checkSection(const Family& family)
{
    QFETCH(Pick, pick);
    if (!m_saved.contains(family.pid) && !m_errors.contains(family.pid)) {
        QString error;
        const QJsonObject saved = saveChangedDevice(family, &error);
        if (saved.isEmpty())
            m_errors.insert(family.pid, error);
        else
            m_saved.insert(family.pid, saved);
    }
    QVERIFY2(!m_errors.contains(family.pid), qPrintable(m_errors.value(family.pid)));

    const QJsonObject factory = readJsonObject(DeviceIds::factoryProfilePath(family.pid));
    QJsonObject expected = changedProfile(family, Keys::Saved);
    if (family.appliedStage >= 0) {
        QJsonObject dpi = expected.value("dpi").toObject();
        dpi.insert("currentIndex", family.appliedStage);
        expected.insert("dpi", dpi);
    }
    const bool unchanged = QString(QTest::currentDataTag()) == QLatin1String("no section added");
    // The row's change is a change: a save that left the section alone fails.
    if (!unchanged)
        QVERIFY2(pick(expected) != pick(factory), "the changed profile changes nothing in this section");
    const QString fault = family.knownFaults.value(QTest::currentDataTag());
    if (!fault.isEmpty())
        QEXPECT_FAIL("", qPrintable(fault), Continue);
    QCOMPARE(text(pick(m_saved.value(family.pid))), text(pick(expected)));
}

QList<Family> allFamilies()
{
    return {::keyboard(), ::rgbKeyboard(), ::registerMouse(), ::featureReportMouse(), ::twoCollectionMouse(),
            ::twoPageMouse()};
}

void TestWholeSave::lightEffectsAtTheEnds_data()
{
    QTest::addColumn<Family>("family");
    for (const Family& family : allFamilies()) {
        for (int end = 0; end < family.mainEnds.size(); ++end) {
            Family at = family;
            at.main = family.mainEnds.at(end);
            at.wheel = family.wheelEnds.value(end);
            QTest::newRow((family.name + (end == 0 ? ", first" : ", last")).constData()) << at;
        }
    }
}

void TestWholeSave::lightEffectsAtTheEnds()
{
    QFETCH(Family, family);
    QString error;
    const QJsonObject saved = saveChangedDevice(family, &error);
    QVERIFY2(!saved.isEmpty(), qPrintable(error));
    const QJsonObject factory = readJsonObject(DeviceIds::factoryProfilePath(family.pid));
    const QJsonObject expected = changedProfile(family, Keys::Saved);
    const struct {
        const char* modeSection;
        const char* section;
        LightChange change;
    } zones[] = {{"lightModel", "light", family.main}, {"wheelLightModel", "wheelLight", family.wheel}};
    for (const auto& zone : zones) {
        if (zone.change.mode < 0)
            continue;
        const int mode = zone.change.mode;
        const QJsonValue entry = expected.value(zone.section).toArray().at(mode);
        QVERIFY2(entry != factory.value(zone.section).toArray().at(mode), "the effect's entry is not changed");
        QCOMPARE(text(member(saved, zone.modeSection, "index")), QString::number(mode));
        QCOMPARE(text(saved.value(zone.section).toArray().at(mode)), text(entry));
    }
}

void TestWholeSave::macroOfTheProfileAppliedLast_data()
{
    QTest::addColumn<Family>("family");
    for (const Family& family : allFamilies()) {
        if (family.macroKey >= 0)
            QTest::newRow(qPrintable(QStringLiteral("0x%1").arg(family.pid, 4, 16, QLatin1Char('0')))) << family;
    }
}

void TestWholeSave::macroOfTheProfileAppliedLast()
{
    QFETCH(Family, family);
    QJsonObject other = changedProfile(family, Keys::WithoutKeyboardKey);
    setKeyEntry(other, family.macroKey, KFuncMacro, otherMacro());
    QString error;
    const QJsonObject saved = saveChangedDevice(family, &error, other);
    QVERIFY2(!saved.isEmpty(), qPrintable(error));
    QCOMPARE(text(keyEntryOf(saved, family.macroKey)), text(keyEntryOf(other, family.macroKey)));
}

QJsonObject TestWholeSave::saveChangedDevice(const Family& family, QString* error, const QJsonObject& lastApplied)
{
    auto fail = [error](const QString& why) {
        *error = why;
        return QJsonObject();
    };
    QDir(ProgramFolders::configLocation()).removeRecursively();
    const QString folder = ProgramFolders::profileRoot() + "/whole save";
    if (!QDir().mkpath(folder) || !QDir().mkpath(ProgramFolders::macroRoot()))
        return fail("no folders");
    const QString current = folder + "/Current.json";
    const QString changed = folder + "/Changed.json";
    const QString withKeyboardKey = folder + "/Changed with a keyboard key.json";
    if (!writeFileBytes(current, QJsonDocument(readJsonObject(DeviceIds::factoryProfilePath(family.pid))).toJson())
        || !writeFileBytes(changed, QJsonDocument(changedProfile(family, Keys::WithoutKeyboardKey)).toJson())
        || !writeFileBytes(withKeyboardKey, QJsonDocument(changedProfile(family, Keys::Applied)).toJson())
        || !writeFileBytes(macroPath(), QJsonDocument(macroFile()).toJson()))
        return fail("the profiles could not be written");

    // The program's models, as its start-up links them to the device it opened.
    MouseFamilyFixture fixture(MouseFamilyFixture::Dpi | MouseFamilyFixture::Report | MouseFamilyFixture::Light
                               | MouseFamilyFixture::WheelLight | MouseFamilyFixture::Keys | MouseFamilyFixture::Oled);
    RecordingServices* services = fixture.services();
    KImageModel image;
    FKeyLightModel keyLights;
    FBattreyModel battery;
    HMacroName macroNames;
    HMacroType macroType;
    KConfigFileController controller;
    services->setImageModel(&image);
    services->setKeyLightModel(&keyLights);
    services->setBattreyModel(&battery);
    services->setMacroName(&macroNames);
    services->setMacroType(&macroType);
    services->setConfigFileController(&controller);
    const std::shared_ptr<void> emulated = family.plug(fixture.bus()->bus());
    if (!emulated)
        return fail("the emulator was not plugged");
    KBaseDevice* device = fixture.createDevice(family.pid);
    if (!device || !device->initDevice())
        return fail("the device did not open");
    const auto settled = [&] {
        return QTest::qWaitFor([&] { return services->open() <= 0 && HWork::pendingCount() == 0; },
                               TestWait::kBoundMs);
    };
    image.deviceDataChange();
    battery.slot_powerChange();
    fixture.dpi()->deviceDataChange();
    fixture.report()->deviceDataChange();
    fixture.light()->deviceDataChange();
    fixture.keys()->deviceDataChange();
    keyLights.deviceDataChange();
    fixture.oled()->deviceDataChange();
    if (!settled())
        return fail("the models did not read the device");

    const auto routine = [&](const std::function<void()>& start) {
        services->clear();
        start();
        return settled() ? services->tips : QStringList{"not settled"};
    };
    // The changed profile on the device; then again with the keyboard key, which some families' own apply
    // refuses (that row then shows it: the rest stays applied); then the macro on its key from its file.
    const QStringList applied = routine([&] { controller.readConfigData(changed); });
    if (applied != QStringList{"0:Successfully read the current configuration page"})
        return fail("the changed profile was not applied: " + applied.join('|'));
    if (family.usageKey >= 0)
        routine([&] { controller.readConfigData(withKeyboardKey); });
    if (family.macroKey >= 0) {
        const QStringList set = routine([&] { fixture.keys()->setMacroFunc(family.macroKey, {macroPath()}); });
        if (fixture.keys()->getKeyMacroMap().value(family.macroKey) != macroPath())
            return fail("the macro was not set: " + set.join('|'));
    }
    if (family.powerSaving) {
        // The light page's power-saving switch.
        const bool on = !battery.power();
        const QStringList set = routine([&] { battery.setPowerSaving(on); });
        if (battery.power() != on)
            return fail("the power saving was not switched: " + set.join('|'));
    }
    if (family.oled) {
        // The OLED page: another display mode.
        FOledModel* oled = fixture.oled();
        const int mode = oled->oledMode() == 2 ? 3 : 2;
        const QStringList set = routine([&] { oled->changeMode(mode); });
        if (oled->oledMode() != mode)
            return fail("the display mode was not changed: " + set.join('|'));
    }

    // The save goes over the profile applied last when there is one, as the question after an apply does.
    QString target = current;
    if (!lastApplied.isEmpty()) {
        const QString last = folder + "/Applied last.json";
        target = last;
        if (!writeFileBytes(last, QJsonDocument(lastApplied).toJson()))
            return fail("the profile applied last could not be written");
        const QStringList applied = routine([&] { controller.readConfigData(last); });
        if (applied != QStringList{"0:Successfully read the current configuration page"})
            return fail("the profile applied last was not applied: " + applied.join('|'));
    }

    const QStringList saved = routine([&] { controller.saveMouseData(target, false); });
    if (saved != QStringList{"0:Successfully reserved the current device configuration"})
        return fail("the whole save failed: " + saved.join('|'));
    const QJsonObject profile = readJsonObject(target);
    fixture.removeDevice(family.pid);
    return profile.isEmpty() ? fail("the saved profile does not read") : profile;
}

QTEST_MAIN(TestWholeSave)
#include "tst_wholesave.moc"
