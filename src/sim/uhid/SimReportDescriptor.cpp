/*
 * Builds a HID report descriptor byte by byte from a SimDevice. Each collection becomes an
 * application collection with a shared logical range and 8-bit report size. Each declared report
 * of each kind becomes one Push/Pop-wrapped main item, sized to the report minus its id byte.
 * reportsOf decides which reports and ids a collection has, and falls back to the collection's
 * plain byte lengths when no per-id map is declared. item picks the shortest encoding for each
 * value.
 */
#include "sim/uhid/SimReportDescriptor.h"

#include <QList>
#include <QPair>

namespace SimReportDescriptor {
namespace {

using KHID::HidReportKind;

// Short items: the prefix's low two bits give the size of the data that follows (1, 2 or 4 bytes).
constexpr quint8 kUsagePage = 0x04;
constexpr quint8 kUsage = 0x08;
constexpr quint8 kCollection = 0xA0;
constexpr quint8 kEndCollection = 0xC0;
constexpr quint8 kLogicalMin = 0x14;
constexpr quint8 kLogicalMax = 0x24;
constexpr quint8 kReportSize = 0x74;
constexpr quint8 kReportId = 0x84;
constexpr quint8 kReportCount = 0x94;
constexpr quint8 kPush = 0xA4;
constexpr quint8 kPop = 0xB4;
constexpr quint8 kInput = 0x80;
constexpr quint8 kOutput = 0x90;
constexpr quint8 kFeature = 0xB0;

constexpr quint8 kApplication = 0x01;
constexpr quint8 kDataVariableAbsolute = 0x02;
constexpr quint16 kMakersPage = 0xFF00;
constexpr quint16 kFieldUsage = 0x01;

// The tags have zero size bits, so or-ing 1, 2 or 3 selects one, two or four little-endian data
// bytes: Usage Page 0xFF00 becomes 06 00 FF, and 0 takes one byte.
void item(QByteArray& out, quint8 tag, quint32 value)
{
    if (value <= 0xFF) {
        out.append(char(tag | 1)).append(char(value));
    } else if (value <= 0xFFFF) {
        out.append(char(tag | 2)).append(char(value & 0xFF)).append(char(value >> 8));
    } else {
        out.append(char(tag | 3));
        for (int i = 0; i < 4; ++i)
            out.append(char(value >> (8 * i)));
    }
}

// Items without data (Push, Pop, End Collection) are the tag alone, with size bits zero.
void bare(QByteArray& out, quint8 tag)
{
    out.append(char(tag));
}

// The reports of one kind a collection declares, as (id, length with the id byte), in the order they go out.
QList<QPair<quint8, quint16>> reportsOf(const SimCollection& c, HidReportKind kind)
{
    QList<QPair<quint8, quint16>> reports;
    const QMap<quint8, quint16>& declared = c.reportLengths.of(kind);
    // Per-id lengths go out in ascending id order, as the map keeps them, except that the feature
    // id featureId names is moved to the front when it is declared.
    if (!declared.isEmpty()) {
        // The feature report the value capabilities name first goes first: it is the collection's report id.
        const quint8 first = featureId(c);
        if (kind == HidReportKind::Feature && declared.contains(first))
            reports.append({first, declared.value(first)});
        for (auto it = declared.cbegin(); it != declared.cend(); ++it) {
            if (!(kind == HidReportKind::Feature && it.key() == first))
                reports.append({it.key(), it.value()});
        }
        return reports;
    }
    // Without per-id lengths, one report of the collection's plain byte length is used, with id 0
    // except for feature reports, which take featureId's id; a zero length declares none.
    const quint16 length = kind == HidReportKind::Input    ? c.inputReportByteLength
                            : kind == HidReportKind::Output ? c.outputReportByteLength
                                                            : c.featureReportByteLength;
    if (length > 0)
        reports.append({kind == HidReportKind::Feature ? featureId(c) : quint8(0), length});
    return reports;
}

} // namespace

quint8 featureId(const SimCollection& collection)
{
    // Zero, meaning unnumbered, when the collection has no feature value capabilities.
    return collection.featureValueCaps.isEmpty() ? 0 : collection.featureValueCaps.first().reportId;
}

QByteArray of(const SimDevice& device)
{
    QByteArray out;
    for (const SimCollection& c : device.collections) {
        item(out, kUsagePage, c.usagePage);
        item(out, kUsage, c.usage);
        item(out, kCollection, kApplication);
        item(out, kLogicalMin, 0);
        // Logical values are signed: 255 needs two bytes.
        out.append(char(kLogicalMax | 2)).append(char(0xFF)).append(char(0x00));
        item(out, kReportSize, 8);
        const struct {
            HidReportKind kind;
            quint8 tag;
        } kinds[] = {{HidReportKind::Input, kInput}, {HidReportKind::Output, kOutput}, {HidReportKind::Feature, kFeature}};
        for (const auto& k : kinds) {
            // A collection on page 0x0001 puts its input and output fields on 0xFF00 but its
            // feature fields on 0x0001; one on 0xFF00 or above keeps its own page for all three.
            const quint16 page = k.kind == HidReportKind::Feature || c.usagePage >= kMakersPage ? c.usagePage : kMakersPage;
            for (const auto& report : reportsOf(c, k.kind)) {
                if (report.second < 2)
                    continue;   // an id alone carries nothing
                bare(out, kPush);
                // Id 0 marks an unnumbered report, so no Report ID item is written for it.
                if (report.first != 0)
                    item(out, kReportId, report.first);
                item(out, kUsagePage, page);
                item(out, kUsage, kFieldUsage);
                // The count leaves out the id byte: a 65-byte report declares 64 fields of 8 bits.
                item(out, kReportCount, quint32(report.second - 1));
                item(out, k.tag, kDataVariableAbsolute);
                bare(out, kPop);
            }
        }
        bare(out, kEndCollection);
    }
    return out;
}

} // namespace SimReportDescriptor
