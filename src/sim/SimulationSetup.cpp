/*
 * Turns device-type names, from CORVANE_SIMULATE or from socket requests, into plugged emulators.
 * Each name is matched without regard to case against the catalogue rows whose family has an
 * emulator; that emulator is plugged on the simulated bus, and its product id is recorded. A
 * leading "uhid:" sends the devices through the kernel by a bridge started once per process;
 * otherwise the bus is installed as the program's backend. Every public function holds one mutex,
 * which guards the plugged list and the bridge pointer.
 */
#include "sim/SimulationSetup.h"

#include "sim/bus/SimBus.h"
#include "sim/bus/SimEmulator.h"
#include "sim/uhid/SimUhidBridge.h"

#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace {

const char* const kEnvironmentVariable = "CORVANE_SIMULATE";
// The prefix is matched without regard to case.
const QLatin1String kThroughKernel("uhid:");

QMutex& setupMutex()
{
    static QMutex mutex;
    return mutex;
}

// Each product id plugged in this run, in the order of first plugging. Unplugging never removes
// one, so pluggedSimulated filters by isPlugged.
QList<quint16>& pluggedIds()
{
    static QList<quint16> ids;
    return ids;
}

// The bridge of a run through the kernel; it lives as long as the process, as the bus does.
SimUhidBridge*& kernelBridge()
{
    static SimUhidBridge* bridge = nullptr;
    return bridge;
}

// Takes the first family entry matching the model's family; false when this build has no emulator
// for it.
bool emulatorOf(const DeviceIds::Model& model, SimEmulatorFamily* out)
{
    for (const SimEmulatorFamily& family : simEmulatorFamilies()) {
        if (family.family == model.family) {
            *out = family;
            return true;
        }
    }
    return false;
}

// The catalogue row of a device-type name whose family has an emulator.
const DeviceIds::Model* simulatedModel(const QString& deviceType)
{
    SimEmulatorFamily family;
    for (const DeviceIds::Model& model : DeviceIds::kModels) {
        // Rows with an empty type name are skipped, so an empty name never matches. The first row
        // of that name decides the result: if its family has no emulator, the result is null.
        if (*model.typeName && deviceType.compare(QLatin1String(model.typeName), Qt::CaseInsensitive) == 0)
            return emulatorOf(model, &family) ? &model : nullptr;
    }
    return nullptr;
}

// Plugs the model's emulator; the caller holds the setup's lock.
void plugModelLocked(const DeviceIds::Model& model)
{
    SimEmulatorFamily family;
    // The result is not checked, because the model comes from simulatedModel, which returns only
    // rows that have an emulator.
    emulatorOf(model, &family);
    const QString path = family.plug(model.pid, SimBus::instance());
    // The check keeps one entry per product id when a device is plugged again.
    if (!pluggedIds().contains(model.pid))
        pluggedIds().append(model.pid);
    qInfo().noquote() << "[Info] simulated device on the bus:" << model.typeName << path;
}

} // namespace

bool setupSimulation(const QString& deviceTypes)
{
    QMutexLocker lock(&setupMutex());

    QString names = deviceTypes.trimmed();
    const bool throughKernel = names.startsWith(kThroughKernel, Qt::CaseInsensitive);
    if (throughKernel)
        names = names.mid(kThroughKernel.size());
    QList<const DeviceIds::Model*> models;
    QHash<const DeviceIds::Model*, QStringList> options;
    // For example, "uhid:A, B:fail=2" loses its prefix and splits on commas, semicolons and blanks
    // into "A" and "B:fail=2"; the second gives name "B" with option "fail=2".
    for (const QString& named : names.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
        // "TYPE:option:option"
        QStringList parts = named.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        const QString name = parts.isEmpty() ? QString() : parts.takeFirst();
        const DeviceIds::Model* model = simulatedModel(name);
        if (!model) {
            qWarning() << "[Warning] CORVANE_SIMULATE: no simulated device of type" << name;
            continue;
        }
        // A type named twice is plugged once, with the options of both mentions gathered.
        if (!models.contains(model))
            models.append(model);
        options[model] << parts;
    }
    // Through the kernel a run may start without a device: they come later (corvane-sim plug).
    if (models.isEmpty() && !throughKernel)
        return false;

    SimBus* bus = SimBus::instance();
    // The bridge is started only once per process; later setups reuse it.
    if (throughKernel && !kernelBridge()) {
        auto* bridge = new SimUhidBridge(bus);
        QString why;
        if (!bridge->start(&why)) {
            qWarning().noquote() << "[Warning] CORVANE_SIMULATE: the devices cannot be plugged into the kernel:" << why;
            // After a failed start the pointer stays null, so simulationThroughKernel keeps
            // answering false.
            delete bridge;
            return false;
        }
        kernelBridge() = bridge;
    }
    for (const DeviceIds::Model* model : models) {
        plugModelLocked(*model);
        SimEmulatorFamily family;
        emulatorOf(*model, &family);
        for (const QString& option : options.value(model)) {
            // An option counts only when the family has a configure function and that function
            // accepts it; any other option is warned about, and the run goes on.
            if (family.configure && family.configure(model->pid, option))
                qInfo().noquote() << "[Info] simulated" << model->typeName << "option" << option;
            else
                qWarning().noquote() << "[Warning] CORVANE_SIMULATE:" << model->typeName << "takes no option" << option;
        }
    }
    // Through the kernel the program meets the devices as real ones: the bus is not its backend then.
    if (!throughKernel)
        bus->install();
    return true;
}

bool setupSimulationFromEnvironment()
{
    // An unset variable means no simulation. A set but empty one still reaches setupSimulation,
    // which returns false unless the value starts with "uhid:".
    if (!qEnvironmentVariableIsSet(kEnvironmentVariable))
        return false;
    return setupSimulation(qEnvironmentVariable(kEnvironmentVariable));
}

bool simulationThroughKernel()
{
    QMutexLocker lock(&setupMutex());
    return kernelBridge() != nullptr;
}

QList<quint16> simulatedProductIds()
{
    QMutexLocker lock(&setupMutex());
    return pluggedIds();
}

bool plugSimulated(const QString& deviceType, QString* why, quint16* productId)
{
    QMutexLocker lock(&setupMutex());
    const DeviceIds::Model* model = simulatedModel(deviceType);
    if (!model) {
        if (why)
            *why = QStringLiteral("no simulated device of type %1").arg(deviceType);
        return false;
    }
    // An emulator that is already plugged is refused. An unplugged one is plugged again, coming
    // back with what it held.
    if (SimEmulator* emulator = simulatedEmulator(model->pid); emulator && emulator->isPlugged()) {
        if (why)
            *why = QStringLiteral("%1 is plugged already").arg(QLatin1String(model->typeName));
        return false;
    }
    plugModelLocked(*model);
    if (productId)
        *productId = model->pid;
    return true;
}

bool unplugSimulated(const QString& deviceType, QString* why)
{
    QMutexLocker lock(&setupMutex());
    const DeviceIds::Model* model = simulatedModel(deviceType);
    // Both an unknown type and one that is not plugged are refused, with a message telling which.
    SimEmulator* emulator = model ? simulatedEmulator(model->pid) : nullptr;
    if (!emulator || !emulator->isPlugged()) {
        if (why)
            *why = model ? QStringLiteral("%1 is not plugged").arg(QLatin1String(model->typeName))
                         : QStringLiteral("no simulated device of type %1").arg(deviceType);
        return false;
    }
    // The emulator and its product id are kept, so a later plug brings back the same emulator.
    emulator->unplug();
    return true;
}

QStringList pluggedSimulated()
{
    QMutexLocker lock(&setupMutex());
    QStringList types;
    for (quint16 pid : qAsConst(pluggedIds())) {
        const SimEmulator* emulator = simulatedEmulator(pid);
        const DeviceIds::Model* model = DeviceIds::find(pid);
        if (emulator && model && emulator->isPlugged())
            types << QLatin1String(model->typeName);
    }
    return types;
}
