#pragma once

#include <QByteArray>
#include <QtGlobal>

// Bodies that a server sends compressed: zeros that inflate to far more than what comes over the wire (about a
// thousand times more), as a hostile server answers a client that asks for compression or takes it unasked.
namespace CompressionBomb {

enum class Coding { Gzip, Deflate }; // "Content-Encoding: gzip", "Content-Encoding: deflate" (a zlib stream)

// inflated bytes of zeros, compressed as coding says; made once per coding and size, then kept.
QByteArray zeros(Coding coding, qint64 inflated);

} // namespace CompressionBomb
