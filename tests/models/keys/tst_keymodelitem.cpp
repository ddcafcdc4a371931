/*
 * Checks how KKeyModelItem turns key and function numbers into display text, when its setters emit
 * change signals, and how it copies, replaces and crosses threads; HKey's down flag gets the same
 * notify check. Most rows build a standalone item and read it back through getters and QSignalSpy.
 * Only setTypeShowsMacroName starts the KAppManager singleton, and cleanupTestCase shuts it down.
 * That test also sets the macro name held by the UI manager's HMacroType, so it clears the name
 * before and after each row to keep rows independent.
 */
#include "TestWait.h"

#include <QtTest>

#include <QJSEngine>
#include <QQmlEngine>

#include "app/KAppManager.h"
#include "app/UIManager.h"
#include "models/keys/HKey.h"
#include "models/keys/HMacroType.h"
#include "models/keys/KKeyModelItem.h"
#include "common/keys/KMacroItem.h"
#include "models/keys/KeyMetaTypes.h"

using KeyItemMap = QMap<KKey, KKeyModelItem>;
using MacroEvents = QVector<KMacroItem>;

// Receives the value types through queued connections, as results cross from the device thread.
class Receiver : public QObject
{
    Q_OBJECT
public:
    // Last map delivered to takeKeys; the test reads it only after the queued call has run in the
    // main thread.
    KeyItemMap keys;
    // Last event list delivered to takeEvents; compared whole against the sent list by
    // WAIT_COMPARE.
    MacroEvents events;
public slots:
    // Invoked by name from a worker thread with a queued connection, so the assignment runs in the
    // receiver's thread once the event loop gets to it.
    void takeKeys(const QMap<KKey, KKeyModelItem>& value) { keys = value; }
    void takeEvents(const QVector<KMacroItem>& value) { events = value; }
};

class tst_KeyModelItem : public QObject
{
    Q_OBJECT

private slots:
    // The program this test started goes before the application object does (its engine needs it).
    void cleanupTestCase() { KAppManager::instance()->shutdown(); }

    void fullConstructorText_data();
    void fullConstructorText();
    void setTypeText_data();
    void setTypeText();
    void setTypeShowsMacroName_data();
    void setTypeShowsMacroName();
    void setTypeWithoutNotify();
    void settersNotifyOnRequest();
    void copyKeepsText();
    void mapInsertReplaces();
    void queuedDelivery();
    void invokablesFromScript();
    void hKeyNotify();
};

// Key 14 is named "Esc Key", so an empty text falls back to that name. Key 21 has no name, so the
// text stays empty. A non-empty text wins over the name.
void tst_KeyModelItem::fullConstructorText_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("txt");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty text takes the key name") << 14 << QString() << "Esc Key";
    QTest::newRow("unnamed key stays empty") << 21 << QString() << "";
    QTest::newRow("given text is kept") << 14 << "My key" << "My key";
}

void tst_KeyModelItem::fullConstructorText()
{
    QFETCH(int, key);
    QFETCH(QString, txt);
    QFETCH(QString, expected);
    // Arguments are key, type, four values and the text. The type 95 and the values 1 to 4 are
    // fixed, so only the text varies by row.
    KKeyModelItem item(key, 95, 1, 2, 3, 4, txt);
    QCOMPARE(item.getTxt(), expected);
    QCOMPARE(item.getKey(), key);
    QCOMPARE(item.getType(), 95);
    QCOMPARE(item.getValue1(), 1);
    QCOMPARE(item.getValue4(), 4);
}

// The text depends on the function. Modifier functions prefix the key text, as 33 with "A Key"
// gives "Shift+A Key". Function 30 joins with "+", or stands alone when the key text is empty.
// Function 42 always joins with a blank, leaving "Keyboard keys " even with no key. Functions such
// as 31, 36 and mouse button 9 ignore the key text. Function 126 has no name and yields "".
void tst_KeyModelItem::setTypeText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<QString>("expected");

    QTest::newRow("single modifier") << 33 << "A Key" << "Shift+A Key";
    QTest::newRow("combination") << 30 << "F1 Key" << "Key combination+F1 Key";
    QTest::newRow("combination without key") << 30 << "" << "Key combination";
    QTest::newRow("Win") << 35 << "D Key" << "Win+D Key";
    QTest::newRow("first modifier combination") << 47 << "B Key" << "Ctrl+Shift+B Key";
    QTest::newRow("last modifier combination") << 57 << "C Key" << "Ctrl+Shift+Alt+Win+C Key";
    QTest::newRow("keyboard key") << 42 << "F1 Key" << "Keyboard keys F1 Key";
    QTest::newRow("keyboard key without key") << 42 << "" << "Keyboard keys ";
    QTest::newRow("macro without a name") << 29 << "A Key" << "Macro";
    QTest::newRow("common button takes no key") << 31 << "A Key" << "Common button";
    QTest::newRow("DPI cycle takes no key") << 36 << "A Key" << "DPI Cycle";
    QTest::newRow("mouse button") << 9 << "A Key" << "Left";
    QTest::newRow("disable") << -1 << "" << "Disable";
    QTest::newRow("unnamed function") << 126 << "" << "";
}

void tst_KeyModelItem::setTypeText()
{
    QFETCH(int, type);
    QFETCH(QString, keyText);
    QFETCH(QString, expected);

    // The item starts as key 14, type 95 with empty text, so every row's expected text comes only
    // from setType.
    KKeyModelItem item(14, 95, 0, 0, 0, 0, QString());
    QSignalSpy typeSpy(&item, &KKeyModelItem::typeChanged);
    QSignalSpy txtSpy(&item, &KKeyModelItem::txtChanged);
    item.setType(type, true, keyText);
    QCOMPARE(item.getType(), type);
    QCOMPARE(item.getTxt(), expected);
    // With notify true, setType emits typeChanged and txtChanged exactly once each, even where the
    // resulting text is empty.
    QCOMPARE(typeSpy.count(), 1);
    QCOMPARE(txtSpy.count(), 1);
}

void tst_KeyModelItem::setTypeShowsMacroName_data()
{
    // For "several macros" the expected text joins the names with "/", where "/m/a.json"
    // contributes "a". With no name set, function 29 falls back to "Macro". Function 33 ignores
    // the macro name entirely.
    QTest::addColumn<QVector<QString>>("macros");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one macro") << QVector<QString>{ "Combo" } << 29 << "Combo";
    QTest::newRow("several macros") << QVector<QString>{ "/m/a.json", "b" } << 29 << "a/b";
    QTest::newRow("no macro name") << QVector<QString>{} << 29 << "Macro";
    QTest::newRow("other functions ignore it") << QVector<QString>{ "Combo" } << 33 << "Shift+A Key";
}

void tst_KeyModelItem::setTypeShowsMacroName()
{
    QFETCH(QVector<QString>, macros);
    QFETCH(int, type);
    QFETCH(QString, expected);

    // Runs on every row, so init must also succeed once the manager is already up. The macro type
    // is only reachable through the UI manager it builds.
    QVERIFY(KAppManager::instance()->init());
    HMacroType* macroType = KAppManager::instance()->getUIManager()->getMacroType();
    QVERIFY(macroType);
    // Drops any name a previous row left, since the macro type is shared across rows.
    macroType->clearMacroName();
    if (!macros.isEmpty())
        QVERIFY(macroType->setMacroName(macros));

    // Key 25 with type 58. The key number plays no part in the text, which comes from the function
    // and the key text passed to setType.
    KKeyModelItem item(25, 58, 0, 0, 0, 0, QString());
    item.setType(type, true, QStringLiteral("A Key"));
    QCOMPARE(item.getTxt(), expected);
    // Cleared again so tests running after this one see no macro name.
    macroType->clearMacroName();
}

void tst_KeyModelItem::setTypeWithoutNotify()
{
    KKeyModelItem item(14, 95, 0, 0, 0, 0, QStringLiteral("Esc Key"));
    QSignalSpy typeSpy(&item, &KKeyModelItem::typeChanged);
    QSignalSpy txtSpy(&item, &KKeyModelItem::txtChanged);
    // With notify false, only the type changes. The text keeps "Esc Key" rather than becoming "Key
    // combination+A Key", and neither signal fires.
    item.setType(30, false, QStringLiteral("A Key"));
    QCOMPARE(item.getType(), 30);
    QCOMPARE(item.getTxt(), QStringLiteral("Esc Key"));
    QCOMPARE(typeSpy.count(), 0);
    QCOMPARE(txtSpy.count(), 0);

    // A QML write goes through the property and therefore never notifies either.
    QVERIFY(item.setProperty("type", 33));
    // The property write sets the type without deriving a new text.
    QCOMPARE(item.getType(), 33);
    QCOMPARE(typeSpy.count(), 0);
    QCOMPARE(item.getTxt(), QStringLiteral("Esc Key"));
}

void tst_KeyModelItem::settersNotifyOnRequest()
{
    // Default-constructed item. Only value2 and the text are exercised here.
    KKeyModelItem item;
    QSignalSpy spy(&item, &KKeyModelItem::value2Changed);
    item.setValue2(7, false);
    QCOMPARE(spy.count(), 0);
    item.setValue2(7, true); // same value, still announced
    QCOMPARE(spy.count(), 1);
    QCOMPARE(item.getValue2(), 7);

    QSignalSpy txtSpy(&item, &KKeyModelItem::txtChanged);
    // setTxt with notify true emits txtChanged once.
    item.setTxt(QStringLiteral("x"), true);
    QCOMPARE(txtSpy.count(), 1);
    QCOMPARE(item.getTxt(), QStringLiteral("x"));
}

void tst_KeyModelItem::copyKeepsText()
{
    QObject parent;
    // The original gets a parent so the copy's parent can be checked separately. Its text is then
    // overridden, so the copy must carry the stored text rather than derive it from key 18.
    KKeyModelItem original(18, 33, 2, 4, 6, 8, QString(), &parent);
    original.setTxt(QStringLiteral("Custom text"), false);

    KKeyModelItem copy(original);
    // The copy has no parent, so it does not take on the original's ownership.
    QCOMPARE(copy.parent(), nullptr);
    QCOMPARE(copy.getTxt(), QStringLiteral("Custom text"));
    QCOMPARE(copy.getKey(), 18);
    QCOMPARE(copy.getType(), 33);
    QCOMPARE(copy.getValue1(), 2);
    QCOMPARE(copy.getValue2(), 4);
    QCOMPARE(copy.getValue3(), 6);
    QCOMPARE(copy.getValue4(), 8);

    KKeyModelItem target(14, 95, 0, 0, 0, 0, QString());
    QSignalSpy txtSpy(&target, &KKeyModelItem::txtChanged);
    QSignalSpy typeSpy(&target, &KKeyModelItem::typeChanged);
    // Assignment copies the text, type and values silently. Neither spy sees a signal even though
    // type and text both change.
    target = original;
    QCOMPARE(target.getTxt(), QStringLiteral("Custom text"));
    QCOMPARE(target.getType(), 33);
    QCOMPARE(target.getValue4(), 8);
    QCOMPARE(txtSpy.count(), 0);
    QCOMPARE(typeSpy.count(), 0);
}

void tst_KeyModelItem::mapInsertReplaces()
{
    KeyItemMap map;
    // QMap keys on KKey, so the second insert with KKey(14) replaces the first item whole instead
    // of adding a second entry.
    map.insert(KKey(14), KKeyModelItem(14, 95, 0, 0, 0, 0, QString()));
    map.insert(KKey(14), KKeyModelItem(14, 29, 3, 0, 1, 0, QStringLiteral("m1")));
    QCOMPARE(map.size(), 1);
    QCOMPARE(map.value(KKey(14)).getType(), 29);
    QCOMPARE(map.value(KKey(14)).getValue1(), 3);
    QCOMPARE(map.value(KKey(14)).getTxt(), QStringLiteral("m1"));
}

void tst_KeyModelItem::queuedDelivery()
{
    // Registered when the application object was created, without anyone asking.
    QVERIFY(QMetaType::type("QMap<KKey,KKeyModelItem>") != QMetaType::UnknownType);
    // Each name is looked up as written. The queued calls below pass these exact strings to
    // QGenericArgument.
    QVERIFY(QMetaType::type("QVector<KMacroItem>") != QMetaType::UnknownType);
    // The pointer type is what the key model's lists hold as QVariants.
    QVERIFY(QMetaType::type("KKeyModelItem*") != QMetaType::UnknownType);

    // The receiver lives in the main thread, so queued calls to it wait for this thread's event
    // loop.
    Receiver receiver;
    KeyItemMap keys;
    keys.insert(KKey(25), KKeyModelItem(25, 42, 0, 0, 4, 0, QStringLiteral("A")));
    // Two macro events. WAIT_COMPARE below compares the delivered list with this one element by
    // element.
    MacroEvents events{ KMacroItem(0, 4, 30, false, QStringLiteral("A")), KMacroItem(2, 50, 0, false, QString()) };

    // Posted from another thread, as the device worker does.
    QThread* thread = QThread::create([&] {
        // By the registered names: a queued call fails when a type is not known to the meta-type system.
        QVERIFY(QMetaObject::invokeMethod(&receiver, "takeKeys", Qt::QueuedConnection,
                                          QGenericArgument("QMap<KKey,KKeyModelItem>", &keys)));
        // A queued call copies its arguments when it is posted, so the locals need only outlive
        // the thread, which the wait below ensures.
        QVERIFY(QMetaObject::invokeMethod(&receiver, "takeEvents", Qt::QueuedConnection,
                                          QGenericArgument("QVector<KMacroItem>", &events)));
    });
    thread->start();
    // Joins the worker within TestWait::kBoundMs before deleting it. The posted calls are still
    // pending then, not yet delivered.
    QVERIFY(thread->wait(TestWait::kBoundMs));
    delete thread;
    // Spins the event loop until the queued takeEvents has run. takeKeys was posted first, so its
    // result is in place once this passes.
    WAIT_COMPARE(receiver.events, events);
    QCOMPARE(receiver.keys.size(), 1);
    QCOMPARE(receiver.keys.value(KKey(25)).getValue3(), 4);
    QCOMPARE(receiver.keys.value(KKey(25)).getTxt(), QStringLiteral("A"));
}

void tst_KeyModelItem::invokablesFromScript()
{
    // The pages call the name lookups with plain numbers.
    registerKeyMetaTypes();
    QQmlEngine engine;
    auto* item = new KKeyModelItem;
    // Keeps the engine's garbage collector from deleting the item, which is deleted by hand at the
    // end.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("item"), engine.newQObject(item));
    // Integers from script reach the invokables: 29 gives the macro fallback, 121 a key name and
    // -1 "Disable".
    QCOMPARE(engine.evaluate(QStringLiteral("item.getFuncStr(29)")).toString(), QStringLiteral("Macro"));
    QCOMPARE(engine.evaluate(QStringLiteral("item.getKeyStr(121)")).toString(), QStringLiteral("Enter Key"));
    QCOMPARE(engine.evaluate(QStringLiteral("item.getFuncStr(-1)")).toString(), QStringLiteral("Disable"));
    delete item;
}

void tst_KeyModelItem::hKeyNotify()
{
    // Constructed with extended false. The later getters check the key and extended values are
    // kept unchanged.
    HKey key(0x41, false, false);
    QSignalSpy spy(&key, &HKey::isDownChanged);
    // With notify false the down flag changes without a signal. With notify true (below) one
    // isDownChanged follows.
    key.setIsDown(true, false);
    QVERIFY(key.getIsDown());
    QCOMPARE(spy.count(), 0);
    key.setIsDown(false, true);
    QVERIFY(!key.getIsDown());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(key.getKey(), 0x41);
    QVERIFY(!key.getExtended());
}

// The application manager it starts builds the user interface, which needs the widget application.
QTEST_MAIN(tst_KeyModelItem)
#include "tst_keymodelitem.moc"
