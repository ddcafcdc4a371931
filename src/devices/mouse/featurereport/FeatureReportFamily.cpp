/*
 * Maps each feature-report mouse id to a constructor for the class that serves it, and gives the
 * table to deviceFamily to build this family. A compile-time check requires firstUnregistered to
 * find no model of the FeatureReportMouse family without a row here, so the build fails until
 * every such model is registered.
 */
#include "devices/mouse/featurereport/FeatureReportFamily.h"

#include "common/DeviceIds.h"
#include "devices/mouse/featurereport/HDeviceKinloch.h"
#include "devices/mouse/featurereport/HDeviceKinloch_Hollis.h"
#include "devices/mouse/featurereport/HDeviceLorrim.h"
#include "devices/mouse/featurereport/KDeviceDunmor.h"
#include "devices/mouse/featurereport/KDeviceGarrick.h"
#include "devices/mouse/featurereport/KDeviceHarlo.h"
#include "devices/mouse/featurereport/KDeviceIvell.h"

namespace {

// Each row pairs a product id with constructDevice for its class. A new model of this family needs
// a row here, or the static_assert below fails.
constexpr DeviceRegistration kFeatureReportMice[] = {
    {DeviceIds::kDunmor, &constructDevice<KDeviceDunmor>},
    {DeviceIds::kGarrick, &constructDevice<KDeviceGarrick>},
    {DeviceIds::kHarlo, &constructDevice<KDeviceHarlo>},
    {DeviceIds::kIvell, &constructDevice<KDeviceIvell>},
    {DeviceIds::kLorrim, &constructDevice<HDeviceLorrim>},
    {DeviceIds::kKinloch, &constructDevice<HDeviceKinloch>},
    {DeviceIds::kKinlochHollis, &constructDevice<HDeviceKinloch_Hollis>},
};

// A model of the catalogue that a class serves and that no line here registers: the value shown is its id
// (in decimal).
static_assert(firstUnregistered(DeviceIds::Family::FeatureReportMouse, kFeatureReportMice) == 0,
              "every feature-report mouse of the catalogue has its class registered");

} // namespace

DeviceFamily featureReportFamily()
{
    return deviceFamily(kFeatureReportMice);
}
