#pragma once

// Small stand-ins for the HID types the device code was designed around: a handle whose null value plays
// the invalid handle, the capabilities of one top-level collection and one feature value capability.

#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>

namespace KHID {

using HANDLE = qintptr;
using DWORD = quint32;
using BYTE = quint8;

constexpr HANDLE INVALID_HANDLE_VALUE = -1;

// Capabilities of one top-level collection. Report byte lengths include the report id byte
// (one more than the largest report of that type; 0 when the collection has none of that type).
struct HidCaps {
    quint16 usage = 0;
    quint16 usagePage = 0;
    quint16 inputReportByteLength = 0;
    quint16 outputReportByteLength = 0;
    quint16 featureReportByteLength = 0;
    quint16 numberLinkCollectionNodes = 0;
    quint16 numberInputButtonCaps = 0;
    quint16 numberInputValueCaps = 0;
    quint16 numberInputDataIndices = 0;
    quint16 numberOutputButtonCaps = 0;
    quint16 numberOutputValueCaps = 0;
    quint16 numberOutputDataIndices = 0;
    quint16 numberFeatureButtonCaps = 0;
    quint16 numberFeatureValueCaps = 0;
    quint16 numberFeatureDataIndices = 0;
};

// One feature value capability: a Variable feature item wider than one bit.
struct HidValueCaps {
    quint16 usagePage = 0;
    quint8 reportId = 0;
    quint16 bitSize = 0;
    quint16 reportCount = 0;
    quint16 usageMin = 0;
    quint16 usageMax = 0;
    qint32 logicalMin = 0;
    qint32 logicalMax = 0;
};

enum class HidReportKind : quint8 { Input = 0, Output = 1, Feature = 2 };
constexpr int kHidReportKinds = 3;

// The byte length of each report of one top-level collection, per kind and report id, as it travels through
// the HID layer: the id byte (0 for a device that numbers no reports of that kind) and the report's own bytes.
// Reports of one id may differ in length from those of another; each goes at its own length.
//
// A kind without any entry declares no ids: every report of that kind has the collection's length
// (HidCaps). A kind with entries has exactly those reports.
struct HidReportLengths {
    QMap<quint8, quint16> byId[kHidReportKinds];

    QMap<quint8, quint16>& of(HidReportKind kind) { return byId[int(kind)]; }
    const QMap<quint8, quint16>& of(HidReportKind kind) const { return byId[int(kind)]; }
};

// The collection's largest report of a kind, id byte included; 0 when it has none of that kind.
quint16 capsReportLength(const HidCaps& caps, HidReportKind kind);
// The length of report id of that kind, id byte included: from lengths when they declare the kind's ids
// (0 for an id they do not declare), otherwise the collection's length.
quint16 reportLength(const HidCaps& caps, const HidReportLengths& lengths, HidReportKind kind, quint8 id);

// Everything enumeration knows about one top-level collection.
struct HidInterfaceInfo {
    QString path;
    quint16 vendorId = 0;
    quint16 productId = 0;
    quint16 versionNumber = 0;
    QString productName;
    HidCaps caps;
    QList<HidValueCaps> featureValueCaps;
    HidReportLengths reportLengths;
};

} // namespace KHID
