#include "devices/mouse/twopage/TwoPageFamily.h"

#include "common/DeviceIds.h"
#include "devices/mouse/twopage/FDeviceDunmor_Hollis.h"
#include "devices/mouse/twopage/HDeviceHarlo_Hollis.h"
#include "devices/mouse/twopage/HDeviceUlverd.h"
#include "devices/mouse/twopage/HDeviceUlverd_LOW.h"

namespace {

constexpr DeviceRegistration kTwoPageMice[] = {
    {DeviceIds::kUlverd, &constructDevice<HDeviceUlverd>},
    {DeviceIds::kUlverdLow, &constructDevice<HDeviceUlverd_LOW>},
    {DeviceIds::kHarloHollis, &constructDevice<HDeviceHarlo_Hollis>},
    {DeviceIds::kDunmorHollis, &constructDevice<FDeviceDunmor_Hollis>},
};

// A model of the catalogue that a class serves and that no line here registers: the value shown is its id
// (in decimal).
static_assert(firstUnregistered(DeviceIds::Family::TwoPageMouse, kTwoPageMice) == 0,
              "every two-page mouse of the catalogue has its class registered");

} // namespace

DeviceFamily twoPageFamily()
{
    return deviceFamily(kTwoPageMice);
}
