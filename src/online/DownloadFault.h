#pragma once

#include "online/ReplyGuard.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Why a download failed, sorted by what the user can do about it (try later, free room on the disk, ask for
// another file): each kind in the words the user reads, and as one word that the firmware-update program
// sends with its "download fail", so the reason reaches the firmware dialog (UpdateProtocol). The details
// (the status, the byte counts, the system's reason) stay in the log.
//
// Threads: any.
namespace DownloadFault {

enum class Kind {
    Unknown,     // not told (an update program of an earlier version), or nothing the user can act on
    NoAddress,   // the server named no file that can be downloaded
    Unreachable, // no connection to the server, or it broke off
    Certificate, // the server's certificate was refused (not trusted, expired, for another name)
    ServerError, // an error status, a redirect, or a page or a message in place of the file
    TooSlow,     // the transfer passed its deadline or came slower than its floor
    Damaged,     // cut short, larger than its kind, compressed, or not of its kind's format
    NoLength,    // sent without its length, where only a file of a stated length is taken (the installer)
    OtherSystem, // a program made for another system
    DiskFull,    // the disk had no room for it
    NotWritable, // its folder or file could not be written
};

// The kind of a failed transfer, with the HTTP status the server answered (0: none); a failed write is told by
// the file's error.
Kind ofTransfer(ReplyGuard::Failure failure, int httpStatus,
                QFileDevice::FileError writeError = QFileDevice::UnspecifiedError);
// The kind of a file that could not be written.
Kind ofWrite(QFileDevice::FileError error);
// The kind of a whole file that is not what it should be, by its first bytes: text (a page or a message) is the
// server's error, a program of another system (a Windows program) is told as such, anything else is damaged.
Kind ofUnusable(bool text, const QByteArray& head);

// The protocol's word of a kind (empty for Unknown), and back (Unknown for a word it does not know).
QByteArray word(Kind kind);
Kind fromWord(const QString& word);

// The reason in the user's words ("the disk is full"); empty for Unknown.
QString reason(Kind kind);

} // namespace DownloadFault
