// The two-page mice's key codec: functions to button codes and back, for every function the mouse has.

#include "TwoPageMouseFixture.h"

using namespace TwoPageMouseTesting;

// Each private slot is run by QtTest between init and cleanup, so every test starts from a fresh
// fixture whose simulated mouse logs what it receives.
class TestUlverdKeyCodec : public QObject, private TwoPageMouseFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void keyCodes_data();
    void keyCodes();
    void keyDecoding();
    void everyFunction();
};

// --- key codes ------------------------------------------------------------------------------------------------

void TestUlverdKeyCodec::keyCodes_data()
{
    QTest::addColumn<quint16>("pid");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("value2");
    QTest::addColumn<QByteArray>("code");  // empty: refused
    // The rows pair both product ids so dialect differences show side by side: Forward is b3 on
    // the root and b4 on the variant, and Back is the reverse.
    const quint16 root = DeviceIds::kUlverd;
    const quint16 variant = DeviceIds::kHarloHollis;
    // value and value2 default to 0, and an empty hex string gives an empty QByteArray, which
    // marks the row as refused.
    auto row = [](const char* name, quint16 pid, int key, int function, const char* hex, int value = 0,
                  int value2 = 0) {
        QTest::newRow(name) << pid << key << function << value << value2 << QByteArray::fromHex(hex);
    };
    // The code depends on the key as well as the function: Left on key 0 gives f4010203, while on
    // key 1 it gives b0000000.
    row("root Left on the left button", root, 0, 9, "f4010203");
    row("root Left elsewhere", root, 1, 9, "b0000000");
    row("root Forward", root, 2, 12, "b3000000");
    row("root Back", root, 2, 13, "b4000000");
    row("root volume up", root, 1, 24, "90000000");
    row("root show desktop", root, 1, 4, "9a000807");
    row("root fire", root, 1, 27, "b9020000");
    row("root sniper", root, 1, 26, "c2000404");
    row("root disable", root, 1, -1, "bf000000");
    row("root zoom in", root, 1, 7, "fc015700");
    row("root close window", root, 1, 1, "fc043d00");
    // The two values reach the code unchanged, 3 and 4 in bytes two and three of fc030400.
    row("root Ctrl+Shift+A", root, 1, 47, "fc030400", 3, 4);
    // The root puts the usage value2 4 in the first byte, while the variant row below writes
    // fc000400 for the same function.
    row("root keyboard key", root, 1, 42, "04000000", 0, 4);
    row("root macro slot 5", root, 1, 29, "f3050001", 5);
    // Functions 36, 14 and 6 are in everyFunction's rootWithout set, and 58 lies past the top of
    // 57, so each is refused.
    row("root DPI cycle", root, 1, 36, "");
    row("root custom button 1", root, 1, 14, "");
    row("root switch program", root, 1, 6, "");
    row("root 58", root, 1, 58, "");
    // Key 8 has no table entry, so even a function that key 0 accepts is refused.
    row("root key without entry", root, 8, 9, "");
    row("variant Left on the left button", variant, 0, 9, "b0000000");
    row("variant Forward", variant, 2, 12, "b4000000");
    row("variant Back", variant, 2, 13, "b3000000");
    // The variant accepts 36, the one function its set lacks compared with the root's.
    row("variant DPI cycle", variant, 13, 36, "c1000000");
    row("variant keyboard key", variant, 1, 42, "fc000400", 0, 4);
    row("variant custom button 1", variant, 7, 14, "");
    row("variant DPI-", variant, 6, 40, "");  // no entry for key 6
}

void TestUlverdKeyCodec::keyCodes()
{
    QFETCH(quint16, pid);
    QFETCH(int, key);
    QFETCH(int, function);
    QFETCH(int, value);
    QFETCH(int, value2);
    QFETCH(QByteArray, code);
    HDeviceUlverd* device = open(pid);
    QVERIFY(device);
    // The result must be false exactly when the row's code is empty; the last argument is an empty
    // QVariant.
    const bool ok = device->setKeyFunction(KKey(key), KKeyFunction(function), value, value2, QVariant());
    QCOMPARE(ok, !code.isEmpty());
    // A refusal must send nothing at all, so the mouse's log stays empty.
    if (code.isEmpty()) {
        QVERIFY(m_mouse->received().isEmpty());
        return;
    }
    // The entry is read back from the simulated mouse, not from the device object, and its trailer
    // must be zero.
    const Sim::KeyEntry entry = m_mouse->keyEntry(key);
    QCOMPARE(entry.code, code);
    QCOMPARE(int(entry.trailer), 0);
    // The item the device answers decodes to the function again.
    const QMap<KKey, KKeyModelItem> keys = device->getKeys();
    // A key missing from getKeys skips the check instead of failing.
    if (keys.contains(KKey(key)))
        QCOMPARE(keys.value(KKey(key)).getType(), function);
}

void TestUlverdKeyCodec::keyDecoding()
{
    // The devices are built directly, without open, because transToItem only reads a 4-byte code
    // and a key.
    HDeviceUlverd root;
    LogCapture log;
    const quint8 zero[4] = {0, 0, 0, 0};
    // The same four bytes decode differently by key: 37 with a warning logged on key 11, and 0 on
    // key 8.
    QCOMPARE(root.transToItem(zero, 11).getType(), 37);
    QVERIFY(log.contains(QStringLiteral("[Warning] ulverd transToItem warning")));
    QCOMPARE(root.transToItem(zero, 8).getType(), 0);
    // The root's keyboard key, the usage alone, reads back as that key, its usage where a profile takes it.
    const quint8 usage[4] = {0x1B, 0, 0, 0};
    const KKeyModelItem plainKey = root.transToItem(usage, 1);
    QCOMPARE(plainKey.getType(), 42);
    QCOMPARE(plainKey.getValue3(), 0x1B);
    const quint8 ctrl[4] = {0xFC, 1, 0x04, 0};
    // An fc 01 code decodes by its third byte: 04 gives 32, and 56 gives 8, while encoding zoom in
    // gave fc015700.
    QCOMPARE(root.transToItem(ctrl, 1).getType(), 32);
    const quint8 zoomOut[4] = {0xFC, 1, 0x56, 0};
    QCOMPARE(root.transToItem(zoomOut, 1).getType(), 8);
    // Decoding takes an F2 lead byte, with the slot 6 in byte two, although encoding slot 5 wrote
    // f3050001.
    const quint8 macro[4] = {0xF2, 6, 0, 1};
    const KKeyModelItem item = root.transToItem(macro, 2);
    QCOMPARE(item.getType(), 29);
    QCOMPARE(item.getValue2(), 6);

    HDeviceHarlo_Hollis variant;
    // Clearing the log keeps the root's warning from satisfying the check on the variant's
    // warning.
    log.clear();
    const quint8 left[4] = {0xF4, 1, 2, 3};
    // The variant still decodes f4 01 02 03 on key 0 as Left, although it encodes Left as
    // b0000000.
    QCOMPARE(variant.transToItem(left, 0).getType(), 9);
    const quint8 plain[4] = {0xFC, 0, 0x05, 0};
    QCOMPARE(variant.transToItem(plain, 1).getType(), 42);
    const quint8 unknown[4] = {0x99, 0, 0, 0};
    // Only the warning is checked, not the returned item.
    variant.transToItem(unknown, 1);
    QVERIFY(log.contains(QStringLiteral("[Warning] fenrow transToItem warning")));
}

void TestUlverdKeyCodec::everyFunction()
{
    // Which functions have a code, per dialect, over the whole value range; each one that has decodes back.
    const QSet<int> rootWithout{5, 6, 14, 15, 16, 17, 31, 36, 41, 43, 44, 45, 46};
    // The variant's set is the root's without 36.
    const QSet<int> variantWithout{5, 6, 14, 15, 16, 17, 31, 41, 43, 44, 45, 46};
    for (auto dialect : {UlverdKeyCodec::Dialect::Root, UlverdKeyCodec::Dialect::Locked}) {
        const QSet<int>& without = dialect == UlverdKeyCodec::Dialect::Root ? rootWithout : variantWithout;
        for (int function = -2; function <= KFuncLast; ++function) {
            // Expected is true only for -1..57 outside the set, so -2 and every function above 57
            // must be refused.
            const bool expected = function >= -1 && function <= 57 && !without.contains(function);
            UlverdKeyCodec::Parameters p = UlverdKeyCodec::parametersFor(dialect, function, 1, 4);
            // A slot is set so that macro functions have one to encode.
            p.slot = 5;
            // Modifier functions carry their mask, which parametersFor does not provide.
            if (isModifierFunction(function))
                p.mask = modifierFunctionToMask(function);
            UlverdKeyCodec::Code code;
            const bool encoded = UlverdKeyCodec::encode(dialect, function, 1, p, &code);
            QVERIFY2(encoded == expected, qPrintable(QString::number(function)));
            // KFuncNull and KFuncKeyCombination are encoded but not round-tripped.
            if (!encoded || function == KFuncNull || function == KFuncKeyCombination)
                continue;
            QVERIFY2(UlverdKeyCodec::decode(dialect, code.bytes, 1) == function, qPrintable(QString::number(function)));
        }
    }
}

QTEST_MAIN(TestUlverdKeyCodec)
#include "tst_ulverdkeycodec.moc"
