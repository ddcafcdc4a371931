#include "CompressionBomb.h"
#include "PictureBytes.h"
#include "LogCapture.h"
#include "PeakMemory.h"
#include "PipeRelease.h"
#include "RecordingServices.h"

#include "app/KAppManager.h"
#include "app/UIManager.h"
#include "common/ProgramFolders.h"
#include "models/device/HEquipmentList.h"
#include "models/device/HEquipmentModel.h"
#include "models/device/HPaintLine.h"
#include "models/device/FOledModel.h"
#include "models/device/FPaintView.h"
#include "models/device/ImageFiles.h"
#include "models/device/KImageModel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QThreadPool>
#include <QUrl>
#include <QtTest>

#include <limits>
#include <memory>

#include <sys/stat.h>

namespace {

bool isDark(QRgb pixel)
{
    return qAlpha(pixel) > 127 && qGray(pixel) < 128;
}

void mouse(FPaintView& view, QEvent::Type type, QPointF at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, at, at, Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
}

// The item's own painting at its full size, as the scene graph would ask for it.
QImage painted(FPaintView& view)
{
    QImage canvas(view.oledWidth(), view.oledHight(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    view.paint(&painter);
    return canvas;
}

// Opens a picture in the editor and waits for its outcome, as the page does; false when it was not opened.
bool openAndWait(FPaintView& view, const QString& path)
{
    QSignalSpy outcome(&view, &FPaintView::pictureOpened);
    view.openPicture(path);
    if (outcome.isEmpty() && !outcome.wait(20000))
        return false;
    return outcome.count() == 1 && outcome.first().first().toBool() && !view.opening();
}

// A picture file of the largest size the editor takes: long enough to decode that a window would stop drawing.
QString largePicture(const QTemporaryDir& dir, QColor colour)
{
    QImage picture(kMaxPictureSide, kMaxPictureSide, QImage::Format_RGB32);
    picture.fill(colour);
    const QString file = dir.filePath(QStringLiteral("large %1.png").arg(colour.name().mid(1)));
    return picture.save(file) ? file : QString();
}

// Lets every picture still being read on the pool come back and be handled.
void settleReads()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// A white canvas of 64 x 48 screen pixels, each 8 view pixels wide, as at UI scale 1.0.
struct Canvas {
    RecordingServices services;
    FOledModel oled;
    FPaintView view;

    Canvas()
    {
        services.setOledModel(&oled);
        view.deviceChanged();
        view.setFillColor(Qt::white);
    }
};

} // namespace

class TestPaintView : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_config;

private slots:
    // The program this test started goes before the application object does (its engine needs it).
    void cleanupTestCase() { KAppManager::instance()->shutdown(); }

    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }

    void startsAsDocumented()
    {
        LogCapture logs;
        FPaintView view;
        QCOMPARE(view.paintState(), false);
        QCOMPARE(view.oledWidth(), 540);
        QCOMPARE(view.oledHight(), 370);
        QCOMPARE(view.ratio(), 5.0);
        QCOMPARE(view.screenSize(), QSize(108, 74));
        QCOMPARE(view.acceptedMouseButtons(), Qt::MouseButtons(Qt::LeftButton));
        QVERIFY(logs.contains(QStringLiteral("mOledWidth: 108")));
        QVERIFY(logs.contains(QStringLiteral("mOledHeight: 74")));
    }

    void canvasFollowsScaleAndDevice_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<QString>("device");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QSize>("screen");
        QTest::newRow("small, wide screen") << 0.75f << "Edris" << 3.0 << QSize(384, 96) << QSize(128, 32);
        QTest::newRow("small, other") << 0.75f << "ZEPHRA" << 6.0 << QSize(384, 288) << QSize(64, 48);
        QTest::newRow("normal, wide screen") << 1.0f << "Edris" << 4.0 << QSize(512, 128) << QSize(128, 32);
        QTest::newRow("a two-collection model") << 1.0f << "VARLO" << 4.0 << QSize(512, 128) << QSize(128, 32);
        QTest::newRow("normal, other") << 1.0f << "Balsom" << 8.0 << QSize(512, 384) << QSize(64, 48);
        QTest::newRow("large, no device") << 1.25f << "" << 8.0 << QSize(512, 384) << QSize(64, 48);
    }

    void canvasFollowsScaleAndDevice()
    {
        QFETCH(float, scale);
        QFETCH(QString, device);
        QFETCH(double, ratio);
        QFETCH(QSize, canvas);
        QFETCH(QSize, screen);
        RecordingServices services;
        KImageModel image;
        image.setDeviceName(device);
        services.setScale(scale);
        services.setImageModel(&image);

        FPaintView view;
        view.deviceChanged();
        QCOMPARE(view.ratio(), ratio);
        QCOMPARE(QSize(view.oledWidth(), view.oledHight()), canvas);
        QCOMPARE(view.screenSize(), screen);

        // The saved picture has the screen's size, in colour.
        const QString file = m_config.filePath(QStringLiteral("size.bmp"));
        QVERIFY(view.savePicture(file));
        const QImage saved(file, "BMP");
        QCOMPARE(saved.size(), screen);
        QVERIFY(saved.depth() > 1);
    }

    void strokesBecomeScreenPixels()
    {
        Canvas canvas;
        canvas.view.setPaintState(true);
        // One stroke right, then down: screen pixels (10,10) to (20,10) to (20,20).
        mouse(canvas.view, QEvent::MouseButtonPress, QPointF(80, 80));
        mouse(canvas.view, QEvent::MouseMove, QPointF(161, 79));
        mouse(canvas.view, QEvent::MouseButtonRelease, QPointF(160, 160));
        // A click without movement leaves one dot.
        mouse(canvas.view, QEvent::MouseButtonPress, QPointF(400, 300));
        mouse(canvas.view, QEvent::MouseButtonRelease, QPointF(400, 300));

        const QImage picture = canvas.view.renderPicture();
        QCOMPARE(picture.size(), QSize(64, 48));
        QVERIFY(isDark(picture.pixel(15, 10)));
        QVERIFY(isDark(picture.pixel(20, 15)));
        QVERIFY(isDark(picture.pixel(50, 38)));
        QVERIFY(!isDark(picture.pixel(15, 15)));
        QVERIFY(!isDark(picture.pixel(0, 0)));

        // The item shows every screen pixel as an 8 x 8 block.
        const QImage shown = painted(canvas.view);
        for (int dx : {0, 7})
            QVERIFY(isDark(shown.pixel(15 * 8 + dx, 10 * 8 + dx)));
        QVERIFY(!isDark(shown.pixel(15 * 8 + 3, 11 * 8 + 3)));

        // Undo takes the dot, then the stroke; one more undo changes nothing.
        canvas.view.undo();
        QVERIFY(!isDark(canvas.view.renderPicture().pixel(50, 38)));
        QVERIFY(isDark(canvas.view.renderPicture().pixel(15, 10)));
        canvas.view.undo();
        canvas.view.undo();
        QVERIFY(!isDark(canvas.view.renderPicture().pixel(15, 10)));
    }

    void mouseIsIgnoredWhileNotDrawing()
    {
        Canvas canvas;
        mouse(canvas.view, QEvent::MouseButtonPress, QPointF(80, 80));
        mouse(canvas.view, QEvent::MouseMove, QPointF(160, 80));
        // Drawing switched on in the middle of a drag does not pick up the rest of it.
        canvas.view.setPaintState(true);
        mouse(canvas.view, QEvent::MouseMove, QPointF(240, 80));
        mouse(canvas.view, QEvent::MouseButtonRelease, QPointF(240, 80));
        const QImage picture = canvas.view.renderPicture();
        for (int x = 0; x < picture.width(); ++x)
            QVERIFY2(!isDark(picture.pixel(x, 10)), qPrintable(QString::number(x)));
    }

    void fillDecidesBackgroundAndInk_data()
    {
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QRgb>("background");
        QTest::addColumn<QRgb>("ink");
        QTest::newRow("white") << QColor(Qt::white) << qRgb(255, 255, 255) << qRgb(0, 0, 0);
        QTest::newRow("black") << QColor(Qt::black) << qRgb(0, 0, 0) << qRgb(255, 255, 255);
        QTest::newRow("other") << QColor(Qt::red) << qRgba(0, 0, 0, 0) << qRgb(0, 0, 0);
    }

    void fillDecidesBackgroundAndInk()
    {
        QFETCH(QColor, fill);
        QFETCH(QRgb, background);
        QFETCH(QRgb, ink);
        Canvas canvas;
        canvas.view.setFillColor(fill);
        canvas.view.setPaintState(true);
        mouse(canvas.view, QEvent::MouseButtonPress, QPointF(8, 160));
        mouse(canvas.view, QEvent::MouseButtonRelease, QPointF(400, 160));
        const QImage picture = canvas.view.renderPicture();
        QCOMPARE(picture.pixel(30, 20), ink);
        QCOMPARE(picture.pixel(30, 30), background);
    }

    void backgroundPicture()
    {
        Canvas canvas;
        // Left half black, right half white, at another size than the screen's: it is stretched over it.
        QImage source(20, 10, QImage::Format_RGB32);
        source.fill(Qt::white);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x)
                source.setPixel(x, y, qRgb(0, 0, 0));
        }
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("my picture.png"));
        QVERIFY(source.save(file));

        canvas.view.setPaintState(true);
        mouse(canvas.view, QEvent::MouseButtonPress, QPointF(300, 80));
        mouse(canvas.view, QEvent::MouseButtonRelease, QPointF(500, 80));
        QSignalSpy stateSpy(&canvas.view, &FPaintView::paintStateChanged);
        QVERIFY(openAndWait(canvas.view, QUrl::fromLocalFile(file).toString()));
        QCOMPARE(stateSpy.count(), 1);
        QImage picture = canvas.view.renderPicture();
        QVERIFY(isDark(picture.pixel(5, 40)));
        QVERIFY(!isDark(picture.pixel(60, 40)));
        // Opening a picture removed the stroke across the white half.
        QVERIFY(!isDark(picture.pixel(50, 10)));

        // An empty path takes the background away and keeps strokes.
        mouse(canvas.view, QEvent::MouseButtonPress, QPointF(300, 80));
        mouse(canvas.view, QEvent::MouseButtonRelease, QPointF(500, 80));
        QVERIFY(openAndWait(canvas.view, QString()));
        QVERIFY(canvas.view.paintState());
        picture = canvas.view.renderPicture();
        QVERIFY(!isDark(picture.pixel(5, 40)));
        QVERIFY(isDark(picture.pixel(50, 10)));

        // A picture that cannot be read draws no background; the strokes still show.
        QVERIFY(!openAndWait(canvas.view, dir.filePath(QStringLiteral("missing.png"))));
        picture = canvas.view.renderPicture();
        QVERIFY(!isDark(picture.pixel(5, 40)));
        QVERIFY(isDark(picture.pixel(50, 10)));
    }

    // Whatever file the user picks, the editor neither waits on it nor decodes more than a picture it can use:
    // a file it cannot use draws no background, and the strokes still show.
    void hostilePictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // "<fifo>": a named pipe
        QTest::addColumn<bool>("drawn");
        QImage black(20, 10, QImage::Format_RGB32);
        black.fill(Qt::black);
        const QByteArray png = pngBytes(black);
        QVERIFY(!png.isEmpty());
        QTest::newRow("a PNG named .bmp") << "picture.bmp" << png << true;
        QTest::newRow("zero bytes") << "empty.png" << QByteArray() << false;
        QTest::newRow("not a picture") << "text.png" << QByteArray("these are not the bytes of a picture") << false;
        QTest::newRow("cut short") << "cut.png" << png.left(png.size() / 3) << false;
        QTest::newRow("a named pipe") << "pipe.png" << QByteArray("<fifo>") << false;
        // A few hundred KiB whose header claims 10000 x 10000 pixels: 400 MB once decoded.
        QTest::newRow("enormous dimensions") << "huge.png" << CompressionBomb::png(10000, 10000) << false;
    }

    void hostilePictures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, drawn);
        QTemporaryDir dir;
        const QString file = dir.filePath(name);
        if (content == "<fifo>") {
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(content), qint64(content.size()));
        }

        Canvas canvas;
        canvas.view.setPaintState(true);
        mouse(canvas.view, QEvent::MouseButtonPress, QPointF(300, 80));
        mouse(canvas.view, QEvent::MouseButtonRelease, QPointF(500, 80));
        bool opened = false;
        {
            const PipeRelease release(content == "<fifo>" ? file : QString());
            opened = openAndWait(canvas.view, QUrl::fromLocalFile(file).toString());
        }
        QCOMPARE(opened, drawn);
        // A picture that opens replaces the drawing; one that does not leaves it, and the user is told why.
        if (!drawn) {
            QVERIFY2(canvas.view.openFailure().startsWith(name + " could not be opened: "),
                     qPrintable(canvas.view.openFailure()));
        }

        PeakMemory::resetPeak();
        const qint64 residentBefore = PeakMemory::residentKiB();
        QElapsedTimer clock;
        clock.start();
        QImage picture;
        {
            // Should the editor wait on the pipe, a writer that comes and goes ends the wait after 2 s.
            const PipeRelease release(content == "<fifo>" ? file : QString());
            picture = canvas.view.renderPicture();
        }
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
        const qint64 grownKiB = PeakMemory::peakKiB() - residentBefore;
        QVERIFY2(grownKiB < 64 * 1024, qPrintable(QStringLiteral("%1 KiB more").arg(grownKiB)));
        QCOMPARE(isDark(picture.pixel(5, 40)), drawn);
        // The stroke across the white half (drawn over by a black picture that opened).
        QVERIFY(isDark(picture.pixel(50, 10)));
    }

    // The largest picture the editor takes is read off the GUI thread: the call returns before it is decoded, the
    // editor shows it once it has come, and nothing is saved in between (the file would lack it).
    void pictureIsReadOffTheGuiThread()
    {
        QTemporaryDir dir;
        const QString file = largePicture(dir, Qt::black);
        QVERIFY(!file.isEmpty());
        Canvas canvas;
        const QString saved = dir.filePath(QStringLiteral("saved.bmp"));
        QSignalSpy outcome(&canvas.view, &FPaintView::pictureOpened);
        QSignalSpy opening(&canvas.view, &FPaintView::openingChanged);

        canvas.view.openPicture(QUrl::fromLocalFile(file).toString());
        QVERIFY(canvas.view.opening());
        QCOMPARE(outcome.count(), 0);
        QVERIFY(!isDark(canvas.view.renderPicture().pixel(5, 40)));
        QVERIFY(!canvas.view.savePicture(saved));
        QVERIFY(!QFile::exists(saved));
        QCOMPARE(canvas.view.saveFailure(),
                 QStringLiteral("The chosen picture is still being opened: save once it is shown"));

        QVERIFY(outcome.wait(20000));
        QCOMPARE(outcome.count(), 1);
        QCOMPARE(outcome.first().first().toBool(), true);
        QVERIFY(!canvas.view.opening());
        QCOMPARE(opening.count(), 2);
        QVERIFY(isDark(canvas.view.renderPicture().pixel(5, 40)));
        QVERIFY(canvas.view.savePicture(saved));
        QVERIFY(isDark(QImage(saved).pixel(60, 40)));
    }

    // Only the user's latest word counts: a picture still being read when another is chosen, the editor is
    // cleared or the device changes is dropped when it comes back, never shown over what came after.
    void onlyTheLatestChoiceIsTaken_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<int>("outcomes"); // pictureOpened signals after the large picture was asked for
        QTest::newRow("another picture") << "another" << 1;
        QTest::newRow("no picture") << "none" << 1;
        QTest::newRow("cleared") << "clear" << 0;
        QTest::newRow("another device") << "device" << 0;
    }

    void onlyTheLatestChoiceIsTaken()
    {
        QFETCH(QString, then);
        QFETCH(int, outcomes);
        QTemporaryDir dir;
        const QString large = largePicture(dir, Qt::black);
        QVERIFY(!large.isEmpty());
        QImage white(20, 10, QImage::Format_RGB32);
        white.fill(Qt::white);
        const QString small = dir.filePath(QStringLiteral("small.png"));
        QVERIFY(white.save(small));

        Canvas canvas;
        QSignalSpy outcome(&canvas.view, &FPaintView::pictureOpened);
        canvas.view.openPicture(large);
        QVERIFY(canvas.view.opening());
        if (then == QLatin1String("another"))
            canvas.view.openPicture(small);
        else if (then == QLatin1String("none"))
            canvas.view.openPicture(QString());
        else if (then == QLatin1String("clear"))
            canvas.view.clear();
        else
            canvas.view.deviceChanged();
        settleReads();

        QVERIFY(!canvas.view.opening());
        QCOMPARE(outcome.count(), outcomes);
        for (const QList<QVariant>& told : outcome)
            QCOMPARE(told.first().toBool(), true);
        QVERIFY(!isDark(canvas.view.renderPicture().pixel(5, 40)));
        QVERIFY(canvas.view.savePicture(dir.filePath(QStringLiteral("saved.bmp"))));
    }

    // The editor may go (its page released) while its picture is read: the picture then goes nowhere.
    void editorGoneWhileReading()
    {
        QTemporaryDir dir;
        const QString large = largePicture(dir, Qt::black);
        QVERIFY(!large.isEmpty());
        RecordingServices services;
        auto view = std::make_unique<FPaintView>();
        view->openPicture(large);
        QVERIFY(view->opening());
        view.reset();
        settleReads();
    }

    void textIsCentred()
    {
        Canvas canvas;
        canvas.view.textInput(QStringLiteral("HI"));
        const QImage picture = canvas.view.renderPicture();
        int inside = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (!isDark(picture.pixel(x, y)))
                    continue;
                QVERIFY2(x > 8 && x < 56 && y > 4 && y < 44, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                ++inside;
            }
        }
        QVERIFY(inside > 20);

        canvas.view.clear();
        const QImage cleared = canvas.view.renderPicture();
        QVERIFY(!isDark(cleared.pixel(32, 24)));
    }

    void ratioMustBePositive_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -2.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
    }

    void ratioMustBePositive()
    {
        QFETCH(double, ratio);
        Canvas canvas;
        canvas.view.setPaintState(true);
        mouse(canvas.view, QEvent::MouseButtonPress, QPointF(80, 80));
        mouse(canvas.view, QEvent::MouseButtonRelease, QPointF(160, 80));
        QSignalSpy spy(&canvas.view, &FPaintView::ratioChanged);
        canvas.view.setRatio(ratio);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(canvas.view.ratio(), 8.0);
        QCOMPARE(painted(canvas.view).size(), QSize(512, 384));
        QVERIFY(isDark(canvas.view.renderPicture().pixel(15, 10)));
        QVERIFY(canvas.view.savePicture(m_config.filePath(QStringLiteral("ratio.bmp"))));
        QCOMPARE(QImage(m_config.filePath(QStringLiteral("ratio.bmp"))).size(), QSize(64, 48));
    }

    void savePictureTargets()
    {
        Canvas canvas;
        LogCapture logs;
        // Empty: the file the device uploads, in the profile folder.
        QVERIFY(canvas.view.savePicture(QString()));
        QCOMPARE(QImage(FOledModel::pictureFilePath(), "BMP").size(), QSize(64, 48));
        QVERIFY(FOledModel::pictureFilePath().startsWith(ProgramFolders::profileRoot()));
        QVERIFY(logs.contains(QStringLiteral("save widget screen succed")));

        // A file URL is a local path, whatever it holds.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a b.bmp"));
        QVERIFY(canvas.view.savePicture(QUrl::fromLocalFile(file).toString()));
        QVERIFY(QFileInfo::exists(file));

        QVERIFY(!canvas.view.savePicture(dir.filePath(QStringLiteral("missing/a.bmp"))));
        QVERIFY(logs.contains(QStringLiteral("save widget screen failed")));
        // What the user is told names the file and the system's reason; a later save that works clears it.
        QVERIFY2(canvas.view.saveFailure().startsWith(QStringLiteral("a.bmp could not be written: ")),
                 qPrintable(canvas.view.saveFailure()));
        QVERIFY(canvas.view.saveFailure().size() > QStringLiteral("a.bmp could not be written: ").size());
        QVERIFY(canvas.view.savePicture(file));
        QVERIFY(canvas.view.saveFailure().isEmpty());

        // The upload file named through a link that leads out of the profile folder: nothing is written there.
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.bmp"));
        QFile kept(elsewhere);
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("kept");
        kept.close();
        QFile::remove(FOledModel::pictureFilePath());
        QVERIFY(QFile::link(elsewhere, FOledModel::pictureFilePath()));
        const bool saved = canvas.view.savePicture(QString());
        QVERIFY(QFile::remove(FOledModel::pictureFilePath()));
        QVERIFY(!saved);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
        QCOMPARE(canvas.view.saveFailure(),
                 QStringLiteral("test.bmp could not be written: it is reached through a link that leads out of the "
                                "program's folders"));
    }

    // The documents place the editor, the line painter and the picker's model by their QML names.
    void qmlTypesAreRegistered()
    {
        QVERIFY(KAppManager::instance()->init());
        UIManager* ui = KAppManager::instance()->getUIManager();
        QVERIFY(ui->getEquipmentList());

        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("h_equipmentList"), ui->getEquipmentList());
        QQmlComponent component(&engine);
        component.setData("import QtQuick 2.15\n"
                          "import Model 1.0\n"
                          "import PaintLine 1.0\n"
                          "import EquipmentModel 1.0\n"
                          "Item {\n"
                          "  property alias editor: editor\n"
                          "  property alias line: line\n"
                          "  property alias picker: picker\n"
                          "  FPaintView { id: editor }\n"
                          "  PaintLine { id: line; Component.onCompleted: setLine(0, 0, 10, 0) }\n"
                          "  HEquipmentModel { id: picker; equipmentList: h_equipmentList }\n"
                          "}\n",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QVERIFY(qobject_cast<FPaintView*>(root->property("editor").value<QObject*>()));
        auto* line = qobject_cast<HPaintLine*>(root->property("line").value<QObject*>());
        QVERIFY(line);
        QCOMPARE(line->lines().size(), HPaintLine::kLineCount);
        auto* picker = qobject_cast<HEquipmentModel*>(root->property("picker").value<QObject*>());
        QVERIFY(picker);
        QCOMPARE(picker->equipmentList(), ui->getEquipmentList());
    }
};

QTEST_MAIN(TestPaintView)
#include "tst_paintview.moc"
