/*
 * Decides when the device warning popup is raised, using the device manager's current device and
 * the services' image model. startWarning() and showOpenFailure() store the warning kind in
 * m_type, and getMouseType() reads it later to choose what the popup's button does. The
 * open-failure message changes only through setOpenFailure(), which signals only on a real change.
 * When m_type is not DeviceConnect, getMouseType() reads the report rate through m_work and then
 * either raises the warning again or closes it.
 */
#include "app/HWarningDialog.h"

#include "common/AppServices.h"
#include "hid/HDeviceManager.h"
#include "hid/KDeviceController.h"
#include "hid/KBaseDevice.h"
#include "hid/khid/KUSBDevice.h"
#include "models/device/KImageModel.h"

#include <QDebug>

HWarningDialog::HWarningDialog(QObject* parent)
    : QObject(parent)
{
}

HWarningDialog::~HWarningDialog() = default;

void HWarningDialog::startWarning(int type)
{
    HDeviceManager* registry = HDeviceManager::instance();
    const KBaseDevice* device = registry->getDevice(-1);
    // A removed device gets no popup of either kind.
    if (device && device->isRemoved())
        return;
    m_type = type;
    // Clears a message left by showOpenFailure(), so a popup raised here does not show an older
    // failure.
    setOpenFailure(QString());
    if (type == DeviceConnect) {
        const int pid = registry->currentPid();
        // Both bounds are exclusive: a pid equal to either one raises nothing.
        if (pid > kWirelessPidLow && pid < kWirelessPidHigh)
            emit sig_startWarning();
    }
    if (type == OperationFailed) {
        // Why the device's last request failed, when a transfer said so (taken, so it is not shown again).
        const KHID::HidStatus reason = KHID::KUSBDevice::takeLastFailure().status;
        const KImageModel* image = AppServices::instance()->getImageModel();
        if (image && image->isWireLess()) {
            qDebug() << "鼠标已休眠";
            emit sig_startWarning();
        } else {
            // A wired device that refused a setting is not asleep: the popup would be wrong, silence too.
            AppServices::instance()->showTips(
                AppServices::TipFail,
                reason.ok() ? tr("Setting failed. The device did not accept the change")
                            : tr("Setting failed. The device did not accept the change: %1")
                                  .arg(KHID::KUSBDevice::failureText(reason)));
        }
    }
}

void HWarningDialog::showOpenFailure(const QString& message)
{
    m_type = DeviceConnect;
    setOpenFailure(message);
    emit sig_startWarning();
}

void HWarningDialog::clearOpenFailure()
{
    setOpenFailure(QString());
}

void HWarningDialog::setOpenFailure(const QString& message)
{
    // An equal message emits nothing, so clearing twice signals only once.
    if (m_openFailure == message)
        return;
    m_openFailure = message;
    emit openFailureChanged();
}

bool HWarningDialog::getMouseType()
{
    // For a connect warning, the button closes the popup and reloads the device instead of reading
    // it.
    if (m_type == DeviceConnect) {
        emit sig_stopWarning();
        KDeviceController::instance()->slot_reloadMouse();
        return true;
    }
    AppServices* services = AppServices::instance();
    services->startLoading(2000);
    KBaseDevice* device = HDeviceManager::instance()->getDevice(-1);
    if (!device)
        return true;
    m_work.run([device] { return device->getReportRate(); }, [this](int rate) {
        // A rate of -1 counts as the device still asleep and goes back through
        // startWarning(OperationFailed), which raises the popup again only for a wireless image.
        if (rate == -1) {
            qDebug() << "鼠标未唤醒";
            startWarning(OperationFailed);
        } else {
            emit sig_stopWarning();
        }
        AppServices::instance()->stopLoading();
    });
    return true;
}
