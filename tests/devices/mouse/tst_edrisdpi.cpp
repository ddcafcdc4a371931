// The two-collection mice's DPI stages: the write, each model's defaults, the value codes and the refusals.

#include "TwoCollectionMouseFixture.h"

using namespace TwoCollectionMouseTesting;

class TestEdrisDpi : public QObject, private TwoCollectionMouseFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after every slot and row, so each row starts from a
    // fresh fixture.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void dpiWrite();
    void stageDefaults_data();
    void stageDefaults();
    void dpiConversions_data();
    void dpiConversions();
    void dpiRefusals_data();
    void dpiRefusals();
};

// --- settings --------------------------------------------------------------------------------------------------

void TestEdrisDpi::dpiWrite()
{
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    // Seven stage switches, with stage 1 switched off.
    m_dpi->setEnable({true, false, true, true, true, true, true});
    mouse->session().refreshUiState();
    QVERIFY(mouse->setDpiList({0, 1200, 0}));
    // Stage 1 is off: dropped and its 0 appended; the enabled empty stages take their defaults.
    QCOMPARE(m_mouse->dpiCodes().mid(0, 3), (QList<int>{800 / 50, 1500 / 50, 0}));
    // The Y codes are written with the same values as the X codes.
    QCOMPARE(m_mouse->dpiYCodes().mid(0, 3), (QList<int>{16, 30, 0}));
    // The stages past the written list keep their default codes: 40, 60, 160 and 320 are 2000,
    // 3000, 8000 and 16000 at 50 per code.
    QCOMPARE(m_mouse->dpiCodes().mid(3), (QList<int>{40, 60, 160, 320}));
    QCOMPARE(m_dpi->values().value(0), 800);
    QCOMPARE(m_dpi->values().value(2), 1500);
    QCOMPARE(mouse->getDpiList().mid(0, 3), (QVector<int>{800, 1500, 0}));

    // 1230 is stored as code 24 and reads back as 1200; codes above a byte use the high bytes.
    m_dpi->setEnable(QVector<bool>(7, true));
    mouse->session().refreshUiState();
    QVERIFY(mouse->setDpiList({1230, 16000}));
    // 1230 / 50 = 24.6 is truncated to code 24, which reads back as 1200; 16000 / 50 = 320 does
    // not fit a byte, and 320 = 256 + 64, so image byte 309 holds 1.
    QCOMPARE(m_mouse->dpiCodes().mid(0, 2), (QList<int>{24, 320}));
    QCOMPARE(int(m_mouse->imageByte(309)), 1);
    QCOMPARE(mouse->getDpiList().mid(0, 2), (QVector<int>{1200, 16000}));
}

void TestEdrisDpi::stageDefaults_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<QVector<int>>("defaults");
    // These are the per-model defaults; Varlo and Wendal have five stages, the others seven.
    QTest::newRow("Edris") << kEdris << QVector<int>{800, 1000, 1500, 2000, 3000, 8000, 16000};
    QTest::newRow("Tamsin") << kTamsin << QVector<int>{800, 1000, 1500, 2000, 3000, 8000, 16000};
    QTest::newRow("Pembry") << kPembry << QVector<int>{400, 800, 1200, 1600, 2000, 2400, 3000};
    QTest::newRow("Orlan") << kOrlan << QVector<int>{400, 800, 1200, 1600, 2000, 2400, 3000};
    QTest::newRow("Selwin") << kSelwin << QVector<int>{800, 1200, 1800, 3000, 6200, 3000, 6200};
    QTest::newRow("Varlo") << kVarlo << QVector<int>{800, 1200, 1800, 3000, 6200};
    QTest::newRow("Wendal") << kWendal << QVector<int>{600, 1000, 1200, 1600, 2000};
}

// Enabled stages without a value take the model's defaults, and the DPI model is told each stage's own.
void TestEdrisDpi::stageDefaults()
{
    QFETCH(int, pid);
    QFETCH(QVector<int>, defaults);
    FDeviceEdris* mouse = open(pid);
    QVERIFY(mouse);
    // An all-zero list makes every enabled stage take its default; the result is then checked
    // against the device read, the DPI model and each simulated stage code.
    QVERIFY(mouse->setDpiList(QVector<int>(defaults.size(), 0)));
    QCOMPARE(mouse->getDpiList(), defaults);
    QCOMPARE(m_dpi->values().mid(0, defaults.size()), defaults);
    for (int stage = 0; stage < defaults.size(); ++stage)
        QCOMPARE(m_mouse->dpiCodes().at(stage), int(mouse->dpiValueToCode(defaults.at(stage))));
}

// Each row gives a value, its code, and the value that code reads back as; a code of 0 means the
// value has no code.
void TestEdrisDpi::dpiConversions_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<int>("stages");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("valueOfCode");
    QTest::newRow("Edris") << kEdris << 7 << 1230 << 24 << 1200;
    QTest::newRow("Tamsin") << kTamsin << 7 << 16000 << 320 << 16000;
    QTest::newRow("Selwin") << kSelwin << 7 << 6200 << 124 << 6200;
    QTest::newRow("Wendal") << kWendal << 5 << 600 << 12 << 600;
    QTest::newRow("Pembry 1200") << kPembry << 7 << 1200 << 27 << 1200;
    QTest::newRow("Pembry code 5") << kPembry << 7 << 1230 << 0 << 0;
    QTest::newRow("Orlan") << kOrlan << 7 << 6200 << 145 << 6200;
    QTest::newRow("Varlo 4200") << kVarlo << 5 << 4200 << 0 << 0;
    QTest::newRow("Varlo 4900") << kVarlo << 5 << 4900 << 111 << 4900;
}

void TestEdrisDpi::dpiConversions()
{
    QFETCH(int, pid);
    QFETCH(int, stages);
    QFETCH(int, value);
    QFETCH(int, code);
    QFETCH(int, valueOfCode);
    std::unique_ptr<KBaseDevice> base(DeviceFactory::createModel(pid));
    auto* mouse = qobject_cast<FDeviceEdris*>(base.get());
    QVERIFY(mouse);
    QCOMPARE(int(mouse->dpiValueToCode(value)), code);
    // When the row's code is 0, code 5 is decoded instead and must give 0, so code 5 is not a
    // valid code for those models.
    QCOMPARE(mouse->dpiCodeToValue(quint16(code == 0 ? 5 : code)), code == 0 ? 0 : valueOfCode);
    // createModel builds the device without opening it, yet getDpiList already has the model's
    // stage count.
    QCOMPARE(mouse->getDpiList().size(), stages);
}

// The refused lists are too many stages, a value without a code on that model, a negative value,
// and a value below 50, whose code would be 0.
void TestEdrisDpi::dpiRefusals_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<QVector<int>>("values");
    QTest::newRow("eight stages") << kEdris << QVector<int>{800, 900, 1000, 1100, 1200, 1300, 1400, 1500};
    QTest::newRow("six stages on a five-stage mouse") << kWendal << QVector<int>{600, 700, 800, 900, 1000, 1100};
    QTest::newRow("Varlo 4200") << kVarlo << QVector<int>{800, 4200};
    QTest::newRow("Pembry 1230") << kPembry << QVector<int>{1230};
    QTest::newRow("negative") << kEdris << QVector<int>{-50};
    QTest::newRow("below one code") << kEdris << QVector<int>{30};
}

void TestEdrisDpi::dpiRefusals()
{
    QFETCH(int, pid);
    QFETCH(QVector<int>, values);
    FDeviceEdris* mouse = open(pid);
    QVERIFY(mouse);
    const QVector<int> before = mouse->getDpiList();
    m_dpi->setEnable({true, true});   // a short switch list: the stages after it count as on
    mouse->session().refreshUiState();
    // A refusal must send no blocks and must leave the stage list exactly as it read before.
    QVERIFY(!mouse->setDpiList(values));
    QVERIFY(m_mouse->blocks().isEmpty());
    QCOMPARE(mouse->getDpiList(), before);
}

QTEST_MAIN(TestEdrisDpi)
#include "tst_edrisdpi.moc"
