/*
 * Turns a catalogue query into removable chips and takes a chip's filter back out of the query.
 * activeFilterChips() walks the selected values, then the excluded ones, then the ranges, and
 * words each from the facets. withoutChip() reads the kind of filter back from the chip's group
 * and value alone, so the two functions must agree on how chips are encoded.
 */
#include "filter_chip.h"

#include <QHash>
#include <QLocale>

#include <cmath>

namespace lv {

namespace {

const QString kTo = QStringLiteral(" تا ");

const FilterGroup *groupOf(const QHash<QString, const FilterGroup *> &groups, const QString &key)
{
    return groups.value(key, nullptr);
}

// Without facets, or for a key they lack, the raw key stands in for the label.
QString groupLabel(const FilterGroup *group, const QString &key)
{
    return group ? group->label : key;
}

QString optionLabel(const FilterGroup *group, const QString &value)
{
    if (group) {
        for (const FilterOption &option : group->options)
            if (option.value == value)
                return option.label;
    }
    return value;
}

// A key whose last value goes is dropped whole, so no empty set stays in the query.
FilterSelections withoutValue(const FilterSelections &map, const QString &key, const QString &value)
{
    FilterSelections out;
    for (const auto &[k, set] : map) {
        ValueSet kept = set;
        if (k == key)
            kept.remove(value);
        if (!kept.isEmpty())
            out.insert(k, kept);
    }
    return out;
}

} // namespace

QString rangeNumberText(const RangeNumber &number)
{
    if (const qint64 *whole = std::get_if<qint64>(&number))
        return QString::number(*whole);
    const double real = std::get<double>(number);
    QString text = QString::number(real, 'g', QLocale::FloatingPointShortest);
    // The shortest form of 7.0 is "7", which gets ".0" back to tell it from the whole number 7.
    // Text with an exponent, infinity and NaN stay as they are.
    if (std::isfinite(real) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString rangeBoundsText(const RangeBounds &bounds)
{
    if (bounds.lower && bounds.upper) {
        const QString lower = rangeNumberText(*bounds.lower);
        const QString upper = rangeNumberText(*bounds.upper);
        // Equal by value: 7 and 7.0 are one number.
        const auto asDouble = [](const RangeNumber &n) { return std::visit([](auto v) { return double(v); }, n); };
        // The lower bound's own form is shown, so 7 with 7.0 gives "7".
        if (asDouble(*bounds.lower) == asDouble(*bounds.upper))
            return lower;
        return lower + kTo + upper;
    }
    if (bounds.lower)
        return QStringLiteral("از ") + rangeNumberText(*bounds.lower);
    if (bounds.upper)
        return QStringLiteral("تا ") + rangeNumberText(*bounds.upper);
    return {};
}

QList<FilterChip> activeFilterChips(const CatalogQuery &query, const std::optional<CatalogFilters> &facets)
{
    // Points into the caller's facets, so it must not outlive this call. Of groups with the same
    // key the first one counts.
    QHash<QString, const FilterGroup *> groups;
    if (facets) {
        for (const FilterGroup &group : facets->groups)
            if (!groups.contains(group.key))
                groups.insert(group.key, &group);
    }
    QList<FilterChip> chips;
    for (const auto &[key, set] : query.selected) {
        const FilterGroup *group = groupOf(groups, key);
        for (const QString &value : set.values()) {
            const QString option = optionLabel(group, value);
            // A switch's option label says enough alone; other kinds put the group's label before
            // it.
            const bool alone = group && group->kind == FilterKind::toggles;
            chips.append({key, alone ? option : groupLabel(group, key) + QStringLiteral(": ") + option, value});
        }
    }
    // The "!" after the key is what withoutChip() later strips to find the excluded set.
    for (const auto &[key, set] : query.excluded) {
        const FilterGroup *group = groupOf(groups, key);
        for (const QString &value : set.values())
            chips.append({key + QLatin1Char('!'),
                          QStringLiteral("به\u200Cجز ") + groupLabel(group, key) + QStringLiteral(": ")
                              + optionLabel(group, value),
                          value});
    }
    for (const auto &[key, bounds] : query.ranges)
        chips.append({key, groupLabel(groupOf(groups, key), key) + QStringLiteral(": ") + rangeBoundsText(bounds),
                      std::nullopt});
    return chips;
}

CatalogQuery withoutChip(const CatalogQuery &query, const FilterChip &chip)
{
    const bool excluded = chip.group.endsWith(QLatin1Char('!'));
    const QString key = excluded ? chip.group.chopped(1) : chip.group;
    // A missing value means a range, and its one chip takes both bounds away. Otherwise "k!" with
    // value "a" removes "a" from the excluded set of "k", and plain "k" removes it from the
    // selected set.
    if (!chip.value) {
        FilterRanges ranges;
        for (const auto &[k, bounds] : query.ranges)
            if (k != key)
                ranges.insert(k, bounds);
        return query.copyWith({.ranges = ranges});
    }
    if (excluded)
        return query.copyWith({.excluded = withoutValue(query.excluded, key, *chip.value)});
    return query.copyWith({.selected = withoutValue(query.selected, key, *chip.value)});
}

} // namespace lv
