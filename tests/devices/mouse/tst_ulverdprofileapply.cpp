// The two-page mice's whole profiles: checked whole before anything is sent, a mouse that fails part-way, the
// variant's profile, and a simulated run of each model.

#include "TwoPageMouseFixture.h"

using namespace TwoPageMouseTesting;

// Each test opens a simulated mouse through the fixture, and then checks both the mouse's state
// and the report, DPI and light models.
class TestUlverdProfileApply : public QObject, private TwoPageMouseFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void profileApplies();
    void profileRefusals_data();
    void profileRefusals();
    void profileDeviceFailure();
    void variantProfile();
    void simulatedRun_data();
    void simulatedRun();
};

// --- whole profiles -----------------------------------------------------------------------------------------

void TestUlverdProfileApply::profileApplies()
{
    HDeviceUlverd* device = open(DeviceIds::kUlverd);
    QVERIFY(device);
    QJsonObject profile = baseProfile();
    // The combination value is compact JSON text, {"value1":0,"value2":4}, passed as the button's
    // value.
    const QString composite =
        QString::fromUtf8(QJsonDocument(QJsonObject{{"value1", 0}, {"value2", 4}}).toJson(QJsonDocument::Compact));
    // Buttons 1 and 3 both take macros of different lengths, so the test can show that each gets a
    // separate slot.
    profile.insert(QStringLiteral("key"),
                   QJsonArray{button(1, 29, macroValue(keyEvents(4), "first")), button(2, 30, composite),
                              button(3, 29, macroValue(keyEvents(6), "second")), button(4, 0),
                              // Custom button 1 holding no function, as a save of the factory state writes it.
                              button(7, 0)});
    // getMouseConfig returns the KBaseDevice result as an int, so the enum is cast for the
    // comparison.
    QCOMPARE(device->getMouseConfig(profile), int(KBaseDevice::ProfileApplied));

    // Two macros and three image writes.
    QCOMPARE(m_mouse->macroSlots().size(), 2);
    // Six pages for three image writes is two pages per write.
    QCOMPARE(m_mouse->writtenPages().size(), 6);
    QCOMPARE(m_mouse->keyEntry(1).function, 29);
    QCOMPARE(m_mouse->keyEntry(3).function, 29);
    // Two keys with the same macro function must still get different slots.
    QVERIFY(m_mouse->keyEntry(1).macroSlot != m_mouse->keyEntry(3).macroSlot);
    // keyEvents(6) gives six events, and all of them reach the slot of button 3.
    QCOMPARE(m_mouse->macro(m_mouse->keyEntry(3).macroSlot).decoded.size(), 6);
    QCOMPARE(m_mouse->keyEntry(3).repeat, 2);
    QCOMPARE(m_mouse->keyEntry(2).code, QByteArray::fromHex("04000000"));  // the keyboard key of usage 4
    QCOMPARE(m_mouse->keyEntry(4).code, QByteArray::fromHex("b4000000"));  // its own function
    QCOMPARE(m_mouse->keyEntry(7).code, QByteArray::fromHex("00000000"));  // the empty entry: its own function
    QCOMPARE(m_mouse->reportRate(), 2);
    QCOMPARE(m_mouse->lightMode(), 4);
    QCOMPARE(int(m_mouse->imageByte(41)), 1);
    QCOMPARE(m_mouse->colour(), (QList<int>{0x10, 0x20, 0x30}));
    QCOMPARE(m_mouse->dpiStage(), 2);

    // The models follow.
    QCOMPARE(m_report->currentReport(), 2);
    // Only the first two DPI values are compared.
    QCOMPARE(m_dpi->values().mid(0, 2), (QVector<int>{400, 800}));
    QCOMPARE(m_light->logo()->model(), 4);
    QCOMPARE(m_light->logo()->speed(), 2);
}

void TestUlverdProfileApply::profileRefusals_data()
{
    // Each row breaks one field of baseProfile; an empty log column means no particular log line
    // is checked.
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QString>("log");
    QJsonObject report4 = baseProfile();
    report4.insert("report", QJsonObject{{"index", 4}});
    QTest::newRow("report 4") << report4 << QString();
    QJsonObject mode10 = baseProfile();
    mode10.insert("lightModel", QJsonObject{{"index", 10}});
    QTest::newRow("light mode 10") << mode10 << QString();
    QJsonObject noLight = baseProfile();
    noLight.insert("light", QJsonArray{});
    QTest::newRow("no light element") << noLight << QStringLiteral("[ERROR] setRGB");
    QJsonObject button8 = baseProfile();
    // Key 8 has no entry on the root, so a valid function on it fails the whole profile.
    button8.insert("key", QJsonArray{button(1, 24), button(8, 9)});
    QTest::newRow("button 8") << button8 << QStringLiteral("[Error] setFunction");
    QJsonObject badText = baseProfile();
    // Button 1 holds a valid macro, but the bad text on button 2 still refuses the profile, so the
    // macro is never sent.
    badText.insert("key", QJsonArray{button(1, 29, macroValue(keyEvents(2), "m")), button(2, 30, "{not json")});
    QTest::newRow("bad combination text") << badText << QStringLiteral("setCompositeKey");
    QJsonObject mask16 = baseProfile();
    mask16.insert("key", QJsonArray{button(2, 30, R"({"value1":16,"value2":4})")});
    QTest::newRow("mask 16") << mask16 << QStringLiteral("setCompositeKey");
    QJsonObject noCode = baseProfile();
    // Function 14 has no root code, so setFunction refuses it while the profile is checked.
    noCode.insert("key", QJsonArray{button(2, 14)});
    QTest::newRow("function without a code") << noCode << QStringLiteral("[Error] setFunction");
    QJsonObject tooLong = baseProfile();
    // 1400 key events are over the root's buffer, which already refuses 1361.
    tooLong.insert("key", QJsonArray{button(2, 29, macroValue(keyEvents(1400), "long"))});
    QTest::newRow("macro too long") << tooLong << QStringLiteral("setMacro");
}

void TestUlverdProfileApply::profileRefusals()
{
    QFETCH(QJsonObject, profile);
    QFETCH(QString, log);
    HDeviceUlverd* device = open(DeviceIds::kUlverd);
    QVERIFY(device);
    // The image copy, report rate and DPI values are saved first to show that a refusal changes
    // none of them.
    const QByteArray before = device->image();
    const int reportBefore = m_report->currentReport();
    const QVector<int> dpiBefore = m_dpi->values();
    LogCapture capture;
    QCOMPARE(device->getMouseConfig(profile), int(KBaseDevice::ProfileFailed));
    // The profile is checked as a whole before anything is sent, so a refusal leaves the mouse's
    // log empty.
    QVERIFY(m_mouse->received().isEmpty());
    QCOMPARE(device->image(), before);
    QCOMPARE(m_report->currentReport(), reportBefore);
    QCOMPARE(m_dpi->values(), dpiBefore);
    // When a line is expected but missing, the failure message prints every captured line.
    if (!log.isEmpty())
        QVERIFY2(capture.contains(log), qPrintable(capture.lines().join('\n')));
}

void TestUlverdProfileApply::profileDeviceFailure()
{
    HDeviceUlverd* device = open(DeviceIds::kUlverd);
    QVERIFY(device);
    QJsonObject profile = baseProfile();
    // Key 1 takes a macro and key 2 function 24; only the macro key is sent before the failure.
    profile.insert("key", QJsonArray{button(1, 29, macroValue(keyEvents(4), "first")), button(2, 24)});
    // The macro and its key go through; the final image write fails at page 2.
    m_mouse->failReport(3 + 2 + 1);
    QCOMPARE(device->getMouseConfig(profile), int(KBaseDevice::ProfileFailed));
    // The copy is what the mouse took last: the macro key, not the rest of the profile.
    QCOMPARE(device->image().mid(64), m_mouse->image().mid(64));
    // The rate stays 3 rather than the profile's 2, because the copy was not advanced past what
    // the mouse took.
    QCOMPARE(device->getReportRate(), 3);
    QCOMPARE(m_mouse->keyEntry(1).function, 29);
    // Key 2 keeps function 10, not the 24 the profile asked for.
    QCOMPARE(m_mouse->keyEntry(2).function, 10);
    // The report model is not updated when the apply fails.
    QCOMPARE(m_report->currentReport(), 0);
    m_mouse->clearFaults();
    m_mouse->clearLog();
    // After the faults are cleared, a later write carries the copy's rate of 3, not the profile's.
    QVERIFY(device->setLightBrightness(1, 0));
    QCOMPARE(m_mouse->reportRate(), 3);
}

void TestUlverdProfileApply::variantProfile()
{
    HDeviceUlverd* device = open(DeviceIds::kHarloHollis);
    QVERIFY(device);
    QJsonObject profile = baseProfile();
    QJsonArray stages;
    // Seven stages from 400 to 1000 in steps of 100, with stage 1 disabled.
    for (int i = 0; i < 7; ++i)
        stages << QJsonObject{{"currentValue", 400 + 100 * i}, {"enable", i != 1}};
    profile.insert("dpi", QJsonObject{{"currentIndex", 3}, {"dpiValue", stages}});
    profile.insert("key", QJsonArray{button(1, 42, 5), button(2, 47, R"({"value1":3,"value2":4})"),
                                     button(13, 29, macroValue(keyEvents(2), "m"))});
    QCOMPARE(device->getMouseConfig(profile), int(KBaseDevice::ProfileApplied));
    QCOMPARE(m_mouse->dpiStage(), 2);                // two stages on before index 3
    QCOMPARE(m_mouse->lightSpeedByte(), 2);          // 4 minus the speed
    QCOMPARE(m_mouse->lightBrightness(), 3);
    // The variant writes the keyboard key of usage 5 as fc000500, the same form as its key codec
    // row.
    QCOMPARE(m_mouse->keyEntry(1).code, QByteArray::fromHex("fc000500"));
    QCOMPARE(m_mouse->keyEntry(2).code, QByteArray::fromHex("fc030400"));
    // Slot 6 comes from key 13's place in the variant's macro key list, as checkMacroId reports
    // for this model.
    QCOMPARE(m_mouse->keyEntry(13).macroSlot, 6);
    QVERIFY(m_mouse->macro(6).valid);
    QCOMPARE(m_report->currentReport(), 0);          // the variant leaves the models

    QJsonObject fastSpeed = baseProfile();
    QJsonArray light = fastSpeed.value("light").toArray();
    QJsonObject entry = light.at(4).toObject();
    // A light speed of 5 is refused; with the byte written as 4 minus the speed, it would fall
    // below zero.
    entry.insert("speed", 5);
    light.replace(4, entry);
    fastSpeed.insert("light", light);
    // Clearing the log here lets the check at the end cover both refusals below.
    m_mouse->clearLog();
    QCOMPARE(device->getMouseConfig(fastSpeed), int(KBaseDevice::ProfileFailed));
    QJsonObject badIndex = baseProfile();
    // Index 7 is past the last of the seven stages, 0 to 6.
    badIndex.insert("dpi", QJsonObject{{"currentIndex", 7}, {"dpiValue", stages}});
    QCOMPARE(device->getMouseConfig(badIndex), int(KBaseDevice::ProfileFailed));
    QVERIFY(m_mouse->received().isEmpty());
}

// --- a simulated run ------------------------------------------------------------------------------------------

void TestUlverdProfileApply::simulatedRun_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint16>("pid");
    QTest::newRow("root") << "ULVERD" << DeviceIds::kUlverd;
    QTest::newRow("extended") << "ulverd_low" << DeviceIds::kUlverdLow;
    QTest::newRow("variant") << "HARLO_Hollis" << DeviceIds::kHarloHollis;
    QTest::newRow("variant model") << "DUNMOR_HOLLIS" << DeviceIds::kDunmorHollis;
}

void TestUlverdProfileApply::simulatedRun()
{
    QFETCH(QString, name);
    QFETCH(quint16, pid);
    // The simulation is chosen by the model's name, and it must then list the product id.
    QVERIFY(setupSimulation(name));
    QVERIFY(simulatedProductIds().contains(pid));
    std::unique_ptr<KBaseDevice> device(DeviceFactory::createModel(pid));
    QVERIFY(qobject_cast<HDeviceUlverd*>(device.get()));
    // createModel builds the device even though the product factory does not serve this id.
    QVERIFY(!DeviceFactory::serves(pid));   // the product factory does not create it
    KHID::KUSBDevice channel;
    // The locked dialect opens its channel with the "col04" string; the other models open it with
    // a number, 0.
    if (Sim::dialectOf(pid) == Sim::Dialect::Locked)
        QVERIFY(channel.initDevice(DeviceIds::kVendorId, pid, 0, 0xFF00, QStringLiteral("col04")));
    else
        QVERIFY(channel.initDevice(DeviceIds::kVendorId, pid, 0, 0xFF00, quint16(0)));
}

QTEST_MAIN(TestUlverdProfileApply)
#include "tst_ulverdprofileapply.moc"
