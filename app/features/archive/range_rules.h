#pragma once

#include <QString>

namespace lv::RangeRules {

// Slider divisions: round(span / step) within 1 … 1000; a step of 0 or less
// counts as 1 (the division count would be undefined).
int divisions(double min, double max, double step);
// One decimal for steps below 1, none otherwise.
int decimals(double step);
QString label(double value, int decimals);
// A two-thumb slider reports whole numbers, halves away from zero.
qint64 wholeBound(double value);
// Keys ending in "_min" have a single minimum slider.
bool isMinimumOnly(const QString &key);

} // namespace lv::RangeRules
