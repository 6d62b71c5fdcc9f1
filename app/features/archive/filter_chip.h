#pragma once

#include "models/catalog_models.h"
#include "models/catalog_query.h"

#include <QList>
#include <QString>

#include <optional>

namespace lv {

// One removable chip of the active filters: a selected value, an excluded
// value (group ends with "!") or a range (no value).
struct FilterChip
{
    QString group;
    QString label;
    std::optional<QString> value;

    QString valueText() const { return value.value_or(QString()); }
    bool isRange() const { return !value; }
    bool operator==(const FilterChip &) const = default;
};

// A bound as text: a whole number as its digits, a real in its shortest form
// with a fractional part ("7.5", "7.0").
QString rangeNumberText(const RangeNumber &number);
// "X", "X تا Y", "از X", "تا Y" or empty.
QString rangeBoundsText(const RangeBounds &bounds);

// The chips of the query, labelled from the facets when it has them.
QList<FilterChip> activeFilterChips(const CatalogQuery &query, const std::optional<CatalogFilters> &facets);

// The query without the filter the chip stands for.
CatalogQuery withoutChip(const CatalogQuery &query, const FilterChip &chip);

} // namespace lv
