// What every mouse shares about threads: one operation at a time per mouse (the GUI thread never waits for
// it), operations that read the user interface from a copy the GUI thread keeps, and model changes that reach
// the GUI thread only after the write they report succeeded.

#include "RecordingServices.h"

#include "devices/mouse/MouseSession.h"
#include "models/device/KDpiModel.h"
#include "models/keys/KKeyModel.h"
#include "models/keys/KKeyModelItem.h"
#include "TestWait.h"

#include <QJsonArray>
#include <QJsonObject>

#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

class TestMouseSession : public QObject
{
    Q_OBJECT

private slots:
    void operationsNeverInterleave();
    void guiThreadNeverWaits();
    void nestedOperationOnOneThread();
    void changesAfterSuccessOnGuiThread_data();
    void changesAfterSuccessOnGuiThread();
    void changesDroppedWithTheOwner();
    void uiStateFollowsTheModels();
    void keysAreCopiedAsValues();
};

namespace {

// A layout with the given keys, as a mouse's document lists them.
QJsonObject layoutOf(const QList<int>& keys)
{
    QJsonArray buttons;
    for (int key : keys)
        buttons.append(QJsonObject{{QStringLiteral("key"), key}});
    return QJsonObject{{QStringLiteral("key"), QJsonObject{{QStringLiteral("keyBtn"), buttons}}}};
}

QList<int> keysOf(const MouseUiState& state)
{
    QList<int> keys;
    for (const MouseKeyState& key : state.keys)
        keys << key.key;
    return keys;
}

KKeyModelItem* itemOf(const KKeyModel& model, int key)
{
    for (const QVariant& value : model.getKeyList()) {
        auto* item = value.value<KKeyModelItem*>();
        if (item && item->getKey() == key)
            return item;
    }
    return nullptr;
}

} // namespace

void TestMouseSession::operationsNeverInterleave()
{
    QObject owner;
    MouseSession session(&owner);
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    auto worker = [&] {
        for (int i = 0; i < 300; ++i) {
            MouseOperation op(session);
            QVERIFY(op.isHeld());
            if (inside.fetch_add(1) != 0)
                ++overlaps;
            std::this_thread::yield();
            inside.fetch_sub(1);
        }
    };
    std::thread a(worker);
    std::thread b(worker);
    a.join();
    b.join();
    QCOMPARE(overlaps.load(), 0);
}

void TestMouseSession::guiThreadNeverWaits()
{
    QObject owner;
    MouseSession session(&owner);
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::thread pool([&] {
        MouseOperation op(session);
        holding = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!holding)
        std::this_thread::yield();
    {
        MouseOperation gui(session);
        QVERIFY(!gui.isHeld());  // refused at once, not waited for
    }
    release = true;
    pool.join();
    MouseOperation gui(session);
    QVERIFY(gui.isHeld());
}

void TestMouseSession::nestedOperationOnOneThread()
{
    // A whole-profile apply holds the mouse and calls the mouse's own setters.
    QObject owner;
    MouseSession session(&owner);
    bool inner = false;
    std::thread pool([&] {
        MouseOperation apply(session);
        MouseOperation setter(session);
        inner = setter.isHeld();
    });
    pool.join();
    QVERIFY(inner);
}

void TestMouseSession::changesAfterSuccessOnGuiThread_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("write succeeded") << true;
    QTest::newRow("write failed") << false;
}

void TestMouseSession::changesAfterSuccessOnGuiThread()
{
    QFETCH(bool, ok);
    QObject owner;
    MouseSession session(&owner);
    QList<int> applied;
    QThread* appliedOn = nullptr;
    std::thread pool([&] {
        MouseOperation op(session);
        op.onSuccess([&] { applied << 1; appliedOn = QThread::currentThread(); });
        op.onSuccess([&] { applied << 2; });
        op.finish(ok);
    });
    pool.join();
    QVERIFY(applied.isEmpty());  // nothing ran on the pool thread
    QCoreApplication::processEvents();
    if (ok) {
        QCOMPARE(applied, (QList<int>{1, 2}));
        QCOMPARE(appliedOn, QThread::currentThread());
    } else {
        QVERIFY(applied.isEmpty());
    }
}

void TestMouseSession::changesDroppedWithTheOwner()
{
    auto owner = std::make_unique<QObject>();
    auto session = std::make_unique<MouseSession>(owner.get());
    bool applied = false;
    std::thread pool([&] {
        MouseOperation op(*session);
        op.onSuccess([&] { applied = true; });
        op.finish(true);
    });
    pool.join();
    session.reset();
    owner.reset();
    QCoreApplication::processEvents();
    QVERIFY(!applied);
}

void TestMouseSession::uiStateFollowsTheModels()
{
    RecordingServices services;
    KDpiModel dpi;
    services.setDpiModel(&dpi);
    AppServices::install(&services);

    QObject owner;
    MouseSession session(&owner);
    session.setDeviceName(QStringLiteral("JARROW"));
    dpi.setEnable({true, false, true});
    session.followModels();
    QCOMPARE(session.uiState().dpiEnable, (QVector<bool>{true, false, true}));

    // A change of the model reaches the copy through the GUI thread's event loop; an operation started
    // before keeps the copy it started with.
    std::unique_ptr<MouseOperation> early;
    std::thread([&] { early = std::make_unique<MouseOperation>(session); }).join();
    dpi.setEnable({false, true});
    WAIT_COMPARE(session.uiState().dpiEnable, (QVector<bool>{false, true}));
    QCOMPARE(early->ui().dpiEnable, (QVector<bool>{true, false, true}));
    QCOMPARE(session.uiState().deviceName, QStringLiteral("JARROW"));
    std::thread([&] { early.reset(); }).join();

    AppServices::install(nullptr);
}

// The keys an operation reads are values the GUI thread copied from the key model: an operation still running
// when the list is replaced reads no deleted item, and a pool thread sees at once what the GUI thread set just
// before, announced or not.
void TestMouseSession::keysAreCopiedAsValues()
{
    RecordingServices services;
    KKeyModel keys;
    services.setKeyModel(&keys);
    AppServices::install(&services);
    keys.slot_uiModelChange(layoutOf({1, 2, 3}));

    QObject owner;
    MouseSession session(&owner);
    session.followModels();
    QCOMPARE(keysOf(session.uiState()), (QList<int>{1, 2, 3}));

    // Another device's layout replaces the items while an operation runs on the pool.
    std::unique_ptr<MouseOperation> early;
    std::thread([&] { early = std::make_unique<MouseOperation>(session); }).join();
    keys.slot_uiModelChange(layoutOf({4, 5}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!itemOf(keys, 1));
    QList<int> seenByTheOperation;
    std::thread([&] { seenByTheOperation = keysOf(early->ui()); }).join();
    QCOMPARE(seenByTheOperation, (QList<int>{1, 2, 3}));
    QCOMPARE(keysOf(session.uiState()), (QList<int>{4, 5}));  // no turn of the event loop in between
    std::thread([&] { early.reset(); }).join();

    // A function the key editor set and announced.
    itemOf(keys, 4)->setType(KFuncMouseLeft, true, QString());
    QCOMPARE(session.uiState().keys.at(0).type, int(KFuncMouseLeft));

    // The codes a written key's change sets without announcing them, once that change has run.
    std::thread([&] {
        MouseOperation op(session);
        MouseKeyChange change;
        change.key = 5;
        change.type = KFuncMacro;
        change.setType = true;
        change.code[2] = 2;
        op.onSuccess(MouseSession::keyItemsTask({change}));
        op.finish(true);
    }).join();
    QCOMPARE(session.uiState().keys.at(1).value3, 0);  // not before it ran
    QCoreApplication::processEvents();
    QCOMPARE(itemOf(keys, 5)->getValue3(), 2);
    QList<MouseKeyState> seen;
    std::thread([&] {
        MouseOperation op(session);
        seen = op.ui().keys.toList();
    }).join();
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(1).type, int(KFuncMacro));
    QCOMPARE(seen.at(1).value3, 2);

    AppServices::install(nullptr);
}

QTEST_MAIN(TestMouseSession)
#include "tst_mousesession.moc"
