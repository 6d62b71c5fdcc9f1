/*
 * Picks a tile's click target from the first optional set, leaving the search filters empty for a
 * topic.
 */
#include "features/home/taxonomy_item.h"

namespace lv {

TaxonomyItem::Target TaxonomyItem::clickTarget(const QString &rowTaxonomy) const
{
    if (topicSlug)
        return {topicSlug, {}};
    if (archive)
        return {std::nullopt, archive->filters};
    return {std::nullopt, SearchFilters::taxonomy(rowTaxonomy, id)};
}

} // namespace lv
