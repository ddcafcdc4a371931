/*
 * Checks the ProfileDocument readers against the wired keyboard's factory profile and against
 * small hand-built JSON documents. initTestCase loads the factory file once and keeps both its raw
 * bytes and its parsed object, which the factory tests share. The raw bytes serve the
 * byte-order-mark and member-order checks, and the parsed object feeds the readers. Each
 * data-driven test pairs a _data method, whose rows hold a section or value and the expected
 * outcome, with a method that fetches the row, builds a document around it and compares the
 * reader's result and error text. Together they fix what the readers accept, what they refuse
 * whole, and the ranges they clamp to.
 */
#include "common/DeviceIds.h"
#include "devices/keyboard/Quenby8aKeyTable.h"
#include "profiles/KConfigFileController.h"
#include "profiles/ProfileDocument.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

using namespace ProfileDocument;

class TestProfileDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void factoryProfileIsReadable();
    void factoryProfileSectionsInOrder();
    void factoryProfileKeysFollowTheKeyTable();
    void factoryProfileLights();

    void keyEntries_data();
    void keyEntries();
    void keyLightEntries();
    void keyLightRefusals_data();
    void keyLightRefusals();
    void lightEntries();
    void macro_data();
    void macro();
    void macroTimesAreLimited_data();
    void macroTimesAreLimited();
    void composite_data();
    void composite();
    void compositeKeepsOtherMembers();
    void multiMacroEntry();

private:
    // Path of the factory profile, kept so that a failing open names the file.
    QString mFactoryPath;
    // The file exactly as stored, before parsing. The byte-order-mark and member-order checks need
    // the text, because the parsed object no longer shows either.
    QByteArray mFactoryBytes;
    // The parsed factory profile that the reader tests take their sections from.
    QJsonObject mFactory;
};

void TestProfileDocument::initTestCase()
{
    KConfigFileController controller;
    mFactoryPath = controller.getDefaultPath(DeviceIds::kKeyboardWired);
    QFile file(mFactoryPath);
    // In QtTest a failure in initTestCase stops every later test function, which is wanted here
    // because every factory test depends on these members.
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(mFactoryPath));
    mFactoryBytes = file.readAll();
    // initJsonObj parses the same file a second time, into mFactory. A false return fails the
    // set-up.
    QVERIFY(controller.initJsonObj(mFactoryPath, mFactory));
}

void TestProfileDocument::factoryProfileIsReadable()
{
    // The stored file begins with the UTF-8 byte-order mark, followed at once by the opening
    // brace, so nothing else comes before the object.
    QVERIFY(mFactoryBytes.startsWith("\xEF\xBB\xBF{"));
    QCOMPARE(mFactory.value(kConfigVersion).toInt(), 2);
    QCOMPARE(mFactory.value(kDeviceName).toString(), QString("ZEPHRA"));
    QCOMPARE(mFactory.value(kVid).toInt(), int(DeviceIds::kVendorId));
    QCOMPARE(mFactory.value(kPid).toInt(), int(DeviceIds::kKeyboardWired));
    QCOMPARE(mFactory.value(kNeedFwVersion).toInt(), 0);
    // Both timestamps must parse with the shared date format. A malformed or empty text gives an
    // invalid QDateTime and fails the check.
    for (const QString& date : {kCreateAt, kUpdateAt})
        QVERIFY(QDateTime::fromString(mFactory.value(date).toString(), kDateFormat).isValid());
}

void TestProfileDocument::factoryProfileSectionsInOrder()
{
    // The top-level members as they stand in the text (one level of indentation).
    QStringList sections;
    // With the multiline option, ^ anchors at each line. The pattern matches only a quoted,
    // letters-only name after exactly four spaces. Deeper members have a fifth space where the
    // quote is expected, so they are skipped.
    const QRegularExpression member(QStringLiteral("^    \"([A-Za-z]+)\":"), QRegularExpression::MultilineOption);
    auto it = member.globalMatch(QString::fromUtf8(mFactoryBytes));
    while (it.hasNext())
        sections << it.next().captured(1);
    // QJsonObject keeps its keys sorted, so the written order can only be seen in the text. That
    // is why the raw bytes are searched.
    QCOMPARE(sections, (QStringList{kConfigVersion, kCreateAt, kUpdateAt, kDeviceName, kFwVersion, kNeedFwVersion,
                                    kVid, kPid, kKey, kKeyLight, kLight, kLightModel}));
    // Equal counts show that the pattern missed no top-level member, for instance one whose name
    // holds a digit and would not match.
    QCOMPARE(mFactory.keys().size(), sections.size());
}

void TestProfileDocument::factoryProfileKeysFollowTheKeyTable()
{
    QVector<KeyEntry> keys;
    QVector<KeyLightEntry> lights;
    // Both readers must accept the factory sections before their entries are compared.
    QVERIFY(ProfileDocument::keyEntries(mFactory, &keys));
    QVERIFY(ProfileDocument::keyLightEntries(mFactory, &lights));

    // Every key of the table but the two ISO keys, in table order, each with the function of its own name.
    QVector<int> tableOrder;
    // Walks every position of the table and leaves out kEmptyPosition and the ISO keys, because
    // the factory sections must hold neither.
    for (int position = 0; position < Quenby8a::kPositionCount; ++position) {
        const int key = Quenby8a::keyAtPosition(position);
        if (key != Quenby8a::kEmptyPosition && !Quenby8a::isIsoKey(key))
            tableOrder << key;
    }
    // Once the gaps and the two ISO keys are dropped, the table gives 84 keys. The key and
    // key-light sections must each hold exactly that many, in the same order.
    QCOMPARE(tableOrder.size(), 84);
    QCOMPARE(keys.size(), tableOrder.size());
    QCOMPARE(lights.size(), tableOrder.size());
    for (int i = 0; i < keys.size(); ++i) {
        QCOMPARE(keys.at(i).key, tableOrder.at(i));
        QCOMPARE(lights.at(i).key, tableOrder.at(i));
        int function = 0;
        // defaultFunction must know each listed key. The entry's function has to equal the one it
        // reports, and value1 must be an empty string.
        QVERIFY(Quenby8a::defaultFunction(keys.at(i).key, &function));
        QCOMPARE(keys.at(i).funcIndex, function);
        QCOMPARE(keys.at(i).value1, QJsonValue(QString()));
        // Per-key light levels in the factory file are either 0 or 10, nothing in between.
        QVERIFY(lights.at(i).level == 0 || lights.at(i).level == 10);
    }
}

void TestProfileDocument::factoryProfileLights()
{
    const QJsonArray lights = mFactory.value(kLight).toArray();
    // The factory profile holds seven light modes.
    QCOMPARE(lights.size(), 7);
    for (int mode = 0; mode < lights.size(); ++mode) {
        LightEntry entry;
        QVERIFY(lightEntry(mFactory, kLight, mode, &entry));
        // Entry number mode must carry model mode, so the array position and the model number
        // agree.
        QCOMPARE(entry.model, mode);
        QVERIFY(entry.speed >= 0 && entry.speed <= 4);
        QVERIFY(entry.brightness >= 0 && entry.brightness <= 3);
        // Factory modes carry no colour list: the colours member is absent, not merely empty.
        QVERIFY(!lights.at(mode).toObject().contains(kColors));
    }
    // The fallback is -1, so an absent mode section gives -1 and fails the range check. The
    // factory file must name a mode that has an entry.
    const int index = modeIndex(mFactory, kLightModel, -1);
    QVERIFY(index >= 0 && index < lights.size());
}

void TestProfileDocument::keyEntries_data()
{
    QTest::addColumn<QJsonValue>("section");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QVector<int>>("keys");

    // b's value1 is a number where a's is text. value1 is taken whatever its type, while key and
    // funcIndex must be whole numbers, as the refusal rows show.
    const QJsonObject a{{"key", 22}, {"funcIndex", 95}, {"value1", ""}};
    const QJsonObject b{{"key", 14}, {"funcIndex", 42}, {"value1", 4}};
    QTest::newRow("document order kept") << QJsonValue(QJsonArray{a, b}) << true << QVector<int>{22, 14};
    QTest::newRow("empty array") << QJsonValue(QJsonArray{}) << true << QVector<int>{};
    QTest::newRow("missing section") << QJsonValue() << false << QVector<int>{};
    QTest::newRow("not an array") << QJsonValue(QJsonObject{{"key", 14}}) << false << QVector<int>{};
    QTest::newRow("element not an object") << QJsonValue(QJsonArray{a, 5}) << false << QVector<int>{};
    QTest::newRow("key missing") << QJsonValue(QJsonArray{QJsonObject{{"funcIndex", 9}}}) << false << QVector<int>{};
    QTest::newRow("key as text") << QJsonValue(QJsonArray{QJsonObject{{"key", "14"}, {"funcIndex", 9}}}) << false << QVector<int>{};
    QTest::newRow("fractional function") << QJsonValue(QJsonArray{QJsonObject{{"key", 14}, {"funcIndex", 9.5}}}) << false << QVector<int>{};
    // In a, b, a the repeated key 22 refuses the whole section, not only the later copy.
    QTest::newRow("key listed twice") << QJsonValue(QJsonArray{a, b, a}) << false << QVector<int>{};
}

void TestProfileDocument::keyEntries()
{
    QFETCH(QJsonValue, section);
    QFETCH(bool, valid);
    QFETCH(QVector<int>, keys);
    QJsonObject document;
    if (!section.isUndefined())
        document.insert(kKey, section);

    QVector<KeyEntry> entries;
    QString error;
    // The error text is filled exactly when the reader refuses, and stays empty when it accepts.
    QCOMPARE(ProfileDocument::keyEntries(document, &entries, &error), valid);
    QCOMPARE(error.isEmpty(), valid);
    QVector<int> got;
    for (const KeyEntry& entry : entries)
        got << entry.key;
    // Only accepted rows compare keys. What a refusal leaves in entries is not checked.
    if (valid)
        QCOMPARE(got, keys);
}

void TestProfileDocument::keyLightEntries()
{
    // One entry carries a level in value1 and the other only a colour, so both shapes of key-light
    // entry are read.
    QJsonObject document{{kKeyLight, QJsonArray{QJsonObject{{"key", 30}, {"value1", 4}},
                                                 QJsonObject{{"key", 14}, {"colors", "ff0000"}}}}};
    QVector<KeyLightEntry> entries;
    QVERIFY(ProfileDocument::keyLightEntries(document, &entries));
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).key, 30);
    QCOMPARE(entries.at(0).level, 4);
    QCOMPARE(entries.at(1).color, QString("ff0000"));

    // hasLevel is set only for the entry that has value1, so a caller can tell a given level from
    // one left out.
    QVERIFY(entries.at(0).hasLevel);
    QVERIFY(!entries.at(1).hasLevel);

    // An entry without a key refuses the section.
    document.insert(kKeyLight, QJsonArray{QJsonObject{{"value1", 4}}});
    QVERIFY(!ProfileDocument::keyLightEntries(document, &entries));
    // A level of another type is refused rather than read as 0.
    document.insert(kKeyLight, QJsonArray{QJsonObject{{"key", 14}, {"value1", "4"}}});
    QVERIFY(!ProfileDocument::keyLightEntries(document, &entries));
}

// A key-light section a damaged or hand-edited file holds: refused whole, with the reason the tip shows.
void TestProfileDocument::keyLightRefusals_data()
{
    QTest::addColumn<QJsonValue>("section");
    QTest::addColumn<QString>("reason");

    // a carries a level and b a colour, the two shapes the reader accepts.
    const QJsonObject a{{"key", 30}, {"value1", 4}};
    const QJsonObject b{{"key", 14}, {"colors", "ff0000"}};
    // The same message covers an object and a plain text: anything that is not an array.
    QTest::newRow("an object") << QJsonValue(a) << "\"keyLight\" is not an array";
    QTest::newRow("a text") << QJsonValue("30:4") << "\"keyLight\" is not an array";
    // Element positions in the message count from 0, so the bare number in second place is element
    // 1.
    QTest::newRow("element not an object") << QJsonValue(QJsonArray{a, 30}) << "\"keyLight\" element 1 is not a key-light entry";
    // A fractional key makes its element unreadable as an entry, and the message reports it by
    // position.
    QTest::newRow("fractional key")
        << QJsonValue(QJsonArray{QJsonObject{{"key", 14.5}}}) << "\"keyLight\" element 0 is not a key-light entry";
    // Duplicates are reported by key number. With a, b, a the repeat is found at the third
    // element, key 30.
    QTest::newRow("first key listed again last") << QJsonValue(QJsonArray{a, b, a}) << "key light 30 is listed twice";
    // Two entries for key 14 clash even though their colours differ: a key may appear only once,
    // whatever else it carries.
    QTest::newRow("same key, other colour")
        << QJsonValue(QJsonArray{b, QJsonObject{{"key", 14}, {"colors", "00ff00"}}}) << "key light 14 is listed twice";
}

void TestProfileDocument::keyLightRefusals()
{
    QFETCH(QJsonValue, section);
    QFETCH(QString, reason);
    // The row's section is the only member, so each refusal comes from the key-light section
    // alone.
    const QJsonObject document{{kKeyLight, section}};
    QVector<KeyLightEntry> entries;
    QString error;
    QVERIFY(!ProfileDocument::keyLightEntries(document, &entries, &error));
    QCOMPARE(error, reason);
}

void TestProfileDocument::lightEntries()
{
    // lightModel points at mode 3, while only modes 0 and 1 have entries.
    const QJsonObject document{
        {kLightModel, QJsonObject{{"index", 3}}},
        {kLight, QJsonArray{QJsonObject{{"model", 0}, {"speed", 1}, {"brightness", 2}, {"colors", QJsonArray{"00ff00"}}},
                            QJsonObject{{"model", 1}, {"speed", 4}, {"brightness", 3}}}}};
    LightEntry entry;
    QVERIFY(lightEntry(document, kLight, 0, &entry));
    // colors is read as a list of texts.
    QCOMPARE(entry.colors, QStringList{"00ff00"});
    QVERIFY(lightEntry(document, kLight, 1, &entry));
    QCOMPARE(entry.speed, 4);
    // An entry without colors gives an empty list rather than a refusal.
    QVERIFY(entry.colors.isEmpty());

    // The mode points past the array: there is no entry to take speed and brightness from.
    QCOMPARE(modeIndex(document, kLightModel), 3);
    QVERIFY(!lightEntry(document, kLight, modeIndex(document, kLightModel), &entry));
    // A negative mode is refused, and so, on the next line, is a section the document does not
    // hold.
    QVERIFY(!lightEntry(document, kLight, -1, &entry));
    QVERIFY(!lightEntry(document, kWheelLight, 0, &entry));
    // With the logo section absent, modeIndex returns the fallback it was given, 0 or -1,
    // unchanged.
    QCOMPARE(modeIndex(document, kLogoLightModel, 0), 0);
    QCOMPARE(modeIndex(document, kLogoLightModel, -1), -1);

    // Speed and brightness of another type are refused rather than read as 0.
    for (const QString& member : {kModel, kSpeed, kBrightness}) {
        // Each pass starts from a valid entry and turns one member, model included, into the text
        // "2". Any refusal is therefore due to that member alone.
        QJsonObject wrong{{"model", 0}, {"speed", 1}, {"brightness", 2}};
        wrong.insert(member, QStringLiteral("2"));
        QVERIFY2(!lightEntry(QJsonObject{{kLight, QJsonArray{wrong}}}, kLight, 0, &entry), qPrintable(member));
    }
}

void TestProfileDocument::macro_data()
{
    QTest::addColumn<QJsonValue>("value1");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("playType");
    QTest::addColumn<int>("events");

    // Three events: a press, a second event of type 2, and the release of the first. macro()
    // compares the middle one whole.
    const QJsonArray list{QJsonObject{{"type", 0}, {"value1", 4}, {"value2", 0}, {"isUp", false}, {"text", "A"}},
                          QJsonObject{{"type", 2}, {"value1", 30}, {"value2", 0}, {"isUp", false}, {"text", ""}},
                          QJsonObject{{"type", 0}, {"value1", 4}, {"value2", 0}, {"isUp", true}, {"text", "A"}}};
    // Builds a complete macro object that differs only in playType, so the play-type rows test
    // that member alone.
    auto macro = [&](const QJsonValue& playType) {
        return QJsonValue(QJsonObject{{"list", list}, {"playType", playType}, {"ignoreTime", true}, {"times", 2},
                                      {"macroName", "m"}});
    };
    // These rows accept 2 and 3, and the later rows accept "1", given as text or number. 0, 4 and
    // a missing playType are refused.
    QTest::newRow("play type text") << macro("3") << true << 3 << 3;
    QTest::newRow("play type number") << macro(2) << true << 2 << 3;
    QTest::newRow("play type 0") << macro("0") << false << 0 << 0;
    QTest::newRow("play type 4") << macro("4") << false << 0 << 0;
    QTest::newRow("play type missing") << macro(QJsonValue()) << false << 0 << 0;
    // value1 must be an object, so an empty string is refused.
    QTest::newRow("empty string") << QJsonValue("") << false << 0 << 0;
    QTest::newRow("no list") << QJsonValue(QJsonObject{{"playType", "1"}}) << false << 0 << 0;
    QTest::newRow("event not an object") << QJsonValue(QJsonObject{{"playType", "1"}, {"list", QJsonArray{1}}}) << false << 0 << 0;
    // An empty list is accepted and gives no events. A missing list or an event that is not an
    // object refuses the macro.
    QTest::newRow("empty list") << QJsonValue(QJsonObject{{"playType", "1"}, {"list", QJsonArray{}}}) << true << 1 << 0;
    // Members of another type would read as 0 or false and reach the device as such.
    auto withEvent = [](const QString& member, const QJsonValue& value) {
        QJsonObject event{{"type", 0}, {"value1", 4}, {"value2", 0}, {"isUp", false}, {"text", "A"}};
        event.insert(member, value);
        return QJsonValue(QJsonObject{{"playType", "1"}, {"list", QJsonArray{event}}});
    };
    QTest::newRow("event type as text") << withEvent("type", "2") << false << 0 << 0;
    QTest::newRow("event usage as text") << withEvent("value1", "4") << false << 0 << 0;
    QTest::newRow("event usage fractional") << withEvent("value1", 4.5) << false << 0 << 0;
    QTest::newRow("event value2 as text") << withEvent("value2", "1") << false << 0 << 0;
    QTest::newRow("event release as number") << withEvent("isUp", 1) << false << 0 << 0;
    // An event with only type and value1 is accepted, so value2, isUp and text may be left out.
    // When present, they must have their own type.
    QTest::newRow("event without value2") << QJsonValue(QJsonObject{{"playType", "1"}, {"list", QJsonArray{QJsonObject{{"type", 0}, {"value1", 4}}}}})
                                          << true << 1 << 1;
    // times and ignoreTime given as text refuse the macro rather than falling back to a default.
    QTest::newRow("count as text") << QJsonValue(QJsonObject{{"playType", "1"}, {"times", "5"}, {"list", QJsonArray{}}})
                                   << false << 0 << 0;
    QTest::newRow("ignore time as text") << QJsonValue(QJsonObject{{"playType", "1"}, {"ignoreTime", "true"}, {"list", QJsonArray{}}})
                                         << false << 0 << 0;
}

void TestProfileDocument::macro()
{
    QFETCH(QJsonValue, value1);
    QFETCH(bool, valid);
    QFETCH(int, playType);
    QFETCH(int, events);
    Macro result;
    QCOMPARE(macroFromValue(value1, &result), valid);
    // A refusal leaves result unchecked.
    if (!valid)
        return;
    QCOMPARE(result.playType, playType);
    QCOMPARE(result.events.size(), events);
    // Only the three-event rows built by the macro lambda carry ignoreTime, times and a name, so
    // only those rows check them.
    if (events == 3) {
        // The second event must read as type 2, value1 30, value2 0, not released, with empty
        // text.
        QCOMPARE(result.events.at(1), KMacroItem(2, 30, 0, false, QString()));
        QCOMPARE(result.events.at(2).isUp, true);
        QCOMPARE(result.ignoreTime, true);
        QCOMPARE(result.times, 2);
        QCOMPARE(result.name, QString("m"));
    }
}

void TestProfileDocument::macroTimesAreLimited_data()
{
    QTest::addColumn<QJsonValue>("times");
    QTest::addColumn<int>("expected");

    QTest::newRow("in range") << QJsonValue(250) << 250;
    QTest::newRow("upper bound") << QJsonValue(1000) << 1000;
    // times is clamped to 1..1000. Both 1001 and 1e12, which no int can hold, read 1000.
    QTest::newRow("beyond the device's count") << QJsonValue(1001) << 1000;
    QTest::newRow("beyond int") << QJsonValue(1e12) << 1000;
    // Zero, negative and absent counts all read 1.
    QTest::newRow("zero") << QJsonValue(0) << 1;
    QTest::newRow("negative") << QJsonValue(-5) << 1;
    QTest::newRow("missing") << QJsonValue() << 1;
}

void TestProfileDocument::macroTimesAreLimited()
{
    QFETCH(QJsonValue, times);
    QFETCH(int, expected);
    QJsonObject object{{"list", QJsonArray{}}, {"playType", "1"}};
    // QJsonValue() is null, so the missing row leaves times out of the object altogether.
    if (!times.isNull())
        object.insert("times", times);
    Macro result;
    QVERIFY(macroFromValue(object, &result));
    QCOMPARE(result.times, expected);
}

void TestProfileDocument::composite_data()
{
    QTest::addColumn<QJsonValue>("value1");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("usage");

    // value1 is a JSON text, not an object, and any whitespace or layout in it is accepted.
    QTest::newRow("indented text") << QJsonValue("{\n    \"value1\": 5,\n    \"value2\": 4\n}\n") << true << 5 << 4;
    // Members other than value1 and value2 are ignored when reading.
    QTest::newRow("extra members") << QJsonValue("{\"value1\": 1, \"value2\": 29, \"note\": \"x\"}") << true << 1 << 29;
    // An empty object reads as mask 0 and usage 0. Only empty or unparsable text is refused.
    QTest::newRow("missing members read 0") << QJsonValue("{}") << true << 0 << 0;
    QTest::newRow("empty text") << QJsonValue("") << false << 0 << 0;
    QTest::newRow("broken text") << QJsonValue("{\"value1\": 1,") << false << 0 << 0;
    // An object in place of the text is refused, even when it holds the right member.
    QTest::newRow("object instead of text") << QJsonValue(QJsonObject{{"value1", 1}}) << false << 0 << 0;
    // The mask must fit a byte, so 256 is refused. The usage must not be negative.
    QTest::newRow("mask beyond a byte") << QJsonValue("{\"value1\": 256, \"value2\": 4}") << false << 0 << 0;
    QTest::newRow("negative usage") << QJsonValue("{\"value1\": 1, \"value2\": -4}") << false << 0 << 0;
}

void TestProfileDocument::composite()
{
    QFETCH(QJsonValue, value1);
    QFETCH(bool, valid);
    QFETCH(int, mask);
    QFETCH(int, usage);
    // Both outputs start at -1, so an accepted row shows that the reader wrote them.
    int gotMask = -1;
    int gotUsage = -1;
    QCOMPARE(compositeFromValue(value1, &gotMask, &gotUsage), valid);
    if (valid) {
        QCOMPARE(gotMask, mask);
        QCOMPARE(gotUsage, usage);
    }
}

void TestProfileDocument::compositeKeepsOtherMembers()
{
    // compositeToValue rewrites value1 and value2 in the given text and keeps the other members,
    // here note.
    const QString text = compositeToValue(QJsonValue("{\"value1\": 1, \"value2\": 2, \"note\": \"kept\"}"), 3, 44);
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    QCOMPARE(object, (QJsonObject{{"value1", 3}, {"value2", 44}, {"note", "kept"}}));

    int mask = 0;
    int usage = 0;
    // From empty text it builds a new object, which the reader turns back into the same mask 2 and
    // usage 7.
    QVERIFY(compositeFromValue(compositeToValue(QJsonValue(""), 2, 7), &mask, &usage));
    QCOMPARE(mask, 2);
    QCOMPARE(usage, 7);
}

void TestProfileDocument::multiMacroEntry()
{
    // With kFunctionLeft and an object value1 whose macroName is not empty, the entry counts as a
    // multi-macro key.
    QVERIFY(isMultiMacroEntry(KeyEntry{14, kFunctionLeft, QJsonObject{{"macroName", "a/b"}}}));
    // An empty name, another function or a text value1 each rule the entry out.
    QVERIFY(!isMultiMacroEntry(KeyEntry{14, kFunctionLeft, QJsonObject{{"macroName", ""}}}));
    QVERIFY(!isMultiMacroEntry(KeyEntry{14, kFunctionMacro, QJsonObject{{"macroName", "a"}}}));
    QVERIFY(!isMultiMacroEntry(KeyEntry{14, kFunctionLeft, QJsonValue("")}));
    // Each component becomes two lower-case hex digits: 255, 16 and 0 give ff, 10 and 00.
    QCOMPARE(colorText(255, 16, 0), QString("ff1000"));
    // Components are clamped to 0..255 first: 300 becomes 255 (ff), -1 becomes 0 (00), and 10
    // stays 0a.
    QCOMPARE(colorText(300, -1, 10), QString("ff000a"));
}

// The tests run under a QCoreApplication, since the readers work on JSON alone.
QTEST_GUILESS_MAIN(TestProfileDocument)
#include "tst_profiledocument.moc"
