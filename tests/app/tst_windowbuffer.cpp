#include "app/WindowBuffer.h"

#include "ResidentPages.h"

#include <QFile>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtTest>

#include <unistd.h>

// The pixel buffer of a window the CPU draws, present before its first frame is drawn: found among the process's
// mappings by what it is (shared, writable, the size of the window's pixels), and nothing else taken for it.
class TestWindowBuffer : public QObject
{
    Q_OBJECT

private:
    static unsigned long pageSize() { return static_cast<unsigned long>(sysconf(_SC_PAGESIZE)); }

private slots:
    void initTestCase()
    {
        // As the program draws on a machine without a graphics device.
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    }

    void buffersAmongMappings_data()
    {
        QTest::addColumn<QByteArray>("maps");
        QTest::addColumn<QStringList>("expected");

        // 1200 by 760 pixels of four bytes: 3 648 000 bytes, 891 pages (3 649 536 bytes).
        const QByteArray buffer = "7fa50aced000-7fa50b068000 rw-s 00000000 00:01 346846     /memfd:xorg (deleted)\n";
        QTest::newRow("the X server's shared buffer") << buffer << QStringList {"7fa50aced000-7fa50b068000"};
        QTest::newRow("among the program's other mappings")
            << QByteArray("55d0c4a00000-55d0c4a21000 r--p 00000000 08:01 1234   /usr/bin/Corvane\n"
                          "7fa50a000000-7fa50a37b000 rw-p 00000000 00:00 0 \n"
                          + buffer
                          + "7fa50b100000-7fa50b47b000 r-xs 00000000 00:01 346900   /memfd:JITCode (deleted)\n"
                            "7ffd1c000000-7ffd1c021000 rw-p 00000000 00:00 0      [stack]\n")
            << QStringList {"7fa50aced000-7fa50b068000"};
        QTest::newRow("two bytes a pixel (a 16-bit screen)")
            << QByteArray("7f0000000000-7f00001be000 rw-s 00000000 00:05 98307  /SYSV00000000 (deleted)\n")
            << QStringList {"7f0000000000-7f00001be000"};
        QTest::newRow("private memory of the size")
            << QByteArray("7fa50aced000-7fa50b068000 rw-p 00000000 00:00 0\n") << QStringList {};
        QTest::newRow("read-only shared memory of the size")
            << QByteArray("7fa50aced000-7fa50b068000 r--s 00000000 00:01 1 /memfd:other (deleted)\n") << QStringList {};
        QTest::newRow("a page too large")
            << QByteArray("7fa50aced000-7fa50b069000 rw-s 00000000 00:01 1 /memfd:other (deleted)\n") << QStringList {};
        QTest::newRow("too small for two bytes a pixel")
            << QByteArray("7fa50aced000-7fa50ae00000 rw-s 00000000 00:01 1 /dev/shm/pulse-shm-1\n") << QStringList {};
        QTest::newRow("lines that are not mappings") << QByteArray(
            "\nrw-s\nzz-7fa50b068000 rw-s 0 0 0\n7fa50b068000-7fa50aced000 rw-s 0 0 0\n7fa50aced000 rw-s 0 0 0\n")
                                                     << QStringList {};
    }

    void buffersAmongMappings()
    {
        QFETCH(QByteArray, maps);
        QFETCH(QStringList, expected);
        QStringList found;
        for (const WindowBuffer::Range& range : WindowBuffer::pixelBuffers(maps, 1200, 760, 4096))
            found << QStringLiteral("%1-%2").arg(range.start, 0, 16).arg(range.end, 0, 16);
        QCOMPARE(found, expected);
    }

    // Shown, the window's buffer is made as its first frame starts; by the time the scene graph is handed the
    // items (the step after the one the buffer waits for), every page of it is present, before anything is drawn.
    void bufferPresentBeforeFirstFrame()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the buffer is the X server's: this needs an X display");
        QQuickWindow window;
        window.resize(640, 480);
        WindowBuffer::populateBeforeFirstFrame(&window);
        int buffers = -1;
        size_t pages = 0;
        size_t present = 0;
        QObject::connect(
            &window, &QQuickWindow::beforeSynchronizing, &window,
            [&] {
                if (buffers >= 0)
                    return;
                QFile maps(QStringLiteral("/proc/self/maps"));
                QVERIFY(maps.open(QIODevice::ReadOnly));
                const qreal ratio = window.effectiveDevicePixelRatio();
                const auto ranges = WindowBuffer::pixelBuffers(maps.readAll(), qCeil(window.width() * ratio),
                                                               qCeil(window.height() * ratio), pageSize());
                buffers = ranges.size();
                for (const WindowBuffer::Range& range : ranges) {
                    pages += (range.end - range.start) / pageSize();
                    present += residentPages(range.start, range.end);
                }
            },
            Qt::DirectConnection);
        window.show();
        QTRY_VERIFY(buffers >= 0);
        if (buffers == 0)
            QSKIP("this X server shares no memory with its clients");
        QVERIFY(pages > 0);
        QCOMPARE(present, pages);
    }
};

QTEST_MAIN(TestWindowBuffer)
#include "tst_windowbuffer.moc"
