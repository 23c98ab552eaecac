/*
 * Serves scripted HTTP/1.1 replies to the code under test over loopback sockets. onNewConnection
 * gives each accepted socket an entry in state_ holding a byte buffer and a busy flag. onReadyRead
 * appends the bytes that arrive and cuts complete requests with takeRequest, or with
 * takeDroppedRequest when the next scripted reply drops mid-request. It records each request in
 * requests_ and pops one reply from script_ per request, falling back to defaultReply_. answer
 * writes the reply by its kind; every kind but Normal sets busy, so later bytes on that connection
 * stay buffered and are never parsed.
 */
#include "support/fake_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace {
// Codes not listed get the generic text "Status", so a reply of 418 starts "HTTP/1.1 418 Status".
// statusLine uses this text only when the reply's own reason is empty.
QByteArray reasonFor(int status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 307: return "Temporary Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}
}  // namespace

// Scans in received order, so with a repeated header the first one wins. Names are compared
// without regard to case; the value is returned as it was sent.
QByteArray FakeHttpServer::Request::header(const QByteArray& name) const {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

FakeHttpServer::Reply FakeHttpServer::Reply::ok(const QByteArray& body, const QByteArray& contentType) {
    Reply r;
    r.body = body;
    // An empty contentType adds no Content-Type header at all.
    if (!contentType.isEmpty()) r.headers.append({"Content-Type", contentType});
    return r;
}

// The kind stays Normal and no headers are added, so the answer carries just Content-Length (the
// body size) and keep-alive.
FakeHttpServer::Reply FakeHttpServer::Reply::status(int code, const QByteArray& body) {
    Reply r;
    r.statusCode = code;
    r.body = body;
    return r;
}

// The body is empty, so the answer announces Content-Length: 0 and keeps the connection.
FakeHttpServer::Reply FakeHttpServer::Reply::redirect(int code, const QByteArray& location) {
    Reply r;
    r.statusCode = code;
    r.headers.append({"Location", location});
    return r;
}

FakeHttpServer::Reply FakeHttpServer::Reply::stall() {
    Reply r;
    r.kind = Kind::Stall;
    return r;
}

FakeHttpServer::Reply FakeHttpServer::Reply::trickle(const QByteArray& body, int chunk, int intervalMs) {
    Reply r;
    r.kind = Kind::Trickle;
    r.body = body;
    // A chunk of 0 or less becomes 1, so every tick moves the send position forward and the body
    // always ends.
    r.trickleChunk = qMax(1, chunk);
    r.trickleIntervalMs = intervalMs;
    return r;
}

FakeHttpServer::Reply FakeHttpServer::Reply::dropMidAnswer(const QByteArray& body, int bytesBeforeDrop) {
    Reply r;
    r.kind = Kind::DropMidAnswer;
    r.body = body;
    r.dropAfter = bytesBeforeDrop;
    return r;
}

FakeHttpServer::Reply FakeHttpServer::Reply::oversized(qint64 bytes, bool announceLength) {
    Reply r;
    r.kind = Kind::Oversized;
    r.oversizedBytes = bytes;
    r.announceLength = announceLength;
    return r;
}

// Counted in body bytes; takeDroppedRequest waits for the smaller of this and the announced
// Content-Length.
FakeHttpServer::Reply FakeHttpServer::Reply::dropMidRequest(int bodyBytesBeforeDrop) {
    Reply r;
    r.kind = Kind::DropMidRequest;
    r.dropAfter = bodyBytesBeforeDrop;
    return r;
}

FakeHttpServer::FakeHttpServer(QObject* parent) : QObject(parent) {
    // An unscripted request gets a 500 whose body says no reply was scripted, until
    // setDefaultReply replaces it.
    defaultReply_ = Reply::status(500, "no reply scripted");
    connect(&server_, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
    // Port 0 lets the system pick a free port, which port() reads back. The result of listen is
    // not checked; serverPort() is 0 if it failed.
    server_.listen(QHostAddress::LocalHost, 0);
}

// Trickle timers are children of their sockets, so the QPointer entries of deleted sockets are
// null; the rest are stopped here so no tick writes any more.
FakeHttpServer::~FakeHttpServer() {
    for (const QPointer<QTimer>& t : std::as_const(timers_))
        if (t) t->stop();
}

QString FakeHttpServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

// Binds a port the system picks, notes it and closes again. Nothing listens there afterwards until
// some other socket binds it.
quint16 FakeHttpServer::refusedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void FakeHttpServer::onNewConnection() {
    // Drains every connection queued since the signal. Parenting to the server deletes a socket
    // that is still open along with the server.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connections_;
        socket->setParent(this);
        state_.insert(socket, Connection{});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The entry is erased before deleteLater, so a readyRead that is still queued finds no
            // state and returns.
            state_.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeHttpServer::onReadyRead(QTcpSocket* socket) {
    auto it = state_.find(socket);
    if (it == state_.end()) return;
    it->buffer += socket->readAll();
    // Handles several pipelined requests already in the buffer. It stops when the connection turns
    // busy or when no complete request is left.
    while (!it->busy) {
        Request request;
        // Checked before parsing, because the request this reply answers never arrives complete
        // and takeRequest would keep waiting for it.
        if (!script_.empty() && script_.front().kind == Reply::Kind::DropMidRequest) {
            if (!takeDroppedRequest(it->buffer, request)) return;
            requests_.append(request);
            script_.pop_front();
            // The method returns right after abort and does not touch the entry again.
            it->busy = true;
            socket->abort();
            return;
        }
        if (!takeRequest(it->buffer, request)) return;
        requests_.append(request);
        // The reply is copied before the queue is popped, so answer gets a value that outlives the
        // deque element.
        Reply reply = defaultReply_;
        if (!script_.empty()) {
            reply = script_.front();
            script_.pop_front();
        }
        answer(socket, reply);
        // answer can abort or disconnect the socket, and the disconnected handler erases its
        // entry, so the iterator is looked up again rather than reused.
        it = state_.find(socket);
        if (it == state_.end()) return;
    }
}

// Cuts one complete request (head and Content-Length body) from the front of the buffer.
bool FakeHttpServer::takeRequest(QByteArray& buffer, Request& out) {
    // The head ends at the first blank line. Without one nothing is consumed, and false tells the
    // caller to wait for more bytes.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) return false;
    // Split on '\n' only; trimming each line later removes the '\r'.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    if (lines.isEmpty()) return false;
    // "GET /x?y=1 HTTP/1.1" gives method "GET" and target "/x?y=1"; value() yields an empty array
    // for any missing part.
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    Request r;
    r.method = requestLine.value(0);
    r.target = requestLine.value(1);
    // Only Content-Length frames the body. Without it the body is empty, and a value that
    // toLongLong cannot read also counts as 0.
    qint64 contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Skips lines with no colon, or with nothing before it.
        if (colon <= 0) continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        r.headers.append({name, value});
        // With a repeated Content-Length the last one wins.
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) contentLength = value.toLongLong();
    }
    // For example, with headEnd 60 and Content-Length 5, total is 69, and nothing is removed until
    // the buffer holds 69 bytes.
    const qsizetype total = headEnd + 4 + contentLength;
    if (buffer.size() < total) return false;
    r.body = buffer.mid(headEnd + 4, contentLength);
    // Removes only this request's bytes, so the start of a pipelined next request stays for the
    // next loop.
    buffer.remove(0, total);
    // An origin-form target gets a scheme and host so QUrl can split it; an absolute target, as
    // sent to a proxy, is parsed as it stands. For "/a%20b?x=1" the path is "/a b" and the query
    // holds x=1.
    const QUrl target = r.target.startsWith('/') ? QUrl(QStringLiteral("http://127.0.0.1") + QString::fromLatin1(r.target))
                                                 : QUrl(QString::fromLatin1(r.target));
    r.path = target.path(QUrl::FullyDecoded);
    r.query = QUrlQuery(target);
    out = r;
    return true;
}

bool FakeHttpServer::takeDroppedRequest(QByteArray& buffer, Request& out) {
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    // Waits for the whole head, as takeRequest does.
    if (headEnd < 0) return false;
    // The head again, announcing only the part of the body that has arrived.
    QByteArray head;
    qint64 contentLength = 0;
    // The request line has no colon, so it is kept in head as well. Content-Length lines are
    // removed and their value is remembered, with the last one winning.
    for (const QByteArray& raw : buffer.left(headEnd).split('\n')) {
        const QByteArray line = raw.trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = line.mid(colon + 1).trimmed().toLongLong();
        else
            head += line + "\r\n";
    }
    // mid stops at the end of the buffer, so body holds only what has arrived so far.
    const QByteArray body = buffer.mid(headEnd + 4, contentLength);
    // With Content-Length 1000 and dropAfter 100, this returns false until 100 body bytes are in.
    // With 150 arrived, all 150 are recorded, not cut to 100. With Content-Length 40 and dropAfter
    // 100, all 40 are needed.
    if (body.size() < qMin<qint64>(contentLength, script_.front().dropAfter)) return false;
    // The rebuilt head announces exactly the bytes in hand, so takeRequest treats it as complete
    // and parses it the same way as any request.
    QByteArray request = head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    if (!takeRequest(request, out)) return false;
    // The whole buffer is dropped, since the caller aborts the connection next.
    buffer.clear();
    return true;
}

// A contentLength below 0 leaves out Content-Length. Reply::status(404) gives "HTTP/1.1 404 Not
// Found\r\nContent-Length: 0\r\nConnection: keep-alive\r\n\r\n".
QByteArray FakeHttpServer::statusLine(const Reply& reply, qint64 contentLength, bool keepAlive) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.statusCode) + ' ' +
                      (reply.reason.isEmpty() ? reasonFor(reply.statusCode) : reply.reason) + "\r\n";
    for (const auto& h : reply.headers) head += h.first + ": " + h.second + "\r\n";
    if (contentLength >= 0) head += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "\r\n";
    return head;
}

void FakeHttpServer::answer(QTcpSocket* socket, const Reply& reply) {
    Connection& state = state_[socket];
    switch (reply.kind) {
        case Reply::Kind::Normal:
            // busy stays false, so onReadyRead goes on to any further request on the same
            // connection.
            socket->write(statusLine(reply, reply.body.size(), true) + reply.body);
            return;
        case Reply::Kind::Stall:
        // A scripted DropMidRequest is taken in onReadyRead, so it reaches here only as the
        // default reply. It then acts like Stall: the connection stays open and unanswered.
        case Reply::Kind::DropMidRequest:  // taken before the request is complete
            state.busy = true;
            return;
        case Reply::Kind::DropMidAnswer:
            state.busy = true;
            // Content-Length announces the whole body but only the first dropAfter bytes follow;
            // for a body of 100 bytes and dropAfter 10, the client gets 10 of 100.
            socket->write(statusLine(reply, reply.body.size(), true) + reply.body.left(reply.dropAfter));
            // flush hands the bytes to the system first, because abort discards whatever is still
            // in the write buffer.
            socket->flush();
            socket->abort();
            return;
        case Reply::Kind::Oversized: {
            state.busy = true;
            // Sent with "Connection: close"; without announceLength the head has no
            // Content-Length, so only the close tells the client where the body ends.
            socket->write(statusLine(reply, reply.announceLength ? reply.oversizedBytes : -1, false));
            // Written in 64 KiB blocks with the last one cut short: 150000 bytes go as 65536,
            // 65536 and 18928.
            QByteArray block(64 * 1024, 'x');
            for (qint64 left = reply.oversizedBytes; left > 0; left -= block.size())
                socket->write(block.constData(), qMin<qint64>(left, block.size()));
            // Unlike abort, disconnectFromHost waits for the queued data to be written before it
            // closes.
            socket->disconnectFromHost();
            return;
        }
        case Reply::Kind::Trickle: {
            state.busy = true;
            // The head announces the full body at once; the body then follows tick by tick.
            socket->write(statusLine(reply, reply.body.size(), false));
            // Parented to the socket, so it goes with the socket; kept in timers_ so the
            // destructor can stop it.
            auto* timer = new QTimer(socket);
            timers_.append(timer);
            // The lambda is copied into the connection, so the send position lives in a shared
            // counter that each tick moves on by chunk.
            auto sent = std::make_shared<qsizetype>(0);
            const QByteArray body = reply.body;
            const int chunk = reply.trickleChunk;
            // Using the socket as the context ends the connection when the socket is destroyed.
            // With a body of 5 bytes and a chunk of 2, the ticks write 2, 2 and 1 bytes; the
            // fourth tick sees 6 ≥ 5, stops and disconnects.
            connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body, chunk] {
                if (*sent >= body.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(body.mid(*sent, chunk));
                *sent += chunk;
            });
            // The first piece goes out after one interval, not straight away.
            timer->start(reply.trickleIntervalMs);
            return;
        }
    }
}
