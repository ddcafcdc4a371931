// A whole-profile apply per device family, on the simulated bus and through the kernel (the devices plugged in
// through uhid, the program on its hidraw backend), with the protocol's real waits, against the waits the
// protocol asks for. Runs inside the test machine (tests/kernel/vm.sh -- build/bench_kernelapply), as root: the
// machine runs under software emulation, so an absolute time says little; the figure is each run's ratio of its
// wall time to the mandated waits (1.00: nothing but the waits costs time), and the kernel's ratio against the
// bus's.
//
//   family  bus: wall ms / waits ms = ratio   kernel: wall ms / waits ms = ratio   kernel/bus

#include "JsonFiles.h"
#include "common/DeviceIds.h"
#include "common/StepResult.h"
#include "devices/SimulatedModels.h"
#include "devices/mouse/MouseSessionDevice.h"
#include "hid/DeviceFactory.h"
#include "hid/HDeviceManager.h"
#include "hid/KBaseDevice.h"
#include "platform/hid/HidBackend.h"
#include "platform/sys/PlatformTime.h"
#include "profiles/ProfileDocument.h"
#include "profiles/ProfileFieldApply.h"
#include "sim/bus/SimBus.h"
#include "sim/keyboard/SimQuenbyKeyboard.h"
#include "sim/mouse/featurereport/SimFeatureReportMouse.h"
#include "sim/mouse/register/SimRegisterMouse.h"
#include "sim/mouse/register/SimRegisterTables.h"
#include "sim/mouse/twocollection/SimTwoCollectionMouse.h"
#include "sim/mouse/twopage/SimTwoPageMouse.h"
#include "sim/uhid/SimUhidBridge.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTest>
#include <QTextStream>

#include <functional>
#include <memory>
#include <numeric>

namespace {

// A family: its name, its model, and how a fresh emulator of it is made and plugged (null when it did not plug;
// the emulator unplugs as it goes).
struct Family {
    const char* name;
    quint16 pid;
    std::function<std::shared_ptr<void>(SimBus*)> plug;
};

template <typename Emulator, typename... Args>
std::function<std::shared_ptr<void>(SimBus*)> plugged(Args... args)
{
    return [args...](SimBus* bus) -> std::shared_ptr<void> {
        auto emulator = std::make_shared<Emulator>(args...);
        return emulator->plug(bus) ? emulator : nullptr;
    };
}

QList<Family> families()
{
    using namespace DeviceIds;
    return {
        {"keyboard", kKeyboardWired, plugged<SimQuenbyKeyboard>(kKeyboardWired)},
        {"RGB keyboard", kRgbKeyboard, plugged<SimQuenbyKeyboard>(kRgbKeyboard)},
        {"register mouse", kAbberly, plugged<SimRegisterMouse>(kAbberly, SimRegister::kAddressWired)},
        {"register mouse, receiver", kAbberlyWireless,
         plugged<SimRegisterMouse>(kAbberlyWireless, SimRegister::kAddressReceiver)},
        {"two-collection mouse", kEdris, plugged<SimTwoCollectionMouse>(kEdris)},
        {"two-page mouse", kUlverd, plugged<SimTwoPageMouse>(kUlverd, SimTwoPageMouse::dialectOf(kUlverd))},
        {"feature-report mouse", kDunmor, plugged<SimFeatureReportMouse>(kDunmor)},
    };
}

struct Measure {
    bool ok = false;
    QString why; // what failed, when it did
    double wallMs = 0;
    qint64 waitsMs = 0;
    double ratio() const { return waitsMs > 0 ? wallMs / double(waitsMs) : 0.0; }
};

QJsonObject factoryProfile(quint16 pid)
{
    return readJsonObject(DeviceIds::factoryProfilePath(pid));
}

// A mouse whose operations run through its session plans a profile against the key page's list, which the
// window's models give it; this bench makes no window, so the list is the one the page shows for the profile.
void showKeysAsThePageWould(KBaseDevice* device, const QJsonObject& profile)
{
    auto* mouse = qobject_cast<MouseSessionDevice*>(device);
    QVector<ProfileDocument::KeyEntry> entries;
    QString error;
    if (!mouse || !ProfileDocument::keyEntries(profile, &entries, &error))
        return;
    MouseUiState ui = mouse->session().uiState();
    ui.keys.clear();
    for (const ProfileDocument::KeyEntry& entry : entries) {
        MouseKeyState key;
        key.key = entry.key;
        key.type = entry.funcIndex;
        ui.keys << key;
    }
    mouse->session().setUiState(ui);
}

// The whole profile applied as the profile controller applies it: by the device class where it applies whole
// profiles itself, field by field through the device's setters where it does not. Empty when it was applied, why
// not otherwise.
QString applyProfile(KBaseDevice* device, quint16 pid, const QJsonObject& profile)
{
    StepResult result;
    const int handled = device->getMouseConfig(profile, &result);
    if (handled == KBaseDevice::ProfileApplied)
        return QString();
    if (handled != KBaseDevice::ProfileNotHandled)
        return QStringLiteral("the device class did not apply it: %1 %2").arg(result.logLine(), result.reason());
    ProfileFieldApply::Inputs inputs;
    inputs.pid = pid;
    inputs.isDefault = true;
    ProfileFieldApply apply;
    QString error;
    if (!ProfileFieldApply::plan(profile, inputs, &apply, &error))
        return QStringLiteral("the plan refused it: ") + error;
    if (!apply.commit(device))
        return QStringLiteral("a write failed");
    return QString();
}

// One apply of the family's factory profile on a fresh device, on the bus or through the kernel.
Measure applyOnce(const Family& family, bool throughKernel)
{
    Measure measure;
    SimBus* bus = SimBus::instance();
    std::unique_ptr<SimUhidBridge> bridge;
    if (throughKernel) {
        KHID::setHidBackend(nullptr);
        bridge = std::make_unique<SimUhidBridge>(bus);
        if (!bridge->start())
            return measure;
    } else {
        bus->install();
    }
    std::shared_ptr<void> emulator = family.plug(bus);
    if (!emulator)
        return measure;
    // Opening waits as the device asks; only the apply is measured with the protocol's waits.
    Platform::setSleepScale(0.0);
    // Through the kernel the device's nodes come a moment after the plug.
    const QString ids = QStringLiteral("pid_%1").arg(family.pid, 4, 16, QLatin1Char('0'));
    const bool nodes = QTest::qWaitFor([&] { return !KHID::hidBackend()->enumerate().filter(ids).isEmpty(); }, 30000);
    KBaseDevice* device = nullptr;
    if (nodes && HDeviceManager::instance()->createDevice(family.pid))
        device = HDeviceManager::instance()->getDevice(family.pid);
    const QJsonObject profile = factoryProfile(family.pid);
    if (!nodes)
        measure.why = QStringLiteral("no device node within 30 s");
    else if (!device)
        measure.why = QStringLiteral("no device made");
    else if (profile.isEmpty())
        measure.why = QStringLiteral("no factory profile at ") + DeviceIds::factoryProfilePath(family.pid);
    else if (!device->initDevice())
        measure.why = QStringLiteral("the device did not open");
    if (measure.why.isEmpty()) {
        showKeysAsThePageWould(device, profile);
        Platform::setSleepScale(1.0);
        Platform::setSleepRecording(true);
        Platform::clearRecordedSleeps();
        QElapsedTimer timer;
        timer.start();
        measure.why = applyProfile(device, family.pid, profile);
        measure.ok = measure.why.isEmpty();
        measure.wallMs = double(timer.nsecsElapsed()) / 1e6;
        Platform::setSleepScale(0.0);
        const QList<int> sleeps = Platform::recordedSleeps();
        measure.waitsMs = std::accumulate(sleeps.cbegin(), sleeps.cend(), qint64(0));
    }
    if (device) {
        device->setRemoved(true);
        HDeviceManager::instance()->removeDevice(family.pid);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    emulator.reset();
    if (bridge)
        bridge->stop();
    bus->reset();
    KHID::setHidBackend(nullptr);
    return measure;
}

QString row(const Measure& m)
{
    if (!m.ok)
        return QStringLiteral("failed (%1)").arg(m.why.isEmpty() ? QStringLiteral("no bridge or no plug") : m.why);
    return QStringLiteral("%1 ms / %2 ms = %3").arg(m.wallMs, 0, 'f', 0).arg(m.waitsMs).arg(m.ratio(), 0, 'f', 3);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    QTextStream out(stdout);
    if (!QFile::exists(SimUhidBridge::uhidPath())) {
        out << "no " << SimUhidBridge::uhidPath() << ": run it in the test machine (tests/kernel/vm.sh)\n";
        return 2;
    }
    useSimulatedModels(DeviceFactory::modelIds());
    int failed = 0;
    out << "family: bus wall / waits = ratio | kernel wall / waits = ratio | kernel/bus\n";
    for (const Family& family : families()) {
        const Measure bus = applyOnce(family, false);
        const Measure kernel = applyOnce(family, true);
        failed += (bus.ok ? 0 : 1) + (kernel.ok ? 0 : 1);
        const QString slower = bus.ok && kernel.ok && bus.wallMs > 0
                                   ? QString::number(kernel.wallMs / bus.wallMs, 'f', 3)
                                   : QStringLiteral("-");
        out << family.name << ": " << row(bus) << " | " << row(kernel) << " | " << slower << "\n";
        out.flush();
    }
    return failed == 0 ? 0 : 1;
}
