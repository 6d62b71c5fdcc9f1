/*
 * Turns the typed widgets of the feed into the items that row views draw, keeping the service's
 * order and leaving out no entry. HomeRowsModel calls these functions both to fill its roles and
 * to compare an old row with a new one, so a result must depend on nothing but the row passed in.
 */
#include "features/home/home_row_views.h"

namespace lv {

QList<PostItem> RowViews::cards(const ContentRowWidget &row)
{
    QList<PostItem> out;
    // The row's freeOnly is passed as hideFree, so in a free-only row a free title comes out with
    // isFree false.
    for (const ContentCard &card : row.items)
        out.append(PostItem::fromCard(card, {row.freeOnly, std::nullopt}));
    return out;
}

QList<PostItem> RowViews::updates(const SeriesUpdatesWidget &row)
{
    QList<PostItem> out;
    // The backdrop takes the poster's place only when it is set and not empty; otherwise the
    // card's poster stays.
    for (const SeriesUpdateItem &item : row.items)
        out.append(PostItem::fromCard(item.content, {row.freeOnly, item.updateReason}).withPoster(item.backdropUrl));
    return out;
}

std::optional<ArchiveInfo> RowViews::archive(const std::optional<ArchiveLink> &link)
{
    return link ? std::optional(ArchiveInfo::fromLink(*link)) : std::nullopt;
}

QList<TaxonomyItem> RowViews::terms(const TermRowWidget &row)
{
    QList<TaxonomyItem> out;
    for (const TermCard &term : row.items)
        out.append(TaxonomyItem{term.id, term.name, term.imageUrl, ArchiveInfo::fromLink(term.archive), std::nullopt});
    return out;
}

QList<TaxonomyItem> RowViews::topics(const TopicRowWidget &row)
{
    QList<TaxonomyItem> out;
    // Topics carry a slug and no archive, terms the reverse; the last two positions of the
    // initializer hold them.
    for (const TopicCard &topic : row.items)
        out.append(TaxonomyItem{topic.id, topic.title, topic.imageUrl, std::nullopt, topic.slug});
    return out;
}

QString RowViews::taxonomy(const TermRowWidget &row)
{
    if (!row.taxonomy)
        return QStringLiteral("genres");
    // Without a default label the compiler can warn when a new enumerator has no case; the return
    // below covers values outside the four.
    switch (*row.taxonomy) {
    case CatalogTaxonomy::genres: return QStringLiteral("genres");
    case CatalogTaxonomy::countries: return QStringLiteral("countries");
    case CatalogTaxonomy::languages: return QStringLiteral("languages");
    case CatalogTaxonomy::categories: return QStringLiteral("categories");
    }
    return QStringLiteral("genres");
}

QList<HeroItemModel> RowViews::heroes(const HeroWidget &row)
{
    QList<HeroItemModel> out;
    for (const HeroItem &item : row.items)
        out.append(HeroItemModel::fromV3(item));
    return out;
}

QList<ImageSlideItem> RowViews::slides(const ImageSliderWidget &row)
{
    QList<ImageSlideItem> out;
    for (const ImageSlide &slide : row.slides)
        out.append(ImageSlideItem{slide});
    return out;
}

QList<ContinueWatchingItemModel> RowViews::continueItems(const ContinueWatchingWidget &row)
{
    QList<ContinueWatchingItemModel> out;
    for (const ContinueItem &item : row.items)
        out.append(ContinueWatchingItemModel::fromV3(item));
    return out;
}

bool RowViews::ranked(const ContentRowWidget &row)
{
    return row.style == RowStyle::ranked;
}

} // namespace lv
