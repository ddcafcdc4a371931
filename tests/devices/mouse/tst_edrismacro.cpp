// The two-collection mice's macro records: the items each event becomes, the record's limits, the events
// filtered out and the left button's guard.

#include "TwoCollectionMouseFixture.h"

using namespace TwoCollectionMouseTesting;

class TestEdrisMacro : public QObject, private TwoCollectionMouseFixture
{
    Q_OBJECT

private slots:
    // QtTest calls init before and cleanup after every test function, so each test gets its own
    // setUp/tearDown pair from the fixture and starts from a newly set-up mouse.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // Each row pairs an event list and the ignore-delays flag with the exact item sequence
    // EdrisMacro::encode must produce; the slot then sends the same list through the device.
    void goldenMacroItems_data();
    void goldenMacroItems();
    void macroRecordLimits();
    void macroFilter();
    void leftKeyGuard();
};

// --- macros ----------------------------------------------------------------------------------------------------

void TestEdrisMacro::goldenMacroItems_data()
{
    QTest::addColumn<QVector<KMacroItem>>("macro");
    QTest::addColumn<bool>("ignoreDelays");
    QTest::addColumn<QVector<Item>>("expected");
    const int a = 4;
    QTest::newRow("press, 30 ms, release") << QVector<KMacroItem>{press(a), delay(30), press(a, true)} << false
                                           << items({30, a, 0x81, a, 0, 0});
    QTest::newRow("press, 250 ms") << QVector<KMacroItem>{press(a), delay(250)} << false
                                   << items({0, 1, 0, 2, 50, a, 0, 0});
    QTest::newRow("press, 100 ms, 50 ms") << QVector<KMacroItem>{press(a), delay(100), delay(50)} << false
                                          << items({0, 1, 0, 1, 50, a, 0, 0});
    QTest::newRow("release, 200 ms") << QVector<KMacroItem>{press(a, true), delay(200)} << false
                                     << items({0, 1, 0, 2, 0x81, a, 0, 0});
    // This row expects the same items as the zero-delay row below, so with the flag set the 300 ms
    // delay and the trailing 5 ms delay leave nothing behind.
    QTest::newRow("ignore delays") << QVector<KMacroItem>{press(a), delay(300), press(a, true), delay(5)} << true
                                   << items({1, a, 0x81, a, 0, 0});
    QTest::newRow("zero delay") << QVector<KMacroItem>{press(a), delay(0), press(a, true)} << false
                                << items({1, a, 0x81, a, 0, 0});
    QTest::newRow("leading delays") << QVector<KMacroItem>{delay(40), delay(300), press(a), delay(20), delay(0)}
                                    << false << items({20, a, 0, 0});
    QTest::newRow("move, 0 ms, 300 ms") << QVector<KMacroItem>{move(5, -3), delay(0), delay(300), press(a)} << false
                                        << items({0, 2, 5, 3, 0, 3, 1, 0x2C, 1, a, 0, 0});
    QTest::newRow("long delay after a move") << QVector<KMacroItem>{move(1, 1), delay(70000)} << false
                                             << items({0, 2, 1, 0xFF, 0, 3, 0xFF, 0xFF, 0, 0});
    // Moves of ±300 lie outside a signed byte's range, so this row fixes what encode records for a
    // move that large in either direction.
    QTest::newRow("large moves") << QVector<KMacroItem>{move(300, 300), move(-300, -300)} << false
                                 << items({0, 2, 0x7F, 0x80, 0, 2, 0x80, 0x7F, 0, 0});
    QTest::newRow("buttons and a still move") << QVector<KMacroItem>{
        KMacroItem(KMacroItem::MouseButton, 1, 0, false, QStringLiteral("L")), move(0, 0),
        KMacroItem(KMacroItem::MouseButton, 3, 0, true, QStringLiteral("R"))} << false
                                              << items({1, 0xF0, 0x81, 0xF1, 0, 0});
    QTest::newRow("hours of delay") << QVector<KMacroItem>{press(a), delay(9000000)} << false
                                    << items({0, 1, 0xFF, 0xFF, 1, a, 0, 0});
}

// Two stages per row: the encoder alone, then the driver path, where setMacro writes the record
// that the simulator decodes at the key's address, and setKeyFunction points key 11's code at that
// record.
void TestEdrisMacro::goldenMacroItems()
{
    QFETCH(QVector<KMacroItem>, macro);
    QFETCH(bool, ignoreDelays);
    QFETCH(QVector<Item>, expected);
    EdrisMacroStruct record;
    QVERIFY(EdrisMacro::encode(macro, ignoreDelays, 1, &record));
    QCOMPARE(record.items, expected);
    QCOMPARE(int(record.header[0]), 0);
    QCOMPARE(int(record.header[1]), 1);

    // On the mouse: the record at the key's address, as the mouse decodes it.
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    // A repeat count of 258 does not fit in one byte, so comparing stored.repeat with 258 below
    // shows the count is kept whole on the mouse.
    QCOMPARE(mouse->setMacro(ignoreDelays, MacroPlayToggle, macro, 258, 11), 1);
    const Sim::MacroRecord stored = m_mouse->macro(0xA4);
    QVERIFY(stored.terminated);
    QCOMPARE(stored.repeat, 258);
    QCOMPARE(stored.items.size(), expected.size());
    // The whole write is expected to record exactly one sleep, of 100 ms.
    QCOMPARE(Platform::recordedSleeps(), QList<int>{100});
    // The next macro key takes the play mode.
    QVERIFY(mouse->setKeyFunction(KKey(11), KKeyFunction(KFuncMacro), 0, 0, QVariant()));
    const Sim::KeyCode code = m_mouse->keyAt(388, 11);
    QCOMPARE(code.function, 29);
    // Play code 2 is what the MacroPlayToggle passed to setMacro is expected to become; function
    // 29 and address 0xA4 match the record read back above.
    QCOMPARE(code.playCode, 2);
    QCOMPARE(code.macroAddress, 0xA4);
}

void TestEdrisMacro::macroRecordLimits()
{
    // 510 events and the end item fill the record; one more event does not fit and nothing is sent.
    QVector<KMacroItem> events;
    for (int i = 0; i < 510; ++i)
        events << press(4 + i % 20, i % 2 == 1);
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    QCOMPARE(mouse->setMacro(false, MacroPlayCycles, events, 1, 0), 1);
    QCOMPARE(m_mouse->macro(0x8C).items.size(), 511);
    QVERIFY(m_mouse->macro(0x8C).terminated);
    // Clearing the log lets the empty-blocks check below see only the oversized attempt.
    m_mouse->clearLog();
    events << press(4);
    QCOMPARE(mouse->setMacro(false, MacroPlayCycles, events, 1, 0), 0);
    QVERIFY(m_mouse->blocks().isEmpty());
    // A key without a macro address, and a failed send.
    QCOMPARE(mouse->setMacro(false, MacroPlayCycles, {press(4)}, 1, 10), 0);
    QVERIFY(m_mouse->blocks().isEmpty());
    // From the first transfer on, every send fails, so setMacro reports 0.
    m_mouse->failFrom(0);
    QCOMPARE(mouse->setMacro(false, MacroPlayCycles, {press(4)}, 1, 0), 0);
    // The left button's press macros have slots 1000..1003 at 0xD0..0xDC.
    m_mouse->clearFaults();
    for (int slot = 1000; slot <= 1003; ++slot)
        QCOMPARE(mouse->setMacro(false, MacroPlayCycles, {press(4 + slot - 1000)}, 1, slot), 1);
    QCOMPARE(m_mouse->macroAddresses().mid(1), (QList<int>{0xD0, 0xD4, 0xD8, 0xDC}));
    // Slot 1003 carries key code 4 + 1003 - 1000 = 7, proving that each slot kept its own event.
    QCOMPARE(m_mouse->macro(0xDC).events.first().code, 7);
    // The macro id is the key itself.
    int id = -1;
    QVERIFY(mouse->checkMacroId(7, &id));
    QCOMPARE(id, 7);
}

void TestEdrisMacro::macroFilter()
{
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    QVector<KMacroItem> empty;
    int id = 3;
    // An empty list is refused outright.
    QVERIFY(!mouse->macroFilter(empty, &id));
    // The refusal is the answer; the key model tells the user.
    QVERIFY(m_services->tips.isEmpty());

    // A press without its release gets one at the end; a release without a press goes; a last delay goes.
    QVector<KMacroItem> list{KMacroItem(KMacroItem::KeyboardKey, 5, 0, true, QStringLiteral("B")), press(4),
                             delay(10)};
    QVERIFY(mouse->macroFilter(list, &id));
    // Traced: the release of key 5 has no press and is dropped, delay 10 stays because the
    // appended release of key 4 now follows it.
    QCOMPARE(list, (QVector<KMacroItem>{press(4), delay(10), press(4, true)}));
    list = {press(4), press(4, true), delay(10)};
    QVERIFY(mouse->macroFilter(list, &id));
    // Here the press already has its release, so only the trailing delay is removed.
    QCOMPARE(list, (QVector<KMacroItem>{press(4), press(4, true)}));
}

void TestEdrisMacro::leftKeyGuard()
{
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    listKeys({0, 1, 7});
    auto item = [this](int index) { return m_keys->getKeyList().at(index).value<KKeyModelItem*>(); };
    // Index 0 is key 0 and index 2 is key 7, in the order given to listKeys.
    item(0)->setType(9);
    // The session is refreshed after each type change, before checkLeftKey is asked.
    mouse->session().refreshUiState();
    // With only key 0's item at type 9, checking key 0 is refused and, as in macroFilter, no tip
    // is left.
    QVERIFY(!mouse->checkLeftKey(0));
    QVERIFY(m_services->tips.isEmpty());
    QVERIFY(mouse->checkLeftKey(7));
    item(2)->setType(9);
    mouse->session().refreshUiState();
    // Once key 7's item also has type 9, the same check on key 0 passes.
    QVERIFY(mouse->checkLeftKey(0));
}

QTEST_MAIN(TestEdrisMacro)
#include "tst_edrismacro.moc"
