#pragma once

#include <QHash>
#include <QString>

namespace lv {

// The settings compiled in from the build's settings file, by name.
QHash<QString, QString> compiledBuildSettings();

} // namespace lv
