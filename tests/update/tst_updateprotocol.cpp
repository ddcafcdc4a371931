/*
 * Tests the text protocol of a firmware update through UpdateProtocol's free functions and
 * StatusReader. Each case builds a line with one function, such as jobLine, statusMessage,
 * progressMessage or downloadFailMessage, then reads it back with parseJob or a fresh
 * StatusReader. read() returns a Reading of progress pairs, a Result, the joined text and a
 * reason. A reader keeps its position and total between reads, and after expectEcho it passes over
 * the echoed job before reading status. Token proofs, a token file that can be taken only once,
 * and a flash lock kept under XDG_RUNTIME_DIR are checked on their own.
 */
#include "online/DownloadFault.h"
#include "update/UpdateProtocol.h"

#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace UpdateProtocol;

using Progress = QList<QPair<int, int>>;
// Registers these enum types with the meta-type system so QTest::addColumn can hold them as data
// columns.
Q_DECLARE_METATYPE(UpdateProtocol::ModelClass)
Q_DECLARE_METATYPE(UpdateProtocol::Result)
Q_DECLARE_METATYPE(DownloadFault::Kind)

class TestUpdateProtocol : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs each slot once per row that its _data slot adds.
    void jobLines_data();
    void jobLines();
    void jobLineRoundTrip();
    void results_data();
    void results();
    void progressNeverEnds_data();
    void progressNeverEnds();
    void reading_data();
    void reading();
    void readingCarriesAcrossMessages();
    void echoIsNoStatus_data();
    void echoIsNoStatus();
    void downloadFailReasons_data();
    void downloadFailReasons();
    void proofs_data();
    void proofs();
    void tokenFile();
    void flashLock();
};

void TestUpdateProtocol::jobLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("malformed");
    // An empty url after the second ';' is still well formed, as the row's false flag shows.
    QTest::newRow("no url") << QByteArray("ZEPHRA;en;") << "ZEPHRA" << "en" << "" << false;
    QTest::newRow("url") << QByteArray("MALDON;zh;http://127.0.0.1:80/f.zip") << "MALDON" << "zh"
                         << "http://127.0.0.1:80/f.zip" << false;
    // Only the first two fields are split off, so the url keeps every ';' it holds.
    QTest::newRow("url with ;") << QByteArray("YARRIN;en;http://h/a;b=1;c") << "YARRIN" << "en"
                                << "http://h/a;b=1;c" << false;
    // The model parses, yet an empty language marks the job malformed.
    QTest::newRow("no language") << QByteArray("ZEPHRA;;") << "ZEPHRA" << "" << "" << true;
    // A malformed job still carries the fields that did parse: here the model.
    QTest::newRow("model only") << QByteArray("ZEPHRA") << "ZEPHRA" << "" << "" << true;
    QTest::newRow("empty") << QByteArray() << "" << "" << "" << true;
    // Empty fields are skipped, so KELHAM and en count as the first two fields and the rest is the
    // url.
    QTest::newRow("empty fields skipped") << QByteArray(";;KELHAM;;en;;http://h/x") << "KELHAM" << "en"
                                          << "http://h/x" << false;
}

void TestUpdateProtocol::jobLines()
{
    QFETCH(QByteArray, line);
    const Job job = parseJob(line);
    QTEST(job.model, "model");
    QTEST(job.language, "language");
    QTEST(job.url, "url");
    QTEST(job.malformed, "malformed");
}

void TestUpdateProtocol::jobLineRoundTrip()
{
    // An empty url still gets its trailing ';', so the line always has three fields.
    QCOMPARE(jobLine("ZEPHRA", "en", QString()), QByteArray("ZEPHRA;en;"));
    // jobLine does not escape the url's ';', and parseJob takes everything after the language as
    // the url.
    const Job job = parseJob(jobLine("QUENBY-8A", "zh", "http://127.0.0.1:9/a;b"));
    QCOMPARE(job.model, QString("QUENBY-8A"));
    QCOMPARE(job.url, QString("http://127.0.0.1:9/a;b"));
}

// Tessaly's message for each class and pair, and what Corvane makes of it.
void TestUpdateProtocol::results_data()
{
    QTest::addColumn<ModelClass>("modelClass");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<Result>("result");
    const auto N = ModelClass::Nordic;
    const auto H = ModelClass::Hollis;
    const auto X = ModelClass::Neither;
    // A code of -1 sends the text itself as the message, whatever the class.
    QTest::newRow("download fail, nordic") << N << -1 << "download fail" << QByteArray("download fail") << DownloadFailed;
    QTest::newRow("download fail, neither") << X << -1 << "download fail" << QByteArray("download fail") << DownloadFailed;
    QTest::newRow("refused, hollis") << H << -1 << "initFwDevice error" << QByteArray("initFwDevice error") << Failed;
    QTest::newRow("nordic start") << N << 1 << "updatestart" << QByteArray("updatestart") << NoResult;
    QTest::newRow("hollis start") << H << 1 << "updatestart" << QByteArray("updatestart") << NoResult;
    // For Nordic with code 0, these two rows show the text choosing the message: "successed
    // update" goes out as a keyed pair, and another text goes out as updateend.
    QTest::newRow("nordic end word") << N << 0 << "farrantupdateend" << QByteArray("updateend") << Finished;
    QTest::newRow("nordic success") << N << 0 << "successed update"
                                    << QByteArray("value:0\r\ntotle:successed update\r\n") << Finished;
    // Code 2 sends the fixed failure word and drops the text, except for the several-devices text,
    // which those three rows append after ": ".
    QTest::newRow("nordic failure") << N << 2 << "nrfutil failed" << QByteArray("initFwDevice error") << Failed;
    QTest::newRow("hollis finish") << H << 1 << "updateFinish" << QByteArray("updateend") << Finished;
    QTest::newRow("hollis failure") << H << 2 << "pipe broken" << QByteArray("initFwDevice error") << Failed;
    // A Hollis code 1 whose text is neither start nor finish sends nothing, which reads as
    // NoResult.
    QTest::newRow("hollis other") << H << 1 << "something" << QByteArray() << NoResult;
    QTest::newRow("neither success") << X << 0 << "CawdorSeries refresh success!" << QByteArray("updateend") << Finished;
    QTest::newRow("neither failure") << X << 2 << "CawdorSeries refresh error!" << QByteArray("initFwDevice error") << Failed;
    // A Neither code 1 sends code and text on two lines, which the reader takes as no status.
    QTest::newRow("echo") << X << 1 << "ZEPHRA;en;" << QByteArray("1\r\nZEPHRA;en;\r\n") << NoResult;
    // A second device of the model: a failure to any Corvane, which a newer one can tell the user about.
    const QByteArray several("initFwDevice error: more than one device of the model is attached");
    QTest::newRow("second device, neither") << X << 2 << "more than one device of the model is attached" << several
                                            << Failed;
    QTest::newRow("second device, hollis") << H << 2 << "more than one device of the model is attached" << several
                                           << Failed;
    QTest::newRow("second device, nordic") << N << 2 << "more than one device of the model is attached" << several
                                           << Failed;
}

void TestUpdateProtocol::results()
{
    QFETCH(ModelClass, modelClass);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QByteArray, message);
    // Checks both directions: the built message must match, and reading it must give the expected
    // result.
    QCOMPARE(statusMessage(modelClass, code, text), message);
    StatusReader reader;
    const StatusReader::Reading reading = reader.read(message);
    QTEST(reading.result, "result");
    // reading.text joins the lines without CR LF, and namesSeveralDevices must find the
    // several-devices text in it exactly when the row's text was that text.
    QCOMPARE(UpdateProtocol::namesSeveralDevices(reading.text), text == QLatin1String(UpdateProtocol::kSeveralDevices));
}

// A bootloader reports (0, size) at its start: progress of any class never ends the update.
void TestUpdateProtocol::progressNeverEnds_data()
{
    QTest::addColumn<ModelClass>("modelClass");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<Progress>("progress");
    // The bare Neither form gives one pair from its two lines, while the keyed form gives a pair
    // per line: value:0 gives (0, 0) before any total is known, and totle gives (0, 30000).
    QTest::newRow("neither 0 of T") << ModelClass::Neither << QByteArray("0\r\n30000\r\n") << Progress{{0, 30000}};
    QTest::newRow("nordic 0 of T") << ModelClass::Nordic << QByteArray("value:0\r\ntotle:30000\r\n")
                                   << Progress{{0, 0}, {0, 30000}};
    QTest::newRow("hollis 37") << ModelClass::Hollis << QByteArray("value:37\r\ntotle:100\r\n")
                               << Progress{{37, 0}, {37, 100}};
}

void TestUpdateProtocol::progressNeverEnds()
{
    QFETCH(ModelClass, modelClass);
    QFETCH(QByteArray, message);
    // Picks the numbers the rows were built with: 37 of 100 for Hollis and 0 of 30000 for the
    // rest.
    const int total = modelClass == ModelClass::Hollis ? 100 : 30000;
    const int value = modelClass == ModelClass::Hollis ? 37 : 0;
    QCOMPARE(progressMessage(modelClass, value, total), message);
    StatusReader reader;
    const StatusReader::Reading reading = reader.read(message);
    // Position 0 with a numeric total must not finish, even though the Nordic success message also
    // starts with value:0.
    QCOMPARE(reading.result, NoResult);
    QTEST(reading.progress, "progress");
}

void TestUpdateProtocol::reading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Progress>("progress");
    QTest::addColumn<Result>("result");
    QTest::addColumn<QString>("text");
    // value:37 gives (37, 0) while the total is still unknown, and totle:100 then gives (37, 100).
    QTest::newRow("37 of 100") << QByteArray("value:37\r\ntotle:100\r\n") << Progress{{37, 0}, {37, 100}}
                               << NoResult << "value:37totle:100";
    // updatestart gives one pair (0, 0) with no result.
    QTest::newRow("updatestart") << QByteArray("updatestart") << Progress{{0, 0}} << NoResult << "updatestart";
    // The success word in place of a total leaves the total at 0, and with position 0 it gives
    // Finished.
    QTest::newRow("nordic success") << QByteArray("value:0\r\ntotle:successed update\r\n")
                                    << Progress{{0, 0}, {0, 0}} << Finished << "value:0totle:successed update";
    // A download failure gives a result but no progress.
    QTest::newRow("download fail") << QByteArray("download fail") << Progress{} << DownloadFailed << "download fail";
    // Messages need no trailing CR LF: updateend follows the totle line directly and ends the
    // update.
    QTest::newRow("two messages in one read") << QByteArray("value:100\r\ntotle:100\r\nupdateend")
                                              << Progress{{100, 0}, {100, 100}} << Finished
                                              << "value:100totle:100updateend";
    // After 812 of 900, value:0 keeps the total, giving (0, 900), and the success word then sets
    // it to 0, giving (0, 0) and Finished.
    QTest::newRow("nordic progress and success in one read")
        << QByteArray("value:812\r\ntotle:900\r\nvalue:0\r\ntotle:successed update\r\n")
        << Progress{{812, 0}, {812, 900}, {0, 900}, {0, 0}} << Finished
        << "value:812totle:900value:0totle:successed update";
    // The success word after a nonzero position gives no result: only position 0 finishes.
    QTest::newRow("nordic progress of 10, no success") << QByteArray("value:10\r\ntotle:successed update\r\n")
                                                       << Progress{{10, 0}, {10, 0}} << NoResult
                                                       << "value:10totle:successed update";
    QTest::newRow("failure") << QByteArray("initFwDevice error") << Progress{} << Failed << "initFwDevice error";
    // A value that is not a number reads as 0, giving (0, 0).
    QTest::newRow("not a number") << QByteArray("value:x7\r\n") << Progress{{0, 0}} << NoResult << "value:x7";
    // Unkeyed lines whose second line is no number give no progress.
    QTest::newRow("no key") << QByteArray("1\r\nZEPHRA;en;\r\n") << Progress{} << NoResult << "1ZEPHRA;en;";
    // Two bare numbers give one pair (1200, 30000).
    QTest::newRow("bootloader progress") << QByteArray("1200\r\n30000\r\n") << Progress{{1200, 30000}} << NoResult
                                         << "120030000";
    // A code with a failure's text is not read as a failure: only the failure word is.
    QTest::newRow("a failure's code and text") << QByteArray("1\r\nfile open error\r\n") << Progress{} << NoResult
                                               << "1file open error";
    QTest::newRow("empty read") << QByteArray() << Progress{} << NoResult << "";
}

void TestUpdateProtocol::reading()
{
    QFETCH(QByteArray, bytes);
    StatusReader reader;
    const StatusReader::Reading reading = reader.read(bytes);
    QTEST(reading.progress, "progress");
    QTEST(reading.result, "result");
    QTEST(reading.text, "text");
}

// A failed download tells its reason on the line after "download fail"; it ends the update as a failed download
// whatever the reason, also one the reader does not know, and in a read after progress.
void TestUpdateProtocol::downloadFailReasons_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<DownloadFault::Kind>("kind");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("reason");
    // The reason travels as a "reason:" line after the download fail line.
    QTest::newRow("the disk full") << QByteArray() << DownloadFault::Kind::DiskFull
                                   << QByteArray("download fail\r\nreason:disk-full\r\n") << "disk-full";
    QTest::newRow("the folder not writable")
        << QByteArray() << DownloadFault::Kind::NotWritable
        << QByteArray("download fail\r\nreason:not-writable\r\n") << "not-writable";
    // The progress lines before the failure in the same read still give their two pairs.
    QTest::newRow("after progress in one read")
        << QByteArray("value:10\r\ntotle:100\r\n") << DownloadFault::Kind::Unreachable
        << QByteArray("download fail\r\nreason:unreachable\r\n") << "unreachable";
    QTest::newRow("the certificate refused") << QByteArray() << DownloadFault::Kind::Certificate
                                             << QByteArray("download fail\r\nreason:certificate\r\n") << "certificate";
    // Unknown writes no reason line; the empty reason read back maps to Unknown again.
    QTest::newRow("none told") << QByteArray() << DownloadFault::Kind::Unknown << QByteArray("download fail") << "";
}

void TestUpdateProtocol::downloadFailReasons()
{
    QFETCH(QByteArray, before);
    QFETCH(DownloadFault::Kind, kind);
    QFETCH(QByteArray, message);
    QFETCH(QString, reason);
    // word() turns the kind into the text that downloadFailMessage places on the reason line.
    QCOMPARE(downloadFailMessage(DownloadFault::word(kind)), message);
    StatusReader reader;
    const StatusReader::Reading reading = reader.read(before + message);
    QCOMPARE(reading.result, DownloadFailed);
    QCOMPARE(reading.reason, reason);
    QCOMPARE(DownloadFault::fromWord(reading.reason), kind);
    // Two pairs only when `before` holds the value and totle lines, and none for the bare failure.
    QCOMPARE(reading.progress.size(), before.isEmpty() ? 0 : 2);
    // A word of a later version is no reason this reader can tell, and still a failed download.
    QCOMPARE(DownloadFault::fromWord("no-such-reason"), DownloadFault::Kind::Unknown);
}

void TestUpdateProtocol::readingCarriesAcrossMessages()
{
    StatusReader reader;
    // This first read sets the reader's position to 37 and its total to 100.
    reader.read("value:37\r\ntotle:100\r\n");
    // Only the value changes here, so the pair reuses the total of 100 kept from the earlier read.
    QCOMPARE(reader.read("value:38\r\n").progress, (Progress{{38, 100}}));
    // A new update's start resets both before its own progress.
    QCOMPARE(reader.read("updatestart").progress, (Progress{{0, 0}}));
    QCOMPARE(reader.position(), 0);
    QCOMPARE(reader.total(), 0);
}

// Tessaly's echo of the job comes first, whole or in pieces, and is no status whatever the server's address
// holds; what follows it is read as ever. A Tessaly that sends no echo is read as it comes.
void TestUpdateProtocol::echoIsNoStatus_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("pieces");  // the echo's pieces, each one read; 0: no echo is sent
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<Result>("result");
    QTest::addColumn<Progress>("progress");
    // The url holds each ending word, so any part of the echo read as status would show up as a
    // result.
    const QString ends = QStringLiteral("http://h/fw/updateend/initFwDevice error/download fail.bin");
    QTest::newRow("end words, the echo alone") << ends << 1 << QByteArray() << NoResult << Progress{};
    QTest::newRow("end words, then the start")
        << ends << 1 << QByteArray("updatestart") << NoResult << Progress{{0, 0}};
    QTest::newRow("progress words, in three pieces")
        << QStringLiteral("http://h/value:7/totle:9/x.bin") << 3 << QByteArray() << NoResult << Progress{};
    QTest::newRow("the echo and the end in one read")
        << ends << 1 << QByteArray("value:100\r\ntotle:100\r\nupdateend") << Finished
        << Progress{{100, 0}, {100, 100}};
    QTest::newRow("in two pieces, then a failed download")
        << ends << 2 << QByteArray("download fail") << DownloadFailed << Progress{};
    QTest::newRow("no echo") << ends << 0 << QByteArray("updateend") << Finished << Progress{};
}

void TestUpdateProtocol::echoIsNoStatus()
{
    QFETCH(QString, url);
    QFETCH(int, pieces);
    QFETCH(QByteArray, after);
    const QByteArray job = jobLine(QStringLiteral("ZEPHRA"), QStringLiteral("en"), url);
    const QByteArray echo = jobEcho(job);
    // Only containment is checked, so the echo may wrap the job line in more bytes.
    QVERIFY(echo.contains(job));
    StatusReader reader;
    // Must come before the first read so the reader knows which bytes to pass over.
    reader.expectEcho(job);
    // Rounds the piece size up so the pieces cover the whole echo: a 60-byte echo in 3 pieces
    // gives 20 bytes each, read at 0, 20 and 40.
    const int size = pieces > 0 ? (echo.size() + pieces - 1) / pieces : 0;
    for (int at = 0; pieces > 0 && at < echo.size(); at += size) {
        // The last piece carries what follows the echo in the same read.
        const bool last = at + size >= echo.size();
        const StatusReader::Reading reading = reader.read(echo.mid(at, size) + (last ? after : QByteArray()));
        if (!last) {
            QCOMPARE(reading.result, NoResult);
            QVERIFY(reading.progress.isEmpty());
            continue;
        }
        QTEST(reading.result, "result");
        QTEST(reading.progress, "progress");
    }
    // With no echo sent, the reader is still told to expect one, and `after` must be read as
    // status as it stands.
    if (pieces == 0) {
        const StatusReader::Reading reading = reader.read(after);
        QTEST(reading.result, "result");
        QTEST(reading.progress, "progress");
    }
}

void TestUpdateProtocol::proofs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<bool>("proves");
    const QByteArray token = "0123456789abcdef0123456789abcdef";
    // A proof is "token:", the token and CR LF.
    QTest::newRow("the line") << QByteArray("token:" + token + "\r\n") << token << true;
    // Bytes after the proof line do not spoil it.
    QTest::newRow("the line and more") << QByteArray("token:" + token + "\r\nupdateend") << token << true;
    QTest::newRow("another token") << QByteArray("token:" + QByteArray(32, '0') + "\r\n") << token << false;
    QTest::newRow("a shorter token") << QByteArray("token:0123\r\n") << token << false;
    // A token with an extra character fails, so the match is on the whole field.
    QTest::newRow("a longer token") << QByteArray("token:" + token + "0\r\n") << token << false;
    // Without the line end the proof is incomplete and fails.
    QTest::newRow("no line end") << QByteArray("token:" + token) << token << false;
    QTest::newRow("a status message") << QByteArray("updateend") << token << false;
    // With an empty token nothing proves, not even an empty proof line.
    QTest::newRow("no token was given") << QByteArray("token:\r\n") << QByteArray() << false;
}

void TestUpdateProtocol::proofs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, token);
    QTEST(UpdateProtocol::provesToken(bytes, token), "proves");
}

// A new token each time, in a file of this user alone, read once.
void TestUpdateProtocol::tokenFile()
{
    const QByteArray token = UpdateProtocol::newToken();
    // newToken gives 32 bytes, and the next assertion checks that two calls differ.
    QCOMPARE(token.size(), 32);
    QVERIFY(token != UpdateProtocol::newToken());
    const QString path = UpdateProtocol::writeTokenFile(token);
    QVERIFY(!path.isEmpty());
    // Neither group nor others may read the token file.
    QCOMPARE(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    // takeTokenFile gives back the token written, which proofLine turns into a line that proves
    // it.
    QVERIFY(UpdateProtocol::provesToken(UpdateProtocol::proofLine(UpdateProtocol::takeTokenFile(path)), token));
    // Taking the token removes the file.
    QVERIFY(!QFile::exists(path));
    // A second take finds nothing and gives an empty token.
    QVERIFY(UpdateProtocol::takeTokenFile(path).isEmpty());
}

// The flash lock tells a live holder only: not its age (a flash takes minutes), and not one that is gone.
void TestUpdateProtocol::flashLock()
{
    QTemporaryDir runtime;
    // Moves the lock into a temporary folder so the test touches no real lock.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QCOMPARE(QFileInfo(flashLockPath()).absolutePath(), runtime.path());
    // Asking about the lock must not create its file.
    QVERIFY(!flashLockHeld());
    QVERIFY(!QFile::exists(flashLockPath()));

    {
        QLockFile held(flashLockPath());
        // A timeout of 0 tries once and does not wait.
        QVERIFY(held.tryLock(0));
        QVERIFY(flashLockHeld());
        // Held for an hour already.
        QFile file(flashLockPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Back-dates the lock file by an hour; it must still count as held, so its age is not
        // taken as a sign of a stale lock.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(flashLockHeld());
    }
    // Leaving the scope destroys the QLockFile, which releases the lock.
    QVERIFY(!flashLockHeld());

    // Left by a program that ended without giving it back.
    QProcess gone;
    // Runs a short command to get the process id of a process that has already ended.
    gone.start("true", QStringList());
    QVERIFY(gone.waitForStarted());
    const qint64 pid = gone.processId();
    QVERIFY(gone.waitForFinished());
    QFile left(flashLockPath());
    QVERIFY(left.open(QIODevice::WriteOnly));
    // Writes the dead process's id, a program name and this host's name, one per line, as a lock
    // left behind.
    left.write(QByteArray::number(pid) + "\nTessaly\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    left.close();
    // The holder's process is gone, so the lock is not held even though its file exists.
    QVERIFY(!flashLockHeld());
    // Restores the environment for any test that runs after this one.
    qunsetenv("XDG_RUNTIME_DIR");
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestUpdateProtocol)
#include "tst_updateprotocol.moc"
