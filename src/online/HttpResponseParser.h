#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

// Reads one HTTP/1.x answer as its bytes arrive and trusts nothing in them. The head (the status line and the
// header lines, interim 1xx answers included) holds at most kMaxHeadBytes and kMaxHeaderFields fields; every
// header name is a token and no line carries a NUL or a bare CR. The body is framed by exactly one
// Content-Length, or by the chunked transfer coding alone (each chunk size 1 to kMaxChunkSizeDigits hex digits,
// chunk lines and trailers bounded), or runs to the end of the connection; anything else (two lengths, a length
// beside a transfer coding, another transfer coding, a chunk size that is no number) fails the answer with its
// reason. What the body holds is handed on undecoded: a Content-Encoding is the reader's business.
//
// Threads: any; one answer per object.
class HttpResponseParser
{
public:
    static constexpr int kMaxHeadBytes = 64 * 1024;
    static constexpr int kMaxHeaderFields = 128;
    static constexpr int kMaxChunkLine = 1024;
    static constexpr int kMaxTrailerBytes = 16 * 1024;
    static constexpr int kMaxChunkSizeDigits = 15;
    static constexpr int kMaxLengthDigits = 18;

    enum class State { Head, Body, Done, Failed };
    enum class Framing { None, Length, Chunked, Close };

    // headRequest: the answer to a HEAD request, which has no body whatever its head says.
    explicit HttpResponseParser(bool headRequest = false);

    // Takes the next bytes of the answer and appends what belongs to the body to *body. Returns how many bytes
    // were taken: all of them while the answer goes on; once it is done (or failed) the rest belongs to no answer.
    int feed(const char* data, int size, QByteArray* body);
    int feed(const QByteArray& bytes, QByteArray* body) { return feed(bytes.constData(), bytes.size(), body); }
    // The connection ended: an answer that runs to the end of the connection is done, any other fails.
    void finish();

    State state() const { return m_state; }
    bool isHeadComplete() const { return m_headComplete; }
    // Why the answer failed, for the log.
    QString error() const { return m_error; }

    int status() const { return m_status; }
    QByteArray reason() const { return m_reason; }
    // The final answer's header fields, in order, values without the blanks around them.
    const QList<QPair<QByteArray, QByteArray>>& headers() const { return m_headers; }
    Framing framing() const { return m_framing; }
    // The announced length of the body; -1 unless it is framed by one.
    qint64 contentLength() const { return m_framing == Framing::Length ? m_length : -1; }
    qint64 bodyReceived() const { return m_bodyReceived; }

private:
    enum class Step { StatusLine, HeaderLine, ChunkSize, ChunkData, ChunkDataEnd, Trailer, Content };

    enum class Line { Partial, Whole, TooLong };
    // Collects one line up to its LF, at most limit bytes without its line end; Whole when it is (in m_line,
    // without the CR LF). *taken tells how many bytes it took.
    Line takeLine(const char* data, int size, int limit, int* taken);
    int feedHead(const char* data, int size);
    int feedBody(const char* data, int size, QByteArray* body);
    bool statusLine(const QByteArray& line);
    bool headerLine(const QByteArray& line);
    bool endOfHead();
    bool chunkSizeLine(const QByteArray& line);
    void fail(const QString& why);

    bool m_headRequest = false;
    State m_state = State::Head;
    Step m_step = Step::StatusLine;
    Framing m_framing = Framing::None;
    QString m_error;
    QByteArray m_line;
    int m_headBytes = 0;
    int m_trailerBytes = 0;
    bool m_headComplete = false;
    bool m_interim = false;
    int m_status = 0;
    QByteArray m_reason;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    qint64 m_length = -1;
    qint64 m_remaining = 0;
    qint64 m_bodyReceived = 0;
};
