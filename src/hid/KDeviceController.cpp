#include "hid/KDeviceController.h"

#include "common/AnalyticsEvents.h"
#include "common/AppServices.h"
#include "common/DeviceIds.h"
#include "common/ProgramFolders.h"
#include "hid/CurrentDevice.h"
#include "hid/HDeviceManager.h"
#include "hid/KBaseDevice.h"
#include "hid/KDeviceWatcher.h"
#include "hid/KPidTables.h"
#include "platform/hid/HidBackend.h"
#include "profiles/ProfileNames.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>

namespace {

// The warning the open shows when a device cannot be initialised.
constexpr int kInitFailedWarning = 0;

// The system whose devices need a firmware of their own unless their layout says otherwise.
const char* const kOldWindows = "Windows; Windows NT 6.1";

bool layoutFlag(KBaseDevice* device, const char* key)
{
    if (!device)
        return false;
    const QJsonObject* layout = device->getLayout();
    return layout && layout->value(QLatin1String(key)).toBool(false);
}

QList<int> sortedPids(const QMap<int, QString>& map)
{
    return map.keys(); // QMap keys come sorted
}

} // namespace

KDeviceController* KDeviceController::instance()
{
    static KDeviceController controller;
    return &controller;
}

KDeviceController::KDeviceController()
    : m_watcher(new KDeviceWatcher(this))
{
    connect(m_watcher, &KDeviceWatcher::equipmentChanged, this, &KDeviceController::slot_deviceMiddleLayer);
    connect(m_watcher, &KDeviceWatcher::equipmentRefreshed, this, &KDeviceController::slot_deviceRefreshed);
    connect(this, &KDeviceController::sig_selectEquipment, this, &KDeviceController::slot_deviceChange);
}

KDeviceController::~KDeviceController() = default;

KBaseDevice* KDeviceController::currentDevice() const
{
    return HDeviceManager::instance()->getDevice(-1);
}

bool KDeviceController::init(AppServices* services)
{
    if (!services)
        return false;
    m_services = services;
    services->linkDeviceController(this);
    m_initialised = true;
    return true;
}

bool KDeviceController::startWatch()
{
    return m_watcher->registerWatch();
}

void KDeviceController::stopWatch()
{
    m_watcher->unregisterWatch();
}

bool KDeviceController::updateDeviceStatus()
{
    return m_watcher->enumerateDevices();
}

QString KDeviceController::mouse() const
{
    qDebug() << "mouse:" << m_mouse;
    return m_mouse;
}

void KDeviceController::setFlag(int flag)
{
    m_flag = flag;
    emit flagChanged();
}

void KDeviceController::setDeviceType(int deviceType)
{
    m_deviceType = deviceType;
    emit deviceTypeChanged();
}

QString KDeviceController::getMouseName() const
{
    const QString name = kPidNameTable.value(m_pid);
    qDebug() << "mouse:" << name;
    return name;
}

QString KDeviceController::getOsName()
{
    return QStringLiteral("Linux; %1; %2").arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion());
}

bool KDeviceController::checkSystemInfo()
{
    return !(getOsName() == QLatin1String(kOldWindows) && !layoutFlag(currentDevice(), "win7Update"));
}

int KDeviceController::minimumFirmwareVersion(int pid)
{
    // The lowest firmware each model runs with is in its catalogue row; a model without one runs with any.
    const DeviceIds::Model* model = DeviceIds::find(pid);
    return model ? model->firmware.minimum : 0;
}

void KDeviceController::firmwareGate()
{
    KBaseDevice* device = m_device.data();
    if (!device || device->isRemoved())
        return;
    // Taken here: the pool thread reads nothing of the controller.
    const int pid = m_pid;
    const bool win7Update = layoutFlag(device, "win7Update");
    enum Verdict { Pass = 0, Update = 1, SystemNotice = 2 };
    // The verdict and the version the device reported (-1 when it did not answer); empty when refused.
    using Answer = QVector<int>;
    m_work.run(
        [device, pid, win7Update] {
            const int version = device->getFwVersion();
            if (version == -1)
                return Answer{Pass, version};
            if (version >= minimumFirmwareVersion(pid))
                return Answer{Pass, version};
            if (getOsName() != QLatin1String(kOldWindows) || win7Update)
                return Answer{Update, version};
            return Answer{SystemNotice, version};
        },
        [this, device, pid](Answer answer) {
            if (device != m_device.data() || device->isRemoved())
                return;
            const int verdict = answer.value(0, Pass);
            const int version = answer.value(1, -1);
            CurrentDevice::Value current = CurrentDevice::get();
            if (version != -1 && current.pid == pid) {
                current.firmwareVersion = version;
                CurrentDevice::publish(current);
            }
            if (verdict == Update)
                emit needUpdateFirmware();
            else if (verdict == SystemNotice)
                emit sig_showSystemNotice();
        });
}

bool KDeviceController::slot_reloadMouse()
{
    KBaseDevice* device = m_device.data();
    if (!device || device->isRemoved()) {
        qDebug() << "[Info] reload: no device is open";
        return true;
    }
    AppServices* app = AppServices::instance();
    app->startLoading(kLoadingMs);
    m_work.run([device] { return device->enterGameMode(); },
               [this, device](bool ok) {
                   AppServices* app = AppServices::instance();
                   if (!ok || device != m_device.data() || device->isRemoved()) {
                       app->stopLoading();
                       app->startWarning(kInitFailedWarning);
                       return;
                   }
                   emit device->sigStartThread();
                   emit oledChanged();
                   emit currentDpiIndexChanged();
                   startAnalytics();
                   const QJsonObject* layout = device->getLayout();
                   profileStep(layout ? layout->value(QLatin1String("deviceName")).toString() : QString());
                   afterOpen();
               });
    return true;
}

void KDeviceController::shutdown()
{
    stopWatch();
    m_deferred.clear();
    m_updateHold = false;
    if (m_device)
        closeDevice(m_pid);
    m_present.clear();
    m_listed.clear();
    m_lastChange.clear();
    m_othersLeftAtPull = 0;
    m_reconnected = false;
    m_watcher->setCurrentPid(0);
    CurrentDevice::clear();
}

// --- equipment events -----------------------------------------------------------------------------------

void KDeviceController::runOrQueue(std::function<void()> step)
{
    if (m_opening || m_updateHold) {
        m_deferred.append(std::move(step));
        return;
    }
    step();
}

void KDeviceController::runDeferred()
{
    while (!m_deferred.isEmpty() && !m_opening && !m_updateHold)
        m_deferred.takeFirst()();
}

void KDeviceController::holdForUpdate(bool hold)
{
    if (hold == m_updateHold)
        return;
    m_updateHold = hold;
    qDebug() << "[Info] device events" << (hold ? "wait for the firmware update" : "run again after the update:")
             << m_deferred.size();
    if (!hold)
        runDeferred();
}

void KDeviceController::slot_deviceMiddleLayer(QMap<int, QString> equipment, bool status)
{
    runOrQueue([this, equipment, status] {
        if (status)
            arrival(equipment);
        else
            removal(equipment);
    });
}

void KDeviceController::slot_deviceChange(int pid, bool status)
{
    runOrQueue([this, pid, status] {
        if (status)
            openDevice(pid);
        else
            closeDevice(pid);
    });
}

void KDeviceController::slot_deviceRefreshed(int pid)
{
    runOrQueue([this, pid] {
        // A rule installed and "udevadm trigger" run, for instance: the device the user was told about opens now.
        if (m_device && m_pid == pid && !m_online && !m_device->isRemoved()) {
            qDebug().noquote() << "[Info] the device was set up again, opening it once more:" << QString::number(pid, 16);
            openDevice(pid);
        }
    });
}

QMap<int, QString> KDeviceController::filterWireless(const QMap<int, QString>& equipment)
{
    QMap<int, QString> filtered = equipment;
    for (auto it = equipment.cbegin(); it != equipment.cend(); ++it) {
        const int wireless = kWirelessPidTable.value(it.key(), 0);
        if (wireless != 0)
            filtered.remove(wireless);
    }
    return filtered;
}

bool KDeviceController::sameEquipment(QMap<int, QString>& stored, const QMap<int, QString>& equipment, bool status)
{
    if (stored.isEmpty() && equipment.isEmpty())
        return true;
    if (stored.isEmpty() || equipment.isEmpty()) {
        stored = equipment;
        m_lastChange = sortedPids(equipment);
        return false;
    }
    if (stored.size() == equipment.size()) {
        const QList<int> before = sortedPids(stored);
        const QList<int> after = sortedPids(equipment);
        if (before == after)
            return true;
        const auto diff = std::mismatch(before.cbegin(), before.cend(), after.cbegin());
        qDebug() << "it.first:" << *diff.first << "it.second:" << *diff.second;
        // The newest pid is one the new set brings; the ones it lost are gone.
        m_lastChange.clear();
        for (int pid : after) {
            if (!stored.contains(pid))
                m_lastChange.append(pid);
        }
        stored = equipment;
        return false;
    }
    return !applyEquipmentDifference(stored, equipment, !status);
}

bool KDeviceController::applyEquipmentDifference(QMap<int, QString>& stored, const QMap<int, QString>& equipment,
                                                 bool removal)
{
    m_lastChange.clear();
    if (!removal) {
        for (auto it = equipment.cbegin(); it != equipment.cend(); ++it) {
            if (!stored.contains(it.key())) {
                stored.insert(it.key(), it.value());
                m_lastChange.append(it.key());
                return true;
            }
        }
        return false;
    }
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (!equipment.contains(it.key())) {
            const int pid = it.key();
            qDebug() << "it:" << pid;
            stored.remove(pid);
            m_lastChange.append(pid);
            return true;
        }
    }
    return false;
}

void KDeviceController::showEquipmentList()
{
    emit sig_equipmentListChanged(m_listed);
}

void KDeviceController::arrival(const QMap<int, QString>& equipment)
{
    if (m_present.isEmpty()) {
        if (sameEquipment(m_present, equipment, true))
            return;
        if (sameEquipment(m_listed, filterWireless(m_present), true))
            return;
        showEquipmentList();
        const bool othersOfThePull = m_othersLeftAtPull > 0;
        m_othersLeftAtPull = 0;
        if (m_listed.size() == 1) {
            openDevice(m_listed.firstKey());
            emit sig_showMChangeEquipment(false);
        } else {
            emit sig_showSelectEquipment(true);
            emit sig_showMChangeEquipment(true);
            emit sig_showCloseEquipmentBtn(true);
            if (othersOfThePull)
                emit sig_showCloseEquipmentBtn(false);
        }
        return;
    }

    if (sameEquipment(m_present, equipment, true))
        return;
    const int newest = newestPid();
    const int wired = kWirelessPidTable.key(newest, 0);
    const int wireless = kWirelessPidTable.value(newest, 0);
    qDebug() << "hhhh:" << newest << "test:" << wired;

    if (!m_listed.contains(newest) && wireless != 0 && m_listed.contains(wireless)) {
        // The cable of a model whose wireless link is listed: the wired id takes its place.
        m_listed.remove(wireless);
        m_listed.insert(newest, m_present.value(newest));
        showEquipmentList();
        if (m_device && m_pid == wireless)
            openDevice(newest);
        else if (m_listed.size() == 1 && !m_device)
            openDevice(newest);
        return;
    }
    if (!m_listed.contains(newest) && wired != 0 && m_listed.contains(wired))
        return;
    if (newest == 0)
        return;
    m_listed.insert(newest, m_present.value(newest));
    showEquipmentList();
    emit sig_showSelectEquipment(true);
}

void KDeviceController::removal(const QMap<int, QString>& equipment)
{
    if (equipment.isEmpty())
        return;
    const int removed = equipment.firstKey();
    const bool isOpen = m_device && removed == m_pid;
    // One of the devices left when the open one went, gone before it was announced again.
    if (m_present.isEmpty() && m_othersLeftAtPull > 0)
        --m_othersLeftAtPull;

    if (removed == DeviceIds::kKeyboardWireless && !isOpen && !m_online && m_present.size() <= 1) {
        m_present.clear();
        m_listed.clear();
        m_lastChange.clear();
        showEquipmentList();
        closePickerWhenNoneListed();
        return;
    }
    if (isOpen) {
        closeDevice(m_pid);
        // With others present the watcher announces them again, and the picker opens for them.
        const bool othersPresent = m_present.size() > 1;
        m_othersLeftAtPull = qMax(0, m_present.size() - 1);
        m_present.clear();
        m_listed.clear();
        m_lastChange.clear();
        showEquipmentList();
        if (!othersPresent)
            closePickerWhenNoneListed();
        return;
    }
    const int wireless = kWirelessPidTable.value(removed, 0);
    if (m_present.contains(removed) && wireless != 0 && m_present.contains(wireless)) {
        // The cable went and the model's wireless link stays.
        m_present.remove(removed);
        m_listed.remove(removed);
        m_listed.insert(wireless, m_present.value(wireless));
        m_lastChange = {wireless};
        showEquipmentList();
        if (m_listed.size() == 1 && !(m_device && m_pid == wireless)) {
            openDevice(wireless);
            emit sig_showMChangeEquipment(false);
        }
        return;
    }
    // Any other device that went: it leaves both lists.
    if (!m_present.contains(removed) && !m_listed.contains(removed))
        return;
    m_present.remove(removed);
    m_listed.remove(removed);
    m_lastChange = {removed};
    showEquipmentList();
    closePickerWhenNoneListed();
    // Left is the device already open (the one that went was offered beside it): nothing to choose any more.
    if (m_device && m_listed.size() == 1 && m_listed.contains(m_pid))
        emit sig_showSelectEquipment(false);
}

void KDeviceController::closePickerWhenNoneListed()
{
    // An open picker with nothing to choose from would cover the panel shown without a device.
    if (m_listed.isEmpty())
        emit sig_showSelectEquipment(false);
}

// --- open and close -------------------------------------------------------------------------------------

void KDeviceController::retireCurrent()
{
    KBaseDevice* device = m_device.data();
    const int pid = m_pid;
    m_device.clear();
    m_pid = 0;
    if (m_online) {
        m_online = false;
        emit onlineChanged();
    }
    m_watcher->setCurrentPid(0);
    if (device) {
        device->setRemoved(true);
        HDeviceManager::instance()->removeDevice(pid);
    }
}

void KDeviceController::openDevice(int pid)
{
    if (pid == DeviceIds::kKeyboardWireless) {
        emit sig_ShowNeedCable();
        return;
    }
    AppServices* app = AppServices::instance();
    m_mouse.clear();
    setFlag(-1);
    app->stopWarning();
    retireCurrent();

    // The open below waits for the device with the event loop running: whatever arrives meanwhile is
    // handled once it is over, so no event can close or replace the device under it.
    m_opening = true;
    HDeviceManager* registry = HDeviceManager::instance();
    KBaseDevice* created = registry->createDevice(pid) ? registry->getDevice(pid) : nullptr;
    // Without a device of its own the product id has no current device, not the one opened before.
    if (!created)
        registry->clearCurrent();
    QPointer<KBaseDevice> device(created);
    m_pid = pid;
    m_device = device;
    m_watcher->setCurrentPid(pid);
    emit sig_showCloseEquipmentBtn(true);
    // The profile the settings keep for this product id, now that the id is known (at start-up the
    // settings were read while no device was open, and found none).
    app->useRememberedProfile();
    if (m_reconnected)
        emit sig_updateConfigPath();

    QString deviceName;
    bool ok = false;
    app->startLoading(kLoadingMs);
    if (device) {
        emit sig_deviceCreated(device);
        const QJsonObject* layout = device->getLayout();
        deviceName = layout ? layout->value(QLatin1String("deviceName")).toString() : QString();
        setDeviceType(layout ? layout->value(QLatin1String("deviceType")).toInt(0) : 0);
        KHID::clearOpenFailure();
        ok = device->initDevice();
        // A device that did not take the program's mode is shown as one to plug in again (opened or not).
        if (device && device->openWarning())
            app->startWarning(kInitFailedWarning);
        // The device may have been deleted or retired by someone else while the open waited.
        ok = ok && device && device == m_device && !device->isRemoved();
    }
    m_opening = false;

    if (!ok) {
        const QString name = kPidNameTable.value(pid);
        openFailed(!name.isEmpty() ? name : !deviceName.isEmpty() ? deviceName : QStringLiteral("0x%1").arg(pid, 0, 16));
    } else {
        qDebug() << "open device!!!";
        CurrentDevice::Value current;
        current.pid = pid;
        current.modelName = kPidNameTable.value(pid);
        current.name = deviceName;
        CurrentDevice::publish(current);
        m_online = true;
        emit onlineChanged();
        // The models reload only now, from a device that is ready for them.
        emit imageModelChanged();
        emit reportChanged();
        emit dpiChanged();
        emit lightChanged();
        emit keyChanged();
        emit powerChanged();
        emit keyLightChanged();
        if (m_initialised) {
            const QString name = kPidNameTable.value(pid);
            if (!name.isEmpty()) {
                setMouse(name);
                emit mouseChanged();
            }
            emit oledChanged();
            emit currentDpiIndexChanged();
            startAnalytics();
            profileStep(deviceName);
            afterOpen();
        } else {
            app->stopLoading();
        }
    }

    // What arrived during the open, in order; a step may start another open, which queues the rest again.
    runDeferred();
}

QString KDeviceController::openFailureMessage(const QString& deviceName, int error, const QString& reason)
{
    if (error == 0)
        return tr("%1 could not be opened: it did not answer. Unplug it, plug it in again and wait a few seconds.")
            .arg(deviceName);
    // clang-format off
    const QString advice = error == EACCES || error == EPERM
        ? tr("This user may not use the device. Run scripts/install-deps.sh once: it puts the device rule /etc/udev/rules.d/70-corvane.rules in place. Then unplug the device and plug it in again.")
        : tr("Unplug the device and plug it in again.");
    // clang-format on
    return tr("%1 could not be opened: %2.").arg(deviceName, reason.isEmpty() ? KHID::systemErrorText(error) : reason)
        + QLatin1Char(' ') + advice;
}

void KDeviceController::openFailed(const QString& deviceName)
{
    AppServices* app = AppServices::instance();
    app->stopLoading();
    app->startWarning(kInitFailedWarning);
    // Every device, not only a receiver: the user learns which device stays closed and why. A device object
    // that never came to be (an unknown product id) was not opened at all.
    const KHID::HidOpenFailure failure = KHID::lastOpenFailure();
    qWarning().noquote() << "[ERROR] the device could not be opened:" << deviceName << failure.path
                         << (failure.reason.isEmpty() ? KHID::systemErrorText(failure.error) : failure.reason);
    if (m_device)
        app->showOpenFailure(openFailureMessage(deviceName, failure.error, failure.reason));
    app->sendEvent(AnalyticsEvents::kDeviceInitialization, AnalyticsEvents::kInitDevice, AnalyticsEvents::kFail);
    qWarning() << "[ERROR] 显示初始化失败提示";
    // The device object stays until it is removed or another one opens; it is not online.
    if (m_online) {
        m_online = false;
        emit onlineChanged();
    }
}

void KDeviceController::afterOpen()
{
    emit sig_readDeviceVersion();
    firmwareGate();
    AppServices::instance()->stopLoading();
}

void KDeviceController::startAnalytics()
{
    AppServices::instance()->startAnalytics(m_reconnected ? kPidNameTable.value(m_pid) : QString());
}

void KDeviceController::closeDevice(int pid)
{
    Q_UNUSED(pid)
    m_mouse.clear();
    setFlag(-1);
    AppServices::instance()->stopWarning();
    retireCurrent();
    m_reconnected = true;
}

// --- the device's profile -------------------------------------------------------------------------------

QString KDeviceController::defaultProfileName()
{
    // The name on disk is the same in every language, as the profile files name it.
    return ProfileNames::defaultProfileFile();
}

bool KDeviceController::folderHasFile(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || name.isEmpty())
        return false;
    const QDir dir(folder);
    if (!dir.exists())
        return false;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return entries.contains(name);
}

bool KDeviceController::hasDefaultProfile(const QString& folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return false;
    return dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name).contains(defaultProfileName());
}

void KDeviceController::profileStep(const QString& deviceName)
{
    // The device's name comes from its layout and becomes a folder: it must be a bare name.
    if (deviceName.isEmpty() || deviceName.contains(QLatin1Char('/')) || deviceName == QLatin1String(".")
        || deviceName == QLatin1String("..")) {
        qWarning() << "[ERROR] profile step skipped: the device has no usable name" << deviceName;
        return;
    }
    const QString folder = ProgramFolders::profileRoot() + QLatin1Char('/') + deviceName;
    if (!QFileInfo(folder).isDir()) {
        const bool made = QDir().mkpath(folder);
        qDebug() << "mkdir:" << made;
        if (!made || !QFileInfo(folder).isDir()) {
            // Without its folder the profile would land wherever the program happens to run.
            qWarning() << "[ERROR] profile step skipped: the profile folder cannot be made" << folder;
            return;
        }
    }
    AppServices* app = AppServices::instance();
    QString name = app->getConfigPath();
    if (!folderHasFile(folder, name)) {
        name = defaultProfileName();
        app->setMouseConfig(name, true);
        emit sig_profileNameReset();
    }
    QString path = folder + QLatin1Char('/') + name;
    const bool exists = QFileInfo::exists(path);
    emit sig_profileChosen(folder, path);
    // Whoever took the choice may have refused the profile (it cannot be read) and made another current.
    const QString chosen = folder + QLatin1Char('/') + app->getConfigPath();
    if (exists && chosen != path)
        path = chosen;
    if (exists && QFileInfo::exists(path))
        emit deviceChanedFinished(path);
}
