#include "firmware/FirmwareFile.h"

#include "common/WholeFile.h"
#include "firmware/IspProtocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FirmwareFile {
namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kPackageMax = 16 * kMiB;
constexpr qint64 kProgramMax = 64 * kMiB;
constexpr qint64 kImageMax = 1 * kMiB;

// The smallest image of a model's flash: every controller the models use starts its application with a vector
// table (the stack pointer, the reset handler and the fourteen system handlers: 64 bytes).
constexpr qint64 kSmallestImage = 64;
// The smallest zip archive that holds a file: its local header, its central directory entry and the end record.
constexpr qint64 kSmallestPackage = 30 + 46 + 22;

// Opening a web server's answer: markup, whatever else follows.
constexpr const char* kMarkupOpenings[] = {"<!doctype", "<html", "<?xml", "<head", "<body", "<!--"};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isBlankUnit(quint16 unit)
{
    return unit == ' ' || unit == '\t' || unit == '\n' || unit == '\r' || unit == '\f';
}

// A byte order mark (UTF-8, UTF-16, or UTF-32, which begins as UTF-16 does in its order): text by its first bytes.
bool hasByteOrderMark(const QByteArray& bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")
        || bytes.startsWith(QByteArray("\x00\x00\xFE\xFF", 4));
}

quint16 unitAt(const QByteArray& bytes, int index, bool bigEndian)
{
    const auto first = static_cast<unsigned char>(bytes.at(2 * index));
    const auto second = static_cast<unsigned char>(bytes.at(2 * index + 1));
    return bigEndian ? quint16(first << 8 | second) : quint16(second << 8 | first);
}

// The start of bytes as ASCII, read as UTF-8 or single-byte text and as UTF-16 of either order (after a byte
// order mark and blanks): where an answer's opening is looked for.
QList<QByteArray> openings(const QByteArray& bytes)
{
    QList<QByteArray> starts;
    int at = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < bytes.size() && isBlank(bytes.at(at)))
        ++at;
    starts.append(bytes.mid(at, 16));
    const int units = bytes.size() / 2;
    for (const bool bigEndian : {false, true}) {
        int unit = units > 0 && unitAt(bytes, 0, bigEndian) == 0xFEFF ? 1 : 0;
        while (unit < units && isBlankUnit(unitAt(bytes, unit, bigEndian)))
            ++unit;
        QByteArray ascii;
        for (; unit < units && ascii.size() < 16 && unitAt(bytes, unit, bigEndian) < 0x80; ++unit)
            ascii.append(char(unitAt(bytes, unit, bigEndian)));
        starts.append(ascii);
    }
    return starts;
}

bool opensAsMarkup(const QByteArray& bytes)
{
    for (const QByteArray& start : openings(bytes)) {
        const QByteArray head = start.toLower();
        for (const char* opening : kMarkupOpenings) {
            if (head.startsWith(opening))
                return true;
        }
    }
    return false;
}

// Every byte a printable character or a blank in a single-byte encoding (ASCII, Latin-1, Windows-1252) or in
// UTF-8: no control byte but the blanks, no DEL. No firmware image is made of such bytes alone: its code and
// tables hold zeros and other small values.
bool isSingleByteText(const QByteArray& bytes)
{
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && !isBlank(c)) || byte == 0x7F)
            return false;
    }
    return true;
}

// UTF-16 of the order given, without its mark: every unit printable or a blank (no control character, no
// unpaired surrogate, no noncharacter), and at least half of them ASCII, as the pages and messages of servers are.
bool isUtf16Text(const QByteArray& bytes, bool bigEndian)
{
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return false;
    const int units = bytes.size() / 2;
    int ascii = 0;
    for (int i = 0; i < units; ++i) {
        const quint16 unit = unitAt(bytes, i, bigEndian);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const quint16 next = i + 1 < units ? unitAt(bytes, i + 1, bigEndian) : 0;
            if (next < 0xDC00 || next > 0xDFFF)
                return false;
            ++i;
            continue;
        }
        if ((unit < 0x20 && !isBlankUnit(unit)) || (unit >= 0x7F && unit < 0xA0) || (unit >= 0xDC00 && unit <= 0xDFFF)
            || unit >= 0xFFFE)
            return false;
        if (unit < 0x7F)
            ++ascii;
    }
    return 2 * ascii >= units;
}

// A page, a message or any other text, in any common encoding: a byte order mark, markup at the start, or
// every character printable or a line end.
bool isText(const QByteArray& bytes)
{
    return hasByteOrderMark(bytes) || opensAsMarkup(bytes) || isSingleByteText(bytes) || isUtf16Text(bytes, false)
        || isUtf16Text(bytes, true);
}

bool looksLikeAnswer(const QByteArray& bytes)
{
    if (isText(bytes))
        return true;
    int at = 0;
    while (at < bytes.size() && isBlank(bytes.at(at)))
        ++at;
    if (at < bytes.size() && (bytes.at(at) == '{' || bytes.at(at) == '[')) {
        QJsonParseError error;
        QJsonDocument::fromJson(bytes, &error);
        if (error.error == QJsonParseError::NoError)
            return true;
    }
    return false;
}

qint64 smallest(Format format)
{
    switch (format) {
    case Format::Image: return kSmallestImage;
    case Format::Package: return kSmallestPackage;
    case Format::Program: return 1;
    }
    return 1;
}

} // namespace

bool startsAsProgram(const QByteArray& bytes)
{
    static const QByteArray elf = QByteArray::fromHex("7f454c46");
    return bytes.startsWith(elf) || bytes.startsWith("#!");
}

Rule ruleFor(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    if (name == QLatin1String("Nuc123.bin"))
        return {Format::Image, Isp::kImageCapacity};
    if (name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        return {Format::Package, kPackageMax};
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        return {Format::Program, kProgramMax};
    return {Format::Image, kImageMax};
}

Verdict checkContents(const QByteArray& bytes, const Rule& rule)
{
    if (bytes.isEmpty())
        return Verdict::Empty;
    if (bytes.size() > rule.maxBytes)
        return Verdict::TooLarge;
    // Text is told as such, whatever its size: a short page is a page, not a short image.
    if (bytes.size() < smallest(rule.format))
        return rule.format != Format::Program && looksLikeAnswer(bytes) ? Verdict::Text : Verdict::TooSmall;
    switch (rule.format) {
    case Format::Image: return looksLikeAnswer(bytes) ? Verdict::Text : Verdict::Accepted;
    case Format::Package:
        // A local file header first, as every archive the DFU tool reads begins.
        return bytes.startsWith("PK\x03\x04") ? Verdict::Accepted
                                              : (looksLikeAnswer(bytes) ? Verdict::Text : Verdict::WrongFormat);
    case Format::Program:
        if (startsAsProgram(bytes))
            return Verdict::Accepted;
        return looksLikeAnswer(bytes) ? Verdict::Text : Verdict::WrongFormat;
    }
    return Verdict::WrongFormat;
}

Verdict read(const QString& path, const Rule& rule, QByteArray* contents)
{
    if (contents)
        contents->clear();
    // Non-blocking: a FIFO of that name opens at once (and is refused below) instead of waiting for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? Verdict::Missing : Verdict::Unreadable;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer {fd};

    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        return Verdict::Unreadable;
    if (!S_ISREG(info.st_mode))
        return Verdict::NotRegular;
    if (info.st_size == 0)
        return Verdict::Empty;
    if (info.st_size > rule.maxBytes)
        return Verdict::TooLarge;

    // One byte more than the size seen: a file that grows meanwhile is noticed, and never more than the limit.
    QByteArray bytes(int(info.st_size) + 1, Qt::Uninitialized);
    qint64 got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Verdict::Unreadable;
        if (n == 0)
            break;
        got += n;
    }
    if (got != info.st_size)
        return Verdict::Unreadable;
    bytes.truncate(int(got));

    const Verdict verdict = checkContents(bytes, rule);
    if (verdict == Verdict::Accepted && contents)
        *contents = bytes;
    return verdict;
}

Verdict save(const QString& target, const QByteArray& bytes, QString* error, QFileDevice::FileError* fileError)
{
    const Rule rule = ruleFor(target);
    const Verdict verdict = checkContents(bytes, rule);
    if (verdict != Verdict::Accepted)
        return verdict;
    QSaveFile file(target);
    QString why;
    QFileDevice::FileError code = QFileDevice::NoError;
    const bool written = QDir().mkpath(QFileInfo(target).absolutePath()) && file.open(QIODevice::WriteOnly)
        && WholeFile::write(file, bytes, &why)
        && (rule.format != Format::Program
            || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    if (!written)
        code = file.error();
    if (!written || !WholeFile::commit(file, &why, &code)) {
        if (error)
            *error = why.isEmpty() ? file.errorString() : why;
        if (fileError)
            // A folder that could not be made leaves the file without an error of its own.
            *fileError = code == QFileDevice::NoError ? QFileDevice::OpenError : code;
        return Verdict::WriteFailed;
    }
    return Verdict::Accepted;
}

QString describe(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Accepted: return QStringLiteral("accepted");
    case Verdict::Missing: return QStringLiteral("missing");
    case Verdict::NotRegular: return QStringLiteral("not a regular file");
    case Verdict::Unreadable: return QStringLiteral("cannot be read");
    case Verdict::Empty: return QStringLiteral("empty");
    case Verdict::TooLarge: return QStringLiteral("too large");
    case Verdict::TooSmall: return QStringLiteral("smaller than any firmware of its kind");
    case Verdict::Text: return QStringLiteral("text, not firmware");
    case Verdict::WrongFormat: return QStringLiteral("not of its kind's format");
    case Verdict::WriteFailed: return QStringLiteral("cannot be written");
    }
    return QString();
}

} // namespace FirmwareFile
