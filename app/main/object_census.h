#pragma once

// How many objects of each type live, for benchmarks that look for what grows
// over a long session: a line under "lv.census" every two seconds (off unless
// enabled with QT_LOGGING_RULES="lv.census.debug=true").
#include <QList>
#include <QMap>
#include <QString>

class QObject;

namespace lv::census {

// The objects under the roots (each counted once, the roots too) by type; a
// QML type's generated suffix is dropped, so "Card_QMLTYPE_12" counts as "Card".
QMap<QString, int> countByType(const QList<QObject *> &roots);

// "census total=<n> <type>=<count> ...", the types by name.
QString line(const QMap<QString, int> &counts);

// Starts the periodic line once the application object exists; a no-op
// while the category is off.
void install();

} // namespace lv::census
