#pragma once

#include "service_types.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

class QTcpSocket;

namespace lv::testservice {

// How the body's end is told.
enum class BodyLength {
    Declared,   // Content-Length
    Chunked,    // Transfer-Encoding: chunked, no length
    UntilClose, // neither: the connection closes after the last byte
};

enum class DownloadStall {
    None,
    BeforeHeaders, // the request is read and never answered
    AfterHeaders,  // the headers and `partsBeforeStall` parts, then silence
};

// Bytes that look like the start of a Windows executable; the same for a size.
QByteArray sampleInstaller(int size = 256 * 1024);

// What one download place serves. The defaults: the whole file at once.
struct InstallerFile
{
    QByteArray body = sampleInstaller();
    int status = 200;         // anything but 2xx: a small HTML page instead of the file
    BodyLength length = BodyLength::Declared;
    int parts = 1;            // the body goes out in this many writes
    int partDelayMs = 0;      // between two writes
    DownloadStall stall = DownloadStall::None;
    int partsBeforeStall = 0; // with AfterHeaders
    int redirectHops = 0;     // 302s before the file: <path>?hop=1 ... ?hop=N
    QString redirectTo;       // set: every request is a 302 to this path or URL
};

struct DownloadStats
{
    int hits = 0;    // requests, redirect hops included
    int bodies = 0;  // answers that began sending the file
};

// Plain file downloads outside the API prefix, such as the installer the
// update policy links to. They answer on Normal bases, written straight to the
// socket so that the length, pace and stalls can be chosen.
class InstallerDownloads
{
public:
    // A place at https://127.0.0.1:<port><path>; that URL names it from then on.
    QUrl add(quint16 port, const QString &path);
    void set(const QUrl &place, const InstallerFile &file);
    InstallerFile file(const QUrl &place) const;
    DownloadStats stats(const QUrl &place) const;
    void clearStats();

    // Answers a GET for a place; false when the request is for no place.
    bool answer(const LoggedRequest &request, QTcpSocket *socket);

private:
    struct Place
    {
        quint16 port = 0;
        QString path;
        InstallerFile file;
        DownloadStats stats;
    };

    qsizetype indexOf(quint16 port, const QString &path) const;
    qsizetype indexOf(const QUrl &place) const; // fatal for an unknown place

    QList<Place> m_places;
};

} // namespace lv::testservice
