/*
 * Serves scripted HTTP answers on a loopback port for tests. onNewConnection hands each socket to
 * onReadyRead, which buffers bytes per socket in m_buffers, cuts complete requests off the front,
 * records each in m_requests and passes it to answer. answer picks the reply from m_sequences,
 * then m_replies, and routes it to one sending style: plain, delayed, held in m_held until
 * releaseHeld, split, trickled, endless or flooding. The endless and flooding styles refill the
 * socket from its bytesWritten signal, so their output is paced by how fast the peer reads.
 */
#include "LocalHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {
QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    // Any status not listed gets the word Status as its reason, so a scripted 401 goes out as
    // "HTTP/1.1 401 Status".
    default: return "Status";
    }
}
// The status line, the scripted headers and the framing header, up to the blank line.
QByteArray headOf(const LocalHttpServer::Reply& reply, const QByteArray& framing)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
    for (const auto& h : reply.headers)
        head += h.first + ": " + h.second + "\r\n";
    // With framing "Content-Length: 5" and no scripted headers this gives "HTTP/1.1 200
    // OK\r\nContent-Length: 5\r\n\r\n"; an empty framing ends the head right after the scripted
    // headers.
    return framing.isEmpty() ? head + "\r\n" : head + framing + "\r\n\r\n";
}

// Writes more of what block repeats as the peer reads: never much more than a few blocks wait in the socket.
void keepSending(QTcpSocket* socket, const QByteArray& block)
{
    QPointer<QTcpSocket> guard(socket);
    auto topUp = [guard, block] {
        // With a 16 KiB block the loop writes while fewer than 64 KiB wait: at 60 KiB pending one
        // more block goes and 76 KiB wait. A closed or deleted socket stops it.
        while (guard && guard->state() == QAbstractSocket::ConnectedState && guard->bytesToWrite() < 4 * block.size())
            guard->write(block);
    };
    // The socket is the connection's context, so the refilling ends when the socket is destroyed;
    // the direct call starts the stream without waiting for a first write.
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    topUp();
}

} // namespace

// Returns the value of the first header whose name matches; later duplicates are not seen.
QByteArray LocalHttpServer::Request::header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

bool LocalHttpServer::Request::hasHeader(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

LocalHttpServer::LocalHttpServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onNewConnection);
    // Port 0 lets the system choose; port() reads back the chosen one.
    m_server.listen(QHostAddress::LocalHost, 0);
}

LocalHttpServer::~LocalHttpServer() = default;

quint16 LocalHttpServer::port() const { return m_server.serverPort(); }

QString LocalHttpServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

void LocalHttpServer::script(const QByteArray& path, const Reply& reply) { m_replies.insert(path, reply); }

void LocalHttpServer::scriptSequence(const QByteArray& path, const QList<Reply>& replies)
{
    m_sequences.insert(path, replies);
}

LocalHttpServer::Reply LocalHttpServer::jsonReply(const QByteArray& json,
                                                  const QList<QPair<QByteArray, QByteArray>>& headers)
{
    Reply reply;
    reply.headers = headers;
    reply.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    reply.body = json;
    return reply;
}

void LocalHttpServer::scriptJson(const QByteArray& path, const QByteArray& json,
                                 const QList<QPair<QByteArray, QByteArray>>& headers)
{
    script(path, jsonReply(json, headers));
}

bool LocalHttpServer::waitForRequests(int count, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Events are processed in slices of at most 20 ms so the timeout is checked between them; a
    // count already reached returns true at once.
    while (m_requests.size() < count && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return m_requests.size() >= count;
}

void LocalHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Parented to the server, each socket is destroyed with it even if it never disconnects;
        // on disconnect its buffer entry is removed before the socket is deleted.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        // Bytes already waiting when the connection is taken are read now rather than left for a
        // later readyRead.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void LocalHttpServer::onReadyRead(QTcpSocket* socket)
{
    {
        QByteArray& buffer = m_buffers[socket];
        // Read no more than one bounded request can hold.
        const qint64 room = qint64(kMaxHead) + kMaxBody + 1 - buffer.size();
        if (room > 0)
            buffer += socket->read(room);
    }
    // An answer may close the connection, and its buffer goes with it: looked up afresh for every request.
    while (m_buffers.contains(socket)) {
        QByteArray& buffer = m_buffers[socket];
        const int headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            // No blank line yet: once more than kMaxHead bytes sit without one, the head can never
            // fit, so the request is recorded as oversize, answered 413 and the connection closed.
            if (buffer.size() > kMaxHead) {
                Request request;
                request.oversize = true;
                m_requests.append(request);
                emit requestRecorded();
                Reply tooLarge;
                tooLarge.status = 413;
                sendReply(socket, tooLarge);
                socket->disconnectFromHost();
            }
            return;
        }
        Request request;
        // Lines are split on LF and trimmed, so CRLF and bare LF both work; "GET /a?b HTTP/1.1"
        // gives method GET and path /a?b, and a missing word leaves its field empty.
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        qint64 length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            // A line without a colon, or starting with one, is skipped and not recorded.
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append(qMakePair(name, value));
            // The last Content-Length wins; a value that does not parse counts as 0, so the body
            // is taken as empty.
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        if (length < 0 || length > kMaxBody) {
            request.oversize = true;
            m_requests.append(request);
            emit requestRecorded();
            Reply tooLarge;
            tooLarge.status = 413;
            sendReply(socket, tooLarge);
            socket->disconnectFromHost();
            return;
        }
        // With the blank line starting at offset 100 and a length of 10, the request is whole once
        // 114 bytes are buffered.
        if (buffer.size() < headEnd + 4 + length)
            return; // wait for the rest of the body
        request.body = buffer.mid(headEnd + 4, int(length));
        // The request's bytes are cut off the front so a pipelined next request starts at offset 0
        // on the loop's next turn.
        buffer.remove(0, headEnd + 4 + int(length));
        request.parts = splitMultipart(request.header("Content-Type"), request.body);
        m_requests.append(request);
        emit requestRecorded();
        answer(socket, request);
        // A reply that closes the connection may have dropped the socket's buffer already.
        if (!m_buffers.contains(socket))
            return;
    }
}

void LocalHttpServer::answer(QTcpSocket* socket, const Request& request)
{
    QByteArray path = request.path;
    const int query = path.indexOf('?');
    Reply reply;
    const QByteArray bare = query >= 0 ? path.left(query) : path;
    // The full path with its query is tried before the bare path, for sequences and single replies
    // alike; an empty sequence falls through to the single replies.
    QList<Reply>* sequence = m_sequences.contains(path) ? &m_sequences[path]
                             : m_sequences.contains(bare) ? &m_sequences[bare]
                                                          : nullptr;
    // A sequence gives up its front while it has more than one entry, so [A, B] answers A, then B,
    // then B for every later request.
    if (sequence && !sequence->isEmpty())
        reply = sequence->size() > 1 ? sequence->takeFirst() : sequence->first();
    else if (m_replies.contains(path))
        reply = m_replies.value(path);
    else if (query >= 0 && m_replies.contains(path.left(query)))
        reply = m_replies.value(path.left(query));
    else
        reply.status = 404;
    // Only the first matching style applies, in this order: silent, held, endless, flood, trickle,
    // split, delayed, plain; a held reply, say, ignores delayMs.
    if (reply.silent)
        return;
    if (reply.held) {
        m_held.append({QPointer<QTcpSocket>(socket), reply});
        return;
    }
    if (reply.endless) {
        sendEndless(socket, reply);
        return;
    }
    if (reply.flood != Flood::None) {
        sendFlood(socket, reply);
        return;
    }
    if (reply.trickleMs > 0) {
        sendTrickle(socket, reply);
        return;
    }
    if (reply.lastBytesLater > 0) {
        // A 10-byte body with lastBytesLater 3 sends 7 bytes now and 3 after 200 ms; a value over
        // the body size sends the whole body later. Content-Length covers the whole body, and
        // closeAfterBytes and rawFraming are not applied here.
        const int split = qMax(0, reply.body.size() - reply.lastBytesLater);
        socket->write(headOf(reply, "Content-Length: " + QByteArray::number(reply.body.size())));
        socket->write(reply.body.left(split));
        QPointer<QTcpSocket> guard(socket);
        const QByteArray rest = reply.body.mid(split);
        QTimer::singleShot(200, this, [guard, rest] {
            if (guard && guard->state() == QAbstractSocket::ConnectedState)
                guard->write(rest);
        });
        return;
    }
    if (reply.delayMs > 0) {
        QPointer<QTcpSocket> guard(socket);
        // The reply is captured by value; a socket closed or deleted during the wait gets nothing.
        QTimer::singleShot(reply.delayMs, this, [guard, reply] {
            if (guard && guard->state() == QAbstractSocket::ConnectedState)
                sendReply(guard, reply);
        });
        return;
    }
    sendReply(socket, reply);
}

int LocalHttpServer::releaseHeld()
{
    int sent = 0;
    // Held replies go out in the order they were held, through sendReply, so closeAfterBytes and
    // rawFraming still apply.
    for (const auto& held : qAsConst(m_held)) {
        if (held.first && held.first->state() == QAbstractSocket::ConnectedState) {
            sendReply(held.first, held.second);
            ++sent;
        }
    }
    // Cleared whole: replies whose connection closed are dropped, not kept for a later release.
    m_held.clear();
    return sent;
}

void LocalHttpServer::sendReply(QTcpSocket* socket, const Reply& reply)
{
    // rawFraming sends only the scripted headers, so the script itself must say how the body ends.
    socket->write(headOf(reply, reply.rawFraming ? QByteArray() : "Content-Length: " + QByteArray::number(reply.body.size())));
    // Content-Length still announces the whole body, so a 100-byte body with closeAfterBytes 40
    // reaches the peer as 40 bytes and a close; 0 sends the head alone. The flush pushes the bytes
    // out before the close is asked for.
    if (reply.closeAfterBytes >= 0) {
        socket->write(reply.body.left(reply.closeAfterBytes));
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    socket->write(reply.body);
}

void LocalHttpServer::sendEndless(QTcpSocket* socket, const Reply& reply)
{
    socket->write(headOf(reply, "Transfer-Encoding: chunked"));
    // Topped up as the peer reads: never much more than a few chunks wait in the socket.
    static const QByteArray chunk = [] {
        // Built once: 16 KiB of x framed as a chunk whose size line reads 4000 in hex; no final
        // zero-size chunk is ever sent.
        const QByteArray data(16 * 1024, 'x');
        return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
    }();
    QPointer<QTcpSocket> guard(socket);
    auto topUp = [guard] {
        while (guard && guard->state() == QAbstractSocket::ConnectedState && guard->bytesToWrite() < 4 * chunk.size())
            guard->write(chunk);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    topUp();
}

void LocalHttpServer::sendFlood(QTcpSocket* socket, const Reply& reply)
{
    QByteArray status = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
    switch (reply.flood) {
    case Flood::HeaderLines: {
        socket->write(status);
        QByteArray block;
        // Lines of 100 x's numbered from 0 until the block reaches 16 KiB; every block repeats the
        // same lines, so header names repeat across blocks.
        for (int i = 0; block.size() < 16 * 1024; ++i)
            block += "X-Flood-" + QByteArray::number(i) + ": " + QByteArray(100, 'x') + "\r\n";
        keepSending(socket, block);
        return;
    }
    case Flood::HeaderLine:
        // The status line, then one header whose value of a's never ends.
        socket->write(status + "X-Endless: ");
        keepSending(socket, QByteArray(16 * 1024, 'a'));
        return;
    // Each copy is 25 bytes, so a block is 15000 bytes; the reply's own status line is never sent.
    case Flood::Continues: keepSending(socket, QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(600)); return;
    case Flood::None: break;
    }
}

void LocalHttpServer::sendTrickle(QTcpSocket* socket, const Reply& reply)
{
    socket->write(headOf(reply, "Content-Length: " + QByteArray::number(reply.body.size())));
    // Timer and connection live with the socket and go when it is destroyed; the shared counter
    // keeps the position across ticks.
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<int>(0);
    const QByteArray body = reply.body;
    connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body] {
        // One byte per tick; after the last one the timer stops but stays until the socket goes.
        if (*sent >= body.size()) {
            timer->stop();
            return;
        }
        socket->write(body.mid((*sent)++, 1));
    });
    timer->start(reply.trickleMs);
}

QList<LocalHttpServer::Part> LocalHttpServer::splitMultipart(const QByteArray& contentType, const QByteArray& body)
{
    QList<Part> parts;
    // Only a Content-Type starting with multipart/ and holding boundary= is split; anything else
    // gives no parts.
    const int at = contentType.indexOf("boundary=");
    if (!contentType.startsWith("multipart/") || at < 0)
        return parts;
    // An unquoted boundary is the rest of the value after boundary=; a quoted one is the text
    // between the quotes.
    QByteArray boundary = contentType.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    int pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after a delimiter mark the closing delimiter.
        if (body.mid(pos, 2) == "--")
            break;
        // A part ends at the CRLF before the next delimiter; a part with no delimiter after it is
        // not recorded.
        const int next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0)
            break;
        const QByteArray chunk = body.mid(pos + 2, next - pos - 2); // past the line break after the delimiter
        Part part;
        // With boundary b, "--b\r\nA: 1\r\n\r\nhi\r\n--b--" gives one part with head "A: 1",
        // header A = 1 and body hi. A chunk with neither a leading CRLF nor a blank line is
        // recorded as an empty part.
        if (chunk.startsWith("\r\n")) {
            part.body = chunk.mid(2); // a part without header lines
        } else if (const int headEnd = chunk.indexOf("\r\n\r\n"); headEnd >= 0) {
            part.head = chunk.left(headEnd);
            for (const QByteArray& line : chunk.left(headEnd).split('\n')) {
                const int colon = line.indexOf(':');
                if (colon > 0)
                    part.headers.append(qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
            }
            part.body = chunk.mid(headEnd + 4);
        }
        parts.append(part);
        // pos lands on the next delimiter's dashes, past the CRLF that ended the part.
        pos = next + 2;
    }
    return parts;
}
