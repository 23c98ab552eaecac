#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <deque>

class QTcpSocket;
class QTimer;

// A small HTTP/1.1 server on 127.0.0.1 for tests of the program's web exchanges (update check,
// electronic filing). It listens on a free port, records every request it receives and answers
// each one from a script.
//
//   FakeHttpServer server;                       // listening once constructed
//   server.enqueue(FakeHttpServer::Reply::ok("[FILES]\r\n", "text/plain"));
//   server.enqueue(FakeHttpServer::Reply::status(404));
//   ... the code under test requests server.url("/software/update.ini") ...
//   server.requests()[0].path == "/software/update.ini"
//
// Replies are taken in the order they were queued, one per request; when the queue is empty the
// default reply answers (a 500 unless changed with setDefaultReply). The server runs on the
// calling thread's event loop, so the code under test must let events run (a QEventLoop, a
// signal spy's wait, QTest::qWait ...).
//
// Kinds of answer a script can give:
//   ok / status      a status line, headers and a body, Content-Length set, connection kept
//   redirect         a 3xx status with a Location header
//   stall            reads the request and never answers (the connection stays open)
//   trickle          the body sent in small pieces with a pause between them
//   dropMidAnswer    announces the whole body, sends part of it and drops the connection
//   oversized        a body of n bytes, announced by Content-Length or (announceLength false)
//                    delimited only by closing the connection
//   dropMidRequest   drops the connection once the request's head and n bytes of its body (or
//                    the whole body, if shorter) have arrived, before any answer; the request is
//                    recorded with the part of the body received
// For a port where nothing listens (connection refused) use refusedPort().
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;   // "GET", "POST" ...
        QByteArray target;   // as written in the request line (absolute when sent to a proxy)
        QString path;        // the target's path, percent-decoded
        QUrlQuery query;     // the target's query
        QList<QPair<QByteArray, QByteArray>> headers;  // in the order received, names as sent
        QByteArray body;

        // The first header of that name, compared without regard to case; empty when missing.
        QByteArray header(const QByteArray& name) const;
    };

    struct Reply {
        enum class Kind { Normal, Stall, Trickle, DropMidAnswer, Oversized, DropMidRequest };
        Kind kind = Kind::Normal;
        int statusCode = 200;
        QByteArray reason;  // empty: the usual text for the status
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int trickleChunk = 1;        // bytes per piece (Trickle)
        int trickleIntervalMs = 50;  // pause between pieces (Trickle)
        qint64 oversizedBytes = 0;   // (Oversized)
        bool announceLength = true;  // (Oversized) false: no Content-Length, close ends the body
        int dropAfter = 0;           // (DropMidAnswer) body bytes sent before the connection drops
                                     // (DropMidRequest) body bytes received before it drops

        static Reply ok(const QByteArray& body, const QByteArray& contentType = "text/plain");
        static Reply status(int code, const QByteArray& body = QByteArray());
        static Reply redirect(int code, const QByteArray& location);
        static Reply stall();
        static Reply trickle(const QByteArray& body, int chunk, int intervalMs);
        static Reply dropMidAnswer(const QByteArray& body, int bytesBeforeDrop);
        static Reply oversized(qint64 bytes, bool announceLength = true);
        static Reply dropMidRequest(int bodyBytesBeforeDrop);

        Reply& withHeader(const QByteArray& name, const QByteArray& value) {
            headers.append({name, value});
            return *this;
        }
    };

    explicit FakeHttpServer(QObject* parent = nullptr);
    ~FakeHttpServer() override;

    quint16 port() const { return server_.serverPort(); }
    // "http://127.0.0.1:<port>" followed by the path (which should start with "/").
    QString url(const QString& path = QStringLiteral("/")) const;

    void enqueue(const Reply& reply) { script_.push_back(reply); }
    void setDefaultReply(const Reply& reply) { defaultReply_ = reply; }

    const QList<Request>& requests() const { return requests_; }
    // Connections accepted so far (a client that gives up and retries shows up here).
    int connectionCount() const { return connections_; }

    // A port on 127.0.0.1 where nothing listens: connecting to it is refused.
    static quint16 refusedPort();

private:
    struct Connection {
        QByteArray buffer;
        bool busy = false;  // answering (stall, trickle): later bytes are kept for after
    };
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    bool takeRequest(QByteArray& buffer, Request& out);
    // The request at the front of the buffer, when its head is complete and the next reply drops
    // the connection mid-request once enough of the body has arrived.
    bool takeDroppedRequest(QByteArray& buffer, Request& out);
    void answer(QTcpSocket* socket, const Reply& reply);
    static QByteArray statusLine(const Reply& reply, qint64 contentLength, bool keepAlive);

    QTcpServer server_;
    std::deque<Reply> script_;
    Reply defaultReply_;
    QList<Request> requests_;
    QHash<QTcpSocket*, Connection> state_;
    QList<QPointer<QTimer>> timers_;
    int connections_ = 0;
};
