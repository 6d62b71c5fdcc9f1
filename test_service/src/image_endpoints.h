#pragma once

#include "port_listener.h"
#include "test_pki.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QUrl>

#include <functional>
#include <optional>

class QHttpServerRequest;
class QTcpSocket;

namespace lv::testservice {


// A plain image of the given size in the portable-pixmap format, which Qt
// reads without plugins.
QByteArray sampleImage(QSize size = {400, 600});

// Images as a media host serves them: HTTPS on a port of 127.0.0.1 of its
// own, with the headers that let a client cache them (public, one day), so
// that tests can tell a disk-cache hit from a download by the hit count.
class ImageHost : public QObject
{
    Q_OBJECT

public:
    explicit ImageHost(const TestPki &pki, QObject *parent = nullptr);

    bool isListening() const { return m_listener != nullptr; }
    // https://127.0.0.1:<port><path> serving `body`.
    QUrl add(const QString &path, QByteArray body = sampleImage());
    // https://127.0.0.1:<port><path>, whether anything is served there or not.
    QUrl place(const QString &path) const;
    // Makes the body of a path that was not added; none answers 404.
    using Maker = std::function<std::optional<QByteArray>(const QString &path)>;
    void setMaker(Maker maker) { m_maker = std::move(maker); }
    // Requests for the place so far, including ones that were not found.
    int hits(const QUrl &place) const { return m_hits.value(place.path()); }

private:
    void answer(const QHttpServerRequest &request, QTcpSocket *socket);

    QPointer<PortListener> m_listener;
    QHash<QString, QByteArray> m_bodies; // by path
    Maker m_maker;
    QHash<QString, int> m_hits;
};

} // namespace lv::testservice
