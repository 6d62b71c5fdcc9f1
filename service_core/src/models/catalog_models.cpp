/*
 * Turns the JSON of the filter panel and of the search answer into plain value types. Each
 * fromJson wraps its object in a StrictReader labelled with the type's name and copies out one key
 * after another. Nested types are asked for through the reader, so CatalogFilters leads to
 * FilterGroup, and that to FilterOption and FilterRange. One table of kind names serves both the
 * parsing and the text form.
 */
#include "models/catalog_models.h"

namespace lv {

const EnumTable<FilterKind> &filterKindTable()
{
    static const EnumTable<FilterKind> table{{
        {FilterKind::single, QStringLiteral("single")},
        {FilterKind::multi, QStringLiteral("multi")},
        {FilterKind::multiExclude, QStringLiteral("multi_exclude")},
        {FilterKind::range, QStringLiteral("range")},
        {FilterKind::toggles, QStringLiteral("toggles")},
    }};
    return table;
}

QString textForm(FilterKind kind)
{
    // multiExclude is spelled out because its wire name "multi_exclude" differs from the member
    // name; the other wire names match, so range gives "FilterKind.range".
    return kind == FilterKind::multiExclude ? QStringLiteral("FilterKind.multiExclude")
                                            : QStringLiteral("FilterKind.") + filterKindTable().wireOf(kind);
}

SortOption SortOption::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "SortOption");
    SortOption s;
    s.key = r.text("key");
    s.label = r.text("label");
    s.defaultOrder = r.text("default_order", QStringLiteral("desc"));
    return s;
}

FilterOption FilterOption::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "FilterOption");
    FilterOption o;
    o.value = r.text("value");
    o.label = r.text("label");
    o.count = r.integer("count", 0);
    return o;
}

FilterRange FilterRange::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "FilterRange");
    FilterRange range;
    range.min = r.real("min");
    range.max = r.real("max");
    range.step = r.real("step", 1.0);
    // The negated test also catches a NaN, which "step <= 0" would let through. A step of 0 or -2
    // becomes 1.0.
    if (!(range.step > 0))
        range.step = 1.0;
    return range;
}

FilterGroup FilterGroup::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "FilterGroup");
    FilterGroup g;
    g.key = r.text("key");
    g.label = r.text("label");
    g.kind = r.enumeration("kind", filterKindTable());
    // Options and range are read whatever the kind is, so code that uses a group must test the
    // optional range and not infer it from the kind.
    g.options = r.objectsOr<FilterOption>("options");
    g.range = r.optObject<FilterRange>("range");
    return g;
}

CatalogFilters CatalogFilters::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "CatalogFilters");
    CatalogFilters f;
    f.title = r.optText("title");
    f.total = r.integer("total", 0);
    f.sorts = r.objectsOr<SortOption>("sorts");
    f.defaultSort = r.optText("default_sort");
    // Read for the reader's check alone; CatalogFilters keeps no default order.
    r.optText("default_order");
    f.groups = r.objectsOr<FilterGroup>("groups");
    return f;
}

SearchResults SearchResults::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "SearchResults");
    SearchResults s;
    s.content = r.objectsOr<ContentCard>("content");
    // The two totals are likewise read and dropped.
    r.integer("content_total", 0);
    s.people = r.objectsOr<PersonCard>("people");
    r.integer("people_total", 0);
    return s;
}

} // namespace lv
