// The two-page mice's settings: the DPI codes, each setter's range and the DPI list.

#include "TwoPageMouseFixture.h"

using namespace TwoPageMouseTesting;

// Qt Test runs init before every test function and every data row and cleanup after it, so each
// slot and row gets its own fixture from setUp and hands it back through tearDown.
class TestUlverdSettings : public QObject, private TwoPageMouseFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void dpiTables();
    void setterRanges_data();
    void setterRanges();
    void dpiList_data();
    void dpiList();
};

// --- DPI codes ------------------------------------------------------------------------------------------------

void TestUlverdSettings::dpiTables()
{
    // A fresh object starts on table A: 400 becomes code 9 and back, while 250 and 6400 find no
    // code and give 0, and code 0 decodes to -1.
    HDeviceUlverd root;
    QCOMPARE(root.dpiValueToCode(400), quint8(9));     // table A
    QCOMPARE(root.dpiCodeToValue(9), 400);
    QCOMPARE(root.dpiValueToCode(250), quint8(0));
    QCOMPARE(root.dpiCodeToValue(0), -1);
    QCOMPARE(root.dpiValueToCode(6400), quint8(0));    // not the extended model
    // 8 is only in table B: from then on B answers both ways.
    QCOMPARE(root.dpiCodeToValue(8), 400);
    QCOMPARE(root.dpiValueToCode(400), quint8(8));
    // The same object stays on table B after that: code 9 no longer decodes, and 3000 now finds
    // code 67.
    QCOMPARE(root.dpiCodeToValue(9), -1);
    QCOMPARE(root.dpiValueToCode(3000), quint8(67));

    // A second object: code 69 also decodes to 3000, so a value can have more than one code.
    HDeviceUlverd byValue;
    QCOMPARE(byValue.dpiValueToCode(250), quint8(0));  // a miss does not switch
    QCOMPARE(byValue.dpiCodeToValue(69), 3000);

    // The extended model's table reaches 12400 (code 219) and holds 6400 at code 148, yet 6500 has
    // no code there.
    HDeviceUlverd_LOW low;
    QCOMPARE(low.dpiValueToCode(12400), quint8(219));
    QCOMPARE(low.dpiCodeToValue(148), 6400);
    QCOMPARE(low.dpiValueToCode(6500), quint8(0));

    // The variant's table differs from the root's: 200 and 250 have no code, 6200 is code 60 and
    // code 6 is 800.
    HDeviceHarlo_Hollis variant;
    QCOMPARE(variant.dpiValueToCode(200), quint8(0));
    QCOMPARE(variant.dpiValueToCode(6200), quint8(60));
    QCOMPARE(variant.dpiCodeToValue(6), 800);
    QCOMPARE(variant.dpiValueToCode(250), quint8(0));
}

// --- setters ------------------------------------------------------------------------------------------------

void TestUlverdSettings::setterRanges_data()
{
    // A row gives the model, the setter, the value, whether it is taken, the image byte that
    // setter writes and what that byte holds afterwards; refused rows return before the last two
    // are looked at.
    QTest::addColumn<quint16>("pid");
    QTest::addColumn<QString>("setter");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("imageByte");
    QTest::addColumn<int>("stored");
    const quint16 root = DeviceIds::kUlverd;
    const quint16 variant = DeviceIds::kHarloHollis;
    // Rows pair the last value each range takes with the first one it refuses: report 3 and 4,
    // root modes 9 and 10, variant modes 5 and 6. Stage also refuses -1 and 263.
    QTest::newRow("root report 3") << root << "report" << 3 << true << 33 << 3;
    QTest::newRow("root report 4") << root << "report" << 4 << false << 33 << 0;
    QTest::newRow("root mode 9") << root << "mode" << 9 << true << 37 << 9;
    QTest::newRow("root mode 10") << root << "mode" << 10 << false << 37 << 0;
    QTest::newRow("root speed 2") << root << "speed" << 2 << true << 38 << 2;
    QTest::newRow("root speed 3") << root << "speed" << 3 << false << 38 << 0;
    QTest::newRow("root brightness 10") << root << "brightness" << 10 << true << 39 << 10;
    QTest::newRow("root brightness 11") << root << "brightness" << 11 << false << 39 << 0;
    QTest::newRow("root stage 6") << root << "stage" << 6 << true << 7 << 6;
    QTest::newRow("root stage 7") << root << "stage" << 7 << false << 7 << 0;
    QTest::newRow("root stage -1") << root << "stage" << -1 << false << 7 << 0;
    QTest::newRow("root stage 263") << root << "stage" << 263 << false << 7 << 0;
    QTest::newRow("variant report 3") << variant << "report" << 3 << true << 33 << 3;
    QTest::newRow("variant mode 5") << variant << "mode" << 5 << true << 37 << 5;
    QTest::newRow("variant mode 6") << variant << "mode" << 6 << false << 37 << 0;
    // The variant stores speed reversed: 0 is written as 4 and 4 as 0, while getLightSpeed still
    // returns the value that was given.
    QTest::newRow("variant speed 0") << variant << "speed" << 0 << true << 38 << 4;
    QTest::newRow("variant speed 4") << variant << "speed" << 4 << true << 38 << 0;
    QTest::newRow("variant speed 5") << variant << "speed" << 5 << false << 38 << 0;
    QTest::newRow("variant brightness 4") << variant << "brightness" << 4 << true << 39 << 4;
    QTest::newRow("variant brightness 5") << variant << "brightness" << 5 << false << 39 << 0;
}

void TestUlverdSettings::setterRanges()
{
    QFETCH(quint16, pid);
    QFETCH(QString, setter);
    QFETCH(int, value);
    QFETCH(bool, taken);
    QFETCH(int, imageByte);
    QFETCH(int, stored);
    HDeviceUlverd* device = open(pid);
    QVERIFY(device);
    bool ok = false;
    // Any setter name other than these four goes to setDpiIndex, which is how the stage rows run.
    if (setter == "report")
        ok = device->setReportRate(value);
    else if (setter == "mode")
        ok = device->setLightModel(value, 0);
    else if (setter == "speed")
        ok = device->setLightSpeed(value, 0);
    else if (setter == "brightness")
        ok = device->setLightBrightness(value, 0);
    else
        ok = device->setDpiIndex(value);
    QCOMPARE(ok, taken);
    // A refused value must not reach the mouse at all: its received log stays empty.
    if (!taken) {
        QVERIFY(m_mouse->received().isEmpty());
        return;
    }
    // The byte is read from the mouse's image, so an accepted value must have gone all the way to
    // the mouse.
    QCOMPARE(int(m_mouse->imageByte(imageByte)), stored);
    if (setter == "speed")
        QCOMPARE(device->getLightSpeed(0), value);
    if (setter == "mode") {
        const int attribute = pid == DeviceIds::kUlverd ? 0 : 0;  // modes 9 and 5 both have attribute 0
        QCOMPARE(int(m_mouse->imageByte(41)), attribute);
    }
}

void TestUlverdSettings::dpiList_data()
{
    // enable is the per-stage switch list set on m_dpi before opening and currentBefore the stage
    // chosen first; the last three columns are what the mouse holds after setDpiList: its stage,
    // its enable mask and its seven values.
    QTest::addColumn<quint16>("pid");
    QTest::addColumn<QVector<bool>>("enable");
    QTest::addColumn<QVector<int>>("values");
    QTest::addColumn<int>("currentBefore");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("currentAfter");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QList<int>>("stored");
    const QVector<int> seven{400, 800, 1600, 2400, 3200, 4800, 6200};
    const QVector<bool> all(7, true);
    const QVector<bool> fourOn{true, false, true, false, true, true, false};
    // All seven on: the values keep their order and the mask is 0x7F, one bit for each stage.
    QTest::newRow("all on, stage 5") << DeviceIds::kUlverd << all << seven << 5 << true << 2 << 0x7F
                                     << QList<int>{400, 800, 1600, 2400, 3200, 4800, 6200};
    // Stages 0, 2, 4 and 5 on: their values 400, 1600, 3200 and 4800 move to the front ahead of
    // the ones switched off, the mask is 0x0F for the first four, and stage 5 (4800) becomes stage
    // 3.
    QTest::newRow("three off, stage 5") << DeviceIds::kUlverd << fourOn << seven << 5 << true << 3 << 0x0F
                                        << QList<int>{400, 1600, 3200, 4800, 800, 2400, 6200};
    QTest::newRow("five off, stage 0: not beyond the last one on")
        << DeviceIds::kUlverd << QVector<bool>{true, true, false, false, false, false, false} << seven << 0 << true
        << 1 << 0x03 << QList<int>{400, 800, 1600, 2400, 3200, 4800, 6200};
    QTest::newRow("variant keeps a stage still on") << DeviceIds::kHarloHollis << fourOn << seven << 1 << true << 1
                                                    << 0x0F << QList<int>{400, 1600, 3200, 4800, 800, 2400, 6200};
    QTest::newRow("variant, stage beyond") << DeviceIds::kHarloHollis << fourOn << seven << 5 << true << 3 << 0x0F
                                           << QList<int>{400, 1600, 3200, 4800, 800, 2400, 6200};
    // Refused lists: eight values where seven fit, a switch list of three, a value with no DPI
    // code (250, as dpiTables shows) and no stage switched on.
    QTest::newRow("eight values") << DeviceIds::kUlverd << QVector<bool>(8, true) << (seven + QVector<int>{800}) << 1
                                  << false << 0 << 0 << QList<int>();
    QTest::newRow("short switch list") << DeviceIds::kUlverd << QVector<bool>(3, true) << seven << 1 << false << 0
                                       << 0 << QList<int>();
    QTest::newRow("250 has no code") << DeviceIds::kUlverd << all << QVector<int>{250, 800, 1600, 2400, 3200, 4800, 6200}
                                     << 1 << false << 0 << 0 << QList<int>();
    QTest::newRow("none on") << DeviceIds::kUlverd << QVector<bool>(7, false) << seven << 1 << false << 0 << 0
                             << QList<int>();
}

void TestUlverdSettings::dpiList()
{
    QFETCH(quint16, pid);
    QFETCH(QVector<bool>, enable);
    QFETCH(QVector<int>, values);
    QFETCH(int, currentBefore);
    QFETCH(bool, taken);
    QFETCH(int, currentAfter);
    QFETCH(int, mask);
    QFETCH(QList<int>, stored);
    m_mouse.reset();
    m_dpi->setEnable(enable);
    HDeviceUlverd* device = open(pid);
    QVERIFY(device);
    // Choosing the first stage writes to the mouse too, so its log is cleared after it; otherwise
    // refused rows would find that write in received().
    QVERIFY(device->setDpiIndex(currentBefore));
    m_mouse->clearLog();
    QCOMPARE(device->setDpiList(values), taken);
    if (!taken) {
        QVERIFY(m_mouse->received().isEmpty());
        return;
    }
    QCOMPARE(m_mouse->dpiStage(), currentAfter);
    QCOMPARE(m_mouse->enableMask(), mask);
    QCOMPARE(m_mouse->dpiValues(), stored);
    // The device's own list must match what the mouse stored, in the new order as well.
    QCOMPARE(device->getDpiList().toList(), stored);
}

QTEST_MAIN(TestUlverdSettings)
#include "tst_ulverdsettings.moc"
