#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

// The rules an answer's head must keep, checked line by line as curl hands the lines on (curl would take the last of
// two lengths, a length of any digits, a blank in a field name, an HTTP/2 status line on HTTP/1.1, a folded
// Transfer-Encoding, heads of 300 KB): an HTTP/1.x status line; at most kMaxHeadBytes and kMaxHeaderFields fields,
// interim 1xx answers included; field names that are tokens; no NUL or bare CR; exactly one all-digit Content-Length
// or the chunked coding alone, neither folded. After the head, a chunked body's trailer of kMaxTrailerBytes at most.
// The first line that breaks a rule refuses the answer, with its reason.
//
// Threads: any; one answer per object.
class HttpHeadCheck
{
public:
    static constexpr int kMaxHeadBytes = 64 * 1024;
    static constexpr int kMaxHeaderFields = 128;
    static constexpr int kMaxTrailerBytes = 16 * 1024;
    static constexpr int kMaxLengthDigits = 18;

    // A field name (or a request method): "!#$%&'*+-.^_`|~", letters and digits.
    static bool isToken(const QByteArray& text);

    // One line with its line end; false once the answer is refused.
    bool take(const char* data, int size);

    bool isRefused() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }
    // The final answer's head came whole (and was not refused).
    bool isComplete() const { return m_complete; }
    int status() const { return m_status; }
    QByteArray reason() const { return m_reason; }
    // The final answer's header fields, in order, values without the blanks around them.
    const QList<QPair<QByteArray, QByteArray>>& headers() const { return m_headers; }
    // The announced length of the body; -1 when none.
    qint64 contentLength() const { return m_length; }

private:
    bool refuse(const QString& why);
    bool statusLine(const QByteArray& line);
    bool fieldLine(const QByteArray& line);
    bool endOfHead();

    QString m_error;
    int m_bytes = 0;
    bool m_complete = false;
    bool m_expectStatus = true;
    bool m_interim = false;
    int m_status = 0;
    QByteArray m_reason;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    qint64 m_length = -1;
    int m_trailerBytes = 0;
};
