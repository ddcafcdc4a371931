#pragma once

#include "common/DeviceIds.h"

#include <QtGlobal>

#include <cstddef>

class KBaseDevice;

// One line of a family's registration table: the class that serves a product id. A family lists every model
// class it can create; the device factory joins the families' tables.
struct DeviceRegistration {
    quint16 pid;
    KBaseDevice* (*create)();
};

template <typename Device>
KBaseDevice* constructDevice()
{
    return new Device();
}

// A family's table, as the factory reads it.
struct DeviceFamily {
    const DeviceRegistration* begin;
    const DeviceRegistration* end;
};

template <std::size_t N>
constexpr DeviceFamily deviceFamily(const DeviceRegistration (&table)[N])
{
    return {table, table + N};
}

// The first model of a catalogue family that a class serves (its row has no noClass text) and that a table leaves
// unregistered; 0 when the table registers them all. Each family's table is held to the catalogue with it.
template <std::size_t N>
constexpr quint16 firstUnregistered(DeviceIds::Family family, const DeviceRegistration (&table)[N])
{
    return DeviceIds::firstUnlisted(family, table, [](const DeviceRegistration& r) { return r.pid; });
}
