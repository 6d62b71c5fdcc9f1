#pragma once

#include "image_endpoints.h"
#include "test_pki.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace lv::testservice {

// The sample catalogue's images, served by a media host of the test service's
// own (HTTPS on 127.0.0.1, cacheable) and drawn when asked for. While it lives
// the catalogue's media base points at it, so every poster, backdrop, term,
// topic, banner, person, collection, avatar and plan image an answer names
// can be fetched.
class CatalogueImages
{
public:
    explicit CatalogueImages(const TestPki &pki);
    ~CatalogueImages(); // the media base it replaced comes back
    CatalogueImages(const CatalogueImages &) = delete;
    CatalogueImages &operator=(const CatalogueImages &) = delete;

    bool isListening() const { return m_host.isListening(); }
    ImageHost &host() { return m_host; }

    // The image at `tail` below the media base ("1001/poster.jpg"), none for
    // a place the catalogue names no image at.
    static std::optional<QByteArray> imageAt(const QString &tail);

private:
    ImageHost m_host;
    QString m_previous;
};

} // namespace lv::testservice
