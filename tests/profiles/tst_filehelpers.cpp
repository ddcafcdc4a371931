/*
 * Tests the free file functions in FileHelpers: existence checks, folder creation, copying of
 * files and trees, removal, renaming, walking, sizes, starter documents and whole-file reads and
 * writes. init gives each test its own temporary root. The helpers writeText, readText and
 * setModified build the content and timestamps that the checks compare against. Failure cases use
 * FileSizeLimit, AnotherUser and PipeRelease to produce a full disk, a folder the user may not
 * write and a named pipe. They check that a failed write keeps earlier contents and leaves no
 * extra files. The chmod and mkfifo calls tie several tests to a POSIX system.
 */
#include "AnotherUser.h"
#include "FileSizeLimit.h"
#include "PipeRelease.h"

#include "profiles/FileHelpers.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

namespace {

// Parent folders are created first, so callers can name nested paths such as "src/sub/b.json". The
// file is closed when QFile leaves scope. A failing QVERIFY here returns only from this helper but
// still marks the test failed.
void writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Returns "<missing>" when the file cannot be opened, so comparisons tell an absent file from an
// empty one.
QByteArray readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Moves the modification time back by secondsAgo so the walk-order test can rely on a fixed age
// order; setFileTime needs the file open, hence ReadWrite.
void setModified(const QString& path, int secondsAgo)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
}

} // namespace

class TestFileHelpers : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void existence_data();
    void existence();
    void makeFolderCreatesEveryLevel();
    void makeFolderReportsWhatExists();
    void copyFile_data();
    void copyFile();
    void failedOverwriteKeepsTheOldFile();
    void failedWritesSayWhy_data();
    void failedWritesSayWhy();
    void copyDirReproducesFilesOnly();
    void removeDirKeepsParents();
    void removeDirNeverLeavesTheTree();
    void removeDirKeepsHiddenFiles();
    void rename_data();
    void rename();
    void renameWithoutFolderStaysInPlace();
    void copyDirIntoItselfIsRefused();
    void walkStopsWhenTheCallbackSaysSo();
    void walkVisitsOldestFirstThenSubFolders();
    void sizes();
    void createDefaultFileKeepsAnExistingFile();
    void createDefaultFileWritesAStarterDocument();
    void writeAndReadBytes();
    void insideFolder_data();
    void insideFolder();

private:
    // A new temporary folder per test; mRoot holds its path for building every test path.
    QScopedPointer<QTemporaryDir> mDir;
    QString mRoot;
};

void TestFileHelpers::init()
{
    mDir.reset(new QTemporaryDir);
    QVERIFY(mDir->isValid());
    mRoot = mDir->path();
}

void TestFileHelpers::existence_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<bool>("isDir");

    QTest::newRow("empty path") << QString("<empty>") << false << false;
    QTest::newRow("file") << QString("a.json") << true << false;
    // fileExists is expected true for a directory as well, while dirExists is true only for the
    // folder row.
    QTest::newRow("folder") << QString("sub") << true << true;
    QTest::newRow("missing") << QString("none.json") << false << false;
}

void TestFileHelpers::existence()
{
    QFETCH(QString, relative);
    QFETCH(bool, isFile);
    QFETCH(bool, isDir);
    writeText(mRoot + "/a.json", "{}");
    QDir(mRoot).mkdir("sub");

    // The "<empty>" row passes a null QString, for which both checks must report false.
    const QString path = relative == "<empty>" ? QString() : mRoot + "/" + relative;
    QCOMPARE(fileExists(path), isFile);
    QCOMPARE(dirExists(path), isDir);
}

void TestFileHelpers::makeFolderCreatesEveryLevel()
{
    QDir(mRoot).mkdir("a");
    // Creates b and c below the existing a; the repeat call on a folder that already exists must
    // still return true.
    QVERIFY(makeFolder(mRoot + "/a/b/c"));
    QVERIFY(QFileInfo(mRoot + "/a/b/c").isDir());
    QVERIFY(makeFolder(mRoot + "/a/b/c"));
}

void TestFileHelpers::makeFolderReportsWhatExists()
{
    // A relative name without a separator is refused, and nothing appears in the working folder.
    QVERIFY(!makeFolder("relative-without-separator"));
    QVERIFY(!QFileInfo::exists("relative-without-separator"));

    // A file holds the name: the folder cannot come into being, and the caller must hear so.
    writeText(mRoot + "/taken", "x");
    // Refused both on the file's own name and below it, and the file's contents stay "x".
    QVERIFY(!makeFolder(mRoot + "/taken"));
    QVERIFY(!makeFolder(mRoot + "/taken/below"));
    QCOMPARE(readText(mRoot + "/taken"), QByteArray("x"));
}

void TestFileHelpers::copyFile_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QByteArray>("targetAfter");

    // The target's missing folders x/y are created by the copy.
    QTest::newRow("new target, folders created") << "src.json" << "x/y/dst.json" << false << true << QByteArray("new");
    QTest::newRow("existing target kept") << "src.json" << "old.json" << false << false << QByteArray("old");
    QTest::newRow("existing target replaced") << "src.json" << "old.json" << true << true << QByteArray("new");
    // A trailing slash on either side is refused, and no file appears under the name without the
    // slash.
    QTest::newRow("source ends with slash") << "src.json/" << "dst.json" << true << false << QByteArray("<missing>");
    QTest::newRow("target ends with slash") << "src.json" << "dst.json/" << true << false << QByteArray("<missing>");
    // A missing or folder source fails even with overwrite, and the old target keeps "old".
    QTest::newRow("missing source") << "none.json" << "old.json" << true << false << QByteArray("old");
    QTest::newRow("folder as source") << "folder" << "old.json" << true << false << QByteArray("old");
}

void TestFileHelpers::copyFile()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(bool, overwrite);
    QFETCH(bool, result);
    QFETCH(QByteArray, targetAfter);
    writeText(mRoot + "/src.json", "new");
    writeText(mRoot + "/old.json", "old");
    QDir(mRoot).mkdir("folder");

    // Qualified with :: to reach the free function, since the test slot copyFile would otherwise
    // hide it.
    QCOMPARE(::copyFile(QFileInfo(mRoot + "/" + source), QFileInfo(mRoot + "/" + target), overwrite), result);
    QString targetPath = mRoot + "/" + target;
    // The slash is dropped so readText checks the plain file name for the trailing-slash rows.
    if (targetPath.endsWith('/'))
        targetPath.chop(1);
    QCOMPARE(readText(targetPath), targetAfter);
    QCOMPARE(readText(mRoot + "/src.json"), QByteArray("new"));
}

void TestFileHelpers::failedOverwriteKeepsTheOldFile()
{
    writeText(mRoot + "/profile.json", "precious");

    // Copying a file onto itself used to remove the only copy before reading it.
    QFileInfo self(mRoot + "/profile.json");
    ::copyFile(self, self, true);
    // The copy's result is not checked; only the surviving contents are.
    QCOMPARE(readText(mRoot + "/profile.json"), QByteArray("precious"));

    // A source that opens but cannot be read.
    if (QFile::exists("/proc/self/mem")) {
        // Runs only where this path exists; the copy must fail and leave the target unchanged.
        QVERIFY(!::copyFile(QFileInfo("/proc/self/mem"), self, true));
        QCOMPARE(readText(mRoot + "/profile.json"), QByteArray("precious"));
    }
    // A disk that fills up during the copy.
    writeText(mRoot + "/big.json", QByteArray(4096, 'x'));
    {
        // The source is 4096 bytes and the limit 64, so all three writes in this block must report
        // failure.
        FileSizeLimit limit(64);
        QVERIFY(limit.isActive());
        QVERIFY(!::copyFile(QFileInfo(mRoot + "/big.json"), self, true));
        QVERIFY(!::copyFile(QFileInfo(mRoot + "/big.json"), QFileInfo(mRoot + "/fresh.json"), false));
        QVERIFY(!writeBytesToFile(self, QByteArray(4096, 'y'), true));
    }
    QCOMPARE(readText(mRoot + "/profile.json"), QByteArray("precious"));
    // Hidden entries are included so that any leftover temporary file, or a partial fresh.json,
    // would fail the comparison.
    QCOMPARE(QDir(mRoot).entryList(QDir::Files | QDir::Hidden), (QStringList{"big.json", "profile.json"}));
}

void TestFileHelpers::failedWritesSayWhy_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("disk");
    QTest::addColumn<QString>("reason");

    // The disk takes the first bytes and refuses the rest: the reason comes only from the refused part.
    QTest::newRow("starter document, disk full part way") << "create" << "full" << "File too large";
    QTest::newRow("save, disk full part way") << "save" << "full" << "File too large";
    QTest::newRow("copy, disk full part way") << "copy" << "full" << "File too large";
    // A folder the user may not write (as root nothing stops a write: the row runs as another user).
    QTest::newRow("starter document, folder not writable") << "create" << "unwritable" << "Permission denied";
    QTest::newRow("save, folder not writable") << "save" << "unwritable" << "Permission denied";
    QTest::newRow("copy, folder not writable") << "copy" << "unwritable" << "Permission denied";
    // A file where the copy's folder is to be made.
    QTest::newRow("copy, a file in place of its folder") << "copy" << "file in the way" << "";
}

// Each write that fails says why (the system's reason, which the tips show), leaves nothing behind, and keeps
// what the folder held.
void TestFileHelpers::failedWritesSayWhy()
{
    QFETCH(QString, write);
    QFETCH(QString, disk);
    QFETCH(QString, reason);
    const QString folder = mRoot + "/dev";
    writeText(mRoot + "/source.json", QByteArray(4096, 'x'));
    writeText(folder + "/Mine.json", "precious");
    writeText(mRoot + "/taken", "a file");
    // In the "file in the way" row the target's folder would have to be made where the file
    // "taken" is.
    const QString target = disk == "file in the way" ? mRoot + "/taken/New.json" : folder + "/New.json";
    // For "save" the write goes over Mine.json itself, testing that a failed overwrite keeps the
    // old contents.
    const QString saved = write == "save" ? folder + "/Mine.json" : target;
    // The root must be traversable and the source readable by another user; for unwritable rows
    // dev is 0755, readable but not writable by others.
    QVERIFY(::chmod(QFile::encodeName(mRoot).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(mRoot + "/source.json").constData(), 0644) == 0);
    if (disk == "unwritable") {
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        // Skipped rather than failed when the other user cannot reach the folder at all.
        if (!AnotherUser::reaches(folder + "/Mine.json"))
            QSKIP("the temporary folder cannot be reached by another user");
    }
    // copyFile reports its reason only as a warning of the form "[Error] copy: cannot write <path>
    // <reason>"; the path is escaped because it may hold regex characters.
    if (write == "copy" && !reason.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Error\\] copy: cannot write " + QRegularExpression::escape(saved)
                                                              + " " + reason + "$"));

    bool done = true;
    QString why;
    {
        // Only the condition this row names is set up. Both pointers are destroyed at the closing
        // brace, so the checks below read files without the limit or the other user.
        std::unique_ptr<FileSizeLimit> full;
        std::unique_ptr<AnotherUser> user;
        if (disk == "full")
            full = std::make_unique<FileSizeLimit>(64);
        if (disk == "unwritable")
            user = std::make_unique<AnotherUser>();
        QVERIFY(!full || full->isActive());
        QVERIFY(!user || user->ok());
        if (write == "create")
            done = createDefaultFile(target, CreatedFileKind::NewProfile, &why);
        else if (write == "save")
            done = saveFileContents(saved, QByteArray(4096, 'y'), &why);
        else
            done = ::copyFile(QFileInfo(mRoot + "/source.json"), QFileInfo(target), true);
    }
    QVERIFY(!done);
    // copyFile takes no reason argument, so for copies the reason is checked through the warning
    // alone.
    if (write != "copy")
        QCOMPARE(why, reason);
    QCOMPARE(readText(folder + "/Mine.json"), QByteArray("precious"));
    // The folder must still hold only Mine.json: no partial New.json and no hidden temporary file.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Mine.json"});
    QCOMPARE(readText(mRoot + "/taken"), QByteArray("a file"));
}

void TestFileHelpers::copyDirReproducesFilesOnly()
{
    writeText(mRoot + "/src/a.json", "a");
    writeText(mRoot + "/src/sub/b.json", "b");
    QDir().mkpath(mRoot + "/src/empty");

    // Files are copied recursively, but the empty folder is not reproduced.
    QVERIFY(copyDir(QDir(mRoot + "/src"), QDir(mRoot + "/dst"), false));
    QCOMPARE(readText(mRoot + "/dst/a.json"), QByteArray("a"));
    QCOMPARE(readText(mRoot + "/dst/sub/b.json"), QByteArray("b"));
    QVERIFY(!QFileInfo::exists(mRoot + "/dst/empty"));

    // Without overwrite the first file already present stops the copy.
    writeText(mRoot + "/src/a.json", "changed");
    // Without overwrite the copy returns false and dst/a.json keeps "a"; with overwrite it takes
    // the changed contents.
    QVERIFY(!copyDir(QDir(mRoot + "/src"), QDir(mRoot + "/dst"), false));
    QCOMPARE(readText(mRoot + "/dst/a.json"), QByteArray("a"));
    QVERIFY(copyDir(QDir(mRoot + "/src"), QDir(mRoot + "/dst"), true));
    QCOMPARE(readText(mRoot + "/dst/a.json"), QByteArray("changed"));
}

void TestFileHelpers::removeDirKeepsParents()
{
    // The profile root holds only the device folder; removing it must not take the root along.
    writeText(mRoot + "/config/ZEPHRA/sub/a.json", "a");
    writeText(mRoot + "/config/ZEPHRA/b.json", "b");

    // The folder and everything in it go while the parent stays; a missing folder also counts as
    // success.
    QVERIFY(removeDir(mRoot + "/config/ZEPHRA"));
    QVERIFY(!QFileInfo::exists(mRoot + "/config/ZEPHRA"));
    QVERIFY(QFileInfo(mRoot + "/config").isDir());

    QVERIFY(removeDir(mRoot + "/config/missing"));
    QDir(mRoot).mkpath("config/empty");
    QVERIFY(removeDir(mRoot + "/config/empty"));
    QVERIFY(QFileInfo(mRoot + "/config").isDir());
}

void TestFileHelpers::removeDirNeverLeavesTheTree()
{
    writeText(mRoot + "/outside/keep.json", "keep");
    writeText(mRoot + "/macro/m.json", "m");
    // One link points at a folder outside the tree and one at a file outside it; removal may take
    // the links but not what they point to.
    QVERIFY(QFile::link(mRoot + "/outside", mRoot + "/macro/link"));
    QVERIFY(QFile::link(mRoot + "/outside/keep.json", mRoot + "/macro/filelink.json"));

    QVERIFY(removeDir(mRoot + "/macro"));
    QVERIFY(!QFileInfo::exists(mRoot + "/macro"));
    QCOMPARE(readText(mRoot + "/outside/keep.json"), QByteArray("keep"));
}

void TestFileHelpers::removeDirKeepsHiddenFiles()
{
    writeText(mRoot + "/folder/.hidden", "h");
    writeText(mRoot + "/folder/shown.json", "s");
    // With a hidden file present removeDir returns false: the hidden file and the folder remain,
    // while visible files are removed.
    QVERIFY(!removeDir(mRoot + "/folder"));
    QCOMPARE(readText(mRoot + "/folder/.hidden"), QByteArray("h"));
    QVERIFY(!QFileInfo::exists(mRoot + "/folder/shown.json"));
}

void TestFileHelpers::rename_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("expectedPath");

    // The new name must be a bare name: the rows with "..", ".", separators, backslashes, empty
    // text or a control character are refused, as is a name already taken.
    QTest::newRow("file") << "dev/a.json" << "b.json" << true << "dev/b.json";
    QTest::newRow("folder") << "dev/folder" << "renamed" << true << "dev/renamed";
    // A trailing separator on a folder path still renames the folder itself.
    QTest::newRow("folder with trailing separator") << "dev/folder/" << "renamed" << true << "dev/renamed";
    QTest::newRow("nothing there") << "dev/none.json" << "b.json" << false << QString();
    QTest::newRow("onto existing name") << "dev/a.json" << "other.json" << false << "dev/a.json";
    QTest::newRow("parent traversal") << "dev/a.json" << "../a.json" << false << "dev/a.json";
    QTest::newRow("separator") << "dev/a.json" << "folder/a.json" << false << "dev/a.json";
    QTest::newRow("backslash") << "dev/a.json" << "..\\a.json" << false << "dev/a.json";
    QTest::newRow("dot dot") << "dev/folder" << ".." << false << "dev/folder";
    QTest::newRow("dot") << "dev/folder" << "." << false << "dev/folder";
    QTest::newRow("empty") << "dev/a.json" << "" << false << "dev/a.json";
    QTest::newRow("control character") << "dev/a.json" << "a\n.json" << false << "dev/a.json";
}

void TestFileHelpers::rename()
{
    QFETCH(QString, from);
    QFETCH(QString, newName);
    QFETCH(bool, result);
    QFETCH(QString, expectedPath);
    writeText(mRoot + "/dev/a.json", "a");
    writeText(mRoot + "/dev/other.json", "other");
    writeText(mRoot + "/dev/folder/inner.json", "inner");

    QCOMPARE(renameFileOrDir(mRoot + "/" + from, newName), result);
    if (!expectedPath.isEmpty())
        QVERIFY(QFileInfo::exists(mRoot + "/" + expectedPath));
    QCOMPARE(readText(mRoot + "/dev/other.json"), QByteArray("other"));
    // The root must still hold only dev, so no rename, accepted or refused, moved anything out of
    // it.
    QCOMPARE(QDir(mRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"dev"});
}

void TestFileHelpers::renameWithoutFolderStaysInPlace()
{
    // A path that names no folder is in the working folder; its new name must land there too.
    const QString name = QStringLiteral("corvane-rename-%1.json").arg(QCoreApplication::applicationPid());
    const QString previous = QDir::currentPath();
    writeText(mRoot + "/dev/a.json", "a");
    QVERIFY(QDir::setCurrent(mRoot + "/dev"));
    const bool renamed = renameFileOrDir("a.json", name);
    // The working folder is restored before any QVERIFY, so a failure cannot leave later tests in
    // the wrong folder.
    QDir::setCurrent(previous);
    QFile::remove("/" + name);

    QVERIFY(renamed);
    QCOMPARE(readText(mRoot + "/dev/" + name), QByteArray("a"));
}

void TestFileHelpers::copyDirIntoItselfIsRefused()
{
    writeText(mRoot + "/src/a.json", "a");
    writeText(mRoot + "/src/sub/b.json", "b");

    // Targets inside the source are refused, with or without a trailing slash, as is the source
    // itself; nothing is left partly copied.
    QVERIFY(!copyDir(QDir(mRoot + "/src"), QDir(mRoot + "/src/backup"), false));
    QVERIFY(!copyDir(QDir(mRoot + "/src"), QDir(mRoot + "/src/sub/"), true));
    QVERIFY(!copyDir(QDir(mRoot + "/src"), QDir(mRoot + "/src"), true));
    QVERIFY(!QFileInfo::exists(mRoot + "/src/backup"));
    QCOMPARE(readText(mRoot + "/src/sub/b.json"), QByteArray("b"));
    QVERIFY(!QFileInfo::exists(mRoot + "/src/sub/a.json"));

    // A folder beside the source whose name merely starts with the same letters is a fine target.
    QVERIFY(copyDir(QDir(mRoot + "/src"), QDir(mRoot + "/src2"), false));
    QCOMPARE(readText(mRoot + "/src2/sub/b.json"), QByteArray("b"));
}

void TestFileHelpers::walkStopsWhenTheCallbackSaysSo()
{
    // Four files at the top level and one more in sub.
    for (int i = 0; i < 4; ++i)
        writeText(QString("%1/f%2.json").arg(mRoot).arg(i), "x");
    writeText(mRoot + "/sub/g.json", "x");

    int calls = 0;
    QVERIFY(!walkEntries(
        QDir(mRoot), [&calls](const QFileInfo&, bool& proceed) { proceed = ++calls < 2; }, true));
    QCOMPARE(calls, 2);

    // A stop inside a sub-folder ends the whole walk.
    calls = 0;
    QVERIFY(!walkEntries(
        QDir(mRoot),
        [&calls](const QFileInfo& file, bool& proceed) {
            ++calls;
            proceed = file.fileName() != "g.json";
        },
        true));
    // Five calls: the four top-level files come before g.json in sub, and the stop there ends the
    // walk.
    QCOMPARE(calls, 5);

    QDir(mRoot).mkpath("sub/deeper");
    QDir(mRoot).mkpath("other");
    int dirs = 0;
    // Recursion finds three folders: sub, sub/deeper and other. Stopping on the first returns
    // false, while a full walk returns true with all three.
    QVERIFY(!walkSubDirs(
        QDir(mRoot), [&dirs](const QDir&, bool& proceed) { proceed = ++dirs < 1; }, true));
    QCOMPARE(dirs, 1);
    dirs = 0;
    QVERIFY(walkSubDirs(
        QDir(mRoot), [&dirs](const QDir&, bool&) { ++dirs; }, true));
    QCOMPARE(dirs, 3);
}

void TestFileHelpers::walkVisitsOldestFirstThenSubFolders()
{
    writeText(mRoot + "/new.json", "x");
    writeText(mRoot + "/old.json", "x");
    writeText(mRoot + "/mid.json", "x");
    writeText(mRoot + "/sub/deep.json", "x");
    // Ages of 10, 100 and 1000 seconds give the expected order old, mid, new; deep.json in sub
    // comes after every top-level file.
    setModified(mRoot + "/new.json", 10);
    setModified(mRoot + "/mid.json", 100);
    setModified(mRoot + "/old.json", 1000);

    QStringList seen;
    QVERIFY(walkEntries(
        QDir(mRoot), [&seen](const QFileInfo& file, bool&) { seen << file.fileName(); }, true));
    QCOMPARE(seen, (QStringList{"old.json", "mid.json", "new.json", "deep.json"}));

    seen.clear();
    QVERIFY(walkEntries(
        QDir(mRoot), [&seen](const QFileInfo& file, bool&) { seen << file.fileName(); }, false));
    // Without recursion only the three top-level files are visited.
    QCOMPARE(seen.size(), 3);
}

void TestFileHelpers::sizes()
{
    // An empty tree sizes 0; without recursion only a.json's 5 bytes count, with it 5 + 3 = 8.
    // fileSize gives -1 for a folder and for a missing path.
    QCOMPARE(dirSize(QDir(mRoot), true), qint64(0));
    writeText(mRoot + "/a.json", "12345");
    writeText(mRoot + "/sub/b.json", "123");
    QCOMPARE(dirSize(QDir(mRoot), false), qint64(5));
    QCOMPARE(dirSize(QDir(mRoot), true), qint64(8));
    QCOMPARE(fileSize(QFileInfo(mRoot + "/a.json")), qint64(5));
    QCOMPARE(fileSize(QFileInfo(mRoot + "/sub")), qint64(-1));
    QCOMPARE(fileSize(QFileInfo(mRoot + "/missing")), qint64(-1));
}

void TestFileHelpers::createDefaultFileKeepsAnExistingFile()
{
    writeText(mRoot + "/dev/Mine.json", "{\"key\":[]}");
    // An existing file counts as success and its contents are kept.
    QVERIFY(createDefaultFile(mRoot + "/dev/Mine.json", CreatedFileKind::NewProfile));
    QCOMPARE(readText(mRoot + "/dev/Mine.json"), QByteArray("{\"key\":[]}"));
}

void TestFileHelpers::createDefaultFileWritesAStarterDocument()
{
    // The folders are created. The starter macro takes its name from the file name without
    // ".json", has playType as the string "1" and an array "list".
    QVERIFY(createDefaultFile(mRoot + "/macro/folder/New macro 3.json", CreatedFileKind::MacroFile));
    const QJsonObject macro = QJsonDocument::fromJson(readText(mRoot + "/macro/folder/New macro 3.json")).object();
    QCOMPARE(macro.value("macroName").toString(), QString("New macro 3"));
    QCOMPARE(macro.value("playType").toString(), QString("1"));
    QVERIFY(macro.value("list").isArray());

    QVERIFY(createDefaultFile(mRoot + "/dev/New configuration.json", CreatedFileKind::NewProfile));
    const QJsonObject profile = QJsonDocument::fromJson(readText(mRoot + "/dev/New configuration.json")).object();
    QCOMPARE(profile.value("configVersion").toInt(), 2);

    writeText(mRoot + "/blocked", "file in the way");
    // A file where the folder should be makes creation fail.
    QVERIFY(!createDefaultFile(mRoot + "/blocked/New macro.json", CreatedFileKind::MacroFile));
}

void TestFileHelpers::writeAndReadBytes()
{
    const QFileInfo file(mRoot + "/deep/folder/data.bin");
    // Without overwrite the second write still returns true but leaves "first"; with overwrite the
    // contents become "second".
    QVERIFY(writeBytesToFile(file, "first", false));
    QVERIFY(writeBytesToFile(file, "second", false));
    QCOMPARE(readWholeFile(file), std::make_pair(true, QByteArray("first")));
    QVERIFY(writeBytesToFile(file, "second", true));
    QCOMPARE(readWholeFile(file), std::make_pair(true, QByteArray("second")));
    // A missing file reads as false with empty bytes.
    QCOMPARE(readWholeFile(QFileInfo(mRoot + "/none")), std::make_pair(false, QByteArray()));
    // Only regular files: a folder, or a pipe whose open would wait for a writer, read as failures.
    QCOMPARE(readWholeFile(QFileInfo(mRoot + "/deep")), std::make_pair(false, QByteArray()));
    const QString pipe = mRoot + "/pipe";
    // A named pipe with owner-only access; the read below is done while the PipeRelease object
    // exists.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    {
        const PipeRelease release(pipe);
        QCOMPARE(readWholeFile(QFileInfo(pipe)), std::make_pair(false, QByteArray()));
    }
    QVERIFY(QFile::remove(pipe));

    // For a folder, copyFileOrDir copies the tree, so the file two levels down arrives with its
    // latest contents; a missing source fails.
    QVERIFY(copyFileOrDir(QFileInfo(mRoot + "/deep"), QFileInfo(mRoot + "/copy"), false));
    QCOMPARE(readText(mRoot + "/copy/folder/data.bin"), QByteArray("second"));
    QVERIFY(!copyFileOrDir(QFileInfo(mRoot + "/none"), QFileInfo(mRoot + "/copy2"), false));
}

void TestFileHelpers::insideFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("inside");

    // Paths are resolved before comparing: the root itself is not inside, climbing out and back in
    // is, and a sibling whose name only shares the prefix is not.
    QTest::newRow("child") << "root/a.json" << true;
    QTest::newRow("grandchild") << "root/x/a.json" << true;
    QTest::newRow("root itself") << "root" << false;
    QTest::newRow("climbs out") << "root/../a.json" << false;
    QTest::newRow("climbs out and back") << "root/x/../../root/a.json" << true;
    QTest::newRow("sibling with shared prefix") << "rootless/a.json" << false;
}

void TestFileHelpers::insideFolder()
{
    QFETCH(QString, path);
    QFETCH(bool, inside);
    QCOMPARE(isInsideFolder(mRoot + "/" + path, mRoot + "/root"), inside);
    // isBareName rejects a path with a separator and accepts a plain file name with spaces.
    QVERIFY(!isBareName("a/b"));
    QVERIFY(isBareName("New configuration 2.json"));
}

QTEST_GUILESS_MAIN(TestFileHelpers)
#include "tst_filehelpers.moc"
