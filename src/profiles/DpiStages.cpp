/*
 * Converts DPI stages between the page's in-place form and a device's list, which puts the
 * switched-on stages first, and maps a device stage index back to its place. fromDevice and
 * deviceHolds share isOn, so in both a stage with no switch counts as on.
 */
#include "profiles/DpiStages.h"

#include <algorithm>

namespace DpiStages {

namespace {

bool isOn(const QVector<bool>& enable, int stage)
{
    // A stage without a switch counts as on, as the devices take it.
    return stage >= enable.size() || enable.at(stage);
}

} // namespace

Stages fromDevice(const QVector<int>& device, int deviceOn, const QVector<bool>& enable, const QVector<int>& shown)
{
    const int count = int(device.size());
    int switchedOn = 0;
    for (int stage = 0; stage < count; ++stage)
        switchedOn += isOn(enable, stage) ? 1 : 0;
    // -1 falls back to the page's own count, and a larger device count is clamped to the list's
    // length.
    const int on = deviceOn >= 0 ? qMin(deviceOn, count) : switchedOn;
    Stages stages;
    stages.values.resize(count);
    stages.enable.resize(count);
    for (int stage = 0; stage < count; ++stage)
        stages.enable[stage] = on == switchedOn ? isOn(enable, stage) : stage < on;
    int nextOn = 0;
    int nextOff = on;
    // Example: device [400, 800, 1600, 3200], deviceOn 2 and page [on, off, on, off] agree, so the
    // stages get 400, 1600, 800, 3200.
    for (int stage = 0; stage < count; ++stage) {
        if (stages.enable.at(stage)) {
            stages.values[stage] = device.at(nextOn++);
            continue;
        }
        const int kept = nextOff < count ? device.at(nextOff) : 0;
        ++nextOff;
        // A 0 or a missing device value takes the page's value, and shown.value gives 0 past the
        // end of shown.
        stages.values[stage] = kept != 0 ? kept : shown.value(stage);
    }
    return stages;
}

int stageOfDeviceIndex(const QVector<bool>& enable, int deviceIndex)
{
    if (deviceIndex < 0)
        return -1;
    int seen = 0;
    for (int stage = 0; stage < enable.size(); ++stage) {
        // seen counts the switched-on stages so far: enable [on, off, on] with deviceIndex 1 gives
        // stage 2. Unlike isOn, stages past the end of enable are never counted.
        if (enable.at(stage) && seen++ == deviceIndex)
            return stage;
    }
    return -1;
}

bool deviceHolds(const QVector<int>& device, int deviceOn, const Stages& stages)
{
    QVector<int> on;
    QVector<int> off;
    for (int stage = 0; stage < stages.values.size(); ++stage)
        (isOn(stages.enable, stage) ? on : off) << stages.values.at(stage);
    if (deviceOn >= 0 && deviceOn != qMin(int(on.size()), int(device.size())))
        return false;
    for (int i = 0; i < on.size() && i < device.size(); ++i) {
        if (device.at(i) != on.at(i))
            return false;
    }
    for (int i = 0; i < off.size() && on.size() + i < device.size(); ++i) {
        const int held = device.at(on.size() + i);
        if (held != 0 && held != off.at(i))
            return false;
    }
    return true;
}

} // namespace DpiStages
