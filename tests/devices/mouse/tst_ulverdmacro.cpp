// The two-page mice's macros: each model's packets, the events they carry, refusals, slots and the events
// filtered out.

#include "TwoPageMouseFixture.h"

using namespace TwoPageMouseTesting;

class TestUlverdMacro : public QObject, private TwoPageMouseFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void macroPackets_data();
    void macroPackets();
    void macroEvents();
    void macroRefusals();
    void macroSlots();
    void macroFilter();
};

// --- macros ---------------------------------------------------------------------------------------------------

void TestUlverdMacro::macroPackets_data()
{
    QTest::addColumn<int>("keyEvents");
    QTest::addColumn<QList<int>>("lengths");
    QTest::newRow("26 bytes") << 13 << QList<int>{57};
    QTest::newRow("27 bytes") << 0 << QList<int>{57, 1};  // built below: 12 keys and a delay
    QTest::newRow("83 bytes") << -1 << QList<int>{57, 57, 0};
}

void TestUlverdMacro::macroPackets()
{
    QFETCH(int, keyEvents);
    QFETCH(QList<int>, lengths);
    HDeviceUlverd* device = open(DeviceIds::kUlverd);
    QVERIFY(device);
    QVector<KMacroItem> items;
    if (keyEvents > 0)
        items = ::keyEvents(keyEvents);
    else if (keyEvents == 0)
        items = ::keyEvents(12) << delay(10);           // 24 + 3
    else
        items = ::keyEvents(40) << delay(10);           // 80 + 3
    QByteArray events;
    QVERIFY(UlverdMacro::encodeEvents(items, false, &events));
    QCOMPARE(events.size(), keyEvents > 0 ? 26 : keyEvents == 0 ? 27 : 83);

    QCOMPARE(device->setMacro(false, MacroPlayCycles, items, 3, 5), 1);
    const Sim::Macro macro = m_mouse->macro(5);
    QVERIFY(macro.valid);
    QCOMPARE(macro.events, events);
    QCOMPARE(macro.packets, lengths.size());
    for (int i = 0; i < lengths.size(); ++i)
        QCOMPARE(int(quint8(macro.rawPackets.at(i).at(6))), lengths.at(i));
    // 100 ms, then 150 ms before each of the two commands' steps and every packet's two steps.
    QCOMPARE(Platform::recordedSleeps().first(), 100);
    QCOMPARE(Platform::recordedSleeps().size(), 4 + 2 * lengths.size());
}

void TestUlverdMacro::macroEvents()
{
    HDeviceUlverd* device = open(DeviceIds::kUlverd);
    QVERIFY(device);
    // Delays of 0 and with ignore-delays go as 1; over 65535 they are held at 65535; movements at +-255; a
    // trailing movement ends with a delay of 1.
    const QVector<KMacroItem> items{key(4, false), delay(0), key(4, true), delay(99999), move(-300, 2), move(0, 0)};
    QCOMPARE(device->setMacro(false, MacroPlayCycles, items, 1, 4), 1);
    QList<Sim::Event> decoded = m_mouse->macro(4).decoded;
    QCOMPARE(decoded.size(), 6);
    QCOMPARE(decoded.at(1).value1, 1);
    QCOMPARE(decoded.at(3).value1, 65535);
    QCOMPARE(decoded.at(4).value1, -255);
    QCOMPARE(decoded.at(4).value2, 2);
    QCOMPARE(decoded.at(5).kind, Sim::Event::Delay);
    QCOMPARE(decoded.at(5).value1, 1);
    QCOMPARE(device->setMacro(true, MacroPlayCycles, {key(4, false), delay(500), key(4, true)}, 1, 4), 1);
    QCOMPARE(m_mouse->macro(4).decoded.at(1).value1, 1);

    // The variant: each record's delay field carries the delay after it; leading delays go, runs add up.
    m_mouse.reset();
    cleanup();
    init();
    device = open(DeviceIds::kHarloHollis);
    QVERIFY(device);
    const QVector<KMacroItem> variantItems{delay(70),        key(4, false), delay(200), delay(300),
                                           move(5, -5),      key(4, true),  delay(65000), delay(65000)};
    QCOMPARE(device->setMacro(false, MacroPlayCycles, variantItems, 1, 2), 1);
    const Sim::Macro macro = m_mouse->macro(2);
    QVERIFY(macro.valid);
    QCOMPARE(macro.eventCount, 3);
    QCOMPARE(macro.decoded.at(0).delay, 500);
    QCOMPARE(macro.decoded.at(1).kind, Sim::Event::Move);
    QCOMPARE(macro.decoded.at(1).delay, 1);   // the movement's own field: 1, 1, 0
    QCOMPARE(macro.decoded.at(2).delay, 65535);
    // (5 + 3 x N) steps of 300 ms.
    QCOMPARE(Platform::recordedSleeps(), QVector<int>(5 + 3, 300).toList());
}

void TestUlverdMacro::macroRefusals()
{
    HDeviceUlverd* device = open(DeviceIds::kUlverd);
    QVERIFY(device);
    // Longer than the buffer: nothing is sent.
    QCOMPARE(device->setMacro(false, MacroPlayCycles, keyEvents(1361), 1, 4), 0);
    QVERIFY(m_mouse->received().isEmpty());
    // So is a slot the mouse does not have.
    QCOMPARE(device->setMacro(false, MacroPlayCycles, keyEvents(2), 1, 3), 0);
    QCOMPARE(device->setMacro(false, MacroPlayCycles, keyEvents(2), 1, 9), 0);
    QVERIFY(m_mouse->received().isEmpty());

    // A failure at any packet ends the transfer; the packets before it went out.
    const QVector<KMacroItem> items = keyEvents(50);  // three data packets
    for (int failAt = 0; failAt < 5; ++failAt) {
        m_mouse->clearLog();
        m_mouse->clearFaults();
        if (failAt % 2 == 0)
            m_mouse->failReport(failAt);
        else
            m_mouse->refuseReport(failAt);
        QCOMPARE(device->setMacro(false, MacroPlayCycles, items, 1, 6), 0);
        QCOMPARE(m_mouse->received().size(), failAt % 2 == 0 ? failAt : failAt + 1);
    }
    m_mouse->clearFaults();
    m_mouse->dropReplyTo(2);
    QCOMPARE(device->setMacro(false, MacroPlayCycles, items, 1, 6), 0);
}

void TestUlverdMacro::macroSlots()
{
    HDeviceUlverd* device = open(DeviceIds::kUlverd);
    QVERIFY(device);
    int slot = -1;
    const int macroKeys[] = {1, 2, 3, 4, 11};
    QList<int> taken;
    for (int key : macroKeys) {
        QVERIFY(device->checkMacroId(key, &slot));
        taken << slot;
        QVERIFY(device->setKeyFunction(KKey(key), KFuncMacro, slot, QVariant(), QVariant()));
    }
    QCOMPARE(taken, (QList<int>{4, 5, 6, 7, 8}));
    // A sixth key is refused; a key that has a slot keeps it.
    LogCapture log;
    QVERIFY(!device->checkMacroId(12, &slot));
    QVERIFY(log.contains(QStringLiteral("Five macros have been set")));
    slot = -1;
    QVERIFY(device->checkMacroId(3, &slot));
    QCOMPARE(slot, 6);
    QVERIFY(!device->checkMacroId(8, &slot));   // no entry
    // A macro code naming a slot outside 4..8 does not widen the table: with four macro keys, the free
    // slots are 7 (key 4 moved to 20) and 8.
    QVERIFY(device->setKeyFunction(KKey(4), KFuncMacro, 20, QVariant(), QVariant()));
    QVERIFY(device->setKeyFunction(KKey(11), KFuncRollerForward, QVariant(), QVariant(), QVariant()));
    QVERIFY(device->checkMacroId(12, &slot));
    QCOMPARE(slot, 7);
    QCOMPARE(device->macroSlots().keys(), (QList<int>{4, 5, 6, 7, 8}));

    // Left: the last key doing it is kept.
    QVERIFY(!device->checkLeftKey(0));
    QVERIFY(device->checkLeftKey(1));

    // The variant's slot is the key's place in its list.
    cleanup();
    init();
    device = open(DeviceIds::kDunmorHollis);
    QVERIFY(device);
    slot = -1;
    QVERIFY(device->checkMacroId(13, &slot));
    QCOMPARE(slot, 6);
    slot = -1;
    QVERIFY(!device->checkMacroId(5, &slot));
    QCOMPARE(slot, -1);
    QCOMPARE(device->getMacroBufferSize(), 200);
}

void TestUlverdMacro::macroFilter()
{
    HDeviceUlverd device;
    int out = 0;
    QVector<KMacroItem> empty;
    QVERIFY(!device.macroFilter(empty, &out));
    QVector<KMacroItem> items{delay(10),  key(4, false), delay(60000), delay(50000), key(5, false),
                              KMacroItem(KMacroItem::kStoredPointerType, 0, 0, false, QString()), delay(5)};
    items[4].text = QStringLiteral("B");
    QVERIFY(device.macroFilter(items, &out));
    // The leading delay gone, the run merged and held at 99999, the empty item gone, both presses released
    // at the end.
    QCOMPARE(items.size(), 6);
    QCOMPARE(items.at(1).value1, 99999);
    QCOMPARE(items.at(3).value1, 5);
    QVERIFY(items.at(4).isUp && items.at(5).isUp);
    QCOMPARE(items.at(4).text, QStringLiteral("B"));
    QVector<KMacroItem> onlyDelays{delay(5), delay(6)};
    QVERIFY(!device.macroFilter(onlyDelays, &out));
}

QTEST_MAIN(TestUlverdMacro)
#include "tst_ulverdmacro.moc"
