#pragma once

#include "models/lv_action.h"
#include "models/strict_reader.h"
#include "models/title_card_models.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace lv {

enum class RowStyle { poster, ranked, wide };
enum class CatalogTaxonomy { genres, countries, languages, categories };

const EnumTable<RowStyle> &rowStyleTable();
const EnumTable<CatalogTaxonomy> &catalogTaxonomyTable();
QString textForm(RowStyle style);           // "RowStyle.ranked"
QString textForm(CatalogTaxonomy taxonomy); // "CatalogTaxonomy.genres"

// One slide of the hero carousel.
struct HeroItem
{
    ContentCard content;
    std::optional<QString> backdropUrl;
    std::optional<qint64> year;
    std::optional<QList<Term>> genres; // none when absent, unlike an empty list
    std::optional<qint64> runtimeMinutes;
    std::optional<QString> ageRating;
    std::optional<QString> updateReason;
    CardRatings ratings;

    static HeroItem fromJson(const QJsonObject &json);
};

// One card of an updated-series row.
struct SeriesUpdateItem
{
    ContentCard content;
    std::optional<QString> backdropUrl;
    std::optional<QString> updateReason;

    static SeriesUpdateItem fromJson(const QJsonObject &json);
};

// One taxonomy term tile.
struct TermCard
{
    qint64 id = 0;
    QString name;
    QString slug;
    ArchiveLink archive;
    std::optional<QString> imageUrl;

    static TermCard fromJson(const QJsonObject &json);
};

// One topic tile.
struct TopicCard
{
    qint64 id = 0;
    QString slug;
    QString title;
    std::optional<QString> imageUrl;

    static TopicCard fromJson(const QJsonObject &json);
};

// One banner of an image slider.
struct ImageSlide
{
    QString imageUrl;
    std::optional<QString> title;
    LvAction action;

    static ImageSlide fromJson(const QJsonObject &json);
};

// The seven row kinds. Every row has an id (rows already shown are dropped by
// it) and an optional title.
struct HeroWidget
{
    QString id;
    std::optional<QString> title;
    QList<HeroItem> items;
};

struct ContentRowWidget
{
    QString id;
    std::optional<QString> title;
    QList<ContentCard> items;
    RowStyle style = RowStyle::poster;
    std::optional<ArchiveLink> archive; // the see-all target
    bool freeOnly = false;              // the row lists only free titles
};

struct SeriesUpdatesWidget
{
    QString id;
    std::optional<QString> title;
    QList<SeriesUpdateItem> items;
    std::optional<ArchiveLink> archive;
    bool freeOnly = false;
};

struct TermRowWidget
{
    QString id;
    std::optional<QString> title;
    QList<TermCard> items;
    std::optional<CatalogTaxonomy> taxonomy;
};

struct TopicRowWidget
{
    QString id;
    std::optional<QString> title;
    QList<TopicCard> items;
};

struct ImageSliderWidget
{
    QString id;
    std::optional<QString> title;
    QList<ImageSlide> slides;
};

struct ContinueWatchingWidget
{
    QString id;
    std::optional<QString> title;
    QList<ContinueItem> items;
};

// One row of the home feed or of a topic page: a closed family of seven kinds.
class HomeWidget
{
public:
    using Kind = std::variant<HeroWidget, ContentRowWidget, SeriesUpdatesWidget, TermRowWidget, TopicRowWidget,
                              ImageSliderWidget, ContinueWatchingWidget>;

    HomeWidget(Kind kind) : m_kind(std::move(kind)) { }

    // No row for a "type" that is none of the seven; the id, title and archive
    // are read before the type, so a malformed entry of any type fails.
    static std::optional<HomeWidget> fromJson(const QJsonObject &json);

    const Kind &kind() const { return m_kind; }
    template<typename W>
    const W *as() const
    {
        return std::get_if<W>(&m_kind);
    }
    const QString &id() const;
    const std::optional<QString> &title() const;

private:
    Kind m_kind;
};

// The rows of a row list, in order; rows of unknown type are left out. Absent
// or null gives no rows.
QList<HomeWidget> parseWidgets(const QJsonValue &value);

} // namespace lv
