/*
 * Serves images from memory over HTTPS so that tests can count the requests made for them. A body
 * comes from the paths added beforehand or, failing that, from the maker callback, and each
 * request is counted by path before a reply is chosen. Replies are raw HTTP/1.1 text written to
 * the socket, so each one has to state its own Content-Length.
 */
#include "image_endpoints.h"
#include "port_listener.h"
#include "served_places.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QLocale>
#include <QTcpSocket>

namespace lv::testservice {

QByteArray sampleImage(QSize size)
{
    // The header is plain text and the pixel bytes follow it directly: for 400 by 600 it is
    // "P6\n400 600\n255\n", 15 bytes.
    QByteArray image = "P6\n" + QByteArray::number(size.width()) + ' ' + QByteArray::number(size.height()) + "\n255\n";
    const qsizetype header = image.size();
    // Three bytes per pixel, so 400 by 600 adds 720000 bytes. Widening the first factor keeps the
    // whole product out of int.
    image.resize(header + qsizetype(size.width()) * size.height() * 3);
    for (qsizetype i = header; i < image.size(); ++i)
        image[i] = char((i * 7) & 0xFF);
    return image;
}

ImageHost::ImageHost(const TestPki &pki, QObject *parent) : QObject(parent)
{
    m_listener = PortListener::https(
        0, pki.serverCertificate(), pki.serverKey(),
        [this](const QHttpServerRequest &request, QTcpSocket *socket) { answer(request, socket); }, this);
}

QUrl ImageHost::add(const QString &path, QByteArray body)
{
    m_bodies.insert(path, std::move(body));
    return place(path);
}

QUrl ImageHost::place(const QString &path) const
{
    // Without a listener the URL carries port 0.
    return placeUrl(m_listener ? m_listener->port() : 0, path);
}

void ImageHost::answer(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QString path = request.url().path();
    // Counted before the socket check and the lookup, so a 404 or a client that has already gone
    // still raises hits().
    ++m_hits[path];
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    std::optional<QByteArray> body;
    if (const auto found = m_bodies.constFind(path); found != m_bodies.cend())
        body = *found;
    else if (m_maker)
        body = m_maker(path);
    if (!body || request.method() != QHttpServerRequest::Method::Get) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nCache-Control: no-store\r\n\r\n");
        return;
    }
    // The C locale gives the English day and month names that HTTP dates need, whatever the
    // system's language.
    const QByteArray modified = QLocale::c()
                                    .toString(QDateTime::currentDateTimeUtc().addDays(-1),
                                              QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
                                    .toLatin1();
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/x-portable-pixmap\r\nContent-Length: "
                  + QByteArray::number(body->size()) + "\r\nCache-Control: public, max-age=86400\r\nLast-Modified: "
                  + modified + "\r\n\r\n" + *body);
}

} // namespace lv::testservice
