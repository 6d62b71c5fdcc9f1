#pragma once

#include <QString>

namespace lv {

// The sign-in screen's background loop as a local file for libmpv, which cannot
// read the application's resources: copied into the cache folder once (again
// only when the copy differs in size). Empty when it cannot be written.
QString introVideoFile();

// The same from a given resource into a given folder (tests).
QString introVideoFile(const QString &resource, const QString &folder);

} // namespace lv
