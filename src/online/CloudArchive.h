#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

class QIODevice;

// The archives of the cloud backup: a folder's files packed with their paths relative to the folder, and
// their unpacking over a folder. The unpacking trusts nothing in the archive: every entry is checked before
// a byte is written (a UTF-8 name of bare path parts without NUL or other control characters, no absolute
// path, no "..", no link or special file, not encrypted, at most maxEntries entries and maxBytes bytes, also
// as really inflated, and no folder of the target holding more than maxPerFolder entries afterwards), the
// whole archive is extracted into a fresh temporary folder beside the target (a write that fails, a full disk
// included, refuses it), and only a complete extraction is moved over the target, file by file, each in one
// rename (never through a link that leads out of it; no file is ever half written, and no second copy needs
// room). A refused archive changes nothing in the target.
//
// Threads: any; nothing is shared between calls.
namespace CloudArchive {

struct Limits
{
    int maxEntries = 4096;
    qint64 maxBytes = 64 * 1024 * 1024;
    // The most entries any folder of the target may hold once the archive is unpacked over it (what it holds
    // and what the archive adds, together); 0 for no such limit. A folder that held more before may keep them,
    // but gets nothing new.
    int maxPerFolder = 0;
    // When set, only the files of the target's own folder whose names end with it count toward maxPerFolder
    // (a device's profiles, and not their pictures).
    QString countedSuffix;
    // When set, every file the archive puts into the target's own folder under a name ending with
    // countedSuffix is handed to it once extracted, before anything of the target is replaced: false (with
    // the reason) refuses the whole archive (a damaged profile never takes the place of one that works).
    std::function<bool(const QString& extracted, QString* reason)> acceptCounted;
};

// Packs the files below folder (its sub-folders included, links left out) into a new archive with a name
// of its own beside the folder, named after it. The archive's path, or empty when the folder is missing
// or the packing failed, a disk too full for the archive included (it is read back whole before it counts;
// nothing is left behind then).
QString pack(const QString& folder);

// Unpacks archive over folder (created when missing): files of the archive replace files of the same
// name, other files stay. False, with the reason in *why, when the archive is refused or a write failed.
bool unpack(const QByteArray& archive, const QString& folder, const Limits& limits = Limits(),
            QString* why = nullptr);

// A restore that replaces the folder whole, in two steps. extractFor: every entry of archive into extraction (a
// new folder beside folder), checked as unpack() checks it against folder (the limits, the files accepted, no file
// through a link out of folder or onto a folder of it); false, with the reason in *why, when the archive is
// refused or a write failed, and extraction is gone then. folder is not touched.
bool extractFor(const QByteArray& archive, const QString& folder, const QString& extraction, const Limits& limits,
                QString* why);
// stage: a new folder staged beside folder (it must not be there yet) holding what folder would hold once the
// extracted files are unpacked over it: the folder's own files as second names of the same files (no second copy
// needs room) and its links as links, the extracted files moved in. folder is not touched; false, with the reason
// in *why, when a write failed, and staged is gone then.
bool stage(const QString& extraction, const QString& folder, const QString& staged, QString* why);

// The checks and the extraction alone: every entry of the archive into emptyFolder, a fresh folder that
// the caller removes afterwards (a refused archive may have left part of its files there). The entries of
// target, the folder the extraction is to be copied over, count toward limits.maxPerFolder.
bool extract(QIODevice* archive, const QString& emptyFolder, const QString& target, const Limits& limits, QString* why);

} // namespace CloudArchive
