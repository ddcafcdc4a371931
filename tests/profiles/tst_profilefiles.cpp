/*
 * Exercises KConfigFileController's file operations in a wiped test config location: it creates
 * profiles and macros, creates and removes macro folders, and deletes and renames files. Each
 * operation is checked on disk, and creation is also checked in the HConfigView or HMacroName
 * list. init clears the location, builds the fixture's list, makes the macro root and gives the
 * services a fresh HMacroName before the view reads the profile folder. cleanup drops those names
 * before the fixture is torn down. Each data-driven slot pairs a table with a body that seeds
 * files with touch, calls the controller once, and compares the recorded tips, directory listings
 * and list rows with the row.
 */
#include "FileSizeLimit.h"
#include "ProfileListFixture.h"

#include "common/ProgramFolders.h"
#include "models/keys/HMacroName.h"
#include "profiles/HConfigView.h"
#include "profiles/KConfigFileController.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

// These tip strings are compared verbatim with what the controller records in mServices->tips, so
// any change to the controller's wording must be copied here too.
const QString kProfileLimitTip =
    "1:Your current number of configurations has reached the limit and can't continue to add";
const QString kInvalidNameTip = "1:The profile name is not valid";
const QString kMacroLimitTip =
    "1:Your current number of files has reached the limit and can't continue to add macro files";

// The default content lets a test check afterwards, through the mine member, that the controller
// left a seeded file untouched. A failed QVERIFY returns only from this helper, so the test is
// marked failed but the caller carries on.
void touch(const QString& path, const QByteArray& content = "{\"mine\": true}")
{
    // Parent folders are made first because some seeded names live in subfolders, such as
    // "sub/M.json" or the "D n/x.json" entries.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Returns an empty object when the file is absent or unreadable, so lookups on a missing file give
// undefined values, which read as false or 0.
QJsonObject readObject(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// For example, numbered("P", 3, ".json") gives "P 1.json", "P 2.json" and "P 3.json". A suffix
// such as "/x.json" turns each entry into a folder holding one file.
QStringList numbered(const QString& base, int count, const QString& suffix)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("%1 %2%3").arg(base).arg(i).arg(suffix);
    return out;
}

} // namespace

// File operations of the profile controller on the test profile root and macro folder, with the profile
// list and the macro tree the user interface would show.
class TestProfileFiles : public QObject, private ProfileListFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void createProfile_data();
    void createProfile();
    void createMacro_data();
    void createMacro();
    void starterMacros();
    void folders();
    void deleteProfile();
    void deleteMacros();
    void rename_data();
    void rename();

private:
    // The macro library root, recreated empty for every test.
    QString mMacros;
    // Owned here; the services only receive its raw pointer, which is why cleanup resets it before
    // the fixture is torn down.
    std::unique_ptr<HMacroName> mNames;
};

void TestProfileFiles::initTestCase()
{
    // Test mode redirects QStandardPaths, and the check refuses to continue unless the config
    // location is a test one, because init removes that location recursively.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(ProgramFolders::configLocation().contains(QLatin1String(".qttest")));
}

void TestProfileFiles::init()
{
    // Every test starts from an empty location, since the profile and macro limits depend on exact
    // file counts.
    QDir(ProgramFolders::configLocation()).removeRecursively();
    QVERIFY(setUpList());
    mMacros = ProgramFolders::macroRoot();
    QVERIFY(QDir().mkpath(mMacros));
    mNames = std::make_unique<HMacroName>();
    mServices->setMacroName(mNames.get());
    mView->initFromFile(mFolder);
}

void TestProfileFiles::cleanup()
{
    mNames.reset();
    tearDownList();
}

void TestProfileFiles::createProfile_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("created");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("tips");
    QTest::addColumn<bool>("diskFull");   // no file grows beyond 16 bytes

    const QStringList none;
    QTest::newRow("empty name") << none << ""
                                << "New configuration.json" << true << none << false;
    // "X" and "X 2" are both taken, so the next number, 3, is used.
    QTest::newRow("numbered past the taken names") << QStringList {"X.json", "X 2.json"} << "X"
                                                   << "X 3.json" << true << none << false;
    // The bare name is still free, so it is chosen even though a numbered one exists.
    QTest::newRow("the free name first") << QStringList {"X 2.json"} << "X"
                                         << "X.json" << true << none << false;
    // An existing default profile is not duplicated: the call returns true, but no file is made
    // and no tip is given.
    QTest::newRow("default profile kept") << QStringList {"Default configuration.json"} << "Default configuration"
                                          << "" << true << none << false;
    // 29 profiles plus the default make 30 files, yet the default row still succeeds without
    // creating anything.
    QTest::newRow("default profile kept in a full folder")
        << numbered("P", 29, ".json") + QStringList {"Default configuration.json"} << "Default configuration"
        << "" << true << none << false;
    QTest::newRow("29 profiles") << numbered("P", 29, ".json") << ""
                                 << "New configuration.json" << true << none << false;
    // Thirty profiles reach the limit, so the call is refused whatever name is given.
    QTest::newRow("30 profiles") << numbered("P", 30, ".json") << "X"
                                 << "" << false << QStringList {kProfileLimitTip} << false;
    QTest::newRow("30 profiles, empty name") << numbered("P", 30, ".json") << ""
                                             << "" << false << QStringList {kProfileLimitTip} << false;
    // The .png files are not counted, so 58 files still leave room for a 30th profile.
    QTest::newRow("pictures do not count") << numbered("P", 29, ".json") + numbered("P", 29, ".png") << "X"
                                           << "X.json" << true << none << false;
    // A name no file can take is refused with the reason: the user typed it.
    const QStringList invalid {kInvalidNameTip};
    QTest::newRow("separator") << none << "a/b"
                               << "" << false << invalid << false;
    QTest::newRow("dot dot") << none << ".."
                             << "" << false << invalid << false;
    // 251 characters are refused outright.
    QTest::newRow("too long") << none << QString(251, QLatin1Char('x')) << "" << false << invalid << false;
    // The bare 250-character name is taken, so the new one would need a number, which makes it too
    // long.
    QTest::newRow("too long once numbered") << QStringList {QString(250, QLatin1Char('x')) + ".json"}
                                            << QString(250, QLatin1Char('x')) << "" << false << invalid << false;
    // The disk takes the first bytes of the new document and refuses the rest: no cut profile is left, and the
    // user hears which profile and why (Qt names no reason for a write taken in part).
    QTest::newRow("the disk takes part of it") << none << "X" << "" << false
                                               << QStringList {"1:The configuration X could not be created: File too large"}
                                               << true;
}

void TestProfileFiles::createProfile()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    QFETCH(QString, created);
    QFETCH(bool, result);
    QFETCH(QStringList, tips);
    for (const QString& file : existing)
        touch(mFolder + "/" + file);
    // Both snapshots are taken after seeding, so any difference afterwards comes from createConfig
    // alone.
    const QStringList before = QDir(mFolder).entryList(QDir::Files);
    const int rows = mView->getItemValue();

    QFETCH(bool, diskFull);
    {
        // The size limit lives only inside this scope, so the later listings and reads run without
        // it. Checking isActive keeps a row from passing without the limit actually being in
        // place.
        std::unique_ptr<FileSizeLimit> full(diskFull ? new FileSizeLimit(16) : nullptr);
        QVERIFY(!full || full->isActive());
        QCOMPARE(mController->createConfig(mFolder, name), result);
    }
    QCOMPARE(mServices->tips, tips);
    QStringList after = QDir(mFolder).entryList(QDir::Files);
    // A refused or skipped creation must leave the folder listing, the row count and every seeded
    // file's mine member exactly as they were.
    if (created.isEmpty()) {
        QCOMPARE(after, before);
        QCOMPARE(mView->getItemValue(), rows);
        for (const QString& file : existing)
            QCOMPARE(readObject(mFolder + "/" + file).value("mine").toBool(), true);
        return;
    }
    // Removing the one expected name must give back the old listing, which proves that exactly one
    // file was added.
    after.removeOne(created);
    QCOMPARE(after, before);
    // Never an empty document: until the factory profile fills it, the profile holds its version.
    QCOMPARE(readObject(mFolder + "/" + created).value("configVersion").toInt(), 2);
    QCOMPARE(mView->getItemValue(), rows + 1);
    // The new entry is appended last, and its text is the file name without .json, for example "X
    // 3".
    QCOMPARE(mView->items().constLast().text, QFileInfo(created).completeBaseName());
}

void TestProfileFiles::createMacro_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QStringList>("tips");

    const QStringList none;
    QTest::newRow("empty name") << "" << none << ""
                                << "New macro.json" << none;
    QTest::newRow("own name, numbered") << "" << QStringList {"Burst.json"} << "Burst"
                                        << "Burst 2.json" << none;
    QTest::newRow("29 entries") << "" << numbered("M", 29, ".json") << ""
                                << "New macro.json" << none;
    QTest::newRow("30 entries") << "" << numbered("M", 30, ".json") << ""
                                << "" << QStringList {kMacroLimitTip};
    // 20 files plus 10 folders make 30 entries, so folders count toward the macro limit.
    QTest::newRow("folders count") << "" << numbered("M", 20, ".json") + numbered("D", 10, "/x.json") << ""
                                   << "" << QStringList {kMacroLimitTip};
    // Thirty .txt files also fill a sub-folder, so every entry counts there, not just .json files.
    QTest::newRow("a sub-folder is limited too") << "/sub" << numbered("M", 30, ".txt") << ""
                                                 << "" << QStringList {kMacroLimitTip};
    QTest::newRow("a sub-folder") << "/sub" << none << ""
                                  << "New macro.json" << none;
}

void TestProfileFiles::createMacro()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    QFETCH(QString, created);
    QFETCH(QStringList, tips);
    // The macros are made either in the library root or in its sub-folder, depending on the row.
    const QString base = mMacros + folder;
    for (const QString& file : existing)
        touch(base + "/" + file);
    // The macro list shows the folder the macro is made in.
    QVERIFY(QDir().mkpath(base));
    // The name list reads the target folder first, so a created macro must show up as its last
    // item.
    mNames->initFromFile(base);

    // A row with an empty created column expects createMacro to return false.
    QCOMPARE(mController->createMacro(base, name), !created.isEmpty());
    QCOMPARE(mServices->tips, tips);
    if (created.isEmpty()) {
        // Only the default name is checked, because the refused rows all use an empty name.
        QVERIFY(!QFile::exists(base + "/New macro.json"));
        return;
    }
    const QJsonObject macro = readObject(base + "/" + created);
    // The document's macroName holds the file's base name, including any number, for example
    // "Burst 2".
    QCOMPARE(macro.value("macroName").toString(), QFileInfo(created).completeBaseName());
    QCOMPARE(mNames->items().constLast().text, QFileInfo(created).completeBaseName());
    // No macro file is ever made beside the profiles or outside the library.
    QVERIFY(!mController->createMacro(mFolder, name));
    // The path climbs out of the library to the config location, so it is refused like the profile
    // folder.
    QVERIFY(!mController->createMacro(mMacros + "/..", name));
}

void TestProfileFiles::starterMacros()
{
    // First start: three macros in an empty library, each a document the macro editor reads.
    for (int i = 0; i < 3; ++i) {
        // A new controller is made on each pass, so the numbering can only come from the files
        // already on disk.
        KConfigFileController once;
        QVERIFY(once.createMacro(mMacros));
    }
    QCOMPARE(QDir(mMacros).entryList(QDir::Files),
             (QStringList {"New macro 2.json", "New macro 3.json", "New macro.json"}));
    for (const QString& name : QStringList {"New macro", "New macro 2", "New macro 3"}) {
        const QJsonObject macro = readObject(mMacros + "/" + name + ".json");
        QCOMPARE(macro.value("macroName").toString(), name);
        QCOMPARE(macro.value("playType").toString(), QString("1"));
        // The default of true means a missing ignoreTime member fails the check instead of reading
        // as false.
        QCOMPARE(macro.value("ignoreTime").toBool(true), false);
        QCOMPARE(macro.value("times").toInt(), 1);
        QVERIFY(macro.value("list").isArray());
    }
}

void TestProfileFiles::folders()
{
    // The library root gets "New folder", and the same root written with a trailing slash gets
    // "New folder 2".
    QVERIFY(mController->createFolder(mMacros));
    QVERIFY(mController->createFolder(mMacros + "/"));
    // The second argument names a folder inside the given parent.
    QVERIFY(mController->createFolder(mMacros + "/New folder", "Fast"));
    QVERIFY(QFileInfo(mMacros + "/New folder").isDir());
    QVERIFY(QFileInfo(mMacros + "/New folder 2").isDir());
    QVERIFY(QFileInfo(mMacros + "/New folder/Fast").isDir());

    // Names that climb out, and parents outside the library such as the profile folder, are
    // refused and leave nothing on disk.
    QVERIFY(!mController->createFolder(mMacros, "../escape"));
    QVERIFY(!mController->createFolder(mMacros, ".."));
    QVERIFY(!mController->createFolder(mFolder, "Fast"));
    QVERIFY(!QFileInfo(mFolder + "/Fast").exists());

    // The library itself is never removed; its folders are.
    QVERIFY(!mController->deleteMacroFolder(mMacros));
    QVERIFY(!mController->deleteMacroFolder(mMacros + "/"));
    QVERIFY(!mController->deleteMacroFolder(mFolder));
    QVERIFY(QFileInfo(mFolder).isDir());
    QVERIFY(mController->deleteMacroFolder(mMacros + "/New folder"));
    QVERIFY(!QFileInfo(mMacros + "/New folder").exists());
    QVERIFY(QFileInfo(mMacros).isDir());
}

void TestProfileFiles::deleteProfile()
{
    touch(mFolder + "/A.json");
    touch(mFolder + "/A.png");
    touch(mFolder + "/B.json");
    touch(mFolder + "/B.png");
    // The selected profile is B, and deleting A must leave that selection alone.
    mServices->configPath = "B.json";

    // Deleting a profile also removes the picture with the same base name.
    QVERIFY(mController->deleteConfigFile(mFolder + "/A.json"));
    QVERIFY(!QFile::exists(mFolder + "/A.json"));
    QVERIFY(!QFile::exists(mFolder + "/A.png"));
    QCOMPARE(mServices->configPath, QString("B.json"));
    // A second delete of the same file returns false.
    QVERIFY(!mController->deleteConfigFile(mFolder + "/A.json"));

    // A picture alone may go; nothing but profiles and pictures below the profile root.
    touch(mFolder + "/C.png");
    QVERIFY(mController->deleteConfigFile(mFolder + "/C.png"));
    touch(mFolder + "/notes.txt");
    QVERIFY(!mController->deleteConfigFile(mFolder + "/notes.txt"));
    touch(mMacros + "/M.json");
    QVERIFY(!mController->deleteConfigFile(mMacros + "/M.json"));
    // This path resolves to the macro file above, and it is refused because it ends outside the
    // profile root.
    QVERIFY(!mController->deleteConfigFile(mFolder + "/../../macro/M.json"));
    QVERIFY(QFile::exists(mFolder + "/B.png"));
    QVERIFY(QFile::exists(mMacros + "/M.json"));
    // As asserted here, isConfigFile answers true for a file in the macro library and false for a
    // profile.
    QVERIFY(mController->isConfigFile(mMacros + "/M.json"));
    QVERIFY(!mController->isConfigFile(mFolder + "/A.json"));
}

void TestProfileFiles::deleteMacros()
{
    touch(mMacros + "/sub/M.json");
    touch(mFolder + "/P.json");
    QVERIFY(!mController->deleteMacroFile(mFolder + "/P.json"));
    // The path starts under the library but resolves to the profile folder's P.json, so it is
    // refused.
    QVERIFY(!mController->deleteMacroFile(mMacros + "/sub/../../config/ZEPHRA/P.json"));
    QVERIFY(QFile::exists(mFolder + "/P.json"));
    QVERIFY(mController->deleteMacroFile(mMacros + "/sub/M.json"));
    // The file is already gone, so deleting it again fails.
    QVERIFY(!mController->deleteMacroFile(mMacros + "/sub/M.json"));
}

void TestProfileFiles::rename_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("result");

    // Each path is relative to the config location, where the profile folder is config/ZEPHRA and
    // the library is macro.
    QTest::newRow("profile") << "config/ZEPHRA/A.json"
                             << "Shooter.json" << true;
    QTest::newRow("macro folder") << "macro/sub"
                                  << "Fast" << true;
    QTest::newRow("taken name") << "config/ZEPHRA/A.json"
                                << "B.json" << false;
    QTest::newRow("empty") << "config/ZEPHRA/A.json"
                           << "" << false;
    QTest::newRow("separator") << "config/ZEPHRA/A.json"
                               << "x/Shooter.json" << false;
    QTest::newRow("dot dot") << "config/ZEPHRA/A.json"
                             << ".." << false;
    QTest::newRow("hidden") << "config/ZEPHRA/A.json"
                            << ".A.json" << false;
    QTest::newRow("too long") << "config/ZEPHRA/A.json" << QString(251, QLatin1Char('x')) + ".json" << false;
    QTest::newRow("nothing there") << "config/ZEPHRA/missing.json"
                                   << "Shooter.json" << false;
    QTest::newRow("outside the roots") << "outside.json"
                                       << "Shooter.json" << false;
    // Renaming the profile root itself is refused.
    QTest::newRow("the profile root itself") << "config"
                                             << "Shooter" << false;
}

void TestProfileFiles::rename()
{
    QFETCH(QString, from);
    QFETCH(QString, newName);
    QFETCH(bool, result);
    const QString base = ProgramFolders::configLocation() + "/";
    touch(mFolder + "/A.json");
    touch(mFolder + "/B.json");
    touch(mMacros + "/sub/M.json");
    // This file sits in the config location, outside both the profile root and the library.
    touch(base + "outside.json");
    const QStringList before = QDir(mFolder).entryList(QDir::Files);

    QCOMPARE(mController->renameFile(base + from, newName), result);
    const QString folder = QFileInfo(base + from).absolutePath();
    // The source disappears only when the rename succeeds. The missing row never existed, so it is
    // absent in every case.
    QCOMPARE(QFileInfo::exists(base + from), !result && !from.contains("missing"));
    if (result)
        QVERIFY(QFileInfo::exists(folder + "/" + newName));
    else
        QCOMPARE(QDir(mFolder).entryList(QDir::Files), before);
}

QTEST_MAIN(TestProfileFiles)
#include "tst_profilefiles.moc"
