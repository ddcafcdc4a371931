/*
 * Drives the macro recording list through a recording services double. The tests cover building
 * items from recorded type and value pairs, positional insert, delete and change with their
 * signals, and the length limit read from the image model. They also cover the static tidy pass
 * run before a save, the JSON macro file read and written both directly and through the threaded
 * open and save, the list model that mirrors the list, and a recorded macro decoded back from a
 * simulated keyboard. Before each test, init gives fresh services, an image model limited to 256
 * events and a temporary folder; cleanup drops them. Helpers build items the way a file read holds
 * them and render item vectors as text, so a failed comparison shows every field.
 */
#include "JsonFiles.h"
#include "LogCapture.h"
#include "QuenbyKeyboardFixture.h"
#include "RecordingServices.h"

#include "common/ProgramFolders.h"
#include "devices/MacroEventFilter.h"
#include "models/device/KImageModel.h"
#include "models/keys/HMacroName.h"
#include "models/keys/HMacroType.h"
#include "models/keys/KKeyModel.h"
#include "models/keys/KMacroList.h"
#include "models/keys/KMacroModel.h"
#include "profiles/KConfigFileController.h"
#include "TestWait.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>


namespace {

// Short names for the item types used in the data rows; the pointer type comes from the list
// rather than from KMacroItem.
constexpr int kKey = KMacroItem::KeyboardKey;
constexpr int kButton = KMacroItem::MouseButton;
constexpr int kDelay = KMacroItem::Delay;
constexpr int kPointer = KMacroList::kPointerType;

// Events as the list stores them: keys by HID usage and name, buttons by number and name.
KMacroItem press(const QString& key, int usage = 0) { return KMacroItem(kKey, usage, 0, false, key); }
KMacroItem release(const QString& key, int usage = 0) { return KMacroItem(kKey, usage, 0, true, key); }
// A delay keeps its milliseconds in value1; a pointer event keeps x and y in value1 and value2,
// with no text.
KMacroItem delay(int ms) { return KMacroItem(kDelay, ms, 0, false, QString()); }
KMacroItem pointer(int x, int y) { return KMacroItem(kPointer, x, y, false, QString()); }

// Writes each item as type:value1:value2:isUp:text and joins them with spaces, so a failing
// QCOMPARE prints the whole sequence field by field.
QString describe(const QVector<KMacroItem>& events)
{
    QStringList parts;
    for (const KMacroItem& e : events)
        parts << QStringLiteral("%1:%2:%3:%4:%5").arg(e.type).arg(e.value1).arg(e.value2).arg(e.isUp).arg(e.text);
    return parts.join(QLatin1String(" "));
}

// QVERIFY inside a helper returns only from the helper: the failure is recorded, but the calling
// test goes on to its next step.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY(writeFileBytes(path, bytes));
}

// A complete macro document with fixed play settings around the given events.
// saveWritesTheTidiedList checks that these settings survive a save, and that playType "2" reads
// back as MacroPlayToggle.
QByteArray macroDocument(const QJsonArray& list)
{
    return QJsonDocument(QJsonObject{{"macroName", "m"}, {"playType", "2"}, {"ignoreTime", true}, {"times", 7},
                                     {"list", list}})
        .toJson();
}

} // namespace

// The recording list: its edits and their announcements, the length limit, the tidying before a save, the
// file it writes and reads, its list model, and a recorded macro that ends up on the simulated keyboard.
class TestMacroList : public QObject
{
    Q_OBJECT

private:
    // Created anew for each test in init, so tips and counters never carry over from one test to
    // the next.
    std::unique_ptr<RecordingServices> services;
    std::unique_ptr<KImageModel> image;
    // Lives for the whole test case; its path becomes XDG_CONFIG_HOME, so configuration that the
    // code writes through that location stays inside a throwaway directory.
    QTemporaryDir configHome;
    // Held by pointer so that init can replace it, which deletes the previous directory and every
    // file a test left in it.
    std::unique_ptr<QTemporaryDir> folder;

    // A list holding the events as given (read from a file, so their flags are false).
    void fill(KMacroList& list, const QVector<KMacroItem>& events)
    {
        // The events go through a real file and initFromFile, not insertItemAt, so every flag ends
        // up false. An insert would flag the new item as changed.
        QJsonArray array;
        for (const KMacroItem& event : events)
            array.append(event.toJson());
        const QString path = folder->filePath("fill.json");
        writeFile(path, macroDocument(array));
        list.initFromFile(path);
        // Checks that the file read round-trips the given events exactly; like writeFile, a
        // failure here returns only from fill.
        QCOMPARE(list.items(), events);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(configHome.isValid());
        // Set once, before any test slot runs, so every later path lookup sees the temporary
        // directory.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    }

    void init()
    {
        // The old services object is destroyed before the new one is built, so two never exist
        // side by side.
        services.reset();
        services = std::make_unique<RecordingServices>();
        image = std::make_unique<KImageModel>();
        // Large enough for every test except maximumLength, which lowers it to 4.
        image->setMaxMacroLength(256);
        // The list reaches its limit through this image model: maximumLength changes the limit
        // here and the list refuses inserts accordingly.
        services->setImageModel(image.get());
        folder = std::make_unique<QTemporaryDir>();
    }

    void cleanup()
    {
        // Services go first, since they keep a plain pointer to the image model that is reset just
        // after.
        services.reset();
        image.reset();
    }

    // --- edits ------------------------------------------------------------------------------------------

    void buildingEvents_data()
    {
        // The first three columns are the arguments handed to insertItemAt; the last is the item
        // the list should store.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("value1");
        QTest::addColumn<int>("value2");
        QTest::addColumn<KMacroItem>("event");

        // For keys, value1 is the Qt key and value2 the native scan code. The same asterisk is
        // stored with usage 85 or 0x25 depending on scan code 55 or 9, so the scan code decides
        // which physical key is meant.
        QTest::newRow("keypad star") << kKey << int(Qt::Key_Asterisk) << 55 << KMacroItem(kKey, 85, 55, false, "*");
        QTest::newRow("star on the 8 key") << kKey << int(Qt::Key_Asterisk) << 9 << KMacroItem(kKey, 0x25, 9, false, "*");
        // The letter keeps its scan code in value2, gains usage 4 in value1 and takes the text
        // "A".
        QTest::newRow("letter") << kKey << int(Qt::Key_A) << 30 << KMacroItem(kKey, 4, 30, false, "A");
        QTest::newRow("left button") << kButton << 1 << 0 << KMacroItem(kButton, 1, 0, false, "Mouse_Left");
        QTest::newRow("middle button") << kButton << 2 << 0 << KMacroItem(kButton, 2, 0, false, "Mouse_Mid");
        QTest::newRow("right button") << kButton << 3 << 0 << KMacroItem(kButton, 3, 0, false, "Mouse_Right");
        // Only buttons 1 to 3 get a name; other button numbers are stored with empty text.
        QTest::newRow("other button") << kButton << 5 << 0 << KMacroItem(kButton, 5, 0, false, "");
        QTest::newRow("delay") << kDelay << 120 << 0 << KMacroItem(kDelay, 120, 0, false, "");
        QTest::newRow("pointer") << kPointer << 10 << 20 << KMacroItem(kPointer, 10, 20, false, "");
        // A type the list does not know is stored unchanged rather than refused.
        QTest::newRow("unknown type kept") << 9 << 1 << 2 << KMacroItem(9, 1, 2, false, "");
    }

    void buildingEvents()
    {
        QFETCH(int, type);
        QFETCH(int, value1);
        QFETCH(int, value2);
        QFETCH(KMacroItem, event);

        KMacroList list;
        // Defaults: not released, appended at the end.
        QVERIFY(list.insertItemAt(type, value1, value2));
        QCOMPARE(list.items(), QVector<KMacroItem>{event});
        // Passing true as the last argument marks the existing item as released; type, values and
        // text stay as they were built.
        QVERIFY(list.changedItemAt(0, type, value1, value2, true));
        event.isUp = true;
        QCOMPARE(list.items(), QVector<KMacroItem>{event});
        QCOMPARE(list.getItemType(0), type);
    }

    void insertAt_data()
    {
        QTest::addColumn<int>("index");
        // Expected row of the inserted delay in a two-item list, or -1 when the insert must be
        // refused.
        QTest::addColumn<int>("row"); // -1: refused

        // An index of -1 appends, so with two items the delay lands at row 2. An index equal to
        // the size does the same; 3 and any other negative index are refused.
        QTest::newRow("append") << -1 << 2;
        QTest::newRow("at the head") << 0 << 0;
        QTest::newRow("between") << 1 << 1;
        QTest::newRow("after the last") << 2 << 2;
        QTest::newRow("beyond the end") << 3 << -1;
        QTest::newRow("negative") << -2 << -1;
    }

    void insertAt()
    {
        QFETCH(int, index);
        QFETCH(int, row);

        KMacroList list;
        // Read from a file, so both flags are false before the insert.
        fill(list, {press("A", 4), release("A", 4)});
        QSignalSpy before(&list, &KMacroList::preItemInserted);
        QSignalSpy after(&list, &KMacroList::postItemInserted);

        // insertItemAt returns true exactly when the index is accepted.
        QCOMPARE(list.insertItemAt(kDelay, 30, 0, false, index), row >= 0);
        // A refused insert emits neither signal and leaves the list at two items.
        if (row < 0) {
            QCOMPARE(before.size(), 0);
            QCOMPARE(after.size(), 0);
            QCOMPARE(list.size(), 2);
            return;
        }
        QCOMPARE(before.size(), 1);
        // The first argument of preItemInserted is the row the item will take.
        QCOMPARE(before.at(0).at(0).toInt(), row);
        QCOMPARE(after.size(), 1);
        QCOMPARE(list.items().at(row), delay(30));
        // Only the new item is flagged as changed, at its own row; inserting at the head, for
        // example, gives {true, false, false}.
        QVector<bool> flags{false, false};
        flags.insert(row, true);
        QCOMPARE(list.changeFlags(), flags);
    }

    void removeAndChange()
    {
        KMacroList list;
        fill(list, {press("A", 4), delay(5), release("A", 4)});
        QSignalSpy deleted(&list, &KMacroList::preItemDeleted);
        QSignalSpy reset(&list, &KMacroList::preResetItems);

        // Out-of-range deletes and changes are ignored without any signal; getItemType answers -1
        // for such indices.
        list.deleteItemAt(3);
        list.deleteItemAt(-1);
        QVERIFY(!list.changedItemAt(3, kDelay, 1));
        QVERIFY(!list.changedItemAt(-1, kDelay, 1));
        QCOMPARE(deleted.size(), 0);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(list.getItemType(3), -1);
        QCOMPARE(list.getItemType(-1), -1);

        // Deleting the back first keeps index 0 pointing at press A: [press A, delay 5, release A]
        // becomes [press A, delay 5], then [delay 5]. The first signal carries index 2.
        list.deleteItemAt(2);
        list.deleteItemAt(0);
        QCOMPARE(deleted.size(), 2);
        QCOMPARE(deleted.at(0).at(0).toInt(), 2);
        QCOMPARE(list.items(), QVector<KMacroItem>{delay(5)});
        // Changing an item is announced as a reset, not per row: preResetItems fires once here,
        // and the changed item is flagged.
        QVERIFY(list.changedItemAt(0, kDelay, 9));
        QCOMPARE(reset.size(), 1);
        QCOMPARE(list.items(), QVector<KMacroItem>{delay(9)});
        QCOMPARE(list.changeFlags(), QVector<bool>{true});

        // resetMacroList empties items and flags together and emits one more reset.
        list.resetMacroList();
        QCOMPARE(reset.size(), 2);
        QCOMPARE(list.size(), 0);
        QCOMPARE(list.changeFlags().size(), 0);
    }

    // With a maximum of 4 the pending release of a held key counts: press A, release A, press B fill it.
    void maximumLength()
    {
        image->setMaxMacroLength(4);
        KMacroList list;
        // Press A, release A and press B make three items; B's pending release counts as the
        // fourth, so the list is full.
        QVERIFY(list.insertItemAt(kKey, Qt::Key_A, 30));
        QVERIFY(list.insertItemAt(kKey, Qt::Key_A, 30, true));
        QVERIFY(list.insertItemAt(kKey, Qt::Key_B, 48));
        QSignalSpy before(&list, &KMacroList::preItemInserted);
        // Even B's own release is refused, and so is a delay at the head. Neither refusal emits
        // preItemInserted.
        QVERIFY(!list.insertItemAt(kKey, Qt::Key_B, 48, true));
        QVERIFY(!list.insertItemAt(kDelay, 10, 0, false, 0));
        QCOMPARE(before.size(), 0);
        QCOMPARE(list.size(), 3);
        // Each refused insert posts one tip with the same text.
        QCOMPARE(services->tips, (QStringList{"1:Recording reaches the maximum length",
                                              "1:Recording reaches the maximum length"}));
        // Editing is not recording: an event can still be changed.
        QVERIFY(list.changedItemAt(2, kKey, Qt::Key_C, 46));
    }

    // --- tidying before a save --------------------------------------------------------------------------

    void tidying_data()
    {
        // A vector of events before tidy, and the vector tidy must leave behind.
        QTest::addColumn<QVector<KMacroItem>>("events");
        QTest::addColumn<QVector<KMacroItem>>("tidied");

        // A press still held at the end gets its release appended after every other event.
        QTest::newRow("a held key is released at the end")
            << QVector<KMacroItem>{press("A"), delay(10), press("B"), release("B")}
            << QVector<KMacroItem>{press("A"), delay(10), press("B"), release("B"), release("A")};
        // A release that no earlier press opened is dropped.
        QTest::newRow("a release without its press goes")
            << QVector<KMacroItem>{release("B"), press("A"), release("A")}
            << QVector<KMacroItem>{press("A"), release("A")};
        // Adjacent delays are summed: 100 + 200 becomes one delay of 300.
        QTest::newRow("delays between keys merge")
            << QVector<KMacroItem>{press("A"), release("A"), delay(100), delay(200), press("B"), release("B")}
            << QVector<KMacroItem>{press("A"), release("A"), delay(300), press("B"), release("B")};
        // Delays before the first event or after the last one are removed; the 10 ms delay between
        // press and release stays.
        QTest::newRow("leading and trailing delays go")
            << QVector<KMacroItem>{delay(5), delay(6), press("A"), delay(10), release("A"), delay(70)}
            << QVector<KMacroItem>{press("A"), delay(10), release("A")};
        // Merging stops at 99999: 60000 + 50000 = 110000, stored as 99999.
        QTest::newRow("a merged delay stops at 99999")
            << QVector<KMacroItem>{press("A"), delay(60000), delay(50000), release("A")}
            << QVector<KMacroItem>{press("A"), delay(99999), release("A")};
        // A pointer event at (0, 0) is dropped; one at (5, 6) is kept where it was.
        QTest::newRow("empty pointer events go")
            << QVector<KMacroItem>{pointer(0, 0), press("A"), pointer(5, 6), release("A")}
            << QVector<KMacroItem>{press("A"), pointer(5, 6), release("A")};
        // Repeated presses are not collapsed, and the single release closes all of them.
        QTest::newRow("auto-repeat stays")
            << QVector<KMacroItem>{press("A"), press("A"), press("A"), release("A")}
            << QVector<KMacroItem>{press("A"), press("A"), press("A"), release("A")};
        // A mouse button held at the end gets a release appended, just as a key does.
        QTest::newRow("buttons pair like keys")
            << QVector<KMacroItem>{KMacroItem(kButton, 1, 0, false, "Mouse_Left")}
            << QVector<KMacroItem>{KMacroItem(kButton, 1, 0, false, "Mouse_Left"),
                                   KMacroItem(kButton, 1, 0, true, "Mouse_Left")};
        // A list of delays only tidies to nothing, and tidy then returns false.
        QTest::newRow("only delays") << QVector<KMacroItem>{delay(5), delay(6)} << QVector<KMacroItem>{};
    }

    void tidying()
    {
        QFETCH(QVector<KMacroItem>, events);
        QFETCH(QVector<KMacroItem>, tidied);

        // The flags run alongside the events and must be resized with them.
        QVector<bool> flags(events.size(), false);
        // tidy returns true exactly when something is left after tidying.
        QCOMPARE(KMacroList::tidy(events, flags), !tidied.isEmpty());
        QCOMPARE(describe(events), describe(tidied));
        QCOMPARE(flags.size(), events.size());
    }

    // A key and a mouse button of one value (usage 4 is the key A, 4 also a mouse button) are two things: each
    // press meets only a release of its own kind, in the editor's tidying and in the check the device classes make
    // before they write a macro.
    void keysAndButtonsOfOneValue_data()
    {
        QTest::addColumn<QVector<KMacroItem>>("events");
        QTest::addColumn<QVector<KMacroItem>>("paired");
        // The key and the button share value1 4; only the type tells them apart.
        const KMacroItem keyDown(kKey, 4, 0, false, "A"), keyUp(kKey, 4, 0, true, "A");
        const KMacroItem buttonDown(kButton, 4, 0, false, ""), buttonUp(kButton, 4, 0, true, "");

        QTest::newRow("the key's release does not end the button")
            << QVector<KMacroItem>{keyDown, buttonDown, keyUp}
            << QVector<KMacroItem>{keyDown, buttonDown, keyUp, buttonUp};
        QTest::newRow("the button's release does not end the key")
            << QVector<KMacroItem>{buttonDown, keyDown, buttonUp}
            << QVector<KMacroItem>{buttonDown, keyDown, buttonUp, keyUp};
        QTest::newRow("a button's release without its press goes, the key's stays")
            << QVector<KMacroItem>{keyDown, buttonUp, keyUp}
            << QVector<KMacroItem>{keyDown, keyUp};
        QTest::newRow("a key's release without its press goes, the button's stays")
            << QVector<KMacroItem>{buttonDown, keyUp, buttonUp}
            << QVector<KMacroItem>{buttonDown, buttonUp};
        QTest::newRow("both held across each other")
            << QVector<KMacroItem>{keyDown, buttonDown, buttonUp, keyUp}
            << QVector<KMacroItem>{keyDown, buttonDown, buttonUp, keyUp};
    }

    void keysAndButtonsOfOneValue()
    {
        QFETCH(QVector<KMacroItem>, events);
        QFETCH(QVector<KMacroItem>, paired);

        // Each path gets its own copy of the input, so both are judged against the same expected
        // pairing.
        QVector<KMacroItem> tidied = events;
        QVector<bool> flags(tidied.size(), false);
        QVERIFY(KMacroList::tidy(tidied, flags));
        QCOMPARE(describe(tidied), describe(paired));

        QVector<KMacroItem> written = events;
        // filterMacroEvents must pair the events exactly as tidy does.
        QVERIFY(filterMacroEvents(written));
        QCOMPARE(describe(written), describe(paired));
    }

    // Keys recorded while Shift, Ctrl or Alt is held come with the text (and Qt key) of what the modifiers make
    // of them: "1" goes down as "!" and comes up as "1" once Shift is up. Each press still meets its own
    // release, by usage: nothing is appended, nothing dropped, and every key is up at the end. A list of
    // strokes: Qt key, native (set-1) scan code, released.
    void recordingWithModifiers_data()
    {
        // One recorded keystroke: the Qt key reported, the native set-1 scan code and whether it
        // was a release.
        struct Stroke {
            int qtKey;
            int scanCode;
            bool up;
        };
        using Strokes = QVector<Stroke>;
        // Strokes travel as nested QVariantLists, since a function-local struct cannot be
        // registered as a metatype for a data column.
        QTest::addColumn<QVariantList>("strokes");
        auto row = [](const char* name, const Strokes& strokes) {
            QVariantList list;
            for (const Stroke& s : strokes)
                list << QVariant(QVariantList{s.qtKey, s.scanCode, s.up});
            QTest::newRow(name) << list;
        };
        // Modifier strokes with their scan codes, pressed and released like any other key.
        const Stroke shiftDown{Qt::Key_Shift, 42, false}, shiftUp{Qt::Key_Shift, 42, true};
        const Stroke ctrlDown{Qt::Key_Control, 29, false}, ctrlUp{Qt::Key_Control, 29, true};
        const Stroke altDown{Qt::Key_Alt, 56, false}, altUp{Qt::Key_Alt, 56, true};
        // Shift+1 goes down as Key_Exclam and comes up as Key_1, both on scan code 2. The pair
        // must still match, so pairing follows the usage derived from the scan code, not the Qt
        // key.
        row("Shift+1, 2, Ctrl+C",
            {shiftDown, {Qt::Key_Exclam, 2, false}, shiftUp, {Qt::Key_1, 2, true}, {Qt::Key_2, 3, false},
             {Qt::Key_2, 3, true}, ctrlDown, {Qt::Key_C, 46, false}, {Qt::Key_C, 46, true}, ctrlUp});
        // The releases arrive as Key_Slash and Key_Minus after Shift is up, but on the same scan
        // codes 53 and 12 as the presses Key_Question and Key_Underscore.
        row("Shift held over digits and punctuation",
            {shiftDown, {Qt::Key_At, 3, false}, {Qt::Key_At, 3, true}, {Qt::Key_Question, 53, false},
             {Qt::Key_Underscore, 12, false}, shiftUp, {Qt::Key_Slash, 53, true}, {Qt::Key_Minus, 12, true}});
        row("Ctrl+Shift over a digit, let go in another order",
            {ctrlDown, shiftDown, {Qt::Key_NumberSign, 4, false}, ctrlUp, shiftUp, {Qt::Key_3, 4, true}});
        row("Alt held over punctuation",
            {altDown, {Qt::Key_Semicolon, 39, false}, {Qt::Key_Comma, 51, false}, altUp,
             {Qt::Key_Semicolon, 39, true}, {Qt::Key_Comma, 51, true}});
        // Here the press is unshifted and the release shifted: Key_9 goes down and Key_ParenLeft
        // comes up, both on scan code 10.
        row("Shift pressed after the key",
            {{Qt::Key_9, 10, false}, shiftDown, {Qt::Key_ParenLeft, 10, true}, shiftUp});
    }

    void recordingWithModifiers()
    {
        QFETCH(QVariantList, strokes);
        KMacroList list;
        for (const QVariant& stroke : strokes) {
            const QVariantList s = stroke.toList();
            // An index of -1 appends each stroke in recording order.
            QVERIFY(list.insertItemAt(kKey, s.at(0).toInt(), s.at(1).toInt(), s.at(2).toBool(), -1));
        }
        QVector<KMacroItem> events = list.items();
        QVector<bool> flags = list.changeFlags();
        // tidy must leave the recorded list exactly as it was: every press already has a release
        // of the same usage.
        QVERIFY(KMacroList::tidy(events, flags));
        QCOMPARE(describe(events), describe(list.items()));
        // Every press is matched by a later release of the same usage.
        QMap<int, int> held;
        for (const KMacroItem& event : events) {
            // Every key must have a usage, because a zero value1 would pair unrelated keys with
            // each other.
            QVERIFY2(event.value1 != 0, qPrintable("no usage for " + event.text));
            // A running count per usage: a press adds one and a release subtracts one. The count
            // must never go negative and must end at zero.
            held[event.value1] += event.isUp ? -1 : 1;
            QVERIFY2(held.value(event.value1) >= 0, qPrintable("released before it was pressed: " + event.text));
        }
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            QVERIFY2(it.value() == 0, qPrintable(QString("usage %1 stays held").arg(it.key())));
        // The device classes pair the same way before they write a macro.
        QVector<KMacroItem> written = list.items();
        QVERIFY(filterMacroEvents(written));
        QCOMPARE(describe(written), describe(list.items()));
    }

    void emptyListTidiesToNothing()
    {
        // Captures log output so the error that tidy writes can be checked.
        LogCapture log;
        QVector<KMacroItem> events;
        QVector<bool> flags;
        // An empty input returns false and logs an error instead of producing an empty save.
        QVERIFY(!KMacroList::tidy(events, flags));
        QVERIFY(log.contains("[Error] macro is empty!!"));
    }

    // --- the file -----------------------------------------------------------------------------------------

    void saveWritesTheTidiedList()
    {
        const QString path = folder->filePath("m.json");
        // The target already holds a one-event list and play settings; the save replaces the list
        // and keeps the settings.
        writeFile(path, macroDocument(QJsonArray{QJsonObject{{"type", 0}, {"value1", 9}}}));
        KMacroList list;
        // Read from another file, so these flags are false. The leading release of B and the two
        // delays give tidy work to do.
        fill(list, {release("B", 5), press("A", 4), delay(100), delay(200), release("A", 4)});
        // A recorded press of C, flagged true and still held.
        QVERIFY(list.insertItemAt(kKey, Qt::Key_C, 46, false, -1));
        QSignalSpy reset(&list, &KMacroList::preResetItems);
        QSignalSpy resetDone(&list, &KMacroList::postResetItems);
        LogCapture log;

        list.saveToFile(path);
        // Release B is dropped, 100 + 200 merges into 300, and C gets its release appended. C is
        // stored with usage 6 and scan code 46.
        const QVector<KMacroItem> tidied{press("A", 4), delay(300), release("A", 4), KMacroItem(kKey, 6, 46, false, "C"),
                                         KMacroItem(kKey, 6, 46, true, "C")};
        QCOMPARE(describe(list.items()), describe(tidied));
        // The tidied list is announced, and every event keeps its flag: the read ones false, the new ones true.
        QCOMPARE(reset.size(), 1);
        QCOMPARE(resetDone.size(), 1);
        // Flags follow their items through the tidy: the read ones stay false, the C press and its
        // appended release are true.
        QCOMPARE(list.changeFlags(), (QVector<bool>{false, false, false, true, true}));
        QVERIFY(log.contains("[INFO]  1.save file successful!"));

        // The play settings stay, and the macro file reader reads back what the list holds.
        const QJsonObject document = readJsonObject(path);
        QCOMPARE(document.value("playType").toString(), QString("2"));
        QCOMPARE(document.value("times").toInt(), 7);
        QCOMPARE(document.value("ignoreTime").toBool(), true);
        KKeyModel::MacroFile read;
        QVERIFY(KKeyModel::readMacroFile(path, &read));
        QCOMPARE(describe(read.events), describe(tidied));
        // playType "2" from macroDocument reads back as MacroPlayToggle.
        QCOMPARE(read.playType, MacroPlayToggle);

        // Saving a tidy list again changes nothing and announces nothing.
        const QByteArray written = readFileBytes(path);
        list.saveToFile(path);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(readFileBytes(path), written);
    }

    void saveWritesOnlyIntoAMacroDocument_data()
    {
        // "<missing>" marks a row where no file is created at all.
        QTest::addColumn<QByteArray>("content"); // "<missing>": no file
        QTest::addColumn<QString>("log");

        QTest::newRow("missing") << QByteArray("<missing>") << "[Error] 1.write macro json error";
        QTest::newRow("empty") << QByteArray() << "[Error] 1.write macro json error";
        QTest::newRow("not JSON") << QByteArray("{\"list\": [") << "open error!";
        QTest::newRow("an array") << QByteArray("[1, 2]") << "open error!";
    }

    void saveWritesOnlyIntoAMacroDocument()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, log);

        const QString path = folder->filePath("m.json");
        // Every other row writes its content, even when that content is empty.
        if (content != "<missing>")
            writeFile(path, content);
        KMacroList list;
        QVERIFY(list.insertItemAt(kKey, Qt::Key_A, 30));
        LogCapture capture;
        list.saveToFile(path);
        QVERIFY2(capture.contains(log), qPrintable(capture.lines().join('\n')));
        // A missing file is not created, and existing content is left byte for byte.
        if (content == "<missing>")
            QVERIFY(!QFile::exists(path));
        else
            QCOMPARE(readFileBytes(path), content);
        // Nothing was saved, so nothing was tidied.
        QCOMPARE(list.size(), 1);
    }

    // Play settings first, then the events: the file holds all five keys.
    void settingsThenEvents()
    {
        const QString path = folder->filePath("m.json");
        // An empty JSON object, so every key in the result comes from the two saves below.
        writeFile(path, "{}");
        HMacroType type;
        type.selectPlayType("3");
        type.setMacroName(QStringLiteral("jump"));
        KMacroList list;
        QVERIFY(list.insertItemAt(kKey, Qt::Key_A, 30));

        // The type writes its play settings first; the list then adds its events into the same
        // document without removing them.
        type.saveToFile(path);
        list.saveToFile(path);
        const QJsonObject document = readJsonObject(path);
        // QJsonObject keeps its keys sorted, hence the alphabetical order. The list has two
        // events: the press of A and the release tidy appended.
        QCOMPARE(document.keys(), (QStringList{"ignoreTime", "list", "macroName", "playType", "times"}));
        QCOMPARE(document.value("list").toArray().size(), 2);
        QCOMPARE(document.value("macroName").toString(), QString("jump"));
    }

    void readingAFile()
    {
        const QString path = folder->filePath("m.json");
        // Non-object entries are skipped. An empty object reads as a zero key with no text, and
        // button 3 without text gains the name Mouse_Right.
        writeFile(path, macroDocument(QJsonArray{
                            QJsonObject{{"type", 1}, {"value1", 3}, {"isUp", false}},
                            QJsonObject{{"type", 4}, {"value1", 7}, {"value2", 8}},
                            QJsonObject{{"type", 0}, {"value1", 4}, {"value2", 30}, {"isUp", true}, {"text", "A"}},
                            QJsonObject{},
                            5,
                            QJsonArray{1},
                        }));
        KMacroList list;
        // An item already present before the read, which the read replaces.
        QVERIFY(list.insertItemAt(kDelay, 1));
        QSignalSpy reset(&list, &KMacroList::postResetItems);
        LogCapture log;

        list.initFromFile(path);
        // The read is announced with a single reset, and every read item gets a false flag.
        QCOMPARE(reset.size(), 1);
        QCOMPARE(describe(list.items()),
                 describe({KMacroItem(kButton, 3, 0, false, "Mouse_Right"), pointer(7, 8),
                           KMacroItem(kKey, 4, 30, true, "A"), KMacroItem(kKey, 0, 0, false, "")}));
        QCOMPARE(list.changeFlags(), QVector<bool>(4, false));
        QVERIFY(log.contains("[INFO] refresh list"));

        // A file that cannot be parsed or opened shows as no events, and the user is told which and why; a save
        // then leaves the damaged file as it is and says so.
        const QString broken = folder->filePath("broken.json");
        // Truncated JSON that cannot be parsed.
        writeFile(broken, "{\"list\": [");
        services->tips.clear();
        list.initFromFile(broken);
        // The list empties and announces it with a reset, and one tip names the file by its base
        // name and says it is damaged.
        QCOMPARE(list.size(), 0);
        QCOMPARE(list.changeFlags().size(), 0);
        QCOMPARE(reset.size(), 2);
        QCOMPARE(services->tips.size(), 1);
        QVERIFY2(services->tips.first().startsWith("1:This macro cannot be read: broken: the file is damaged ("),
                 qPrintable(services->tips.first()));
        // With an item in the list, a save to the damaged file returns false and leaves its bytes
        // unchanged.
        QVERIFY(list.insertItemAt(kDelay, 1));
        QVERIFY(!list.saveToFile(broken));
        QCOMPARE(readFileBytes(broken), QByteArray("{\"list\": ["));
        QVERIFY2(services->tips.last().startsWith("1:This macro could not be saved: broken: the file is damaged ("),
                 qPrintable(services->tips.last()));
        // A missing file also reads as an empty list; the log and the tip both say it is missing.
        list.initFromFile(folder->filePath("missing.json"));
        QCOMPARE(list.size(), 0);
        QCOMPARE(list.changeFlags().size(), 0);
        QVERIFY(log.contains("[Error] open macro json error"));
        QVERIFY(services->tips.last().endsWith("missing: the file is missing"));
    }

    // The macro page's open and save, with the file read and written off the window's thread: the answer comes in a
    // later turn, the save writes events and play settings in one write, an open asked for again shows only the
    // last file, and events edited while a file is on its way stay the user's.
    void openAndSaveOffTheWindowThread()
    {
        HMacroType type;
        // With a macro type set on the services, an open applies the file's play settings and a
        // save writes them.
        services->setMacroType(&type);
        const QString first = folder->filePath("first.json");
        const QString second = folder->filePath("second.json");
        writeFile(first, macroDocument(QJsonArray{press("A", 4).toJson(), release("A", 4).toJson()}));
        writeFile(second, macroDocument(QJsonArray{pointer(1, 2).toJson()}));

        KMacroList list;
        QSignalSpy opened(&list, &KMacroList::fileOpened);
        QSignalSpy saved(&list, &KMacroList::fileSaved);

        // Two opens in a row: the second file shows, with its play settings; the first is never shown.
        list.openFile(first);
        list.openFile(second);
        QCOMPARE(list.size(), 0); // nothing before the read has come back
        // Two opens give only one fileOpened, for the second path. The type then reports 7, taken
        // from the document macroDocument wrote.
        WAIT_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first().at(0).toString(), second);
        QCOMPARE(describe(list.items()), describe({pointer(1, 2)}));
        QCOMPARE(type.getValue(), 7);

        // An event recorded while the file is read stays: the read does not put the file's events over it.
        list.openFile(first);
        QVERIFY(list.insertItemAt(kPointer, 3, 4));
        WAIT_COMPARE(opened.size(), 2);
        QCOMPARE(describe(list.items()), describe({pointer(1, 2), pointer(3, 4)}));

        // (Pointer events: the save's tidying keeps them as they are.)
        // The save: one write with the events and the play settings; an edit made while it is written is not in
        // the file, and the answer says the list changed since.
        type.setMacroName(QStringLiteral("jump"));
        // The insert of pointer(5, 6) lands while the write is underway, so the file holds only
        // the two earlier pointer events.
        list.saveFile(second);
        QVERIFY(list.insertItemAt(kPointer, 5, 6));
        WAIT_COMPARE(saved.size(), 1);
        // The arguments are the path, whether the write succeeded, and whether the list still
        // matches what was written: false here because of the edit made during the write.
        QCOMPARE(saved.first(), (QVariantList{second, true, false}));
        const QJsonObject written = readJsonObject(second);
        QCOMPARE(written.value("list").toArray().size(), 2);
        QCOMPARE(written.value("macroName").toString(), QString("jump"));
        // Saving again with no edit in between gives true for the match, and the file now holds
        // all three pointer events.
        list.saveFile(second);
        WAIT_COMPARE(saved.size(), 2);
        QCOMPARE(saved.last(), (QVariantList{second, true, true}));
        QCOMPARE(readJsonObject(second).value("list").toArray().size(), 3);

        // A damaged file is left as it is, and the user is told.
        const QString broken = folder->filePath("broken.json");
        writeFile(broken, "{\"list\": [");
        services->tips.clear();
        list.saveFile(broken);
        WAIT_COMPARE(saved.size(), 3);
        // The write fails, so the second argument is false; the list itself was not edited, so the
        // third is true.
        QCOMPARE(saved.last(), (QVariantList{broken, false, true}));
        QCOMPARE(readFileBytes(broken), QByteArray("{\"list\": ["));
        QCOMPARE(services->tips.size(), 1);
        QVERIFY2(services->tips.first().startsWith("1:This macro could not be saved: broken: the file is damaged ("),
                 qPrintable(services->tips.first()));
        // The type is a local variable, but the services live until cleanup, so it is detached
        // before it goes out of scope.
        services->setMacroType(nullptr);
    }

    // --- the list model -------------------------------------------------------------------------------------

    void listModel()
    {
        KMacroList list;
        KMacroModel model;
        // The tester checks the model's invariants on every change and reports a broken one as a
        // test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        // With no list attached the model has no rows, and setData is refused.
        QVERIFY(!model.setData(model.index(0), 1, KMacroModel::TypeRole));
        model.setMacroList(&list);
        fill(list, {press("A", 4), delay(20), release("A", 4)});
        QCOMPARE(model.rowCount(), 3);

        QSignalSpy aboutToInsert(&model, &QAbstractItemModel::rowsAboutToBeInserted);
        QSignalSpy aboutToRemove(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // Rows change through the list only.
        QVERIFY(!model.insertRows(0, 2));
        QVERIFY(!model.removeRows(0, 1));
        QCOMPARE(aboutToInsert.size(), 0);
        QCOMPARE(aboutToRemove.size(), 0);
        QCOMPARE(model.rowCount(), 3);

        // Inserting at index 3 appends, and rowsAboutToBeInserted reports first row 3. After
        // deleting row 0 the rows are delay 20, release A and the new delay 5.
        QVERIFY(list.insertItemAt(kDelay, 5, 0, false, 3));
        QCOMPARE(aboutToInsert.size(), 1);
        QCOMPARE(aboutToInsert.at(0).at(1).toInt(), 3);
        list.deleteItemAt(0);
        QCOMPARE(aboutToRemove.size(), 1);
        QCOMPARE(model.rowCount(), 3);

        const QModelIndex first = model.index(0);
        QCOMPARE(model.data(first, KMacroModel::Value1Role).toInt(), 20);
        // The delay inserted through the list is flagged as changed; the read delay at row 0 is
        // not.
        QCOMPARE(model.data(model.index(2), KMacroModel::ChangeRole).toBool(), true);
        QCOMPARE(model.data(first, KMacroModel::ChangeRole).toBool(), false);
        QCOMPARE(model.data(model.index(1), KMacroModel::TextRole).toString(), QString("A"));
        QCOMPARE(model.data(model.index(1), KMacroModel::IsUpRole).toBool(), true);
        // Rows report only ItemIsEditable, and an invalid index reports no flags.
        QCOMPARE(model.flags(first), Qt::ItemIsEditable);
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
        // The change flag is exposed under the role name "change" at Qt::UserRole + 5.
        QCOMPARE(model.roleNames().value(Qt::UserRole + 5), QByteArray("change"));

        // Editing value1 also sets the change flag, so dataChanged lists both roles.
        QVERIFY(model.setData(first, 40, KMacroModel::Value1Role));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(2).value<QVector<int>>(),
                 (QVector<int>{KMacroModel::Value1Role, KMacroModel::ChangeRole}));
        QCOMPARE(list.items().at(0), delay(40));
        QCOMPARE(list.changeFlags().at(0), true);
        // Writing the same value again is refused, and the change flag cannot be written through
        // the model.
        QVERIFY(!model.setData(first, 40, KMacroModel::Value1Role));
        QVERIFY(!model.setData(first, false, KMacroModel::ChangeRole));
        // The text can be edited. The row is already flagged, so dataChanged names only the text
        // role.
        QVERIFY(model.setData(first, "x", KMacroModel::TextRole));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(1).at(2).value<QVector<int>>(), QVector<int>{KMacroModel::TextRole});

        // Tidying on save reaches the model as a reset.
        const QString path = folder->filePath("m.json");
        // An empty event list, so the list's own items are what the save writes.
        writeFile(path, macroDocument({}));
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // The changes tidy makes reach the model as one model reset, not as row signals.
        list.saveToFile(path);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.rowCount(), list.size());

        {
            // The attached list is destroyed at the end of this block; afterwards the model
            // reports no rows.
            KMacroList other;
            model.setMacroList(&other);
        }
        QCOMPARE(model.rowCount(), 0);
    }

    // --- end to end -----------------------------------------------------------------------------------------

    // Recorded into the list, saved into the library with its play settings, selected and assigned to a key:
    // the keyboard plays what was recorded.
    void recordedMacroReachesTheKeyboard()
    {
        // A simulated keyboard that must open before any key assignment can reach it.
        QuenbyKeyboardFixture keyboard;
        QVERIFY(keyboard.openDevice());
        KConfigFileController controller;
        HMacroName names;
        HMacroType type;
        KKeyModel model;
        // Wires the controller, names, type and key model into the services, so the list, the name
        // list and the key model can find each other.
        services->setConfigFileController(&controller);
        services->setMacroName(&names);
        services->setMacroType(&type);
        services->setKeyModel(&model);
        model.deviceDataChange();
        const QString root = ProgramFolders::macroRoot();
        QVERIFY(QDir().mkpath(root));
        names.initFromFile();

        // createMacro makes "New macro.json" in the macro root, and it becomes the first name in
        // the list.
        QVERIFY(controller.createMacro(root));
        const QString path = root + "/New macro.json";
        QCOMPARE(names.getItemText(0), QString("New macro"));

        KMacroList list;
        // Recorded sequence: delay 300, A down, delay 50, A up, B down.
        QVERIFY(list.insertItemAt(kDelay, 300));
        QVERIFY(list.insertItemAt(kKey, Qt::Key_A, 30));
        QVERIFY(list.insertItemAt(kDelay, 50));
        QVERIFY(list.insertItemAt(kKey, Qt::Key_A, 30, true));
        QVERIFY(list.insertItemAt(kKey, Qt::Key_B, 48));
        // Play type "3" is checked below as SimMacroRecord::WhileHeld.
        type.selectPlayType("3");
        type.setMacroName(QStringLiteral("New macro"));
        type.saveToFile(path);
        // The save tidies the list: the leading 300 ms delay goes and B gets its release appended.
        list.saveToFile(path);

        // Selects the new macro for key 14, and the key model then assigns the selected macro to
        // that key.
        QCOMPARE(names.selectMacroItem(names.getItemIndex("New macro"), path, 14), 0);
        model.setMacroFunc(14, names.getMultiMacro());
        // Waits until a load has started and nothing is left open, then expects no tips, so no
        // step failed with a message.
        QVERIFY(QTest::qWaitFor([this] { return services->loadingStarts > 0 && services->open() == 0; }, TestWait::kBoundMs));
        QVERIFY2(services->tips.isEmpty(), qPrintable(services->tips.join('\n')));

        const SimKeyFunction function = keyboard.keyboard()->keyFunctionOfKey(14);
        QCOMPARE(function.kind(), SimKeyFunction::Kind::Macro);
        const SimMacroRecord record = keyboard.keyboard()->decodeMacro(function.macroSlot());
        QVERIFY2(record.valid, qPrintable(record.error));
        QCOMPARE(record.playType, int(SimMacroRecord::WhileHeld));
        // The 50 ms delay rides on A's press and the leading delay is gone. A is usage 4, B usage
        // 5, each pressed and then released.
        QCOMPARE(record.events, (QList<SimMacroEvent>{SimMacroEvent::key(4, true, 50), SimMacroEvent::key(4, false),
                                                     SimMacroEvent::key(5, true), SimMacroEvent::key(5, false)}));

        // Removes the simulated device at the end of the test.
        QVERIFY(keyboard.removeDevice());
    }
};

// QTEST_MAIN supplies main and runs every private slot. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestMacroList)
#include "tst_macrolist.moc"
