#pragma once

#include <QByteArray>
#include <QtGlobal>

// Bodies that a server sends compressed: zeros that inflate to far more than what comes over the wire (about a
// thousand times more), as a hostile server answers a client that asks for compression or takes it unasked; and
// a picture file made of them.
namespace CompressionBomb {

enum class Coding { Gzip, Deflate }; // "Content-Encoding: gzip", "Content-Encoding: deflate" (a zlib stream)

// inflated bytes of zeros, compressed as coding says; made once per coding and size, then kept.
QByteArray zeros(Coding coding, qint64 inflated);

// A whole, valid PNG file of a black RGB picture width x height pixels large: its rows are such zeros, so a
// file of a few hundred KiB decodes to gigabytes.
QByteArray png(int width, int height);

} // namespace CompressionBomb
