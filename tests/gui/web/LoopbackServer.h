/*
 * Answers HTTP requests on a free loopback port with replies that a test scripts per path.
 * Incoming bytes are gathered per connection until the headers and the announced body are
 * complete; then the request is counted, remembered and passed to the handler for its path, or
 * answered with 404. A reply can be sent at once, after a delay or not at all. Everything runs
 * through signals and timers, so the test has to keep its event loop going while it waits.
 */
#pragma once
// A small scripted HTTP server on 127.0.0.1 for the browser tests.
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

struct LoopbackRequest
{
    QByteArray method;
    QByteArray path;   // without the query
    QByteArray target; // path and query as sent
    QByteArray head;   // request line and headers as sent
    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : head.split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
};

struct LoopbackReply
{
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;     // before the reply is sent
    bool never = false;  // keep the connection open without answering
};

class LoopbackServer : public QObject
{
public:
    using Handler = std::function<LoopbackReply(const LoopbackRequest &)>;

    LoopbackServer()
    {
        // Port 0 lets the system pick a free port, so test programs can run side by side.
        // Addresses must therefore come from url().
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    void route(const QByteArray &path, Handler handler) { m_routes[path] = std::move(handler); }
    void page(const QByteArray &path, const QByteArray &html)
    {
        route(path, [html](const LoopbackRequest &) { return LoopbackReply{200, html, {}}; });
    }
    QString url(const QByteArray &target) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QString::fromLatin1(target));
    }
    int hits(const QByteArray &path) const { return m_hits.value(path); }
    LoopbackRequest last(const QByteArray &path) const { return m_last.value(path); }

private:
    void read(QTcpSocket *socket)
    {
        // A request may arrive in several pieces. Each piece is added to its socket's buffer, and
        // an incomplete request simply waits for the next readyRead.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        LoopbackRequest request;
        request.head = buffer.left(end);
        const QList<QByteArray> first = request.head.left(request.head.indexOf('\r')).split(' ');
        const int length = request.header("content-length").toInt();
        // The 4 is the blank line that ends the headers: with 100 bytes of headers and a body of
        // 20, reading goes on until 124 bytes are there. Without a content-length header the
        // length is 0.
        if (buffer.size() < end + 4 + length)
            return;
        buffer.clear();
        request.method = first.value(0);
        request.target = first.value(1);
        // Cuts the query off, so "/a?x=1" is routed and counted as "/a".
        request.path = request.target.left(request.target.indexOf('?') < 0 ? request.target.size()
                                                                           : request.target.indexOf('?'));
        // Done before the handler is looked up, so hits() and last() also cover unknown paths and
        // requests that are never answered.
        ++m_hits[request.path];
        m_last[request.path] = request;
        LoopbackReply reply;
        if (auto it = m_routes.find(request.path); it != m_routes.end())
            reply = it.value()(request);
        else
            reply = LoopbackReply{404, "<html><body>not here</body></html>", {}};
        if (reply.never)
            return;
        // The browser may drop the connection during the delay. The guarded pointer is then null,
        // and the reply is discarded.
        QPointer<QTcpSocket> target(socket);
        auto send = [target, reply] {
            if (!target)
                return;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
            bool typed = false;
            for (const auto &h : reply.headers) {
                out += h.first + ": " + h.second + "\r\n";
                typed = typed || h.first.toLower() == "content-type";
            }
            if (!typed)
                out += "Content-Type: text/html; charset=utf-8\r\n";
            out += "Cache-Control: no-store\r\nConnection: close\r\nContent-Length: " +
                   QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body;
            target->write(out);
            // Closes only after the pending bytes have been written, so the reply is not cut
            // short.
            target->disconnectFromHost();
        };
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, this, send);
        else
            send();
    }

    QTcpServer m_server;
    QHash<QByteArray, Handler> m_routes;
    QHash<QByteArray, int> m_hits;
    QHash<QByteArray, LoopbackRequest> m_last;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
