/*
 * Yarrin model of the Farrant line: its own product id on the base's opening, with the DPI list
 * kept as five one-byte stages through the Farrant helpers.
 */
#include "devices/mouse/register/models/HDeviceYarrin.h"

#include "common/DeviceIds.h"

HDeviceYarrin::HDeviceYarrin(QObject* parent)
    : HDeviceYarrin(DeviceIds::kYarrin, parent)
{
}

HDeviceYarrin::HDeviceYarrin(int pid, QObject* parent)
    : KDeviceFarrant(pid, parent)
{
}

QVector<int> HDeviceYarrin::getDpiList()
{
    return readFiveStages();
}

bool HDeviceYarrin::setDpiList(const QVector<int>& values)
{
    // The stage switches come from the session's UI state, so only the values change.
    return writeFiveStages(values, session().uiState().dpiEnable);
}

bool HDeviceYarrin::setDpiStages(const QVector<int>& values, const QVector<bool>& enable)
{
    return writeFiveStages(values, enable);
}
