/*
 * Qt Test cases for HMacroName, a list of entries (folders and macro files) read from the macro
 * library, and for HMacroModel, which shows such a list to views. Every test works in the library
 * folder that KAppCommon reports under QStandardPaths test mode, and init() empties that folder
 * before each one. init() also installs RecordingServices with a fresh KConfigFileController and
 * KImageModel, so the controller's macro and folder creation and the picture's leftKeyMacro reach
 * the list, and tips shown to the user are recorded. The tests set up files on disk, list or
 * change them through HMacroName, and check rows, signals, selected paths and what is left on
 * disk.
 */
#include "ModelChanges.h"
#include "RecordingServices.h"

#include "app/KAppCommon.h"
#include "models/device/KImageModel.h"
#include "models/keys/HMacroModel.h"
#include "models/keys/HMacroName.h"
#include "models/keys/HMacroType.h"
#include "profiles/KConfigFileController.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Creates an empty file; its folder must already exist or the open fails the check.
void touch(const QString& path)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

// The shown texts of all rows, in row order, so one comparison checks both names and order.
QStringList texts(const HMacroName& names)
{
    QStringList result;
    for (const HMacroNameItem& item : names.items())
        result << item.text;
    return result;
}

// A macro file whose document names the macro.
void writeMacro(const QString& path, const QString& name)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    // The document's macroName is what the rename tests read back to see that a renamed macro also
    // carries its new name inside.
    file.write(QJsonDocument(QJsonObject{{"macroName", name}, {"playType", "1"}, {"list", QJsonArray()}}).toJson());
}

QString nameInFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives a marker text, so a comparison against the expected name
    // fails and shows the marker.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<unreadable>");
    return QJsonDocument::fromJson(file.readAll()).object().value("macroName").toString();
}

QStringList onDisk(const QString& folder)
{
    // Sorted by name like a listing, with folders and files mixed and the dot entries left out, so
    // a test can compare the whole folder before and after a change.
    return QDir(folder).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Each private slot is one test, and a slot ending in _data feeds rows to the slot of the same
// name; the members are rebuilt for every test by init().
class TestMacroName : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void insertCutsTheSuffix_data();
    void insertCutsTheSuffix();
    void insertStopsAtTheLimit();
    void itemText();
    void listsAFolder();
    void readAgainChangesOnlyWhatChanged_data();
    void readAgainChangesOnlyWhatChanged();
    void emptyPathListsTheMacroFolder();
    void foldersOutsideTheLibraryAreRefused_data();
    void foldersOutsideTheLibraryAreRefused();
    void lookups();
    void newMacrosAndFoldersAreListed();
    void renameRefusals_data();
    void renameRefusals();
    void renameMovesTheFileAndTheSelection();
    void deleteDropsTheSelection();
    void selectionModes_data();
    void selectionModes();
    void selectionAcrossFolders();
    void resetAndClear();
    void returnPath_data();
    void returnPath();
    void folderWalks();
    void listModel();

private:
    // The library with the files a test asks for, listed, and services with a controller and a device
    // picture whose leftKeyMacro the test sets.
    void listRoot(HMacroName& names, const QStringList& files);

    // The library folder under test mode, read once in initTestCase().
    QString mRoot;
    // Records the tips the code under test shows; tests compare its tips list.
    std::unique_ptr<RecordingServices> mServices;
    std::unique_ptr<KConfigFileController> mController;
    // The device picture; a test sets its leftKeyMacro to pick how many macros may be selected.
    std::unique_ptr<KImageModel> mImage;
};

void TestMacroName::initTestCase()
{
    // Test mode must be on before the path is asked for, so the library lands in a test location
    // and not in the user's real one.
    QStandardPaths::setTestModeEnabled(true);
    mRoot = KAppCommon::instance()->getMacroFolderPath();
    // Guards the removeRecursively() in init(): with test mode off the real macro library would be
    // wiped.
    QVERIFY(mRoot.contains(QLatin1String(".qttest")));
}

void TestMacroName::init()
{
    // Each test starts from an empty library, so listings see only the files that test makes.
    QDir(mRoot).removeRecursively();
    QVERIFY(QDir().mkpath(mRoot));
    // The previous services go first: each puts back what was installed before it.
    mServices.reset();
    mServices = std::make_unique<RecordingServices>();
    mController = std::make_unique<KConfigFileController>();
    mImage = std::make_unique<KImageModel>();
    // Hands the controller and the picture to the services, which is how createMacro() and the
    // leftKeyMacro setting reach an HMacroName.
    mServices->setConfigFileController(mController.get());
    mServices->setImageModel(mImage.get());
}

void TestMacroName::listRoot(HMacroName& names, const QStringList& files)
{
    // An entry ending in '/' becomes a folder; any other becomes a macro whose stored name is the
    // file name without its last suffix, e.g. "a.json" holds "a".
    for (const QString& file : files) {
        if (file.endsWith('/'))
            QVERIFY(QDir().mkpath(mRoot + "/" + file));
        else
            writeMacro(mRoot + "/" + file, QFileInfo(file).completeBaseName());
    }
    // With no path, initFromFile() lists the library itself, as emptyPathListsTheMacroFolder
    // checks.
    names.initFromFile();
}

void TestMacroName::insertCutsTheSuffix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("shown");

    // The list already holds "first" and "last", so index -1 appends at row 2; "jump.v2.json"
    // loses only its last suffix.
    QTest::newRow("macro file at the end") << "New macro 3.json" << -1 << 2 << "New macro 3";
    QTest::newRow("two dots keep the first") << "jump.v2.json" << -1 << 2 << "jump.v2";
    QTest::newRow("no dot") << "New folder" << 0 << 0 << "New folder";
    QTest::newRow("between rows") << "b.json" << 1 << 1 << "b";
}

void TestMacroName::insertCutsTheSuffix()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(int, row);
    QFETCH(QString, shown);

    HMacroName names;
    QVERIFY(names.insertItemAt("first.json"));
    QVERIFY(names.insertItemAt("last.json"));
    QSignalSpy before(&names, &HMacroName::preItemInserted);
    QSignalSpy after(&names, &HMacroName::postItemInserted);

    // The three flags given here come back as the item's three flags in the same order, which the
    // comparison on the last line relies on.
    QVERIFY(names.insertItemAt(text, index, false, true, true));
    QCOMPARE(before.size(), 1);
    // The first argument of preItemInserted is the row the entry goes to, known before the insert
    // is done.
    QCOMPARE(before.at(0).at(0).toInt(), row);
    QCOMPARE(after.size(), 1);
    // getItemValue() is the number of rows: two before plus the one inserted.
    QCOMPARE(names.getItemValue(), 3);
    QCOMPARE(names.items().at(row), (HMacroNameItem{shown, false, true, true}));
}

void TestMacroName::insertStopsAtTheLimit()
{
    HMacroName names;
    for (int i = 0; i < HMacroName::kMaxItems; ++i)
        QVERIFY(names.insertItemAt(QStringLiteral("m%1.json").arg(i)));
    QSignalSpy before(&names, &HMacroName::preItemInserted);
    QSignalSpy after(&names, &HMacroName::postItemInserted);

    // A full list refuses any insert, at the end or at the head, and emits neither signal.
    QVERIFY(!names.insertItemAt("one more.json"));
    QVERIFY(!names.insertItemAt("at the head.json", 0, true));
    names.deleteItemAt(0);
    // Rows outside the list are refused; -1 is the end, getItemValue() the row after the last.
    QVERIFY(!names.insertItemAt("far.json", HMacroName::kMaxItems));
    QVERIFY(!names.insertItemAt("before.json", -2));
    QVERIFY(names.insertItemAt("last.json", HMacroName::kMaxItems - 1));
    QCOMPARE(names.getItemValue(), HMacroName::kMaxItems);
    QCOMPARE(before.size(), 1);
    QCOMPARE(before.at(0).at(0).toInt(), HMacroName::kMaxItems - 1);
    QCOMPARE(after.size(), 1);
    // Deleting row 0 removed "m0", so "m1" moved up to row 0.
    QCOMPARE(names.getItemText(0), QString("m1"));
    QCOMPARE(names.getItemText(HMacroName::kMaxItems - 1), QString("last"));
}

void TestMacroName::itemText()
{
    HMacroName names;
    // An empty list has no last entry, so even row 0 reads as nothing.
    QCOMPARE(names.getItemText(0), QString());
    names.insertItemAt("a.json");
    names.insertItemAt("b.json");
    QCOMPARE(names.getItemText(1), QString("b"));
    // One past the end reads as the last entry; anything further out reads as nothing.
    QCOMPARE(names.getItemText(2), QString("b"));
    QCOMPARE(names.getItemText(3), QString());
    QCOMPARE(names.getItemText(-1), QString());
}

void TestMacroName::listsAFolder()
{
    QVERIFY(QDir().mkpath(mRoot + "/sub/b folder"));
    QVERIFY(QDir().mkpath(mRoot + "/sub/A folder"));
    touch(mRoot + "/sub/z.json");
    touch(mRoot + "/sub/a.json");
    // Files of any suffix are listed with the suffix cut, so notes.txt shows as "notes";
    // outer.json lies in the parent and is not listed.
    touch(mRoot + "/sub/notes.txt");
    touch(mRoot + "/sub/.hidden.json");
    touch(mRoot + "/outer.json");

    HMacroName names;
    // The entry inserted by hand is replaced by the listing, which is signalled as one reset.
    names.insertItemAt("stale.json");
    QSignalSpy reset(&names, &HMacroName::preResetItems);
    QSignalSpy resetDone(&names, &HMacroName::postResetItems);

    names.initFromFile(mRoot + "/sub");
    QCOMPARE(reset.size(), 1);
    QCOMPARE(resetDone.size(), 1);
    // Folders first, each group by name; hidden entries are not shown.
    QCOMPARE(texts(names), (QStringList{"A folder", "b folder", "a", "notes", "z"}));
    // A folder row and a file row differ in their first and last flags.
    QCOMPARE(names.items().at(0), (HMacroNameItem{"A folder", true, false, false}));
    QCOMPARE(names.items().at(2), (HMacroNameItem{"a", false, false, true}));

    // A folder that does not exist leaves the list as it was.
    names.initFromFile(mRoot + "/missing");
    // No second reset was emitted and the five rows of the earlier listing are still there.
    QCOMPARE(reset.size(), 1);
    QCOMPARE(names.getItemValue(), 5);
}

// The folder shown, read again (the macro page shown again, a macro made), changes only the entries that changed,
// so that its views make again only their rows: a reset made every row of the library again.
void TestMacroName::readAgainChangesOnlyWhatChanged_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("removed");
    // Each change is its sign followed by its row: removing b.json from rows "A folder", "a", "b"
    // gives "-2".
    QTest::addColumn<QString>("changes"); // rows inserted (+), removed (-) and changed in place (~)
    QTest::newRow("nothing changed") << QStringList() << QStringList() << "";
    // "New macro" goes to row 1, after the folder and before "a", as a capital N sorts before a
    // lowercase a.
    QTest::newRow("a macro made") << QStringList {"New macro.json"} << QStringList() << "+1";
    QTest::newRow("a macro gone") << QStringList() << QStringList {"b.json"} << "-2";
    QTest::newRow("a folder made") << QStringList {"B folder/"} << QStringList() << "+1";
}

void TestMacroName::readAgainChangesOnlyWhatChanged()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, removed);
    QFETCH(QString, changes);
    QVERIFY(QDir().mkpath(mRoot + "/A folder"));
    touch(mRoot + "/a.json");
    touch(mRoot + "/b.json");
    HMacroName names;
    HMacroModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setMacroName(&names);
    names.initFromFile(mRoot);

    // Records only the model changes made from here on, so the first listing is not counted.
    ModelChanges seen(&model);
    for (const QString& name : removed)
        QVERIFY(QFile::remove(mRoot + "/" + name));
    for (const QString& name : added) {
        if (name.endsWith('/'))
            QVERIFY(QDir().mkpath(mRoot + "/" + name));
        else
            touch(mRoot + "/" + name);
    }
    names.initFromFile(mRoot);
    QCOMPARE(seen.text(), changes);

    // The rows are those of the folder listed afresh.
    HMacroName fresh;
    fresh.initFromFile(mRoot);
    // Whatever the changes were, the rows must end up equal to a listing made from scratch.
    QCOMPARE(names.items(), fresh.items());
    QCOMPARE(model.rowCount(), fresh.getItemValue());
    // An entry may be a file or a folder, so both ways of removing it are tried.
    for (const QString& name : added + removed) {
        QFile::remove(mRoot + "/" + name);
        QDir(mRoot + "/" + name).removeRecursively();
    }
}

void TestMacroName::emptyPathListsTheMacroFolder()
{
    QVERIFY(QDir().mkpath(mRoot + "/New folder"));
    touch(mRoot + "/New macro.json");

    HMacroName names;
    names.initFromFile();
    // The folder row comes before the macro row even though "New folder" and "New macro" would
    // sort the same way anyway.
    QCOMPARE(names.items(), (QVector<HMacroNameItem>{{"New folder", true, false, false}, {"New macro", false, false, true}}));
}

void TestMacroName::foldersOutsideTheLibraryAreRefused_data()
{
    QTest::addColumn<QString>("relative");

    QTest::newRow("parent of the macro folder") << "/..";
    // The path starts inside the library but its ".." parts climb above it.
    QTest::newRow("climbs out through a sub-folder") << "/sub/../../";
    // The link lies inside the library but leads to a temporary folder outside it.
    QTest::newRow("link to a folder outside") << "/link";
    // The path text begins with the library's path text, yet it names a different folder next to
    // it.
    QTest::newRow("sibling sharing the prefix") << "-other";
}

void TestMacroName::foldersOutsideTheLibraryAreRefused()
{
    QFETCH(QString, relative);

    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    touch(outside.filePath("foreign.json"));
    QVERIFY(QDir().mkpath(mRoot + "/sub"));
    QVERIFY(QFile::link(outside.path(), mRoot + "/link"));
    QVERIFY(QDir().mkpath(mRoot + "-other"));
    touch(mRoot + "-other/foreign.json");

    HMacroName names;
    names.insertItemAt("kept.json");
    QSignalSpy reset(&names, &HMacroName::preResetItems);
    names.initFromFile(mRoot + relative);
    // A refused folder emits no reset and keeps the rows that were there.
    QCOMPARE(reset.size(), 0);
    QCOMPARE(texts(names), QStringList{"kept"});

    // The library itself and its sub-folders are listed.
    names.initFromFile(mRoot + "/sub");
    QCOMPARE(reset.size(), 1);
    // This sibling is outside the library, so the wipe in init() would not remove it.
    QDir(mRoot + "-other").removeRecursively();
}


void TestMacroName::lookups()
{
    HMacroName names;
    QCOMPARE(names.getItemSelect(0), false);
    // A missing name gives 0, the same as the first row, so 0 alone does not prove a match.
    QCOMPARE(names.getItemIndex("a"), 0);
    QVERIFY(names.insertItemAt("folder", -1, true, false, false));
    QVERIFY(names.insertItemAt("a.json", -1, false, false));
    QVERIFY(names.insertItemAt("b.json", -1, false, true));

    QCOMPARE(names.getItemIndex("b"), 2);
    // Only the last part of a path is compared, so a full path ending in "b" finds row 2.
    QCOMPARE(names.getItemIndex(mRoot + "/sub/b"), 2);
    QCOMPARE(names.getItemIndex("missing"), 0);
    QCOMPARE(names.getItemSelect(2), true);
    QCOMPARE(names.getItemSelect(3), true); // one past the end reads as the last entry
    QCOMPARE(names.getItemSelect(4), false);
    QCOMPARE(names.getItemSelect(-1), false);
    QVERIFY(names.fileIsFolder(0));
    QVERIFY(!names.fileIsFolder(1));
    QVERIFY(!names.fileIsFolder(3));
    // Any shown text counts, a folder's or a macro's; a name with its suffix does not, since texts
    // are kept without it.
    QVERIFY(names.isFolderHaveSomeFile("folder"));
    QVERIFY(names.isFolderHaveSomeFile("a"));
    QVERIFY(!names.isFolderHaveSomeFile("a.json"));

    // The false flag turns row 0 from a folder into a file entry, so its flags change along with
    // its text.
    QVERIFY(names.changedItemAt(0, "renamed", false));
    QCOMPARE(names.items().at(0), (HMacroNameItem{"renamed", false, false, true}));
    // Row 3 is one past the end; unlike the getters, a change there is refused.
    QVERIFY(!names.changedItemAt(3, "nowhere", false));
}

void TestMacroName::newMacrosAndFoldersAreListed()
{
    HMacroName names;
    // The list must be known to the services for the controller's new macros and folders to become
    // rows.
    mServices->setMacroName(&names);
    names.initFromFile();

    QVERIFY(mController->createMacro(mRoot));
    QVERIFY(mController->createMacro(mRoot));
    // A second macro in the same folder gets the next free name, "New macro 2", appended as a row.
    QCOMPARE(texts(names), (QStringList{"New macro", "New macro 2"}));
    QCOMPARE(nameInFile(mRoot + "/New macro 2.json"), QString("New macro 2"));
    // A macro made in another folder is not a row of this one.
    QVERIFY(QDir().mkpath(mRoot + "/elsewhere"));
    QVERIFY(mController->createMacro(mRoot + "/elsewhere"));
    QCOMPARE(names.getItemValue(), 2);
    QVERIFY(QDir(mRoot + "/elsewhere").removeRecursively());

    // A new folder lists the library again: folders first, each group in the order of their names.
    QVERIFY(mController->createFolder(mRoot));
    QVERIFY(mController->createFolder(mRoot));
    // Listed again, "New macro 2" comes before "New macro", as in the files' names "New macro
    // 2.json" and "New macro.json", where a space sorts before a dot.
    QCOMPARE(texts(names), (QStringList{"New folder", "New folder 2", "New macro 2", "New macro"}));
    QCOMPARE(names.items().at(1), (HMacroNameItem{"New folder 2", true, false, false}));
    QCOMPARE(onDisk(mRoot), (QStringList{"New folder", "New folder 2", "New macro 2.json", "New macro.json"}));
}

void TestMacroName::renameRefusals_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("tip");

    const QString empty = "1:Macro name cannot be empty";
    const QString invalid = "1:Names cannot contain \"/\" or \"\\\" and cannot be \".\" or \"..\"";
    QTest::newRow("empty") << 1 << "" << empty;
    // Blanks alone count as empty.
    QTest::newRow("blanks") << 1 << "   " << empty;
    QTest::newRow("slash") << 1 << "x/y" << invalid;
    QTest::newRow("climbs out") << 1 << "../../escape" << invalid;
    QTest::newRow("backslash") << 1 << "x\\y" << invalid;
    QTest::newRow("dot dot") << 1 << ".." << invalid;
    QTest::newRow("dot") << 0 << "." << invalid;
    // A control character is refused with the same tip as a slash.
    QTest::newRow("control character") << 1 << "a\nb" << invalid;
    const QString hidden = "1:Names cannot begin with \".\"";
    QTest::newRow("leading dot") << 1 << ".a2" << hidden;
    QTest::newRow("folder, leading dot") << 0 << ".dir2" << hidden;
    // The tip follows the kind of entry that already has the name: "b" is a macro, "dir" a folder.
    QTest::newRow("another macro's name") << 1 << "b" << "1:Macro names cannot be the same";
    QTest::newRow("a folder's name") << 1 << "dir" << "1:Folder names cannot be the same";
    QTest::newRow("folder to a macro's name") << 0 << "a" << "1:Macro names cannot be the same";
}

void TestMacroName::renameRefusals()
{
    QFETCH(int, row);
    QFETCH(QString, newName);
    QFETCH(QString, tip);

    HMacroName names;
    listRoot(names, {"dir/", "a.json", "b.json"});
    // An entry added to the list only: a refusal shows the names on disk again.
    QVERIFY(names.insertItemAt("ghost.json"));
    const QStringList disk = onDisk(mRoot);
    QSignalSpy current(&names, &HMacroName::updateCurrentFile);

    // Row 0 is "dir", row 1 "a" and row 2 "b"; the old name comes from the row itself.
    QVERIFY(!names.renameMacroItem(row, newName, names.getItemText(row), mRoot + "/", true));
    QCOMPARE(mServices->tips, QStringList{tip});
    QCOMPARE(onDisk(mRoot), disk);
    QCOMPARE(texts(names), (QStringList{"dir", "a", "b"}));
    QCOMPARE(current.size(), 0);
    // "../../escape" must not have moved any file above the library.
    QVERIFY(!QFileInfo::exists(mRoot + "/../escape.json"));
}

void TestMacroName::renameMovesTheFileAndTheSelection()
{
    HMacroName names;
    // With leftKeyMacro 3, several macros can be selected, from this folder and from "dir" alike.
    mImage->setLeftKeyMacro(3);
    QVERIFY(QDir().mkpath(mRoot + "/dir"));
    writeMacro(mRoot + "/dir/c.json", "c");
    listRoot(names, {"a.json", "b.json"});
    QSignalSpy current(&names, &HMacroName::updateCurrentFile);

    // The same name: nothing to do.
    QVERIFY(names.renameMacroItem(1, "a", "a", mRoot, false));
    QCOMPARE(onDisk(mRoot), (QStringList{"a.json", "b.json", "dir"}));

    QCOMPARE(names.selectMacroItem(1, mRoot + "/a.json", 0), 1);
    // false lists "dir" without a reset, so the selection made in the library stays while c.json
    // is selected too.
    names.initFromFile(mRoot + "/dir", false);
    QCOMPARE(names.selectMacroItem(0, mRoot + "/dir/c.json", 0), 0);
    names.initFromFile(mRoot, false);

    // The folder is given here with a trailing slash and below without one; both forms are taken.
    QVERIFY(names.renameMacroItem(1, "alpha", "a", mRoot + "/", true));
    QCOMPARE(onDisk(mRoot), (QStringList{"alpha.json", "b.json", "dir"}));
    QCOMPARE(nameInFile(mRoot + "/alpha.json"), QString("alpha"));
    // The renamed row keeps its selected flag.
    QCOMPARE(names.items().at(1), (HMacroNameItem{"alpha", false, true, true}));
    QCOMPARE(current.size(), 1);
    // updateCurrentFile carries the new name, without the suffix.
    QCOMPARE(current.at(0).at(0).toString(), QString("alpha"));

    QVERIFY(names.renameMacroItem(0, "folder", "dir", mRoot, false));
    QCOMPARE(onDisk(mRoot), (QStringList{"alpha.json", "b.json", "folder"}));
    QCOMPARE(names.items().at(0).text, QString("folder"));
    // The folder rename emits no further updateCurrentFile.
    QCOMPARE(current.size(), 1);
    // The selection follows both renames and keeps its order.
    QCOMPARE(names.getMultiMacro(), (QVector<QString>{mRoot + "/alpha.json", mRoot + "/folder/c.json"}));
    QVERIFY(mServices->tips.isEmpty());

    // A file that went away meanwhile: the rename fails, is said so, and the list shows the disk again.
    QVERIFY(QFile::remove(mRoot + "/b.json"));
    QVERIFY(!names.renameMacroItem(2, "beta", "b", mRoot, false));
    QCOMPARE(mServices->tips, QStringList{"1:Rename failed"});
    // The fresh listing holds the two entries left on disk, with b gone.
    QCOMPARE(texts(names), (QStringList{"folder", "alpha"}));
}

void TestMacroName::deleteDropsTheSelection()
{
    HMacroName names;
    mImage->setLeftKeyMacro(3);
    QVERIFY(QDir().mkpath(mRoot + "/dir"));
    writeMacro(mRoot + "/dir/c.json", "c");
    listRoot(names, {"a.json", "b.json"});
    // b is selected before a, and the selection keeps that order.
    QCOMPARE(names.selectMacroItem(2, mRoot + "/b.json", 0), 2);
    QCOMPARE(names.selectMacroItem(1, mRoot + "/a.json", 0), 1);
    names.initFromFile(mRoot + "/dir", false);
    QCOMPARE(names.selectMacroItem(0, mRoot + "/dir/c.json", 0), 0);
    names.initFromFile(mRoot, false);
    QSignalSpy deleted(&names, &HMacroName::preItemDeleted);

    // Row 3 is one past the end and -1 is before the start; both are refused with no signal.
    names.deleteItemAt(3);
    names.deleteItemAt(-1);
    QCOMPARE(deleted.size(), 0);

    names.deleteItemAt(1);
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted.at(0).at(0).toInt(), 1);
    QCOMPARE(texts(names), (QStringList{"dir", "b"}));
    // Deleting a's row drops a.json from the selection; b.json and c.json keep their order.
    QCOMPARE(names.getMultiMacro(), (QVector<QString>{mRoot + "/b.json", mRoot + "/dir/c.json"}));
    // Removing a folder's row drops what was selected inside it; the disk is not touched.
    names.deleteItemAt(0);
    QCOMPARE(names.getMultiMacro(), QVector<QString>{mRoot + "/b.json"});
    QCOMPARE(onDisk(mRoot), (QStringList{"a.json", "b.json", "dir"}));
}

void TestMacroName::selectionModes_data()
{
    QTest::addColumn<int>("leftKeyMacro");
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<int>>("rows");     // rows selected in turn
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<QList<int>>("selected"); // rows whose files are selected at the end, in order

    QTest::newRow("several macros on the left key")
        << 3 << 0 << QList<int>{1, 2, 3, 4} << QList<int>{1, 2, 3, -1} << QList<int>{1, 2, 3};
    // Selecting row 2 again deselects it and returns its row, which leaves room for row 4.
    QTest::newRow("again deselects") << 3 << 0 << QList<int>{1, 2, 3, 2, 4} << QList<int>{1, 2, 3, 2, 4}
                                     << QList<int>{1, 3, 4};
    QTest::newRow("order of selection kept") << 3 << 0 << QList<int>{3, 1} << QList<int>{3, 1} << QList<int>{3, 1};
    // With leftKeyMacro 2, each selection replaces the one before, so only row 3 is left.
    QTest::newRow("one macro per key on this device") << 2 << 0 << QList<int>{1, 2, 3} << QList<int>{1, 2, 3}
                                                      << QList<int>{3};
    QTest::newRow("another key") << 3 << 1 << QList<int>{1, 2} << QList<int>{1, 2} << QList<int>{2};
    // In single mode the same row chosen twice stays selected; it is not toggled off.
    QTest::newRow("same row twice in single mode") << 3 << 1 << QList<int>{2, 2} << QList<int>{2, 2}
                                                   << QList<int>{2};
    // The rows are "dir", "m1".."m4", so 5 is one past the end and -1 before the start; both
    // return -1.
    QTest::newRow("rows outside the list") << 3 << 0 << QList<int>{-1, 5, 1} << QList<int>{-1, -1, 1}
                                           << QList<int>{1};
}

void TestMacroName::selectionModes()
{
    QFETCH(int, leftKeyMacro);
    QFETCH(int, key);
    QFETCH(QList<int>, rows);
    QFETCH(QList<int>, results);
    QFETCH(QList<int>, selected);

    HMacroName names;
    mImage->setLeftKeyMacro(leftKeyMacro);
    listRoot(names, {"dir/", "m1.json", "m2.json", "m3.json", "m4.json"});
    // For row 5 this still builds m4's path, by the one-past-end rule of getItemText(), yet the
    // row itself is refused.
    const auto pathOfRow = [&](int row) { return mRoot + "/" + names.getItemText(row) + ".json"; };

    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(names.selectMacroItem(rows.at(i), pathOfRow(rows.at(i)), key), results.at(i));

    QVector<QString> expected;
    for (int row : selected)
        expected << pathOfRow(row);
    QCOMPARE(names.getMultiMacro(), expected);
    // getMacroItem() is the number of selected files.
    QCOMPARE(names.getMacroItem(), selected.size());
    // Each row's mark must match the selection exactly, so no stale marks are left behind.
    for (int row = 0; row < names.getItemValue(); ++row)
        QCOMPARE(names.getItemSelect(row), selected.contains(row));
}

void TestMacroName::selectionAcrossFolders()
{
    HMacroName names;
    mImage->setLeftKeyMacro(3);
    QVERIFY(QDir().mkpath(mRoot + "/B"));
    writeMacro(mRoot + "/B/b1.json", "b1");
    writeMacro(mRoot + "/B/b2.json", "b2");
    listRoot(names, {"B/", "a1.json", "a2.json"});

    // Row 1 of the library and row 1 of B are different macros.
    QCOMPARE(names.selectMacroItem(2, mRoot + "/a2.json", 0), 2);
    names.initFromFile(mRoot + "/B", false);
    QCOMPARE(names.selectMacroItem(0, mRoot + "/B/b1.json", 0), 0);
    QCOMPARE(names.selectMacroItem(1, mRoot + "/B/b2.json", 0), 1);
    QVERIFY(names.getItemSelect(0) && names.getItemSelect(1));
    names.initFromFile(mRoot, false);
    // a2, b1 and b2 are already three macros, the most leftKeyMacro 3 allows here, so a1 is
    // refused.
    QCOMPARE(names.selectMacroItem(1, mRoot + "/a1.json", 0), -1);
    QVERIFY(!names.getItemSelect(1));
    QVERIFY(names.getItemSelect(2));
    QCOMPARE(names.getMultiMacro(), (QVector<QString>{mRoot + "/a2.json", mRoot + "/B/b1.json", mRoot + "/B/b2.json"}));

    // A listing with reset shows no marks; the selection itself stays.
    names.initFromFile(mRoot, true);
    QVERIFY(!names.getItemSelect(2));
    QCOMPARE(names.getMacroItem(), 3);

    // Only files of the library can be selected.
    QTemporaryDir outside;
    // Key 1 would replace the selection, so the unchanged count of 3 shows that nothing was
    // selected.
    QCOMPARE(names.selectMacroItem(1, outside.filePath("x.json"), 1), -1);
    QCOMPARE(names.selectMacroItem(1, mRoot + "/../x.json", 1), -1);
    QCOMPARE(names.getMacroItem(), 3);
}

void TestMacroName::resetAndClear()
{
    HMacroName names;
    // An empty list has nothing to reset and answers false.
    QVERIFY(!names.resetMacroItem());
    listRoot(names, {"a.json", "b.json"});
    // Without a key argument the default selection mode is used.
    names.selectMacroItem(0, mRoot + "/a.json");
    QSignalSpy reset(&names, &HMacroName::postResetItems);

    QVERIFY(names.clearMultiMacro());
    QCOMPARE(reset.size(), 0);
    QCOMPARE(names.getMacroItem(), 0);
    QVERIFY(names.getItemSelect(0)); // the mark stays until the list is reset

    names.selectMacroItem(1, mRoot + "/b.json");
    QVERIFY(names.resetMacroItem());
    // The spy was made before clearMultiMacro(), so this count also covers whatever the selection
    // just above emitted.
    QCOMPARE(reset.size(), 2);
    QCOMPARE(names.getMacroItem(), 0);
    QVERIFY(!names.getItemSelect(0) && !names.getItemSelect(1));
}

void TestMacroName::returnPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("parent");

    // The parent column is added to the library path, and empty means the library itself: "/a/b/"
    // drops "b" to give "/a".
    QTest::newRow("two levels down") << "/a/b/" << "/a";
    QTest::newRow("one level down") << "/a/" << "";
    QTest::newRow("the library") << "/" << "";
    QTest::newRow("above the library") << "/../../" << "";
    // Without a trailing slash the answer is the library, not "/a".
    QTest::newRow("no slash at the end") << "/a/b" << "";
}

void TestMacroName::returnPath()
{
    QFETCH(QString, path);
    QFETCH(QString, parent);
    HMacroName names;
    QCOMPARE(names.getReturnPath(mRoot + path), mRoot + parent);
    QCOMPARE(names.getReturnPath(QString()), mRoot);
}

void TestMacroName::folderWalks()
{
    QVERIFY(QDir().mkpath(mRoot + "/x/y/z"));
    QVERIFY(QDir().mkpath(mRoot + "/w"));
    writeMacro(mRoot + "/x/y/m.json", "m");
    // A link back up the tree: walks must end all the same.
    QVERIFY(QFile::link(mRoot + "/x", mRoot + "/x/y/loop"));

    HMacroName names;
    names.initFromFile(mRoot + "/x/y");
    // The link is listed as a folder and sorted with "z" before the file "m".
    QCOMPARE(texts(names), (QStringList{"loop", "z", "m"}));
    QCOMPARE(names.getDirPath(mRoot, names.getItemIndex("z")), mRoot + "/x/y/z");
    // getDirPath() finds, under the given folder, the folder named by the row's text: row 1 is
    // "z", found at x/y/z from either start.
    QCOMPARE(names.getDirPath(mRoot + "/x", 1), mRoot + "/x/y/z");
    // No folder of that name: nothing, not the last folder visited.
    QCOMPARE(names.getDirPath(mRoot, 2), QString());
    // "w" has no "z" beneath it, so the answer is empty.
    QCOMPARE(names.getDirPath(mRoot + "/w", 1), QString());

    names.ergodicFolder(mRoot + "/x");
    // The walk adds the tree under x after the rows already shown: "y", then its "loop", "z" and
    // "m", with the link's contents not added.
    QCOMPARE(texts(names), (QStringList{"loop", "z", "m", "y", "loop", "z", "m"}));
    QCOMPARE(names.items().at(4), (HMacroNameItem{"loop", true, false, false}));

    // The tree's entries keep their own paths: selecting one selects that file.
    mImage->setLeftKeyMacro(3);
    // Row 6 is the "m" added by the walk, and its own path selects it.
    QCOMPARE(names.selectMacroItem(6, mRoot + "/x/y/m.json", 1), 6);
    QCOMPARE(names.getMultiMacro(), QVector<QString>{mRoot + "/x/y/m.json"});
}

void TestMacroName::listModel()
{
    HMacroName names;
    HMacroModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    // With no list set, the model has no rows and any index gives an empty value.
    QCOMPARE(model.data(model.index(0)), QVariant());

    QSignalSpy changed(&model, &HMacroModel::macroNameChanged);
    model.setMacroName(&names);
    QCOMPARE(changed.size(), 1);
    listRoot(names, {"dir/", "a.json"});
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    QVERIFY(names.insertItemAt("b.json", 1));
    QCOMPARE(inserted.size(), 1);
    // The second argument of rowsInserted is the first inserted row, here 1, between "dir" and
    // "a".
    QCOMPARE(inserted.at(0).at(1).toInt(), 1);
    QCOMPARE(model.rowCount(), 3);
    const QModelIndex b = model.index(1);
    QCOMPARE(model.data(b, HMacroModel::TextRole).toString(), QString("b"));
    QCOMPARE(model.data(b, HMacroModel::IsDirRole).toBool(), false);
    QCOMPARE(model.data(b, HMacroModel::IsTextRole).toBool(), true);
    QCOMPARE(model.data(model.index(0), HMacroModel::IsDirRole).toBool(), true);
    QCOMPARE(model.roleNames().value(Qt::UserRole + 3), QByteArray("isSelect"));

    names.selectMacroItem(2, mRoot + "/a.json");
    // A selection is shown by a model reset, not by a change to one row.
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.data(model.index(2), HMacroModel::IsSelectRole).toBool(), true);
    names.deleteItemAt(1);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(model.rowCount(), 2);

    // A list that goes away leaves an empty model.
    {
        HMacroName other;
        other.insertItemAt("x.json");
        model.setMacroName(&other);
        QCOMPARE(model.rowCount(), 1);
    }
    // Once other is destroyed the model falls back to no rows.
    QCOMPARE(model.rowCount(), 0);
    names.insertItemAt("after.json");
    // The model no longer follows names, so inserting into names leaves it empty.
    QCOMPARE(model.rowCount(), 0);
}

QTEST_MAIN(TestMacroName)
#include "tst_macroname.moc"
