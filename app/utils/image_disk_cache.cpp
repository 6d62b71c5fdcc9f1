#include "utils/image_disk_cache.h"

#include "utils/image_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkDiskCache>

#include <memory>

namespace lv {

namespace {

// The one QNetworkDiskCache of the process. It is only ever called under the
// lock, from whichever thread holds it; it starts no timers and sends no
// signals, so its thread does not matter.
struct SharedStore
{
    QMutex lock;
    std::unique_ptr<QNetworkDiskCache> cache;
    bool opened = false;

    // Opens the cache on first use; nullptr when the platform names no cache folder.
    QNetworkDiskCache *get()
    {
        if (!opened) {
            opened = true;
            const QString folder = ImageCache::diskFolder();
            if (!folder.isEmpty()) {
                cache = std::make_unique<QNetworkDiskCache>();
                cache->setCacheDirectory(folder);
            }
        }
        return cache.get();
    }
};

SharedStore &store()
{
    // Never destroyed: loader threads may still use it while the process ends.
    static SharedStore *shared = new SharedStore;
    return *shared;
}

std::optional<QString> emptyCache(QNetworkDiskCache &cache)
{
    cache.clear();
    // clear() keeps the cache's own layout and counts what it could not remove.
    if (const qint64 left = cache.cacheSize(); left > 0)
        return QStringLiteral("%1 bytes of cached images could not be removed").arg(left);
    return std::nullopt;
}

} // namespace

ImageDiskCache::ImageDiskCache(QObject *parent) : QAbstractNetworkCache(parent) { }

QNetworkCacheMetaData ImageDiskCache::metaData(const QUrl &url)
{
    QMutexLocker locked(&store().lock);
    QNetworkDiskCache *cache = store().get();
    return cache ? cache->metaData(url) : QNetworkCacheMetaData();
}

void ImageDiskCache::updateMetaData(const QNetworkCacheMetaData &metaData)
{
    QMutexLocker locked(&store().lock);
    if (QNetworkDiskCache *cache = store().get())
        cache->updateMetaData(metaData);
}

QIODevice *ImageDiskCache::data(const QUrl &url)
{
    QMutexLocker locked(&store().lock);
    QNetworkDiskCache *cache = store().get();
    return cache ? cache->data(url) : nullptr;
}

bool ImageDiskCache::remove(const QUrl &url)
{
    QMutexLocker locked(&store().lock);
    QNetworkDiskCache *cache = store().get();
    return cache && cache->remove(url);
}

qint64 ImageDiskCache::cacheSize() const
{
    QMutexLocker locked(&store().lock);
    QNetworkDiskCache *cache = store().get();
    return cache ? cache->cacheSize() : 0;
}

QIODevice *ImageDiskCache::prepare(const QNetworkCacheMetaData &metaData)
{
    QMutexLocker locked(&store().lock);
    QNetworkDiskCache *cache = store().get();
    return cache ? cache->prepare(metaData) : nullptr;
}

void ImageDiskCache::insert(QIODevice *device)
{
    QMutexLocker locked(&store().lock);
    if (QNetworkDiskCache *cache = store().get())
        cache->insert(device);
}

void ImageDiskCache::clear()
{
    QMutexLocker locked(&store().lock);
    if (QNetworkDiskCache *cache = store().get())
        emptyCache(*cache);
}

std::optional<QString> ImageDiskCache::clearFolder(const QString &folder)
{
    if (folder.isEmpty())
        return QStringLiteral("no image cache folder on this system");
    QMutexLocker locked(&store().lock);
    if (folder == ImageCache::diskFolder()) {
        if (QNetworkDiskCache *cache = store().get())
            return emptyCache(*cache);
    }
    // Removing the live folder itself would stop the cache from storing anything.
    const QFileInfo entry(folder);
    bool removed = true;
    if (entry.isSymLink())
        removed = QFile::remove(folder);
    else if (entry.isDir())
        removed = QDir(folder).removeRecursively();
    if (!removed)
        return QStringLiteral("the image cache folder could not be removed");
    return std::nullopt;
}

} // namespace lv
