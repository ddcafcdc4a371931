#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>

// Writing files so that a full disk is noticed and named.
//
// QSaveFile's commit() looks only at the errors of earlier writes, but the bytes its buffer still holds are
// written while it closes: a disk that fills then leaves a cut or empty file in place of the old one, and commit()
// says true. So the buffer goes out first and the file's error is looked at; on any failure the new file is
// dropped and the old one stays as it was. And a write that the disk takes only in part reports no reason in Qt
// (only one that takes nothing does): what is left is tried once more, and that refusal names the reason ("No
// space left on device").
//
// Threads: any; the file is the caller's.
namespace WholeFile {

// Writes bytes whole; false with *why the system's reason.
inline bool write(QIODevice& device, const QByteArray& bytes, QString* why = nullptr)
{
    const qint64 written = device.write(bytes);
    if (written == bytes.size())
        return true;
    if (written >= 0 && written < bytes.size()) {
        device.write(bytes.constData() + written, bytes.size() - written);
        // A file may have taken the rest into its buffer: out with it.
        if (auto* file = qobject_cast<QFileDevice*>(&device))
            file->flush();
    }
    if (why)
        *why = device.errorString();
    return false;
}

// Writes out what the file's buffer holds; false with *why the system's reason.
inline bool flush(QFileDevice& file, QString* why = nullptr)
{
    if (file.flush() && file.error() == QFileDevice::NoError)
        return true;
    // What a cut write left in the buffer is tried again: the disk's refusal of it carries the reason.
    file.flush();
    if (why)
        *why = file.errorString();
    return false;
}

// Puts the file in its place once every byte reached the disk; false with *why the system's reason and *code
// the file's error as it failed (a full disk: QFileDevice::ResourceError), before the new file was dropped.
inline bool commit(QSaveFile& file, QString* why = nullptr, QFileDevice::FileError* code = nullptr)
{
    if (!flush(file, why)) {
        if (code)
            *code = file.error();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (why)
            *why = file.errorString();
        if (code)
            *code = file.error();
        return false;
    }
    return true;
}

} // namespace WholeFile
