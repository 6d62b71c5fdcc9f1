#pragma once

#include "models/strict_reader.h"
#include "models/title_card_models.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace lv {

// How a filter of the panel is chosen.
enum class FilterKind { single, multi, multiExclude, range, toggles };

const EnumTable<FilterKind> &filterKindTable(); // wire "multi_exclude" for multiExclude
QString textForm(FilterKind kind);              // "FilterKind.multiExclude"

// One sort choice.
struct SortOption
{
    QString key; // sent as "sort"
    QString label;
    QString defaultOrder = QStringLiteral("desc"); // the order that choosing this sort sets

    static SortOption fromJson(const QJsonObject &json);
};

// One value of a choice filter.
struct FilterOption
{
    QString value;
    QString label;
    qint64 count = 0; // matching titles with this value

    static FilterOption fromJson(const QJsonObject &json);
};

// The bounds of a range filter.
struct FilterRange
{
    double min = 0;
    double max = 0;
    double step = 1.0; // never 0 or less: a slider could not move

    static FilterRange fromJson(const QJsonObject &json);
};

// One filter of the panel.
struct FilterGroup
{
    QString key; // the key of the choice in CatalogQuery
    QString label;
    FilterKind kind = FilterKind::single;
    QList<FilterOption> options;
    std::optional<FilterRange> range;

    static FilterGroup fromJson(const QJsonObject &json);
};

// GET "/catalog/filters": the filter panel for the filters sent.
struct CatalogFilters
{
    std::optional<QString> title;
    qint64 total = 0; // titles matching the filters sent
    QList<SortOption> sorts;
    std::optional<QString> defaultSort;
    QList<FilterGroup> groups;

    static CatalogFilters fromJson(const QJsonObject &json);
};

// GET "/search".
struct SearchResults
{
    QList<ContentCard> content;
    QList<PersonCard> people;

    static SearchResults fromJson(const QJsonObject &json);
};

} // namespace lv
