/*
 * Builds compressed payloads of zeros for tests. zeros deflates a run of zero bytes with zlib, in
 * the gzip or the zlib wrapper, and keeps each result by coding and size. png wraps such a zlib
 * stream as the only IDAT chunk of a PNG, and writes the header, chunk lengths and CRCs itself.
 */
#include "CompressionBomb.h"

#include <QHash>
#include <QPair>

#include <zlib.h>

namespace CompressionBomb {

QByteArray zeros(Coding coding, qint64 inflated)
{
    // Kept for the whole process. A failed deflateInit2 returns before insertion, so an empty
    // result is never stored.
    static QHash<QPair<int, qint64>, QByteArray> made;
    const QPair<int, qint64> key(int(coding), inflated);
    if (made.contains(key))
        return made.value(key);
    z_stream stream = {};
    // 15 bits of window; 16 more ask for the gzip wrapper.
    const int windowBits = coding == Coding::Gzip ? 15 + 16 : 15;
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    static const QByteArray block(1024 * 1024, '\0');
    QByteArray out;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    qint64 left = inflated;
    int flush = Z_NO_FLUSH;
    // Feeds the same 1 MiB zero block again and again, the last piece with Z_FINISH. For example,
    // 2.5 MiB goes in as 1, 1 and 0.5 MiB. For inflated = 0, the single empty piece finishes at
    // once.
    do {
        const qint64 now = qMin<qint64>(left, block.size());
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.constData()));
        stream.avail_in = uInt(now);
        left -= now;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // Drains output through the 64 KiB buffer until a call leaves room in it, that is, until
        // deflate has nothing more for this input.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, flush);
            out.append(buffer.constData(), buffer.size() - int(stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    made.insert(key, out);
    return out;
}

namespace {

void appendBigEndian(QByteArray& out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xff));
}

void appendChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    appendBigEndian(out, quint32(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    out += typed;
    // The CRC covers type and data but not the length, as PNG chunks require.
    appendBigEndian(out, quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
}

} // namespace

QByteArray png(int width, int height)
{
    QByteArray header;
    appendBigEndian(header, quint32(width));
    appendBigEndian(header, quint32(height));
    // 8 bits per sample, colour type 2 (RGB), deflate, adaptive filtering, no interlace.
    header.append("\x08\x02\x00\x00\x00", 5);
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    appendChunk(out, "IHDR", header);
    // Every row: its filter byte (0, none) and three zero bytes a pixel.
    appendChunk(out, "IDAT", zeros(Coding::Deflate, qint64(height) * (1 + 3 * qint64(width))));
    appendChunk(out, "IEND", QByteArray());
    return out;
}

} // namespace CompressionBomb
