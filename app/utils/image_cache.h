#pragma once

#include <QString>

#include <optional>

namespace lv {

// Where network images are kept: one disk folder of the application's own, and
// the decoded images that Qt Quick holds in memory.
class ImageCache
{
public:
    // The disk cache's folder, inside the user's cache location.
    static inline const QString kDiskFolderName = QStringLiteral("lv_image_cache");

    // Empty when the platform names no cache location.
    static QString diskFolder();

    // Drops the decoded images no view shows any more. Images on screen stay:
    // Qt offers no public way to unload them without reloading them at once.
    static void clearMemory();

    // Both: the memory as far as Qt allows, then the shared disk cache. The
    // error text when cached image files are left on disk.
    static std::optional<QString> clearAll();
};

} // namespace lv
