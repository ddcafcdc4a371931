/*
 * Runs scripts/check-layers.sh under bash on small source trees and checks its exit code and what
 * it prints. Each row of check_data gives a tree as a map from a path below the root to the file's
 * text. check writes that map into a fresh temporary directory, starts the script with the
 * directory as its one argument and splits its standard output into non-empty lines. A passing
 * tree must print exactly one summary line and exit 0. A failing tree must print the row's reports
 * in the given order, then a count line, with the row's exit code. Every row starts from one
 * shared passing tree and adds the files it tests.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The layer check run on small trees of its own: an include that points up is reported with its file, line
// and the layers the includer may use; includes that point down, within a layer or to files that are not
// ours pass; a folder the check does not know is reported rather than skipped.
class TestCheckLayers : public QObject
{
    Q_OBJECT

    using Files = QMap<QString, QString>;  // path below the root -> contents

    // Stops at the first file that cannot be opened or written and returns false. The files
    // written before it stay on disk until the caller's temporary directory is removed.
    static bool write(const QString& root, const Files& files)
    {
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            const QString path = root + QLatin1Char('/') + it.key();
            // Paths reach several folders below the root, such as src/platform/hid, so the parent
            // folders are made before the file is opened.
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            // The QFile is closed when it goes out of scope at the end of each pass, so every file
            // is complete before the script reads it.
            if (!file.open(QIODevice::WriteOnly) || file.write(it.value().toUtf8()) < 0)
                return false;
        }
        return true;
    }

private slots:
    void check_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("reports");

        // Each include here points within its layer, to a lower layer, or to a header that is not
        // in the tree (QtGlobal, libudev.h). Near.h's "../common/Ids.h" and Core.h's bare "Near.h"
        // show that paths taken from the includer's own folder also pass.
        const Files base{
            {QStringLiteral("src/common/Ids.h"), QStringLiteral("#pragma once\n#include <QtGlobal>\n")},
            {QStringLiteral("src/platform/hid/Backend.h"), QStringLiteral("#include \"common/Ids.h\"\n")},
            {QStringLiteral("src/sim/bus/Bus.h"), QStringLiteral("#include \"platform/hid/Backend.h\"\n")},
            {QStringLiteral("src/hid/khid/Usb.h"), QStringLiteral("#include \"platform/hid/Backend.h\"\n")},
            {QStringLiteral("src/hid/Core.h"), QStringLiteral("#include \"hid/khid/Usb.h\"\n#include \"Near.h\"\n")},
            {QStringLiteral("src/hid/Near.h"),
             QStringLiteral("#include \"libudev.h\"\n#include \"../common/Ids.h\"\n")},
            {QStringLiteral("src/app/Shell.h"), QStringLiteral("#pragma once\n")},
            {QStringLiteral("src/app/Main.cpp"),
             QStringLiteral("#include \"sim/bus/Bus.h\"\n#include \"hid/Core.h\"\n")},
        };
        QTest::newRow("every include points down") << base << 0 << QStringList();

        // Each failing row is a copy of the passing tree with only its own files inserted, so its
        // reports can come only from those files.
        Files up = base;
        up.insert(QStringLiteral("src/platform/hid/Notify.cpp"),
                  QStringLiteral("#include \"platform/hid/Backend.h\"\n\n  #  include \"sim/bus/Bus.h\"\n"));
        QTest::newRow("platform names the simulated bus")
            << up << 1
            << QStringList{QStringLiteral("check-layers: src/platform/hid/Notify.cpp:3: platform may not include "
                                          "sim/bus/Bus.h (sim); platform may include: common")};

        // hid/khid is a layer of its own below hid, although both sit under src/hid. The access
        // layer may not reach back up to hid/Core.h, while the core may use it. Both reports are
        // expected in this order: Factory.cpp before khid/Up.h.
        Files core = base;
        core.insert(QStringLiteral("src/devices/kb/Kb.h"), QStringLiteral("#include \"hid/Core.h\"\n"));
        core.insert(QStringLiteral("src/hid/Factory.cpp"), QStringLiteral("#include \"devices/kb/Kb.h\"\n"));
        core.insert(QStringLiteral("src/hid/khid/Up.h"), QStringLiteral("#include \"hid/Core.h\"\n"));
        QTest::newRow("core names a device; the access layer names the core")
            << core << 1
            << QStringList{QStringLiteral("check-layers: src/hid/Factory.cpp:1: hid may not include devices/kb/Kb.h "
                                          "(devices); hid may include: hid/khid platform common"),
                           QStringLiteral("check-layers: src/hid/khid/Up.h:1: hid/khid may not include "
                                          "hid/Core.h (hid); hid/khid may include: platform common")};

        // The drivers and the layers above them carry the models' item types and nothing else of the window:
        // a driver that includes a model, or the cloud code that asks the device picture which device is current,
        // is reported; a driver with the key item passes.
        Files window = base;
        // KKeyModelItem.h is the one models header the driver may include, so Mouse.cpp is
        // reported for its third include only.
        window.insert(QStringLiteral("src/models/keys/KKeyModelItem.h"), QStringLiteral("#pragma once\n"));
        window.insert(QStringLiteral("src/models/keys/KKeyModel.h"),
                      QStringLiteral("#include \"models/keys/KKeyModelItem.h\"\n"));
        window.insert(QStringLiteral("src/models/device/KImageModel.h"), QStringLiteral("#pragma once\n"));
        window.insert(QStringLiteral("src/devices/mouse/Mouse.cpp"),
                      QStringLiteral("#include \"hid/Core.h\"\n#include \"models/keys/KKeyModelItem.h\"\n"
                                     "#include \"models/keys/KKeyModel.h\"\n"));
        // The cloud code gets the same allowed list as the drivers, and the device picture's model
        // is refused to it.
        window.insert(QStringLiteral("src/online/CloudDevice.h"),
                      QStringLiteral("#include \"models/device/KImageModel.h\"\n"));
        QTest::newRow("driver includes a UI model")
            << window << 1
            << QStringList{QStringLiteral("check-layers: src/devices/mouse/Mouse.cpp:3: devices may not include "
                                          "models/keys/KKeyModel.h (models); devices may include: hid hid/khid "
                                          "platform common profiles"),
                           QStringLiteral("check-layers: src/online/CloudDevice.h:1: online may not include "
                                          "models/device/KImageModel.h (models); online may include: hid hid/khid "
                                          "platform common profiles")};

        // The drivers hand back values: the application's services are refused them, though the rest of
        // their layer is not.
        Files services = base;
        // AppServices.h lies in common, which devices may otherwise include. Its report has no
        // layer in brackets and ends with a list of refused files instead. profiles/Files.cpp
        // includes the same header and is not reported, so the refusal holds for devices alone.
        services.insert(QStringLiteral("src/common/AppServices.h"), QStringLiteral("#pragma once\n"));
        services.insert(QStringLiteral("src/devices/kb/Kb.cpp"),
                        QStringLiteral("#include \"common/Ids.h\"\n#include \"common/AppServices.h\"\n"));
        services.insert(QStringLiteral("src/profiles/Files.cpp"), QStringLiteral("#include \"common/AppServices.h\"\n"));
        QTest::newRow("driver includes the application's services")
            << services << 1
            << QStringList{QStringLiteral("check-layers: src/devices/kb/Kb.cpp:2: devices may not include "
                                          "common/AppServices.h; devices may not include: common/AppServices.h")};

        // A relative include is taken for the file it reaches: from src/common, "../app/Shell.h" is the app
        // layer's file, however the path spells it.
        Files climb = base;
        climb.insert(QStringLiteral("src/common/Bad.h"), QStringLiteral("#include \"../app/Shell.h\"\n"));
        // The path climbs out and back in before it reaches sim/bus/Bus.h. The report quotes it as
        // written, not in its shortest form.
        climb.insert(QStringLiteral("src/platform/hid/Odd.h"),
                     QStringLiteral("#include \"./../../sim/bus/../bus/Bus.h\"\n"));
        QTest::newRow("relative include climbs into a higher layer")
            << climb << 1
            << QStringList{QStringLiteral("check-layers: src/common/Bad.h:1: common may not include ../app/Shell.h "
                                          "(app); common may include: nothing of ours"),
                           QStringLiteral("check-layers: src/platform/hid/Odd.h:1: platform may not include "
                                          "./../../sim/bus/../bus/Bus.h (sim); platform may include: common")};

        Files unknown = base;
        // Only the unknown folder is reported. The report has no line number and names the script
        // that lacks the entry.
        unknown.insert(QStringLiteral("src/gadgets/Gadget.h"), QStringLiteral("#include \"common/Ids.h\"\n"));
        QTest::newRow("unknown folder")
            << unknown << 1
            << QStringList{QStringLiteral("check-layers: src/gadgets/Gadget.h: the folder 'gadgets' has no entry "
                                          "in scripts/check-layers.sh")};
    }

    void check()
    {
        QFETCH(Files, files);
        QFETCH(int, exitCode);
        QFETCH(QStringList, reports);

        // A new directory for each row, removed when root goes out of scope, so no row sees
        // another row's files.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(write(root.path(), files));

        QProcess script;
        // CORVANE_SOURCE_DIR is joined to the rest of the path by string-literal concatenation, so
        // it must be defined as a string literal. Running the script through bash means it needs
        // no executable bit.
        script.start(QStringLiteral("bash"),
                     {QStringLiteral(CORVANE_SOURCE_DIR "/scripts/check-layers.sh"), root.path()});
        // Fails the row if bash could not be started or did not finish within 60 seconds.
        QVERIFY(script.waitForFinished(60000));
        // SkipEmptyParts drops the empty piece after the final newline. Standard error is not
        // compared.
        const QStringList lines =
            QString::fromUtf8(script.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The exit code is compared before the text, so a wrong status is what a failing row
        // reports first.
        QCOMPARE(script.exitCode(), exitCode);
        if (exitCode == 0) {
            QCOMPARE(lines, QStringList{QStringLiteral("check-layers: every include points down")});
        } else {
            // Every line but the last is a report, in order. The last line is the count: two
            // reports give "check-layers: 2 forbidden include(s)".
            QCOMPARE(lines.mid(0, lines.size() - 1), reports);
            QCOMPARE(lines.last(), QStringLiteral("check-layers: %1 forbidden include(s)").arg(reports.size()));
        }
    }
};

QTEST_GUILESS_MAIN(TestCheckLayers)
#include "tst_checklayers.moc"
