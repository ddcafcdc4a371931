#include "sim/SimulationSetup.h"

#include "sim/keyboard/SimQuenbyKeyboard.h"
#include "sim/mouse/featurereport/SimFeatureReportMouse.h"
#include "sim/mouse/featurereport/SimSupplierImageMouse.h"
#include "sim/mouse/register/SimRegisterMouse.h"
#include "sim/mouse/twocollection/SimTwoCollectionMouse.h"
#include "sim/mouse/twopage/SimTwoPageMouse.h"
#include "sim/receiver/SimReceiver.h"

#include <QHash>

// The emulator families of this build, one line each.

namespace {

constexpr quint32 kSimulatedBatteryReading = 0x2D5;
constexpr int kSimulatedPollsBeforePaired = 3;

// Emulators of a simulated run live as long as the process, as the bus does: the table is never destroyed, so
// they stay reachable to the end (no emulator is torn down under a device thread at exit).
QHash<quint16, SimEmulator*>& everyEmulator()
{
    static auto* const emulators = new QHash<quint16, SimEmulator*>;
    return *emulators;
}

// The emulators of one kind, by product id.
template <typename Emulator>
QHash<quint16, Emulator*>& emulatorsOf()
{
    static auto* const emulators = new QHash<quint16, Emulator*>;
    return *emulators;
}

template <typename Emulator, typename Make>
Emulator* processEmulator(quint16 pid, Make make)
{
    Emulator*& emulator = emulatorsOf<Emulator>()[pid];
    if (!emulator) {
        emulator = make();
        everyEmulator().insert(pid, emulator);
    }
    return emulator;
}

QString plugKeyboard(quint16 pid, SimBus* bus)
{
    SimQuenbyKeyboard* keyboard = processEmulator<SimQuenbyKeyboard>(pid, [pid] { return new SimQuenbyKeyboard(pid); });
    if (!keyboard->isPlugged())
        keyboard->plug(bus);
    return keyboard->commandPath();
}

// A wireless model answers with the receiver's address byte.
QString plugRegisterMouse(quint16 pid, SimBus* bus)
{
    const DeviceIds::Model* model = DeviceIds::find(pid);
    const quint8 address = model && model->link == DeviceIds::Link::Wireless ? SimRegister::kAddressReceiver
                                                                            : SimRegister::kAddressWired;
    SimRegisterMouse* mouse = processEmulator<SimRegisterMouse>(pid, [pid, address] {
        auto* made = new SimRegisterMouse(pid, address);
        // A charged battery (the reading just under full), so a simulated wireless mouse shows one.
        if (address == SimRegister::kAddressReceiver)
            made->setBatteryReading(kSimulatedBatteryReading);
        return made;
    });
    if (!mouse->isPlugged())
        mouse->plug(bus);
    return mouse->commandPath();
}

QString plugTwoPageMouse(quint16 pid, SimBus* bus)
{
    SimTwoPageMouse* mouse = processEmulator<SimTwoPageMouse>(
        pid, [pid] { return new SimTwoPageMouse(pid, SimTwoPageMouse::dialectOf(pid)); });
    if (!mouse->isPlugged())
        mouse->plug(bus);
    return mouse->commandPath();
}

QString plugTwoCollectionMouse(quint16 pid, SimBus* bus)
{
    SimTwoCollectionMouse* mouse = processEmulator<SimTwoCollectionMouse>(
        pid, [pid] { return new SimTwoCollectionMouse(pid); });
    if (!mouse->isPlugged())
        mouse->plug(bus);
    return mouse->commandPath();
}

// The supplier image mouse is filed with the feature-report family but speaks its own protocol.
QString plugFeatureReportMouse(quint16 pid, SimBus* bus)
{
    if (pid == DeviceIds::kKinlochHollis) {
        SimSupplierImageMouse* mouse =
            processEmulator<SimSupplierImageMouse>(pid, [pid] { return new SimSupplierImageMouse(pid); });
        if (!mouse->isPlugged())
            mouse->plug(bus);
        return mouse->commandPath();
    }
    SimFeatureReportMouse* mouse =
        processEmulator<SimFeatureReportMouse>(pid, [pid] { return new SimFeatureReportMouse(pid); });
    if (!mouse->isPlugged())
        mouse->plug(bus);
    return mouse->commandPath();
}

// "key=value" of an option; false for another form.
bool optionValue(const QString& option, const char* key, QString* value)
{
    const QString prefix = QLatin1String(key) + QLatin1Char('=');
    if (!option.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    *value = option.mid(prefix.size()).toLower();
    return true;
}

// "fail=N": the wireless mouse refuses its next N settings, as one asleep behind its receiver does (the window
// then asks to wake it, and offers pairing when waking fails).
bool configureRegisterMouse(quint16 pid, const QString& option)
{
    SimRegisterMouse* mouse = emulatorsOf<SimRegisterMouse>().value(pid);
    QString value;
    bool number = false;
    if (!mouse || !mouse->throughReceiver() || !optionValue(option, "fail", &value))
        return false;
    const int count = value.toInt(&number);
    if (!number || count < 0)
        return false;
    mouse->failWrites(count);
    return true;
}

// "pair=N": N status polls answer "searching" before one answers "paired" (0: the first); "pair=never": no mouse
// shows up, the pairing runs out of polls; "pair=fail": the receiver refuses to pair.
bool configureReceiver(quint16 pid, const QString& option)
{
    SimReceiver* receiver = emulatorsOf<SimReceiver>().value(pid);
    QString value;
    if (!receiver || !optionValue(option, "pair", &value))
        return false;
    bool number = false;
    const int polls = value.toInt(&number);
    if (value == QLatin1String("never")) {
        receiver->setPollsBeforePaired(SimReceiver::kNeverPaired);
    } else if (value == QLatin1String("fail")) {
        receiver->setRefusesPairing(true);
    } else if (number && polls >= 0) {
        receiver->setPollsBeforePaired(polls);
    } else {
        return false;
    }
    return true;
}

// A receiver with nothing paired: a mouse pairs with it in a few polls.
QString plugReceiver(quint16 pid, SimBus* bus)
{
    SimReceiver* receiver = processEmulator<SimReceiver>(pid, [pid] {
        auto* made = new SimReceiver(pid);
        made->setPollsBeforePaired(kSimulatedPollsBeforePaired);
        return made;
    });
    if (!receiver->isPlugged())
        receiver->plug(bus);
    return receiver->pairingPath();
}

} // namespace

SimEmulator* simulatedEmulator(quint16 pid)
{
    return everyEmulator().value(pid);
}

QList<SimEmulatorFamily> simEmulatorFamilies()
{
    return {
        {DeviceIds::Family::Keyboard, &plugKeyboard},
        {DeviceIds::Family::RgbKeyboard, &plugKeyboard},
        {DeviceIds::Family::RegisterMouse, &plugRegisterMouse, &configureRegisterMouse},
        {DeviceIds::Family::TwoPageMouse, &plugTwoPageMouse},
        {DeviceIds::Family::ProfileImageMouse, &plugTwoCollectionMouse},
        {DeviceIds::Family::FeatureReportMouse, &plugFeatureReportMouse},
        {DeviceIds::Family::Receiver, &plugReceiver, &configureReceiver},
    };
}
