/*
 * Static helpers for QML that take a tile or slide as a QVariant, check that it holds the expected
 * type and do nothing, or return an empty map, when it does not.
 */
#include "features/home/browse_views.h"

#include "features/home/post_item.h"
#include "features/home/image_slide_item.h"
#include "features/home/taxonomy_item.h"
#include "utils/open_action.h"

namespace lv {

QVariantMap BrowseViews::tileFilters(const QVariant &tile, const QString &rowTaxonomy)
{
    if (!tile.canConvert<TaxonomyItem>())
        return {};
    return tile.value<TaxonomyItem>().clickTarget(rowTaxonomy).searchFilters;
}

QString BrowseViews::shortestReal(double value)
{
    // The lv:: prefix reaches the free function; the bare name would find this method and recurse
    // without end.
    return lv::shortestReal(value);
}

void BrowseViews::openSlide(const QVariant &slide, const QJSValue &confirmUrl)
{
    if (!slide.canConvert<ImageSlideItem>())
        return;
    std::optional<ConfirmUrl> confirm;
    if (confirmUrl.isCallable())
        confirm = [confirmUrl](const QString &url) {
            QJSValue callback = confirmUrl;
            callback.call({QJSValue(url)});
        };
    openAction(slide.value<ImageSlideItem>().slide.action, confirm);
}

} // namespace lv
