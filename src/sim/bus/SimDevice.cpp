/*
 * Builds the collections that simulated interfaces declare. make sets the three caps lengths and,
 * given a feature report id, one 8-bit value capability. withReport declares per-id lengths and
 * keeps the caps length at the largest, and lengthOf answers the length a transfer must have.
 */
#include "sim/bus/SimDevice.h"

SimCollection SimCollection::make(quint16 usagePage, quint16 usage, quint16 inputLength, quint16 outputLength,
                                  quint16 featureLength, int featureReportId)
{
    SimCollection c;
    c.usagePage = usagePage;
    c.usage = usage;
    c.inputReportByteLength = inputLength;
    c.outputReportByteLength = outputLength;
    c.featureReportByteLength = featureLength;
    if (featureReportId >= 0) {
        KHID::HidValueCaps value;
        value.usagePage = usagePage;
        value.reportId = quint8(featureReportId);
        value.bitSize = 8;
        // Lengths count the id byte, so a 65-byte feature report holds 64 values; a zero length
        // gives 0 values rather than a wrapped count.
        value.reportCount = featureLength > 0 ? quint16(featureLength - 1) : 0;
        value.logicalMax = 255;
        c.featureValueCaps.append(value);
    }
    return c;
}

quint16& SimCollection::capsLength(KHID::HidReportKind kind)
{
    switch (kind) {
    case KHID::HidReportKind::Input:
        return inputReportByteLength;
    case KHID::HidReportKind::Output:
        return outputReportByteLength;
    case KHID::HidReportKind::Feature:
        break;
    }
    return featureReportByteLength;
}

SimCollection& SimCollection::withReport(KHID::HidReportKind kind, quint8 id, quint16 length)
{
    QMap<quint8, quint16>& ids = reportLengths.of(kind);
    // The first declared id of a kind replaces the length make set: make with input 33, then
    // withReport(Input, 5, 9), leaves 9, not 33.
    if (ids.isEmpty())
        capsLength(kind) = 0;
    ids.insert(id, length);
    capsLength(kind) = qMax(capsLength(kind), length);
    return *this;
}

quint16 SimCollection::lengthOf(KHID::HidReportKind kind, quint8 id) const
{
    KHID::HidCaps caps;
    caps.inputReportByteLength = inputReportByteLength;
    caps.outputReportByteLength = outputReportByteLength;
    caps.featureReportByteLength = featureReportByteLength;
    return KHID::reportLength(caps, reportLengths, kind, id);
}
