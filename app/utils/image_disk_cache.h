#pragma once

#include <QAbstractNetworkCache>

#include <optional>

namespace lv {

// The disk cache of network images, one per network manager. Qt Quick makes
// managers on its loader threads and on the main thread; all of them share one
// QNetworkDiskCache in ImageCache::diskFolder(), behind a lock, so the cache
// keeps one account of its size and clearing reaches every manager at once.
// File names are Qt's hashes of the URL.
class ImageDiskCache : public QAbstractNetworkCache
{
    Q_OBJECT

public:
    explicit ImageDiskCache(QObject *parent = nullptr);

    QNetworkCacheMetaData metaData(const QUrl &url) override;
    void updateMetaData(const QNetworkCacheMetaData &metaData) override;
    QIODevice *data(const QUrl &url) override;
    bool remove(const QUrl &url) override;
    qint64 cacheSize() const override;
    QIODevice *prepare(const QNetworkCacheMetaData &metaData) override;
    void insert(QIODevice *device) override;

    // Empties `folder`. The live cache's folder is emptied through the cache,
    // so the managers go on caching; any other folder is removed whole (a link
    // itself, never what it points to). The error text when anything is left.
    static std::optional<QString> clearFolder(const QString &folder);

public Q_SLOTS:
    void clear() override;
};

} // namespace lv
