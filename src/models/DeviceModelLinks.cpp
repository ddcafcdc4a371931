#include "models/DeviceModelLinks.h"

#include "common/AppServices.h"
#include "hid/KBaseDevice.h"
#include "hid/KDeviceController.h"
#include "models/device/CurrentDevice.h"
#include "models/device/FBattreyModel.h"
#include "models/device/FKeyLightModel.h"
#include "models/device/HEquipmentList.h"
#include "models/device/KDpiModel.h"
#include "models/device/KReportModel.h"
#include "models/device/FOledModel.h"
#include "models/device/KImageModel.h"
#include "models/device/KLightModel.h"
#include "models/device/KLightModelItem.h"
#include "models/keys/KKeyModel.h"
#include "profiles/HConfigView.h"
#include "profiles/KConfigFileController.h"
#include "profiles/ProfileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

// The profile the controller chose: made from the factory profile and applied to the device when it does not
// exist yet, otherwise shown in the models (the controller then has it compared with the device); the list
// of profiles is read again either way.
void useProfile(KConfigFileController* files, HConfigView* list, const QString& folder, const QString& path)
{
    QString reason;
    const QString fallback = folder + QLatin1Char('/') + ProfileNames::defaultProfileFile();
    if (files && QFileInfo::exists(path) && !files->canUseProfile(path, &reason)) {
        // The profile remembered for the device cannot be used (damaged since, say): the user is told, the
        // file is left as it is, and the device's default profile takes its place.
        files->refuseProfile(path, reason);
        if (path != fallback) {
            AppServices::instance()->setMouseConfig(ProfileNames::defaultProfileFile(), true);
            useProfile(files, list, folder, fallback);
            return;
        }
        // The default profile itself: it stays current and is left as it is (restoring the factory settings
        // writes it anew); nothing is read from it.
        files = nullptr;
    }
    if (files) {
        if (!QFileInfo::exists(path)) {
            const QString base = QFileInfo(path).completeBaseName();
            files->createConfig(folder, base);
            files->createMouseConfig(path);
            if (list)
                list->savePicture(ProfileNames::newProfilePicture(), QFileInfo(path).path() + QLatin1Char('/'), base);
            files->readConfigData(path);
        } else {
            files->getMouseType(path);
        }
    }
    // The list is read on the pool: the views learn the current entry once it is shown.
    if (list)
        list->readFolder(QString(), true);
}

// What a device reports of itself (a button pressed on it, its reader) reaches slot only while the device is the one
// shown: a device left for another lives on until its work is done, and its reader with it.
template <typename Model, typename Result, typename... Args, typename... SlotArgs>
void linkWhileShown(KBaseDevice* device, void (KBaseDevice::*signal)(Args...), Model* model,
                    Result (Model::*slot)(SlotArgs...))
{
    QObject::connect(device, signal, model, [device, model, slot](Args... args) {
        if (device == CurrentDevice::writable())
            (model->*slot)(args...);
    });
}

} // namespace

void DeviceModelLinks::link(KDeviceController* controller, AppServices* services)
{
    using C = KDeviceController;
    if (!controller || !services)
        return;
    // Every link has its model as context, so that it ends with the model; linking twice links once.
    const auto unique = Qt::UniqueConnection;

    if (KImageModel* image = services->getImageModel()) {
        QObject::connect(controller, &C::imageModelChanged, image, &KImageModel::deviceDataChange, unique);
        QObject::connect(controller, &C::sig_readDeviceVersion, image, &KImageModel::readDeviceVersion, unique);
        QObject::connect(controller, &C::sig_deviceCreated, image, [image](KBaseDevice* device) {
            linkWhileShown(device, &KBaseDevice::sigCurrentModeChange, image, &KImageModel::slot_currentModeChange);
        });
    }
    if (KLightModel* lights = services->getLightModel()) {
        QObject::connect(controller, &C::lightChanged, lights, &KLightModel::deviceDataChange, unique);
        QObject::connect(controller, &C::sig_deviceCreated, lights, [lights](KBaseDevice* device) {
            if (KLightModelItem* logo = lights->logo())
                linkWhileShown(device, &KBaseDevice::sigcurrentChange, logo, &KLightModelItem::slot_currentChange);
        });
    }
    if (KReportModel* report = services->getReportModel())
        QObject::connect(controller, &C::reportChanged, report, &KReportModel::deviceDataChange, unique);
    if (KDpiModel* dpi = services->getDpiModel()) {
        QObject::connect(controller, &C::dpiChanged, dpi, &KDpiModel::deviceDataChange, unique);
        QObject::connect(controller, &C::currentDpiIndexChanged, dpi, &KDpiModel::currentIndexChange, unique);
        QObject::connect(controller, &C::sig_deviceCreated, dpi, [dpi](KBaseDevice* device) {
            linkWhileShown(device, &KBaseDevice::sigcurrentCPI, dpi, &KDpiModel::getCurrentDPIChange);
        });
    }
    if (FKeyLightModel* keyLights = services->getKeyLightModel())
        QObject::connect(controller, &C::keyLightChanged, keyLights, &FKeyLightModel::deviceDataChange, unique);
    if (HEquipmentList* equipment = services->getEquipmentList())
        QObject::connect(controller, &C::sig_equipmentListChanged, equipment, &HEquipmentList::initEquipmentList,
                         unique);
    if (KKeyModel* keys = services->getKeyModel())
        QObject::connect(controller, &C::keyChanged, keys, &KKeyModel::deviceDataChange, unique);
    if (FOledModel* oled = services->getOledModel())
        QObject::connect(controller, &C::oledChanged, oled, &FOledModel::deviceDataChange, unique);
    if (FBattreyModel* battery = services->getBattreyModel()) {
        QObject::connect(controller, &C::powerChanged, battery, &FBattreyModel::slot_powerChange, unique);
        // Every device made stays connected until it is deleted, and a wireless one reports its level on its
        // own: each level is kept for the device that reported it, and the gauge shows the open device's.
        QObject::connect(controller, &C::sig_deviceCreated, battery, [battery, controller](KBaseDevice* device) {
            const int pid = controller->getPid();
            QObject::connect(device, &KBaseDevice::sigBattrey, battery,
                             [battery, pid](int level) { battery->deviceLevel(pid, level); });
        });
        QObject::connect(controller, &C::onlineChanged, battery,
                         [battery, controller] { battery->showDevice(controller->online() ? controller->getPid() : 0); });
        QObject::connect(controller, &C::sig_equipmentListChanged, battery,
                         [battery, controller] { battery->keepLevelsOf(controller->presentEquipment().keys()); });
    }

    KConfigFileController* files = services->getConfigFileController();
    HConfigView* list = services->getConfigView();
    if (list) {
        QObject::connect(controller, &C::configChanged, list, &HConfigView::deviceDataChanged, unique);
        QObject::connect(controller, &C::sig_profileNameReset, list, &HConfigView::getItemIndexAgain, unique);
    }
    if (files) {
        QObject::connect(controller, &C::deviceChanedFinished, files,
                         [files](QString& path) { files->contrastMouseData(path); });
        const QPointer<HConfigView> listGuard(list);
        QObject::connect(controller, &C::sig_profileChosen, files,
                         [files, listGuard](const QString& folder, const QString& path) {
                             useProfile(files, listGuard.data(), folder, path);
                         });
    } else if (list) {
        QObject::connect(controller, &C::sig_profileChosen, list,
                         [list](const QString& folder, const QString& path) { useProfile(nullptr, list, folder, path); });
    }
}
