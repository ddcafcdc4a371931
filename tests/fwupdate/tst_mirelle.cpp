/*
 * Tests ModelPidMap's table of models and product ids, the updater each model maps to, and
 * Mirelle's refusal of unknown models without any signal. It also checks that the built library
 * exports only Mirelle's own symbols, and that FlashableModels' restoration list equals the wired
 * models of the table. The export test reads the library's dynamic symbols through nm, so that
 * tool must be on the path.
 */
#include "LogCapture.h"
#include "Mirelle.h"
#include "ModelPidMap.h"

#include "common/DeviceIds.h"
#include "firmware/FlashableModels.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using ModelPidMap::Updater;

// The declaration lets Updater be a QTest data column and be compared with QCOMPARE.
Q_DECLARE_METATYPE(ModelPidMap::Updater)

class TestMirelle : public QObject
{
    Q_OBJECT
private slots:
    void modelTable();
    void updaterByModel_data();
    void updaterByModel();
    void unknownModelsStartNothing_data();
    void unknownModelsStartNothing();
    void libraryExportsTheClassOnly();
    void restorationOffersWhatTheLibraryFlashes();
};

void TestMirelle::modelTable()
{
    const QMap<int, QString>& table = ModelPidMap::map();
    // The table holds 55 entries, and every entry must map to some updater.
    QCOMPARE(table.size(), 55);
    QCOMPARE(ModelPidMap::productId("QUENBY_8A"), int(DeviceIds::kKeyboardWired));
    // A "_WIRELESS" model name maps to the wireless product id of its base model.
    QCOMPARE(ModelPidMap::productId("YARRIN_WIRELESS"), int(DeviceIds::mousePid("YARRIN", true)));
    QVERIFY(ModelPidMap::isWireless(DeviceIds::mousePid("ELWIN", true)));
    QVERIFY(!ModelPidMap::isWireless(DeviceIds::mousePid("ELWIN")));
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        QVERIFY2(ModelPidMap::updaterFor(it.key()) != Updater::None, qPrintable(it.value()));
}

void TestMirelle::updaterByModel_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<Updater>("updater");
    QTest::newRow("cawdor wired") << "KELHAM" << Updater::Cawdor;
    QTest::newRow("cawdor wireless") << "FARRANT_WIRELESS" << Updater::Cawdor;
    QTest::newRow("nordic") << "KELHAM_NORDIC" << Updater::CawdorNordic;
    QTest::newRow("nordic wireless") << "ELWIN_WIRELESS" << Updater::CawdorNordic;
    QTest::newRow("keyboard") << "QUENBY_8A" << Updater::Hollis;
    QTest::newRow("hollis mouse") << "DUNMOR_Hollis" << Updater::Hollis;
    QTest::newRow("oakham") << "DUNMOR" << Updater::Oakham;
    QTest::newRow("rushton") << "PEMBRY" << Updater::Rushton;
    QTest::newRow("ulverd") << "ULVERD_LOW" << Updater::Ulverd;
    // Name lookup is case-sensitive: a lower-case or unknown name ends up with no updater.
    QTest::newRow("lower case") << "quenby_8a" << Updater::None;
    QTest::newRow("not in the table") << "MARWEN" << Updater::None;
}

void TestMirelle::updaterByModel()
{
    QFETCH(QString, model);
    QFETCH(Updater, updater);
    QCOMPARE(ModelPidMap::updaterFor(ModelPidMap::productId(model)), updater);
}

void TestMirelle::unknownModelsStartNothing_data()
{
    QTest::addColumn<QString>("model");
    QTest::newRow("lower case") << "quenby_8a";
    QTest::newRow("empty") << "";
    // "ZEPHRA" is a keyboard type name, not a model of the table, so it is refused like an empty
    // name.
    QTest::newRow("keyboard type name") << "ZEPHRA";
}

void TestMirelle::unknownModelsStartNothing()
{
    QFETCH(QString, model);
    LogCapture logs;
    Mirelle mirelle;
    QSignalSpy finished(&mirelle, &Mirelle::qt_updateFinished);
    QSignalSpy progress(&mirelle, &Mirelle::qt_updateProgress);
    QVERIFY(!mirelle.initFwDevice(model, QString(), "en", QString()));
    // The log shows that the unknown model's product id came out as 0 and that no update object
    // was made; the error text is matched as spelled.
    QVERIFY(logs.contains("mPid: 0"));
    QVERIFY(logs.contains("creataFwUpdate error"));
    // Queued emissions get a chance to arrive here, so the zero counts are not just early.
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);
    QCOMPARE(progress.count(), 0);
}

void TestMirelle::libraryExportsTheClassOnly()
{
    QProcess nm;
    // -D and --defined-only list the dynamic symbols the library itself defines, and -C demangles
    // them into the C++ signatures compared below.
    nm.start("nm", {"-D", "--defined-only", "-C", MIRELLE_LIBRARY});
    QVERIFY(nm.waitForFinished(30000));
    QCOMPARE(nm.exitCode(), 0);
    QStringList symbols;
    // A line is an address, a one-letter symbol type and the name; only the name is captured, and
    // lines that do not match give an empty name.
    const QRegularExpression line("^[0-9a-f]+ \\w (.+)$");
    for (const QString& l : QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QString name = line.match(l).captured(1);
        if (name.isEmpty() || name.startsWith("_") || name.startsWith("__"))
            continue;   // the linker's own section markers
        // Type information of Qt's own classes, emitted beside our code wherever it is needed (the
        // undefined-behaviour sanitizer's type checks need it): Qt's, not an interface of ours.
        if (name.startsWith("typeinfo for Q") || name.startsWith("typeinfo name for Q"))
            continue;
        symbols << name;
    }
    for (const QString& s : symbols) {
        // Each symbol left must be a member of Mirelle or a table such as "vtable for Mirelle",
        // and nothing may name HPrivate.
        QVERIFY2(s.startsWith("Mirelle::") || s.endsWith(" for Mirelle"), qPrintable("exported: " + s));
        QVERIFY2(!s.contains("HPrivate"), qPrintable("exported: " + s));
    }
    const QStringList expected = {
        "Mirelle::Mirelle(QObject*)",
        "Mirelle::Mirelle()",
        "Mirelle::~Mirelle()",
        "vtable for Mirelle",
        "Mirelle::initFwDevice(QString, QString, QString, QString)",
        "Mirelle::metaObject() const",
        "Mirelle::qt_metacall(QMetaObject::Call, int, void**)",
        "Mirelle::qt_metacast(char const*)",
        "Mirelle::qt_updateFinished(int, QString)",
        "Mirelle::qt_updateProgress(int, int)",
        "Mirelle::staticMetaObject",
    };
    // The expected names must all be present, while the loop above already rules out any foreign
    // extra.
    for (const QString& e : expected)
        QVERIFY2(symbols.contains(e), qPrintable("missing: " + e));
}


// The firmware restoration (no device connected) offers the library's own models: each wired model of its table,
// which it flashes (the wireless ids go over the cable as their wired model). It offered the picture table's
// names, a few of which the library has no model of, and left out most that it flashes.
void TestMirelle::restorationOffersWhatTheLibraryFlashes()
{
    QStringList flashed;
    // The expected list is every table name whose product id is not wireless, sorted by name.
    for (const QString& name : ModelPidMap::map()) {
        if (!ModelPidMap::isWireless(ModelPidMap::productId(name)))
            flashed << name;
    }
    flashed.sort();
    const QStringList offered = FlashableModels::restorable();
    // The restoration list must equal this exactly, in sorted order, with no extra or missing
    // model.
    QCOMPARE(offered, flashed);
    for (const QString& model : offered)
        QVERIFY2(ModelPidMap::updaterFor(ModelPidMap::productId(model)) != Updater::None, qPrintable(model));
    // The spot checks name models that must be offered and names that must not be, one of them a
    // wireless model.
    for (const char* model : {"YARRIN", "ZENNOR", "NESBIT", "ULVERD", "JARROW_NORDIC", "QUENBY_8A"})
        QVERIFY2(offered.contains(model), model);
    for (const char* model : {"ZEPHRA", "JARROW", "YARRIN_WIRELESS"})
        QVERIFY2(!offered.contains(model), model);
}

QTEST_MAIN(TestMirelle)
#include "tst_mirelle.moc"
