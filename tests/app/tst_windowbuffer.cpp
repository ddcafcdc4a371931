#include "app/WindowBuffer.h"

#include "ResidentPages.h"
#include "TestWait.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QThread>
#include <QtTest>

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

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
        QTest::newRow("blanks of any kind and number, the last line without its end")
            << QByteArray("  7fa50aced000-7fa50b068000\trw-s   00000000 00:01\t346846")
            << QStringList {"7fa50aced000-7fa50b068000"};
        // Read modulo 64 bits, the end would be the buffer's.
        QTest::newRow("an address past 64 bits")
            << QByteArray("7fa50aced000-100007fa50b068000 rw-s 00000000 00:01 1\n") << QStringList {};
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

    // Chunks of the ranges taken by several threads at once: every page present afterwards, each chunk done
    // once, and nothing written (what was in the pages is still there).
    void sweepSharedByThreads_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("threads");
        QTest::newRow("one chunk, one thread") << 1 << 1;
        QTest::newRow("a chunk and a page, two threads") << int(WindowBuffer::PageSweep::kChunkPages) + 1 << 2;
        QTest::newRow("a window's worth, four threads") << 891 << 4;
    }

    void sweepSharedByThreads()
    {
        QFETCH(int, pages);
        QFETCH(int, threads);
        const size_t bytes = size_t(pages) * pageSize();
        // Memory shared as the X server's is; half of it written before, half never touched.
        void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        QVERIFY(memory != MAP_FAILED);
        auto* bytesAt = static_cast<unsigned char*>(memory);
        const size_t written = bytes / 2;
        for (size_t i = 0; i < written; ++i)
            bytesAt[i] = static_cast<unsigned char>(i * 7 + 1);
        const uintptr_t start = reinterpret_cast<uintptr_t>(memory);

        WindowBuffer::PageSweep sweep;
        sweep.setRanges({{start, start + bytes}}, pageSize());
        const size_t expectedChunks =
            (size_t(pages) + WindowBuffer::PageSweep::kChunkPages - 1) / WindowBuffer::PageSweep::kChunkPages;
        QCOMPARE(sweep.chunks(), expectedChunks);
        std::atomic<size_t> done {0};
        std::vector<std::thread> others;
        for (int i = 1; i < threads; ++i)
            others.emplace_back([&] { done += sweep.run(); });
        done += sweep.run();
        for (std::thread& thread : others)
            thread.join();
        QCOMPARE(done.load(), expectedChunks);
        QCOMPARE(sweep.run(), size_t(0));

        QCOMPARE(residentPages(start, start + bytes), size_t(pages));
        bool intact = true;
        for (size_t i = 0; i < written && intact; ++i)
            intact = bytesAt[i] == static_cast<unsigned char>(i * 7 + 1);
        QVERIFY(intact);
        for (size_t i = written; i < bytes && intact; ++i)
            intact = bytesAt[i] == 0;
        QVERIFY(intact);
        munmap(memory, bytes);
    }

    // Stopped (as the drawing thread stops the worker once the frame is drawn), a sweep uses no page more: here,
    // stopped before it starts, it leaves every page as it was, not present.
    void stoppedSweepUsesNoPage()
    {
        const int pages = 2 * int(WindowBuffer::PageSweep::kChunkPages);
        const size_t bytes = size_t(pages) * pageSize();
        void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        QVERIFY(memory != MAP_FAILED);
        const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
        WindowBuffer::PageSweep sweep;
        sweep.setRanges({{start, start + bytes}}, pageSize());
        std::mutex guard;
        bool stopped = false;
        {
            std::lock_guard<std::mutex> lock(guard);
            stopped = true;
        }
        QCOMPARE(sweep.run(&guard, &stopped), size_t(0));
        QCOMPARE(residentPages(start, start + bytes), size_t(0));
        munmap(memory, bytes);
    }

    // Shown, the window's buffer is made as its first frame starts; held there (as a long synchronisation of the
    // scene would), the window's pages are made present by the worker alone, before anything is drawn.
    void bufferPresentBeforeFirstFrame()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the buffer is the X server's: this needs an X display");
        QQuickWindow window;
        window.resize(640, 480);
        WindowBuffer::prepareForFirstFrame(&window);
        int buffers = -1;
        size_t pages = 0;
        size_t present = 0;
        // Connected after the preparation's own: it runs once the worker has started.
        QObject::connect(
            &window, &QQuickWindow::afterAnimating, &window,
            [&] {
                if (buffers >= 0)
                    return;
                QFile maps(QStringLiteral("/proc/self/maps"));
                QVERIFY(maps.open(QIODevice::ReadOnly));
                const qreal ratio = window.effectiveDevicePixelRatio();
                const auto ranges = WindowBuffer::pixelBuffers(maps.readAll(), qCeil(window.width() * ratio),
                                                               qCeil(window.height() * ratio), pageSize());
                buffers = ranges.size();
                for (const WindowBuffer::Range& range : ranges)
                    pages += (range.end - range.start) / pageSize();
                QDeadlineTimer bound(TestWait::kBoundMs);
                do {
                    present = 0;
                    for (const WindowBuffer::Range& range : ranges)
                        present += residentPages(range.start, range.end);
                    if (present == pages)
                        break;
                    QThread::msleep(1);
                } while (!bound.hasExpired());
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
