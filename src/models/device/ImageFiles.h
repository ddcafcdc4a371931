#pragma once

#include "common/WholeFile.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QString>

// Pictures handed in are refused beyond this width or height before they are decoded: a compressed file of a
// few hundred KiB may hold a picture of gigabytes.
constexpr int kMaxPictureSide = 4096;

// Whether a reader's picture may be decoded: its size is known and within kMaxPictureSide either way.
inline bool pictureSizeAllowed(QImageReader& reader)
{
    const QSize size = reader.size();
    return size.isValid() && size.width() <= kMaxPictureSide && size.height() <= kMaxPictureSide;
}

// The picture in a file the user chose; null when it cannot be used, with *why (when given) saying why. Only a
// regular file is opened (a named pipe under a picture's name would hold the caller until something writes to
// it), and only a picture that pictureSizeAllowed is decoded.
inline QImage readPictureFile(const QString& path, QString* why = nullptr)
{
    QString reason;
    QImage picture;
    const QFileInfo file(path);
    if (!file.exists()) {
        reason = QStringLiteral("there is no such file");
    } else if (!file.isFile()) {
        reason = QStringLiteral("it is not a file");
    } else {
        QImageReader reader(path);
        const QSize size = reader.size();
        if (size.isValid() && !pictureSizeAllowed(reader))
            reason = QStringLiteral("it is larger than %1 x %1 pixels").arg(kMaxPictureSide);
        else if (size.isValid())
            picture = reader.read();
        if (picture.isNull() && reason.isEmpty())
            reason = reader.errorString();
    }
    if (why)
        *why = reason;
    return picture;
}

// Writes a picture file whole or not at all: an interrupted or refused write, a full disk included, leaves
// what was there before. format null: from the file's suffix. False when the format is unknown, the image empty
// or the file cannot be written (*why: the system's reason, when there is one).
inline bool saveImageFile(const QImage& image, const QString& path, const char* format = nullptr,
                          QString* why = nullptr)
{
    const QByteArray suffix = QFileInfo(path).suffix().toLatin1();
    const char* chosen = format ? format : suffix.constData();
    if (image.isNull() || !*chosen)
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (why)
            *why = file.errorString();
        return false;
    }
    if (!image.save(&file, chosen)) {
        if (why)
            *why = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("the picture cannot be encoded");
        file.cancelWriting();
        return false;
    }
    return WholeFile::commit(file, why);
}
