/*
 * Builds the title page's model from the server's answers. ContentDetailModel::fromV3 is the entry
 * point: it cleans the texts, turns numbers into text and hands each section to the fromV3 of its
 * own type. Credits, related titles and the user's state are optional, and a missing one leaves
 * its part at the default. The remaining functions compute texts and lists from the finished
 * values when a view reads them.
 */
#include "features/content/content_detail_model.h"

#include "features/content/title_html.h"
#include "models/variant_list.h"

namespace lv {

namespace TitleText {

std::optional<QString> clean(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QString number(qint64 value)
{
    return QString::number(value);
}

QString number(double value)
{
    return shortestReal(value);
}

} // namespace TitleText

namespace {

// The held type picks the overload of TitleText::number: a qint64 prints as plain digits, a double
// keeps a fractional part. A missing value stays missing and does not become "0".
template<typename T>
std::optional<QString> numberOf(const std::optional<T> &value)
{
    if (!value)
        return std::nullopt;
    return TitleText::number(*value);
}

QList<TaxonomyItemDef> itemsOf(const QList<Term> &terms)
{
    QList<TaxonomyItemDef> out;
    for (const Term &term : terms)
        out << TaxonomyItemDef{term.id, term.name};
    return out;
}

QList<PostItem> postItems(const QList<ContentCard> &cards)
{
    QList<PostItem> out;
    for (const ContentCard &card : cards)
        out << PostItem::fromCard(card);
    return out;
}

} // namespace

ContentMediaModel ContentMediaModel::fromV3(const ContentMedia &media)
{
    // The values are matched to the fields by position. All four are optional texts, so a changed
    // field order in the struct would still compile and mix them up.
    return {media.posterUrl, media.backgroundUrl, media.trailerUrl, media.featuredUrl};
}

ContentRatings ContentRatings::fromV3(const Ratings &ratings)
{
    // Filled by position as well: the order here must follow the order of the fields in
    // ContentRatings.
    return {numberOf(ratings.imdb), numberOf(ratings.rottenTomatoes), numberOf(ratings.users),
            numberOf(ratings.metacritic)};
}

ContentTaxonomiesModel ContentTaxonomiesModel::fromV3(const ContentTaxonomies &taxonomies)
{
    return {itemsOf(taxonomies.genres), itemsOf(taxonomies.countries), itemsOf(taxonomies.languages)};
}

QVariantList ContentTaxonomiesModel::genreList() const { return variantListOf(genres); }
QVariantList ContentTaxonomiesModel::countryList() const { return variantListOf(countries); }
QVariantList ContentTaxonomiesModel::languageList() const { return variantListOf(languages); }

std::optional<QString> SeriesInfoModel::statusLabel(SeriesStatus status)
{
    // An unknown status leaves the switch without a label, so the view gets an empty text and not
    // a made-up state.
    switch (status) {
    case SeriesStatus::running: return QStringLiteral("در حال پخش");
    case SeriesStatus::ended: return QStringLiteral("پایان‌یافته");
    case SeriesStatus::renewed: return QStringLiteral("تمدیدشده");
    case SeriesStatus::hiatus: return QStringLiteral("وقفه در پخش");
    case SeriesStatus::unknown: break;
    }
    return std::nullopt;
}

SeriesInfoModel SeriesInfoModel::fromV3(const SeriesInfo &series)
{
    return {statusLabel(series.status), series.network, series.scheduleDays};
}

QString ContentExtraInfo::grouped(qint64 value)
{
    const QString digits = QString::number(value);
    // Skips the minus sign, so that no comma lands right after it: -123 stays "-123".
    const qsizetype start = digits.startsWith(QLatin1Char('-')) ? 1 : 0;
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const qsizetype left = digits.size() - i; // digits from here to the end
        // A comma goes in front of a digit when a multiple of three digits is left, counting that
        // digit. For 1234567 this holds with 6 and 3 left, which gives "1,234,567". The first
        // digit is left out, so 123456 does not start with a comma.
        if (i > start && left % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

ContentExtraInfo ContentExtraInfo::fromV3(const ContentDetail &detail)
{
    ContentExtraInfo info;
    info.top250Rank = numberOf(detail.ratings.imdbTop250Rank);
    info.awards = TitleText::clean(detail.awards);
    // Dollars come first, then tomans, joined by " / " when both are known. With neither, the
    // budget stays unset and is not an empty text.
    QStringList parts;
    if (detail.budget.usd)
        parts << grouped(*detail.budget.usd) + QStringLiteral(" دلار");
    if (detail.budget.toman)
        parts << grouped(*detail.budget.toman) + QStringLiteral(" تومان");
    if (!parts.isEmpty())
        info.budget = parts.join(QStringLiteral(" / "));
    for (const UpdateReason &reason : detail.updateReasons)
        info.updates << UpdateReasonView{reason.title, reason.date};
    return info;
}

QVariantList ContentExtraInfo::updateList() const { return variantListOf(updates); }

QString ContentExtraInfo::updatesLine() const
{
    QStringList titles;
    for (const UpdateReasonView &update : updates)
        titles << update.title;
    return titles.join(QStringLiteral(" • "));
}

Person Person::fromV3(const PersonCard &card)
{
    return {card.id, card.name, card.imageUrl};
}

CollectionModel CollectionModel::fromV3(const CollectionPreview &collection)
{
    return {collection.title, postItems(collection.items)};
}

DubStudioView DubStudioView::fromV3(const DubStudio &studio)
{
    return {studio, studio.name};
}

QString DubStudioView::castChip(const DubCastMember &member)
{
    if (member.role && !member.role->isEmpty())
        return member.name + QStringLiteral(" (") + *member.role + QStringLiteral(")");
    return member.name;
}

QString DubStudioView::descriptionText() const
{
    return studio.description.value_or(QString()).trimmed();
}

QStringList DubStudioView::castChips() const
{
    QStringList out;
    for (const DubCastMember &member : studio.cast)
        out << castChip(member);
    return out;
}

// Compares the studio field by field, so a value that is not listed here does not count as a
// difference. A field that starts to matter to the views has to be added.
bool DubStudioView::operator==(const DubStudioView &other) const
{
    if (name != other.name || studio.name != other.studio.name || studio.description != other.studio.description
        || studio.cast.size() != other.studio.cast.size())
        return false;
    // The sizes are known to be equal by now, so the same index is valid in both lists. Order
    // counts: the same cast in another order is a difference.
    for (qsizetype i = 0; i < studio.cast.size(); ++i)
        if (studio.cast.at(i).name != other.studio.cast.at(i).name
            || studio.cast.at(i).role != other.studio.cast.at(i).role)
            return false;
    return true;
}

ContentDetailModel ContentDetailModel::fromV3(const ContentDetail &detail, const std::optional<Credits> &credits,
                                              const std::optional<RelatedContent> &related,
                                              const std::optional<TitleState> &state)
{
    ContentDetailModel m;
    m.id = detail.id;
    m.titleFa = TitleText::clean(detail.titleFa);
    // The Persian title is preferred, and the server's main title stands in when it is missing or
    // blank. This reads the cleaned titleFa, so it must follow the line above.
    m.title = m.titleFa.value_or(detail.title);
    m.type = viewTypeText(detail.type);
    m.titleEn = detail.title;
    m.year = numberOf(detail.year);
    m.runtime = numberOf(detail.runtimeMinutes);
    m.ageRating = TitleText::clean(detail.ageRating);
    m.plotFa = TitleText::clean(detail.plot.fa);
    m.plotEn = TitleText::clean(detail.plot.en);
    m.description = TitleText::clean(detail.description);
    m.media = ContentMediaModel::fromV3(detail.media);
    m.ratings = ContentRatings::fromV3(detail.ratings);
    m.taxonomies = ContentTaxonomiesModel::fromV3(detail.taxonomies);
    // Stays unset for a title without series data, which is what hasSeriesInfo reports.
    if (detail.series)
        m.seriesInfo = SeriesInfoModel::fromV3(*detail.series);
    m.extraInfo = ContentExtraInfo::fromV3(detail);
    // Without credits the cast and the dubbing studios stay empty.
    if (credits) {
        for (const PersonCard &card : credits->people)
            m.cast << Person::fromV3(card);
        for (const DubStudio &studio : credits->dubStudios)
            m.dubStudios << DubStudioView::fromV3(studio);
    }
    if (related) {
        m.related = postItems(related->titles);
        // A collection without items is left out, so no heading appears above an empty row.
        for (const CollectionPreview &collection : related->collections)
            if (!collection.items.isEmpty())
                m.collections << CollectionModel::fromV3(collection);
    }
    // A missing state counts as not in the watchlist.
    m.inWatchlist = state && state->inWatchlist;
    return m;
}

QString ContentDetailModel::descriptionHtml() const
{
    return TitleHtml::safeFragment(descriptionText());
}

bool ContentDetailModel::showsDescription() const
{
    // A description may be present and still show nothing, so the visible text is tested and not
    // just whether a value exists.
    return description && TitleHtml::hasVisibleText(*description);
}

} // namespace lv
