#pragma once

#include "service_types.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

class QTcpSocket;

namespace lv::testservice {

// What a media place does with a request.
enum class MediaFault {
    None,
    NotFound,    // 404 with a small HTML page
    Unavailable, // 503 with a small HTML page
    Stall,       // the request is read and never answered
    ResetMidFile, // headers and `resetAfterBytes` of the body, then the connection is reset
};

struct MediaStats
{
    int hits = 0;          // requests of any kind
    int rangeRequests = 0; // requests with a satisfiable Range header (answered 206)
};

// Media files (clips, subtitles) outside the API prefix, with byte ranges
// (RFC 9110 single ranges, 206 and 416) so that players can seek. They answer
// on Normal bases and are written straight to the socket.
class MediaFiles
{
public:
    // A place at https://127.0.0.1:<port><path> serving the file's bytes.
    QUrl add(quint16 port, const QString &path, const QString &file, QByteArray contentType);
    // The same with bytes already read (shared, not copied, by many places).
    QUrl add(quint16 port, const QString &path, const QByteArray &bytes, QByteArray contentType);
    void setFault(const QUrl &place, MediaFault fault, qint64 resetAfterBytes = 64 * 1024);
    MediaStats stats(const QUrl &place) const;
    void clearStats();

    // Answers a GET or HEAD for a place; false when the request is for no place.
    bool answer(const LoggedRequest &request, QTcpSocket *socket);

private:
    struct Place
    {
        quint16 port = 0;
        QString path;
        QByteArray bytes;
        QByteArray contentType;
        MediaFault fault = MediaFault::None;
        qint64 resetAfterBytes = 0;
        MediaStats stats;
    };

    qsizetype indexOf(const QUrl &place) const; // fatal for an unknown place

    QList<Place> m_places;
};

// A byte range of a body of `size` bytes from a Range header: [first, last],
// both inclusive. Empty header: the whole body. Answers false for a header
// that asks for nothing satisfiable; a header in another form is ignored
// (the whole body), as the standard allows.
struct ByteRange
{
    qint64 first = 0;
    qint64 last = -1;
    bool partial = false;
};
bool parseByteRange(const QByteArray &header, qint64 size, ByteRange *range);

} // namespace lv::testservice
