// Applying a whole profile document to a two-page mouse in two steps. The plan reads the whole document,
// checks every value with the rules the setters use and builds the image the profile asks for, without I/O,
// so a profile the mouse cannot take changes nothing. The commit then sends the macros (each followed by the
// image with its key's macro code, as the mouse plays a macro only from a key that names it) and finally the
// whole image. The models follow only once the mouse has taken everything; a failure part-way leaves the
// image as the mouse last acknowledged it.

#include "devices/mouse/twopage/HDeviceUlverd.h"

#include "devices/shared/ProfileSteps.h"

#include "devices/mouse/twopage/UlverdProtocol.h"
#include "profiles/ProfileDocument.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>

#include <algorithm>

using namespace Ulverd;
using namespace TwoPage;
namespace PD = ProfileDocument;

// Everything the commit needs, derived without I/O: the full target image, the slot table as
// planned, the macros to send first, the non-macro key changes for the key editor, and the root's
// model values.
struct HDeviceUlverd::ApplyPlan {
    // One macro key: the event string and record count for sendMacro, the play code and repeat
    // also encoded into the key code, and the key editor change reported once the mouse takes it.
    struct MacroKey {
        int key = 0;
        int slot = 0;
        QByteArray events;
        int records = 0;
        int playCode = 0;
        int repeat = 1;
        QString name;
        KeyChange change;
    };

    QByteArray image;
    // Starts as macroSlots() and is adopted into m_macroSlots only after the full image is
    // accepted.
    QMap<int, int> slotTable;
    QList<MacroKey> macros;
    QList<KeyChange> keys;
    int report = 0;
    bool hasDpi = false;
    QVector<bool> enable;
    QVector<int> values;
    int lightMode = 0;
    int speed = 0;
    int brightness = 0;
    QString colour;
    StepResult failure;  // what the commit failed at
};

namespace {

bool isVariantCombination(int function)
{
    // Used only for the locked variant, where only modifier functions take the combination path.
    return isModifierFunction(function);
}

int playCodeOf(int playType)
{
    // Unknown play types fall to cycles, which is the only code that carries a repeat count.
    return playType == MacroPlayToggle ? kPlayCodeToggle
        : playType == MacroPlayWhilePressed ? kPlayCodeWhilePressed
                                            : kPlayCodeCycles;
}

} // namespace

int HDeviceUlverd::getMouseConfig(QJsonObject profile, StepResult* result)
{
    // Planning and commit both run while this operation is held; if it cannot be held, nothing is
    // read or sent.
    MouseOperation op(m_session);
    if (!op.isHeld())
        return ProfileFailed;
    ApplyPlan plan;
    StepResult outcome = planProfile(profile, &plan);
    if (!outcome || !commitProfile(plan, op)) {
        // A good outcome means the commit failed, so its failure is reported; otherwise the
        // planning refusal is.
        ProfileSteps::handUp(outcome ? plan.failure : outcome, result);
        return ProfileFailed;
    }
    return ProfileApplied;
}

StepResult HDeviceUlverd::planProfile(const QJsonObject& profile, ApplyPlan* plan)
{
    const auto refuse = [](StepSubject subject, const char* message) { return ProfileSteps::refused(subject, message); };
    // Each section writes into this copy; plan->image is set only after every section passes.
    QByteArray next = image();
    plan->slotTable = macroSlots();

    // Report rate.
    const QJsonValue report = profile.value(PD::kReport).toObject().value(PD::kIndex);
    // An absent index means rate 0, a non-integer is refused, and an integer outside
    // 0..kReportRates-1 is refused, e.g. 4.
    plan->report = report.toInt(-1);
    if (!report.isUndefined() && !PD::isInteger(report))
        return refuse(StepSubject::ReportRate, "[Error] getMouseConfig report");
    if (report.isUndefined())
        plan->report = 0;
    if (plan->report < 0 || plan->report >= kReportRates)
        return refuse(StepSubject::ReportRate, "[Error] getMouseConfig report");
    next[kReportRateByte] = char(plan->report);

    // DPI stages.
    if (profile.contains(PD::kDpi)) {
        const QJsonObject dpi = profile.value(PD::kDpi).toObject();
        for (const QJsonValue& v : dpi.value(PD::kDpiValue).toArray()) {
            const QJsonObject stage = v.toObject();
            // Missing fields read as disabled and 0; stages keep the document's order.
            plan->enable << stage.value(PD::kEnable).toBool();
            plan->values << stage.value(PD::kCurrentValue).toInt();
        }
        int stage = -1;
        if (locked()) {
            const int index = dpi.value(PD::kCurrentIndex).toInt();
            if (index < 0 || index >= plan->enable.size())
                return refuse(StepSubject::CurrentDpiStage, "[Error] getMouseConfig currentIndex");
            // currentIndex counts all stages, while the device counts enabled ones. With enable
            // [t,f,t,t] and index 3, stage is 2. An index with no enabled stage at or after it is
            // refused, e.g. [t,t,t,f] with index 3 gives 3.
            stage = int(std::count(plan->enable.cbegin(), plan->enable.cbegin() + index, true));
            if (stage >= int(plan->enable.count(true)))
                return refuse(StepSubject::CurrentDpiStage, "[Error] getMouseConfig currentIndex");
        }
        // On the root the stage is -1.
        if (!planDpi(plan->values, plan->enable, stage, next))
            return refuse(StepSubject::DpiStages, "[Error] getMouseConfig setDpiList");
        plan->hasDpi = true;
    }

    // Light mode, colour, speed and brightness.
    plan->lightMode = PD::modeIndex(profile, PD::kLightModel, 0);
    if (plan->lightMode < 0 || plan->lightMode >= kLightModes)
        return refuse(StepSubject::LightMode, "[Error] getMouseConfig setLightModel");
    // Each mode's attribute comes from its table entry.
    next[kLightAttributeByte] = char(kLightAttribute[plan->lightMode]);
    next[kLightModeByte] = char(plan->lightMode);
    const QJsonObject light = profile.value(PD::kLight).toArray().at(plan->lightMode).toObject();
    int r = 0, g = 0, b = 0;
    // The colour is taken from the first colour of the chosen mode's light entry.
    if (!PD::colorFromText(light.value(PD::kColors).toArray().at(0).toString(), &r, &g, &b))
        return refuse(StepSubject::LightColour, "[ERROR] setRGB");
    next[kColourByte] = char(r);
    next[kColourByte + 1] = char(g);
    next[kColourByte + 2] = char(b);
    plan->colour = QLatin1Char('#') + PD::colorText(r, g, b);
    plan->speed = light.value(PD::kSpeed).toInt();
    plan->brightness = light.value(PD::kBrightness).toInt();
    if (locked()) {
        if (!validSpeed(plan->speed) || !validBrightness(plan->brightness))
            return refuse(StepSubject::LightSpeedOrBrightness, "[Error] getMouseConfig speed or brightness");
        // The locked variant stores speed inverted, e.g. speed 1 gives byte 3.
        next[kLightSpeedByte] = char(kLockedSpeedMax - plan->speed);
        next[kLightBrightnessByte] = char(plan->brightness);
    } else if (validSpeed(plan->speed) && validBrightness(plan->brightness)) {
        // The speed and brightness a save took from the device go back to it, or the profile would not apply
        // back to the device it was saved from. Values outside the device's ranges leave its own.
        next[kLightSpeedByte] = char(plan->speed);
        next[kLightBrightnessByte] = char(plan->brightness);
    }

    // Buttons.
    if (profile.contains(PD::kKey)) {
        QVector<PD::KeyEntry> entries;
        QString error;
        if (!PD::keyEntries(profile, &entries, &error)) {
            qDebug() << error;
            return refuse(StepSubject::KeyFunction, "[Error] setFunction");
        }
        for (const PD::KeyEntry& entry : entries) {
            const int key = entry.key;
            const int function = entry.funcIndex;
            KeyChange change;
            // Such a key keeps its entry in the image and is not added to any change list.
            if (PD::keepsDeviceMacro(entry)) {
                qDebug() << "[Info] getMouseConfig: key" << key << "keeps its macro: the profile holds none";
                continue;
            }
            if (function == KFuncMacro) {
                PD::Macro macro;
                ApplyPlan::MacroKey m;
                if (!PD::macroFromValue(entry.value1, &macro, &error)
                    || !encodeMacro(macro.events, macro.ignoreTime, &m.events, &m.records))
                    return refuse(StepSubject::Macro, "[Error] getMouseConfig setMacro");
                if (locked()) {
                    // The locked variant's slot follows from the key; the root chooses one against
                    // the image and slot table planned so far.
                    if (!checkMacroId(key, &m.slot))
                        return refuse(StepSubject::MacroKeys, "[Error] getMouseConfig checkMacroId");
                } else if (!chooseMacroSlot(next, plan->slotTable, key, &m.slot)) {
                    return refuse(StepSubject::MacroKeys, "[Error] getMouseConfig checkMacroId");
                }
                m.key = key;
                m.name = macro.name;
                m.playCode = playCodeOf(macro.playType);
                // Only cycles carries a count, clamped to 0..65535, e.g. 70000 gives 65535; the
                // other play codes use 1.
                m.repeat = m.playCode == kPlayCodeCycles ? qBound(0, macro.times, 0xFFFF) : 1;
                UlverdKeyCodec::Parameters p;
                p.slot = m.slot;
                p.playCode = m.playCode;
                p.repeat = m.repeat;
                UlverdKeyCodec::Code code;
                const int entryIndex = entryOfKey(key);
                // A key with no image entry is refused.
                if (entryIndex < 0 || !UlverdKeyCodec::encode(m_dialect, KFuncMacro, key, p, &code))
                    return refuse(StepSubject::KeyFunction, "[Error] getMouseConfig setKeyFuntion");
                // The whole entry is zeroed before the code is written, so bytes past the code
                // stay zero.
                next.replace(keyEntryByte(entryIndex), kKeyEntrySize, QByteArray(kKeyEntrySize, '\0'));
                for (int i = 0; i < kKeyCodeSize; ++i)
                    next[keyEntryByte(entryIndex) + i] = char(code.bytes[i]);
                m.change.key = key;
                m.change.type = KFuncMacro;
                m.change.setType = true;
                std::copy(code.bytes, code.bytes + kKeyCodeSize, m.change.code);
                // Macro keys are left out of keys; their change joins the key editor list only
                // once the commit sends the macro.
                plan->macros << m;
                continue;
            }
            // A modifier function (Ctrl+A saved as Ctrl) carries its combination as a key combination does.
            const bool combination = locked() ? isVariantCombination(function)
                                              : function == KFuncKeyCombination || isModifierFunction(function);
            if (combination) {
                int mask = 0, usage = 0;
                // A value that is not a composite, or a mask above KMaskAll, refuses the profile.
                if (!PD::compositeFromValue(entry.value1, &mask, &usage) || mask > KMaskAll
                    || !planFunction(next, plan->slotTable, key, function, mask, usage, &change))
                    return refuse(StepSubject::KeyCombination, "[Error] getMouseConfig setCompositeKey");
                qDebug() << "[Info] setCompositeKey" << "KKeyFunction:" << function << "key:" << key;
            } else if (function == KFuncKeyboardKey) {
                // The usage must be a JSON number.
                if (!entry.value1.isDouble()
                    || !planFunction(next, plan->slotTable, key, function, 0, entry.value1.toInt(), &change))
                    return refuse(StepSubject::KeyboardKey, "[Error] setKeyboardKey error");
            } else {
                // Every other function goes through planFunction with no parameters.
                if (!planFunction(next, plan->slotTable, key, function, QVariant(), QVariant(), &change))
                    return refuse(StepSubject::KeyFunction, "[Error] setFunction");
                qDebug() << "[Info] setFunction " << "KKeyFunction:" << function << "key:" << key;
            }
            plan->keys << change;
        }
    }
    plan->image = next;
    return StepResult::ok();
}

bool HDeviceUlverd::commitProfile(ApplyPlan& plan, MouseOperation& op)
{
    auto fail = [&plan](StepSubject subject, const char* message) {
        plan.failure = ProfileSteps::failed(subject, message);
        return false;
    };
    QList<KeyChange> done;
    for (const ApplyPlan::MacroKey& m : plan.macros) {
        // Any result other than 1 counts as a failure.
        if (sendMacro(m.slot, m.events, m.records) != 1)
            return fail(StepSubject::Macro, "[Error] getMouseConfig setMacro");
        {
            QMutexLocker lock(&m_stateLock);
            // The play code and repeat are set under m_stateLock before the image write that names
            // this macro.
            m_playCode = m.playCode;
            m_repeat = m.repeat;
        }
        // Starts from image() rather than plan.image, so of all planned changes only this key's
        // entry is written here.
        QByteArray withMacro = image();
        const int entry = keyEntryByte(entryOfKey(m.key));
        withMacro.replace(entry, kKeyEntrySize, plan.image.mid(entry, kKeyEntrySize));
        if (!commitImage(withMacro))
            return fail(StepSubject::KeyFunction, "[Error] getMouseConfig setKeyFuntion");
        done << m.change;
    }
    if (!commitImage(plan.image)) {
        // The macro keys the mouse took stay as they are, in the image and in the key editor.
        m_session.post(MouseSession::keyItemsTask(done));
        m_session.refreshKeysAfterChanges();
        return fail(StepSubject::Configuration, "[Error] writeData");
    }
    {
        QMutexLocker lock(&m_stateLock);
        // The slot table is adopted only after the mouse took the whole image, so a failure leaves
        // the old one.
        m_macroSlots = plan.slotTable;
    }
    // Macro and plain key changes reach the key editor together.
    op.onSuccess(MouseSession::keyItemsTask(done + plan.keys));
    // The locked variant updates no model beyond the keys.
    if (locked())
        return op.finish(true);
    // The root shows the profile's report rate, stages, light and macro names.
    MouseModelChange shown;
    shown.showReport(plan.report);
    if (plan.hasDpi)
        shown.showDpiList(plan.enable, plan.values);
    shown.zones << MouseModelChange::Zone::full(0, plan.lightMode, plan.speed, plan.brightness, plan.colour);
    for (const ApplyPlan::MacroKey& m : plan.macros)
        shown.macroNames << m.name;
    op.onSuccess(shown);
    return op.finish(true);
}
