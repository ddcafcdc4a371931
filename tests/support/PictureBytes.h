#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// The bytes of a PNG file of picture, as a test writes it where the program reads pictures.
inline QByteArray pngBytes(const QImage& picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}
