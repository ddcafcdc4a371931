// The two-collection mice's whole profiles: checked first, then macros and one final image; the factory
// profiles against the mouse, and a simulated run of each model.

#include "TwoCollectionMouseFixture.h"

using namespace TwoCollectionMouseTesting;

class TestEdrisProfileApply : public QObject, private TwoCollectionMouseFixture
{
    Q_OBJECT

private slots:
    // Same per-test fixture cycle as the other suites: a new setUp before each slot and tearDown
    // after it.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void profileWithoutKeys();
    void profileWithMacrosAndPressMacros();
    void profileMacroFailure();
    void profileRefusals_data();
    void profileRefusals();
    void factoryProfilesMatchTheMouse_data();
    void factoryProfilesMatchTheMouse();
    void simulatedRun_data();
    void simulatedRun();
};

void TestEdrisProfileApply::profileWithoutKeys()
{
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    QJsonObject document = baseProfile();
    document[QStringLiteral("lightModel")] = QJsonObject{{QStringLiteral("index"), 5}};
    // getMouseConfig answers 1 when the profile is applied; the failing and refused cases further
    // down expect 2.
    QCOMPARE(mouse->getMouseConfig(document), 1);
    // One image write carries everything, with picture index 1.
    QCOMPARE(m_mouse->imageWrites(), 1);
    QCOMPARE(m_mouse->reportRate(), 1);
    QCOMPARE(m_mouse->dpiCodes(), (QList<int>{8, 16, 32, 48, 64, 96, 124}));
    QCOMPARE(m_mouse->effectCode(0), 0x85);
    QCOMPARE(m_mouse->effectCode(1), 0x84);
    QCOMPARE(int(m_mouse->imageByte(290)), 3);
    QCOMPARE(m_mouse->colour(0), (QList<int>{0x10, 0x20, 0x30}));
    QCOMPARE(m_mouse->colour(1), (QList<int>{0x40, 0x50, 0x60}));
    QCOMPARE(m_mouse->speedByte(0), 7);
    QCOMPARE(m_mouse->brightness(1), 3);
    QCOMPARE(int(m_mouse->imageByte(253)), 1);
    QCOMPARE(mouse->getLightModel(1), 5);
    // After the write the driver's cached profile equals the first 476 bytes of the mouse's image,
    // so it holds what was sent, not just the document.
    QCOMPARE(mouse->profile(), m_mouse->image().left(476));
    // The models follow.
    QCOMPARE(m_report->currentReport(), 1);
    QCOMPARE(m_dpi->values().value(6), 6200);
    QCOMPARE(m_light->logo()->model(), 5);
    QCOMPARE(m_light->wheel()->model(), 4);
    QCOMPARE(m_light->wheel()->speed(), 7);
    QCOMPARE(m_fixture->oled()->oledMode(), 1);
}

void TestEdrisProfileApply::profileWithMacrosAndPressMacros()
{
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    listKeys({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12});
    QJsonObject document = baseProfile();
    // Three press macros for the left button; macroValue's third argument sets the repeat, so the
    // third one repeats 3 times.
    const QJsonObject presses{{QStringLiteral("macroName"), QStringLiteral("burst")},
                              {QStringLiteral("macroValue1"), macroValue({press(4), press(4, true)}, "one")},
                              {QStringLiteral("macroValue2"), macroValue({press(5), press(5, true)}, "two")},
                              {QStringLiteral("macroValue3"), macroValue({press(6)}, "three", 3)}};
    document[QStringLiteral("key")] = QJsonArray{
        button(0, KFuncMouseLeft, presses),
        button(3, KFuncMacro, macroValue({press(7), delay(20), press(7, true)}, "seven", 2)),
        QJsonObject{{QStringLiteral("key"), 1}, {QStringLiteral("funcIndex"), 30}, {QStringLiteral("value1"), 8},
                    {QStringLiteral("value2"), 21}},
        button(2, 0),
        button(12, KFuncDpiCycle),
    };
    QCOMPARE(mouse->getMouseConfig(document), 1);
    // Press macros at 0xD0.., counted in byte 251; key 0 holds the press-macro code.
    QCOMPARE(m_mouse->macroAddresses(), (QList<int>{0x9C, 0xD0, 0xD4, 0xD8}));
    QCOMPARE(m_mouse->macro(0xD8).events.size(), 1);
    // The record at 0xD8 is the third press macro: its single event and the repeat of 3 from its
    // macroValue.
    QCOMPARE(m_mouse->macro(0xD8).repeat, 3);
    QCOMPARE(int(m_mouse->imageByte(250)), 0);
    QCOMPARE(int(m_mouse->imageByte(251)), 3);
    QCOMPARE(m_mouse->image().mid(332, 4), QByteArray("\x11\x01\x00\x00", 4));
    QCOMPARE(mouse->getDefinedPressMacro(), 1);
    // The macro key names its record and play mode; the combination settled to Run; key 2 its own function.
    const Sim::KeyCode macroKey = m_mouse->keyAt(348, 3);
    QCOMPARE(macroKey.function, 29);
    QCOMPARE(macroKey.macroAddress, 0x9C);
    QCOMPARE(macroKey.playCode, 2);
    QCOMPARE(m_mouse->keyAt(336, 1).function, 3);
    QCOMPARE(m_mouse->keyAt(340, 2).function, 10);
    QCOMPARE(m_mouse->keyAt(392, 12).function, 36);
    // However many macro records go out as blocks, the profile itself still takes a single image
    // write.
    QCOMPARE(m_mouse->imageWrites(), 1);
    auto item = [this](int index) { return m_keys->getKeyList().at(index).value<KKeyModelItem*>(); };
    // Key 0's item takes type 29, the same as key 3's macro, though the document gave it
    // KFuncMouseLeft with press macros.
    QCOMPARE(item(0)->getType(), 29);
    QCOMPARE(item(1)->getType(), 3);
    QCOMPARE(item(3)->getType(), 29);
}

void TestEdrisProfileApply::profileMacroFailure()
{
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    listKeys({0, 1, 2, 3});
    const QByteArray before = mouse->profile();
    QJsonObject document = baseProfile();
    document[QStringLiteral("key")] = QJsonArray{button(1, KFuncMacro, macroValue({press(4)}, "a")),
                                                 button(2, KFuncMacro, macroValue({press(5)}, "b")),
                                                 button(3, KFuncMute)};
    // The first macro's block fails: nothing after it is written and the profile is the mouse's again.
    m_mouse->failFrom(0);
    // The failed apply leaves every model as opened: report 0, DPI stage 6 still 100 and key 3's
    // item still type 0 rather than mute.
    QCOMPARE(mouse->getMouseConfig(document), 2);
    QCOMPARE(m_mouse->blocks().size(), 1);
    QCOMPARE(m_mouse->imageWrites(), 0);
    QCOMPARE(mouse->profile(), before);
    QCOMPARE(m_report->currentReport(), 0);
    QCOMPARE(m_dpi->values().value(6), 100);
    auto item = [this](int index) { return m_keys->getKeyList().at(index).value<KKeyModelItem*>(); };
    QCOMPARE(item(3)->getType(), 0);

    // The final write failing: the records are in, the profile is not.
    m_mouse->clearFaults();
    m_mouse->clearLog();
    m_mouse->failTransfer(4);   // two records, the read before the write (command and answer), then the write
    QCOMPARE(mouse->getMouseConfig(document), 2);
    // Both macro records reached the mouse even though the image write after them failed.
    QCOMPARE(m_mouse->macroAddresses().size(), 2);
    QCOMPARE(m_mouse->imageWrites(), 0);
    QCOMPARE(mouse->profile(), before);

    // Applied: a later edit sends the profile as the mouse has it.
    m_mouse->clearFaults();
    QCOMPARE(mouse->getMouseConfig(document), 1);
    // On success key 3's KFuncMute appears on the mouse as function 25.
    QCOMPARE(m_mouse->keyAt(348, 3).function, 25);
}

void TestEdrisProfileApply::profileRefusals_data()
{
    QTest::addColumn<QJsonObject>("document");
    QTest::addColumn<QString>("reason"); // what the window's tip adds behind its message
    QJsonObject d = baseProfile();
    // doc is taken by value, so each row edits its own copy and d stays the unchanged base profile
    // for every row.
    auto with = [](QJsonObject doc, const QString& key, const QJsonValue& value) {
        doc[key] = value;
        return doc;
    };
    QJsonArray eight = d.value("dpi").toObject().value("dpiValue").toArray();
    // Appending one stage to the base profile's list gives the eight stages the row is named for.
    eight << QJsonObject{{QStringLiteral("currentValue"), 800}, {QStringLiteral("enable"), true}};
    QJsonArray odd = d.value("dpi").toObject().value("dpiValue").toArray();
    odd[0] = QJsonObject{{QStringLiteral("currentValue"), 30}, {QStringLiteral("enable"), true}};
    QTest::newRow("eight stages") << with(d, "dpi", QJsonObject{{"dpiValue", eight}})
        << QStringLiteral("the DPI stages in the configuration cannot be used");
    QTest::newRow("a value without a code") << with(d, "dpi", QJsonObject{{"dpiValue", odd}})
        << QStringLiteral("the DPI stages in the configuration cannot be used");
    QTest::newRow("light index 6") << with(d, "lightModel", QJsonObject{{"index", 6}})
        << QStringLiteral("the light mode in the configuration cannot be used");
    QTest::newRow("wheel index -1") << with(d, "wheelLightModel", QJsonObject{{"index", -1}})
        << QStringLiteral("the light mode in the configuration cannot be used");
    QTest::newRow("a colour that is none") << with(d, "light", lights("red", 2, 6))
        << QStringLiteral("the light mode in the configuration cannot be used");
    QTest::newRow("speed 10") << with(d, "light", lights("102030", 10, 6))
        << QStringLiteral("the light mode in the configuration cannot be used");
    QTest::newRow("report 4") << with(d, "report", QJsonObject{{"index", 4}})
        << QStringLiteral("the report rate in the configuration cannot be used");
    QTest::newRow("key 10") << with(d, "key", QJsonArray{button(10, KFuncMute)})
        << QStringLiteral("a key's function in the configuration cannot be used");
    // profileRefusals lists only keys 0, 1 and 2, so key 9 is refused because the editor does not
    // list it.
    QTest::newRow("a key the editor does not list") << with(d, "key", QJsonArray{button(9, KFuncMute)})
        << QStringLiteral("a key's function in the configuration cannot be used");
    QTest::newRow("a function without a code") << with(d, "key", QJsonArray{button(1, KFuncAKey)})
        << QStringLiteral("a key's function in the configuration cannot be used");
    QTest::newRow("a key twice") << with(d, "key", QJsonArray{button(1, KFuncMute), button(1, KFuncMute)})
        << QStringLiteral("a key's function in the configuration cannot be used");
    // 600 alternating events are more than the 510 events one record holds, so this macro cannot
    // be encoded.
    QVector<KMacroItem> tooLong;
    for (int i = 0; i < 600; ++i)
        tooLong << press(4, i % 2);
    // The good macro comes first, yet nothing is sent: the refusal must come from checking every
    // macro before any record goes out.
    QTest::newRow("a macro too long, after a good one")
        << with(d, "key", QJsonArray{button(1, KFuncMacro, macroValue({press(4)}, "ok")),
                                     button(2, KFuncMacro, macroValue(tooLong, "long"))})
        << QStringLiteral("a macro in the configuration cannot be used");
    // Press macros are given to key 1 instead of key 0, which makes the whole key's function
    // unusable.
    QTest::newRow("press macros on another key")
        << with(d, "key", QJsonArray{button(1, KFuncMouseLeft,
                                            QJsonObject{{"macroValue1", macroValue({press(4)}, "x")}})})
        << QStringLiteral("a key's function in the configuration cannot be used");
    QTest::newRow("a broken combination") << with(d, "key", QJsonArray{button(1, KFuncKeyCombination, "{")})
        << QStringLiteral("a key combination in the configuration cannot be used");
}

void TestEdrisProfileApply::profileRefusals()
{
    QFETCH(QJsonObject, document);
    QFETCH(QString, reason);
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    listKeys({0, 1, 2});
    const QByteArray before = mouse->profile();
    const int report = m_report->currentReport();
    StepResult result;
    // The step result explains the refusal; the checks after it show that the whole profile was
    // judged before any block or command reached the mouse.
    QCOMPARE(mouse->getMouseConfig(document, &result), 2);
    QCOMPARE(result.kind(), StepResult::Kind::Refused);
    QCOMPARE(result.reason(), reason);
    QVERIFY(m_mouse->blocks().isEmpty());
    QVERIFY(m_mouse->commands().isEmpty());
    QCOMPARE(mouse->profile(), before);
    // The report-rate model keeps the value it had before the refused apply.
    QCOMPARE(m_report->currentReport(), report);
}

void TestEdrisProfileApply::factoryProfilesMatchTheMouse_data()
{
    QTest::addColumn<int>("pid");
    for (int pid : {kEdris, kVarlo, kWendal, kPembry, kOrlan})
        QTest::newRow(DeviceIds::find(pid)->typeName) << pid;
}

// A model's factory profile is what the mouse holds when it leaves the factory: applying it changes no
// setting, and the driver reads the profile's values back.
void TestEdrisProfileApply::factoryProfilesMatchTheMouse()
{
    QFETCH(int, pid);
    QFile file(DeviceIds::factoryProfilePath(pid));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
    QVERIFY(!document.isEmpty());
    QCOMPARE(document.value("pid").toInt(), pid);
    FDeviceEdris* mouse = open(pid);
    QVERIFY(mouse);

    // Each value the driver read when opening must equal the factory file's: report index, DPI
    // stages and both light modes.
    QCOMPARE(mouse->getReportRate(), document.value("report").toObject().value("index").toInt());
    QVector<int> values;
    for (const QJsonValue& v : document.value("dpi").toObject().value("dpiValue").toArray())
        values << v.toObject().value("currentValue").toInt();
    QCOMPARE(mouse->getDpiList(), values);
    QCOMPARE(mouse->getLightModel(0), document.value("lightModel").toObject().value("index").toInt());
    QCOMPARE(mouse->getLightModel(1), document.value("wheelLightModel").toObject().value("index").toInt());
    QList<int> keys;
    const QMap<KKey, KKeyModelItem> items = mouse->getKeys();
    for (const QJsonValue& v : document.value("key").toArray()) {
        const QJsonObject entry = v.toObject();
        const int key = entry.value("key").toInt();
        keys << key;
        QVERIFY2(items.contains(KKey(key)), qPrintable(QString::number(key)));
        QCOMPARE(items.value(KKey(key)).getType(), entry.value("funcIndex").toInt());
    }
    // Every file key was found in the map above; equal counts then mean the driver reports no key
    // the file omits, provided the file names no key twice.
    QCOMPARE(keys.size(), items.size());

    // Listing every file key first keeps the apply from being refused for a key the editor does
    // not list.
    listKeys(keys);
    const QByteArray before = m_mouse->image();
    QCOMPARE(mouse->getMouseConfig(document), 1);
    // Only bytes 242 to 475 are compared; applying the factory profile must leave that range
    // exactly as the mouse had it.
    QCOMPARE(m_mouse->image().mid(242, 476 - 242), before.mid(242, 476 - 242));
}

void TestEdrisProfileApply::simulatedRun_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pid");
    for (int pid : kAllModels)
        QTest::newRow(DeviceIds::find(pid)->typeName) << QString::fromLatin1(DeviceIds::find(pid)->typeName).toLower()
                                                      << pid;
}

// CORVANE_SIMULATE names the models; the simulated run plugs the emulator and may create the model's class,
// which the product factory does not.
void TestEdrisProfileApply::simulatedRun()
{
    QFETCH(QString, name);
    QFETCH(int, pid);
    QVERIFY(setupSimulation(name));
    QVERIFY(simulatedProductIds().contains(quint16(pid)));
    // The model class is created for the simulated pid, while serves(pid) below stays false for
    // it.
    std::unique_ptr<KBaseDevice> device(DeviceFactory::createModel(pid));
    QVERIFY(qobject_cast<FDeviceEdris*>(device.get()));
    QVERIFY(!DeviceFactory::serves(pid));
    KHID::KUSBDevice command, data;
    // Usage page 0xFF00 lies in HID's vendor-defined range; the two handles differ only in usage,
    // 6 for the command collection and 0x408 for the data collection.
    QVERIFY(command.initDevice(DeviceIds::kVendorId, quint16(pid), 1, 0xFF00, quint16(6)));
    QVERIFY(data.initDevice(DeviceIds::kVendorId, quint16(pid), 1, 0xFF00, quint16(0x408)));
}

QTEST_MAIN(TestEdrisProfileApply)
#include "tst_edrisprofileapply.moc"
