/*
 * Keeps the battery level of each product id and shows the one of the shown device. It also reads
 * and writes the device's power saving on the pool through m_work. slot_powerChange reads the
 * layout's flag first and then emits sig_power, whose slot reads the state. Answers from an
 * earlier round or a device no longer shown are dropped.
 */
#include "models/device/FBattreyModel.h"

#include "common/AnalyticsEvents.h"
#include "common/AppServices.h"
#include "hid/KBaseDevice.h"
#include "hid/KDeviceController.h"
#include "models/device/CurrentDevice.h"
#include "models/device/LightPreset.h"

#include <QDebug>
#include <QJsonObject>

namespace {

constexpr int kLoadingMs = 2000;

const QString kCategory = AnalyticsEvents::kDeviceSaving;
const QString kAction = AnalyticsEvents::kPowerSaving;

KBaseDevice* currentDevice()
{
    return KDeviceController::instance()->currentDevice();
}

} // namespace

FBattreyModel::FBattreyModel(QObject* parent)
    : QObject(parent)
{
    connect(this, &FBattreyModel::sig_power, this, &FBattreyModel::slot_power);
    // -1 means no level is known; deviceLevel ignores negative levels, so only showDevice and
    // keepLevelsOf put it back.
    setBattreyData(-1);
}

FBattreyModel::~FBattreyModel() = default;

void FBattreyModel::setBattreyData(int value)
{
    m_battreyData = value;
    emit battreyDataChanged();
}

void FBattreyModel::setPower(bool on)
{
    m_power = on;
    emit powerChanged();
}

void FBattreyModel::setPowerFlag(bool offered)
{
    m_powerFlag = offered;
    emit powerFlagChanged();
}

void FBattreyModel::battreyChange(int data)
{
    // The level is credited to whichever product is shown now.
    deviceLevel(m_shownDevice, data);
}

void FBattreyModel::deviceLevel(int productId, int level)
{
    if (level < 0)
        return;
    // Product id 0 means no device is shown: its level is displayed but never kept. For example,
    // after showDevice(5), deviceLevel(7, 80) stores 80 under 7 and leaves the gauge alone;
    // showDevice(7) then shows 80.
    if (productId != 0)
        m_levels.insert(productId, level);
    if (productId == m_shownDevice)
        setBattreyData(level);
}

void FBattreyModel::showDevice(int productId)
{
    if (productId == m_shownDevice)
        return;
    m_shownDevice = productId;
    setBattreyData(m_levels.value(productId, -1));
}

void FBattreyModel::keepLevelsOf(const QList<int>& present)
{
    for (auto it = m_levels.begin(); it != m_levels.end();) {
        if (present.contains(it.key()))
            ++it;
        else
            it = m_levels.erase(it);
    }
    // The shown device's level was just removed because the device is no longer present, so the
    // gauge goes back to unknown.
    if (m_shownDevice != 0 && !m_levels.contains(m_shownDevice) && m_battreyData >= 0)
        setBattreyData(-1);
}

bool FBattreyModel::stillShown(KBaseDevice* asked) const
{
    // A null device never counts as shown, even when no device is current.
    return asked && asked == CurrentDevice::writable();
}

void FBattreyModel::slot_powerChange()
{
    KBaseDevice* device = currentDevice();
    // The device is remembered for slot_power, which must read the state of the device this layout
    // was read for.
    m_asked = device;
    // Each call starts a new round, and completions carrying an older round number are ignored.
    const quint64 round = ++m_readRound;
    m_work.run([device] { return *device->getLayout(); }, [this, device, round](QJsonObject layout) {
        if (round != m_readRound || !stillShown(device) || layout.isEmpty())
            return;
        const bool offered = layout.value(QLatin1String("hasPowerSaving")).toBool();
        setPowerFlag(offered);
        // A device without power saving has it off, whatever the device shown before had.
        if (!offered && m_power)
            setPower(false);
        // The signal runs slot_power, so the state is read only after the flag has been set from
        // this layout.
        emit sig_power();
    });
}

void FBattreyModel::slot_power()
{
    if (!m_powerFlag)
        return;
    KBaseDevice* device = m_asked.data();
    if (!stillShown(device))
        return;
    // A later slot_powerChange raises m_readRound, which voids this read.
    const quint64 round = m_readRound;
    m_work.run([device] { return device->getPowerSaving(); }, [this, device, round](bool on) {
        // The answer of a device no longer shown (or of an earlier read) is not this page's.
        if (round != m_readRound || !stillShown(device)) {
            qDebug() << "[Info] power saving: the answer of a device no longer shown is dropped";
            return;
        }
        setPower(on);
    });
}

void FBattreyModel::setPowerSaving(bool status)
{
    // Nothing to do keeps the window free: the indicator runs only while the device works.
    if (status == m_power)
        return;
    // A failed write leaves m_power as it was, so asking again for the same value still writes.
    KBaseDevice* device = currentDevice();
    AppServices::instance()->startLoading(kLoadingMs);
    m_work.run([device, status] { return device->setPowerSaving(status); }, [this, device, status](bool ok) {
        if (!ok) {
            AppServices::instance()->startWarning(AppServices::WarningOperationFailed);
            AppServices::instance()->sendEvent(kCategory, kAction, AnalyticsEvents::kFail);
            qDebug() << "setPowerSaving error";
        } else {
            AppServices::instance()->sendEvent(kCategory, kAction, AnalyticsEvents::kSuccess);
            // The device switched meanwhile: the state and the light shown are the other device's.
            if (stillShown(device)) {
                showNoLightPreset();
                setPower(status);
            }
        }
        // The indicator is stopped in every outcome, including when the device switched meanwhile.
        AppServices::instance()->stopLoading();
    });
}
