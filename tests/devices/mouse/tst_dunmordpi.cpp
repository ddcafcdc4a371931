// The feature-report mice's DPI list, and the Kinloch's DPI steps.

#include "FeatureReportMouseFixture.h"

using namespace FeatureReportMouseTesting;

class TestDunmorDpi : public QObject, private FeatureReportMouseFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void dpiList();
    void kinlochDpi();
};

// --- settings --------------------------------------------------------------------------------------------------

void TestDunmorDpi::dpiList()
{
    KDeviceDunmor* device = open(DeviceIds::kDunmor);
    QVERIFY(device);

    // The page's zero bytes are stages without a value, reported at the end; the end mark adds nothing.
    m_mouse->setDpiPage(hex("000307ff00000000"));
    QCOMPARE(device->getDpiList(), QVector<int>({400, 800, 0, 0, 0, 0}));

    // Codes are packed: values without a code (150, 5100) are left out, 250 is code 1.
    QVERIFY(device->setDpiList({200, 5000, 150, 5100}));
    QCOMPARE(m_mouse->dpiPage().left(5), hex("000131ff00"));
    QVERIFY(device->setDpiList({250, 400}));
    QCOMPARE(m_mouse->dpiPage().left(4), hex("000103ff"));

    // Disabled stages are left out.
    MouseUiState ui = device->session().uiState();
    ui.dpiEnable = {true, false, true, true, true, true};
    device->session().setUiState(ui);
    QVERIFY(device->setDpiList({400, 800, 1600}));
    QCOMPARE(m_mouse->dpiValues(), QList<int>({400, 1600}));

    // More values than switches, more codes than a page holds, or no stage at all: refused, nothing sent.
    m_mouse->clearLog();
    QVERIFY(!device->setDpiList({400, 800, 1600, 2400, 3200, 4800, 5000}));
    ui.dpiEnable = QVector<bool>(32, true);
    device->session().setUiState(ui);
    QVERIFY(!device->setDpiList(QVector<int>(32, 1000)));
    QVERIFY(device->setDpiList(QVector<int>(31, 1000)));
    QCOMPARE(m_mouse->dpiPage().at(32), char(0xFF));
    m_mouse->clearLog();
    QVERIFY(!device->setDpiList({100, 6000}));
    QVERIFY(m_mouse->commands().isEmpty());

    // A stage outside the page is refused.
    QVERIFY(!device->setDpiIndex(-1));
    QVERIFY(!device->setDpiIndex(31));
    QVERIFY(m_mouse->commands().isEmpty());
}

// --- Kinloch ---------------------------------------------------------------------------------------------------

void TestDunmorDpi::kinlochDpi()
{
    KDeviceDunmor* device = open(DeviceIds::kKinloch);
    QVERIFY(qobject_cast<HDeviceKinloch*>(device));
    QCOMPARE(device->getDpiList(), QVector<int>({500, 1000, 1500, 2000, 3000, 4000}));
    m_mouse->setDpiPage(hex("00010aff00000000"));
    QCOMPARE(device->getDpiList(), QVector<int>({250, 4000, 0, 0, 0, 0}));

    // 4500 has no step: stage 0 takes its default (code 2) and the model shows 500, with one write.
    m_dpi->setNumber(8);
    m_dpi->setMinValue(100);
    m_dpi->setMaxValue(5000);
    m_dpi->setValues({4500, 800, 1000, 1200, 1600, 2000, 2400, 3000});
    MouseUiState ui = device->session().uiState();
    ui.dpiEnable = QVector<bool>(8, true);
    device->session().setUiState(ui);
    m_mouse->clearLog();
    QVERIFY(device->setDpiList({4500, 600, 4100, 4100, 4100, 4100, 4100, 4500}));
    QCOMPARE(m_mouse->commands(), (QList<QByteArray>{command("11010710")}));
    // Stages 2-6 (4100) take their defaults too; stage 7 is left out.
    QCOMPARE(m_mouse->dpiPage().left(10), hex("0002030405060708ff00"));
    WAIT_COMPARE(m_dpi->values().value(0), 500);
    QCOMPARE(m_dpi->values().mid(2, 5), QVector<int>({1000, 1250, 1500, 1750, 2000}));
    QCOMPARE(m_dpi->values().value(7), 3000);
    QCOMPARE(m_mouse->commands().size(), 1);
    QCOMPARE(m_dpi->values().value(1), 800);

    // A failed write tells the model nothing.
    m_mouse->failCommand(1);
    QVERIFY(!device->setDpiList({4500, 800}));
    QCoreApplication::processEvents();
    QCOMPARE(m_dpi->values().value(0), 500);
}

QTEST_MAIN(TestDunmorDpi)
#include "tst_dunmordpi.moc"
