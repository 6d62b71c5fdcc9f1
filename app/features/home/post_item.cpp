/*
 * Builds poster cards from the service's content cards and formats their texts. Absent ratings and
 * years stay absent, while a missing poster becomes empty text.
 */
#include "features/home/post_item.h"

#include <QLocale>

namespace lv {

QString viewTypeText(ContentType type)
{
    return type == ContentType::series ? QStringLiteral("series") : QStringLiteral("movies");
}

QString shortestReal(double value)
{
    // The shortest form may use an exponent, as in "1e+20". It is then written again in fixed
    // notation, and since that has no point, ".0" is added.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (text.contains(QLatin1Char('e')))
        text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

PostItem PostItem::fromCard(const ContentCard &card, const CardOptions &options)
{
    PostItem item;
    item.id = card.id;
    item.title = card.title;
    item.subtitle = card.subtitle;
    item.type = viewTypeText(card.type);
    item.poster = card.posterUrl.value_or(QString());
    if (card.year)
        item.year = QString::number(*card.year);
    item.imdb = card.ratings.imdb;
    if (card.ratings.rottenTomatoes)
        item.rottenTomatoes = double(*card.ratings.rottenTomatoes);
    if (card.ratings.metacritic)
        item.metacritic = double(*card.ratings.metacritic);
    // The flag is cleared when the caller asks to hide it, even for a free title.
    item.isFree = card.isFree && !options.hideFree;
    item.updateReason = options.updateReason;
    return item;
}

PostItem PostItem::withPoster(const std::optional<QString> &poster) const
{
    if (!poster || poster->isEmpty())
        return *this;
    PostItem copy = *this;
    copy.poster = *poster;
    return copy;
}

QString PostItem::imdbText() const
{
    // A rating of 0 counts as no rating and gives no text.
    return imdb && *imdb > 0 ? shortestReal(*imdb) : QString();
}

} // namespace lv
