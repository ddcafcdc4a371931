/*
 * Chooses a report's byte length from the per-id table when it declares that kind, otherwise from
 * the collection's capabilities.
 */
#include "platform/hid/HidTypes.h"

namespace KHID {

quint16 capsReportLength(const HidCaps& caps, HidReportKind kind)
{
    switch (kind) {
    case HidReportKind::Input:
        return caps.inputReportByteLength;
    case HidReportKind::Output:
        return caps.outputReportByteLength;
    case HidReportKind::Feature:
        return caps.featureReportByteLength;
    }
    // Reached only for a value outside the three kinds.
    return 0;
}

quint16 reportLength(const HidCaps& caps, const HidReportLengths& lengths, HidReportKind kind, quint8 id)
{
    const QMap<quint8, quint16>& ids = lengths.of(kind);
    // Feature ids {1: 9, 2: 33}: id 2 gives 33, id 3 gives 0; no feature ids:
    // caps.featureReportByteLength.
    return ids.isEmpty() ? capsReportLength(caps, kind) : ids.value(id, 0);
}

} // namespace KHID
