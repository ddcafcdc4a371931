/*
 * Tests that createDefaultFile and makeFolder add rows to the running application's profile list
 * (HConfigView) and macro tree (HMacroName) only when they should. initTestCase starts the
 * application once with Qt's standard-path test mode on. Before each test, init gives a fresh
 * temporary folder for profile files and rebuilds the macro library so the tree starts as {"New
 * folder 3", "file"}. Each check compares the item count, whole item rows, or the positions
 * reported by QSignalSpy on preItemInserted.
 */
#include "app/KAppCommon.h"
#include "app/KAppManager.h"
#include "app/UIManager.h"
#include "models/keys/HMacroName.h"
#include "online/KNetCommon.h"
#include "profiles/FileHelpers.h"
#include "profiles/FileRegistration.h"
#include "profiles/HConfigView.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestCreatedFiles : public QObject
{
    Q_OBJECT

private slots:
    // The program this test started goes before the application object does (its engine needs it).
    void cleanupTestCase() { KAppManager::instance()->shutdown(); }

    void initTestCase();
    void init();

    void newProfilesAreListed();
    void existingFileAddsNoRow();
    void fullListKeepsTheFile();
    void entryIcons();
    void newMacroIsListed();
    void fullMacroTreeKeepsTheFile();
    void newFoldersAreListed_data();
    void newFoldersAreListed();

private:
    // Both accessors fetch through the application singleton on every call, so they are only
    // usable after initTestCase has run KAppManager::init; initTestCase checks that neither
    // returns null.
    HConfigView* view() const { return KAppManager::instance()->getUIManager()->getConfigView(); }
    HMacroName* macros() const { return KAppManager::instance()->getUIManager()->getMacroName(); }
    QStringList macroTexts() const;
    // Replaced in init, so each test writes profile files into an empty folder of its own and the
    // previous folder is deleted by the reset.
    QScopedPointer<QTemporaryDir> mDir;
    // Read once from the application in initTestCase; init wipes and refills this folder before
    // every test.
    QString mMacroRoot;
};

// Lets a test compare the whole visible macro tree at once, in display order; after init it yields
// {"New folder 3", "file"}.
QStringList TestCreatedFiles::macroTexts() const
{
    QStringList result;
    for (const HMacroNameItem& item : macros()->items())
        result << item.text;
    return result;
}

void TestCreatedFiles::initTestCase()
{
    // Must come before init so the application's standard paths resolve to a test location. The
    // ".qttest" check below fails initTestCase when this does not hold, and then no test runs the
    // removeRecursively in init on a real library.
    QStandardPaths::setTestModeEnabled(true);
    KNetCommon::setCheckHost(QStringLiteral("localhost")); // an online check, should one run, stays here
    QVERIFY(KAppManager::instance()->init());
    QVERIFY(view());
    QVERIFY(macros());
    mMacroRoot = KAppCommon::instance()->getMacroFolderPath();
    QVERIFY(mMacroRoot.contains(QLatin1String(".qttest")));
}

void TestCreatedFiles::init()
{
    mDir.reset(new QTemporaryDir);
    QVERIFY(mDir->isValid());

    // The macro library holds one folder and one file; the tree shows it.
    QDir(mMacroRoot).removeRecursively();
    // The old library was removed first so that fillers and new macros from an earlier test do not
    // carry over; mkpath recreates the root together with the folder.
    QVERIFY(QDir().mkpath(mMacroRoot + "/New folder 3"));
    QFile file(mMacroRoot + "/file.json");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Reloads the tree from disk. The comparison expects the folder before the file and the
    // ".json" suffix dropped from the shown text.
    macros()->initFromFile();
    QCOMPARE(macroTexts(), (QStringList{"New folder 3", "file"}));
}

void TestCreatedFiles::newProfilesAreListed()
{
    const int before = view()->getItemValue();
    QSignalSpy inserted(view(), &HConfigView::preItemInserted);

    // A NewProfile is appended at the end, its text taken from the file name without ".json", with
    // the first configuration picture as its icon.
    QVERIFY(createDefaultFile(mDir->filePath("ZEPHRA/New configuration 2.json"), CreatedFileKind::NewProfile));
    QCOMPARE(view()->getItemValue(), before + 1);
    QCOMPARE(view()->items().constLast(),
             (HConfigViewItem{"New configuration 2", false, "qrc:/common/newUI/configPic1.png"}));

    // The default profile goes right after the placeholder; the kind, not the name, decides.
    QVERIFY(createDefaultFile(mDir->filePath("ZEPHRA/Mine.json"), CreatedFileKind::DefaultProfile));
    QCOMPARE(view()->items().at(1).text, QString("Mine"));

    // A MacroFile adds no profile row: two rows in all, and the second insert (the default
    // profile) was reported at row 1.
    QVERIFY(createDefaultFile(mDir->filePath("macro/New configuration 3.json"), CreatedFileKind::MacroFile));
    QCOMPARE(view()->getItemValue(), before + 2);
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(inserted.at(1).at(0).toInt(), 1);
}

void TestCreatedFiles::existingFileAddsNoRow()
{
    QDir().mkpath(mDir->filePath("ZEPHRA"));
    QFile existing(mDir->filePath("ZEPHRA/New configuration.json"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("{\"configVersion\": 2}");
    existing.close();

    const int before = view()->getItemValue();
    QVERIFY(createDefaultFile(existing.fileName(), CreatedFileKind::NewProfile));
    QCOMPARE(view()->getItemValue(), before);
    // Still 20 bytes, the length of the text written above, so the existing file was neither
    // replaced nor rewritten.
    QCOMPARE(existing.size(), qint64(20));
}

void TestCreatedFiles::fullListKeepsTheFile()
{
    // insertItemAt succeeds while there is room; the loop stops at kMaxItems.
    while (view()->getItemValue() < HConfigView::kMaxItems)
        QVERIFY(view()->insertItemAt("filler.json"));
    QSignalSpy inserted(view(), &HConfigView::preItemInserted);
    QVERIFY(!view()->insertItemAt("one more"));
    // Even with no room in the list, createDefaultFile returns true and the file is written; only
    // the row is left out, so the last row stays a filler.
    QVERIFY(createDefaultFile(mDir->filePath("ZEPHRA/New configuration 9.json"), CreatedFileKind::NewProfile));
    QVERIFY(QFile::exists(mDir->filePath("ZEPHRA/New configuration 9.json")));
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(view()->items().constLast().text, QString("filler"));
}

void TestCreatedFiles::entryIcons()
{
    const QString file = mDir->filePath("Shooter.json");
    QFile(file).open(QIODevice::WriteOnly);

    // The icon is scaled to fit within the requested 16x16, and a readable image is saved at the
    // given path.
    const QPixmap icon = fileIconPixmap(file, mDir->filePath("icon.png"), QSize(16, 16));
    QVERIFY(!icon.isNull());
    QVERIFY(icon.width() <= 16 && icon.height() <= 16);
    QVERIFY(!QImage(mDir->filePath("icon.png")).isNull());

    QVERIFY(!shellIconPixmap(mDir->path(), mDir->filePath("folder.png")).isNull());
    QVERIFY(QFileInfo(mDir->filePath("folder.png")).size() > 0);
    // Without a place to save, nothing is written beside the entry.
    QVERIFY(!fileIconPixmap(file, QString(), QSize(32, 32)).isNull());
    // Shooter.json, icon.png and folder.png: the call with an empty save path added no fourth
    // file.
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files).size(), 3);

    QCOMPARE(appDirPath(), QCoreApplication::applicationDirPath());
}

void TestCreatedFiles::newMacroIsListed()
{
    const int profiles = view()->getItemValue();
    QSignalSpy inserted(macros(), &HMacroName::preItemInserted);

    // Appended after the two entries from init, so the spy reports row 2; the profile count must
    // not change.
    QVERIFY(createDefaultFile(mMacroRoot + "/New macro 3.json", CreatedFileKind::MacroFile));
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.at(0).at(0).toInt(), 2);
    QCOMPARE(macros()->items().constLast(), (HMacroNameItem{"New macro 3", false, false, true}));
    QCOMPARE(view()->getItemValue(), profiles);

    // A macro that is already there is not listed twice.
    QVERIFY(createDefaultFile(mMacroRoot + "/New macro 3.json", CreatedFileKind::MacroFile));
    QCOMPARE(inserted.size(), 1);
}

void TestCreatedFiles::fullMacroTreeKeepsTheFile()
{
    while (macros()->getItemValue() < HMacroName::kMaxItems)
        QVERIFY(macros()->insertItemAt("filler.json"));
    QSignalSpy inserted(macros(), &HMacroName::preItemInserted);

    // As with profiles, a full tree keeps the written file but adds no row.
    QVERIFY(createDefaultFile(mMacroRoot + "/New macro 9.json", CreatedFileKind::MacroFile));
    QVERIFY(QFile::exists(mMacroRoot + "/New macro 9.json"));
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(macros()->items().constLast().text, QString("filler"));
}

void TestCreatedFiles::newFoldersAreListed_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("created");
    QTest::addColumn<int>("rowsInserted");
    QTest::addColumn<QStringList>("shown");

    const QStringList unchanged{"New folder 3", "file"};
    // One row inserted; "New folder 2" is listed ahead of "New folder 3".
    QTest::newRow("new folder: the library is listed again")
        << "New folder 2" << true << 1 << QStringList{"New folder 2", "New folder 3", "file"};
    // Each new level is registered; the tree ends up showing the deepest level's parent.
    QTest::newRow("two new levels") << "New folder/New folder 2" << true << 2 << QStringList{"New folder 2"};
    // Folders are made in every row but the last; only names of the "New folder" form add rows, so
    // "Shooter" leaves the tree as it was.
    QTest::newRow("other name") << "Shooter" << true << 0 << unchanged;
    QTest::newRow("already there") << "New folder 3" << true << 0 << unchanged;
    // A file cannot hold a folder: makeFolder returns false and no directory appears.
    QTest::newRow("below a file") << "file.json/New folder" << false << 0 << unchanged;
}

void TestCreatedFiles::newFoldersAreListed()
{
    QFETCH(QString, relative);
    QFETCH(bool, created);
    QFETCH(int, rowsInserted);
    QFETCH(QStringList, shown);

    QSignalSpy inserted(macros(), &HMacroName::preItemInserted);
    // The return value must agree with whether a directory now exists at that path.
    QCOMPARE(makeFolder(mMacroRoot + "/" + relative), created);
    QCOMPARE(QFileInfo(mMacroRoot + "/" + relative).isDir(), created);
    QCOMPARE(inserted.size(), rowsInserted);
    QCOMPARE(macroTexts(), shown);
}

QTEST_MAIN(TestCreatedFiles)
#include "tst_createdfiles.moc"
