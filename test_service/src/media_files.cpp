/*
 * Answers GET and HEAD requests for media held in memory, writing raw HTTP/1.1 to the socket and
 * honouring single byte ranges. Places are keyed by port and path; answer() finds one, counts the
 * hit, applies its fault, then works out the range and sends head and body. Its result says
 * whether the request belonged to a place, not whether bytes were sent. Setting a fault or reading
 * statistics for an unknown place ends the process.
 */
#include "media_files.h"
#include "served_places.h"

#include <QFile>
#include <QTcpSocket>

namespace lv::testservice {

namespace {

QByteArray statusText(int status)
{
    switch (status) {
    case 200: return "200 OK";
    case 206: return "206 Partial Content";
    case 404: return "404 Not Found";
    case 416: return "416 Range Not Satisfiable";
    case 503: return "503 Service Unavailable";
    default: return QByteArray::number(status) + " Status";
    }
}

void writeErrorPage(QTcpSocket *socket, int status, const QList<Header> &extra = {})
{
    const QByteArray body = "<html><body><h1>" + statusText(status) + "</h1></body></html>";
    QByteArray head = "HTTP/1.1 " + statusText(status) + "\r\nContent-Type: text/html\r\n";
    for (const Header &header : extra)
        head += header.first + ": " + header.second + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    socket->write(head + body);
}

} // namespace

// The result starts as the whole body, so an early true means "serve everything" and false means
// 416. For 1000 bytes, "bytes=0-99" gives 0 to 99, while "bytes=900-" and "bytes=-100" both give
// 900 to 999.
bool parseByteRange(const QByteArray &header, qint64 size, ByteRange *range)
{
    *range = {0, size - 1, false};
    const QByteArray value = header.trimmed();
    if (value.isEmpty() || !value.startsWith("bytes=") || value.contains(','))
        return true; // no range, or several: the whole body
    const QByteArray spec = value.mid(6).trimmed();
    const qsizetype dash = spec.indexOf('-');
    if (dash < 0)
        return true;
    bool okFirst = false, okLast = false;
    const QByteArray firstText = spec.left(dash).trimmed(), lastText = spec.mid(dash + 1).trimmed();
    // With no first position the number counts back from the end. A suffix longer than the body is
    // held to start at 0.
    if (firstText.isEmpty()) {
        const qint64 suffix = lastText.toLongLong(&okLast);
        if (!okLast || suffix < 0)
            return true;
        // Zero bytes from the end, or a suffix of an empty body, selects nothing.
        if (suffix == 0 || size == 0)
            return false;
        *range = {qMax<qint64>(0, size - suffix), size - 1, true};
        return true;
    }
    const qint64 first = firstText.toLongLong(&okFirst);
    qint64 last = lastText.isEmpty() ? size - 1 : lastText.toLongLong(&okLast);
    // A malformed or reversed range such as "bytes=9-5" is ignored, not refused, so the whole body
    // goes out.
    if (!okFirst || first < 0 || (!lastText.isEmpty() && (!okLast || last < first)))
        return true;
    // The last valid position is size - 1, so for 1000 bytes a start of 1000 is already
    // unsatisfiable.
    if (first >= size)
        return false;
    // An end past the body is shortened: "bytes=500-5000" of 1000 bytes becomes 500 to 999.
    last = qMin(last, size - 1);
    *range = {first, last, true};
    return true;
}

QUrl MediaFiles::add(quint16 port, const QString &path, const QString &file, QByteArray contentType)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        qFatal("media file %s cannot be read", qPrintable(file));
    return add(port, path, in.readAll(), std::move(contentType));
}

QUrl MediaFiles::add(quint16 port, const QString &path, const QByteArray &bytes, QByteArray contentType)
{
    // Adding to a port and path already in use replaces the whole place, so its fault and its
    // counts start afresh.
    Place place{port, path, bytes, std::move(contentType), MediaFault::None, 0, {}};
    const qsizetype existing = indexOfPlace(m_places, port, path);
    if (existing >= 0)
        m_places[existing] = std::move(place);
    else
        m_places.append(std::move(place));
    return placeUrl(port, path);
}

qsizetype MediaFiles::indexOf(const QUrl &place) const
{
    const qsizetype i = indexOfPlace(m_places, quint16(place.port()), place.path());
    if (i < 0)
        qFatal("no media at %s", qPrintable(place.toString()));
    return i;
}

void MediaFiles::setFault(const QUrl &place, MediaFault fault, qint64 resetAfterBytes)
{
    Place &p = m_places[indexOf(place)];
    p.fault = fault;
    p.resetAfterBytes = resetAfterBytes;
}

MediaStats MediaFiles::stats(const QUrl &place) const
{
    return m_places.at(indexOf(place)).stats;
}

void MediaFiles::clearStats()
{
    for (Place &place : m_places)
        place.stats = {};
}

bool MediaFiles::answer(const LoggedRequest &request, QTcpSocket *socket)
{
    if (request.method != "GET" && request.method != "HEAD")
        return false;
    // Stored paths are compared in decoded form, so the percent-encoding of the request has to be
    // undone first.
    const qsizetype index = indexOfPlace(m_places, request.port, QUrl::fromPercentEncoding(request.path.toUtf8()));
    if (index < 0)
        return false;
    Place &place = m_places[index];
    // Counted before the socket check and the faults, so refused and stalled requests show in the
    // statistics too.
    ++place.stats.hits;
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return true;

    switch (place.fault) {
    case MediaFault::NotFound:
        writeErrorPage(socket, 404);
        return true;
    case MediaFault::Unavailable:
        writeErrorPage(socket, 503, {{"Retry-After", "30"}});
        return true;
    // Returning true claims the request although nothing is written, so the caller does not take
    // it for one without a place.
    case MediaFault::Stall:
        return true; // the client's time-out or disconnect ends it
    // ResetMidFile passes through here because it still needs the range and the normal head before
    // it breaks off.
    default:
        break;
    }

    const qint64 size = place.bytes.size();
    ByteRange range;
    if (!parseByteRange(request.header("Range"), size, &range)) {
        writeErrorPage(socket, 416, {{"Content-Range", "bytes */" + QByteArray::number(size)}});
        return true;
    }
    if (range.partial)
        ++place.stats.rangeRequests;
    // Both ends are inclusive, hence the + 1. An empty body has first 0 and last -1, which gives
    // 0.
    const qint64 length = range.last - range.first + 1;
    QByteArray head = "HTTP/1.1 " + statusText(range.partial ? 206 : 200) + "\r\n"
        + "Content-Type: " + place.contentType + "\r\nAccept-Ranges: bytes\r\n"
        + "Content-Length: " + QByteArray::number(length) + "\r\n";
    if (range.partial)
        head += "Content-Range: bytes " + QByteArray::number(range.first) + '-' + QByteArray::number(range.last)
            + '/' + QByteArray::number(size) + "\r\n";
    socket->write(head + "\r\n");
    // HEAD gets the same head as GET, Content-Length included, but no body.
    if (request.method == "HEAD")
        return true;
    if (place.fault == MediaFault::ResetMidFile) {
        // The head has already promised `length` bytes; sending at most resetAfterBytes of them
        // makes the client see a cut-off transfer.
        socket->write(place.bytes.mid(range.first, qMin(length, place.resetAfterBytes)));
        // abort() throws away what is still buffered, so the bytes are pushed out first.
        socket->flush();
        socket->abort(); // a reset, not an orderly close
        return true;
    }
    socket->write(place.bytes.mid(range.first, length));
    return true;
}

} // namespace lv::testservice
