#pragma once

#include "common/WholeFile.h"

#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QString>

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
