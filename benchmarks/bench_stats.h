#pragma once

#include <QList>

#include <utility>

#include <algorithm>
#include <cstring>

namespace lv::bench {

// The middle value of a benchmark's runs: one the scheduler held up says
// nothing of either side.
inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The least-squares slope of y over x; 0 for fewer than two distinct x.
inline double slope(const QList<std::pair<double, double>> &points)
{
    if (points.size() < 2)
        return 0;
    double mx = 0, my = 0;
    for (const auto &[x, y] : points) {
        mx += x / double(points.size());
        my += y / double(points.size());
    }
    double sxy = 0, sxx = 0;
    for (const auto &[x, y] : points) {
        sxy += (x - mx) * (y - my);
        sxx += (x - mx) * (x - mx);
    }
    return sxx > 0 ? sxy / sxx : 0;
}

// "--short": a few rounds only, so that a run in CI shows the benchmark still
// builds, runs and reads its figures; those figures are not the ones to quote.
inline bool shortMode(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--short") == 0)
            return true;
    return false;
}

} // namespace lv::bench

using lv::bench::median;
