#pragma once

#include <QList>

#include <algorithm>

// The middle value of a benchmark's runs: one the scheduler held up says
// nothing of either side.
inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}
