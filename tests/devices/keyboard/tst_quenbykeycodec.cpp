/*
 * Qt Test suite that pins down how the Quenby 8a keyboard turns key functions into four stored
 * bytes and back, and checks the key position table, the bundled layout document and the default
 * configuration image against each other. Data-driven slots work in pairs: each `_data` slot adds
 * named rows and the slot of the same name reads one row at a time with QFETCH. The helpers in the
 * anonymous namespace supply shared inputs: byte quadruples, the set of functions the encoder must
 * refuse, modifier masks, and the parsed layout resource. Every test builds its own objects, so no
 * state carries from one slot to the next.
 */
#include "devices/keyboard/FDeviceQuenby_8a.h"
#include "devices/keyboard/Quenby8aConfigImage.h"
#include "devices/keyboard/Quenby8aKeyCodec.h"
#include "devices/keyboard/Quenby8aKeyTable.h"
#include "common/keys/KKey.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

// Registers KKeyCode with the meta-type system so it can be a QTest column type and be read back
// by QFETCH.
Q_DECLARE_METATYPE(KKeyCode)

namespace {

// Builds a KKeyCode from four values in byte order; each int is narrowed to quint8, so callers
// must pass values from 0 to 255.
KKeyCode code(int b0, int b1, int b2, int b3)
{
    const quint8 bytes[4] = {quint8(b0), quint8(b1), quint8(b2), quint8(b3)};
    return KKeyCode::fromBytes(bytes);
}

// Functions the keyboard has no code for.
QSet<int> refusedFunctions()
{
    // Functions without a code on this keyboard, and values that are no function.
    QSet<int> refused = {KFuncTraditionalDesktop,
                         KFuncSniper,
                         KFuncFire,
                         KFuncCommonButton,
                         KFuncK42Key,
                         KFuncKeysLowLast,
                         KFuncKeysLowLast + 1,
                         KFuncPauseKey + 1,
                         KFuncWinRKey,
                         KFuncMuteKey,
                         KFuncWinLock,
                         KFuncWorkMode,
                         KFuncLast + 1,
                         500,
                         KFuncDisable - 1};
    // The three ranges include both ends, so every mouse, DPI/macro-switch and mode/side-roller
    // function is refused.
    for (int f = KFuncMouseForward; f <= KFuncMouseLast; ++f)
        refused.insert(f);
    for (int f = KFuncDpiCycle; f <= KFuncMacroSwitch; ++f)
        refused.insert(f);
    for (int f = KFuncModeSwitch; f <= KFuncSideRollerDown; ++f)
        refused.insert(f);
    // Both ends are excluded here: the values strictly between Up and Ctrl_L have no key, while Up
    // and Ctrl_L themselves encode to usages 0x52 and 0xE0 in knownCodes.
    for (int f = KFuncUpKey + 1; f < KFuncCtrlLKey; ++f)
        refused.insert(f);
    return refused;
}

// The modifier mask that names each modifier function.
int maskOf(int function)
{
    // Each bit stands for one modifier (Ctrl 1, Shift 2, Alt 4, Win 8), and a combined function is
    // the sum of its bits, e.g. Ctrl+Shift+Alt = 1 + 2 + 4 = 7.
    static const QMap<int, int> masks = {{KFuncCtrl, 1},        {KFuncShift, 2},        {KFuncAlt, 4},
                                         {KFuncWin, 8},         {KFuncCtrlShift, 3},    {KFuncCtrlAlt, 5},
                                         {KFuncCtrlWin, 9},     {KFuncShiftAlt, 6},     {KFuncShiftWin, 10},
                                         {KFuncAltWin, 12},     {KFuncCtrlShiftAlt, 7}, {KFuncCtrlShiftWin, 11},
                                         {KFuncCtrlAltWin, 13}, {KFuncShiftAltWin, 14}, {KFuncCtrlShiftAltWin, 15}};
    // Functions that are not in the table get mask 0.
    return masks.value(function, 0);
}

QJsonObject loadLayout()
{
    // Read from the Qt resource system, so the document must be compiled into the test binary.
    QFile file(QStringLiteral(":/common/newUI/Quenby_8a/Quenby_8ALayout.json"));
    // A missing resource gives an empty object, so later comparisons fail on absent values instead
    // of crashing.
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // A parse error is only logged; the null document then yields an empty object, and the checks
    // that follow report the failure.
    if (error.error != QJsonParseError::NoError)
        qWarning() << error.errorString() << error.offset;
    return doc.object();
}

} // namespace

// Tests the codec, the device's static conversion functions, the position table helpers, the
// layout document and the config image.
class TestQuenbyKeyCodec : public QObject
{
    Q_OBJECT
private slots:
    // One row per function value from -2 to 183, plus 500 as a value far outside the set.
    void everyFunctionRoundTrips_data()
    {
        QTest::addColumn<int>("function");
        for (int f = -2; f <= 183; ++f)
            QTest::addRow("function %d", f) << f;
        QTest::addRow("function 500") << 500;
    }

    // Encodes each function with parameters suited to its kind and decodes the result, expecting
    // the same function unless noted below.
    void everyFunctionRoundTrips()
    {
        QFETCH(int, function);
        const bool isRefused = refusedFunctions().contains(function);

        // The defaults a = b = 0 serve every function that takes no parameters.
        int a = 0, b = 0;
        int expected = function;
        // Modifier functions carry their mask with usage 0x04 as the paired key.
        if (isModifierFunction(function)) {
            a = maskOf(function);
            b = 0x04;
        } else if (function == KFuncMacro) {
            a = 7;
        } else if (function == KFuncKeyCombination) {
            // Mask 5 is Ctrl+Alt in maskOf, so decode reports KFuncCtrlAlt, not the combination
            // function it was encoded from.
            a = 0x05, b = 0x04;
            expected = KFuncCtrlAlt; // a combination reads back as the modifier function of its mask
        } else if (function == KFuncKeyboardKey) {
            // Usage 0x32 has no key function of its own, so it decodes back to the generic
            // keyboard-key function.
            b = 0x32;
        } else if (function == KFuncNull) {
            expected = KFuncKeyboardKey; // four zero bytes read as "Keyboard keys", usage 0
        }

        // A distinct pattern shows whether encode wrote to its output even though it refused.
        const KKeyCode sentinel = code(0x11, 0x22, 0x33, 0x44);
        KKeyCode out = sentinel;
        const bool encoded = Quenby8aKeyCodec::encode(function, a, b, &out);
        QCOMPARE(encoded, !isRefused);
        if (isRefused) {
            QCOMPARE(out, sentinel);
            return;
        }
        QCOMPARE(Quenby8aKeyCodec::decode(out), expected);
    }

    // Exact byte patterns. The first byte selects the kind in these rows: 0 key, 2 key with
    // modifier mask, 3 mouse button, 4 consumer usage, 5 macro, 7 disabled, 0xA0 Fn.
    void knownCodes_data()
    {
        QTest::addColumn<int>("function");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<KKeyCode>("expected");
        QTest::newRow("disable") << int(KFuncDisable) << 0 << 0 << code(7, 0, 0, 0);
        // Null ignores both parameters (here 9 and 9) and writes four zero bytes.
        QTest::newRow("null") << int(KFuncNull) << 9 << 9 << code(0, 0, 0, 0);
        // Named shortcuts store a fixed mask in byte 2 and the key usage in byte 3, e.g. close
        // window is mask 4 with usage 0x3D.
        QTest::newRow("close window") << int(KFuncCloseWindow) << 0 << 0 << code(2, 0, 0x04, 0x3D);
        QTest::newRow("lock") << int(KFuncLockComputer) << 0 << 0 << code(2, 0, 0x08, 0x0F);
        QTest::newRow("zoom in") << int(KFuncZoomIn) << 0 << 0 << code(2, 0, 0x08, 0x57);
        // Mouse buttons are bits in byte 2: right 2, middle 4, and left 1 as the decode rows show.
        QTest::newRow("middle button") << int(KFuncMouseMiddle) << 0 << 0 << code(3, 0, 4, 0);
        QTest::newRow("right button") << int(KFuncMouseRight) << 0 << 0 << code(3, 0, 2, 0);
        QTest::newRow("player") << int(KFuncPlayer) << 0 << 0 << code(4, 0, 0x01, 0x83);
        QTest::newRow("mute") << int(KFuncMute) << 0 << 0 << code(4, 0, 0, 0xE2);
        // The macro slot from a goes into byte 2.
        QTest::newRow("macro slot 5") << int(KFuncMacro) << 5 << 0 << code(5, 0, 5, 0);
        // A combination copies the mask a into byte 2 and the usage b into byte 3.
        QTest::newRow("ctrl+alt+A") << int(KFuncKeyCombination) << 0x05 << 0x04 << code(2, 0, 5, 4);
        // For a plain keyboard key, the usage comes from b and lands in byte 2.
        QTest::newRow("keyboard key") << int(KFuncKeyboardKey) << 0 << 0x64 << code(0, 0, 0x64, 0);
        QTest::newRow("A key") << int(KFuncKeysFirst) << 0 << 0 << code(0, 0, 0x04, 0);
        QTest::newRow("PrtSc") << int(KFuncPrtScKey) << 0 << 0 << code(0, 0, 0x46, 0);
        QTest::newRow("Pause") << int(KFuncPauseKey) << 0 << 0 << code(0, 0, 0x48, 0);
        QTest::newRow("Up") << int(KFuncUpKey) << 0 << 0 << code(0, 0, 0x52, 0);
        QTest::newRow("Ctrl_L") << int(KFuncCtrlLKey) << 0 << 0 << code(0, 0, 0xE0, 0);
        QTest::newRow("Alt_R") << int(KFuncAltRKey) << 0 << 0 << code(0, 0, 0xE6, 0);
        // Fn has its own kind byte 0xA0, with 1 in byte 2.
        QTest::newRow("Fn") << int(KFuncFn) << 0 << 0 << code(0xA0, 0, 1, 0);
    }

    void knownCodes()
    {
        QFETCH(int, function);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(KKeyCode, expected);
        KKeyCode out;
        QVERIFY(Quenby8aKeyCodec::encode(function, a, b, &out));
        QCOMPARE(out, expected);
    }

    // Each parameter has to fit in one byte, from 0 to 255; these rows go just past either end.
    void parametersMustFitTheirByte_data()
    {
        QTest::addColumn<int>("function");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::newRow("macro slot 256") << int(KFuncMacro) << 256 << 0;
        QTest::newRow("negative mask") << int(KFuncKeyCombination) << -1 << 4;
        // The function is Shift with a matching mask of 2; only the usage 0x104 is out of range.
        QTest::newRow("usage 0x104") << int(KFuncShift) << 2 << 0x104;
        QTest::newRow("keyboard key 300") << int(KFuncKeyboardKey) << 0 << 300;
    }

    // A refused encode must leave its output exactly as it was.
    void parametersMustFitTheirByte()
    {
        QFETCH(int, function);
        QFETCH(int, a);
        QFETCH(int, b);
        KKeyCode out = code(1, 2, 3, 4);
        QVERIFY(!Quenby8aKeyCodec::encode(function, a, b, &out));
        QCOMPARE(out, code(1, 2, 3, 4));
    }

    // Decoding reads stored bytes the device may hold, including ones this encoder never writes; 0
    // is the answer for codes it does not recognise.
    void decodeStoredCodes_data()
    {
        QTest::addColumn<KKeyCode>("stored");
        QTest::addColumn<int>("function");
        // A named shortcut is matched on both mask and usage: Alt with 0x3D gives close window
        // (1), while Alt with any other usage falls back to the plain modifier function (34).
        QTest::newRow("alt+F4") << code(2, 0, 4, 0x3D) << 1;
        QTest::newRow("alt+F3 is plain Alt") << code(2, 0, 4, 0x3C) << 34;
        QTest::newRow("win+D") << code(2, 0, 8, 0x07) << 4;
        QTest::newRow("win+A is plain Win") << code(2, 0, 8, 0x04) << 35;
        // Masks must lie in 1 to 15; 0 and 16 are unknown.
        QTest::newRow("mask 0") << code(2, 0, 0, 0x04) << 0;
        QTest::newRow("mask 16") << code(2, 0, 16, 0x04) << 0;
        // Consumer codes are matched on byte 3 alone, so the 0x02 in byte 2 does not matter.
        QTest::newRow("find ignores byte 2") << code(4, 0, 0x02, 0x21) << 28;
        QTest::newRow("unknown consumer") << code(4, 0, 0, 0x99) << 0;
        // Mouse codes need a single button bit and byte 3 equal to 1; param 2 or two bits (mask 3)
        // are unknown.
        QTest::newRow("left button, param 1") << code(3, 0, 1, 1) << 9;
        QTest::newRow("left button, param 2") << code(3, 0, 1, 2) << 0;
        QTest::newRow("button mask 3") << code(3, 0, 3, 0) << 0;
        // Usages with no named key function, such as ISO 0x32, ScrLk, Insert and right Win, all
        // decode to 42, the generic keyboard-key function.
        QTest::newRow("ISO usage 0x32") << code(0, 0, 0x32, 0) << 42;
        QTest::newRow("ScrLk usage") << code(0, 0, 0x47, 0) << 42;
        QTest::newRow("Insert usage") << code(0, 0, 0x49, 0) << 42;
        QTest::newRow("right Win usage") << code(0, 0, 0xE7, 0) << 42;
        QTest::newRow("macro") << code(5, 0, 19, 0) << 29;
        // The disabled code decodes to -1, not to 0.
        QTest::newRow("disabled") << code(7, 0, 0, 0) << -1;
        QTest::newRow("Fn") << code(0xA0, 0, 1, 0) << 179;
        // Fn is recognised only with 1 in byte 2.
        QTest::newRow("Fn with code 2") << code(0xA0, 0, 2, 0) << 0;
        QTest::newRow("unknown type") << code(9, 0, 1, 0) << 0;
    }

    void decodeStoredCodes()
    {
        QFETCH(KKeyCode, stored);
        QFETCH(int, function);
        QCOMPARE(Quenby8aKeyCodec::decode(stored), function);
    }

    // The device's own entry points: a decoded item carries the four stored bytes and no text, whatever the
    // item held before.
    void transToItemFillsTheItem_data()
    {
        QTest::addColumn<KKeyCode>("stored");
        QTest::addColumn<int>("function");
        // Four zero bytes are a keyboard key with usage 0, not an empty slot.
        QTest::newRow("zeros read as a keyboard key without usage") << code(0, 0, 0, 0) << 42;
        // A stored combination comes back as the modifier function of its mask (48), as in the
        // round-trip test.
        QTest::newRow("ctrl+alt+A") << code(2, 0, 5, 4) << 48;
        QTest::newRow("alt+F4") << code(2, 0, 4, 0x3D) << 1;
        QTest::newRow("alt+F3") << code(2, 0, 4, 0x3C) << 34;
        QTest::newRow("find") << code(4, 0, 0x02, 0x21) << 28;
        QTest::newRow("macro slot 19") << code(5, 0, 19, 0) << 29;
        // The param1 byte of 7 does not stop the key from being recognised, and it is still copied
        // into value 2.
        QTest::newRow("parameter 1 kept") << code(0, 7, 0x29, 0) << 95;
    }

    void transToItemFillsTheItem()
    {
        QFETCH(KKeyCode, stored);
        QFETCH(int, function);
        // Every field starts with a distinct non-zero value, so the test can see which ones
        // transToItem overwrites; the key 99 must survive.
        KKeyModelItem item(99, 3, 1, 2, 3, 4, QStringLiteral("old"));
        // The four bytes are passed one by one, in the order type, param1, code, param2.
        FDeviceQuenby_8a::transToItem(item, stored.type, stored.param1, stored.code, stored.param2);
        QCOMPARE(item.getType(), function);
        QCOMPARE(item.getValue1(), int(stored.type));
        QCOMPARE(item.getValue2(), int(stored.param1));
        QCOMPARE(item.getValue3(), int(stored.code));
        QCOMPARE(item.getValue4(), int(stored.param2));
        QVERIFY(item.getTxt().isEmpty());
        QCOMPARE(item.getKey(), 99);
    }

    // 178, 104 and 183 are all in refusedFunctions, so the device path refuses the same set as the
    // codec.
    void transToByteRefusesWithItsLog_data()
    {
        QTest::addColumn<int>("function");
        QTest::newRow("right Win") << 178;
        QTest::newRow("K42") << 104;
        QTest::newRow("above the set") << 183;
    }

    void transToByteRefusesWithItsLog()
    {
        QFETCH(int, function);
        quint8 out[4] = {1, 2, 3, 4};
        // The test fails unless this exact debug line is logged, and the line is kept out of the
        // test output.
        QTest::ignoreMessage(QtDebugMsg, "[ERROR] transToByte: There is no such function");
        QVERIFY(!FDeviceQuenby_8a::transToByte(function, out, QVariant(), QVariant()));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(out), 4), QByteArray::fromHex("01020304"));

        // Empty parameters count as 0.
        QVERIFY(FDeviceQuenby_8a::transToByte(30, out, QVariant(5), QVariant(4)));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(out), 4), QByteArray::fromHex("02000504"));
        // 42 with empty variants stores a keyboard key with usage 0, i.e. four zero bytes.
        QVERIFY(FDeviceQuenby_8a::transToByte(42, out, QVariant(), QVariant()));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(out), 4), QByteArray::fromHex("00000000"));
    }

    // The gap helpers walk a profile's key list in table order: they must agree with the position table.
    void gapHelpersMatchThePositionTable()
    {
        // Skips empty slots and ISO keys; every other position must map to a key that maps back to
        // it.
        for (int pos = 0; pos < Quenby8a::kPositionCount; ++pos) {
            const int key = Quenby8a::keyAtPosition(pos);
            if (key == Quenby8a::kEmptyPosition || Quenby8a::isIsoKey(key))
                continue;
            QCOMPARE(Quenby8a::positionOfKey(key), pos);
            // Counts the run of empty positions right after this one, as the reference for
            // keyGapAfter.
            int empty = 0;
            while (pos + 1 + empty < Quenby8a::kPositionCount
                   && Quenby8a::keyAtPosition(pos + 1 + empty) == Quenby8a::kEmptyPosition)
                ++empty;
            // Starts at -1, so a count that keyGapAfter never writes cannot pass as a match.
            int count = -1;
            QCOMPARE(Quenby8a::keyGapAfter(key, &count), empty > 0);
            if (empty > 0)
                QCOMPARE(count, empty);
            QCOMPARE(Quenby8a::hasHiddenKeyAfter(key), Quenby8a::isIsoKey(Quenby8a::keyAtPosition(pos + 1)));
        }
        // Keys outside the table, including negative ones, have position -1.
        QCOMPARE(Quenby8a::positionOfKey(99), -1);
        QCOMPARE(Quenby8a::positionOfKey(-1), -1);
        QCOMPARE(Quenby8a::keyAtPosition(128), Quenby8a::kEmptyPosition);
    }

    // The layout document names the keys the user sees; every one of them must sit in the key table, carry
    // the function of its own name as its factory function, and decode from the factory table to it.
    void layoutDocumentMatchesTheKeyTable()
    {
        // Checks every key the user sees against the position table, the name functions, the
        // default function and the factory code.
        const QJsonObject layout = loadLayout();
        QCOMPARE(layout.value(QStringLiteral("deviceName")).toString(), QStringLiteral("ZEPHRA"));
        QCOMPARE(layout.value(QStringLiteral("MaxMacroLenth")).toInt(), 256);
        const QJsonArray keys = layout.value(QStringLiteral("key")).toObject().value(QStringLiteral("keyBtn")).toArray();
        const QJsonArray lights =
            layout.value(QStringLiteral("light")).toObject().value(QStringLiteral("keyLightBtn")).toArray();
        QCOMPARE(keys.size(), 84);
        QCOMPARE(lights.size(), 84);

        QSet<int> seen;
        for (int i = 0; i < keys.size(); ++i) {
            const QJsonObject entry = keys.at(i).toObject();
            const int key = entry.value(QStringLiteral("key")).toInt();
            QCOMPARE(lights.at(i).toObject().value(QStringLiteral("key")).toInt(), key);
            // The failure message names the key number that repeats.
            QVERIFY2(!seen.contains(key), qPrintable(QString::number(key)));
            seen.insert(key);
            const int pos = Quenby8a::positionOfKey(key);
            QVERIFY2(pos >= 0 && !Quenby8a::isIsoKey(key), qPrintable(QString::number(key)));
            QCOMPARE(entry.value(QStringLiteral("name")).toString(), getKeyStr(KKey(key)));

            int function = 0;
            // The default function must exist, be named like the key, match the document's
            // defaultFunc, and encode with zero parameters to the factory code at the key's
            // position.
            QVERIFY(Quenby8a::defaultFunction(key, &function));
            QCOMPARE(getFuncStr(KKeyFunction(function)), getKeyStr(KKey(key)));
            QCOMPARE(entry.value(QStringLiteral("defaultFunc")).toInt(), function);
            KKeyCode encoded;
            QVERIFY(Quenby8aKeyCodec::encode(function, 0, 0, &encoded));
            QCOMPARE(encoded, Quenby8a::defaultKeyCode(pos));
        }
        // The ISO keys have no function of their own.
        QVERIFY(!Quenby8a::defaultFunction(Quenby8a::kIsoKeyK45, nullptr));
        QVERIFY(!Quenby8a::defaultFunction(Quenby8a::kIsoKeyK42, nullptr));
        // The quote key's name is stored with an escaped single quote and must read as the quote itself.
        const QString quoteName = QStringLiteral("'\" Key");
        bool found = false;
        for (const QJsonValue& v : keys)
            found = found || v.toObject().value(QStringLiteral("name")).toString() == quoteName;
        QVERIFY(found);
    }

    // What the device view, the key and the light models read from the keyboard's document.
    void layoutDocumentValues_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("expected");
        // The path serves both as the row name and as the value looked up.
        const auto row = [](const char* path, const QJsonValue& value) { QTest::newRow(path) << QString::fromLatin1(path) << value; };
        row("deviceName", QStringLiteral("ZEPHRA"));
        row("deviceType", 2);
        row("hasOled", false);
        row("isWireLess", false);
        row("leftKeyMacro", 0);
        row("hasPowerSaving", false);
        row("hasRGB", false);
        row("hasReport", false);
        row("hasOperatingMode", false);
        row("hasLight", true);
        row("hasCurrentDpi", false);
        row("hasShortCut", false);
        row("MaxMacroLenth", 256);
        row("win7Update", true);
        // Undefined is what QJsonObject::value returns for an absent key, so these rows assert
        // that the key is missing.
        row("dpi", QJsonValue(QJsonValue::Undefined));
        row("report", QJsonValue(QJsonValue::Undefined));
        row("hasWheel", QJsonValue(QJsonValue::Undefined));
        row("light/number", 1);
        row("light/brightnessMin", 0);
        row("light/brightnessMax", 3);
        row("light/speedMin", 0);
        row("light/speedMax", 4);
        row("light/keyLightMin", 0);
        row("light/keyLightMax", 10);
        row("light/brightnessBaseImge", QStringLiteral("qrc:/common/newUI/Quenby_8a/lightBrightness_background.png"));
        row("light/speedBaseImge", QStringLiteral("qrc:/common/newUI/Quenby_8a/lightSpeed_background.png"));
        row("light/keyBtn", QJsonArray{QJsonObject{{"index", 0}, {"name", "lights"},
                                                   {"image", "qrc:/common/newUI/Quenby_8a/ms_light_logo_1.png"},
                                                   {"x", 218}, {"y", 116}, {"width", 669}, {"height", 261},
                                                   {"isLeft", true}}});
        row("key/number", 84);
        row("key/keyBaseImge", QStringLiteral("qrc:/common/newUI/Quenby_8a/ms_logo_1.png"));
        row("key/x", 120);
        row("key/y", 211);
        row("key/width", 864);
        row("key/height", 337);
    }

    void layoutDocumentValues()
    {
        QFETCH(QString, path);
        QFETCH(QJsonValue, expected);
        // Walks the slash-separated path one object at a time; a missing step turns into an empty
        // object, so the final value comes out as Undefined.
        QJsonValue value = loadLayout();
        for (const QString& part : path.split(QLatin1Char('/')))
            value = value.toObject().value(part);
        QCOMPARE(value, expected);
    }

    // The lists of the document: the offered functions and the light modes, in order.
    void layoutDocumentLists()
    {
        const QJsonObject layout = loadLayout();
        // Order matters: the document's list must hold these indices and names in this sequence,
        // and the names must match getFuncStr.
        const QList<QPair<int, QString>> functions = {
            {1, "Close window"}, {2, "Lock the computer"}, {3, "Running"}, {4, "Show desktop"}, {7, "Zoom in"},
            {8, "Zoom out"},     {28, "Find"},             {9, "Left"},    {11, "Right"},       {10, "Middle"},
            {18, "Player"},      {23, "Volume down"},      {24, "Volume up"}, {25, "Mute"}};
        const QJsonArray base = layout.value(QStringLiteral("baseFunctions")).toArray();
        QCOMPARE(base.size(), functions.size());
        for (int i = 0; i < base.size(); ++i) {
            const QJsonObject entry = base.at(i).toObject();
            QCOMPARE(entry.value(QStringLiteral("index")).toInt(), functions.at(i).first);
            QCOMPARE(entry.value(QStringLiteral("name")).toString(), functions.at(i).second);
            QCOMPARE(getFuncStr(KKeyFunction(functions.at(i).first)), functions.at(i).second);
        }

        struct Mode { const char* text; bool speed; };
        const Mode modes[] = {{"The light is always on", false}, {"Single light mode", true}, {"Breathing mode", true},
                              {"Star dot mode", true},          {"Curve mode", true},        {"Ripple mode", false},
                              {"Custom mode", false}};
        const QJsonArray lightModes =
            layout.value(QStringLiteral("light")).toObject().value(QStringLiteral("lightMode")).toArray();
        // Mode indices are 1-based, every mode has brightness, only some have speed, and each has
        // numeric x and y.
        QCOMPARE(lightModes.size(), 7);
        for (int i = 0; i < lightModes.size(); ++i) {
            const QJsonObject mode = lightModes.at(i).toObject();
            QCOMPARE(mode.value(QStringLiteral("index")).toInt(), i + 1);
            QCOMPARE(mode.value(QStringLiteral("text")).toString(), QString::fromLatin1(modes[i].text));
            QCOMPARE(mode.value(QStringLiteral("hasSpeed")).toBool(), modes[i].speed);
            QCOMPARE(mode.value(QStringLiteral("hasbrightness")).toBool(), true);
            QVERIFY(mode.value(QStringLiteral("x")).isDouble() && mode.value(QStringLiteral("y")).isDouble());
        }

        // The extended-key flag marks the keys whose scan code comes with the extended prefix.
        const QSet<int> extended = {27, 91, 115, 122, 123, 130, 131, 139, 118, 135, 129, 137, 136, 128};
        // The extended flag must be set exactly for the keys listed above; vkCode and scanCode
        // must be present, but their values are not checked.
        for (const QJsonValue& v : layout.value(QStringLiteral("key")).toObject().value(QStringLiteral("keyBtn")).toArray()) {
            const QJsonObject entry = v.toObject();
            const int key = entry.value(QStringLiteral("key")).toInt();
            QCOMPARE(entry.value(QStringLiteral("extended")).toBool(), extended.contains(key));
            QVERIFY(entry.contains(QStringLiteral("vkCode")) && entry.contains(QStringLiteral("scanCode")));
        }
    }

    // A new image holds the factory key codes, e.g. position 6 is all zeros and position 85 is Fn.
    void configImageStartsFromTheFactoryTable()
    {
        Quenby8aConfigImage image;
        QCOMPARE(image.keyCode(0), code(0, 0, 0x29, 0));
        QCOMPARE(image.keyCode(85), code(0xA0, 0, 1, 0));
        QCOMPARE(image.keyCode(12), code(0, 0, 0x64, 0));
        QCOMPARE(image.keyCode(6), code(0, 0, 0, 0));
        QCOMPARE(image.keyCode(120), code(0, 0, 0x4C, 0));
        // The expected header bytes, compared one by one up to kHeaderSize.
        const quint8 header[] = {1, 3, 2, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < Quenby8aConfigImage::kHeaderSize; ++i)
            QCOMPARE(image.header(i), header[i]);
        image.setKeyBrightness(6, 4);
        image.setKeyBrightness(5, 4);
        // After initLightSettings, position 6 (factory code all zeros) has brightness 0, while
        // position 5 keeps the 4 it was given.
        image.initLightSettings();
        QCOMPARE(image.keyBrightness(6), quint8(0));
        QCOMPARE(image.keyBrightness(5), quint8(4));
        // The whole image is 654 bytes.
        QCOMPARE(int(image.bytes().size()), 654);
    }
};

// Generates main with a QCoreApplication and no GUI; the moc include is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestQuenbyKeyCodec)
#include "tst_quenbykeycodec.moc"
