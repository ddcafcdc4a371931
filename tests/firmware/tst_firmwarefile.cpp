/*
 * These tests check the FirmwareFile checks that firmware bytes pass before they are used.
 * checkContents judges a buffer against the rule that ruleFor picks from a file's name. read
 * applies the same check to a file on disk and empties its output buffer whenever it refuses. save
 * writes only bytes that pass, so a refused buffer leaves the old file as it was, and nothing else
 * is left in its folder. BrokenFirmware supplies the sample images, the text answers and the
 * broken file kinds used throughout.
 */
#include "BrokenFirmware.h"

#include "firmware/FirmwareFile.h"
#include "firmware/IspProtocol.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using FirmwareFile::Format;
using FirmwareFile::Verdict;

// Registers Verdict with Qt's meta-type system so that it can be a QTest data column and pass
// through QFETCH and QCOMPARE.
Q_DECLARE_METATYPE(FirmwareFile::Verdict)

namespace {

// Gives an empty array when the file cannot be opened, so a missing file never compares equal to
// non-empty expected bytes.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The one check every firmware file passes before it is flashed or saved over the one that lies there.
class TestFirmwareFile : public QObject
{
    Q_OBJECT
private slots:
    void contents_data();
    void contents();
    void brokenFiles_data();
    void brokenFiles();
    void readsAFileWhole();
    void saveReplacesOnlyWithFirmware_data();
    void saveReplacesOnlyWithFirmware();
    void savedProgramIsTheOwnersAlone();
};

void TestFirmwareFile::contents_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Verdict>("verdict");
    // The literal is split so that the hex escape \x7F does not take the following E as a further
    // hex digit, and the explicit length of 7 keeps the escaped bytes.
    const QByteArray elf = QByteArray("\x7F"
                                      "ELF\x02\x01\x01",
                                      7)
        + BrokenFirmware::image(200);
    const QByteArray zip = QByteArray("PK\x03\x04\x14\x00", 6) + BrokenFirmware::image(200);
    QTest::newRow("image") << "Nuc123.bin" << BrokenFirmware::image(1000) << Verdict::Accepted;
    // The limit is exact: kImageCapacity bytes are accepted and one byte more is TooLarge.
    QTest::newRow("image of 128 KiB") << "Nuc123.bin" << BrokenFirmware::image(Isp::kImageCapacity)
                                      << Verdict::Accepted;
    QTest::newRow("one byte over 128 KiB")
        << "Nuc123.bin" << BrokenFirmware::image(Isp::kImageCapacity + 1) << Verdict::TooLarge;
    QTest::newRow("empty") << "Nuc123.bin" << QByteArray() << Verdict::Empty;
    QTest::newRow("html page") << "Nuc123.bin" << BrokenFirmware::htmlPage() << Verdict::Text;
    // A page in another encoding than UTF-8 is text as well: its opening says what it is.
    QTest::newRow("latin-1 page") << "boot.bin"
                                  << QByteArray("<html><body>Fehler: Datei nicht gefunden \xE4\xF6\xFC</body></html>")
                                  << Verdict::Text;
    QTest::newRow("json answer") << "Ashdown.mtp" << BrokenFirmware::jsonAnswer() << Verdict::Text;
    // Text in any common encoding, with its mark or without, markup or plain.
    QTest::newRow("latin-1 error") << "Nuc123.bin" << BrokenFirmware::latin1Text() << Verdict::Text;
    // 0x93, 0x94 and 0x80 cannot begin a UTF-8 character, so this is text that is not UTF-8,
    // repeated eight times.
    QTest::newRow("windows-1252 error") << "newFirmware.MTP"
                                        << QByteArray("\x93" "Datei\x94 nicht gefunden \x80 Fehler\r\n").repeated(8)
                                        << Verdict::Text;
    QTest::newRow("utf-16 page with its mark") << "Nuc123.bin" << BrokenFirmware::utf16Page() << Verdict::Text;
    const QString message = QStringLiteral("Not Found: the requested file does not exist\r\n").repeated(4);
    // The string's UTF-16 code units are copied in memory order, two bytes per character, with no
    // byte-order mark in front.
    QTest::newRow("utf-16 text, little-endian, no mark")
        << "boot.bin" << QByteArray(reinterpret_cast<const char*>(message.utf16()), message.size() * 2)
        << Verdict::Text;
    // Big-endian order is built by hand, with the high byte of each character first.
    QByteArray bigEndian;
    for (const QChar c : message)
        bigEndian.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    QTest::newRow("utf-16 text, big-endian, no mark") << "Ashdown.mtp" << bigEndian << Verdict::Text;
    // A UTF-8 mark at the start is enough for Text, even with binary image bytes after it.
    QTest::newRow("utf-8 mark before binary") << "Nuc123.bin" << QByteArray("\xEF\xBB\xBF") + BrokenFirmware::image(200)
                                              << Verdict::Text;
    QTest::newRow("short page") << "Nuc123.bin" << QByteArray("<html>gone</html>") << Verdict::Text;
    // Below the smallest image a model's flash takes, binary or not.
    QTest::newRow("image of 63 bytes") << "Nuc123.bin" << BrokenFirmware::image(63) << Verdict::TooSmall;
    QTest::newRow("image of 64 bytes") << "Nuc123.bin" << BrokenFirmware::image(64) << Verdict::Accepted;
    // This package opens with the zip signature but has only 44 bytes, so it is refused by size,
    // not by format.
    QTest::newRow("package below the smallest archive")
        << "NESBIT_Update.zip" << QByteArray("PK\x03\x04", 4) + BrokenFirmware::image(40) << Verdict::TooSmall;
    QTest::newRow("chinese text") << "newFirmware.MTP" << QString("服务器错误，请稍后再试\n").repeated(10).toUtf8()
                                  << Verdict::Text;
    // One byte that no text holds makes it binary.
    QTest::newRow("text with a NUL") << "boot.bin" << QByteArray("firmware\0version", 16).repeated(10)
                                     << Verdict::Accepted;
    QTest::newRow("image over 1 MiB") << "boot.bin" << BrokenFirmware::image(1024 * 1024 + 1) << Verdict::TooLarge;
    QTest::newRow("package") << "NESBIT_Update.zip" << zip << Verdict::Accepted;
    QTest::newRow("package that is a page") << "NESBIT_Update.zip" << BrokenFirmware::htmlPage() << Verdict::Text;
    // Binary bytes without the zip signature are WrongFormat, not Text.
    QTest::newRow("package that is no zip")
        << "NESBIT_Update.zip" << BrokenFirmware::image(300) << Verdict::WrongFormat;
    // The .exe rule accepts an ELF header and a #! script, but refuses an MZ header as
    // WrongFormat.
    QTest::newRow("program") << "QUENBY-8A_Update.exe" << elf << Verdict::Accepted;
    QTest::newRow("script") << "ParrowDown.exe" << QByteArray("#!/bin/sh\nexit 0\n") << Verdict::Accepted;
    QTest::newRow("program that is an answer") << "ParrowDown.exe" << BrokenFirmware::jsonAnswer() << Verdict::Text;
    QTest::newRow("program of another system")
        << "ParrowDown.exe" << QByteArray("MZ\x90\x00", 4) + BrokenFirmware::image(300) << Verdict::WrongFormat;
}

void TestFirmwareFile::contents()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(Verdict, verdict);
    // ruleFor gets a full path, the way read and save receive one, with the row's file name at its
    // end.
    QCOMPARE(FirmwareFile::checkContents(bytes, FirmwareFile::ruleFor("/somewhere/" + name)), verdict);
}

void TestFirmwareFile::brokenFiles_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<Verdict>("verdict");
    // The verdicts line up by position with BrokenFirmware::cases(), and the size check stops the
    // two lists from drifting apart.
    const QList<Verdict> verdicts = {Verdict::Missing,    Verdict::Empty,      Verdict::TooLarge, Verdict::Text,
                                     Verdict::Text,       Verdict::Text,       Verdict::NotRegular, Verdict::NotRegular,
                                     Verdict::Text,       Verdict::Text,       Verdict::TooSmall};
    const QStringList cases = BrokenFirmware::cases();
    QCOMPARE(cases.size(), verdicts.size());
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(qPrintable(cases.at(i))) << cases.at(i) << verdicts.at(i);
    QTest::newRow("device node") << "/dev/zero" << Verdict::NotRegular;
}

// A FIFO is refused without waiting for a writer, a device without being read.
void TestFirmwareFile::brokenFiles()
{
    QFETCH(QString, which);
    QFETCH(Verdict, verdict);
    QTemporaryDir dir;
    QString path = dir.filePath("Nuc123.bin");
    // A case that starts with '/' is an existing system path: Nuc123.bin becomes a link to it, so
    // read has to judge the file the link leads to.
    if (which.startsWith('/'))
        QVERIFY(QFile::link(which, path));
    else
        QVERIFY(BrokenFirmware::make(path, which, Isp::kImageCapacity));
    // The read must return without the watchdog on this path having fired.
    BrokenFirmware::FifoWatchdog watchdog(path);
    // The buffer starts non-empty, so the test proves that a refused read clears it rather than
    // leaving it untouched.
    QByteArray contents("left over");
    QCOMPARE(FirmwareFile::read(path, FirmwareFile::ruleFor(path), &contents), verdict);
    QVERIFY(!watchdog.fired());
    QVERIFY(contents.isEmpty());
}

void TestFirmwareFile::readsAFileWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Nuc123.bin");
    // The image is exactly at capacity, so a read that stopped short of the limit would show up as
    // a mismatch.
    const QByteArray image = BrokenFirmware::image(Isp::kImageCapacity);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(image);
    file.close();
    QByteArray contents;
    QCOMPARE(FirmwareFile::read(path, FirmwareFile::ruleFor(path), &contents), Verdict::Accepted);
    QCOMPARE(contents, image);
    // Through a link to it as well: what counts is the file it leads to.
    QVERIFY(QFile::link(path, dir.filePath("linked.bin")));
    // The rule is given directly here, as Image with the capacity as its limit, so the result does
    // not depend on what ruleFor makes of the link's own name.
    QCOMPARE(FirmwareFile::read(dir.filePath("linked.bin"), {Format::Image, Isp::kImageCapacity}, &contents),
             Verdict::Accepted);
    QCOMPARE(contents, image);
}

void TestFirmwareFile::saveReplacesOnlyWithFirmware_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Verdict>("verdict");
    QTest::newRow("firmware") << BrokenFirmware::image(500) << Verdict::Accepted;
    QTest::newRow("html page") << BrokenFirmware::htmlPage() << Verdict::Text;
    QTest::newRow("json answer") << BrokenFirmware::jsonAnswer() << Verdict::Text;
    QTest::newRow("empty") << QByteArray() << Verdict::Empty;
    QTest::newRow("oversize") << BrokenFirmware::image(Isp::kImageCapacity + 1) << Verdict::TooLarge;
}

void TestFirmwareFile::saveReplacesOnlyWithFirmware()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Verdict, verdict);
    QTemporaryDir dir;
    // The target sits a few folders deep, and those folders already hold a good image for save to
    // replace or keep.
    const QString target = dir.filePath("Update/Local/YARRIN/Nuc123.bin");
    const QByteArray good = BrokenFirmware::image(300);
    QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(good);
    old.close();

    QCOMPARE(FirmwareFile::save(target, bytes), verdict);
    // Only accepted bytes replace the file; for every other verdict the earlier 300-byte image is
    // still there.
    QCOMPARE(readAll(target), verdict == Verdict::Accepted ? bytes : good);
    // Nothing is left beside it.
    QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList {"Nuc123.bin"});

    // A folder where the file belongs is not written over.
    const QString blocked = dir.filePath("blocked/Nuc123.bin");
    QVERIFY(QDir().mkpath(blocked));
    QString error;
    // Contents are judged first: bytes that fail keep their own verdict even here, and only
    // firmware gets as far as the write, which fails on the directory.
    QCOMPARE(FirmwareFile::save(blocked, bytes, &error), verdict == Verdict::Accepted ? Verdict::WriteFailed : verdict);
    QVERIFY(QFileInfo(blocked).isDir());
}

void TestFirmwareFile::savedProgramIsTheOwnersAlone()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("Update/Clouds/QUENBY_8A/QUENBY-8A_Update.exe");
    const QByteArray program = QByteArray("\x7F"
                                          "ELF\x02\x01\x01",
                                          7)
        + BrokenFirmware::image(300);
    QCOMPARE(FirmwareFile::save(target, program), Verdict::Accepted);
    QCOMPARE(readAll(target), program);
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
    // The mask keeps the permission and special bits, so 0700 means read, write and execute for
    // the owner only, with nothing for group or others and no setuid, setgid or sticky bit.
    QCOMPARE(info.st_mode & 07777, mode_t(0700));
}

QTEST_GUILESS_MAIN(TestFirmwareFile)
#include "tst_firmwarefile.moc"
