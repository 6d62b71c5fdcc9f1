#include "utils/network_image_factory.h"

#include "utils/image_disk_cache.h"

#include <QMutex>
#include <QNetworkAccessManager>
#include <QQmlEngine>

namespace lv {

namespace {

QMutex tlsLock;
std::optional<QSslConfiguration> sharedTls;

class ImageNetworkManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        QNetworkRequest sent(request);
        // HTTP/1.1 only: while Qt 6.4 waits for a new connection's protocol to be
        // agreed, a first request cancelled then (a view resized or scrolled away
        // while loading) leaves the requests queued behind it hanging for good.
        sent.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        const std::optional<QSslConfiguration> tls = NetworkImageFactory::tls();
        if (tls && request.url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
            sent.setSslConfiguration(*tls);
        return QNetworkAccessManager::createRequest(op, sent, data);
    }
};

} // namespace

QNetworkAccessManager *NetworkImageFactory::create(QObject *parent)
{
    // Called on the thread the manager will live on; the cache is made there too.
    auto *manager = new ImageNetworkManager(parent);
    manager->setCache(new ImageDiskCache);
    return manager;
}

void NetworkImageFactory::install(QQmlEngine &engine)
{
    // The engine does not own its factory; this one outlives every engine.
    static NetworkImageFactory *factory = new NetworkImageFactory;
    engine.setNetworkAccessManagerFactory(factory);
}

void NetworkImageFactory::setTls(std::optional<QSslConfiguration> tls)
{
    const QMutexLocker locker(&tlsLock);
    sharedTls = std::move(tls);
}

std::optional<QSslConfiguration> NetworkImageFactory::tls()
{
    const QMutexLocker locker(&tlsLock);
    return sharedTls;
}

} // namespace lv
