/*
 * Keeps one device value that publish and clear overwrite, and get hands back as a copy.
 */
#include "hid/CurrentDevice.h"

namespace {

CurrentDevice::Value& stored()
{
    // Made on first use, so a get before any publish returns the default empty value.
    static CurrentDevice::Value device;
    return device;
}

} // namespace

CurrentDevice::Value CurrentDevice::get()
{
    return stored();
}

void CurrentDevice::publish(const Value& device)
{
    stored() = device;
}

void CurrentDevice::clear()
{
    stored() = Value();
}
