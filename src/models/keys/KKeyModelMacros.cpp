// Assigning macro files to keys: one file makes the key play it, two or three play as press macros with the
// left-button function.

#include "models/keys/KKeyModel.h"

#include "common/AnalyticsEvents.h"
#include "common/AppServices.h"
#include "hid/KBaseDevice.h"
#include "models/keys/KKeyModelItem.h"
#include "models/keys/KeyAssignmentRules.h"
#include "profiles/JsonFileReader.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The time startLoading is given for a macro write; each completion handler and each refusal below
// still ends the indicator with stopLoading.
constexpr int kLoadingMs = 2000;
// Key number of the left button; setKeyMacro clears its press macros before putting a single macro
// on it.
constexpr int kLeftButton = 0;
// setMacroFunc refuses a longer list before the busy indicator starts or any file is read.
constexpr int kMaxPressMacros = 3;
// Press macros are written under consecutive ids from here (one higher on the sniper family).
constexpr int kPressMacroBaseId = 1000;

// The tip for an unreadable file, for events the device's filter refuses, and for a press-macro
// write that finds no file or no device.
QString emptyMacroTip()
{
    return KKeyModel::tr("Setting failed. The selected macro includes empty macro");
}

} // namespace

// out is assigned only on success, so a caller's object is untouched when the file cannot be read
// or its top level is an array or a scalar.
bool KKeyModel::initJsonObj(const QString& path, QJsonObject& out)
{
    QJsonDocument document;
    if (!readJsonDocument(path, &document))
        return false;
    if (!document.isObject()) {
        qDebug() << "open error" << path << "holds no JSON object";
        return false;
    }
    out = document.object();
    return true;
}

// *out is written only after every check passes, so a rejected file leaves the caller's MacroFile
// as it was. One event that is not an object rejects the whole file; it is not skipped.
bool KKeyModel::readMacroFile(const QString& path, MacroFile* out)
{
    QJsonObject object;
    if (!initJsonObj(path, object))
        return false;
    const QJsonValue list = object.value(QStringLiteral("list"));
    if (!list.isArray() || list.toArray().isEmpty()) {
        qDebug() << "[Error] macro file without events" << path;
        return false;
    }
    MacroFile macro;
    for (const QJsonValue& value : list.toArray()) {
        if (!value.isObject()) {
            qDebug() << "[Error] macro file with a malformed event" << path;
            return false;
        }
        macro.events << KMacroItem::fromJson(value.toObject());
    }
    // "playType" is stored as the text "1".."3"; a number is taken as well.
    const QJsonValue playType = object.value(QStringLiteral("playType"));
    // Example: "2" and 2 both give 2; a missing or non-numeric value gives 0 here and is then
    // checked like any other number.
    const int play = playType.isDouble() ? playType.toInt() : playType.toString().toInt();
    if (!isValidMacroPlayType(play)) {
        qDebug() << "[Error] macro file with an unknown play type" << path;
        return false;
    }
    macro.playType = MacroPlayType(play);
    macro.ignoreTime = object.value(QStringLiteral("ignoreTime")).toBool();
    // A missing "times" reads as 0.0 before clampMacroTimes; the result is kept as a QVariant and
    // handed unchanged to setMacro.
    macro.times = clampMacroTimes(object.value(QStringLiteral("times")).toDouble());
    *out = macro;
    return true;
}

// Used only before anything is queued, so no device write has happened. It ends the busy indicator
// itself, because no completion handler will run.
void KKeyModel::macroRefused(const QString& tip)
{
    AppServices::instance()->showTips(AppServices::TipFail, tip);
    qDebug() << "initMacroJson error";
    AppServices::instance()->stopLoading();
}

// Each file is read and checked on this thread before anything is queued. definedMacroIndex goes
// back to 0 on every call, even one that is refused; only onPressMacroResult sets it again. An
// empty list returns without a tip or the busy indicator.
void KKeyModel::setMacroFunc(int key, QVector<QString> filePath)
{
    definedMacroIndex = 0;
    const int pid = currentPid();
    if (filePath.isEmpty()) {
        qDebug() << "filePath is empty";
        return;
    }
    if (filePath.size() > kMaxPressMacros) {
        // More files than a key takes: nothing is written, and the user is told so.
        qDebug() << "[Error] setMacroFunc: more than three macros" << filePath.size();
        AppServices::instance()->showTips(AppServices::TipFail, tr("At most three macros can be set on one key"));
        return;
    }
    // Started only after the count checks, so the returns above need no stopLoading; every return
    // below ends through macroRefused, deviceGone or a queued handler.
    AppServices::instance()->startLoading(kLoadingMs);

    // Every file is read and checked here, before anything is queued; the worker gets what was read.
    QVector<MacroFile> macros;
    for (const QString& path : filePath) {
        MacroFile macro;
        if (!readMacroFile(path, &macro)) {
            macroRefused(emptyMacroTip());
            return;
        }
        macros << macro;
    }
    // This rebinds when the current device is another one by now; the context below is then taken
    // from the device that is current.
    if (!bindCurrentDevice()) {
        deviceGone();
        return;
    }
    MacroContext ctx;
    // The QPointer is read into a raw pointer here, on the GUI thread, so the worker never touches
    // the model's members.
    ctx.device = boundDevice;
    ctx.pid = pid;
    ctx.maxMacroLength = maxMacroLength();

    if (macros.size() == 1) {
        const MacroFile macro = macros.first();
        // On the sniper family, keys 5 and 6 cannot take a macro that plays while pressed; this is
        // refused here, with no device traffic.
        if (KeyAssignmentRules::isSniperMousePid(pid) && (key == 5 || key == 6)
            && macro.playType == MacroPlayWhilePressed) {
            macroRefused(tr("This key cannot set a macro in play when pressed"));
            return;
        }
        const QString path = filePath.first();
        const KKeyModelItem* item = itemOfKey(key);
        // Taken now, before the write, so onMacroResult knows whether the key already held a macro
        // slot when its function write failed.
        const bool wasMacro = item && item->getType() == KFuncMacro;
        queue<int>([ctx, key, macro] { return setKeyMacro(ctx, key, macro); },
                   [this, key, path, macro, wasMacro](int code) { onMacroResult(key, path, macro, wasMacro, code); });
        return;
    }
    // Two or three files: the worker packs its outcome as {code, written}, which
    // onPressMacroResult unpacks.
    queue<QVector<int>>(
        [ctx, key, macros] {
            int written = 0;
            const int code = setMacroFunction(ctx, key, macros, &written);
            return QVector<int>{code, written};
        },
        [this, key](QVector<int> result) { onPressMacroResult(key, result); });
}

// The steps run in a fixed order: left-key check, clearing press macros (left button only), event
// filter, length, slot, macro write, key function, then a report-rate refresh on basic mice. Each
// step returns its own code at the first failure.
int KKeyModel::setKeyMacro(const MacroContext& ctx, const int& key, const MacroFile& macro)
{
    KBaseDevice* device = ctx.device;
    if (!device)
        return MacroNoFile;
    int macroId = 0;
    if (!device->checkLeftKey(key)) {
        qDebug() << "[Error] checkLeftKey";
        return MacroLeftKey;
    }
    if (key == kLeftButton && !device->setDefinedPressMacro(0)) {
        qDebug() << "[Error] setDefinedPressMacro";
        return MacroPressMacroFailed;
    }
    // The macro is checked before a slot is asked for: the device keeps the slot it gives the key, and a macro
    // refused after that left it taken, until every slot was and no key could take a macro.
    QVector<KMacroItem> events = macro.events;
    int count = 0;
    // events is a copy because macroFilter takes it by non-const reference; the length check and
    // setMacro both use the filtered list.
    if (!device->macroFilter(events, &count)) {
        qDebug() << "[Error] macroFilter";
        return MacroEmpty;
    }
    // Example: with maxMacroLength 64, 65 filtered events give MacroTooLong; with 0 the check is
    // skipped.
    if (ctx.maxMacroLength > 0 && events.size() > ctx.maxMacroLength) {
        qDebug() << "[Error] macroList too length";
        return MacroTooLong;
    }
    if (!device->checkMacroId(key, &macroId)) {
        qDebug() << "[Error] checkMacroId";
        return MacroNoSlot;
    }
    // On the basic mouse family only slots 1 to 4 are used; any other id the device gives answers
    // MacroNoSlot, without a log line.
    if (KeyAssignmentRules::isBasicMousePid(ctx.pid) && (macroId < 1 || macroId > 4))
        return MacroNoSlot;
    // Devices answer 0 or a negative code for a failed write, their own for a macro their record cannot hold.
    const int written = device->setMacro(macro.ignoreTime, macro.playType, events, macro.times, macroId);
    // Compared before the <= 0 test, so the device's own too-long code is reported as too long
    // whatever its sign.
    if (written == KBaseDevice::kMacroTooLong) {
        qDebug() << "[Error] setMacro: the macro does not fit the device's record";
        return MacroTooLong;
    }
    if (written <= 0) {
        qDebug() << "[Error] setMacro";
        return MacroWriteFailed;
    }
    qDebug() << "[Info] setMacro";
    // If this fails, the macro already sits in the slot; onMacroResult uses wasMacro to decide
    // what the key now plays.
    if (!device->setKeyFunction(KKey(key), KKeyFunction(KFuncMacro), QVariant(macroId), QVariant(), QVariant())) {
        qDebug() << "[Error] setKeyFuntion ---> setKeyMacro";
        return MacroKeyFuncFailed;
    }
    qDebug() << "[Info] setKeyFuntion ---> setKeyMacro";
    // The report rate is read and written back unchanged; a negative read counts as a failure just
    // like a failed write.
    if (KeyAssignmentRules::isBasicMousePid(ctx.pid)) {
        const int rate = device->getReportRate();
        if (rate < 0 || !device->setReportRate(rate))
            return MacroReportRateFailed;
    }
    return MacroSet;
}

// done stores count on every return, so the caller learns how many press macros were written even
// after a failure; written may be null.
int KKeyModel::setMacroFunction(const MacroContext& ctx, const int& key, const QVector<MacroFile>& macros,
                                int* written)
{
    int count = 0;
    auto done = [&](int code) {
        if (written)
            *written = count;
        return code;
    };
    KBaseDevice* device = ctx.device;
    if (macros.isEmpty() || !device)
        return done(PressMacroNoFile);
    if (!device->checkLeftKey(key)) {
        qDebug() << "[Error] setMacroFunction checkLeftKey";
        return done(PressMacroLeftKey);
    }
    // The key gets the left-button function before any macro is written; press macros play with
    // it.
    if (!device->setKeyFunction(KKey(key), KKeyFunction(KFuncMouseLeft), QVariant(), QVariant(), QVariant())) {
        qDebug() << "[Error] setMacroFunction setKeyFunction";
        return done(PressMacroKeyFuncFailed);
    }
    // The sniper family numbers its press macros from one higher and is told the count after each one.
    const bool sniper = KeyAssignmentRules::isSniperMousePid(ctx.pid);
    // Example: with three files, ids are 1000, 1001, 1002, or 1001, 1002, 1003 on the sniper
    // family.
    const int base = kPressMacroBaseId + (sniper ? 1 : 0);
    for (const MacroFile& macro : macros) {
        // The loop stops at the first macro that fails; the ones before it stay on the device, and
        // count says how many.
        const int one = setMultiMacroFunction(device, macro, base + count);
        if (one != PressMacroSet)
            return done(one);
        ++count;
        // The sniper family is told 1, then 2, then 3 as each macro lands; other devices are told
        // once, after the loop, so a failure mid-way leaves their old count.
        if (sniper && !device->setDefinedPressMacro(count)) {
            qDebug() << "[Error] setMacroFunction setDefinedPressMacro";
            return done(PressMacroCountFailed);
        }
    }
    if (!sniper && !device->setDefinedPressMacro(count)) {
        qDebug() << "[Error] setMacroFunction setDefinedPressMacro";
        return done(PressMacroCountFailed);
    }
    return done(PressMacroSet);
}

int KKeyModel::setMultiMacroFunction(KBaseDevice* device, const MacroFile& macro, const int& macroId)
{
    if (!device)
        return PressMacroWriteFailed;
    QVector<KMacroItem> events = macro.events;
    int count = 0;
    if (!device->macroFilter(events, &count)) {
        qDebug() << "[Error] macroFilter";
        return PressMacroEmpty;
    }
    // Any answer of 0 or below counts as a failed write.
    if (device->setMacro(macro.ignoreTime, macro.playType, events, macro.times, macroId) <= 0) {
        qDebug() << "[Error] setMultiMacroFunction setMacro";
        return PressMacroWriteFailed;
    }
    return PressMacroSet;
}

// Runs on the GUI thread and maps each code to a tip or a warning. Only MacroSet,
// MacroReportRateFailed, and MacroKeyFuncFailed on a key that was a macro change keyMacroMap, the
// item and the profile.
void KKeyModel::onMacroResult(int key, const QString& path, const MacroFile& macro, bool wasMacro, int code)
{
    AppServices* services = AppServices::instance();
    const QString category = AnalyticsEvents::kDeviceMacro;
    const QString fail = AnalyticsEvents::kFail;
    // The key plays the new macro: what the user sees and the profile follow the device.
    auto recordMacro = [&] {
        keyMacroMap.insert(key, path);
        if (KKeyModelItem* item = itemOfKey(key))
            item->setType(KFuncMacro, true, QString());
        saveKeySection(key);
    };
    switch (code) {
    case MacroSet:
        services->sendEvent(category, AnalyticsEvents::keyAction(key),
                            AnalyticsEvents::macroLabel(int(macro.playType), macro.ignoreTime ? 1 : 0));
        recordMacro();
        break;
    // MacroNoFile also comes back when the context held no device.
    case MacroNoFile:
    case MacroEmpty:
        services->showTips(AppServices::TipFail, emptyMacroTip());
        break;
    case MacroLeftKey:
        services->showTips(AppServices::TipFail, leftKeyTip());
        break;
    case MacroNoSlot:
        services->showTips(AppServices::TipFail,
                           tr("The macro setting has reached the upper limit. Please delete it before setting"));
        break;
    case MacroWriteFailed:
        services->sendEvent(category, AnalyticsEvents::kSetMacro, fail);
        services->startWarning(AppServices::WarningOperationFailed);
        break;
    case MacroKeyFuncFailed:
        // A key that played a macro keeps its slot, whose record now holds the new macro: it plays that.
        if (wasMacro)
            recordMacro();
        services->sendEvent(category, AnalyticsEvents::kSetKeyFunc, fail);
        services->startWarning(AppServices::WarningOperationFailed);
        break;
    case MacroReportRateFailed:
        // The key already plays the macro; only the refresh after it failed. Record what the device holds
        // and report the failure.
        recordMacro();
        services->sendEvent(category, AnalyticsEvents::kSetReportRate, fail);
        services->startWarning(AppServices::WarningOperationFailed);
        break;
    case MacroTooLong:
        services->showTips(AppServices::TipFail, tr("The length of the macro you set exceeds the maximum"));
        break;
    case MacroPressMacroFailed:
        services->sendEvent(category, AnalyticsEvents::kSetDefinedPressMacro, fail);
        services->startWarning(AppServices::WarningOperationFailed);
        break;
    // An unknown code only ends the busy indicator.
    default:
        break;
    }
    services->stopLoading();
}

// result.value supplies defaults, so a short vector reads as PressMacroNoFile with 0 written.
// definedMacroIndex takes the written count on every outcome, failures included.
void KKeyModel::onPressMacroResult(int key, const QVector<int>& result)
{
    AppServices* services = AppServices::instance();
    const int code = result.value(0, PressMacroNoFile);
    definedMacroIndex = result.value(1, 0);
    const QString category = AnalyticsEvents::kDeviceMultiMacro;
    const QString fail = AnalyticsEvents::kFail;
    switch (code) {
    // Only success updates the item and saves the key's section; keyMacroMap is left as it was.
    case PressMacroSet:
        services->sendEvent(category, AnalyticsEvents::kSetMulti,
                            AnalyticsEvents::definedMacroLabel(definedMacroIndex));
        if (KKeyModelItem* item = itemOfKey(key))
            item->setType(KFuncMacro, true, QString());
        saveKeySection(key);
        break;
    case PressMacroNoFile:
        services->showTips(AppServices::TipFail, emptyMacroTip());
        break;
    case PressMacroLeftKey:
        services->showTips(AppServices::TipFail, leftKeyTip());
        break;
    case PressMacroKeyFuncFailed:
        services->sendEvent(category, AnalyticsEvents::kSetKeyFunc, fail);
        services->startWarning(AppServices::WarningOperationFailed);
        break;
    case PressMacroEmpty:
        services->showTips(AppServices::TipFail, emptyMacroTip());
        // A refused macro shows the tip and then also sends the failure event and the warning
        // below.
        [[fallthrough]];
    case PressMacroWriteFailed:
        services->sendEvent(category, AnalyticsEvents::kSetMulti, fail);
        services->startWarning(AppServices::WarningOperationFailed);
        break;
    case PressMacroCountFailed:
        services->sendEvent(category, AnalyticsEvents::kSetDefined, fail);
        services->startWarning(AppServices::WarningOperationFailed);
        break;
    default:
        break;
    }
    // Every outcome closes the busy indicator.
    services->stopLoading();
}
