/*
 * Flattens one hero entry of the feed into the value a slide binds to. Identity, title and type
 * come from the entry's content card; backdrop, runtime, genres and ratings come from the entry
 * itself.
 */
#include "features/home/hero_item_model.h"

#include "features/home/post_item.h"
#include "models/variant_list.h"

namespace lv {

HeroItemModel HeroItemModel::fromV3(const HeroItem &item)
{
    const ContentCard &c = item.content;
    HeroItemModel model;
    model.id = c.id;
    model.title = c.title;
    model.type = viewTypeText(c.type);
    // An empty backdrop text still counts as the backdrop.
    model.image = item.backdropUrl ? *item.backdropUrl : c.posterUrl.value_or(QString());
    // A runtime of 95 becomes the text "95"; an unset one stays absent instead of turning into
    // "0".
    if (item.runtimeMinutes)
        model.runtime = QString::number(*item.runtimeMinutes);
    model.ageRating = item.ageRating;
    model.updateReason = item.updateReason;
    for (const Term &term : item.genres.value_or(QList<Term>{}))
        model.genres.append(TaxonomyItem{term.id, term.name, {}, {}, {}});
    model.imdb = item.ratings.imdb;
    if (item.ratings.rottenTomatoes)
        model.rottenTomatoes = double(*item.ratings.rottenTomatoes);
    if (item.ratings.metacritic)
        model.metacritic = double(*item.ratings.metacritic);
    return model;
}

QVariantList HeroItemModel::genreValues() const
{
    return variantListOf(genres);
}

} // namespace lv
