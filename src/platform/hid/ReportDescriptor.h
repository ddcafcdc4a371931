#pragma once

// A HID report descriptor, split into its top-level collections the way the Windows HID stack presents
// them: one interface per top-level collection, each with its usage, report byte lengths that count the id
// byte, and its feature value capabilities.
//
// Reports are counted as the kernel counts them, since hidraw hands every transfer to the device as it is:
// one report per kind and id for the whole descriptor, made of all the fields of that kind and id wherever
// they stand (a report id may have fields in two collections, or outside every collection), and a kind's
// reports carry an id byte on the wire only when some field of that kind names a report id.
//
// The bytes come from the device, so nothing in them is trusted: every item, length and count is bounded.
// The bounds are the kernel's own, so that every descriptor the kernel accepts is accepted here; one that
// breaks a bound or the item grammar gives no collection at all and says why.

#include "platform/hid/HidTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace KHID {

// What one top-level collection looks like to the HID layer.
struct HidTopLevelCollection {
    HidCaps caps;
    // Variable feature items wider than one bit, in descriptor order.
    QList<HidValueCaps> featureValueCaps;
    // Ids of the input reports that belong to this collection, ascending (0 when the device numbers none).
    QList<quint8> inputReportIds;
    // Every report the collection has fields in, per kind and id, at its length in the whole descriptor
    // (id byte included). The caps hold the largest of each kind.
    HidReportLengths reportLengths;
};

class ReportDescriptor
{
public:
    // The kernel's bounds; beyond them a descriptor is rejected.
    static constexpr int kMaxDescriptorBytes = 4096;       // the largest descriptor the kernel reads
    static constexpr int kMaxGlobalStackDepth = 8;         // looser than the kernel's 4
    static constexpr int kMaxUsagesPerItem = 12288;        // usages of one main item
    static constexpr quint32 kMaxReportSizeBits = 256;
    static constexpr quint32 kMaxReportCount = 12288;
    static constexpr quint32 kMaxReportBytes = 16383;      // one report without its id byte: a 16 KiB buffer
    // Nesting and the number of collections have no bound of their own: the descriptor's size bounds them.

    // Parses descriptor; an invalid result has no collections and says why in errorString().
    static ReportDescriptor parse(const QByteArray& descriptor);

    bool isValid() const { return m_valid; }
    QString errorString() const { return m_error; }
    // True when the device prefixes its reports of this kind with a report id.
    bool isNumbered(HidReportKind kind) const { return m_numbered[int(kind)]; }
    const QList<HidTopLevelCollection>& collections() const { return m_collections; }

private:
    bool m_valid = false;
    bool m_numbered[kHidReportKinds] = {false, false, false};
    QString m_error;
    QList<HidTopLevelCollection> m_collections;
};

} // namespace KHID
