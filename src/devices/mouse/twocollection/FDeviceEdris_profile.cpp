// Applying a whole profile document to a two-collection mouse in two steps. The plan reads the whole document,
// checks every value with the rules the setters use and builds the profile image and macro records it asks
// for, without I/O, so a document the mouse cannot take changes nothing. The commit then writes the macro
// records and finally the whole image, which carries every setting and key code at once. The object's profile
// and the models follow only once the mouse has taken everything; a failure part-way leaves the profile as
// the mouse last acknowledged it.

#include "devices/mouse/twocollection/FDeviceEdris.h"

#include "devices/shared/ProfileSteps.h"

#include "profiles/ProfileDocument.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>

using namespace Edris;
namespace PD = ProfileDocument;

namespace {

// Report-rate indexes run from 0 to 3, so an index of 4 or more, or a negative one, is refused.
constexpr int kReportRates = 4;

// One light zone as the document asks for it; present stays false when the document has no section
// for the zone, and commitPlan shows only present zones in the models.
struct ZonePlan {
    bool present = false;
    int effect = 0;
    int speed = 0;
    int brightness = 0;
    QString colour;
};

} // namespace

// Everything planProfile derives, kept for commitPlan: profile is the whole next image, macros are
// sent before it, and keys, report, DPI, zones and macroNames go to the models only after the
// image is taken; failure is filled in by commitPlan alone.
struct FDeviceEdris::ApplyPlan {
    // One encoded macro record and the macro address it is written to.
    struct MacroWrite {
        quint8 address = 0;
        EdrisMacroStruct record;
    };

    QByteArray profile;
    QList<MacroWrite> macros;
    QList<KeyChange> keys;
    QStringList macroNames;
    int playCode = -1;          // of the last macro key, for the keys assigned later
    // -1 means the document has no report section, so the models keep the report rate they show.
    int report = -1;
    bool hasDpi = false;
    // Per stage in the document's order: the switch from the entry (false when absent) and the
    // value, with planDpi's replacements put in, as the models show them.
    QVector<bool> enable;
    QVector<int> values;
    ZonePlan zones[2];
    StepResult failure;
};

// Planning and committing both run under the one operation taken here; if it cannot be held the
// call returns ProfileFailed without filling result. On failure the result is the plan's refusal
// when planning failed, otherwise the failure commitPlan recorded in plan.failure.
int FDeviceEdris::getMouseConfig(QJsonObject document, StepResult* result)
{
    MouseOperation op(m_session);
    if (!op.isHeld())
        return ProfileFailed;
    ApplyPlan plan;
    StepResult outcome = planProfile(document, op.ui(), &plan);
    if (!outcome || !commitPlan(plan, op)) {
        ProfileSteps::handUp(outcome ? plan.failure : outcome, result);
        return ProfileFailed;
    }
    return ProfileApplied;
}

// Starts from a copy of the current profile, so a section the document lacks keeps its bytes. The
// first bad value returns a refusal before any I/O; the partly filled plan is then thrown away by
// the caller.
StepResult FDeviceEdris::planProfile(const QJsonObject& document, const MouseUiState& ui, ApplyPlan* plan)
{
    const auto refuse = [](StepSubject subject, const char* message) { return ProfileSteps::refused(subject, message); };
    QByteArray next = profile();

    // Report rate.
    if (document.contains(PD::kReport)) {
        // The report section's index must be an integer from 0 to kReportRates - 1; {"index": 2}
        // puts 2 into the report-rate byte.
        const QJsonValue index = document.value(PD::kReport).toObject().value(PD::kIndex);
        if (!PD::isInteger(index) || index.toInt() < 0 || index.toInt() >= kReportRates)
            return refuse(StepSubject::ReportRate, "[Error] getMouseConfig report");
        plan->report = index.toInt();
        next[kReportRateByte] = char(plan->report);
    }

    // DPI stages: stored as setDpiList stores them, the switched-on stages first; the models keep each stage
    // in its place, with its value also when it is switched off.
    if (document.contains(PD::kDpi)) {
        const QJsonArray stages = document.value(PD::kDpi).toObject().value(PD::kDpiValue).toArray();
        // The document may list fewer stages than the model has, but not more.
        if (stages.size() > m_model.stages)
            return refuse(StepSubject::DpiStages, "[Error] getMouseConfig setDpiList");
        for (const QJsonValue& v : stages) {
            const QJsonObject stage = v.toObject();
            const QJsonValue value = stage.value(PD::kCurrentValue);
            // Each value goes through validDpiValue, so the document is held to the same values
            // the setters take.
            if (!PD::isInteger(value) || !validDpiValue(value.toInt()))
                return refuse(StepSubject::DpiStages, "[Error] getMouseConfig setDpiList");
            plan->enable << stage.value(PD::kEnable).toBool();
            plan->values << value.toInt();
        }
        QVector<int> stored;
        QMap<int, int> defaults;
        // At least one stage must be switched on. planDpi gives the stored stage list and a map
        // from stage index to a value that replaces the document's value in the models.
        if (!plan->enable.contains(true) || !planDpi(plan->values, plan->enable, &stored, &defaults))
            return refuse(StepSubject::DpiStages, "[Error] getMouseConfig setDpiList");
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
            plan->values[it.key()] = it.value();
        // Writes the stored stage list into the next profile.
        storeDpi(next, stored);
        plan->hasDpi = true;
    }

    // The two light zones.
    const QString modelSections[2] = {PD::kLightModel, PD::kWheelLightModel};
    const QString lightSections[2] = {PD::kLight, PD::kWheelLight};
    // The two arrays above and plan->zones are indexed by the zone value.
    for (int zone = kMainZone; zone <= kWheelZone; ++zone) {
        // A zone without a model section keeps both its bytes and its shown state.
        if (!document.contains(modelSections[zone]))
            continue;
        ZonePlan& z = plan->zones[zone];
        // -1 is the fallback when the mode is missing, so the range check below refuses it.
        z.effect = PD::modeIndex(document, modelSections[zone], -1);
        PD::LightEntry light;
        int r = 0, g = 0, b = 0;
        // Only the first colour of the entry is used; speed must lie in 0..kSpeedMax and
        // brightness in 0..255.
        if (z.effect < 0 || z.effect >= kLightEffects || !PD::lightEntry(document, lightSections[zone], z.effect, &light)
            || light.colors.isEmpty() || !PD::colorFromText(light.colors.first(), &r, &g, &b)
            || light.speed < 0 || light.speed > kSpeedMax || light.brightness < 0 || light.brightness > 0xFF)
            return refuse(StepSubject::LightMode, "[Error] getMouseConfig setLightModel");
        z.present = true;
        z.speed = light.speed;
        z.brightness = light.brightness;
        // The models get the colour as '#' followed by the colour text.
        z.colour = QLatin1Char('#') + PD::colorText(r, g, b);
        const int block = zone == kMainZone ? kMainLightByte : kWheelLightByte;
        // The document's effect index is turned into the mouse's effect code through
        // kLightEffectCodes.
        next[zone == kMainZone ? kMainEffectByte : kWheelEffectByte] = char(kLightEffectCodes[z.effect]);
        if (z.effect == kEffectNoColourBlend)
            next[block + kLightClearEffect2Offset] = 0;
        if (z.effect == kEffectMarked)
            next[block + kLightEffect4Offset] = char(kEffect4Mark);
        // Speed is stored inverted, as kSpeedBase minus the speed, so a higher speed gives a
        // smaller byte.
        next[block + kLightSpeedOffset] = char(kSpeedBase - z.speed);
        next[zone == kMainZone ? kMainBrightnessByte : kWheelBrightnessByte] = char(z.brightness);
        // Red, green and blue sit in three consecutive bytes starting at kLightRedOffset.
        next[block + kLightRedOffset] = char(r);
        next[block + kLightRedOffset + 1] = char(g);
        next[block + kLightRedOffset + 2] = char(b);
        next[block + kLightClearOffset] = 0;
        next[block + kLightClearEffect2Offset] = 0;
    }

    // Buttons.
    if (document.contains(PD::kKey)) {
        QVector<PD::KeyEntry> entries;
        QString error;
        // keyEntries parses the whole key array at once, and its error text is only logged.
        if (!PD::keyEntries(document, &entries, &error)) {
            qDebug() << error;
            return refuse(StepSubject::KeyFunction, "[Error] setFunction");
        }
        // Read by index n below to get value2, so the entries are taken to follow the raw array's
        // order.
        const QJsonArray raw = document.value(PD::kKey).toArray();
        int playCode;
        {
            // Takes a snapshot of the play code under the state lock; it changes only as macro
            // keys are planned.
            QMutexLocker lock(&m_stateLock);
            playCode = m_playCode;
        }
        for (int n = 0; n < entries.size(); ++n) {
            const PD::KeyEntry& entry = entries.at(n);
            const int key = entry.key;
            const int function = entry.funcIndex;
            KeyChange change;
            // Such an entry leaves the key's bytes and its shown state as they are, and adds no
            // key change.
            if (PD::keepsDeviceMacro(entry)) {
                qDebug() << "[Info] getMouseConfig: key" << key << "keeps its macro: the profile holds none";
                continue;
            }
            if (function == KFuncMacro) {
                PD::Macro macro;
                ApplyPlan::MacroWrite write;
                // place is the image offset of the key's four-byte code and address is its macro
                // slot; if either is missing the key cannot carry a macro.
                const int place = placeOf(key);
                write.address = getButtonMacroAddress(key);
                if (place == kNoPlace || write.address == 0)
                    return refuse(StepSubject::MacroKeys, "[Error] getMouseConfig checkMacroId");
                // A macro that fails to decode or to encode (for example one too long for a
                // record) is refused.
                if (!PD::macroFromValue(entry.value1, &macro, &error)
                    || !EdrisMacro::encode(macro.events, macro.ignoreTime, macro.times, &write.record))
                    return refuse(StepSubject::Macro, "[Error] getMouseConfig setMacro");
                // Later macro keys overwrite this value, so the play code of the last one planned
                // is what commitPlan stores.
                playCode = playModeCode(macro.playType);
                KKeyCode code;
                if (!keyFunctionToCode(KFuncMacro, &code, quint8(playCode), write.address))
                    return refuse(StepSubject::KeyFunction, "[Error] getMouseConfig setKeyFuntion");
                const std::array<quint8, 4> bytes = code.bytes();
                // The same four bytes go into the image and into the key change.
                for (int i = 0; i < 4; ++i)
                    next[place + i] = char(bytes[i]);
                change.key = key;
                change.type = KFuncMacro;
                change.setType = true;
                std::copy(bytes.begin(), bytes.end(), change.code);
                plan->macros << write;
                plan->macroNames << macro.name;
                plan->playCode = playCode;
            } else if (function == KFuncMouseLeft && entry.value1.isObject() && !entry.value1.toObject().isEmpty()) {
                // Press macros: the left button plays up to three macros from the slots 1000 on.
                const QJsonObject value = entry.value1.toObject();
                // Only key 0 (the left button) can carry press macros, and only when it has a
                // place in the image.
                if (key != 0 || placeOf(0) == kNoPlace)
                    return refuse(StepSubject::KeyFunction, "[Error] setMacroFunction setKeyFunction");
                int count = 0;
                // Missing entries are skipped and the slots are packed: if only entries 1 and 3
                // exist, they go to kFirstPressMacroSlot and kFirstPressMacroSlot + 1, and count
                // is 2.
                for (int i = 1; i <= kProfilePressMacros; ++i) {
                    const QJsonValue macroValue = value.value(QStringLiteral("%1%2").arg(PD::kMultiMacroPrefix).arg(i));
                    if (macroValue.isUndefined())
                        continue;
                    PD::Macro macro;
                    ApplyPlan::MacroWrite write;
                    write.address = getButtonMacroAddress(kFirstPressMacroSlot + count);
                    if (!PD::macroFromValue(macroValue, &macro, &error)
                        || !EdrisMacro::encode(macro.events, macro.ignoreTime, macro.times, &write.record))
                        return refuse(StepSubject::Macro, "[Error] getMouseConfig setMultiMacroFunction setMacro");
                    plan->macros << write;
                    playCode = playModeCode(macro.playType);
                    plan->playCode = playCode;
                    ++count;
                }
                const int place = placeOf(0);
                // Clears the press-macro flag, stores how many macros were found, and puts the
                // fixed press-macro code at key 0's place.
                next[kPressMacroFlagByte] = 0;
                next[kPressMacroCountByte] = char(count);
                for (int i = 0; i < 4; ++i)
                    next[place + i] = char(kPressMacroCode[i]);
                change.key = key;
                change.type = KFuncMacro;
                change.setType = true;
                std::copy(kPressMacroCode, kPressMacroCode + 4, change.code);
                // The name is optional; an empty one adds nothing to macroNames.
                const QString name = value.value(PD::kMacroName).toString();
                if (!name.isEmpty())
                    plan->macroNames << name;
            } else if (function == KFuncKeyCombination || isModifierFunction(function)) {
                // The mask and usage: "value1" and "value2", or the text of a modifier key's value. A modifier
                // function (Ctrl+A saved as Ctrl) carries its combination the same way.
                int mask = 0, usage = 0;
                const QJsonObject object = raw.at(n).toObject();
                // The text form is parsed as a combination. The integer form takes value1 as the
                // mask and value2 as the usage; a missing value2 reads as 0.
                if (entry.value1.isString()) {
                    if (!PD::compositeFromValue(entry.value1, &mask, &usage))
                        return refuse(StepSubject::KeyCombination, "[Error] getMouseConfig setCompositeKey");
                } else if (PD::isInteger(entry.value1) && (object.value(PD::kValue2).isUndefined()
                                                          || PD::isInteger(object.value(PD::kValue2)))) {
                    mask = entry.value1.toInt();
                    usage = object.value(PD::kValue2).toInt();
                } else {
                    return refuse(StepSubject::KeyCombination, "[Error] getMouseConfig setCompositeKey");
                }
                qDebug() << "[Info] setCompositeKey" << "KKeyFunction:" << function << "key:" << key;
                // planCompositeKey writes the key code into next and fills change, using the key
                // layout from the UI state.
                if (!planCompositeKey(next, ui.keys, key, function, mask, usage, &change))
                    return refuse(StepSubject::KeyCombination, "[Error] getMouseConfig setCompositeKey");
            } else if (function == KFuncKeyboardKey) {
                // A keyboard key: its usage is the entry's value, as the save writes it (no modifier).
                if (!PD::isInteger(entry.value1)
                    || !planCompositeKey(next, ui.keys, key, function, 0, entry.value1.toInt(), &change))
                    return refuse(StepSubject::KeyboardKey, "[Error] setKeyboardKey error");
            } else {
                qDebug() << "[Info] setFunction " << "KKeyFunction:" << function << "key:" << key;
                // Any other function carries an optional integer mask in value1 (0 otherwise) and
                // no usage.
                const int mask = PD::isInteger(entry.value1) ? entry.value1.toInt() : 0;
                if (!planCompositeKey(next, ui.keys, key, function, mask, 0, &change))
                    return refuse(StepSubject::KeyFunction, "[Error] setFunction");
            }
            // Every entry that is not skipped adds exactly one key change.
            plan->keys << change;
        }
    }

    // The final write also shows the first picture.
    for (const PictureCodeRow& row : kPictureCodes) {
        if (row.index == kProfilePictureIndex)
            next[kPictureCodeByte] = char(row.code);
    }
    plan->profile = next;
    return StepResult::ok();
}

// Writes in a fixed order: each macro record, then the stored play code, then the whole image; the
// first failed write stops there and records the failure. The models hear of the change only after
// the image is accepted.
bool FDeviceEdris::commitPlan(ApplyPlan& plan, MouseOperation& op)
{
    auto fail = [&plan](StepSubject subject, const char* message) {
        plan.failure = ProfileSteps::failed(subject, message);
        return false;
    };
    for (const ApplyPlan::MacroWrite& write : plan.macros) {
        if (!SetMacroStruct(write.record, write.address))
            return fail(StepSubject::Macro, "[Error] getMouseConfig setMacro");
    }
    // Stays at -1 when no macro was planned, and m_playCode is then left alone. It is stored once
    // every macro record is written, ahead of the image write.
    if (plan.playCode >= 0) {
        QMutexLocker lock(&m_stateLock);
        m_playCode = plan.playCode;
    }
    if (!commitProfile(plan.profile))
        return fail(StepSubject::Configuration, "[Error] getMouseConfig setCurrentPicIndex");

    // Queues the key items task, then the model change, with the operation.
    op.onSuccess(MouseSession::keyItemsTask(plan.keys));
    MouseModelChange shown;
    // Only the sections the document had appear in the model change.
    if (plan.report >= 0)
        shown.showReport(plan.report);
    if (plan.hasDpi)
        shown.showDpiList(plan.enable, plan.values);
    for (int zone : {kMainZone, kWheelZone}) {
        const ZonePlan& planned = plan.zones[zone];
        if (planned.present)
            shown.zones << MouseModelChange::Zone::full(zone == kMainZone ? 0 : 1, planned.effect, planned.speed,
                                                        planned.brightness, planned.colour);
    }
    shown.macroNames = plan.macroNames;
    shown.oledMode = kProfilePictureIndex;
    op.onSuccess(shown);
    return op.finish(true);
}
