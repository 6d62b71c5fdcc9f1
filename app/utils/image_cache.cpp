#include "utils/image_cache.h"

#include "utils/image_disk_cache.h"

#include <QGuiApplication>
#include <QPixmapCache>
#include <QQuickWindow>
#include <QStandardPaths>

namespace lv {

QString ImageCache::diskFolder()
{
    // The user's own cache location rather than the shared temporary folder,
    // so no other account can place images there.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return base.isEmpty() ? QString() : base + QLatin1Char('/') + kDiskFolderName;
}

void ImageCache::clearMemory()
{
    QPixmapCache::clear();
    // Besides the window's cached graphics resources this purges Qt Quick's
    // store of loaded images that no item references any more.
    const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window))
            quick->releaseResources();
    }
}

std::optional<QString> ImageCache::clearAll()
{
    clearMemory();
    // No folder, no disk cache: nothing was kept there.
    const QString folder = diskFolder();
    return folder.isEmpty() ? std::nullopt : ImageDiskCache::clearFolder(folder);
}

} // namespace lv
