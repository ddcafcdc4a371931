// The feature-report mice's macro buffers: what each macro becomes, refusals, a page that fails, the slots and
// the left button.

#include "FeatureReportMouseFixture.h"

using namespace FeatureReportMouseTesting;

class TestDunmorMacro : public QObject, private FeatureReportMouseFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void macroBuffers_data();
    void macroBuffers();
    void macroRefusals();
    void macroPageFailure();
    void macrosStartAlike();
    void macroSlots();
    void refusedMacroGivesItsSlotBack_data();
    void refusedMacroGivesItsSlotBack();
    void leftKeyAndFilter();
};

// --- macros ----------------------------------------------------------------------------------------------------

void TestDunmorMacro::macroBuffers_data()
{
    QTest::addColumn<bool>("kinloch");
    QTest::addColumn<int>("playType");
    QTest::addColumn<int>("count");
    QTest::addColumn<QVector<KMacroItem>>("items");
    QTest::addColumn<QByteArray>("head");  // the buffer's first bytes; the rest is zero

    const QVector<KMacroItem> ab{key(4, false), key(4, true)};
    QTest::newRow("count 300") << false << 1 << 300 << ab << hex("012c01048104");
    QTest::newRow("toggle") << false << 2 << 300 << ab << hex("fffe01048104");
    QTest::newRow("while held") << false << 3 << 300 << ab << hex("ffff01048104");
    QTest::newRow("count held below the marks") << false << 1 << 70000 << ab << hex("fffd01048104");
    QTest::newRow("50 ms after a press") << false << 3 << 1 << QVector<KMacroItem>{key(4, false), delay(50), key(4, true)}
                                         << hex("ffff06048104");
    QTest::newRow("2000 ms after a press") << false << 3 << 1
                                           << QVector<KMacroItem>{key(4, false), delay(2000), key(4, true)}
                                           << hex("ffff01040001" "00c88104");
    QTest::newRow("50 ms after a release") << false << 3 << 1
                                           << QVector<KMacroItem>{key(4, false), key(4, true), delay(50), key(5, false)}
                                           << hex("ffff010486040105");
    QTest::newRow("delay units") << false << 3 << 1
                                 << QVector<KMacroItem>{key(4, false), delay(700000), key(4, false), delay(2000000),
                                                        key(4, false), delay(6000000)}
                                 << hex("ffff01040002" "88b8" "01040003" "9c40" "01040004" "ea60");
    QTest::newRow("wheel -3") << false << 3 << 1 << QVector<KMacroItem>{wheel(-3, 0)} << hex("ffff00060003");
    QTest::newRow("wheel up 123, left 7") << false << 3 << 1 << QVector<KMacroItem>{wheel(123, -7)}
                                          << hex("ffff0005012300080007");
    QTest::newRow("wheel held at 255") << false << 3 << 1 << QVector<KMacroItem>{wheel(300, 0)} << hex("ffff00050255");
    QTest::newRow("buttons") << false << 3 << 1
                             << QVector<KMacroItem>{button(1, false), button(1, true), button(3, false), delay(30),
                                                    button(3, true)}
                             << hex("ffff00f081f004f181f1");
    QTest::newRow("Kinloch count 300") << true << 1 << 300 << ab << hex("00ff01048104");
    QTest::newRow("Kinloch count 44") << true << 1 << 44 << ab << hex("002c01048104");
    QTest::newRow("Kinloch wheel -3") << true << 3 << 1 << QVector<KMacroItem>{wheel(-3, 0)} << hex("ffff00050003");
    QTest::newRow("Kinloch wheel +2") << true << 3 << 1 << QVector<KMacroItem>{wheel(2, 0)} << hex("ffff00060002");
}

void TestDunmorMacro::macroBuffers()
{
    QFETCH(bool, kinloch);
    QFETCH(int, playType);
    QFETCH(int, count);
    QFETCH(QVector<KMacroItem>, items);
    QFETCH(QByteArray, head);
    const quint16 pid = kinloch ? DeviceIds::kKinloch : DeviceIds::kDunmor;
    KDeviceDunmor* device = open(pid);
    QVERIFY(device);
    QCOMPARE(device->setMacro(false, MacroPlayType(playType), items, count, 3), 1);
    QCOMPARE(m_mouse->commands(), (QList<QByteArray>{command("13010302")}));
    const QList<QByteArray> pages = m_mouse->pagesWritten();
    QCOMPARE(pages.size(), 32);
    for (const QByteArray& page : pages) {
        QCOMPARE(page.size(), 33);
        QCOMPARE(page.at(0), char(0));
    }
    QByteArray expected = head;
    expected.append(QByteArray(1024 - head.size(), '\0'));
    QCOMPARE(m_mouse->macroBuffer(3).toHex(), expected.toHex());

    // What the mouse plays.
    const Sim::Macro played = m_mouse->macro(3);
    QVERIFY(played.valid);
    if (playType == 1)
        QCOMPARE(played.count, kinloch ? qMin(count, 255) : qMin(count, 0xFFFD));
    int events = 0;
    for (const KMacroItem& item : items)
        events += item.type == KMacroItem::Pointer ? (item.value1 != 0) + (item.value2 != 0) : 1;
    QCOMPARE(played.events.size(), events);
}

void TestDunmorMacro::macroRefusals()
{
    KDeviceDunmor* device = open(DeviceIds::kDunmor);
    QVERIFY(device);
    // 510 records fit (bytes 2..1021), 511 do not: refused whole as too long, nothing sent.
    QCOMPARE(device->setMacro(false, MacroPlayWhilePressed, keyEvents(510), 1, 1), 1);
    QCOMPARE(m_mouse->macro(1).events.size(), 510);
    m_mouse->clearLog();
    QCOMPARE(device->setMacro(false, MacroPlayWhilePressed, keyEvents(511), 1, 2), KBaseDevice::kMacroTooLong);
    QVERIFY(m_mouse->commands().isEmpty());
    QVERIFY(m_mouse->pagesWritten().isEmpty());
    // A long delay that would end past the buffer.
    QVector<KMacroItem> longTail = keyEvents(510);
    longTail << delay(5000);
    QCOMPARE(device->setMacro(false, MacroPlayWhilePressed, longTail, 1, 2), KBaseDevice::kMacroTooLong);
    // Slots outside 1..4 and unknown play types.
    QCOMPARE(device->setMacro(false, MacroPlayCycles, keyEvents(2), 1, 0), -1);
    QCOMPARE(device->setMacro(false, MacroPlayCycles, keyEvents(2), 1, 5), -1);
    QCOMPARE(device->setMacro(false, MacroPlayType(4), keyEvents(2), 1, 1), -1);
    QVERIFY(m_mouse->commands().isEmpty());
    // Ignoring delays: every delay is the shortest.
    QCOMPARE(device->setMacro(true, MacroPlayWhilePressed, {key(4, false), delay(5000), key(4, true)}, 1, 4), 1);
    QCOMPARE(m_mouse->macroBuffer(4).left(6), hex("ffff01048104"));
}

void TestDunmorMacro::macroPageFailure()
{
    KDeviceDunmor* device = open(DeviceIds::kDunmor);
    QVERIFY(device);
    for (int k : {0, 5, 31}) {
        m_mouse->clearLog();
        m_mouse->clearFaults();
        m_mouse->failPageWrite(k);
        QCOMPARE(device->setMacro(false, MacroPlayToggle, keyEvents(4), 1, 1), -1);
        QCOMPARE(m_mouse->pagesWritten().size(), k);
    }
    m_mouse->clearLog();
    m_mouse->clearFaults();
    m_mouse->failCommand(0);
    QCOMPARE(device->setMacro(false, MacroPlayToggle, keyEvents(4), 1, 1), -1);
    QVERIFY(m_mouse->pagesWritten().isEmpty());
}

void TestDunmorMacro::macrosStartAlike()
{
    KDeviceDunmor* device = open(DeviceIds::kDunmor);
    QVERIFY(device);
    const QVector<KMacroItem> second{delay(50), key(5, false), key(5, true)};
    QCOMPARE(device->setMacro(false, MacroPlayWhilePressed, second, 1, 2), 1);
    const QByteArray fresh = m_mouse->macroBuffer(2);
    // After a macro that ends on a release, the same macro is written the same way.
    QCOMPARE(device->setMacro(false, MacroPlayWhilePressed, {key(4, false), key(4, true)}, 1, 1), 1);
    QCOMPARE(device->setMacro(false, MacroPlayWhilePressed, second, 1, 2), 1);
    QCOMPARE(m_mouse->macroBuffer(2), fresh);
    QCOMPARE(m_mouse->macro(2).events, (QList<Event>{simDelay(50), simKey(5, false), simKey(5, true)}));
}

void TestDunmorMacro::macroSlots()
{
    KDeviceDunmor* device = open(DeviceIds::kDunmor);
    QVERIFY(device);
    int slot = 0;

    // Free slots are given lowest first; a key that had a macro gives up its old slot.
    setKeyItems({{0, KFuncMouseLeft}});
    QVERIFY(device->checkMacroId(3, &slot));
    QCOMPARE(slot, 1);
    QVERIFY(device->checkMacroId(4, &slot));
    QCOMPARE(slot, 2);
    setKeyItems({{0, KFuncMouseLeft}, {3, KFuncMacro}}, {{3, 1}});
    QVERIFY(device->checkMacroId(3, &slot));
    QCOMPARE(slot, 3);
    QCOMPARE(device->macroSlots().value(1), -1);

    // Four macro keys: only one of them gets its own slot back.
    setKeyItems({{1, KFuncMacro}, {2, KFuncMacro}, {3, KFuncMacro}, {4, KFuncMacro}},
                {{1, 1}, {2, 2}, {3, 3}, {4, 4}});
    QVERIFY(!device->checkMacroId(13, &slot));
    QVERIFY(device->checkMacroId(3, &slot));
    QCOMPARE(slot, 3);

    // Three macro keys but no free slot (slots 3 and 4 are still held): refused, nothing reported; values
    // outside 1..4 never enter the map.
    setKeyItems({{1, KFuncMacro}, {2, KFuncMacro}, {3, KFuncMacro}}, {{1, 1}, {2, 2}, {3, 9}});
    slot = 0;
    QVERIFY(!device->checkMacroId(13, &slot));
    QCOMPARE(slot, 0);
    QCOMPARE(device->macroSlots(), (QMap<int, int>{{1, 1}, {2, 2}, {3, 3}, {4, 4}}));

    // A key assigned anything else frees its slot, which the next macro key gets.
    QVERIFY(device->setKeyFunction(KKey(4), KKeyFunction(KFuncMouseLeft), 0, 0, QVariant()));
    QCOMPARE(device->macroSlots().value(4), -1);
    QVERIFY(device->checkMacroId(13, &slot));
    QCOMPARE(slot, 4);
}

// A macro the mouse refuses: the slot taken for it goes back to the free ones, as no key plays it (it once stayed
// taken until the next apply or start, and four refusals left no slot for any key). A key rewriting its macro is
// given a new slot; its old one stays the key's, since the mouse still has the key play it.
void TestDunmorMacro::refusedMacroGivesItsSlotBack_data()
{
    QTest::addColumn<bool>("rewrite");
    QTest::addColumn<int>("taken");  // the slot the refused macro was given
    QTest::newRow("new macro key") << false << 1;
    QTest::newRow("macro key rewritten") << true << 2;
}

void TestDunmorMacro::refusedMacroGivesItsSlotBack()
{
    QFETCH(bool, rewrite);
    QFETCH(int, taken);
    KDeviceDunmor* device = open(DeviceIds::kDunmor);
    QVERIFY(device);
    if (rewrite)
        setKeyItems({{0, KFuncMouseLeft}, {3, KFuncMacro}}, {{3, 1}});
    else
        setKeyItems({{0, KFuncMouseLeft}});
    int slot = 0;
    QVERIFY(device->checkMacroId(3, &slot));
    QCOMPARE(slot, taken);
    m_mouse->failPageWrite(2);
    QCOMPARE(device->setMacro(false, MacroPlayToggle, keyEvents(4), 1, slot), -1);
    QCOMPARE(device->macroSlots().value(taken), -1);
    // The next key asking has the slot given back; the rewritten key keeps the one it plays.
    m_mouse->clearFaults();
    QVERIFY(device->checkMacroId(4, &slot));
    QCOMPARE(slot, taken);
    if (rewrite)
        QCOMPARE(device->macroSlots().value(1), 3);
}

void TestDunmorMacro::leftKeyAndFilter()
{
    KDeviceDunmor* device = open(DeviceIds::kDunmor);
    QVERIFY(device);
    setKeyItems({{0, KFuncMouseLeft}});
    QVERIFY(!device->checkLeftKey(0));
    QVERIFY(device->checkLeftKey(1));
    setKeyItems({{0, KFuncMouseLeft}, {3, KFuncMouseLeft}});
    QVERIFY(device->checkLeftKey(0));

    // The filter: a press gets its release, a lone release goes, a trailing delay goes; empty is refused.
    QVector<KMacroItem> items{key(5, true), key(4, false), delay(10)};
    int out = 0;
    QVERIFY(device->macroFilter(items, &out));
    QCOMPARE(items, (QVector<KMacroItem>{key(4, false), delay(10), key(4, true)}));
    QVector<KMacroItem> empty;
    QVERIFY(!device->macroFilter(empty, &out));
}

QTEST_MAIN(TestDunmorMacro)
#include "tst_dunmormacro.moc"
