#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QSslConfiguration>

#include <optional>

class QQmlEngine;

namespace lv {

// Makes the network managers of a QML engine (its image loaders among them):
// every one stores answers in the shared image disk cache, and its https
// requests carry the TLS settings the core's client was given, so a local
// test service's trust anchor is trusted by images exactly where the client
// trusts it. Without such settings requests keep Qt's defaults (system roots).
class NetworkImageFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override;

    // Installs the process's one factory on `engine`, before it loads anything.
    static void install(QQmlEngine &engine);

    // The TLS settings of later image requests; the managers live on loader threads.
    static void setTls(std::optional<QSslConfiguration> tls);
    static std::optional<QSslConfiguration> tls();
};

} // namespace lv
