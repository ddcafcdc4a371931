#include "DescriptorFixture.h"
#include "platform/hid/ReportDescriptor.h"

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

using KHID::HidReportKind;
using KHID::HidTopLevelCollection;
using KHID::ReportDescriptor;

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// "page/usage in/out/feature in[input ids] fv[id:bits*count ...]" of one collection.
QString summary(const HidTopLevelCollection& c)
{
    QStringList ids;
    for (quint8 id : c.inputReportIds)
        ids << QString::number(id);
    QStringList caps;
    for (const KHID::HidValueCaps& v : c.featureValueCaps)
        caps << QStringLiteral("%1:%2*%3").arg(v.reportId).arg(v.bitSize).arg(v.reportCount);
    return QStringLiteral("%1/%2 %3/%4/%5 in[%6] fv[%7]")
        .arg(c.caps.usagePage, 4, 16, QLatin1Char('0'))
        .arg(c.caps.usage, 4, 16, QLatin1Char('0'))
        .arg(c.caps.inputReportByteLength)
        .arg(c.caps.outputReportByteLength)
        .arg(c.caps.featureReportByteLength)
        .arg(ids.join(QLatin1Char(',')))
        .arg(caps.join(QLatin1Char(' ')));
}

// The kinds whose reports carry an id byte, as "input,output,feature" (empty when none does).
QString numberedKinds(const ReportDescriptor& d)
{
    QStringList kinds;
    if (d.isNumbered(HidReportKind::Input))
        kinds << QStringLiteral("input");
    if (d.isNumbered(HidReportKind::Output))
        kinds << QStringLiteral("output");
    if (d.isNumbered(HidReportKind::Feature))
        kinds << QStringLiteral("feature");
    return kinds.join(QLatin1Char(','));
}

// "kind id:length ..." of every report of one collection.
QString reportLengths(const HidTopLevelCollection& c)
{
    static const char* const kinds[] = {"in", "out", "feat"};
    QStringList out;
    for (int kind = 0; kind < KHID::kHidReportKinds; ++kind) {
        for (auto it = c.reportLengths.byId[kind].cbegin(); it != c.reportLengths.byId[kind].cend(); ++it)
            out << QStringLiteral("%1 %2:%3").arg(QLatin1String(kinds[kind])).arg(it.key()).arg(it.value());
    }
    return out.join(QLatin1Char(' '));
}

// Counts reports from the HID item grammar alone, independently of the parser: a walk over the
// items that keeps the global state (with push and pop), the collection depth and, per top-level
// collection, the kinds and ids its main items name; each report's bits are the sum of report size x report
// count of all main items of its kind and id, wherever they stand.
struct ReportWalk {
    struct Report {
        int kind;
        int id;
        bool operator<(const Report& o) const { return kind != o.kind ? kind < o.kind : id < o.id; }
    };
    QMap<Report, quint64> bits;
    QList<QSet<QPair<int, int>>> collections;  // per top-level collection: (kind, id) of its main items
    bool numbered[3] = {false, false, false};

    explicit ReportWalk(const QByteArray& d)
    {
        struct Globals {
            quint64 size = 0, count = 0;
            int id = 0;
        } g;
        QList<Globals> stack;
        int depth = 0;
        int i = 0;
        while (i < d.size()) {
            const quint8 prefix = quint8(d[i]);
            if (prefix == 0xFE) {  // long item: its data size is the next byte
                i += 3 + quint8(d[i + 1]);
                continue;
            }
            const int size = (prefix & 3) == 3 ? 4 : (prefix & 3);
            quint32 value = 0;
            for (int b = 0; b < size; ++b)
                value |= quint32(quint8(d[i + 1 + b])) << (8 * b);
            const int type = (prefix >> 2) & 3;
            const int tag = prefix >> 4;
            i += 1 + size;
            if (type == 1) {  // global
                if (tag == 7)
                    g.size = value;
                else if (tag == 9)
                    g.count = value;
                else if (tag == 8)
                    g.id = int(value);
                else if (tag == 0xA)
                    stack << g;
                else if (tag == 0xB)
                    g = stack.takeLast();
            } else if (type == 0) {  // main
                if (tag == 0xA) {
                    if (depth++ == 0)
                        collections << QSet<QPair<int, int>>();
                } else if (tag == 0xC) {
                    --depth;
                } else if (tag == 8 || tag == 9 || tag == 0xB) {
                    const int kind = tag == 8 ? 0 : tag == 9 ? 1 : 2;
                    bits[{kind, g.id}] += g.size * g.count;
                    numbered[kind] = numbered[kind] || g.id != 0;
                    if (depth > 0)
                        collections.last().insert({kind, g.id});
                }
            }
        }
    }
};

QString descriptorFolder()
{
    // The real devices' descriptors lie beside the source tree, shared by every checkout.
    return QStringLiteral(CORVANE_SOURCE_DIR "/../shared/hid-descriptors");
}

QByteArray nested(int depth)
{
    QByteArray d = hex("06 00 FF 09 01");
    for (int i = 0; i < depth; ++i)
        d += hex("A1 02");
    d += hex("75 08 95 01 81 02");
    for (int i = 0; i < depth; ++i)
        d += hex("C0");
    return d;
}

} // namespace

class TestReportDescriptor : public QObject
{
    Q_OBJECT

    // The row's descriptor is accepted, the kinds it numbers are "numbered", and its collections, each
    // described by describe, are "expected".
    void checkCollections(QString (*describe)(const HidTopLevelCollection&))
    {
        QFETCH(QByteArray, descriptor);
        QFETCH(QString, numbered);
        QFETCH(QStringList, expected);
        const ReportDescriptor parsed = ReportDescriptor::parse(descriptor);
        QVERIFY2(parsed.isValid(), qPrintable(parsed.errorString()));
        QCOMPARE(numberedKinds(parsed), numbered);
        QStringList got;
        for (const HidTopLevelCollection& c : parsed.collections())
            got << describe(c);
        QCOMPARE(got, expected);
    }

private slots:
    void collections_data()
    {
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<QString>("numbered");
        QTest::addColumn<QStringList>("expected");

        // Vendor collection, report id 4, 64-byte reports both ways: the +1 for the id byte gives 65.
        QTest::newRow("vendor id 4")
            << hex("06 00 FF 09 01 A1 01 85 04 15 00 26 FF 00 75 08 95 40 09 02 81 02 09 03 91 02 C0")
            << "input,output" << QStringList{"ff00/0001 65/65/0 in[4] fv[]"};
        QTest::newRow("two application collections")
            << fixture("vendor-two-collections.bin") << "input,output,feature"
            << QStringList{"ff00/0001 65/65/8 in[4] fv[4:8*7]", "000c/0001 3/0/0 in[2] fv[]"};
        // No report ids: lengths still count the id byte, and the ids are 0.
        QTest::newRow("boot keyboard") << fixture("boot-keyboard.bin") << ""
                                       << QStringList{"0001/0006 9/2/0 in[0] fv[]"};
        // The nested physical collection stays inside the mouse collection.
        QTest::newRow("boot mouse") << fixture("boot-mouse.bin") << ""
                                    << QStringList{"0001/0002 4/0/0 in[0] fv[]"};
        // One-bit feature fields are no value capabilities, so the interface's report id stays 0.
        QTest::newRow("one-bit features")
            << hex("06 00 FF 09 01 A1 01 15 00 25 01 75 01 95 08 09 02 B1 02 95 05 B1 01 C0") << ""
            << QStringList{"ff00/0001 0/0/3 in[] fv[]"};
        // A logical collection inside an application collection is part of it, not a second interface.
        QTest::newRow("nested logical")
            << hex("06 00 FF 09 01 A1 01 85 07 09 02 A1 02 75 08 95 10 09 03 B1 02 C0 95 03 09 04 81 02 C0")
            << "input,feature" << QStringList{"ff00/0001 4/0/17 in[7] fv[7:8*16]"};
        // 32-bit usages carry their own page; the global page does not apply to them.
        QTest::newRow("extended usages")
            << hex("05 01 0B 01 00 00 FF A1 01 85 03 0B 02 00 0C 00 75 10 95 02 B1 02 C0") << "feature"
            << QStringList{"ff00/0001 0/0/5 in[] fv[3:16*2]"};
        // The page declared after the collection's usage still qualifies it; a usage that already has the
        // page in force ends the look back, and a usage with its own page keeps it.
        QTest::newRow("usage page after usage")
            << hex("09 01 06 00 FF A1 01 85 05 09 02 05 0C 09 03 0B 04 00 01 00 75 08 95 03 B1 02 C0") << "feature"
            << QStringList{"ff00/0001 0/0/4 in[] fv[5:8*3]"};
        // Push/pop restores the report id and sizes; padding (constant) counts toward the length.
        QTest::newRow("push pop and padding")
            << hex("06 00 FF 09 01 A1 01 85 01 75 08 95 02 A4 85 02 95 06 09 02 81 02 B4 09 03 81 02 75 04 95 01 81 01 C0")
            << "input" << QStringList{"ff00/0001 7/0/0 in[1,2] fv[]"};
        QTest::newRow("items outside collections ignored")
            << hex("75 08 95 04 81 02 06 00 FF 09 01 A1 01 75 08 95 02 09 01 91 02 C0") << ""
            << QStringList{"ff00/0001 0/3/0 in[] fv[]"};

        // What the kernel accepts, so must we: collections nested 20 deep (as the kernel's own test nests
        // them), a reserved item type between the items (skipped), a report count above 4096 (the kernel
        // allows 12288 usages) and reports above 4096 bytes (its buffer holds 16 KiB with the id byte).
        QTest::newRow("nested 20 deep") << nested(20) << "" << QStringList{"ff00/0001 2/0/0 in[0] fv[]"};
        QTest::newRow("reserved item type")
            << hex("06 00 FF 09 01 A1 01 0D 00 0E 00 01 75 08 95 02 81 02 C0") << ""
            << QStringList{"ff00/0001 3/0/0 in[0] fv[]"};
        QTest::newRow("report count 12288")
            << hex("06 00 FF 09 01 A1 01 85 02 15 00 25 01 75 01 96 00 30 09 01 B1 02 C0") << "feature"
            << QStringList{"ff00/0001 0/0/1537 in[] fv[]"};
        QTest::newRow("report of 16383 bytes")
            << hex("06 00 FF 09 01 A1 01 75 08 96 00 30 09 01 81 02 96 FF 0F 09 02 81 02 C0") << ""
            << QStringList{"ff00/0001 16384/0/0 in[0] fv[]"};
    }

    void collections() { checkCollections(summary); }

    // Reports as the kernel builds them: one per kind and id from all its fields, wherever they stand, and an
    // id byte on the wire only for the kinds whose fields name ids.
    void reportsPerKindAndId_data()
    {
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<QString>("numbered");
        QTest::addColumn<QStringList>("expected");

        // Feature report 3 has 4 bytes in the first collection and 6 in the second: 10 bytes for both.
        QTest::newRow("one id in two collections")
            << hex("06 00 FF 09 01 A1 01 85 03 75 08 95 04 09 01 B1 02 C0"
                   "06 00 FF 09 02 A1 01 85 03 75 08 95 06 09 01 B1 02 C0")
            << "feature" << QStringList{"feat 3:11", "feat 3:11"};
        // A field outside every collection belongs to the report of its id too.
        QTest::newRow("field outside the collections")
            << hex("06 00 FF 09 01 A1 01 85 05 75 08 95 02 09 01 91 02 C0 85 05 75 08 95 03 91 02") << "output"
            << QStringList{"out 5:6"};
        // Reports of different sizes in one collection: each at its own length, the caps the largest.
        QTest::newRow("ids of different lengths")
            << hex("06 00 FF 09 01 A1 01 75 08 85 01 95 07 09 01 B1 02 85 02 95 3F 09 01 B1 02"
                   "85 03 95 20 09 01 91 02 85 04 95 08 09 01 91 02 C0")
            << "output,feature" << QStringList{"out 3:33 out 4:9 feat 1:8 feat 2:64"};
        // Numbered feature reports, an unnumbered input report: only the features carry an id byte.
        QTest::newRow("numbered features, plain input")
            << hex("05 01 09 02 A1 01 75 08 95 03 09 30 81 02 85 05 95 07 09 31 B1 02 C0") << "feature"
            << QStringList{"in 0:4 feat 5:8"};
    }

    void reportsPerKindAndId() { checkCollections(reportLengths); }

    // Every real device's descriptor in the shared folder (keyboards, mice, gamepads, tablets, touch screens
    // and composite devices, one hex file each): it is accepted, and each collection's report of every kind
    // and id is as long as the independent walk counts it.
    void realDevices_data()
    {
        QTest::addColumn<QString>("file");
        if (!QFileInfo(descriptorFolder()).isDir())
            return;
        QDirIterator it(descriptorFolder(), {QStringLiteral("*.hex")}, QDir::Files, QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext())
            files << it.next();
        files.sort();
        for (const QString& file : qAsConst(files))
            QTest::newRow(qPrintable(QFileInfo(file).completeBaseName())) << file;
    }

    void realDevices()
    {
        if (!QFileInfo(descriptorFolder()).isDir())
            QSKIP(qPrintable(QStringLiteral("the real devices' descriptors are not there: ") + descriptorFolder()));
        QFETCH(QString, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray descriptor = QByteArray::fromHex(f.readAll().simplified().replace(' ', ""));
        QVERIFY(!descriptor.isEmpty());

        const ReportDescriptor parsed = ReportDescriptor::parse(descriptor);
        QVERIFY2(parsed.isValid(), qPrintable(parsed.errorString()));
        const ReportWalk walk(descriptor);
        QCOMPARE(parsed.collections().size(), walk.collections.size());
        for (int kind = 0; kind < KHID::kHidReportKinds; ++kind)
            QCOMPARE(parsed.isNumbered(HidReportKind(kind)), walk.numbered[kind]);

        for (int c = 0; c < walk.collections.size(); ++c) {
            const HidTopLevelCollection& tlc = parsed.collections().at(c);
            for (int kind = 0; kind < KHID::kHidReportKinds; ++kind) {
                QMap<quint8, quint16> expected;
                for (const QPair<int, int>& report : walk.collections.at(c)) {
                    const quint64 bits = walk.bits.value({report.first, report.second});
                    if (report.first != kind || bits == 0)
                        continue;
                    // On the wire: the report's bytes, plus the id byte where the kind uses ids. The HID
                    // layer always holds an id byte, 0 for an unnumbered kind (hidraw drops it).
                    const quint64 onWire = (bits + 7) / 8 + (walk.numbered[kind] ? 1 : 0);
                    expected.insert(quint8(report.second), quint16(onWire + (walk.numbered[kind] ? 0 : 1)));
                }
                QCOMPARE(tlc.reportLengths.byId[kind], expected);
                const quint16 largest = expected.isEmpty() ? 0 : *std::max_element(expected.begin(), expected.end());
                QCOMPARE(KHID::capsReportLength(tlc.caps, HidReportKind(kind)), largest);
            }
        }
    }

    void valueCapsDescribeTheField()
    {
        const ReportDescriptor parsed = ReportDescriptor::parse(fixture("vendor-two-collections.bin"));
        QVERIFY(parsed.isValid());
        const HidTopLevelCollection& vendor = parsed.collections().first();
        QCOMPARE(vendor.caps.numberFeatureValueCaps, quint16(1));
        QCOMPARE(vendor.caps.numberInputValueCaps, quint16(1));
        const KHID::HidValueCaps cap = vendor.featureValueCaps.first();
        QCOMPARE(cap.usagePage, quint16(0xFF00));
        QCOMPARE(cap.usageMin, quint16(4));
        QCOMPARE(cap.logicalMin, 0);
        QCOMPARE(cap.logicalMax, 255);
        QCOMPARE(parsed.collections().at(1).caps.numberInputButtonCaps, quint16(1));
    }

    // Generic desktop X and Y, then a page change for a throttle in the same item: X and Y keep their page,
    // the throttle takes the one declared after it.
    void usagePagePerUsage()
    {
        const ReportDescriptor parsed = ReportDescriptor::parse(
            hex("05 01 09 04 A1 01 85 02 09 30 09 31 05 02 09 BB 15 00 26 FF 00 75 08 95 03 B1 02 C0"));
        QVERIFY2(parsed.isValid(), qPrintable(parsed.errorString()));
        const KHID::HidValueCaps cap = parsed.collections().first().featureValueCaps.first();
        QCOMPARE(cap.usagePage, quint16(0x0001));
        QCOMPARE(cap.usageMin, quint16(0x30));
        QCOMPARE(cap.usageMax, quint16(0xBB));
    }

    // What the kernel refuses, refused with its own reason.
    void malformedIsRejected_data()
    {
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<QString>("reason");

        const QByteArray keyboard = fixture("boot-keyboard.bin");
        QTest::newRow("empty") << QByteArray() << "empty descriptor";
        QTest::newRow("truncated item") << keyboard.left(keyboard.size() - 2) << "truncated item";
        QTest::newRow("truncated data") << hex("06 00 FF 09 01 A1 01 26 FF") << "truncated item";
        QTest::newRow("truncated long item") << hex("06 00 FF 09 01 A1 01 FE 20 01 00 C0") << "truncated long item";
        QTest::newRow("collection not closed") << hex("05 01 09 06 A1 01 75 08 95 01 81 02") << "collection not closed";
        QTest::newRow("unbalanced end") << hex("05 01 09 06 A1 01 C0 C0") << "end of a collection that was not opened";
        QByteArray oversized = keyboard;
        while (oversized.size() <= ReportDescriptor::kMaxDescriptorBytes)
            oversized.prepend(hex("05 01"));
        QTest::newRow("oversized") << oversized << "too large";
        QTest::newRow("report of 16384 bytes")
            << hex("06 00 FF 09 01 A1 01 75 08 96 00 30 81 02 96 00 10 81 02 C0") << "report 0 is too large";
        QTest::newRow("report count 12289")
            << hex("06 00 FF 09 01 A1 01 75 01 96 01 30 B1 02 C0") << "report count 12289 out of range";
        QTest::newRow("report size out of range") << hex("06 00 FF 09 01 A1 01 76 01 01 95 01 81 02 C0")
                                                  << "report size 257 out of range";
        QTest::newRow("report id 0") << hex("06 00 FF 09 01 A1 01 85 00 75 08 95 01 81 02 C0")
                                     << "report id 0 out of range";
        QTest::newRow("pop without push") << hex("06 00 FF 09 01 A1 01 B4 C0") << "pop of an empty global item stack";
        QByteArray pushes = hex("06 00 FF 09 01 A1 01");
        for (int i = 0; i <= ReportDescriptor::kMaxGlobalStackDepth; ++i)
            pushes += hex("A4");
        QTest::newRow("global stack overflow") << pushes + hex("C0") << "global item stack overflow";
        QTest::newRow("no collection") << hex("05 01 09 06") << "no top-level collection";
    }

    void malformedIsRejected()
    {
        QFETCH(QByteArray, descriptor);
        QFETCH(QString, reason);
        const ReportDescriptor parsed = ReportDescriptor::parse(descriptor);
        QVERIFY(!parsed.isValid());
        QVERIFY(parsed.collections().isEmpty());
        QVERIFY2(parsed.errorString().contains(reason), qPrintable(parsed.errorString()));
    }

    // Nesting has no bound of its own: as deep as a descriptor of the largest size can nest.
    void deepestNestingIsAccepted()
    {
        const int depth = (ReportDescriptor::kMaxDescriptorBytes - 11) / 3;
        const QByteArray deepest = nested(depth);
        QVERIFY(deepest.size() <= ReportDescriptor::kMaxDescriptorBytes);
        QVERIFY(ReportDescriptor::parse(deepest).isValid());
    }

    // Random bytes must never crash the parser or yield impossible lengths.
    void arbitraryBytesAreSafe()
    {
        QRandomGenerator rng(20240611);
        const QByteArray keyboard = fixture("boot-keyboard.bin");
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes = keyboard;
            const int flips = 1 + rng.bounded(6);
            for (int i = 0; i < flips; ++i)
                bytes[rng.bounded(bytes.size())] = char(rng.bounded(256));
            if (round % 3 == 0) {
                bytes.resize(rng.bounded(200));
                for (char& b : bytes)
                    b = char(rng.bounded(256));
            }
            const ReportDescriptor parsed = ReportDescriptor::parse(bytes);
            for (const HidTopLevelCollection& c : parsed.collections()) {
                QVERIFY(c.caps.inputReportByteLength <= ReportDescriptor::kMaxReportBytes + 1);
                QVERIFY(c.caps.featureReportByteLength <= ReportDescriptor::kMaxReportBytes + 1);
            }
        }
    }
};

QTEST_APPLESS_MAIN(TestReportDescriptor)
#include "tst_reportdescriptor.moc"
