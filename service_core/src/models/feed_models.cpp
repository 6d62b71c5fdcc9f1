/*
 * Builds the rows of the home page from JSON. parseWidgets walks the array and hands each object
 * to HomeWidget::fromJson, which reads the shared fields, picks a widget type by "type" and has
 * the items parsed as the matching card type. Each result is a HomeWidget that wraps one of these
 * widget types in a variant. A list or element of the wrong shape throws ParseError and ends the
 * whole parse, while a row of unknown type gives nullopt and is merely left out.
 */
#include "models/feed_models.h"

namespace lv {

namespace {

constexpr char kRow[] = "HomeWidget";

template<typename E>
std::optional<E> memberNamed(const QJsonValue &value, const EnumTable<E> &table)
{
    // The forgiving lookup: a wrong type or an unknown name gives nullopt, and the caller chooses
    // what that means.
    return value.isString() ? table.find(value.toString()) : std::nullopt;
}

} // namespace

const EnumTable<RowStyle> &rowStyleTable()
{
    static const EnumTable<RowStyle> table{{
        {RowStyle::poster, QStringLiteral("poster")},
        {RowStyle::ranked, QStringLiteral("ranked")},
        {RowStyle::wide, QStringLiteral("wide")},
    }};
    return table;
}

const EnumTable<CatalogTaxonomy> &catalogTaxonomyTable()
{
    static const EnumTable<CatalogTaxonomy> table{{
        {CatalogTaxonomy::genres, QStringLiteral("genres")},
        {CatalogTaxonomy::countries, QStringLiteral("countries")},
        {CatalogTaxonomy::languages, QStringLiteral("languages")},
        {CatalogTaxonomy::categories, QStringLiteral("categories")},
    }};
    return table;
}

QString textForm(RowStyle style)
{
    return QStringLiteral("RowStyle.") + rowStyleTable().wireOf(style);
}

QString textForm(CatalogTaxonomy taxonomy)
{
    return QStringLiteral("CatalogTaxonomy.") + catalogTaxonomyTable().wireOf(taxonomy);
}

HeroItem HeroItem::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "HeroItem");
    HeroItem h;
    h.content = r.object<ContentCard>("content");
    h.backdropUrl = r.optText("backdrop_url");
    h.year = r.optInteger("year");
    // objects is called without a default, so an absent or null list is caught first and leaves
    // genres empty.
    if (!r.isNothing("genres"))
        h.genres = r.objects<Term>("genres");
    h.runtimeMinutes = r.optInteger("runtime_minutes");
    h.ageRating = r.optText("age_rating");
    r.optText("plot");
    h.updateReason = r.optText("update_reason");
    // Missing ratings become a default CardRatings, so users of the item have no optional to test.
    h.ratings = r.optObject<CardRatings>("ratings").value_or(CardRatings{});
    return h;
}

SeriesUpdateItem SeriesUpdateItem::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "SeriesUpdateItem");
    SeriesUpdateItem s;
    s.content = r.object<ContentCard>("content");
    s.backdropUrl = r.optText("backdrop_url");
    s.updateReason = r.optText("update_reason");
    return s;
}

TermCard TermCard::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "TermCard");
    TermCard t;
    // The taxonomy must be in the table, though the card does not keep it. The row's own
    // "terms_taxonomy" goes through memberNamed instead, where an unknown name is tolerated.
    r.enumeration("taxonomy", catalogTaxonomyTable());
    t.id = r.integer("id");
    t.name = r.text("name");
    t.slug = r.text("slug");
    t.archive = r.object<ArchiveLink>("archive");
    t.imageUrl = r.optText("image_url");
    // Read but not kept, like the taxonomy.
    r.integer("count", 0);
    return t;
}

TopicCard TopicCard::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "TopicCard");
    TopicCard t;
    t.id = r.integer("id");
    t.slug = r.text("slug");
    t.title = r.text("title");
    t.imageUrl = r.optText("image_url");
    return t;
}

ImageSlide ImageSlide::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "ImageSlide");
    ImageSlide s;
    s.imageUrl = r.text("image_url");
    s.title = r.optText("title");
    r.optText("subtitle");
    s.action = LvAction::read(r, "action");
    return s;
}

std::optional<HomeWidget> HomeWidget::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, kRow);
    // Checked before the type is looked at, so that no entry escapes them.
    const QString id = r.text("id");
    const std::optional<QString> title = r.optText("title");
    // Read for every kind of row, although only content_row and series_updates keep it.
    const std::optional<ArchiveLink> archive = r.optObject<ArchiveLink>("archive");
    // Only a JSON true counts; a missing key, 1 or the text "true" gives false.
    const bool freeOnly = r.value("free_only") == QJsonValue(true);

    const QJsonValue type = r.value("type");
    // A row whose type is missing or not a text is left out like one of an unknown type.
    if (!type.isString())
        return std::nullopt;
    const QString kind = type.toString();
    if (kind == QLatin1String("hero"))
        return HomeWidget(HeroWidget{id, title, r.objectsOr<HeroItem>("items")});
    // An unknown or missing style falls back to poster, so the row is still shown.
    if (kind == QLatin1String("content_row"))
        return HomeWidget(ContentRowWidget{id, title, r.objectsOr<ContentCard>("items"),
                                           memberNamed(r.value("style"), rowStyleTable()).value_or(RowStyle::poster),
                                           archive, freeOnly});
    if (kind == QLatin1String("series_updates"))
        return HomeWidget(SeriesUpdatesWidget{id, title, r.objectsOr<SeriesUpdateItem>("items"), archive, freeOnly});
    // The taxonomy has no fallback: it stays empty when it is not recognised.
    if (kind == QLatin1String("term_row"))
        return HomeWidget(TermRowWidget{id, title, r.objectsOr<TermCard>("items"),
                                        memberNamed(r.value("terms_taxonomy"), catalogTaxonomyTable())});
    if (kind == QLatin1String("topic_row"))
        return HomeWidget(TopicRowWidget{id, title, r.objectsOr<TopicCard>("items")});
    // This kind keeps its entries under "slides", not "items".
    if (kind == QLatin1String("image_slider"))
        return HomeWidget(ImageSliderWidget{id, title, r.objectsOr<ImageSlide>("slides")});
    if (kind == QLatin1String("continue_watching"))
        return HomeWidget(ContinueWatchingWidget{id, title, r.objectsOr<ContinueItem>("items")});
    return std::nullopt;
}

const QString &HomeWidget::id() const
{
    // The spelled-out return type matters: without it the lambda would return a copy, and the
    // method a reference to a dead temporary. Each alternative of the variant must have an id, and
    // a title for the method below. The reference lives no longer than the widget.
    return std::visit([](const auto &w) -> const QString & { return w.id; }, m_kind);
}

const std::optional<QString> &HomeWidget::title() const
{
    return std::visit([](const auto &w) -> const std::optional<QString> & { return w.title; }, m_kind);
}

QList<HomeWidget> parseWidgets(const QJsonValue &value)
{
    QList<HomeWidget> rows;
    // No list at all means no rows and is not an error.
    if (value.isNull() || value.isUndefined())
        return rows;
    if (!value.isArray())
        throw ParseError(QStringLiteral("Expected a list of rows, got %1.").arg(StrictReader::typeName(value)));
    const QJsonArray array = value.toArray();
    // The index counts elements of the array, skipped rows included, so a text in third place is
    // reported at index 2.
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        if (!element.isObject())
            throw ParseError(QStringLiteral("Expected a row object at index %1, got %2.")
                                 .arg(i)
                                 .arg(StrictReader::typeName(element)));
        // Order is kept and a skipped row leaves no gap: a hero, an unknown row and a topic_row
        // give two rows.
        if (auto row = HomeWidget::fromJson(element.toObject()))
            rows.append(std::move(*row));
    }
    return rows;
}

} // namespace lv
