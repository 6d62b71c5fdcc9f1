/*
 * Opens local TLS or plain TCP ports and writes raw HTTP answers by hand. A TLS listener hands
 * each parsed request and its socket to one handler, which decides whether and when to answer,
 * normally through writeAnswer. A silent listener accepts connections and leaves them unread. Both
 * kinds report connections through the same signal and own their servers as child objects, which
 * close() relies on.
 */
#include "port_listener.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

namespace lv::testservice {

namespace {

// Bypasses Qt's routing: each request goes straight to the stored handler with the raw socket, so
// an answer can be delayed or left out.
class HttpsServer : public QAbstractHttpServer
{
public:
    HttpsServer(PortListener::RequestHandler handler, QObject *parent)
        : QAbstractHttpServer(parent), m_handler(std::move(handler))
    {
    }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        m_handler(request, socket);
        // True marks the request as taken, even if the handler has written nothing yet.
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    PortListener::RequestHandler m_handler;
};

} // namespace

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 415: return "Unsupported Media Type";
    case 426: return "Upgrade Required";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // Any other status still gives a well-formed line, such as "HTTP/1.1 418 Status".
    default: return "Status";
    }
}

// Does not look at answer.silent; a caller that wants silence must not call this.
void writeAnswer(QTcpSocket *socket, const HttpAnswer &answer)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' '
        + reasonPhrase(answer.status) + "\r\n";
    if (!answer.contentType.isEmpty())
        head += "Content-Type: " + answer.contentType + "\r\n";
    // Counts bytes, not characters, so UTF-8 text gets the right length.
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    head += "Cache-Control: no-store\r\n\r\n";
    socket->write(head + answer.body);
}

quint16 unusedPort()
{
    // Port 0 lets the system choose; the probe's destructor frees the port on return. The result
    // is 0 if binding fails.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

PortListener *PortListener::https(quint16 port, const QSslCertificate &certificate,
                                  const QSslKey &key, RequestHandler handler, QObject *parent)
{
    auto *listener = new PortListener(parent);
    auto *server = new HttpsServer(std::move(handler), listener);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    // TLS must be set up before listen(), which creates the server according to it.
    server->sslSetup(tls);
    listener->m_port = server->listen(QHostAddress::LocalHost, port);
    if (listener->m_port == 0) {
        // Deleting the listener also deletes its child server.
        delete listener;
        return nullptr;
    }
    // The list is filled by listen(), so the signals can only be connected now. The start of the
    // handshake is what counts, so a client that then rejects the certificate is still reported.
    for (QTcpServer *tcp : server->servers()) {
        if (auto *ssl = qobject_cast<QSslServer *>(tcp))
            connect(ssl, &QSslServer::startedEncryptionHandshake, listener,
                    &PortListener::connectionAccepted);
    }
    return listener;
}

PortListener *PortListener::silent(quint16 port, QObject *parent)
{
    auto *listener = new PortListener(parent);
    auto *server = new QTcpServer(listener);
    if (!server->listen(QHostAddress::LocalHost, port)) {
        delete listener;
        return nullptr;
    }
    listener->m_port = server->serverPort();
    connect(server, &QTcpServer::newConnection, listener, [server, listener] {
        // Drains the whole queue, as several connections may be waiting.
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            Q_EMIT listener->connectionAccepted();
        }
    });
    return listener;
}

void PortListener::close()
{
    // The search is recursive and so also finds the TLS server nested below HttpsServer.
    for (QTcpServer *server : findChildren<QTcpServer *>())
        server->close();
    // Deferred because the caller may be a handler running inside this object.
    deleteLater();
}

} // namespace lv::testservice
