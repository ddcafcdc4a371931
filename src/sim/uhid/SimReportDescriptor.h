#pragma once

// The report descriptor a simulated interface declares, as its firmware would send it: one application
// collection per collection of the interface, with every report the collection declares, each at its own id and
// length. Handed to the kernel (uhid) it gives the same interfaces, lengths and ids as the simulated bus.
//
// Every field is a run of bytes (Report Size 8, logical 0 to 255) under one usage, inside a Push/Pop of the
// global state, so that a numbered report never passes its id on to an unnumbered one. Feature fields use the
// collection's usage page (their value capabilities keep it); input and output fields of a collection that is
// not the maker's own use a page of the maker's, so that the system's input handling maps none of them.

#include "sim/bus/SimDevice.h"

#include <QByteArray>

namespace SimReportDescriptor {

QByteArray of(const SimDevice& device);

// The report id an unnumbered collection's feature report has on the wire: its first value capability's.
quint8 featureId(const SimCollection& collection);

} // namespace SimReportDescriptor
