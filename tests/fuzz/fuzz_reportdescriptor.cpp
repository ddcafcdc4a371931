// The report-descriptor parser takes bytes straight from a device: it must refuse any malformed descriptor
// cleanly, and what it accepts must keep the bounds the HID layer relies on.

#include "FuzzSupport.h"

#include "platform/hid/ReportDescriptor.h"

using KHID::ReportDescriptor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ReportDescriptor descriptor = ReportDescriptor::parse(fuzzInput(data, size));
    if (!descriptor.isValid()) {
        FUZZ_CHECK(descriptor.collections().isEmpty());
        FUZZ_CHECK(!descriptor.errorString().isEmpty());
        return 0;
    }
    FUZZ_CHECK(int(size) <= ReportDescriptor::kMaxDescriptorBytes);
    // Each top-level collection costs at least three bytes (Collection with its data, End Collection).
    FUZZ_CHECK(descriptor.collections().size() <= ReportDescriptor::kMaxDescriptorBytes / 3);
    for (const KHID::HidTopLevelCollection& collection : descriptor.collections()) {
        const KHID::HidCaps& caps = collection.caps;
        const quint16 capsLengths[] = {caps.inputReportByteLength, caps.outputReportByteLength,
                                       caps.featureReportByteLength};
        for (int kind = 0; kind < KHID::kHidReportKinds; ++kind) {
            FUZZ_CHECK(capsLengths[kind] <= ReportDescriptor::kMaxReportBytes + 1);
            // The caps are the largest report of the kind; every report has its id byte and data.
            quint16 largest = 0;
            for (const quint16 length : collection.reportLengths.byId[kind]) {
                FUZZ_CHECK(length >= 2);
                largest = qMax(largest, length);
            }
            FUZZ_CHECK(largest == capsLengths[kind]);
            // An unnumbered kind has the one report 0.
            if (!descriptor.isNumbered(KHID::HidReportKind(kind)))
                FUZZ_CHECK(collection.reportLengths.byId[kind].keys() == QList<quint8>{0}
                           || collection.reportLengths.byId[kind].isEmpty());
        }
        for (int i = 1; i < collection.inputReportIds.size(); ++i)
            FUZZ_CHECK(collection.inputReportIds.at(i - 1) < collection.inputReportIds.at(i));
        for (quint8 id : collection.inputReportIds)
            FUZZ_CHECK(collection.reportLengths.byId[int(KHID::HidReportKind::Input)].contains(id));
    }
    return 0;
}
