// The two-collection mice's key codec: functions to button codes and back, keys read back on their button,
// refused keys and key combinations.

#include "TwoCollectionMouseFixture.h"

using namespace TwoCollectionMouseTesting;

class TestEdrisKeyCodec : public QObject, private TwoCollectionMouseFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void codecRoundTrip();
    void keyDecoding_data();
    void keyDecoding();
    void keysReadBackOnTheirButton_data();
    void keysReadBackOnTheirButton();
    void refusedKeys_data();
    void refusedKeys();
    void compositeKeys();
};

// --- keys ------------------------------------------------------------------------------------------------------

// Every function with a code reads back as itself on its own button, in both dialects (the codes two
// functions share read as the one the button decides).
void TestEdrisKeyCodec::codecRoundTrip()
{
    using namespace EdrisKeyCodec;
    // The modifier mask a modifier function carries in its code.
    const QMap<int, int> masks{{32, 1}, {33, 2}, {34, 4}, {35, 8}, {47, 3}, {48, 5}, {49, 9}, {50, 6},
                               {51, 10}, {52, 12}, {53, 7}, {54, 11}, {55, 13}, {56, 14}, {57, 15}};
    // These are the buttons on which some functions must be decoded, because the same code decodes
    // differently per button; every other function is decoded on button 1.
    const QMap<int, int> homes{{KFuncCustomButton1, 7}, {KFuncCustomButton2, 8}, {KFuncCustomButton3, 9},
                               {KFuncSideRollerUp, 9}, {KFuncSideRollerDown, 10}};
    int checked = 0;
    // Every function from -1 to 182 is tried in both dialects; when encode refuses a function,
    // that function has no code and is skipped.
    for (Dialect dialect : {Dialect::Root, Dialect::Orlan}) {
        for (int function = -1; function <= 182; ++function) {
            // p1 carries the modifier mask for modifier functions and 2 for a macro; p2 is 4, or
            // 0x8C for a macro.
            const int p1 = function == KFuncMacro ? 2 : masks.value(function, 0);
            const int p2 = function == KFuncMacro ? 0x8C : 4;
            KKeyCode code;
            if (!encode(dialect, function, quint8(p1), quint8(p2), &code))
                continue;
            int expected = function;
            // The empty code sends nothing: it reads as the button switched off, whichever of the two wrote it.
            if (function == KFuncNull)
                expected = KFuncDisable;
            else if (function == KFuncKeyCombination)
                expected = KFuncKeyboardKey;
            else if (dialect == Dialect::Root && function == KFuncSideRollerUp)
                expected = KFuncVolumeDown;
            else if (dialect == Dialect::Root && function == KFuncSideRollerDown)
                expected = KFuncVolumeUp;
            else if (dialect == Dialect::Orlan && function == KFuncCustomButton3)
                expected = KFuncModeSwitch;
            const int key = homes.value(function, 1);
            QVERIFY2(decode(dialect, code, key) == expected,
                     qPrintable(QStringLiteral("function %1 reads as %2").arg(function).arg(decode(dialect, code, key))));
            ++checked;
        }
    }
    // More than 80 encodes over both dialects must have succeeded, so the loop cannot pass by
    // skipping everything.
    QVERIFY(checked > 80);
    KKeyCode code;
    // These calls are refused: Orlan has no code for Ctrl or Ctrl+Shift+Alt+Win, and Root has none
    // for these two functions.
    QVERIFY(!encode(Dialect::Orlan, KFuncCtrl, 1, 4, &code));
    QVERIFY(!encode(Dialect::Orlan, KFuncCtrlShiftAltWin, 15, 4, &code));
    QVERIFY(!encode(Dialect::Root, KFuncTraditionalDesktop, 0, 0, &code));
    QVERIFY(!encode(Dialect::Root, KFuncAKey, 0, 0, &code));
    // Orlan custom button 2 encodes as (0, 0x5C), not Root's 33; see the keyDecoding rows for how
    // each dialect reads the other's code.
    QVERIFY(encode(Dialect::Orlan, KFuncCustomButton2, 0, 0, &code));
    QCOMPARE(code, KKeyCode(0, 0x5C));
}

void TestEdrisKeyCodec::keyDecoding_data()
{
    QTest::addColumn<bool>("orlan");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("function");
    // b packs four ints into a four-byte code.
    auto b = [](int a, int c, int d, int e) {
        const char bytes[4] = {char(a), char(c), char(d), char(e)};
        return QByteArray(bytes, 4);
    };
    // The same bytes decode per button: 17,0,0,0 is custom 1 (14) on key 7 and the left button (9)
    // on key 0.
    QTest::newRow("custom 1 on key 7") << false << b(17, 0, 0, 0) << 7 << 14;
    QTest::newRow("its code elsewhere is the left button") << false << b(17, 0, 0, 0) << 0 << 9;
    QTest::newRow("custom 2 on key 8") << false << b(0, 0, 33, 0) << 8 << 15;
    QTest::newRow("its code elsewhere is a key") << false << b(0, 0, 33, 0) << 2 << 42;
    QTest::newRow("custom 3 on key 9") << false << b(8, 0, 3, 0) << 9 << 16;
    QTest::newRow("its code elsewhere is the mode switch") << false << b(8, 0, 3, 0) << 5 << 43;
    QTest::newRow("wheel forward") << false << b(4, 0, 1, 0) << 11 << 37;
    QTest::newRow("wheel back") << false << b(4, 0, 2, 0) << 12 << 38;
    QTest::newRow("nothing") << false << b(0, 0, 0, 0) << 3 << -1;
    QTest::newRow("ctrl") << false << b(0, 1, 4, 0) << 3 << 32;
    QTest::newRow("win") << false << b(0, 8, 4, 0) << 3 << 35;
    QTest::newRow("show desktop") << false << b(0, 8, 7, 0) << 3 << 4;
    QTest::newRow("alt+win") << false << b(0, 12, 4, 0) << 3 << 52;
    QTest::newRow("player") << false << b(3, 0, 131, 1) << 3 << 18;
    QTest::newRow("sniper") << false << b(7, 0, 4, 10) << 3 << 26;
    QTest::newRow("fire") << false << b(10, 0xF0, 16, 2) << 3 << 27;
    QTest::newRow("macro") << false << b(9, 4, 0, 0x8C) << 0 << 29;
    // An unknown type byte, 0x0D, decodes to function 0.
    QTest::newRow("unknown type") << false << b(0x0D, 0, 3, 0) << 4 << 0;
    QTest::newRow("orlan custom 2") << true << b(0, 0, 0x5C, 0) << 8 << 15;
    QTest::newRow("orlan root's custom 2 code") << true << b(0, 0, 33, 0) << 8 << 42;
    QTest::newRow("orlan side wheel up") << true << b(3, 0, 0xEA, 0) << 9 << 45;
    QTest::newRow("orlan volume down elsewhere") << true << b(3, 0, 0xEA, 0) << 10 << 23;
    QTest::newRow("orlan side wheel down") << true << b(3, 0, 0xE9, 0) << 10 << 46;
    QTest::newRow("orlan mode switch on key 9") << true << b(8, 0, 3, 0) << 9 << 43;
}

void TestEdrisKeyCodec::keyDecoding()
{
    QFETCH(bool, orlan);
    QFETCH(QByteArray, bytes);
    QFETCH(int, key);
    QFETCH(int, function);
    const KKeyCode code = KKeyCode::fromBytes(reinterpret_cast<const quint8*>(bytes.constData()));
    QCOMPARE(EdrisKeyCodec::decode(orlan ? EdrisKeyCodec::Dialect::Orlan : EdrisKeyCodec::Dialect::Root, code, key),
             function);
    // The emulator plays the same function for it.
    // (The mouse plays nothing, 0, for the empty code the program reads as switched off.)
    QCOMPARE(Sim::decodeKey(bytes, key, quint16(orlan ? kOrlan : kEdris)).function,
             function == KFuncDisable ? 0 : function == 0 && bytes.at(0) ? -2 : function);
}

// place is the image offset the emulator reads each key at; Tamsin swaps keys 7 and 8 (364 and
// 360).
void TestEdrisKeyCodec::keysReadBackOnTheirButton_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("place");
    for (int pid : {kEdris, kTamsin}) {
        const QByteArray name = DeviceIds::find(pid)->typeName;
        QTest::newRow((name + " 7").constData()) << pid << 7 << (pid == kTamsin ? 364 : 360);
        QTest::newRow((name + " 8").constData()) << pid << 8 << (pid == kTamsin ? 360 : 364);
        QTest::newRow((name + " 11").constData()) << pid << 11 << 388;
        QTest::newRow((name + " 12").constData()) << pid << 12 << 392;
    }
    QTest::newRow("Orlan 9") << kOrlan << 9 << 384;
    QTest::newRow("Orlan 10") << kOrlan << 10 << 380;
    QTest::newRow("Selwin 11") << kSelwin << 11 << 388;
}

void TestEdrisKeyCodec::keysReadBackOnTheirButton()
{
    QFETCH(int, pid);
    QFETCH(int, key);
    QFETCH(int, place);
    FDeviceEdris* mouse = open(pid);
    QVERIFY(mouse);
    // Four functions are written to the row's key in turn, and each must read back both through
    // getKeys and at the emulator's place.
    for (int function : {KFuncMute, KFuncRollerBack, KFuncRollerForward, KFuncDpiDown}) {
        QVERIFY(mouse->setKeyFunction(KKey(key), KKeyFunction(function), 0, 0, QVariant()));
        QCOMPARE(mouse->getKeys().value(KKey(key)).getType(), function);
        QCOMPARE(m_mouse->keyAt(place, key).function, function);
    }
}

void TestEdrisKeyCodec::refusedKeys_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("function");
    QTest::newRow("key 10") << kEdris << 10 << int(KFuncMute);
    QTest::newRow("Orlan key 6") << kOrlan << 6 << int(KFuncMute);
    QTest::newRow("a press macro slot") << kEdris << 1000 << int(KFuncMute);
    QTest::newRow("Orlan Ctrl") << kOrlan << 1 << int(KFuncCtrl);
    QTest::newRow("a keyboard key function") << kEdris << 1 << int(KFuncAKey);
}

void TestEdrisKeyCodec::refusedKeys()
{
    QFETCH(int, pid);
    QFETCH(int, key);
    QFETCH(int, function);
    FDeviceEdris* mouse = open(pid);
    QVERIFY(mouse);
    // The profile is saved before the refused call so that the refusal can be shown to change
    // nothing and send no blocks.
    const QByteArray before = mouse->profile();
    QVERIFY(!mouse->setKeyFunction(KKey(key), KKeyFunction(function), 1, 4, QVariant()));
    QVERIFY(m_mouse->blocks().isEmpty());
    QCOMPARE(mouse->profile(), before);
}

void TestEdrisKeyCodec::compositeKeys()
{
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    // listKeys sets which keys the key editor lists; the editor items are indexed by position in
    // this list, so item(2) is key 5.
    listKeys({0, 1, 5, 6});
    // Function 0 restores the key's own function.
    QVERIFY(mouse->setCompositeKey(KKey(0), KKeyFunction(0), 0, 0));
    // Key k's four bytes sit at 332 + 4k (key 6 at 356, key 5 at 352); restoring key 0 writes its
    // own code, and the editor item then reads type 9, the left button.
    QCOMPARE(mouse->profile().mid(332, 4), QByteArray("\x01\x00\xF0\x00", 4));
    auto item = [this](int index) { return m_keys->getKeyList().at(index).value<KKeyModelItem*>(); };
    QCOMPARE(item(0)->getType(), 9);
    // Mask 8 with usage 15 is Lock the computer.
    QVERIFY(mouse->setCompositeKey(KKey(1), KKeyFunction(KFuncKeyCombination), 8, 15));
    QCOMPARE(mouse->profile().mid(336, 4), QByteArray("\x00\x08\x0F\x00", 4));
    QCOMPARE(item(1)->getType(), 2);
    // A plain combination with mask 0 is a keyboard key; a combination naming a function without a code stays
    // the combination.
    QVERIFY(mouse->setCompositeKey(KKey(5), KKeyFunction(KFuncKeyCombination), 0, 4));
    // Mask 0 with usage 4 turns the combination into a keyboard key in the editor.
    QCOMPARE(item(2)->getType(), int(KFuncKeyboardKey));
    QVERIFY(mouse->setCompositeKey(KKey(6), KKeyFunction(KFuncKeyCombination), 4, 43));
    QCOMPARE(mouse->profile().mid(356, 4), QByteArray("\x00\x04\x2B\x00", 4));
    // Nothing was written: the next write carries them.
    QVERIFY(m_mouse->blocks().isEmpty());
    // A key the key editor does not list, and a key without a place, are refused.
    QVERIFY(!mouse->setCompositeKey(KKey(2), KKeyFunction(KFuncMute), 0, 0));
    // Key 10 is now listed but has no place in the profile, so the write below is still refused.
    listKeys({0, 10});
    QVERIFY(!mouse->setCompositeKey(KKey(10), KKeyFunction(KFuncMute), 0, 0));
    // The side-swap models restore DPI Cycle on key 5.
    cleanup();
    init();
    FDeviceEdris* tamsin = open(kTamsin);
    QVERIFY(tamsin);
    listKeys({5});
    QVERIFY(tamsin->setCompositeKey(KKey(5), KKeyFunction(0), 0, 0));
    // Key 5 sits at 332 + 20 = 352 on Tamsin.
    QCOMPARE(tamsin->profile().mid(352, 4), QByteArray("\x07\x00\x03\x00", 4));
}

QTEST_MAIN(TestEdrisKeyCodec)
#include "tst_edriskeycodec.moc"
