#include "app/HeapRelease.h"

#include "ResidentPages.h"

#include <QtTest>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

// The memory start-up takes from the main arena, reserved in one step: present at once, kept at the arena's top
// while start-up allocates from it (a freed block must not hand it back), and handed back by the release after
// the first frame.
class TestHeapRelease : public QObject
{
    Q_OBJECT

private:
    static uintptr_t pageSize() { return uintptr_t(sysconf(_SC_PAGESIZE)); }

private slots:
    // The return at once, and the one on a thread of its own (after a page was released), which the window's
    // thread does not wait for.
    void reservedPagesArePresentKeptAndReturned_data()
    {
        QTest::addColumn<bool>("inBackground");
        QTest::newRow("now") << false;
        QTest::newRow("in the background") << true;
    }
    void reservedPagesArePresentKeptAndReturned()
    {
        QFETCH(bool, inBackground);
        constexpr unsigned long kBytes = 4ul << 20;
        const unsigned long reserved = HeapRelease::reserveStartHeap(kBytes);
        if (reserved == 0)
            QSKIP("no reservation here: a sanitizer's allocator, or a kernel before 5.14");
        QVERIFY(reserved >= kBytes - pageSize());
        QVERIFY(reserved <= kBytes);

        // Every page of the reservation is present before anything writes to it (the first at once, the rest
        // once its thread is done).
        HeapRelease::waitForStartHeap();
        const uintptr_t top = uintptr_t(sbrk(0)) & ~(pageSize() - 1);
        QCOMPARE(residentPages(top - reserved, top), size_t(reserved / pageSize()));

        // Start-up's allocations come out of it: the arena does not grow for them, and blocks freed on the way
        // leave the reservation in place for the next.
        std::vector<void*> blocks;
        for (int i = 0; i < 64; ++i)
            blocks.push_back(malloc(16 * 1024));
        for (size_t i = 0; i < blocks.size(); i += 2)
            free(blocks[i]);
        QCOMPARE(uintptr_t(sbrk(0)) & ~(pageSize() - 1), top);
        for (size_t i = 1; i < blocks.size(); i += 2)
            free(blocks[i]);
        QCOMPARE(uintptr_t(sbrk(0)) & ~(pageSize() - 1), top);

        // The release hands the unused top back.
        if (inBackground) {
            HeapRelease::releaseInBackground();
            QTRY_VERIFY2_WITH_TIMEOUT(uintptr_t(sbrk(0)) + reserved / 2 < top, "the arena's top was not handed back",
                                      30000);
        } else {
            HeapRelease::releaseNow();
            QVERIFY2(uintptr_t(sbrk(0)) + reserved / 2 < top, "the arena's top was not handed back");
        }
    }

    void nothingBelowAPage()
    {
        QCOMPARE(HeapRelease::reserveStartHeap(0), 0ul);
        QCOMPARE(HeapRelease::reserveStartHeap(100), 0ul);
    }
};

QTEST_GUILESS_MAIN(TestHeapRelease)
#include "tst_heaprelease.moc"
