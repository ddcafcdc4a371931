/*
 * Reads a profile document into a ProfileFieldApply value and later writes that value to a device.
 * plan checks every section it uses before anything is written, refuses the whole profile with a
 * reason at the first bad value, and fills *out only when all sections pass. commit then writes in
 * a fixed order: report rate, DPI, main light, clearing of press macros, keys, picture index or a
 * report-rate read, operating mode, light direction and monochromatic mode. It stops at the first
 * write the device refuses and does not undo earlier writes. Each key goes through commitKey,
 * which picks the write by KeyKind, and multi-macro keys go on to commitMultiMacro.
 */
#include "profiles/ProfileFieldApply.h"

#include "common/DeviceIds.h"
#include "hid/KBaseDevice.h"
#include "models/keys/KKey.h"
#include "models/keys/KeyAssignmentRules.h"

#include <QDebug>
#include <QJsonArray>
#include <QVariant>

namespace PD = ProfileDocument;

namespace {

// Compared with inputs.leftKeyMacro: in this mode, a first key entry that is not a multi-macro
// makes commit clear the press macros.
constexpr int kPressMacroMode = 3;    // the layout's left-key mode in which the left button holds press macros
// Only "macroValue1" to "macroValue3" are read from a multi-macro entry; any other member is
// ignored.
constexpr int kMaxMultiMacros = 3;
// Packed-value models give three macros the ids 1001, 1002 and 1003; other models give them 1000,
// 1001 and 1002.
constexpr int kFirstMultiMacroId = 1000;

// Returns false so that a caller can refuse with a single `return refuse(...)`; the reason is kept
// only when the caller passed an error string.
bool refuse(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// A switch that is there must be a boolean: anything else would reach the device as false.
bool optionalBool(const QJsonObject& profile, const QString& member, bool* has, bool* value)
{
    // A JSON null is not undefined, so a null member counts as present and is then refused because
    // it is not a boolean.
    const QJsonValue v = profile.value(member);
    *has = !v.isUndefined();
    *value = v.toBool();
    return !*has || v.isBool();
}

// The setMacro answer: 1 written; 0 or -1 (as the device classes answer) not.
bool macroWritten(int answer)
{
    // Only a positive answer counts as written.
    return answer > 0;
}

} // namespace

bool ProfileFieldApply::plan(const QJsonObject& profile, const Inputs& inputs, ProfileFieldApply* out,
                             QString* error)
{
    // Built locally and copied to *out only at the end, so a refused profile leaves *out as it
    // was.
    ProfileFieldApply plan;

    // Report rate, when the profile has one (an empty section is none).
    if (PD::isPresentSection(profile, PD::kReport)) {
        const QJsonValue index = profile.value(PD::kReport).toObject().value(PD::kIndex);
        // A missing "index" is undefined, so it fails the whole-number check as well.
        if (!PD::isInteger(index) || index.toInt() < 0)
            return refuse(error, QStringLiteral("\"report\" has no index"));
        plan.m_hasReport = true;
        plan.m_report = index.toInt();
    }

    // DPI: the device counts its current level over the levels switched on only, and takes every value.
    if (PD::isPresentSection(profile, PD::kDpi)) {
        const QJsonObject dpi = profile.value(PD::kDpi).toObject();
        const QJsonArray levels = dpi.value(PD::kDpiValue).toArray();
        const QJsonValue current = dpi.value(PD::kCurrentIndex);
        // The current index must point into the levels array. With 4 levels, currentIndex 4 is
        // refused.
        if (levels.isEmpty() || !PD::isInteger(current) || current.toInt() < 0 || current.toInt() >= levels.size())
            return refuse(error, QStringLiteral("\"dpi\" has no levels or no current level among them"));
        for (const QJsonValue& level : levels) {
            const QJsonObject object = level.toObject();
            // An element that is not an object reads as an empty object, so it fails here.
            if (!PD::isInteger(object.value(PD::kCurrentValue)) || !object.value(PD::kEnable).isBool())
                return refuse(error, QStringLiteral("a DPI level is not a value with its switch"));
            plan.m_dpiEnable << object.value(PD::kEnable).toBool();
            plan.m_dpiValues << object.value(PD::kCurrentValue).toInt();
        }
        // Counts the enabled levels before the current one. Enable [true, false, true, true] with
        // currentIndex 3 gives 2.
        plan.m_dpiIndex = int(std::count(plan.m_dpiEnable.cbegin(), plan.m_dpiEnable.cbegin() + current.toInt(), true));
        plan.m_hasDpi = true;
    }

    // Main light: the mode and its own entry; a colour only where the entry keeps one.
    if (PD::isPresentSection(profile, PD::kLightModel)) {
        // The fallback of -1 makes a missing mode index fail the `mode < 0` test below.
        const int mode = PD::modeIndex(profile, PD::kLightModel, -1);
        PD::LightEntry entry;
        if (mode < 0 || !PD::lightEntry(profile, PD::kLight, mode, &entry))
            return refuse(error, QStringLiteral("the light mode has no entry"));
        plan.m_hasLight = true;
        plan.m_lightMode = mode;
        plan.m_speed = entry.speed;
        plan.m_brightness = entry.brightness;
        // Only the first colour is used; an entry with no colours leaves the device's colour
        // unwritten.
        if (!entry.colors.isEmpty()) {
            int r = 0, g = 0, b = 0;
            if (!PD::colorFromText(entry.colors.first(), &r, &g, &b))
                return refuse(error, QStringLiteral("the light colour is not six hexadecimal digits"));
            plan.m_hasColor = true;
            plan.m_rgb = {{QStringLiteral("r"), r}, {QStringLiteral("g"), g}, {QStringLiteral("b"), b}};
        }
    }

    // Keys, in document order.
    if (profile.contains(PD::kKey)) {
        QVector<PD::KeyEntry> entries;
        QString reason;
        if (!PD::keyEntries(profile, &entries, &reason))
            return refuse(error, reason);
        for (int p = 0; p < entries.size(); ++p) {
            const PD::KeyEntry& entry = entries.at(p);
            KeyWrite write;
            write.key = entry.key;
            write.function = entry.funcIndex;
            // Only position 0 can be a multi-macro entry.
            const bool multiMacro = p == 0 && PD::isMultiMacroEntry(entry);
            // This is set before the keepsDeviceMacro check, so a first key that keeps its macro
            // still clears the press macros.
            if (p == 0 && !multiMacro && inputs.leftKeyMacro == kPressMacroMode)
                plan.m_clearPressMacros = true;
            // Such entries add no KeyWrite, so commit leaves the key as the device has it.
            if (PD::keepsDeviceMacro(entry)) {
                qDebug() << "[Info] getMouseConfig: key" << entry.key << "keeps its macro: the profile holds none";
                continue;
            }
            // Checked before the multi-macro case. isMultiMacroEntry needs the function Left, so a
            // macro-function entry cannot also match it.
            if (entry.funcIndex == PD::kFunctionMacro) {
                PD::Macro macro;
                if (!PD::macroFromValue(entry.value1, &macro, &reason))
                    return refuse(error, QStringLiteral("key %1: %2").arg(entry.key).arg(reason));
                write.kind = KeyKind::Macro;
                write.macros << macro;
            } else if (multiMacro) {
                // The macros present, in number order (a gap in the numbering is closed).
                const QJsonObject value1 = entry.value1.toObject();
                // With only "macroValue1" and "macroValue3" present, two macros are kept, and
                // commitMultiMacro gives them consecutive ids.
                for (int m = 1; m <= kMaxMultiMacros; ++m) {
                    const QString member = PD::kMultiMacroPrefix + QString::number(m);
                    if (!value1.contains(member))
                        continue;
                    PD::Macro macro;
                    QJsonObject withType = value1.value(member).toObject();
                    if (!PD::macroFromValue(withType, &macro, &reason))
                        return refuse(error, QStringLiteral("multi-macro %1: %2").arg(m).arg(reason));
                    write.macros << macro;
                }
                write.kind = KeyKind::MultiMacro;
                // The multi-macro key is the first position, written as the left button.
                write.key = 0;
                write.function = PD::kFunctionLeft;
            } else if (isModifierFunction(entry.funcIndex)) {
                if (!PD::compositeFromValue(entry.value1, &write.value1, &write.value2))
                    return refuse(error, QStringLiteral("key %1: the key combination cannot be read").arg(entry.key));
                // The swapped-modifier mice store Ctrl as Shift and back; the profile holds the user's mask, as
                // the save wrote it.
                if (DeviceIds::has(quint16(inputs.pid), DeviceIds::Flag::SwappedModifiers))
                    write.value1 = KeyAssignmentRules::swapCtrlShift(write.value1);
                write.kind = KeyKind::Composite;
                write.function = KFuncKeyCombination;
            } else if (entry.funcIndex == PD::kFunctionKeyboardKeys) {
                // The usage must fit in one byte, 0 to 255.
                if (!PD::isInteger(entry.value1) || entry.value1.toInt() < 0 || entry.value1.toInt() > 0xFF)
                    return refuse(error, QStringLiteral("key %1: the keyboard key is no usage").arg(entry.key));
                write.kind = KeyKind::KeyboardKey;
                // The usage goes in value2; commitKey sends 0 as value1.
                write.value2 = entry.value1.toInt();
            } else {
                write.kind = KeyKind::Plain;
            }
            plan.m_keys << write;
        }
    }

    // Worked out after the keys, but these flags are used only by commit.
    const bool packed = DeviceIds::has(quint16(inputs.pid), DeviceIds::Flag::PackedValues);
    plan.m_packedMacros = packed;
    // The left-key check in commitMultiMacro runs only for this device name.
    plan.m_checkLeftKey = profile.value(PD::kDeviceName).toString() == QLatin1String("EDRIS");
    // Only a default profile on a packed-value model sets the picture index.
    plan.m_setPicIndex = packed && inputs.isDefault;

    const QJsonValue operatingMode = profile.value(PD::kOperatingMode);
    plan.m_hasOperatingMode = !operatingMode.isUndefined();
    if (plan.m_hasOperatingMode && !PD::isInteger(operatingMode))
        return refuse(error, QStringLiteral("\"operatingMode\" is no number"));
    // An absent member reads as 0 here, but m_hasOperatingMode stays false, so commit does not
    // write it.
    plan.m_operatingMode = operatingMode.toInt();
    if (!optionalBool(profile, PD::kLightDirection, &plan.m_hasDirection, &plan.m_direction)
        || !optionalBool(profile, PD::kLightMonochromatic, &plan.m_hasMonochromatic, &plan.m_monochromatic))
        return refuse(error, QStringLiteral("a light switch is no boolean"));

    *out = plan;
    return true;
}

bool ProfileFieldApply::commit(KBaseDevice* device) const
{
    if (!device)
        return false;
    // Each setter's false ends the commit at once; the steps after it are not tried.
    if (m_hasReport && !device->setReportRate(m_report))
        return false;
    // The current level index is written before the level values and switches.
    if (m_hasDpi && (!device->setDpiIndex(m_dpiIndex) || !device->setDpiStages(m_dpiValues, m_dpiEnable)))
        return false;
    if (m_hasLight) {
        // Every light write targets zone 0.
        if (!device->setLightModel(m_lightMode, 0) || !device->setLightSpeed(m_speed, 0)
            || !device->setLightBrightness(m_brightness, 0))
            return false;
        if (m_hasColor && !device->setRGB(m_rgb, 0))
            return false;
    }
    // Press macros are cleared before any key write, so macros written for keys come after the
    // clearing.
    if (m_clearPressMacros && !device->setDefinedPressMacro(0))
        return false;
    // The slot a macro key got is where the next macro key's search starts.
    int macroSlot = 0;
    for (const KeyWrite& write : m_keys) {
        if (!commitKey(device, write, &macroSlot))
            return false;
    }
    // Either the picture index is set to 1, or the report rate is read back; a read of -1 fails
    // the commit.
    if (m_setPicIndex) {
        if (!device->setCurrentPicIndex(1))
            return false;
    } else if (device->getReportRate() == -1) {
        return false;
    }
    if (m_hasOperatingMode && !device->setOperatingMode(m_operatingMode, 0))
        return false;
    if (m_hasDirection && !device->setLightDirection(m_direction))
        return false;
    if (m_hasMonochromatic && !device->setMonochromaticMode(m_monochromatic))
        return false;
    return true;
}

bool ProfileFieldApply::commitKey(KBaseDevice* device, const KeyWrite& write, int* macroSlot) const
{
    const KKey key = KKey(write.key);
    switch (write.kind) {
    case KeyKind::Macro: {
        const PD::Macro& macro = write.macros.first();
        // checkMacroId gets the shared slot by pointer, and the slot it leaves there is used for
        // both setMacro and setKeyFunction below.
        if (!device->checkMacroId(write.key, macroSlot)) {
            qDebug() << "[Error] getMouseConfig checkMacroId";
            return false;
        }
        if (!macroWritten(device->setMacro(macro.ignoreTime, MacroPlayType(macro.playType), macro.events,
                                           macro.times, *macroSlot))) {
            qDebug() << "[Error] getMouseConfig setMacro";
            return false;
        }
        // The macro slot is passed as the key function's first value.
        if (!device->setKeyFunction(key, KKeyFunction(KFuncMacro), *macroSlot, QVariant(), QVariant())) {
            qDebug() << "[Error] getMouseConfig setKeyFuntion";
            return false;
        }
        return true;
    }
    case KeyKind::MultiMacro:
        return commitMultiMacro(device, write);
    case KeyKind::Composite:
        // value1 holds the modifier mask (swapped for the affected mice) and value2 holds the HID
        // usage, both from plan.
        if (!device->setKeyFunction(key, KKeyFunction(KFuncKeyCombination), write.value1, write.value2, QVariant())) {
            qDebug() << "[Error] getMouseConfig setCompositeKey";
            return false;
        }
        qDebug() << "[Info] setCompositeKey" << "key:" << write.key << "KKeyFunction:" << write.function;
        return true;
    case KeyKind::KeyboardKey:
        if (!device->setKeyFunction(key, KKeyFunction(KFuncKeyboardKey), 0, write.value2, QVariant())) {
            qDebug() << "[Error] setKeyboardFunction";
            return false;
        }
        return true;
    case KeyKind::Plain:
        // Plain keys carry only their function, with no values.
        if (!device->setKeyFunction(key, KKeyFunction(write.function), QVariant(), QVariant(), QVariant())) {
            qDebug() << "[Error] setFunction";
            return false;
        }
        qDebug() << "[Info] setFunction " << "key:" << write.key << "KKeyFunction:" << write.function;
        return true;
    }
    // A kind outside the listed cases reaches this return and fails the commit.
    return false;
}

bool ProfileFieldApply::commitMultiMacro(KBaseDevice* device, const KeyWrite& write) const
{
    // Runs only for "EDRIS" profiles; a failed check stops before key 0 is changed.
    if (m_checkLeftKey && !device->checkLeftKey(0)) {
        qDebug() << "[Error] getMouseConfig multiMacro checkLeftkey";
        return false;
    }
    // Key 0 is set to the Left function before any of its macros is written.
    if (!device->setKeyFunction(KKey(0), KKeyFunction(PD::kFunctionLeft), QVariant(), QVariant(), QVariant())) {
        qDebug() << "[Error] setMacroFunction setKeyFunction";
        return false;
    }
    // The packed-value models number their macros from 1001 and take the count after each; the others
    // from 1000, with the count once at the end.
    int count = 0;
    for (const PD::Macro& macro : write.macros) {
        // The second macro on a packed model gets 1000 + 1 + 1 = 1002; on other models it gets
        // 1001.
        const int id = kFirstMultiMacroId + count + (m_packedMacros ? 1 : 0);
        if (!macroWritten(device->setMacro(macro.ignoreTime, MacroPlayType(macro.playType), macro.events,
                                           macro.times, id))) {
            qDebug() << (m_packedMacros ? "[Error] getMouseConfig multiMacro setMacro"
                                        : "[Error] getMouseConfig setMultiMacroFunction setMacro");
            return false;
        }
        ++count;
        // Packed models are told the running count after each macro: 1, then 2, then 3.
        if (m_packedMacros && !device->setDefinedPressMacro(count)) {
            qDebug() << "[Error] getMouseConfig multiMacro setDefinedPressMacro";
            return false;
        }
    }
    // Other models are told the final count once, after all macros are written.
    if (!m_packedMacros && !device->setDefinedPressMacro(count)) {
        qDebug() << "[Error] setMacroFunction setDefinedPressMacro";
        return false;
    }
    return true;
}
