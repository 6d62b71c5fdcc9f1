#pragma once

#include "domains/domain_registry.h"

#include <QSslConfiguration>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace lv {

class Clock;

// The registry's mirror fetcher: a GET with "v" set to the clock's time in ms and
// "Cache-Control": "no-cache", 6 s without progress ends it. HTTP 200 gives the
// body, another 2xx/3xx gives none (redirects are not followed), a network
// failure or 4xx/5xx gives an error.
// `tls` replaces the request's TLS settings (tests add their CA as a trust
// anchor through it). Without `network` the fetcher makes a client of its own;
// either way the fetcher keeps it alive while requests are pending.
DomainRegistry::Fetcher makeMirrorFetcher(Clock &clock, std::optional<QSslConfiguration> tls = std::nullopt,
                                          std::shared_ptr<QNetworkAccessManager> network = nullptr);

// The mirror URL with "v" set to `nowMs`: an existing "v" keeps its place and
// loses any repeats, other query items stay as they were.
QUrl mirrorRequestUrl(const QUrl &mirror, qint64 nowMs);

} // namespace lv
