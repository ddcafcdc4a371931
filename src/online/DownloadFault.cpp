/*
 * Sorts download failures into Kind from a ReplyGuard failure, a file's write error or the first
 * bytes of a file, and turns a Kind into its protocol word or its translated reason. word() and
 * fromWord() search the same kWords table in opposite directions; Unknown has no entry, so it has
 * no word and any word not in the table comes back as Unknown.
 */
#include "online/DownloadFault.h"

#include <QCoreApplication>

namespace DownloadFault {
namespace {

// A free function under the context "DownloadFault", since the namespace has no QObject's tr().
QString tr(const char* text)
{
    return QCoreApplication::translate("DownloadFault", text);
}

struct Word {
    Kind kind;
    const char* word;
};

// One entry for each kind but Unknown; look-ups go in order and stop at the first match, so each
// word and kind must appear once.
constexpr Word kWords[] = {
    {Kind::NoAddress, "no-address"},    {Kind::Unreachable, "unreachable"}, {Kind::ServerError, "server-error"}, {Kind::TooSlow, "too-slow"},
    {Kind::Damaged, "damaged"},         {Kind::OtherSystem, "other-system"}, {Kind::DiskFull, "disk-full"},
    {Kind::NotWritable, "not-writable"}, {Kind::NoLength, "no-length"},      {Kind::Certificate, "certificate"},
};

} // namespace

Kind ofWrite(QFileDevice::FileError error)
{
    // A write the disk has no room for is a resource error (ENOSPC); anything else is the folder's or the file's.
    return error == QFileDevice::ResourceError ? Kind::DiskFull : Kind::NotWritable;
}

Kind ofTransfer(ReplyGuard::Failure failure, int httpStatus, QFileDevice::FileError writeError)
{
    // For a Transport failure, a status of 404 gives ServerError and 0 (no answer) gives
    // Unreachable.
    switch (failure) {
    case ReplyGuard::Failure::None: return Kind::Unknown;
    // The network library reports an error status (404, 500) as an error of the transfer too: the server
    // answered, with an error.
    case ReplyGuard::Failure::Transport: return httpStatus >= 300 ? Kind::ServerError : Kind::Unreachable;
    case ReplyGuard::Failure::Certificate: return Kind::Certificate;
    case ReplyGuard::Failure::HttpStatus: return Kind::ServerError;
    case ReplyGuard::Failure::Deadline:
    case ReplyGuard::Failure::TooSlow: return Kind::TooSlow;
    case ReplyGuard::Failure::TooLarge:
    case ReplyGuard::Failure::Encoded:
    case ReplyGuard::Failure::NotWhole: return Kind::Damaged;
    // The default UnspecifiedError gives NotWritable; only ResourceError gives DiskFull.
    case ReplyGuard::Failure::WriteFailed: return ofWrite(writeError);
    }
    // Reached only for a value outside the enumerators.
    return Kind::Unknown;
}

Kind ofUnusable(bool text, const QByteArray& head)
{
    // Text decides before the bytes are looked at.
    if (text)
        return Kind::ServerError;
    // "MZ" are the first two bytes of a Windows executable.
    return head.startsWith("MZ") ? Kind::OtherSystem : Kind::Damaged;
}

QByteArray word(Kind kind)
{
    for (const Word& entry : kWords) {
        if (entry.kind == kind)
            return entry.word;
    }
    return QByteArray();
}

Kind fromWord(const QString& text)
{
    for (const Word& entry : kWords) {
        // An exact, case-sensitive match; "Disk-Full" is Unknown.
        if (text == QLatin1String(entry.word))
            return entry.kind;
    }
    return Kind::Unknown;
}

QString reason(Kind kind)
{
    switch (kind) {
    case Kind::Unknown: return QString();
    case Kind::NoAddress: return tr("the server named no file to download");
    case Kind::Unreachable: return tr("the server could not be reached or the connection was lost");
    case Kind::Certificate: return tr("the server's certificate was refused");
    case Kind::ServerError: return tr("the server sent an error in place of the file");
    case Kind::TooSlow: return tr("the server sent it too slowly");
    case Kind::Damaged: return tr("the file arrived incomplete or damaged");
    case Kind::NoLength: return tr("the server did not say how large the file is");
    case Kind::OtherSystem: return tr("the file is made for another system");
    case Kind::DiskFull: return tr("the disk is full");
    case Kind::NotWritable: return tr("the folder it is saved to cannot be written");
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

} // namespace DownloadFault
