#pragma once

#include <QQmlNetworkAccessManagerFactory>

class QQmlEngine;

namespace lv {

// Makes the network managers of a QML engine (its image loaders among them):
// every one stores answers in the shared image disk cache. Requests keep Qt's
// default TLS settings, which carry the local test service's trust anchor
// only in a local-service build (the boot step adds it), as the core's do.
class NetworkImageFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override;

    // Installs the process's one factory on `engine`, before it loads anything.
    static void install(QQmlEngine &engine);
};

} // namespace lv
