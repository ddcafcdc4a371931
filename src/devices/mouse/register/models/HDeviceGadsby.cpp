/*
 * Gadsby model of the Farrant line: its own product id on the base's opening, with the DPI list
 * kept as five one-byte stages through the Farrant helpers.
 */
#include "devices/mouse/register/models/HDeviceGadsby.h"

#include "common/DeviceIds.h"

HDeviceGadsby::HDeviceGadsby(QObject* parent)
    : HDeviceGadsby(DeviceIds::kGadsby, parent)
{
}

HDeviceGadsby::HDeviceGadsby(int pid, QObject* parent)
    : KDeviceFarrant(pid, parent)
{
}

QVector<int> HDeviceGadsby::getDpiList()
{
    return readFiveStages();
}

bool HDeviceGadsby::setDpiList(const QVector<int>& values)
{
    // The stage switches come from the session's UI state, so only the values change.
    return writeFiveStages(values, session().uiState().dpiEnable);
}

bool HDeviceGadsby::setDpiStages(const QVector<int>& values, const QVector<bool>& enable)
{
    return writeFiveStages(values, enable);
}
