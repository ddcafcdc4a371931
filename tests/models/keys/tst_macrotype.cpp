/*
 * Tests the macro settings model HMacroType and the macro event type KMacroItem, using real files
 * in a temporary folder. The model covers the repeat count (1 to 1000), the play type index ("1"
 * to "3"), the macro name, and the settings read from and saved to a JSON macro document. init()
 * gives each test function its own file path. saveEvents and loadEvents write and read the
 * document's "list" the way the recording list does, so the round-trip tests can interleave them
 * with saveToFile. LogCapture swaps the Qt message handler to collect what a call logs.
 */
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "models/keys/HMacroType.h"
#include "common/keys/KMacroItem.h"

#include "FileSizeLimit.h"
#include "PipeRelease.h"

#include <sys/stat.h>

namespace {

// A file that cannot be opened reads as an empty array, so a missing file compares the same as a
// zero-byte one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Truncate makes a shorter content fully replace a longer one left by an earlier row; a failed
// open or a short write is recorded as a test failure.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Unparsable bytes, a top-level array or no file at all each give an empty object, so callers can
// insert into the result without checking.
QJsonObject readObject(const QString& path)
{
    return QJsonDocument::fromJson(readAll(path)).object();
}

// What the recording list does when it saves: replace "list" in the existing document, keep the rest.
void saveEvents(const QString& path, const QVector<KMacroItem>& events)
{
    // Because the existing object is read first, keys written earlier by saveToFile survive; on a
    // missing or damaged file the list is written into a fresh object.
    QJsonObject object = readObject(path);
    QJsonArray list;
    for (const KMacroItem& event : events)
        list.append(event.toJson());
    object.insert(QStringLiteral("list"), list);
    writeAll(path, QJsonDocument(object).toJson());
}

QVector<KMacroItem> loadEvents(const QString& path)
{
    QVector<KMacroItem> events;
    // A document without "list", or with a non-array there, loads as an empty vector.
    const QJsonArray list = readObject(path).value(QStringLiteral("list")).toArray();
    for (const QJsonValue& value : list)
        events << KMacroItem::fromJson(value.toObject());
    return events;
}

// Collects what is logged while it lives.
class LogCapture
{
public:
    // Clearing before installing keeps lines from an earlier capture out; the previous handler is
    // kept so the destructor can put it back. The state is static because a QtMessageHandler is a
    // plain function pointer with no object, so only one capture should be alive at a time.
    LogCapture() { s_lines.clear(); s_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    QStringList lines() const { return s_lines; }

private:
    // Type and context are dropped, so messages of any severity are stored as bare text, for
    // example "[Info] write playType index: 2".
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { s_lines << message; }
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

// Five events of four kinds, a key press and its release with a delay between, a pointer event and
// a mouse button release; saveEvents writes them as the list, and failedWriteKeepsOldFile cycles
// through them to build a long document.
const QVector<KMacroItem> kEvents{
    KMacroItem(KMacroItem::KeyboardKey, 4, 30, false, QStringLiteral("A")),
    KMacroItem(KMacroItem::Delay, 120, 0, false, QString()),
    KMacroItem(KMacroItem::KeyboardKey, 4, 30, true, QStringLiteral("A")),
    KMacroItem(KMacroItem::Pointer, 640, 480, false, QString()),
    KMacroItem(KMacroItem::MouseButton, 1, 0, true, QStringLiteral("Mouse_Left")),
};

} // namespace

// QtTest runs the private slots in declaration order, calls init() before each test function (and
// before each data row), and feeds each xxx_data() table into its test.
class tst_MacroType : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void setTimes_data();
    void setTimes();
    void timesStepsStopAtBounds();
    void selectPlayType_data();
    void selectPlayType();
    void macroNames();
    void initFromFile_data();
    void initFromFile();
    void roundTripKeepsEverything_data();
    void roundTripKeepsEverything();
    void saveToFileLeavesBadFileAlone();
    void failedWriteKeepsOldFile();
    void saveFileName_data();
    void saveFileName();
    void macroItemJson();

private:
    // m_dir lives as long as the test object, so all functions share one folder; m_path is the
    // per-function file inside it.
    QTemporaryDir m_dir;
    QString m_path;
};

void tst_MacroType::init()
{
    QVERIFY(m_dir.isValid());
    // The name comes from the running function, so every row of a data-driven test reuses the same
    // path. That is why both a leftover file and a leftover folder (made by the "folder" row of
    // initFromFile) are removed.
    m_path = m_dir.filePath(QStringLiteral("%1.json").arg(QTest::currentTestFunction()));
    QFile::remove(m_path);
    QDir(m_path).removeRecursively();
}

void tst_MacroType::setTimes_data()
{
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("stored");

    // Anything below 1 is stored as 1 and anything above 1000 as 1000; the bounds themselves are
    // kept.
    QTest::newRow("zero") << 0 << 1;
    QTest::newRow("negative") << -5 << 1;
    QTest::newRow("lowest") << 1 << 1;
    QTest::newRow("inside") << 999 << 999;
    QTest::newRow("highest") << 1000 << 1000;
    QTest::newRow("too many") << 5000 << 1000;
}

void tst_MacroType::setTimes()
{
    QFETCH(int, input);
    QFETCH(int, stored);
    HMacroType type;
    QSignalSpy spy(&type, &HMacroType::valueChanged);
    type.setTimes(input);
    QCOMPARE(type.getValue(), stored);
    QCOMPARE(spy.count(), 2); // so that a field showing the unclamped input is refreshed

    // With false the call changes nothing: the clamped value from the row stays and no signal is
    // added.
    type.setTimes(7, false);
    QCOMPARE(type.getValue(), stored);
    QCOMPARE(spy.count(), 2);
}

void tst_MacroType::timesStepsStopAtBounds()
{
    HMacroType type;
    QSignalSpy spy(&type, &HMacroType::valueChanged);
    // A step past the lower bound keeps 1 and emits nothing; only a real change signals, as the 1
    // → 2 step below shows with one signal.
    type.reduceTimes();
    QCOMPARE(type.getValue(), 1);
    QCOMPARE(spy.count(), 0);
    type.addTimes();
    QCOMPARE(type.getValue(), 2);
    // The false forms leave the value at 2 and add no signal, so the count stays 1.
    type.addTimes(false);
    type.reduceTimes(false);
    QCOMPARE(type.getValue(), 2);
    QCOMPARE(spy.count(), 1);

    // setTimes emits twice here, so the spy is cleared to count only the step at the upper bound,
    // where 1000 stays 1000 silently.
    type.setTimes(1000);
    spy.clear();
    type.addTimes();
    QCOMPARE(type.getValue(), 1000);
    QCOMPARE(spy.count(), 0);
    type.reduceTimes();
    QCOMPARE(type.getValue(), 999);
}

void tst_MacroType::selectPlayType_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<bool>("accepted");

    // Only "1", "2" and "3" are accepted. Out-of-range numbers, text and the empty string are
    // refused without a signal or a log line.
    QTest::newRow("cycles") << "1" << true;
    QTest::newRow("toggle") << "2" << true;
    QTest::newRow("while pressed") << "3" << true;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("four") << "4" << false;
    QTest::newRow("text") << "x" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_MacroType::selectPlayType()
{
    QFETCH(QString, index);
    QFETCH(bool, accepted);
    HMacroType type;
    QSignalSpy spy(&type, &HMacroType::currentIndexChanged);
    QStringList logged;
    {
        // The capture sits in its own scope so the previous handler is back before the checks and
        // only selectPlayType's output is collected.
        LogCapture capture;
        type.selectPlayType(index);
        logged = capture.lines();
    }
    // A fresh model starts at "1", which is also what every refused row leaves.
    QCOMPARE(type.getCurrentIndex(), accepted ? index : QStringLiteral("1"));
    QCOMPARE(spy.count(), accepted ? 1 : 0);
    QCOMPARE(logged, accepted ? QStringList{ "[Info] write playType index: " + index } : QStringList());

    // With false even a valid index is not applied, whatever the row set.
    type.selectPlayType(QStringLiteral("2"), false);
    QCOMPARE(type.getCurrentIndex(), accepted ? index : QStringLiteral("1"));
}

void tst_MacroType::macroNames()
{
    HMacroType type;
    QCOMPARE(type.getMacroName(), QString());

    const QString inFolder = m_dir.filePath(QStringLiteral("first.json"));
    // The test expects a path whose folder exists to be stored as its file name only
    // ("first.json"), while a path into a missing folder is kept whole.
    QVERIFY(type.setMacroName(inFolder));
    QCOMPARE(type.getMacroName(), QStringLiteral("first.json"));
    QVERIFY(type.setMacroName(QStringLiteral("/no/such/folder/x")));
    QCOMPARE(type.getMacroName(), QStringLiteral("/no/such/folder/x"));
    // The false form returns false and keeps the stored name.
    QVERIFY(!type.setMacroName(QStringLiteral("other"), false));
    QCOMPARE(type.getMacroName(), QStringLiteral("/no/such/folder/x"));

    // With a vector, the first entry's base name without suffix is joined to the second by '/':
    // {".../first.json", "second"} → "first/second". An empty vector is refused.
    QVERIFY(type.setMacroName(QVector<QString>{ inFolder, QStringLiteral("second") }));
    QCOMPARE(type.getMacroName(), QStringLiteral("first/second"));
    QVERIFY(!type.setMacroName(QVector<QString>{}));
    QVERIFY(!type.setMacroName(QVector<QString>{ QStringLiteral("third") }, false));
    QCOMPARE(type.getMacroName(), QStringLiteral("first/second"));

    type.clearMacroName();
    QCOMPARE(type.getMacroName(), QString());
}

void tst_MacroType::initFromFile_data()
{
    QTest::addColumn<QByteArray>("content"); // "<none>" for no file at all, "<folder>" for a folder in its place
    QTest::addColumn<QString>("playType");
    QTest::addColumn<bool>("ignoreTime");
    QTest::addColumn<int>("times");
    QTest::addColumn<int>("signalCount");
    QTest::addColumn<QString>("warning"); // the one warning expected, if any

    // Before each read the settings are "2", true, 7.
    QTest::newRow("complete") << QByteArray(R"({"playType":"3","ignoreTime":false,"times":12,"list":[]})")
                              << "3" << false << 12 << 1 << "";
    // With a valid play type, missing keys fall back to defaults: times 1 and ignoreTime false.
    // All three values are reset, and each signal fires once.
    QTest::newRow("missing times") << QByteArray(R"({"playType":"1"})") << "1" << false << 1 << 1 << "";
    // Out-of-range counts are clamped: 5000 and 1e12 (beyond an int) both give 1000, and -3 gives
    // 1.
    QTest::newRow("times above the limit") << QByteArray(R"({"playType":"1","times":5000})") << "1" << false << 1000 << 1 << "";
    QTest::newRow("times beyond an int") << QByteArray(R"({"playType":"2","times":1e12})") << "2" << false << 1000 << 1 << "";
    QTest::newRow("times below the limit") << QByteArray(R"({"playType":"1","times":-3})") << "1" << false << 1 << 1 << "";
    // Without an accepted play type nothing is applied, not even valid times or ignoreTime. "9"
    // and "0" additionally log an out-of-range error, while missing and empty types stay silent.
    QTest::newRow("missing play type") << QByteArray(R"({"times":5,"ignoreTime":false})") << "2" << true << 7 << 0 << "";
    QTest::newRow("empty play type") << QByteArray(R"({"playType":"","times":5})") << "2" << true << 7 << 0 << "";
    QTest::newRow("unknown play type") << QByteArray(R"({"playType":"9","times":5})") << "2" << true << 7 << 0
                                       << "[Error] macro playType out of range: 9";
    QTest::newRow("zero play type") << QByteArray(R"({"playType":"0","times":5})") << "2" << true << 7 << 0
                                    << "[Error] macro playType out of range: 0";
    // Parse failures and a non-object top level leave the settings as they were, without a log
    // line.
    QTest::newRow("unparsable") << QByteArray("{\"playType\":\"3\",") << "2" << true << 7 << 0 << "";
    QTest::newRow("not an object") << QByteArray("[1,2]") << "2" << true << 7 << 0 << "";
    // Unlike an unparsable file, a zero-byte file resets to "1", false and 1, with one signal
    // each.
    QTest::newRow("zero bytes resets") << QByteArray() << "1" << false << 1 << 1 << "";
    // Anything that cannot be opened as a regular file, whether missing, a folder or a FIFO, logs
    // the open error and changes nothing.
    QTest::newRow("no file") << QByteArray("<none>") << "2" << true << 7 << 0 << "[Error] open macro json error";
    QTest::newRow("folder") << QByteArray("<folder>") << "2" << true << 7 << 0 << "[Error] open macro json error";
    QTest::newRow("pipe") << QByteArray("<fifo>") << "2" << true << 7 << 0 << "[Error] open macro json error";
    // A string count or a numeric ignoreTime rejects the whole document, even with a valid play
    // type.
    QTest::newRow("times as text") << QByteArray(R"({"playType":"1","times":"5"})") << "2" << true << 7 << 0
                                   << "[Error] macro ignoreTime or times of the wrong type";
    QTest::newRow("ignore time as number") << QByteArray(R"({"playType":"1","ignoreTime":0,"times":5})") << "2" << true
                                           << 7 << 0 << "[Error] macro ignoreTime or times of the wrong type";
}

void tst_MacroType::initFromFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, playType);
    QFETCH(bool, ignoreTime);
    QFETCH(int, times);
    QFETCH(int, signalCount);
    QFETCH(QString, warning);

    if (content == "<folder>")
        QVERIFY(QDir().mkpath(m_path));
    else if (content == "<fifo>")
        QCOMPARE(::mkfifo(QFile::encodeName(m_path).constData(), 0600), 0);
    else if (content != "<none>")
        writeAll(m_path, content);
    HMacroType type;
    // These three calls give the "2", true, 7 baseline that every refused row expects. They come
    // before the spies so that only initFromFile's signals are counted.
    type.selectPlayType(QStringLiteral("2"));
    type.setIgnoreTimeType(true);
    type.setTimes(7);
    QSignalSpy indexSpy(&type, &HMacroType::currentIndexChanged);
    QSignalSpy ignoreSpy(&type, &HMacroType::ignoreTimeChanged);
    QSignalSpy valueSpy(&type, &HMacroType::valueChanged);

    // Error lines are logged at warning level. An ignored message that never arrives fails the
    // test, so each row proves its warning is produced.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    {
        // Should the read ever wait on the pipe, a writer that comes and goes ends the wait.
        const PipeRelease release(content == "<fifo>" ? m_path : QString());
        type.initFromFile(m_path);
    }
    QCOMPARE(type.getCurrentIndex(), playType);
    QCOMPARE(type.getIgnoreTime(), ignoreTime);
    QCOMPARE(type.getValue(), times);
    // The three signals move together: either all fire once or none do.
    QCOMPARE(indexSpy.count(), signalCount);
    QCOMPARE(ignoreSpy.count(), signalCount);
    QCOMPARE(valueSpy.count(), signalCount);
}

void tst_MacroType::roundTripKeepsEverything_data()
{
    QTest::addColumn<bool>("settingsFirst");
    QTest::addColumn<QByteArray>("initial");

    // Both orders of the two writers are run, starting from a zero-byte file and from a complete
    // older macro document.
    QTest::newRow("settings, then events, new file") << true << QByteArray();
    QTest::newRow("events, then settings, new file") << false << QByteArray();
    QTest::newRow("settings, then events, existing macro")
        << true << QByteArray(R"({"macroName":"old","playType":"1","ignoreTime":false,"times":1,"list":[]})");
    QTest::newRow("events, then settings, existing macro")
        << false << QByteArray(R"({"macroName":"old","playType":"1","ignoreTime":false,"times":1,"list":[]})");
}

void tst_MacroType::roundTripKeepsEverything()
{
    QFETCH(bool, settingsFirst);
    QFETCH(QByteArray, initial);
    writeAll(m_path, initial);

    HMacroType editor;
    editor.selectPlayType(QStringLiteral("3"));
    editor.setIgnoreTimeType(true);
    editor.setTimes(42);
    // Every setting differs from the older document's ("old", "1", false, 1), so the checks below
    // prove it was overwritten rather than kept.
    editor.setMacroName(QStringLiteral("Combo"));

    if (settingsFirst) {
        // saveToFile on a zero-byte file creates the document with the settings; saveEvents then
        // reads it and adds the list.
        editor.saveToFile(m_path);
        saveEvents(m_path, kEvents);
    } else {
        if (initial.isEmpty())
            writeAll(m_path, "{}"); // the list writes only into an existing document
        saveEvents(m_path, kEvents);
        editor.saveToFile(m_path);
    }

    const QJsonObject object = readObject(m_path);
    // QJsonObject keeps its keys sorted, so this asserts exactly these five keys: none lost by
    // either writer and none added.
    QCOMPARE(object.keys(), (QStringList{ "ignoreTime", "list", "macroName", "playType", "times" }));
    QCOMPARE(object.value("macroName").toString(), QStringLiteral("Combo"));
    QCOMPARE(object.value("playType").toString(), QStringLiteral("3"));
    QCOMPARE(loadEvents(m_path), kEvents);

    HMacroType reader;
    // A fresh model reads back what the editor stored, proving saveEvents did not disturb the
    // settings.
    reader.initFromFile(m_path);
    QCOMPARE(reader.getCurrentIndex(), QStringLiteral("3"));
    QCOMPARE(reader.getIgnoreTime(), true);
    QCOMPARE(reader.getValue(), 42);
}

void tst_MacroType::saveToFileLeavesBadFileAlone()
{
    // The document is cut off mid-object, so it cannot be parsed; saveToFile leaves its bytes
    // exactly as they were.
    const QByteArray damaged("{\"list\":[{\"type\":0,");
    writeAll(m_path, damaged);
    HMacroType type;
    type.setTimes(3);
    type.saveToFile(m_path);
    QCOMPARE(readAll(m_path), damaged);

    // Nor is a folder that stands where the file should be.
    const QString folder = m_dir.filePath(QStringLiteral("folder.json"));
    // A folder or a FIFO at the path logs the write error and keeps its kind, so saving never
    // replaces them with a regular file.
    QVERIFY(QDir().mkpath(folder));
    QTest::ignoreMessage(QtWarningMsg, "[Error] write macro json error");
    type.saveToFile(folder);
    QVERIFY(QFileInfo(folder).isDir());

    // Nor a pipe: it is neither waited on nor replaced by a file.
    const QString pipe = m_dir.filePath(QStringLiteral("pipe.json"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QTest::ignoreMessage(QtWarningMsg, "[Error] write macro json error");
    {
        const PipeRelease release(pipe);
        type.saveToFile(pipe);
    }
    QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());

    // A file that does not exist yet is created with the settings.
    const QString fresh = m_dir.filePath(QStringLiteral("fresh.json"));
    // A missing file, unlike a damaged one, is created and holds the settings.
    type.saveToFile(fresh);
    QCOMPARE(readObject(fresh).value("times").toInt(), 3);
}

// A disk that fills up halfway through a save must not cost the user the macro already stored.
void tst_MacroType::failedWriteKeepsOldFile()
{
    // 40 events from kEvents make the document far larger than the 256-byte limit used below.
    QJsonObject stored{ { "macroName", "old" }, { "playType", "2" }, { "ignoreTime", false }, { "times", 4 } };
    QJsonArray list;
    for (int i = 0; i < 40; ++i)
        list.append(kEvents.at(i % kEvents.size()).toJson());
    stored.insert(QStringLiteral("list"), list);
    const QByteArray original = QJsonDocument(stored).toJson();
    writeAll(m_path, original);

    HMacroType type;
    type.setTimes(9);
    {
        FileSizeLimit limit(256); // far below the size of the document
        QVERIFY(limit.isActive());
        QTest::ignoreMessage(QtWarningMsg, "[Error] write macro json error");
        type.saveToFile(m_path);
        QTest::ignoreMessage(QtWarningMsg, "[Error] write macro json error");
        // Under the same limit a rename fails too, returning false with the same error.
        QVERIFY(!type.saveFileName(m_path, QStringLiteral("Renamed")));
    }
    // Both failed writes leave the original bytes unchanged.
    QCOMPARE(readAll(m_path), original);
    // Every file in the folder whose name contains this function's name is listed, hidden ones
    // included. The only match allowed is the document itself, so no side file of the save may
    // remain.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("failedWrite")),
             QStringList{ QFileInfo(m_path).fileName() }); // no temporary file left behind
}

void tst_MacroType::saveFileName_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("rewritten");

    // The document carries an unknown "extra" key and a one-item list; a rename must keep both and
    // change only macroName.
    QTest::newRow("valid document") << QByteArray(R"({"macroName":"old","playType":"2","ignoreTime":true,"times":9,)"
                                                  R"("list":[{"type":2,"value1":10,"value2":0,"isUp":false,"text":""}],)"
                                                  R"("extra":"kept"})")
                                    << true;
    // Unparsable bytes, zero bytes and a top-level array are all refused with a warning that names
    // the path, and the file is left as it was.
    QTest::newRow("unparsable") << QByteArray("{\"macroName\":") << false;
    QTest::newRow("zero bytes") << QByteArray() << false;
    QTest::newRow("not an object") << QByteArray("[]") << false;
}

void tst_MacroType::saveFileName()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, rewritten);
    writeAll(m_path, content);

    HMacroType type;
    if (!rewritten)
        QTest::ignoreMessage(QtWarningMsg, qPrintable("[Error] rename macro: not a macro document: " + m_path));
    QCOMPARE(type.saveFileName(m_path, QStringLiteral("Renamed")), rewritten);
    if (!rewritten) {
        QCOMPARE(readAll(m_path), content);
        return;
    }
    // Comparing whole objects checks that list, settings and "extra" all survive the rename.
    QJsonObject expected = QJsonDocument::fromJson(content).object();
    expected.insert(QStringLiteral("macroName"), QStringLiteral("Renamed"));
    QCOMPARE(readObject(m_path), expected);

    // A missing file stays missing.
    const QString missing = m_dir.filePath(QStringLiteral("missing.json"));
    // A rename of a missing file returns false and does not create it.
    QTest::ignoreMessage(QtWarningMsg, qPrintable("[Error] rename macro: no macro file at " + missing));
    QVERIFY(!type.saveFileName(missing, QStringLiteral("x")));
    QVERIFY(!QFile::exists(missing));
}

void tst_MacroType::macroItemJson()
{
    const KMacroItem pointer = KMacroItem::fromJson(
        QJsonDocument::fromJson(R"({"type":4,"value1":10,"value2":20,"isUp":false,"text":""})").object());
    QCOMPARE(pointer.type, int(KMacroItem::Pointer));
    QCOMPARE(pointer.value1, 10);
    QCOMPARE(pointer.value2, 20);
    // toJson followed by fromJson gives back an equal item.
    QCOMPARE(KMacroItem::fromJson(pointer.toJson()), pointer);

    const KMacroItem sparse = KMacroItem::fromJson(QJsonDocument::fromJson(R"({"type":7})").object());
    // Missing fields read as 0, 0, false and empty text; the inequality shows that isUp takes part
    // in the comparison.
    QCOMPARE(sparse, KMacroItem(7, 0, 0, false, QString()));
    QVERIFY(sparse != KMacroItem(7, 0, 0, true, QString()));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_MacroType)
#include "tst_macrotype.moc"
