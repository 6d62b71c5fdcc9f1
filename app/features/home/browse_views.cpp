#include "features/home/browse_views.h"

#include "features/home/post_item.h"
#include "features/home/taxonomy_item.h"

namespace lv {

QVariantMap BrowseViews::tileFilters(const QVariant &tile, const QString &rowTaxonomy)
{
    if (!tile.canConvert<TaxonomyItem>())
        return {};
    return tile.value<TaxonomyItem>().clickTarget(rowTaxonomy).searchFilters;
}

QString BrowseViews::shortestReal(double value)
{
    return lv::shortestReal(value);
}

} // namespace lv
