#include "utils/network_image_factory.h"

#include "utils/image_disk_cache.h"

#include <QNetworkAccessManager>
#include <QQmlEngine>

namespace lv {

QNetworkAccessManager *NetworkImageFactory::create(QObject *parent)
{
    // Called on the thread the manager will live on; the cache is made there too.
    auto *manager = new QNetworkAccessManager(parent);
    manager->setCache(new ImageDiskCache);
    return manager;
}

void NetworkImageFactory::install(QQmlEngine &engine)
{
    // The engine does not own its factory; this one outlives every engine.
    static NetworkImageFactory *factory = new NetworkImageFactory;
    engine.setNetworkAccessManagerFactory(factory);
}

} // namespace lv
