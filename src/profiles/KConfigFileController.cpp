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
#include "profiles/ProfileNames.h"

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

struct TransPair {
    int from;
    int to;
};

// Keyboard profiles before layout version 2 numbered keys and functions differently.
constexpr TransPair kKeyTrans[] = {
    {14, 14},  {15, 15},  {16, 16},  {17, 17},  {18, 18},  {19, 19},  {20, 22},  {21, 23},  {22, 24},
    {23, 25},  {24, 26},  {25, 27},  {26, 30},  {27, 31},  {28, 32},  {29, 33},  {30, 34},  {31, 35},
    {32, 38},  {33, 39},  {34, 40},  {35, 41},  {36, 42},  {37, 46},  {38, 47},  {39, 48},  {40, 49},
    {41, 50},  {42, 54},  {43, 55},  {44, 56},  {45, 57},  {46, 58},  {47, 59},  {48, 62},  {49, 63},
    {50, 64},  {51, 65},  {52, 66},  {53, 70},  {54, 71},  {55, 72},  {56, 73},  {57, 74},  {58, 78},
    {59, 79},  {60, 80},  {61, 81},  {62, 82},  {63, 86},  {64, 87},  {65, 88},  {66, 89},  {67, 90},
    {68, 91},  {69, 94},  {70, 95},  {71, 96},  {72, 97},  {73, 98},  {74, 101}, {75, 102}, {76, 103},
    {77, 104}, {78, 105}, {79, 106}, {80, 115}, {81, 110}, {82, 111}, {83, 112}, {84, 113}, {85, 122},
    {86, 123}, {87, 118}, {88, 119}, {89, 120}, {90, 121}, {91, 130}, {92, 131}, {93, 134}, {94, 135},
    {95, 129}, {96, 137}, {97, 136}, {98, 139}, {99, 128},
};
static_assert(sizeof(kKeyTrans) / sizeof(kKeyTrans[0]) == 86, "one pair per old key 14..99");

constexpr TransPair kFuncTrans[] = {
    {58, 95},   {59, 107},  {60, 97},   {61, 111},  {62, 172},  {63, 171},  {64, 112},  {65, 84},
    {66, 74},   {67, 58},   {69, 174},  {70, 113},  {71, 85},   {72, 80},   {73, 76},   {74, 83},
    {75, 173},  {76, 114},  {77, 86},   {78, 62},   {79, 61},   {80, 81},   {81, 115},  {82, 87},
    {83, 75},   {84, 63},   {85, 60},   {86, 116},  {87, 88},   {88, 77},   {89, 64},   {90, 79},
    {91, 98},   {92, 117},  {93, 89},   {94, 82},   {95, 65},   {96, 59},   {97, 118},  {98, 90},
    {99, 78},   {100, 67},  {101, 71},  {102, 119}, {103, 91},  {104, 66},  {105, 68},  {106, 70},
    {107, 120}, {108, 92},  {109, 72},  {110, 69},  {111, 108}, {112, 177}, {113, 121}, {114, 93},
    {115, 73},  {116, 105}, {117, 109}, {118, 179}, {119, 122}, {120, 99},  {121, 101}, {122, 106},
    {123, 110}, {124, 175}, {125, 123}, {126, 100}, {127, 102}, {129, 176}, {130, 135}, {131, 124},
    {132, 96},  {133, 103}, {134, 94},  {135, 137}, {136, 136}, {137, 127}, {138, 129}, {139, 130},
    {140, 133}, {141, 132}, {142, 134}, {143, 131},
};
static_assert(sizeof(kFuncTrans) / sizeof(kFuncTrans[0]) == 84, "one pair per old function 58..143 but 68, 128");

constexpr int kLastUntranslatedKey = 13;
constexpr int kLastUntranslatedFunc = 57;

// Only whole numbers are renumbered; a member of another type is kept as the file holds it.
bool isWholeNumber(const QJsonValue& value)
{
    return value.isDouble() && value.toDouble() == double(value.toInt());
}

// Stores a renumbered value where the entry held a number, so nothing is invented or overwritten.
void replaceNumber(QJsonObject& entry, const QString& member, int value)
{
    if (isWholeNumber(entry.value(member)))
        entry.insert(member, value);
}

} // namespace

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

QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Entries of a folder that count towards its limit: profile documents, or every file and folder.
int countEntries(const QString& folder, bool profilesOnly)
{
    QDir dir(folder);
    if (!dir.exists())
        return 0;
    if (profilesOnly)
        return dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Unsorted).size();
    return dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted).size();
}

// A profile the user asked for that the disk did not take (or take whole) is told, with why.
void tellNotCreated(const QString& path, const QString& reason)
{
    AppServices::instance()->showTips(AppServices::TipFail,
                                      KConfigFileController::tr("The configuration %1 could not be created: %2")
                                          .arg(QFileInfo(path).completeBaseName(), reason));
}

} // namespace

KConfigFileController::KConfigFileController(QObject* parent)
    : QObject(parent)
{
    initTransMaps();
}

KConfigFileController::~KConfigFileController() = default;

// --- file operations -----------------------------------------------------------------------------------

bool KConfigFileController::createConfig(QString basePath, QString name)
{
    return createFile(basePath, name.isEmpty() ? ProfileNames::newProfile() : name, true);
}

bool KConfigFileController::createMacro(QString basePath, QString name)
{
    return createFile(basePath, name.isEmpty() ? ProfileNames::newMacro() : name, false);
}

bool KConfigFileController::createFile(const QString& basePath, const QString& name, bool isProfile)
{
    const QString root = isProfile ? ProgramFolders::profileRoot() : ProgramFolders::macroRoot();
    // Profiles live in a device's folder below the profile root, macros in the macro folder or below it.
    const bool placeOk = isProfile ? isInsideFolder(basePath, root) : isFolderOrInside(basePath, root);
    if (!placeOk || !isValidName(name)) {
        qDebug() << "[Error] create file refused:" << basePath << name;
        // The user typed the name: a profile that no file can be made for is refused with the reason.
        if (isProfile && placeOk)
            AppServices::instance()->showTips(AppServices::TipFail, tr("The profile name is not valid"));
        return false;
    }

    const QString folder = withSlash(basePath);
    const bool isDefault = isProfile && name == ProfileNames::defaultProfile();
    // The default profile's name is never numbered: asking for it again keeps the file that is there, also
    // in a full folder.
    if (isDefault && fileExists(folder + ProfileNames::defaultProfileFile()))
        return true;

    const int entries = countEntries(basePath, isProfile);
    qDebug() << (isProfile ? "configlist:" : " macroList") << entries;
    if (isProfile && entries >= kMaxProfiles) {
        AppServices::instance()->showTips(
            AppServices::TipFail,
            tr("Your current number of configurations has reached the limit and can't continue to add"));
        return false;
    }
    if (!isProfile && entries >= kMaxMacroEntries) {
        AppServices::instance()->showTips(
            AppServices::TipFail,
            tr("Your current number of files has reached the limit and can't continue to add macro files"));
        return false;
    }

    QString path = folder + name + ProfileNames::profileSuffix();
    for (int n = 2; !isDefault && fileExists(path); ++n)
        path = folder + name + QLatin1Char(' ') + QString::number(n) + ProfileNames::profileSuffix();
    if (!isValidName(QFileInfo(path).completeBaseName())) {
        if (isProfile)
            AppServices::instance()->showTips(AppServices::TipFail, tr("The profile name is not valid"));
        return false;
    }

    const CreatedFileKind kind = !isProfile ? CreatedFileKind::MacroFile
                                 : isDefault ? CreatedFileKind::DefaultProfile
                                             : CreatedFileKind::NewProfile;
    QString reason;
    if (createDefaultFile(path, kind, &reason))
        return true;
    qWarning().noquote() << "[Error] create file failed:" << path << reason;
    // The user asked for the profile: a disk that refuses it (full, read-only) is told, with the system's reason.
    if (isProfile && !isDefault)
        tellNotCreated(path, reason);
    return false;
}

bool KConfigFileController::deleteConfigFile(QString path)
{
    const QFileInfo file(path);
    const QString suffix = file.suffix();
    const bool isDocument = suffix == QLatin1String("json");
    if (!isInsideFolder(path, ProgramFolders::profileRoot()) || (!isDocument && suffix != QLatin1String("png"))) {
        qDebug() << "[Error] deleteConfigFile refused:" << path;
        return false;
    }
    // The device always keeps the profile it is set to.
    const QString current = currentProfilePath();
    if (isDocument && !current.isEmpty()
        && QDir::cleanPath(QFileInfo(current).absoluteFilePath()) == QDir::cleanPath(file.absoluteFilePath())) {
        qDebug() << "The current configuration cannot be deleted";
        return false;
    }
    if (!removeFile(file))
        return false;
    // A profile's picture goes with it.
    const QString picture = file.absolutePath() + QLatin1Char('/') + file.completeBaseName()
                            + ProfileNames::pictureSuffix();
    if (isDocument && QFileInfo(picture).isFile() && !QFile::remove(picture))
        qDebug() << "[Error] deleteConfigFile: picture left behind:" << picture;
    return true;
}

bool KConfigFileController::deleteMacroFile(QString path)
{
    if (!isInsideFolder(path, ProgramFolders::macroRoot())) {
        qDebug() << "[Error] deleteMacroFile refused:" << path;
        return false;
    }
    return removeFile(QFileInfo(path));
}

bool KConfigFileController::renameFile(QString fullName, QString newName)
{
    const bool inRoots = isInsideFolder(fullName, ProgramFolders::profileRoot())
                         || isInsideFolder(fullName, ProgramFolders::macroRoot());
    if (!inRoots || !isBareName(newName) || newName.startsWith(QLatin1Char('.'))
        || newName.toUtf8().size() > ProfileNames::kMaxNameBytes + 5) {
        qDebug() << "[Error] renameFile refused:" << fullName << newName;
        return false;
    }
    if (!fileExists(fullName) && !dirExists(fullName))
        return false;
    return renameFileOrDir(fullName, newName);
}

bool KConfigFileController::createFolder(QString basePath, QString name)
{
    if (name.isEmpty())
        name = ProfileNames::newFolder();
    if (!isFolderOrInside(basePath, ProgramFolders::macroRoot()) || !isValidName(name)) {
        qDebug() << "[Error] createFolder refused:" << basePath << name;
        return false;
    }
    const QString base = withSlash(basePath) + name;
    QString path = base;
    for (int n = 2; dirExists(path) || fileExists(path); ++n)
        path = base + QLatin1Char(' ') + QString::number(n);
    if (!isValidName(QFileInfo(path).fileName()))
        return false;
    return makeFolder(path) && dirExists(path);
}

bool KConfigFileController::deleteMacroFolder(QString path)
{
    // Only folders below the macro folder: the library itself is never removed.
    if (!isInsideFolder(path, ProgramFolders::macroRoot())) {
        qDebug() << "[Error] deleteMacroFolder refused:" << path;
        return false;
    }
    return removeDir(path);
}

bool KConfigFileController::isConfigFile(QString path)
{
    return QFileInfo::exists(path);
}

bool KConfigFileController::isValidName(const QString& name)
{
    // A name that begins with a dot makes a hidden file: no list shows it, and no backup takes it along.
    return isBareName(name) && !name.trimmed().isEmpty() && !name.startsWith(QLatin1Char('.'))
           && name.toUtf8().size() <= ProfileNames::kMaxNameBytes;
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
    KBaseDevice* device = currentDevice();
    const bool admitted = device && !device->isRemoved();
    m_tasks.enqueue(Task{std::move(work), std::move(done), bound, QPointer<KBaseDevice>(device)});
    startNextTask();
    return admitted;
}

void KConfigFileController::startNextTask()
{
    if (m_taskRunning || m_tasks.isEmpty())
        return;
    Task task = m_tasks.dequeue();
    m_taskRunning = true;
    if (task.bound == Bound::ToItsDevice && (!task.device || task.device != currentDevice())) {
        // Launched for a device that is no longer the current one: refused as the executor refuses a routine
        // whose device has gone, its completion in a later turn.
        qDebug() << "[Info] a profile routine of a device no longer shown is not run";
        QMetaObject::invokeMethod(
            this,
            [this, done = std::move(task.done)] {
                done(false);
                taskFinished();
            },
            Qt::QueuedConnection);
        return;
    }
    // Taken now, on the GUI thread: the routine itself never asks the registry. A device that has gone
    // makes the executor refuse the routine, and the completion then receives false.
    const TaskContext context = snapshot();
    // Why a write of the routine failed, for its completion's tip.
    const auto failure = std::make_shared<QString>();
    m_work.run([work = std::move(task.work), context, failure] {
                  takeWriteFailure();
                  const bool ok = work(context);
                  *failure = takeWriteFailure();
                  return ok;
              },
              [this, done = std::move(task.done), failure](bool ok) {
                  m_taskWriteFailure = *failure;
                  done(ok);
                  m_taskWriteFailure.clear();
                  taskFinished();
              });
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

void KConfigFileController::taskFinished()
{
    m_taskRunning = false;
    startNextTask();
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
                          m_taskWriteFailure = takeWriteFailure();
                          app->showTips(AppServices::TipFail,
                                        failureText(tr("Failed to keep the current device configuration")));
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
        m_taskWriteFailure = takeWriteFailure();
        app->showTips(AppServices::TipFail, failureText(tr("Failed to restore factory settings")));
        m_taskWriteFailure.clear();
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
            if (!m_taskWriteFailure.isEmpty()) {
                dropUnfilledProfile(path);
                tellNotCreated(path, m_taskWriteFailure);
                return;
            }
            // Nor one whose settings never came: the device went before the fill could run, or its factory
            // settings could not be read. A profile kept (the current one) is filled by the next save.
            const QString reason = *ran ? tr("the device's factory settings could not be read")
                                        : tr("the device was disconnected");
            if (dropUnfilledProfile(path))
                tellNotCreated(path, reason);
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
    return m_taskWriteFailure.isEmpty() ? message : message + QLatin1String(": ") + m_taskWriteFailure;
}

bool KConfigFileController::isCurrentConfigVersion(QJsonObject object)
{
    return object.value(QStringLiteral("configVersion")).toInt(0) >= kCurrentConfigVersion;
}

bool KConfigFileController::updateConfigVersion(QString path, QJsonObject& object)
{
    // Work on a copy: a migration that fails leaves neither the caller's object nor the file changed.
    QJsonObject migrated = object;
    migrated.remove(QStringLiteral("configVersion"));
    migrated.insert(QStringLiteral("configVersion"), kCurrentConfigVersion);

    if (migrated.value(QStringLiteral("deviceName")).toString() == QLatin1String("ZEPHRA")) {
        qDebug() << "ZEPHRA need Change keylist Verison";

        // Each array is renumbered by its own entries: "keyLight" may be shorter or ordered differently.
        // A section that is no array is kept as it is rather than replaced by an empty one.
        if (migrated.value(QStringLiteral("key")).isArray()) {
            QJsonArray keys;
            for (const QJsonValue& value : migrated.value(QStringLiteral("key")).toArray()) {
                if (!value.isObject()) {
                    keys.append(value);
                    continue;
                }
                QJsonObject entry = value.toObject();
                const int oldKey = entry.value(QStringLiteral("key")).toInt(0);
                int newKey = oldKey;
                if (!transNewKey(oldKey, newKey)) {
                    qDebug() << "transNewKey error: key:" << oldKey;
                    return false;
                }
                const int oldFunc = entry.value(QStringLiteral("funcIndex")).toInt(0);
                int newFunc = oldFunc;
                if (!transFunc(oldFunc, newFunc)) {
                    qDebug() << "transFunc error: func" << oldFunc;
                    return false;
                }
                replaceNumber(entry, QStringLiteral("key"), newKey);
                replaceNumber(entry, QStringLiteral("funcIndex"), newFunc);
                keys.append(entry);
            }
            migrated.insert(QStringLiteral("key"), keys);
        }

        if (migrated.value(QStringLiteral("keyLight")).isArray()) {
            QJsonArray lights;
            for (const QJsonValue& value : migrated.value(QStringLiteral("keyLight")).toArray()) {
                if (!value.isObject()) {
                    lights.append(value);
                    continue;
                }
                QJsonObject entry = value.toObject();
                const int oldKey = entry.value(QStringLiteral("key")).toInt(0);
                int newKey = oldKey;
                // A light entry of a key without a new number keeps its number, as it always did.
                transNewKey(oldKey, newKey);
                replaceNumber(entry, QStringLiteral("key"), newKey);
                lights.append(entry);
            }
            migrated.insert(QStringLiteral("keyLight"), lights);
        }
    }

    if (!writeDocument(path, migrated, true))
        return false;
    object = migrated;
    return true;
}

bool KConfigFileController::transNewKey(const int& oldKey, int& newKey)
{
    const auto it = m_keyTransMap.constFind(oldKey);
    if (it != m_keyTransMap.constEnd()) {
        newKey = it.value();
        return true;
    }
    newKey = oldKey;
    return oldKey <= kLastUntranslatedKey;
}

bool KConfigFileController::transFunc(const int& oldFunc, int& newFunc)
{
    const auto it = m_funcTransMap.constFind(oldFunc);
    if (it != m_funcTransMap.constEnd()) {
        newFunc = it.value();
        return true;
    }
    newFunc = oldFunc;
    return oldFunc <= kLastUntranslatedFunc;
}

void KConfigFileController::initTransMaps()
{
    for (const TransPair& pair : kKeyTrans)
        m_keyTransMap.insert(pair.from, pair.to);
    for (const TransPair& pair : kFuncTrans)
        m_funcTransMap.insert(pair.from, pair.to);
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
