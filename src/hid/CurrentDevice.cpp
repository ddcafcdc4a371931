#include "hid/CurrentDevice.h"

namespace {

CurrentDevice& stored()
{
    static CurrentDevice device;
    return device;
}

} // namespace

CurrentDevice CurrentDevice::get()
{
    return stored();
}

void CurrentDevice::publish(const CurrentDevice& device)
{
    stored() = device;
}
