/*
 * Plain number rules for the range sliders, each a pure function of its arguments.
 */
#include "range_rules.h"

#include <algorithm>
#include <cmath>

namespace lv::RangeRules {

int divisions(double min, double max, double step)
{
    // Negated so that a NaN step counts as 1 too.
    if (!(step > 0))
        step = 1;
    const double count = std::round((max - min) / step);
    // Checked before the clamp: converting NaN to int would be undefined.
    if (!std::isfinite(count))
        return 1;
    return int(std::clamp(count, 1.0, 1000.0));
}

int decimals(double step)
{
    return step < 1 && step > 0 ? 1 : 0;
}

QString label(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

qint64 wholeBound(double value)
{
    return qint64(std::round(value));
}

bool isMinimumOnly(const QString &key)
{
    return key.endsWith(QLatin1String("_min"));
}

} // namespace lv::RangeRules
