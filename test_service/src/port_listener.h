#pragma once

#include "service_types.h"

#include <QObject>
#include <QSslCertificate>
#include <QSslKey>

#include <functional>

class QHttpServerRequest;
class QTcpSocket;

namespace lv::testservice {

// The reason phrase of an HTTP status line.
QByteArray reasonPhrase(int status);

// Writes an HTTP/1.1 answer with its Content-Length; nothing on a closed socket.
void writeAnswer(QTcpSocket *socket, const HttpAnswer &answer);

// A free port of 127.0.0.1 that nothing listens on (bound, then closed).
quint16 unusedPort();

// Whatever listens on one base's port of 127.0.0.1.
class PortListener : public QObject
{
    Q_OBJECT

public:
    using RequestHandler = std::function<void(const QHttpServerRequest &, QTcpSocket *)>;

    // HTTPS; port 0 picks one. Null when the port cannot be bound.
    static PortListener *https(quint16 port, const QSslCertificate &certificate,
                               const QSslKey &key, RequestHandler handler, QObject *parent);
    // Accepts TCP connections and never says a word.
    static PortListener *silent(quint16 port, QObject *parent);

    quint16 port() const { return m_port; }

    // Stops listening at once; open connections are dropped once control
    // returns to the event loop, so a handler may call it.
    void close();

Q_SIGNALS:
    void connectionAccepted();

private:
    using QObject::QObject;

    quint16 m_port = 0;
};

} // namespace lv::testservice
