#include "common/DeviceIds.h"
#include "devices/mouse/register/FarrantNordicModels.h"
#include "firmware/FlashableModels.h"
#include "hid/DeviceFactory.h"
#include "hid/KBaseDevice.h"
#include "hid/KPidTables.h"
#include "profiles/KConfigFileController.h"
#include "sim/mouse/register/SimRegisterModels.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QtTest>

#include <algorithm>
#include <iterator>
#include <memory>

using namespace DeviceIds;

// A misspelt model in a constant does not compile; spelt right, the name lookup and the constant agree.
static_assert(mousePid("ULVERD_LOW") == kUlverdLow, "name lookup");
static_assert(mousePid("YARRIN", true) == kYarrinWireless, "wireless name lookup");
static_assert(mousePid("ZEPHRA") == kKeyboardWired, "the keyboard by its model name");

// The catalogue walked row by row: the resources a row promises exist and are strict JSON documents, every
// registered class is a catalogue model with its layout, and the per-model questions of the rest of the program
// answer from the rows.
class TestDeviceCatalogue : public QObject
{
    Q_OBJECT

    static QString hex(quint16 id) { return QString::number(id, 16); }

    // The document at a resource path, or a failure message.
    static QString readDocument(const QString& path, QJsonObject* object)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("missing");
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError)
            return error.errorString();
        if (!document.isObject())
            return QStringLiteral("not an object");
        *object = document.object();
        return QString();
    }

    // The names of the firmware pages' picture list.
    static QStringList pictureNames()
    {
        QFile file(QStringLiteral(":/common/newUI/Firm/sjPicture.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList names;
        const QJsonArray devices = QJsonDocument::fromJson(file.readAll()).object().value("device").toArray();
        for (const QJsonValue& device : devices)
            names << device.toObject().value("name").toString();
        return names;
    }

    // What the lists kept beside the catalogue miss of the rows first..last, one line per list and row: the
    // classes of the program, the register family's driver and emulator rows, the picture list, the resources.
    // The lists read from the rows (the firmware side's) need no check: they cannot miss a row.
    static QStringList gaps(const Model* first, const Model* last)
    {
        QStringList out;
        const QStringList pictures = pictureNames();
        // Every class of every family, the ones only a simulated run opens too.
        const QList<quint16> classes = DeviceFactory::modelIds();
        for (const Model* m = first; m != last; ++m) {
            const QString row = QLatin1String(m->typeName) + QStringLiteral(" 0x") + hex(m->pid);
            if (classes.contains(m->pid) != !m->noClass)
                out << (m->noClass ? QStringLiteral("class registered though the row says none: ")
                                   : QStringLiteral("class registration: "))
                        + row;
            if (m->has(Flag::Layout) && !QFile::exists(layoutPath(m->pid)))
                out << QStringLiteral("layout resource (.qrc): ") + row;
            // The list names a model, whose wired row carries the flag.
            const bool pictured = m->link == Link::Wired && pictures.contains(QLatin1String(m->model));
            if (m->has(Flag::FirmwarePicture) != pictured)
                out << QStringLiteral("sjPicture.json: ") + row;
        }
        // The register family's tables, as their compile-time checks see them.
        const quint16 driverGap = firstUnlisted(first, last, Family::RegisterMouse, FarrantNordic::kModels,
                                                [](const FarrantNordic::ModelRow& r) { return r.pid; });
        if (driverGap)
            out << QStringLiteral("FarrantNordicModels.h: 0x") + hex(driverGap);
        const quint16 simGap = firstUnlisted(first, last, Family::RegisterMouse, SimRegister::kModels,
                                             [](const SimRegister::ModelTraits& r) { return r.productId; });
        if (simGap)
            out << QStringLiteral("SimRegisterModels.h: 0x") + hex(simGap);
        return out;
    }

private slots:
    void idsFollowTheRules()
    {
        // Four hex digits without a leading zero; no id's text inside another's or inside the fixed path text.
        const QString fixedPathText = QStringLiteral("\\\\?\\hid#vid_%1&pid_&mi_00&col01#hidraw0").arg(hex(kVendorId));
        QStringList texts{hex(kVendorId)};
        for (const Model& m : kModels)
            texts << hex(m.pid);
        for (int i = 0; i < texts.size(); ++i) {
            QVERIFY2(texts[i].size() == 4, qPrintable(texts[i]));
            if (i > 0)
                QVERIFY2(!fixedPathText.contains(texts[i]), qPrintable(texts[i]));
            for (int j = 0; j < texts.size(); ++j)
                QVERIFY2(i == j || !texts[j].contains(texts[i]), qPrintable(texts[i] + QLatin1Char(' ') + texts[j]));
        }
    }

    void rowsHaveTheirResources()
    {
        KConfigFileController controller;
        for (const Model& m : kModels) {
            const QByteArray row = QByteArray(m.typeName) + " 0x" + hex(m.pid).toLatin1();
            // The profile layer's predicate is the catalogue's answer.
            QCOMPARE(controller.getDefaultPath(m.pid), factoryProfilePath(m.pid));
            QCOMPARE(m.has(Flag::FactoryProfile), !factoryProfilePath(m.pid).isEmpty());
            QCOMPARE(m.has(Flag::Layout), !layoutPath(m.pid).isEmpty());

            QJsonObject document;
            if (m.has(Flag::Layout)) {
                const QString failure = readDocument(layoutPath(m.pid), &document);
                QVERIFY2(failure.isEmpty(), qPrintable(row + " layout: " + failure.toLatin1()));
            }
            // A model the program can drive ships its factory profile; the others' files arrive with their family.
            if (m.has(Flag::FactoryProfile) && DeviceFactory::serves(m.pid)) {
                const QString failure = readDocument(factoryProfilePath(m.pid), &document);
                QVERIFY2(failure.isEmpty(), qPrintable(row + " factory profile: " + failure.toLatin1()));
            }
        }
    }

    void registeredClassesAreCatalogueModels()
    {
        const QList<quint16> ids = DeviceFactory::productIds();
        QVERIFY(!ids.isEmpty());
        for (quint16 pid : ids) {
            QVERIFY2(ids.count(pid) == 1, qPrintable(hex(pid)));
            const Model* model = find(pid);
            QVERIFY2(model, qPrintable(hex(pid)));
            QVERIFY2(model->has(Flag::Layout), model->typeName);
            std::unique_ptr<KBaseDevice> device(DeviceFactory::create(pid));
            QVERIFY2(device, model->typeName);
        }
        QVERIFY(!DeviceFactory::create(kKeyboardWireless));
        QVERIFY(!DeviceFactory::create(0));
    }

    // The watch's tables hold exactly the recognised models: the keyboard's two ids, paired.
    void watchTablesComeFromTheRows()
    {
        const QMap<int, QString> names{{kKeyboardWired, QStringLiteral("ZEPHRA")},
                                       {kKeyboardWireless, QStringLiteral("ZEPHRA_WIRELESS")}};
        QCOMPARE(kPidNameTable, names);
        QCOMPARE(kWirelessPidTable, (QMap<int, int>{{kKeyboardWired, kKeyboardWireless}}));
    }

    void modelFlags_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<bool>("batteryPoll");
        QTest::addColumn<bool>("throughReceiver");
        QTest::newRow("Farrant wireless") << int(kFarrantWireless) << true << false;
        QTest::newRow("Kelham Nordic wireless") << int(kKelhamNordicWireless) << true << false;
        QTest::newRow("Jarrow Nordic wireless") << int(kJarrowNordicWireless) << false << true;
        QTest::newRow("Yarrin wireless") << int(kYarrinWireless) << false << true;
        QTest::newRow("Zennor wireless") << int(kZennorWireless) << false << true;
        QTest::newRow("Farrant wired") << int(kFarrant) << false << false;
        QTest::newRow("keyboard") << int(kKeyboardWired) << false << false;
        QTest::newRow("unknown id") << 0x1234 << false << false;
    }

    void modelFlags()
    {
        QFETCH(int, pid);
        QFETCH(bool, batteryPoll);
        QFETCH(bool, throughReceiver);
        QCOMPARE(has(pid, Flag::BatteryPoll), batteryPoll);
        QCOMPARE(has(pid, Flag::ReportsThroughReceiver), throughReceiver);
    }

    // Counts of the model tables the profile layer was given: 30 factory profiles and the RGB keyboard's,
    // 14 swapped, 27 packed.
    void flagCounts()
    {
        int profiles = 0, swapped = 0, packed = 0;
        for (const Model& m : kModels) {
            profiles += m.has(Flag::FactoryProfile);
            swapped += m.has(Flag::SwappedModifiers);
            packed += m.has(Flag::PackedValues);
        }
        QCOMPARE(profiles, 31);
        QCOMPARE(swapped, 14);
        QCOMPARE(packed, 27);
    }

    // Receiver models inside the named range; the Yarrin's wireless id, the wired mice and the keyboard outside.
    void receiverRange_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<bool>("inside");
        QTest::newRow("first bound") << int(kReceiverRangeFirst) << true;
        QTest::newRow("last bound") << int(kReceiverRangeLast) << true;
        QTest::newRow("below") << kReceiverRangeFirst - 1 << false;
        QTest::newRow("above") << kReceiverRangeLast + 1 << false;
        QTest::newRow("Jarrow Nordic wireless") << int(kJarrowNordicWireless) << true;
        QTest::newRow("Kelham Nordic wireless") << int(kKelhamNordicWireless) << true;
        QTest::newRow("Zennor wireless") << int(kZennorWireless) << true;
        QTest::newRow("Yarrin wireless") << int(kYarrinWireless) << false;
        QTest::newRow("Jarrow Nordic wired") << int(kJarrowNordic) << false;
        QTest::newRow("keyboard wireless") << int(kKeyboardWireless) << false;
    }

    void receiverRange()
    {
        QFETCH(int, pid);
        QFETCH(bool, inside);
        QCOMPARE(inReceiverRange(pid), inside);
    }

    // The Maldon-layout models are one id pair, the firmware path's "KELHAM_NORDIC": their factory profiles,
    // packed values and the battery poll of the wireless one all answer under it.
    void maldonIsKelhamNordic()
    {
        QCOMPARE(factoryProfilePath(kKelhamNordic), QStringLiteral(":/common/newUI/Maldon/MaldonDefaultConfig.json"));
        QCOMPARE(factoryProfilePath(kKelhamNordicWireless),
                 QStringLiteral(":/common/Maldon/Maldon_WirelessDefaultConfig.json"));
        QVERIFY(has(kKelhamNordic, Flag::PackedValues) && has(kKelhamNordicWireless, Flag::PackedValues));
        QVERIFY(has(kKelhamNordicWireless, Flag::BatteryPoll));
        const char* separateName = "MALDON";
        QCOMPARE(mousePid(separateName), quint16(0));
        for (const NordicDfuIds& ids : kNordicDfu) {
            if (qstrcmp(ids.name, "MALDON") == 0)
                QVERIFY(ids.wired == kKelhamNordic && ids.wireless == kKelhamNordicWireless);
        }
    }

    // Every list kept beside the catalogue names every row it should; a row no class serves says why.
    void listsBesideTheCatalogueMissNoRow()
    {
        const QStringList missing = gaps(std::begin(kModels), std::end(kModels));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
        // Every picture is a model's.
        for (const QString& name : pictureNames())
            QVERIFY2(std::any_of(std::begin(kModels), std::end(kModels),
                                 [&](const Model& m) { return name == QLatin1String(m.model); }),
                     qPrintable(name));
    }

    // A model of the test's own, a wired register mouse with a layout, a picture and a Nordic update, added to
    // the catalogue as one row: the firmware side's lists have it at once, and every list kept beside the
    // catalogue is named for missing it.
    void aNewRowIsMissedByNameOnly()
    {
        constexpr quint16 kNewMouse = 0x6D7E;
        QVERIFY(!find(kNewMouse));
        QVector<Model> rows(std::begin(kModels), std::end(kModels));
        rows.append(Model{kNewMouse, "NEWMOUSE", "NEWMOUSE", Family::RegisterMouse, Link::Wired, 0,
                          ":/common/newUI/NewMouse/", "NewMouse", Flag::Layout | Flag::FirmwarePicture,
                          {Updater::CawdorNordic, 0x100, 5, nullptr, nullptr, "NEWMOUSE_Update.zip"}});
        const Model* first = rows.cbegin();
        const Model* last = rows.cend();

        const QVector<FlashableModels::Row> flashable = FlashableModels::rowsOf(first, last);
        QCOMPARE(flashable.size(), FlashableModels::kRowCount + 1);
        QCOMPARE(QLatin1String(flashable.last().name), QLatin1String("NEWMOUSE"));
        QCOMPARE(flashable.last().updater, Updater::CawdorNordic);
        QVERIFY(FlashableModels::wiredNames(Updater::CawdorNordic, first, last).contains("NEWMOUSE"));
        QCOMPARE(FlashableModels::seriesOf("NEWMOUSE", first, last), 5);
        QCOMPARE(FlashableModels::updateFiles(first, last).value("NEWMOUSE"), QStringLiteral("NEWMOUSE_Update.zip"));

        const QString row = QStringLiteral("NEWMOUSE 0x6d7e");
        QCOMPARE(gaps(first, last), QStringList({
                                        QStringLiteral("class registration: ") + row,
                                        QStringLiteral("layout resource (.qrc): ") + row,
                                        QStringLiteral("sjPicture.json: ") + row,
                                        QStringLiteral("FarrantNordicModels.h: 0x6d7e"),
                                        QStringLiteral("SimRegisterModels.h: 0x6d7e"),
                                    }));
    }

    // The firmware side reads the rows: the updater of an id, its series and its minimum.
    void firmwareFromTheRows_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<QString>("flashName");
        QTest::addColumn<int>("updater");
        QTest::addColumn<QString>("seriesName");
        QTest::addColumn<int>("minimum");
        QTest::newRow("keyboard") << int(kKeyboardWired) << "QUENBY_8A" << int(Updater::Hollis) << "QUENBY-8A" << 0x74;
        QTest::newRow("Maldon") << int(kKelhamNordic) << "KELHAM_NORDIC" << int(Updater::CawdorNordic) << "MALDON"
                                << 0x100;
        QTest::newRow("Yarrin wireless") << int(kYarrinWireless) << "YARRIN_WIRELESS" << int(Updater::Cawdor)
                                         << QString() << 0;
        QTest::newRow("Jarrow, no class") << int(kJarrow) << "JARROW" << int(Updater::None) << QString() << 0x50;
        QTest::newRow("Ulverd") << int(kUlverd) << "ULVERD" << int(Updater::Ulverd) << "ULVERD" << 0;
    }

    void firmwareFromTheRows()
    {
        QFETCH(int, pid);
        QFETCH(QString, flashName);
        QFETCH(int, updater);
        QFETCH(QString, seriesName);
        QFETCH(int, minimum);
        const Model* m = find(pid);
        QVERIFY(m);
        QCOMPARE(QLatin1String(m->firmwareName()), flashName);
        QCOMPARE(int(m->firmware.updater), updater);
        QCOMPARE(m->firmware.minimum, minimum);
        QCOMPARE(m->firmware.series != 0 ? QString::fromLatin1(m->seriesName()) : QString(), seriesName);
    }

    void namesGiveTheirIds()
    {
        QCOMPARE(mousePid("JARROW_NORDIC", true), kJarrowNordicWireless);
        QCOMPARE(mousePid("DUNMOR", true), quint16(0));  // wired only
        const char* misspelt = "ULVRD";
        QCOMPARE(mousePid(misspelt), quint16(0));
    }
};

QTEST_GUILESS_MAIN(TestDeviceCatalogue)
#include "tst_devicecatalogue.moc"
