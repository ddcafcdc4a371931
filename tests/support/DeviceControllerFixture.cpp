/*
 * Wires the recording services to the fixture's own models before taking the controller's single
 * instance. Teardown goes through close, which shuts the controller down and then destroys the
 * device manager's device. The thread pool and event loop are settled around each step.
 */
#include "DeviceControllerFixture.h"

#include "hid/HDeviceManager.h"
#include "models/device/KLightModelItem.h"

#include <QCoreApplication>
#include <QThreadPool>

DeviceControllerFixture::DeviceControllerFixture()
{
    // Drains work left over from an earlier test before this one wires its services.
    settle();
    services.setConfigFileController(&files);
    services.setConfigView(&profiles);
    services.setMacroName(&macroNames);
    services.setMacroType(&macroType);
    services.setImageModel(&image);
    services.setLightModel(&lights);
    services.setKeyModel(&keys);
    services.setOledModel(&oled);
    services.setBattreyModel(&battery);
    services.setDpiModel(&dpi);
    services.setReportModel(&report);
    services.setKeyLightModel(&keyLights);
    services.setEquipmentList(&equipment);
    lights.setLogo(new KLightModelItem(&lights));
    lights.setWheel(new KLightModelItem(&lights));
    services.configPath = KDeviceController::defaultProfileName();
    controller = KDeviceController::instance();
}

DeviceControllerFixture::~DeviceControllerFixture()
{
    close();
}

bool DeviceControllerFixture::initController()
{
    return controller->init(&services);
}

void DeviceControllerFixture::close()
{
    if (m_closed)
        return;
    m_closed = true;
    controller->shutdown();
    settle();
    HDeviceManager::instance()->slot_destoryDevice();
    settle();
}

void DeviceControllerFixture::settle()
{
    // Several rounds are needed, because finishing pool tasks may post events, and handlers may
    // start tasks or schedule deletions.
    for (int round = 0; round < 5; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
