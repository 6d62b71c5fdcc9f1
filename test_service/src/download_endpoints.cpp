/*
 * Serves installer files straight over a socket, so that a test can choose how the body is framed,
 * paced, redirected or cut off. A request enters at answer, which finds the place by port and
 * path, counts the hit and settles on a redirect, silence, an error page or the file. For the
 * file, sendFile writes the headers and cuts the body into parts, and writePart sends them in
 * turn. A place must be added before set, file or stats may name it.
 */
#include "download_endpoints.h"
#include "port_listener.h"
#include "served_places.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace lv::testservice {

namespace {

QByteArray statusLine(int status)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
}

// A whole answer with its length; nothing on a closed socket.
void writeWhole(QTcpSocket *socket, int status, const QList<Header> &headers, const QByteArray &body)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    QByteArray head = statusLine(status);
    for (const Header &header : headers)
        head += header.first + ": " + header.second + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\nCache-Control: no-store\r\n\r\n";
    socket->write(head + body);
}

// The file's parts, written one by one with the place's pace.
struct Transfer
{
    QPointer<QTcpSocket> socket;
    QList<QByteArray> parts;
    BodyLength length = BodyLength::Declared;
    int delayMs = 0;
    int stopAfter = -1; // parts written before the stall; -1: no stall
};

// Sends the part at index, then calls itself for the next one, directly or through a timer. The
// index one past the last part ends the body in the way its framing needs.
void writePart(const std::shared_ptr<Transfer> &transfer, int index)
{
    QTcpSocket *socket = transfer->socket;
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Tested before the end of the body: a stall equal to the number of parts sends every byte but
    // neither the last chunk nor the close. A larger one is never reached, and the body ends
    // normally.
    if (index == transfer->stopAfter)
        return; // silent from here on; the client's time-out or disconnect ends it
    if (index == transfer->parts.size()) {
        if (transfer->length == BodyLength::Chunked)
            socket->write("0\r\n\r\n");
        else if (transfer->length == BodyLength::UntilClose)
            socket->disconnectFromHost(); // after the pending bytes
        return;
    }
    const QByteArray &part = transfer->parts.at(index);
    if (transfer->length == BodyLength::Chunked)
        socket->write(QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n");
    else
        socket->write(part);
    // No pause follows the last part, so the end of the body goes out right after it.
    if (transfer->delayMs <= 0 || index + 1 == transfer->parts.size()) {
        writePart(transfer, index + 1);
        return;
    }
    // With the socket as context, its destruction cancels the pending write; the captured pointer
    // keeps the transfer alive between parts.
    QTimer::singleShot(transfer->delayMs, socket, [transfer, index] { writePart(transfer, index + 1); });
}

void sendFile(QTcpSocket *socket, const InstallerFile &file)
{
    QByteArray head = statusLine(file.status) + "Content-Type: application/octet-stream\r\n"
        + "Content-Disposition: attachment; filename=\"Lumivor_Setup.exe\"\r\n"
        + "Cache-Control: no-store\r\n";
    switch (file.length) {
    case BodyLength::Declared:
        head += "Content-Length: " + QByteArray::number(file.body.size()) + "\r\n";
        break;
    case BodyLength::Chunked:
        head += "Transfer-Encoding: chunked\r\n";
        break;
    case BodyLength::UntilClose:
        head += "Connection: close\r\n";
        break;
    }
    socket->write(head + "\r\n");

    auto transfer = std::make_shared<Transfer>();
    transfer->socket = socket;
    transfer->length = file.length;
    transfer->delayMs = file.partDelayMs;
    // Clamped at 0 because -1 means no stall.
    transfer->stopAfter = file.stall == DownloadStall::AfterHeaders ? qMax(0, file.partsBeforeStall) : -1;
    // Never more parts than bytes, since an empty chunk would end a chunked body early. Ten bytes
    // in 3 parts go out as 3, 3 and 4; asking for 50 parts gives ten of one byte.
    const qsizetype count = qBound(qsizetype(1), qsizetype(file.parts), qMax(qsizetype(1), file.body.size()));
    const qsizetype size = file.body.size() / count;
    for (qsizetype i = 0; i < count; ++i)
        transfer->parts.append(file.body.mid(i * size, i + 1 == count ? -1 : size));
    // The one empty part left here would go out as a closing chunk, and writePart would then send
    // another.
    if (file.body.isEmpty())
        transfer->parts.clear();
    writePart(transfer, 0);
}

} // namespace

// Fills the buffer from a xorshift generator with a fixed seed, so a smaller size is a prefix of a
// larger one from two bytes up. The buffer holds at least two bytes to make room for the letters,
// then is cut back to size.
QByteArray sampleInstaller(int size)
{
    QByteArray bytes(qMax(size, 2), Qt::Uninitialized);
    quint32 state = 0x2545F491u;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state & 0xff);
    }
    bytes[0] = 'M';
    bytes[1] = 'Z';
    return bytes.left(size);
}

// Adding a place again keeps its file and counts.
QUrl InstallerDownloads::add(quint16 port, const QString &path)
{
    if (indexOf(port, path) < 0)
        m_places.append(Place{port, path, {}, {}});
    return placeUrl(port, path);
}

qsizetype InstallerDownloads::indexOf(quint16 port, const QString &path) const
{
    return indexOfPlace(m_places, port, path);
}

qsizetype InstallerDownloads::indexOf(const QUrl &place) const
{
    const qsizetype i = indexOf(quint16(place.port()), place.path());
    if (i < 0)
        qFatal("no download at %s", qPrintable(place.toString()));
    return i;
}

void InstallerDownloads::set(const QUrl &place, const InstallerFile &file)
{
    m_places[indexOf(place)].file = file;
}

InstallerFile InstallerDownloads::file(const QUrl &place) const
{
    return m_places.at(indexOf(place)).file;
}

DownloadStats InstallerDownloads::stats(const QUrl &place) const
{
    return m_places.at(indexOf(place)).stats;
}

void InstallerDownloads::clearStats()
{
    for (Place &place : m_places)
        place.stats = {};
}

bool InstallerDownloads::answer(const LoggedRequest &request, QTcpSocket *socket)
{
    // Decoded because places are compared by their plain path, as QUrl::path gives it.
    const qsizetype index = request.method == "GET"
        ? indexOf(request.port, QUrl::fromPercentEncoding(request.path.toUtf8()))
        : -1;
    if (index < 0)
        return false;
    Place &place = m_places[index];
    ++place.stats.hits;
    const InstallerFile &file = place.file;

    if (!file.redirectTo.isEmpty()) {
        writeWhole(socket, 302, {{"Location", file.redirectTo.toUtf8()}, {"Content-Type", "text/html"}},
                   "<html><body>Moved</body></html>");
        return true;
    }
    // A missing hop reads as 0. With redirectHops at 2, the plain path leads to hop=1, that to
    // hop=2, and that gets the file: 3 hits, 1 body.
    const int hop = QUrlQuery(QString::fromUtf8(request.rawQuery)).queryItemValue(QStringLiteral("hop")).toInt();
    if (hop < file.redirectHops) {
        const QByteArray next = place.path.toUtf8() + "?hop=" + QByteArray::number(hop + 1);
        writeWhole(socket, 302, {{"Location", next}, {"Content-Type", "text/html"}},
                   "<html><body>Moved</body></html>");
        return true;
    }
    if (file.stall == DownloadStall::BeforeHeaders)
        return true; // the client's time-out or disconnect ends it; Qt frees the socket then
    if (file.status < 200 || file.status > 299) {
        const QByteArray title = "Error " + QByteArray::number(file.status);
        writeWhole(socket, file.status, {{"Content-Type", "text/html; charset=utf-8"}},
                   "<html><head><title>" + title + "</title></head><body><h1>" + title
                       + "</h1></body></html>");
        return true;
    }
    // Counted before sending, so a transfer that stalls after its headers is included.
    ++place.stats.bodies;
    sendFile(socket, file);
    return true;
}

} // namespace lv::testservice
