#pragma once

#include "platform/hid/HidTypes.h"

#include <QList>
#include <QString>

// One top-level collection of a simulated interface. Report lengths count the id byte, as the HID layer
// reports them (0: the collection has no report of that type).
//
// As a device's descriptor does, the collection gives every report its length: a kind without declared ids
// has all its reports at the collection's length, a kind with declared ids (reportLengths) has those reports
// only, each at its own length. The bus refuses a transfer at any other length, as a device stalls it.
struct SimCollection {
    quint16 usagePage = 0;
    quint16 usage = 0;
    quint16 inputReportByteLength = 0;
    quint16 outputReportByteLength = 0;
    quint16 featureReportByteLength = 0;
    // Feature value capabilities in descriptor order; the first one's report id is the collection's.
    QList<KHID::HidValueCaps> featureValueCaps;
    KHID::HidReportLengths reportLengths;

    // A collection whose feature reports carry reportId (one value capability of that id).
    static SimCollection make(quint16 usagePage, quint16 usage, quint16 inputLength, quint16 outputLength,
                              quint16 featureLength, int featureReportId = -1);

    // Declares report id of kind at length (id byte included); the collection's length of that kind becomes
    // the largest declared.
    SimCollection& withReport(KHID::HidReportKind kind, quint8 id, quint16 length);
    // The length a transfer of report id of kind must have; 0 when the collection has no such report.
    quint16 lengthOf(KHID::HidReportKind kind, quint8 id) const;
    quint16& capsLength(KHID::HidReportKind kind);
};

// One simulated USB interface, as the firmware presents it.
struct SimDevice {
    quint16 vendorId = 0;
    quint16 productId = 0;
    quint16 versionNumber = 0;
    QString productName;
    int interfaceNumber = -1;   // -1: not part of a composite device (no "&mi_NN" in its paths)
    QList<SimCollection> collections;
};
