#pragma once

// The program's parts that the device controller drives, wired as the application wires them: the recording
// services with the window's models and the profile list it reloads, and the controller itself. A test's own
// bench derives from it, sets up what is its own (the devices, the factory, the backend) and then calls
// initController(). close() shuts the controller and the open device down and lets their work end; the
// destructor does it when the bench did not. Lives on the test's main thread; one at a time (the controller and
// the device manager are the program's single instances).

#include "RecordingServices.h"

#include "hid/KDeviceController.h"
#include "models/device/FBattreyModel.h"
#include "models/device/FKeyLightModel.h"
#include "models/device/FOledModel.h"
#include "models/device/HEquipmentList.h"
#include "models/device/KDpiModel.h"
#include "models/device/KImageModel.h"
#include "models/device/KLightModel.h"
#include "models/device/KReportModel.h"
#include "models/keys/HMacroName.h"
#include "models/keys/HMacroType.h"
#include "models/keys/KKeyModel.h"
#include "profiles/HConfigView.h"
#include "profiles/KConfigFileController.h"

#include <QObject>

class DeviceControllerFixture
{
public:
    DeviceControllerFixture();
    virtual ~DeviceControllerFixture();
    DeviceControllerFixture(const DeviceControllerFixture&) = delete;
    DeviceControllerFixture& operator=(const DeviceControllerFixture&) = delete;

    // Hands the services to the program's controller; its result.
    bool initController();
    // Shuts the controller down, destroys the open device and lets everything end; once.
    void close();

    // Lets every device task, profile routine, posted event and deferred deletion of the program run to its end.
    static void settle();

    RecordingServices services;
    KConfigFileController files;
    HConfigView profiles;
    HMacroName macroNames;
    HMacroType macroType;
    KImageModel image;
    KLightModel lights;
    KKeyModel keys;
    FOledModel oled;
    FBattreyModel battery;
    KDpiModel dpi;
    KReportModel report;
    FKeyLightModel keyLights;
    HEquipmentList equipment;
    KDeviceController* controller = nullptr;
    // The receiver of the bench's connections to the controller: they end with the bench.
    QObject context;

private:
    bool m_closed = false;
};
