// The two-collection mice's OLED picture: its blocks, the upload read back and compared, and the pixels drawn.

#include "TwoCollectionMouseFixture.h"

#include "hid/HWork.h"
#include "sim/mouse/twocollection/SimTwoCollectionTables.h"

using namespace TwoCollectionMouseTesting;

class TestEdrisOled : public QObject, private TwoCollectionMouseFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void pictureBlocks_data();
    void pictureBlocks();
    void pictureUpload();
    void drawnPixelsAreLit_data();
    void drawnPixelsAreLit();
    void displayModes_data();
    void displayModes();
};

// --- OLED picture ----------------------------------------------------------------------------------------------

void TestEdrisOled::pictureBlocks_data()
{
    QTest::addColumn<int>("fill");
    QTest::addColumn<QPoint>("lit");
    QTest::addColumn<QByteArray>("expected");
    QByteArray zero(512, '\0');
    QByteArray origin = zero;
    origin[0] = char(0x80);
    QByteArray corner = zero;
    corner[511] = 0x01;
    QByteArray middle = zero;
    middle[128 * 2 + 70] = char(0x80 >> 3);   // x 70, y 19
    QTest::newRow("all white") << 1 << QPoint(-1, -1) << zero;
    QTest::newRow("all black") << 0 << QPoint(-1, -1) << QByteArray(512, char(0xFF));
    QTest::newRow("pixel 0,0") << 1 << QPoint(0, 0) << origin;
    QTest::newRow("pixel 127,31") << 1 << QPoint(127, 31) << corner;
    QTest::newRow("pixel 70,19") << 1 << QPoint(70, 19) << middle;
}

void TestEdrisOled::pictureBlocks()
{
    QFETCH(int, fill);
    QFETCH(QPoint, lit);
    QFETCH(QByteArray, expected);
    QImage picture(128, 32, QImage::Format_MonoLSB);
    picture.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    picture.fill(uint(fill));
    if (lit.x() >= 0)
        picture.setPixel(lit, 0);
    QByteArray block(512, '\x55');
    QVERIFY(FDeviceEdris::pictureToPages(picture, reinterpret_cast<quint8*>(block.data()), 512));
    QCOMPARE(block, expected);
    if (lit.x() >= 0)
        QVERIFY(Sim::pixelOf(block, lit.x(), lit.y()));

    // Only the screen's shape and length.
    QImage square(64, 64, QImage::Format_MonoLSB);
    QCOMPARE(square.sizeInBytes(), qsizetype(512));
    QVERIFY(!FDeviceEdris::pictureToPages(square, reinterpret_cast<quint8*>(block.data()), 512));
    QVERIFY(!FDeviceEdris::pictureToPages(picture, reinterpret_cast<quint8*>(block.data()), 256));
}

void TestEdrisOled::pictureUpload()
{
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    const QString root = ProgramFolders::profileRoot();
    QVERIFY(QDir().mkpath(root));
    const QString path = root + QStringLiteral("/test.bmp");
    QFile::remove(path);

    // No picture, and a picture of another shape with the same byte count: nothing is sent.
    QVERIFY(!mouse->writeImageToMouse());
    QImage square(64, 64, QImage::Format_MonoLSB);
    square.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    square.fill(1);
    QVERIFY(square.save(path, "BMP"));
    QVERIFY(!mouse->writeImageToMouse());
    QVERIFY(m_mouse->blocks().isEmpty());

    // The screen's picture: sent twice in one block, read back and compared after 200 ms.
    QImage picture(128, 32, QImage::Format_MonoLSB);
    picture.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    picture.fill(1);
    picture.setPixel(3, 9, 0);
    QVERIFY(picture.save(path, "BMP"));
    QVERIFY(mouse->writeImageToMouse());
    // The file keeps the picture, not necessarily its palette: one pixel differs from all the others.
    QVERIFY(m_mouse->pixel(3, 9) != m_mouse->pixel(4, 9));
    QCOMPARE(m_mouse->pixel(4, 9), m_mouse->pixel(127, 31));
    QByteArray expected(512, '\0');
    QVERIFY(FDeviceEdris::pictureToPages(QImage(path).convertToFormat(QImage::Format_MonoLSB),
                                         reinterpret_cast<quint8*>(expected.data()), 512));
    QCOMPARE(m_mouse->pictureMemory().left(512), expected);
    QCOMPARE(m_mouse->pictureMemory().mid(512), m_mouse->pictureMemory().left(512));
    QCOMPARE(Platform::recordedSleeps(), QList<int>{200});
    QCOMPARE(m_mouse->commands().last().mid(1, 2), QByteArray("\x85\x80", 2));

    // A read-back that differs, and a failed send.
    m_mouse->setPictureReadBackFault(true);
    QVERIFY(!mouse->writeImageToMouse());
    m_mouse->clearFaults();
    m_mouse->failFrom(0);
    QVERIFY(!mouse->writeImageToMouse());
    QFile::remove(path);
}

// --- whole profiles --------------------------------------------------------------------------------------------

void TestEdrisOled::drawnPixelsAreLit_data()
{
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<bool>("strokeLit");
    // The two backgrounds the OLED page offers: on black the drawing shows white, on white it shows black.
    QTest::newRow("black background") << QColor(Qt::black) << true;
    QTest::newRow("white background") << QColor(Qt::white) << false;
}

// The screen shows what the picture editor shows: a stroke drawn on the wide screen's canvas, saved as the upload
// file and sent, lights exactly the pixels the editor draws bright (white), whichever background is chosen.
void TestEdrisOled::drawnPixelsAreLit()
{
    QFETCH(QColor, fill);
    QFETCH(bool, strokeLit);
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    QVERIFY(QDir().mkpath(ProgramFolders::profileRoot()));

    FPaintView editor;
    // The wide screen at UI scale 1.0: 128 x 32 screen pixels, each 4 view pixels wide.
    editor.setRatio(4);
    editor.setOledWidth(512);
    editor.setOledHight(128);
    editor.setFillColor(fill);
    editor.setPaintState(true);
    auto send = [&editor](QEvent::Type type, QPointF at) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, at, at, Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&editor, &event);
    };
    // Screen pixels (10, 5) to (40, 5).
    send(QEvent::MouseButtonPress, QPointF(40, 20));
    send(QEvent::MouseMove, QPointF(160, 20));
    send(QEvent::MouseButtonRelease, QPointF(160, 20));
    const QImage shown = editor.renderPicture();
    QVERIFY(editor.savePicture(QString()));
    QVERIFY(mouse->writeImageToMouse());

    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 128; ++x) {
            const bool bright = qGray(shown.pixel(x, y)) >= 128;
            QVERIFY2(m_mouse->pixel(x, y) == bright, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
    for (int x = 10; x <= 40; ++x)
        QCOMPARE(m_mouse->pixel(x, 5), strokeLit);
    QCOMPARE(m_mouse->pixel(25, 20), !strokeLit);
    QFile::remove(FOledModel::pictureFilePath());
}

void TestEdrisOled::displayModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("shown");
    // The screen's own displays are shown as chosen; the others of the page the mouse answers with its first one.
    QTest::newRow("APM display") << 1 << 1 << 1;
    QTest::newRow("mode display") << 2 << 4 << 2;
    QTest::newRow("report rate") << 3 << 0 << 3;
    QTest::newRow("picture") << 8 << 7 << 8;
    QTest::newRow("DPI display") << 0 << 1 << 1;
    QTest::newRow("brightness value") << 5 << 1 << 1;
    QTest::newRow("screen off") << 9 << 1 << 1;
}

// A display chosen on the OLED page is shown as the screen shows it: one the screen has no code for becomes its
// first display on the mouse, and the page says so instead of marking the one clicked.
void TestEdrisOled::displayModes()
{
    QFETCH(int, mode);
    QFETCH(int, code);
    QFETCH(int, shown);
    QVERIFY(open(kEdris));
    FOledModel* oled = m_fixture->oled();
    // From another display than the one asked for.
    const int start = mode == 8 ? 3 : 8;
    QVERIFY(m_device->setCurrentPicIndex(start));
    oled->setOledMode(start);

    QVERIFY(oled->changeMode(mode));
    WAIT_COMPARE(HWork::pendingCount(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(int(m_mouse->imageByte(SimTwoCollection::kPictureCodeByte)), code);
    QCOMPARE(oled->oledMode(), shown);
    const QStringList failures = m_services->tips.filter(QStringLiteral("1:"));
    if (shown == mode) {
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    } else {
        QCOMPARE(failures, QStringList{QStringLiteral("1:The mouse's screen does not offer this display")});
    }
}

QTEST_MAIN(TestEdrisOled)
#include "tst_edrisoled.moc"
