#pragma once

#include <QVector>

// The DPI stages in the two forms they take. The page and the profile hold each stage in its place, with its
// value and its switch, also when it is switched off. A device holds its switched-on stages first, in stage
// order, then the others: with their values (the register and two-page mice) or as 0 (the two-collection and
// feature-report mice, which keep no value for a stage switched off). The device also counts its current stage
// over the switched-on stages only. Pure: callable from any thread.
namespace DpiStages {

struct Stages {
    QVector<int> values;
    QVector<bool> enable;
};

// The stages in their places, read back from a device's list. deviceOn is how many stages the device has
// switched on (-1 when it cannot tell: then as many as the page switches on). When the page's switches agree
// with the device's count, each switched-on stage takes the next of the device's first values and each
// switched-off stage the next of the rest; otherwise the device's own order stands (its first stages on).
// A switched-off stage the device keeps no value for takes the page's value (shown), as the user set it.
// As many stages as the device lists.
Stages fromDevice(const QVector<int>& device, int deviceOn, const QVector<bool>& enable, const QVector<int>& shown);

// The stage (in place) of the device's index among the switched-on stages; -1 when there is none.
int stageOfDeviceIndex(const QVector<bool>& enable, int deviceIndex);

// Whether a device's list holds the stages as they stand in place: the switched-on stages' values first, in
// order, then the switched-off ones (or 0 where the device keeps none), and as many switched on as deviceOn
// says (when it can tell). Stages beyond the device's list are not compared.
bool deviceHolds(const QVector<int>& device, int deviceOn, const Stages& stages);

} // namespace DpiStages
