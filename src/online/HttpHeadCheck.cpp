/*
 * Checks an answer's head as curl passes it on, one line per take() call: take() strips the line
 * end, counts the bytes and sends the line to statusLine(), fieldLine() or endOfHead(). A status
 * line is expected first and again after every interim answer's blank line. The final answer's
 * blank line sets m_complete, after which lines only count against the trailer bound. refuse()
 * keeps the first reason, and from then on take() returns false.
 */
#include "online/HttpHeadCheck.h"

#include <cstring>

namespace {

bool isFraming(const QByteArray& name)
{
    return name.compare("Content-Length", Qt::CaseInsensitive) == 0
        || name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0;
}

} // namespace

bool HttpHeadCheck::isToken(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // strchr also finds the string's terminating NUL when c is '\0', so a NUL is refused
        // explicitly; any other byte outside letters, digits and the listed signs ends the token,
        // e.g. the blank in "Content Length".
        if (!plain && (c == '\0' || !std::strchr("!#$%&'*+-.^_`|~", c)))
            return false;
    }
    return true;
}

bool HttpHeadCheck::refuse(const QString& why)
{
    // Only the first reason is kept; returning false lets callers end with return refuse(...) or
    // put it after ||.
    if (m_error.isEmpty())
        m_error = why;
    return false;
}

bool HttpHeadCheck::take(const char* data, int size)
{
    if (isRefused())
        return false;
    QByteArray line(data, size);
    // A line end is CR LF or a lone LF, and a piece without LF is kept whole; a CR left after this
    // is bare, so "A: b\r\r\n" becomes "A: b\r" and is refused below.
    if (line.endsWith('\n'))
        line.chop(line.endsWith("\r\n") ? 2 : 1);
    // After the head, curl hands on the chunked body's trailer (whose lines it checks itself): bounded here too.
    if (m_complete) {
        m_trailerBytes += size;
        return m_trailerBytes <= kMaxTrailerBytes
            || refuse(QStringLiteral("the answer's chunked trailer is larger than %1 bytes").arg(kMaxTrailerBytes));
    }
    // Counted with line ends across every answer in the head, interim ones included, and never
    // reset.
    m_bytes += size;
    if (m_bytes > kMaxHeadBytes)
        return refuse(QStringLiteral("the answer's head is larger than %1 bytes").arg(kMaxHeadBytes));
    if (line.contains('\0') || line.contains('\r'))
        return refuse(QStringLiteral("a line of the answer's head holds a NUL or a bare CR"));
    if (m_expectStatus)
        return statusLine(line);
    return line.isEmpty() ? endOfHead() : fieldLine(line);
}

bool HttpHeadCheck::statusLine(const QByteArray& line)
{
    // "HTTP/1.x 200 OK": a version of 1.x, three digits, and a reason phrase that may be empty.
    bool shaped = line.size() >= 12 && line.startsWith("HTTP/1.") && line.at(7) >= '0' && line.at(7) <= '9'
        && line.at(8) == ' ' && (line.size() == 12 || line.at(12) == ' ');
    for (int i = 9; shaped && i < 12; ++i)
        shaped = line.at(i) >= '0' && line.at(i) <= '9';
    // A leading 0 is refused, so every status kept lies between 100 and 999.
    if (!shaped || line.at(9) == '0')
        return refuse(QStringLiteral("the answer has no HTTP/1.x status line"));
    m_status = line.mid(9, 3).toInt();
    if (m_status == 101)
        return refuse(QStringLiteral("the server switches protocols, which no request asked for"));
    // The reason starts after the blank at index 12; mid(13) of a 12-byte line such as "HTTP/1.1
    // 204" is empty.
    m_reason = line.mid(13);
    m_interim = m_status < 200;
    // An interim answer's fields are dropped here, so headers() ends up with the final answer's
    // fields only.
    m_headers.clear();
    m_expectStatus = false;
    return true;
}

bool HttpHeadCheck::fieldLine(const QByteArray& line)
{
    if (line.at(0) == ' ' || line.at(0) == '\t') {
        // A folded line continues the field before it; the framing is read from one line each, since every reader
        // in between may read a folded one otherwise.
        if (m_headers.isEmpty())
            return refuse(QStringLiteral("the answer's head begins with a folded line"));
        // The folded field is the last one read: "Content-Length: 5" followed by " 6" is refused
        // here.
        if (isFraming(m_headers.last().first))
            return refuse(QStringLiteral("the answer's %1 field is folded").arg(QString::fromLatin1(m_headers.last().first)));
        QByteArray& value = m_headers.last().second;
        const QByteArray more = line.trimmed();
        if (!more.isEmpty())
            value += (value.isEmpty() ? QByteArray() : QByteArray(" ")) + more;
        return true;
    }
    const int colon = line.indexOf(':');
    if (colon <= 0)
        return refuse(QStringLiteral("a header line of the answer has no field name before a colon"));
    if (!isToken(line.left(colon)))
        return refuse(QStringLiteral("a header field name of the answer is no token"));
    if (m_headers.size() >= kMaxHeaderFields)
        return refuse(QStringLiteral("the answer has more than %1 header fields").arg(kMaxHeaderFields));
    m_headers.append(qMakePair(line.left(colon), line.mid(colon + 1).trimmed()));
    return true;
}

bool HttpHeadCheck::endOfHead()
{
    // Set first so that, after an interim answer, the next line is read as a status line; after
    // the final answer take() sends every line to the trailer branch instead.
    m_expectStatus = true;
    // "100 Continue" and its kind: the real answer follows, within the same bound of the head.
    if (m_interim)
        return true;
    QList<QByteArray> lengths;
    QList<QByteArray> codings;
    for (const auto& field : qAsConst(m_headers)) {
        if (field.first.compare("Content-Length", Qt::CaseInsensitive) == 0)
            lengths << field.second;
        else if (field.first.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
            codings << field.second;
    }
    if (!codings.isEmpty() && !lengths.isEmpty())
        return refuse(QStringLiteral("the answer has both a Content-Length and a Transfer-Encoding"));
    // Several Transfer-Encoding fields are joined, so "chunked" twice reads "chunked,chunked" and
    // is refused; case is ignored, so "Chunked" passes.
    const QByteArray coding = codings.join(',');
    if (!codings.isEmpty() && coding.trimmed().toLower() != "chunked")
        return refuse(QStringLiteral("the answer's transfer coding \"%1\" is not chunked alone")
                          .arg(QString::fromLatin1(coding.left(64))));
    if (lengths.size() > 1)
        return refuse(QStringLiteral("the answer has %1 Content-Length fields").arg(lengths.size()));
    if (lengths.size() == 1) {
        const QByteArray& text = lengths.first();
        // 1 to kMaxLengthDigits digits with no sign or blank: 18 nines still fit a qint64, so
        // toLongLong cannot overflow.
        bool digits = !text.isEmpty() && text.size() <= kMaxLengthDigits;
        for (const char c : text)
            digits = digits && c >= '0' && c <= '9';
        if (!digits)
            return refuse(QStringLiteral("the answer's Content-Length \"%1\" is no length")
                              .arg(QString::fromLatin1(text.left(64))));
        m_length = text.toLongLong();
    }
    // Without a length m_length stays -1; from here on take() treats lines as trailer.
    m_complete = true;
    return true;
}
