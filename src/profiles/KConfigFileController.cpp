#include "profiles/KConfigFileController.h"

#include "common/AnalyticsEvents.h"
#include "common/AppServices.h"
#include "common/DeviceIds.h"
#include "common/ProgramFolders.h"
#include "common/StepResult.h"
#include "hid/HDeviceManager.h"
#include "hid/KBaseDevice.h"
#include "hid/KDeviceController.h"
#include "hid/khid/KUSBDevice.h"
#include "models/device/FOledModel.h"
#include "models/device/KDpiModel.h"
#include "models/device/KImageModel.h"
#include "models/device/KLightModel.h"
#include "models/device/KLightModelItem.h"
#include "models/keys/HMacroName.h"
#include "models/keys/HMacroType.h"
#include "common/keys/KKey.h"
#include "models/keys/KKeyModel.h"
#include "profiles/FileHelpers.h"
#include "profiles/HConfigView.h"
#include "profiles/JsonFileReader.h"
#include "profiles/ProfileDocument.h"
#include "profiles/ProfileFieldApply.h"
#include "profiles/ProfileFileOperations.h"
#include "profiles/ProfileMigration.h"
#include "profiles/ProfileNames.h"
#include "profiles/ProfileRoutineQueue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

#include <utility>

namespace {

// The reason of the transfer that failed last, in the user's words (taken, so it is not shown again); empty when
// none said why.
QString lastTransferFailure()
{
    const KHID::HidStatus status = KHID::KUSBDevice::takeLastFailure().status;
    return status.ok() ? QString() : KHID::KUSBDevice::failureText(status);
}

// Why the last profile write of this thread failed: the file and the system's reason, or why the profile it
// would have changed cannot be read. Set by writeDocument and initJsonObj, taken by whoever reports the failure
// (a routine runs on a pool thread and hands it to its completion).
thread_local QString t_writeFailure;

using ProfileDocument::kCreateAt;
using ProfileDocument::kFwVersion;
using ProfileDocument::kUpdateAt;
using ProfileDocument::replaceMember;
using ProfileDocument::stamp;

// The file's creation time where the file system keeps one, else its last change.
QDateTime creationTime(const QFileInfo& file)
{
    const QDateTime birth = file.birthTime();
    return birth.isValid() ? birth : file.lastModified();
}

} // namespace

KConfigFileController::KConfigFileController(QObject* parent)
    : QObject(parent)
    , m_routines(&KConfigFileController::currentDevice, &KConfigFileController::takeWriteFailure)
{
}

KConfigFileController::~KConfigFileController() = default;

// --- file operations -----------------------------------------------------------------------------------

bool KConfigFileController::createConfig(QString basePath, QString name)
{
    return ProfileFileOperations::createConfig(basePath, name);
}

bool KConfigFileController::createMacro(QString basePath, QString name)
{
    return ProfileFileOperations::createMacro(basePath, name);
}

bool KConfigFileController::deleteConfigFile(QString path)
{
    return ProfileFileOperations::deleteConfigFile(path, currentProfilePath());
}

bool KConfigFileController::deleteMacroFile(QString path)
{
    return ProfileFileOperations::deleteMacroFile(path);
}

bool KConfigFileController::renameFile(QString fullName, QString newName)
{
    return ProfileFileOperations::renameFile(fullName, newName);
}

bool KConfigFileController::createFolder(QString basePath, QString name)
{
    return ProfileFileOperations::createFolder(basePath, name);
}

bool KConfigFileController::deleteMacroFolder(QString path)
{
    return ProfileFileOperations::deleteMacroFolder(path);
}

bool KConfigFileController::isConfigFile(QString path)
{
    return QFileInfo::exists(path);
}

bool KConfigFileController::isValidName(const QString& name)
{
    return ProfileFileOperations::isValidName(name);
}

// --- the current device's profiles ----------------------------------------------------------------------

QString KConfigFileController::profileFolder() const
{
    const QString name = deviceName();
    if (!isValidName(name))
        return QString();
    return ProgramFolders::profileRoot() + QLatin1Char('/') + name;
}

QString KConfigFileController::currentProfilePath() const
{
    const QString folder = profileFolder();
    const QString file = AppServices::instance()->getConfigPath();
    if (folder.isEmpty() || !isBareName(file))
        return QString();
    return folder + QLatin1Char('/') + file;
}

void KConfigFileController::saveCurrentProfileSection(int section, int key)
{
    const QString path = currentProfilePath();
    if (path.isEmpty()) {
        qDebug() << "[Error] no current profile: the change is not saved" << section << key;
        return;
    }
    // Made under its own name, so that the save lands where the profile is looked for.
    if (!isConfigFile(path) && !createConfig(profileFolder(), QFileInfo(path).completeBaseName()))
        return;
    saveMouseData(path, section, key);
}

KBaseDevice* KConfigFileController::currentDevice()
{
    return KDeviceController::instance()->currentDevice();
}

int KConfigFileController::currentPid()
{
    // The product id of the device the registry made current, as the watch reports it.
    return currentDevice() ? HDeviceManager::instance()->currentPid() : 0;
}

QString KConfigFileController::deviceName()
{
    KBaseDevice* device = currentDevice();
    if (!device || !device->getLayout())
        return QString();
    return device->getLayout()->value(QStringLiteral("deviceName")).toString();
}

QString KConfigFileController::deviceVersion()
{
    const KImageModel* image = AppServices::instance()->getImageModel();
    return image ? image->deviceVersion() : QString();
}

// --- device routines ------------------------------------------------------------------------------------

bool KConfigFileController::launch(std::function<bool(const TaskContext&)> work, std::function<void(bool)> done,
                                  Bound bound)
{
    AppServices::instance()->startLoading(kLoadingMs);
    // What the routine needs is taken when it starts, on the GUI thread: the routine itself never asks the
    // registry.
    return m_routines.launch(
        [work = std::move(work)]() -> std::function<bool()> {
            const TaskContext context = snapshot();
            return [work, context] { return work(context); };
        },
        std::move(done), bound);
}

KConfigFileController::TaskContext KConfigFileController::snapshot()
{
    TaskContext context;
    context.device = currentDevice();
    context.pid = currentPid();
    AppServices* app = AppServices::instance();
    if (const KKeyModel* keys = app->getKeyModel())
        context.keyMacroMap = keys->getKeyMacroMap();
    if (const HMacroName* names = app->getMacroName())
        context.multiMacro = names->getMultiMacro();
    if (const HMacroType* type = app->getMacroType())
        context.macroName = type->getMacroName();
    if (const KDpiModel* dpi = app->getDpiModel()) {
        context.dpiEnable = dpi->enable();
        context.dpiValues = dpi->values();
    }
    if (const KLightModel* lights = app->getLightModel(); lights && lights->logo()) {
        context.lightEffects = lights->logo()->index();
        context.lightSpeedState = lights->logo()->speedState();
        context.lightBrightnessState = lights->logo()->brightnessState();
        const KLightModelItem* logo = lights->logo();
        context.shortCutModel = logo->shortCutModel();
        context.operatingMode = logo->operatingMode();
        context.logoModel = logo->logoModel();
        context.lightDirection = logo->lightDirection();
        context.lightMonochromatic = logo->lightMonochromatic();
    }
    if (const KImageModel* image = app->getImageModel())
        context.leftKeyMacro = image->leftKeyMacro();
    context.hasCurrentDpi = KDpiModel::hasCurrentDpi();
    return context;
}

bool KConfigFileController::setDefaultConfig()
{
    AppServices* app = AppServices::instance();
    const QString factory = getDefaultPath(currentPid());
    if (factory.isEmpty()) {
        app->sendEvent(AnalyticsEvents::kDeviceReset, AnalyticsEvents::kGetDefaultPath, AnalyticsEvents::kFail);
        return false;
    }
    const auto output = std::make_shared<TaskOutput>();
    return launch([this, factory, output](const TaskContext& context) {
                      return getMouseConfig(factory, true, context, output.get());
                  },
                  [this, factory, output](bool ok) {
                      AppServices* app = AppServices::instance();
                      showAppliedDpiFlags(*output);
                      app->stopLoading();
                      if (!ok) {
                          app->sendEvent(AnalyticsEvents::kDeviceReset, AnalyticsEvents::kReset,
                                         AnalyticsEvents::kFail);
                          app->showTips(AppServices::TipFail,
                                        StepResult::tipText(tr("Failed to restore factory settings"),
                                                            output->failureReason));
                          app->startWarning(AppServices::WarningOperationFailed);
                          return;
                      }
                      getMouseType(factory);
                      // The screen shows its factory picture mode again.
                      if (FOledModel* oled = app->getOledModel())
                          oled->setOledMode(1);
                      app->showTips(AppServices::TipSuccess, tr("Factory settings restored successfully"));
                      // The device is at its factory settings now; so must the profile be, or the user is told.
                      const QString current = currentProfilePath();
                      takeWriteFailure();
                      if (current.isEmpty() || !resetMouseConfigFile(current)) {
                          qDebug() << "[Error] setDefaultConfig: the current profile was not reset" << current;
                          app->showTips(AppServices::TipFail,
                                        withFailure(tr("Failed to keep the current device configuration"),
                                                    takeWriteFailure()));
                      }
                  });
}

bool KConfigFileController::restoreProfile(QString path)
{
    AppServices* app = AppServices::instance();
    const QString folder = profileFolder();
    const QFileInfo file(path);
    // The current profile is the device's: both go back to the factory settings together.
    if (!folder.isEmpty() && file.absoluteFilePath() == QFileInfo(currentProfilePath()).absoluteFilePath())
        return setDefaultConfig();
    if (folder.isEmpty() || !isInsideFolder(path, folder) || file.absolutePath() != QFileInfo(folder).absoluteFilePath()
        || !file.fileName().endsWith(QLatin1String(".json"), Qt::CaseInsensitive) || file.isSymLink()) {
        qDebug() << "[Error] restoreProfile: no profile of the device's folder" << path;
        app->showTips(AppServices::TipFail, tr("Failed to restore factory settings"));
        return false;
    }
    // Another profile: the file alone, the device keeps the current one.
    takeWriteFailure();
    if (!resetMouseConfigFile(path)) {
        app->showTips(AppServices::TipFail, withFailure(tr("Failed to restore factory settings"), takeWriteFailure()));
        return false;
    }
    app->showTips(AppServices::TipSuccess,
                  tr("The configuration %1 was restored to its factory settings").arg(file.completeBaseName()));
    return true;
}

bool KConfigFileController::setDefaultFlash(QString path)
{
    Q_UNUSED(path)
    return launch([](const TaskContext& context) { return context.device && context.device->setDefaultFlash(); },
                  [](bool ok) {
                      if (!ok)
                          qDebug() << "[Error] setDefaultFlash error";
                      AppServices::instance()->stopLoading();
                  });
}

void KConfigFileController::readConfigData(QString path)
{
    applyToDevice(path, false);
}

void KConfigFileController::applyProfile(QString path)
{
    QString reason;
    if (!canUseProfile(path, &reason)) {
        // The current profile stays current, in the window and in the settings; the file is left alone.
        refuseProfile(path, reason);
        return;
    }
    applyToDevice(path, true);
}

void KConfigFileController::refuseProfile(const QString& path, const QString& reason)
{
    qWarning().noquote() << "[Error] the profile cannot be used:" << path << reason;
    AppServices::instance()->showTips(AppServices::TipFail,
                                      tr("The configuration %1 cannot be used: %2")
                                          .arg(QFileInfo(path).completeBaseName(), reason));
}

bool KConfigFileController::canUseProfile(const QString& path, QString* reason)
{
    return canUseProfileFor(path, currentPid(), reason);
}

bool KConfigFileController::canUseProfileFor(const QString& path, int pid, QString* reason)
{
    const QFileInfo file(path);
    if (!file.isFile()) {
        *reason = tr("the file is missing");
        return false;
    }
    QFile reading(path);
    if (!reading.open(QIODevice::ReadOnly)) {
        *reason = reading.errorString();
        return false;
    }
    if (file.size() == 0) {
        *reason = tr("the file is empty");
        return false;
    }
    if (file.size() > kMaxProfileBytes) {
        *reason = tr("the file is too large to be a configuration");
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reading.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        *reason = tr("the file is damaged (%1 at byte %2)").arg(error.errorString()).arg(error.offset);
        return false;
    }
    if (!document.isObject() || (document.object().contains(QStringLiteral("configVersion"))
                                 && !document.object().value(QStringLiteral("configVersion")).isDouble())) {
        *reason = tr("the file holds no configuration");
        return false;
    }
    // A profile of another model (its product id names one) would set what this device does not have.
    const QJsonValue madeFor = document.object().value(ProfileDocument::kPid);
    const DeviceIds::Model* made = madeFor.isDouble() ? DeviceIds::find(madeFor.toInt()) : nullptr;
    const DeviceIds::Model* current = DeviceIds::find(pid);
    if (made && current && qstrcmp(made->model, current->model) != 0) {
        *reason = tr("it was made for the %1").arg(QString::fromLatin1(made->typeName));
        return false;
    }
    return true;
}

void KConfigFileController::applyToDevice(const QString& path, bool makeCurrent)
{
    const auto output = std::make_shared<TaskOutput>();
    launch([this, path, output](const TaskContext& context) { return getMouseConfig(path, false, context, output.get()); },
           [this, path, output, makeCurrent](bool ok) {
               AppServices* app = AppServices::instance();
               showAppliedDpiFlags(*output);
               if (ok) {
                   // Only a profile the device took becomes current (and is remembered for the device).
                   if (makeCurrent) {
                       app->setMouseConfig(QFileInfo(path).fileName(), true);
                       emit profileApplied(path);
                   }
                   // The models show the profile as the routine applied it, parsed off the GUI thread.
                   showProfile(output->profile);
                   app->stopLoading();
                   app->showTips(AppServices::TipSuccess, tr("Successfully read the current configuration page"));
                   showKeptMacroKeys(*output);
                   return;
               }
               app->stopLoading();
               app->sendEvent(AnalyticsEvents::kDeviceReset, AnalyticsEvents::kReset, AnalyticsEvents::kFail);
               app->showTips(AppServices::TipFail,
                             StepResult::tipText(tr("Failed to read the current configuration page configuration"),
                                                 output->failureReason));
               app->startWarning(AppServices::WarningOperationFailed);
           });
}

void KConfigFileController::saveMouseData(QString path, bool isRestore)
{
    launch([this, path, isRestore](const TaskContext& context) { return saveMouseConfig(path, isRestore, context); },
           [this, path](bool ok) {
               AppServices* app = AppServices::instance();
               if (ok)
                   getMouseType(path);
               app->stopLoading();
               if (ok)
                   app->showTips(AppServices::TipSuccess, tr("Successfully reserved the current device configuration"));
               else
                   app->showTips(AppServices::TipFail,
                                 failureText(tr("Failed to keep the current device configuration")));
           });
}

void KConfigFileController::saveMouseData(QString path, int str, int key)
{
    launch([this, path, str, key](const TaskContext& context) { return saveMouseConfigItem(path, str, key, context); },
           [this](bool ok) {
               AppServices* app = AppServices::instance();
               app->stopLoading();
               if (ok)
                   app->showTips(AppServices::TipSuccess, tr("Successfully reserved the current device configuration"));
               else
                   app->showTips(AppServices::TipFail,
                                 failureText(tr("Failed to keep the current device configuration")));
               if (HMacroType* type = app->getMacroType())
                   type->clearMacroName();
               if (HMacroName* names = app->getMacroName())
                   names->clearMultiMacro();
           });
}

void KConfigFileController::contrastMouseData(QString path)
{
    launch([this, path](const TaskContext& context) { return contrastMouseConfig(path, context); },
           [](bool ok) {
               if (ok)
                   qDebug() << "contrastMouseConfig success";
               AppServices::instance()->stopLoading();
           });
}

void KConfigFileController::createMouseConfig(QString path)
{
    // Whether the routine ran at all: the executor refuses it once the device has gone.
    const auto ran = std::make_shared<bool>(false);
    // The profile is the device's open now: another device opened before the fill runs (the one left when this
    // one was unplugged) does not fill it with its own factory settings.
    const int pid = currentPid();
    launch(
        [this, path, ran, pid](const TaskContext&) {
            *ran = true;
            return fillFromFactory(path, pid);
        },
        [this, path, ran](bool ok) {
            if (!ok)
                qDebug() << "createMouseConfig error";
            AppServices::instance()->stopLoading();
            if (ok)
                return;
            // A profile the disk did not let fill holds no settings: it is taken away again, so that the list
            // shows none that cannot be applied, and the user is told, not left to find out.
            if (!m_routines.writeFailure().isEmpty()) {
                dropUnfilledProfile(path);
                ProfileFileOperations::tellNotCreated(path, m_routines.writeFailure());
                return;
            }
            // Nor one whose settings never came: the device went before the fill could run, or its factory
            // settings could not be read. A profile kept (the current one) is filled by the next save.
            const QString reason = *ran ? tr("the device's factory settings could not be read")
                                        : tr("the device was disconnected");
            if (dropUnfilledProfile(path))
                ProfileFileOperations::tellNotCreated(path, reason);
        },
        Bound::ToNone);
}

bool KConfigFileController::dropUnfilledProfile(const QString& path)
{
    // The device keeps the profile it is set to: the next save fills it.
    const QString current = currentProfilePath();
    if (!current.isEmpty() && QDir::cleanPath(QFileInfo(current).absoluteFilePath())
                                  == QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
        return false;
    // Only a document that still holds what a new file starts with: whatever else the file holds is the user's.
    QJsonDocument document;
    if (!readJsonDocument(path, &document) || !document.isObject())
        return false;
    const QStringList starter = {QStringLiteral("configVersion"), kCreateAt, kUpdateAt};
    for (const QString& member : document.object().keys()) {
        if (!starter.contains(member))
            return false;
    }
    const QFileInfo file(path);
    if (!QFile::remove(path)) {
        qWarning().noquote() << "[Error] an unfilled profile is left behind:" << path;
        return false;
    }
    const QString name = file.completeBaseName();
    const QString picture = file.absolutePath() + QLatin1Char('/') + name + ProfileNames::pictureSuffix();
    if (QFileInfo(picture).isFile() && !QFile::remove(picture))
        qDebug() << "[Error] dropUnfilledProfile: picture left behind:" << picture;
    qInfo().noquote() << "[Info] the profile" << path << "holds no settings and is removed again";
    if (HConfigView* list = AppServices::instance()->getConfigView()) {
        for (int row = list->getItemValue() - 1; row > 0; --row) {
            if (list->getItemText(row) == name)
                list->deleteItemAt(row);
        }
        emit list->getItemIndexAgain();
    }
    return true;
}

// --- routines ---------------------------------------------------------------------------------------------

bool KConfigFileController::getMouseConfig(const QString& path, bool isDefault, const TaskContext& context,
                                           TaskOutput* output)
{
    QJsonObject profile;
    if (!context.device || !initJsonObj(path, profile))
        return false;
    // Macro keys the profile holds no macro for keep what the device holds; the user is told which.
    if (output) {
        output->profile = profile;
        output->keptMacroKeys = ProfileDocument::keysKeepingDeviceMacro(profile);
    }
    // A device class that applies a whole profile itself answers applied or failed. Where its plan refused
    // the profile (nothing written), the user is told why beside the failure.
    StepResult result;
    const int handled = context.device->getMouseConfig(profile, &result);
    if (handled == KBaseDevice::ProfileApplied)
        return true;
    if (handled != KBaseDevice::ProfileNotHandled) {
        if (output && result == StepResult::Kind::Refused)
            output->failureReason = result.reason();
        else if (output)
            output->failureReason = lastTransferFailure();
        return false;
    }

    // Field by field, through the generic setters. The whole document is checked first: a profile that
    // cannot be applied changes nothing on the device.
    ProfileFieldApply::Inputs inputs;
    inputs.pid = context.pid;
    inputs.isDefault = isDefault;
    inputs.leftKeyMacro = context.leftKeyMacro;
    ProfileFieldApply apply;
    QString error;
    if (!ProfileFieldApply::plan(profile, inputs, &apply, &error)) {
        qDebug() << "[Error] getMouseConfig: the profile cannot be applied:" << error;
        // Nothing was written: the user is told why, as for a device that applies the whole profile itself.
        if (output)
            output->failureReason = error;
        return false;
    }
    if (output && apply.hasDpi()) {
        output->hasDpiEnable = true;
        output->dpiEnable = apply.dpiEnable();
    }
    if (!apply.commit(context.device)) {
        // Why the device stopped taking it (pulled out, no answer), as the transfer that failed said.
        if (output)
            output->failureReason = lastTransferFailure();
        return false;
    }
    return true;
}

KConfigFileController::ProfileApply KConfigFileController::profileApply(const QString& path, bool isDefault)
{
    const TaskContext context = snapshot();
    const auto output = std::make_shared<TaskOutput>();
    ProfileApply apply;
    apply.work = [this, path, isDefault, context, output] {
        return getMouseConfig(path, isDefault, context, output.get());
    };
    apply.shown = [output] { showAppliedDpiFlags(*output); };
    apply.reason = [output] { return output->failureReason; };
    return apply;
}

void KConfigFileController::showKeptMacroKeys(const TaskOutput& output)
{
    if (output.keptMacroKeys.isEmpty())
        return;
    QStringList names;
    for (int key : output.keptMacroKeys) {
        const QString name = ::getKeyStr(KKey(key));
        names << (name.isEmpty() ? QString::number(key) : tr(qPrintable(name)));
    }
    qInfo().noquote() << "[Info] the profile holds no macro for" << names.join(QStringLiteral(", "))
                      << "- the device keeps its own";
    AppServices::instance()->showTips(AppServices::TipSuccess,
                                      tr("The configuration holds no macro for %1: it keeps the one on the device")
                                          .arg(names.join(QStringLiteral(", "))));
}

void KConfigFileController::showAppliedDpiFlags(const TaskOutput& output)
{
    KDpiModel* dpi = AppServices::instance()->getDpiModel();
    if (output.hasDpiEnable && dpi)
        dpi->setEnable(output.dpiEnable);
}

bool KConfigFileController::createMouseConfigFile(QString path)
{
    return fillFromFactory(path, currentPid());
}

bool KConfigFileController::fillFromFactory(const QString& path, int pid)
{
    const QString factory = getDefaultPath(pid);
    if (factory.isEmpty())
        return false;
    QJsonObject profile;
    if (!initJsonObj(factory, profile))
        return false;
    const QFileInfo target(path);
    if (target.exists()) {
        replaceMember(profile, kCreateAt, stamp(creationTime(target)));
        replaceMember(profile, kUpdateAt, stamp(target.lastModified()));
    }
    return syncToFile(path, profile);
}

bool KConfigFileController::resetMouseConfigFile(QString path)
{
    const QString factory = getDefaultPath(currentPid());
    if (factory.isEmpty()) {
        AppServices::instance()->sendEvent(AnalyticsEvents::kDeviceReset, AnalyticsEvents::kGetDefaultPath,
                                           AnalyticsEvents::kFail);
        return false;
    }
    QJsonObject profile;
    if (!initJsonObj(factory, profile))
        return false;
    const QFileInfo target(path);
    if (target.exists())
        replaceMember(profile, kUpdateAt, stamp(target.lastModified()));

    profile.remove(kFwVersion);
    const int version = deviceVersion().toInt();
    if (version == -1)
        return false;
    profile.insert(kFwVersion, version);
    qDebug() << "set JsonObj:" << profile;
    return syncToFile(path, profile);
}
bool KConfigFileController::initJsonObj(QString path, QJsonObject& object)
{
    QJsonDocument document;
    if (!readJsonDocument(path, &document) || !document.isObject()) {
        // A profile that cannot be read is not written either: whoever reports the routine's failure says why.
        QString reason;
        if (!canUseProfileFor(path, 0, &reason))
            t_writeFailure =
                tr("The configuration %1 cannot be used: %2").arg(QFileInfo(path).completeBaseName(), reason);
        return false;
    }

    QJsonObject read = document.object();
    // A version that is no number would read as 0: a current document would be renumbered a second time.
    const QJsonValue version = read.value(QStringLiteral("configVersion"));
    if (!version.isUndefined() && !version.isDouble()) {
        qDebug() << "[Error] initJsonObj" << path << "configVersion is no number";
        return false;
    }
    if (!isCurrentConfigVersion(read) && !updateConfigVersion(path, read))
        return false;
    object = read;
    return true;
}

bool KConfigFileController::syncToFile(QString path, QJsonObject object)
{
    return writeDocument(path, object, false);
}

bool KConfigFileController::writeDocument(const QString& path, const QJsonObject& object, bool logOpen)
{
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    QString reason;
    const bool written = saveFileContents(path, bytes, &reason);
    if (logOpen)
        qDebug() << (written ? "[Success] initJsonObj" : "[Error] initJsonObj");
    if (!written) {
        // The file keeps what it held; the user learns which file and why.
        t_writeFailure = tr("%1 could not be written: %2")
                             .arg(QFileInfo(path).fileName(), reason);
        qWarning().noquote() << "syncToFile error" << path << reason;
        return false;
    }
    qDebug() << "syncToFile success";
    return true;
}

QString KConfigFileController::takeWriteFailure()
{
    return std::exchange(t_writeFailure, QString());
}

QString KConfigFileController::failureText(const QString& message) const
{
    return withFailure(message, m_routines.writeFailure());
}

QString KConfigFileController::withFailure(const QString& message, const QString& failure)
{
    return failure.isEmpty() ? message : message + QLatin1String(": ") + failure;
}

bool KConfigFileController::isCurrentConfigVersion(QJsonObject object)
{
    return ProfileMigration::isCurrent(object);
}

bool KConfigFileController::updateConfigVersion(QString path, QJsonObject& object)
{
    // A migration that fails leaves neither the caller's object nor the file changed.
    QJsonObject migrated = object;
    if (!ProfileMigration::migrate(&migrated))
        return false;
    if (!writeDocument(path, migrated, true))
        return false;
    object = migrated;
    return true;
}

bool KConfigFileController::transNewKey(const int& oldKey, int& newKey)
{
    return ProfileMigration::newKey(oldKey, &newKey);
}

bool KConfigFileController::transFunc(const int& oldFunc, int& newFunc)
{
    return ProfileMigration::newFunction(oldFunc, &newFunc);
}

void KConfigFileController::initTransMaps()
{
    // The tables are ProfileMigration's, made on first use.
}

QString KConfigFileController::getDefaultPath(int pid)
{
    return DeviceIds::factoryProfilePath(pid);
}

bool KConfigFileController::isKeyboardPid(int pid)
{
    const DeviceIds::Model* model = DeviceIds::find(pid);
    return model && model->family == DeviceIds::Family::Keyboard && model->link == DeviceIds::Link::Wired;
}

bool KConfigFileController::isSwappedModifierPid(int pid)
{
    return DeviceIds::has(pid, DeviceIds::Flag::SwappedModifiers);
}

bool KConfigFileController::isPackedValuePid(int pid)
{
    return DeviceIds::has(pid, DeviceIds::Flag::PackedValues);
}

bool KConfigFileController::isModifierFunction(int func)
{
    return ::isModifierFunction(func);
}
