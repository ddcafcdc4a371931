// The feature-report mice's button codes: functions to codes and back, refused functions, and edits of one
// button among the eight written together.

#include "FeatureReportMouseFixture.h"

using namespace FeatureReportMouseTesting;

// Runs the key code checks against a fresh fixture: `init` calls `setUp` before each test function
// and before each data row, and `cleanup` calls `tearDown` after it. So a row never sees the
// simulated mouse, log or faults of the row before.
class TestDunmorKeyCodec : public QObject, private FeatureReportMouseFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void keyCodes_data();
    void keyCodes();
    void refusedFunctions_data();
    void refusedFunctions();
    void keyEdits();
    void keyEditFailures();
};

// --- buttons ---------------------------------------------------------------------------------------------------

void TestDunmorKeyCodec::keyCodes_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<int>("decoded");  // what the code reads back as

    // One row per plain function. A `decoded` of -100 means the code reads back as the function
    // itself, which keeps the table short. Only the rows whose code decodes as a different
    // function name it, for example `KFuncNull` giving all zero bytes that read as
    // `KFuncKeyboardKey`.
    struct Row {
        int function;
        const char* code;
        int decoded;
    };
    const Row rows[] = {
        {KFuncDisable, "07000000", KFuncDisable},      {KFuncNull, "00000000", KFuncKeyboardKey},
        {KFuncCloseWindow, "00043d00", -100},          {KFuncLockComputer, "00080f00", -100},
        {KFuncRun, "00081500", -100},                  {KFuncShowDesktop, "00080700", -100},
        {KFuncTraditionalDesktop, "00081000", -100},   {KFuncSwitchProgram, "00042b00", -100},
        {KFuncZoomIn, "00085700", -100},               {KFuncZoomOut, "00085600", -100},
        {KFuncMouseLeft, "0100f000", -100},            {KFuncMouseMiddle, "0100f200", -100},
        {KFuncMouseRight, "0100f100", -100},           {KFuncMouseForward, "0100f400", -100},
        {KFuncMouseBack, "0100f300", -100},            {KFuncPlayer, "03008301", -100},
        {KFuncPlayPause, "0300cd00", -100},            {KFuncStop, "0300b700", -100},
        {KFuncPreviousSong, "0300b600", -100},         {KFuncNextSong, "0300b500", -100},
        {KFuncVolumeDown, "0300ea00", -100},           {KFuncVolumeUp, "0300e900", -100},
        {KFuncMute, "0300e200", -100},                 {KFuncSniper, "07000405", -100},
        {KFuncFire, "0af01802", -100},                 {KFuncFind, "00081400", -100},
        {KFuncCommonButton, "07000000", KFuncDisable}, {KFuncDpiCycle, "07000300", -100},
        {KFuncRollerForward, "04000100", -100},        {KFuncRollerBack, "04000200", -100},
    };
    // Turns the -100 mark into the row's own function. For example, `KFuncZoomIn` expects
    // `"00085700"` to decode as `KFuncZoomIn`. `KFuncCommonButton` keeps `KFuncDisable`, since
    // both write `"07000000"`.
    for (const Row& r : rows)
        QTest::addRow("function %d", r.function) << r.function << 0 << 0 << hex(r.code)
                                                 << (r.decoded == -100 ? r.function : r.decoded);
    QTest::newRow("macro slot 3") << int(KFuncMacro) << 3 << 0 << hex("09000300") << int(KFuncMacro);
    QTest::newRow("keyboard key A") << int(KFuncKeyboardKey) << 0 << 4 << hex("00000400") << int(KFuncKeyboardKey);
    // x is written as the second byte and y as the third. A mask with the single bit 1 reads back
    // as `KFuncCtrl`, not as a combination, and mask 15 reads as `KFuncCtrlShiftAltWin`.
    QTest::newRow("combination Ctrl+C") << int(KFuncKeyCombination) << 1 << 6 << hex("00010600") << int(KFuncCtrl);
    QTest::newRow("combination mask 15") << int(KFuncKeyCombination) << 15 << 6 << hex("000f0600")
                                         << int(KFuncCtrlShiftAltWin);
    QTest::newRow("Shift") << int(KFuncShift) << 2 << 0 << hex("00020000") << int(KFuncShift);
    QTest::newRow("Alt") << int(KFuncAlt) << 4 << 0 << hex("00040000") << int(KFuncAlt);
    QTest::newRow("Win") << int(KFuncWin) << 8 << 0 << hex("00080000") << int(KFuncWin);
    // These are the eleven masks with two or more of the four low bits set. The single bits 2, 4
    // and 8 are covered by the Shift, Alt and Win rows above.
    const int masks[] = {3, 5, 9, 6, 10, 12, 7, 11, 13, 14, 15};
    // Pairs function 47+i with masks[i] and y 0x10. The expected code is built as `"00"`, then the
    // mask in two hex digits, then `"1000"`. For example, i=0 gives function 47, mask 3 and code
    // `"00031000"`, read back as 47.
    for (int i = 0; i < 11; ++i)
        QTest::addRow("combination %d", 47 + i) << 47 + i << masks[i] << 0x10 << QByteArray::fromHex(
                                                       QByteArray("00") + QByteArray::number(masks[i], 16).rightJustified(2, '0') + "1000")
                                                << 47 + i;
}

void TestDunmorKeyCodec::keyCodes()
{
    QFETCH(int, function);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QByteArray, code);
    QFETCH(int, decoded);
    // Zero-initialised so that the bytes compared below come only from the encoder.
    DunmorKeyCodec::Code out{};
    QVERIFY(DunmorKeyCodec::keyFunctionToCode(function, x, y, &out));
    // The code is four bytes. It is copied into a `QByteArray` so it can be compared with the hex
    // row and handed to the simulator's decoder.
    const QByteArray bytes(reinterpret_cast<const char*>(out.data()), 4);
    QCOMPARE(bytes, code);
    QCOMPARE(DunmorKeyCodec::decode(out), decoded);
    // The mouse reads the code the same way.
    QCOMPARE(Sim::decodeKey(bytes), decoded);
    const KKeyModelItem item = DunmorKeyCodec::keyCodeToItem(out, 2);
    // Bytes are cast to `quint8` because `QByteArray` yields `char`, which may be signed. Without
    // the cast, `0xf0` would compare as -16 against the item's value.
    QCOMPARE((QList<int>{item.getValue1(), item.getValue2(), item.getValue3(), item.getValue4()}),
             (QList<int>{quint8(code[0]), quint8(code[1]), quint8(code[2]), quint8(code[3])}));
    QCOMPARE(item.getType(), decoded);
    QVERIFY(item.getTxt().isEmpty());
}

void TestDunmorKeyCodec::refusedFunctions_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // Each listed function number must be refused with x and y left at zero.
    for (int f : {14, 15, 16, 17, 39, 40, 41, 43, 44, 45, 46, 58, 100, 182})
        QTest::addRow("function %d", f) << f << 0 << 0;
    // 16 needs a fifth bit, one more than the four modifier bits.
    QTest::newRow("combination mask 16") << int(KFuncKeyCombination) << 16 << 4;
    // 256 does not fit in the one byte that holds y.
    QTest::newRow("Ctrl with usage 256") << int(KFuncCtrl) << 1 << 256;
    // Macro slots 0 and 5 are refused. Slot 3 is accepted in `keyCodes_data`.
    QTest::newRow("macro slot 0") << int(KFuncMacro) << 0 << 0;
    QTest::newRow("macro slot 5") << int(KFuncMacro) << 5 << 0;
}

void TestDunmorKeyCodec::refusedFunctions()
{
    QFETCH(int, function);
    QFETCH(int, x);
    QFETCH(int, y);
    KDeviceDunmor* device = open(DeviceIds::kDunmor);
    QVERIFY(device);
    // Preset to 9s, so a refusal that still wrote into `out` would show up below.
    DunmorKeyCodec::Code out{9, 9, 9, 9};
    QVERIFY(!DunmorKeyCodec::keyFunctionToCode(function, x, y, &out));
    QCOMPARE(out, (DunmorKeyCodec::Code{9, 9, 9, 9}));
    const QByteArray before = m_mouse->keyCode(2);
    // The device-level edit must refuse as well, before any command reaches the mouse, and leave
    // key 2's stored code untouched.
    QVERIFY(!device->setKeyFunction(KKey(2), KKeyFunction(function), x, y, QVariant()));
    QVERIFY(m_mouse->commands().isEmpty());
    QCOMPARE(m_mouse->keyCode(2), before);
}

void TestDunmorKeyCodec::keyEdits()
{
    KDeviceDunmor* device = open(DeviceIds::kDunmor);
    QVERIFY(device);

    // Slots map to keys; unused slots are not reported.
    m_mouse->setSlotCode(7, hex("0100f000"));
    const QMap<KKey, KKeyModelItem> keys = device->getKeys();
    // `QMap` lists keys in ascending order, so this list is fixed by key order, not by slot order.
    // Slot 7, filled just above, belongs to no key and is not reported.
    QCOMPARE(keys.keys(), (QList<KKey>{KKey(0), KKey(1), KKey(2), KKey(3), KKey(4), KKey(11), KKey(12), KKey(13)}));
    const QMap<int, int> factory{{0, KFuncMouseLeft}, {1, KFuncMouseRight}, {2, KFuncMouseMiddle},
                                 {3, KFuncMouseForward}, {4, KFuncMouseBack}, {11, KFuncRollerForward},
                                 {12, KFuncRollerBack}, {13, KFuncDpiCycle}};
    for (auto it = factory.cbegin(); it != factory.cend(); ++it)
        QCOMPARE(keys.value(KKey(it.key())).getType(), it.value());

    // A macro on key 4 and a keyboard key on key 2: every other button keeps its function and the macro key
    // its macro, on the mouse.
    QVERIFY(device->setKeyFunction(KKey(4), KKeyFunction(KFuncMacro), 2, QVariant(), QVariant()));
    QVERIFY(device->setKeyFunction(KKey(2), KKeyFunction(KFuncKeyboardKey), 0, 4, QVariant()));
    QCOMPARE(m_mouse->slotCode(2), hex("00000400"));
    // Key 4 now holds the macro code for slot 2, the same shape as `"09000300"` for slot 3 in the
    // code table.
    QCOMPARE(m_mouse->keyCode(4), hex("09000200"));
    for (auto it = factory.cbegin(); it != factory.cend(); ++it) {
        // Keys 2 and 4 are skipped because they were edited. Every other key must still hold its
        // factory function, because all eight codes are written together.
        if (it.key() != 2 && it.key() != 4)
            QCOMPARE(m_mouse->keyFunction(it.key()), it.value());
    }
    // Slots no button uses keep what the mouse had.
    QCOMPARE(m_mouse->slotCode(7), hex("0100f000"));

    // Null puts a key's own function back: key 13 is the DPI cycle button.
    QVERIFY(device->setKeyFunction(KKey(13), KKeyFunction(KFuncDisable), 0, 0, QVariant()));
    QCOMPARE(m_mouse->keyFunction(13), int(KFuncDisable));
    QVERIFY(device->setKeyFunction(KKey(13), KKeyFunction(KFuncNull), 0, 0, QVariant()));
    // Null restores the key's own code into its slot. Key 13 sits in slot 3, not slot 13, and gets
    // `"07000300"`, the `KFuncDpiCycle` code.
    QCOMPARE(m_mouse->slotCode(3), hex("07000300"));
    QVERIFY(device->setKeyFunction(KKey(2), KKeyFunction(KFuncNull), 0, 0, QVariant()));
    QCOMPARE(m_mouse->keyFunction(2), int(KFuncMouseMiddle));

    // A key without a slot is refused.
    m_mouse->clearLog();
    // Key 5 is not among the reported keys, so it has no slot.
    QVERIFY(!device->setKeyFunction(KKey(5), KKeyFunction(KFuncMouseLeft), 0, 0, QVariant()));
    QVERIFY(m_mouse->commands().isEmpty());
}

void TestDunmorKeyCodec::keyEditFailures()
{
    // The first edit reads the buttons when they are not known yet; a failed read sends nothing.
    KDeviceDunmor* device = open(DeviceIds::kDunmor);
    QVERIFY(device);
    // The first reply fails, so the button read that the first edit needs does not complete.
    m_mouse->failReply(0);
    QVERIFY(!device->setKeyFunction(KKey(1), KKeyFunction(KFuncMouseBack), 0, 0, QVariant()));
    // Only the read command went out. The edit stops before any write.
    QCOMPARE(m_mouse->commands(), (QList<QByteArray>{command("9201")}));
    QVERIFY(m_mouse->pagesWritten().isEmpty());
    // The same edit now succeeds, because the button read is repeated rather than left half done.
    QVERIFY(device->setKeyFunction(KKey(1), KKeyFunction(KFuncMouseBack), 0, 0, QVariant()));
    QCOMPARE(m_mouse->keyFunction(1), int(KFuncMouseBack));
    // Key 0 keeps its factory function, so the write was built from what was read.
    QCOMPARE(m_mouse->keyFunction(0), int(KFuncMouseLeft));

    // A write that fails part way: the buttons are read again before the next edit.
    m_mouse->clearLog();
    // The page write at index 1 fails after one page has gone through.
    m_mouse->failPageWrite(1);
    QVERIFY(!device->setKeyFunction(KKey(12), KKeyFunction(KFuncMute), 0, 0, QVariant()));
    // The cached slot codes are dropped, so the next edit must read the mouse again instead of
    // trusting a half-written state.
    QVERIFY(device->slotCodes().isEmpty());
    m_mouse->clearLog();
    m_mouse->clearFaults();
    QVERIFY(device->setKeyFunction(KKey(12), KKeyFunction(KFuncMute), 0, 0, QVariant()));
    // The retry sends the read again before its write command.
    QCOMPARE(m_mouse->commands(), (QList<QByteArray>{command("9201"), command("12010040")}));
    QCOMPARE(m_mouse->keyFunction(12), int(KFuncMute));
    // Key 1 still has the function set in the earlier successful edit, which the fresh read picked
    // up.
    QCOMPARE(m_mouse->keyFunction(1), int(KFuncMouseBack));
}

QTEST_MAIN(TestDunmorKeyCodec)
#include "tst_dunmorkeycodec.moc"
