/*
 * Reads one answer in whatever pieces its bytes arrive: feed() hands them to feedHead() or
 * feedBody() by m_state until the answer is done or failed, and reports how many it took.
 * takeLine() gathers lines across calls in m_line, and m_step tells which part comes next: status
 * line, header lines, then chunk size, chunk data, chunk end and trailer, or plain content.
 * endOfHead() picks the framing and moves to Body or straight to Done; finish() settles what the
 * closed connection ends, and fail() records the first reason and stops all reading.
 */
#include "online/HttpResponseParser.h"

#include <cstring>

namespace {

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // strchr matches the terminating NUL when c is '\0', so that byte is excluded explicitly.
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0';
}

bool isBlank(char c)
{
    // Only space and tab, unlike QByteArray::trimmed(), which also removes CR, LF and other white
    // space.
    return c == ' ' || c == '\t';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QByteArray withoutBlanks(const QByteArray& value)
{
    int from = 0;
    int to = value.size();
    while (from < to && isBlank(value.at(from)))
        ++from;
    while (to > from && isBlank(value.at(to - 1)))
        --to;
    return value.mid(from, to - from);
}

} // namespace

HttpResponseParser::HttpResponseParser(bool headRequest) : m_headRequest(headRequest) {}

void HttpResponseParser::fail(const QString& why)
{
    // Once failed or done nothing changes: the first reason is kept, and a finished answer is
    // never turned into a failed one.
    if (m_state == State::Failed || m_state == State::Done)
        return;
    m_state = State::Failed;
    m_error = why;
}

HttpResponseParser::Line HttpResponseParser::takeLine(const char* data, int size, int limit, int* taken)
{
    // The piece up to the first LF; without one the whole piece is taken and the line stays
    // Partial in m_line for the next call.
    const void* end = std::memchr(data, '\n', size_t(size));
    const int length = end ? int(static_cast<const char*>(end) - data) : size;
    *taken = end ? length + 1 : length;
    // One byte more for the CR before the LF.
    if (m_line.size() + length > limit + 1) {
        // Cleared so a too long line leaves nothing behind; every caller fails the answer on
        // TooLong.
        m_line.clear();
        return Line::TooLong;
    }
    m_line.append(data, length);
    if (!end)
        return Line::Partial;
    if (m_line.endsWith('\r'))
        m_line.chop(1);
    // Example with limit 1024: 1024 bytes and CR LF pass (1025 before the chop, 1024 after); 1025
    // bytes and a lone LF pass the first check but not this one.
    if (m_line.size() > limit) {
        m_line.clear();
        return Line::TooLong;
    }
    return Line::Whole;
}

int HttpResponseParser::feed(const char* data, int size, QByteArray* body)
{
    int at = 0;
    // Stops as soon as the answer is done or failed, so feed() returns less than size when bytes
    // follow the answer's end.
    while (at < size && (m_state == State::Head || m_state == State::Body)) {
        const int taken = m_state == State::Head ? feedHead(data + at, size - at) : feedBody(data + at, size - at, body);
        at += taken;
        if (taken == 0 && (m_state == State::Head || m_state == State::Body))
            break; // cannot happen: every step takes a byte or ends the answer
    }
    return at;
}

int HttpResponseParser::feedHead(const char* data, int size)
{
    // Never more than the rest of the head's bound is looked at.
    const int room = kMaxHeadBytes - m_headBytes;
    int taken = 0;
    // At most room + 1 bytes reach takeLine, so a line is never collected past the bound and one
    // byte over is enough to fail. Example: with 65530 counted, room is 6 and 7 bytes at most are
    // looked at; 7 taken make 65537 and fail.
    const Line read = takeLine(data, qMin(size, room + 1), kMaxHeadBytes, &taken);
    // Counted with line ends across interim answers and never reset.
    m_headBytes += taken;
    if (m_headBytes > kMaxHeadBytes || read == Line::TooLong) {
        fail(QStringLiteral("the answer's head is larger than %1 bytes").arg(kMaxHeadBytes));
        return taken;
    }
    if (read != Line::Whole)
        return taken;
    // Copied and emptied before the line is read, so the next line starts fresh.
    const QByteArray line = m_line;
    m_line.clear();
    // takeLine removed only the CR before the LF, so any CR left is bare.
    if (line.contains('\0') || line.contains('\r')) {
        fail(QStringLiteral("a line of the answer's head holds a NUL or a bare CR"));
        return taken;
    }
    if (m_step == Step::StatusLine)
        statusLine(line);
    else
        headerLine(line);
    return taken;
}

bool HttpResponseParser::statusLine(const QByteArray& line)
{
    // "HTTP/1.x 200 OK": a version of 1.x, three digits, and a reason phrase that may be empty.
    const bool shaped = line.size() >= 12 && line.startsWith("HTTP/1.") && line.at(7) >= '0' && line.at(7) <= '9'
        && line.at(8) == ' ' && (line.size() == 12 || line.at(12) == ' ');
    int status = 0;
    for (int i = 9; shaped && i < 12; ++i) {
        if (line.at(i) < '0' || line.at(i) > '9') {
            status = -1;
            break;
        }
        status = status * 10 + (line.at(i) - '0');
    }
    // Below 100 covers a non-digit (-1), a line of the wrong shape (status 0) and a leading 0 such
    // as "099".
    if (!shaped || status < 100) {
        fail(QStringLiteral("the answer has no HTTP/1.x status line"));
        return false;
    }
    if (status == 101) {
        fail(QStringLiteral("the server switches protocols, which no request asked for"));
        return false;
    }
    m_status = status;
    m_reason = line.mid(13);
    m_interim = status < 200;
    // Drops an interim answer's fields so headers() holds the final answer's only.
    m_headers.clear();
    m_step = Step::HeaderLine;
    return true;
}

bool HttpResponseParser::headerLine(const QByteArray& line)
{
    if (line.isEmpty())
        return endOfHead();
    // line.at(0) exists since the empty line returned above. A folded value joins with one blank:
    // "X: a" then " b" gives "a b".
    if (isBlank(line.at(0))) {
        // A folded line continues the field before it.
        if (m_headers.isEmpty()) {
            fail(QStringLiteral("the answer's head begins with a folded line"));
            return false;
        }
        QByteArray& value = m_headers.last().second;
        const QByteArray more = withoutBlanks(line);
        if (!more.isEmpty())
            value += (value.isEmpty() ? QByteArray() : QByteArray(" ")) + more;
        return true;
    }
    const int colon = line.indexOf(':');
    // -1 is no colon at all, 0 an empty name.
    if (colon <= 0) {
        fail(QStringLiteral("a header line of the answer has no field name"));
        return false;
    }
    for (int i = 0; i < colon; ++i) {
        if (!isTokenChar(line.at(i))) {
            fail(QStringLiteral("a header field name of the answer is no token"));
            return false;
        }
    }
    // Checked before the append: the field one past kMaxHeaderFields fails the answer.
    if (m_headers.size() >= kMaxHeaderFields) {
        fail(QStringLiteral("the answer has more than %1 header fields").arg(kMaxHeaderFields));
        return false;
    }
    m_headers.append(qMakePair(line.left(colon), withoutBlanks(line.mid(colon + 1))));
    return true;
}

bool HttpResponseParser::endOfHead()
{
    if (m_interim) {
        // "100 Continue" and its kind: the real answer follows, within the same bound of the head.
        m_step = Step::StatusLine;
        m_headers.clear();
        return true;
    }
    // Set before the framing checks, so isHeadComplete() is true even when they fail the answer
    // below.
    m_headComplete = true;
    QList<QByteArray> lengths;
    QByteArray codings;
    // hasCoding also counts a Transfer-Encoding with an empty value, which then fails the chunked
    // test below.
    bool hasCoding = false;
    for (const auto& field : qAsConst(m_headers)) {
        if (field.first.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            lengths.append(field.second);
        } else if (field.first.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            codings += (hasCoding ? QByteArray(",") : QByteArray()) + field.second;
            hasCoding = true;
        }
    }
    // These answers have no body whatever their framing fields say, and those fields are not
    // checked then.
    if (m_headRequest || m_status == 204 || m_status == 304) {
        m_framing = Framing::None;
        m_state = State::Done;
        return true;
    }
    if (hasCoding) {
        if (!lengths.isEmpty()) {
            fail(QStringLiteral("the answer has both a Content-Length and a Transfer-Encoding"));
            return false;
        }
        // Compared without case: "Chunked" passes, while "gzip, chunked" or "chunked" twice
        // ("chunked,chunked") fail.
        if (withoutBlanks(codings).toLower() != "chunked") {
            fail(QStringLiteral("the answer's transfer coding \"%1\" is not chunked alone")
                     .arg(QString::fromLatin1(codings.left(64))));
            return false;
        }
        m_framing = Framing::Chunked;
        m_step = Step::ChunkSize;
        m_state = State::Body;
        return true;
    }
    // Two lengths fail even when they are equal.
    if (lengths.size() > 1) {
        fail(QStringLiteral("the answer has %1 Content-Length fields").arg(lengths.size()));
        return false;
    }
    if (lengths.size() == 1) {
        const QByteArray& text = lengths.first();
        // 1 to kMaxLengthDigits digits with no sign or blank: at most 18 nines, which fit a
        // qint64, so toLongLong cannot overflow.
        bool digits = !text.isEmpty() && text.size() <= kMaxLengthDigits;
        for (const char c : text)
            digits = digits && c >= '0' && c <= '9';
        if (!digits) {
            fail(QStringLiteral("the answer's Content-Length \"%1\" is no length")
                     .arg(QString::fromLatin1(text.left(64))));
            return false;
        }
        m_length = text.toLongLong();
        m_remaining = m_length;
        m_framing = Framing::Length;
        m_step = Step::Content;
        // A length of 0 ends the answer here; feedBody never sees it.
        m_state = m_length == 0 ? State::Done : State::Body;
        return true;
    }
    // Neither framing: the body runs until finish() is called.
    m_framing = Framing::Close;
    m_step = Step::Content;
    m_state = State::Body;
    return true;
}

int HttpResponseParser::feedBody(const char* data, int size, QByteArray* body)
{
    switch (m_step) {
    case Step::Content:
    case Step::ChunkData: {
        // Close takes every byte; otherwise no more than the length or chunk has left. Example:
        // with 10 left of 25 given, 10 are taken; with Length the answer is done and feed()
        // returns 10.
        const int taken = m_framing == Framing::Close ? size : int(qMin<qint64>(m_remaining, size));
        body->append(data, taken);
        m_bodyReceived += taken;
        if (m_framing == Framing::Close)
            return taken;
        m_remaining -= taken;
        // A chunk's data is followed by its own line end, read in ChunkDataEnd.
        if (m_remaining == 0) {
            if (m_framing == Framing::Length)
                m_state = State::Done;
            else
                m_step = Step::ChunkDataEnd;
        }
        return taken;
    }
    case Step::ChunkSize: {
        int taken = 0;
        const Line read = takeLine(data, size, kMaxChunkLine, &taken);
        // A too long line fails the answer, and taken is returned as for a partial one.
        if (read == Line::TooLong)
            fail(QStringLiteral("a chunk size line of the answer is longer than %1 bytes").arg(kMaxChunkLine));
        if (read != Line::Whole)
            return taken;
        const QByteArray line = m_line;
        m_line.clear();
        chunkSizeLine(line);
        return taken;
    }
    case Step::ChunkDataEnd: {
        int taken = 0;
        // Limit 0: only CR LF or a lone LF may follow a chunk's data; "x\r\n" is more than the
        // size said and fails.
        const Line read = takeLine(data, size, 0, &taken);
        if (read == Line::TooLong)
            fail(QStringLiteral("a chunk of the answer is longer than its size says"));
        if (read != Line::Whole)
            return taken;
        m_line.clear();
        m_step = Step::ChunkSize;
        return taken;
    }
    case Step::Trailer: {
        int taken = 0;
        // Bounded like the head: at most room + 1 bytes looked at, counted with their line ends.
        const int room = kMaxTrailerBytes - m_trailerBytes;
        const Line read = takeLine(data, qMin(size, room + 1), kMaxTrailerBytes, &taken);
        m_trailerBytes += taken;
        if (m_trailerBytes > kMaxTrailerBytes || read == Line::TooLong) {
            fail(QStringLiteral("the answer's trailer is larger than %1 bytes").arg(kMaxTrailerBytes));
            return taken;
        }
        if (read == Line::Whole) {
            // Trailer fields are read past, not used; the empty line ends the answer.
            if (m_line.isEmpty())
                m_state = State::Done;
            m_line.clear();
        }
        return taken;
    }
    case Step::StatusLine:
    case Step::HeaderLine: break;
    }
    // Reached only with a head step while the body is read, which endOfHead's moves never leave;
    // returning size lets feed() end.
    fail(QStringLiteral("the answer's body is out of step"));
    return size;
}

bool HttpResponseParser::chunkSizeLine(const QByteArray& line)
{
    // 1*HEXDIG, then optional blanks and extensions after ";", which are read past.
    int end = line.indexOf(';');
    if (end < 0)
        end = line.size();
    // Extensions after ';' and blanks before it are cut off: "1a ;name=x" reads "1a", 26 bytes.
    while (end > 0 && isBlank(line.at(end - 1)))
        --end;
    const QByteArray digits = line.left(end);
    // The NUL and CR tests cover the whole line, extensions included.
    bool shaped = !digits.isEmpty() && digits.size() <= kMaxChunkSizeDigits && !line.contains('\0')
        && !line.contains('\r');
    qint64 size = 0;
    // Read only a line of the shape (at most 15 digits fit in the size): a longer one is refused unread.
    for (int i = 0; shaped && i < digits.size(); ++i) {
        const int value = hexValue(digits.at(i));
        shaped = value >= 0;
        // qMax keeps a non-hex byte from adding -1 before the loop stops; 15 hex digits stay below
        // 2^60, within qint64.
        size = size * 16 + qMax(value, 0);
    }
    if (!shaped) {
        // Percent-encoded except for blanks, so odd bytes show readably in the log.
        fail(QStringLiteral("the chunk size \"%1\" of the answer is no number of at most %2 hex digits")
                 .arg(QString::fromLatin1(digits.left(64).toPercentEncoding(" ")), QString::number(kMaxChunkSizeDigits)));
        return false;
    }
    // Size 0 is the last chunk; its trailer follows.
    if (size == 0) {
        m_step = Step::Trailer;
        return true;
    }
    m_remaining = size;
    m_step = Step::ChunkData;
    return true;
}

void HttpResponseParser::finish()
{
    // Only an answer framed by the connection's end is done at close; done or failed answers are
    // left as they are.
    if (m_state == State::Body && m_framing == Framing::Close) {
        m_state = State::Done;
        return;
    }
    if (m_state == State::Head)
        fail(QStringLiteral("the connection closed before the answer's head was whole"));
    else if (m_state == State::Body)
        fail(QStringLiteral("the connection closed before the whole body arrived (%1 bytes)").arg(m_bodyReceived));
}
