/*
 * Builds and tears down the bench around the shared controller fixture. The constructor clears the
 * profiles, picks the HID backend by mode, starts a uhid bridge only in Kernel mode, then wires
 * the controller's signals into told and differing. start() begins the watch, the wait methods
 * poll online() with idle() under the shared bound, and onPool runs device calls on a pool thread.
 * The destructor closes, stops the bridge, resets the bus and backend, and settles.
 */
#include "KernelBench.h"

#include "TestWait.h"

#include "common/ProgramFolders.h"
#include "devices/SimulatedModels.h"
#include "hid/DeviceFactory.h"
#include "hid/KBaseDevice.h"
#include "platform/hid/HidBackend.h"
#include "sim/bus/SimBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

KernelBench::KernelBench(Mode mode)
    : m_mode(mode)
{
    settle();
    // Each run starts from nothing of its own: no profiles, nothing remembered.
    QDir(ProgramFolders::profileRoot()).removeRecursively();
    // Kernel and System both take the else branch (hidraw and udev); only Kernel then adds a
    // bridge of its own.
    if (mode == Mode::Bus) {
        SimBus::instance()->install();
    } else {
        KHID::setHidBackend(nullptr);   // the real devices: hidraw and udev
    }
    if (mode == Mode::Kernel) {
        m_bridge = std::make_unique<SimUhidBridge>(SimBus::instance());
        QString why;
        // A bridge that cannot start ends the whole test run, with its reason.
        if (!m_bridge->start(&why))
            qFatal("the devices cannot be plugged into the kernel: %s", qPrintable(why));
    }
    // Every family's class, as a simulated run makes them (the product factory makes the keyboard only).
    useSimulatedModels(DeviceFactory::modelIds());

    services.saveThroughController = true;
    initController();
    // Each record is tied to context, so it stops once context is destroyed.
    QObject::connect(controller, &KDeviceController::sig_showSelectEquipment, &context,
                     [this](bool on) { told << QStringLiteral("select%1").arg(on); });
    QObject::connect(controller, &KDeviceController::onlineChanged, &context,
                     [this] { told << QStringLiteral("online%1").arg(controller->online()); });
    QObject::connect(controller, &KDeviceController::sig_equipmentListChanged, &context,
                     [this](QMap<int, QString> listed) {
                         QStringList ids;
                         // QMap keys come ascending; each pid is written in hex, so 0x5c21 becomes
                         // "5c21".
                         for (int pid : listed.keys())
                             ids << QString::number(pid, 16);
                         told << QStringLiteral("listed %1").arg(ids.join(QLatin1Char(',')));
                     });
    QObject::connect(&files, &KConfigFileController::sendSignalToUser, &context,
                     [this](const QString& path) { differing << path; });
}

KernelBench::~KernelBench()
{
    close();
    // Only Kernel mode has a bridge to stop.
    if (m_bridge)
        m_bridge->stop();
    SimBus::instance()->reset();
    KHID::setHidBackend(nullptr);
    settle();
}

void KernelBench::start()
{
    controller->updateDeviceStatus();
    controller->startWatch();
}

bool KernelBench::idle() const
{
    // Idle needs all three: no profile routine pending, no open service count and no pending
    // HWork.
    return !files.hasPendingRoutines() && services.open() == 0 && HWork::pendingCount() == 0;
}

bool KernelBench::waitOnline()
{
    return QTest::qWaitFor([this] { return controller->online() && idle(); }, TestWait::kBoundMs);
}

bool KernelBench::waitOffline()
{
    return QTest::qWaitFor([this] { return !controller->online() && idle(); }, TestWait::kBoundMs);
}

QVariant KernelBench::onPool(const std::function<QVariant()>& fn)
{
    QFuture<QVariant> future = QtConcurrent::run(fn);
    // Events go on while the pool works; past the bound the work is still awaited, only without them.
    (void)QTest::qWaitFor([&future] { return future.isFinished(); }, TestWait::kBoundMs);
    // Past the bound this blocks, so result() always has the finished value.
    future.waitForFinished();
    return future.result();
}

KBaseDevice* KernelBench::device() const
{
    // Null while offline, whatever device the controller still holds.
    return controller->online() ? controller->currentDevice() : nullptr;
}
