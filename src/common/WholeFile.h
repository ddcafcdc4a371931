#pragma once

#include <QSaveFile>
#include <QString>

// Puts a file written through QSaveFile in place only when every byte of it reached the disk. QSaveFile's
// commit() looks only at the errors of earlier writes, but the bytes its buffer still holds are written while it
// closes: a disk that fills then leaves a cut or empty file in place of the old one, and commit() says true. So
// the buffer goes out first and the file's error is looked at; on any failure the new file is dropped and the old
// one stays as it was. *why gets the system's reason ("No space left on device").
//
// Threads: any; the file is the caller's.
namespace WholeFile {

inline bool commit(QSaveFile& file, QString* why = nullptr)
{
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        if (why)
            *why = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (why)
            *why = file.errorString();
        return false;
    }
    return true;
}

} // namespace WholeFile
