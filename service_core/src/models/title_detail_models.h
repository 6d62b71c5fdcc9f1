#pragma once

#include "models/title_card_models.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lv {

// The synopsis.
struct ContentPlot
{
    std::optional<QString> fa;
    std::optional<QString> en;

    static ContentPlot fromJson(const QJsonObject &object);
};

// The production budget in whole units.
struct ContentBudget
{
    std::optional<qint64> usd;
    std::optional<qint64> toman;

    static ContentBudget fromJson(const QJsonObject &object);
};

// Images and trailer.
struct ContentMedia
{
    std::optional<QString> posterUrl;
    std::optional<QString> backgroundUrl;
    std::optional<QString> featuredUrl;
    std::optional<QString> trailerUrl;

    static ContentMedia fromJson(const QJsonObject &object);
};

// The full scores of a title.
struct Ratings
{
    std::optional<double> imdb;
    std::optional<qint64> imdbVotes;
    std::optional<qint64> rottenTomatoes;
    std::optional<qint64> metacritic;
    std::optional<double> site;
    std::optional<double> users;
    std::optional<qint64> userVotes;
    std::optional<qint64> imdbTop250Rank;

    static Ratings fromJson(const QJsonObject &object);
};

// The title's terms ("years" and "categories" are checked, not kept).
struct ContentTaxonomies
{
    QList<Term> genres;
    QList<Term> countries;
    QList<Term> languages;

    static ContentTaxonomies fromJson(const QJsonObject &object);
};

// One entry of a title's update history.
struct UpdateReason
{
    QString title;
    std::optional<QString> date; // a ready display text

    static UpdateReason fromJson(const QJsonObject &object);
};

// A season inside the series facts: checked, nothing kept.
struct SeasonSummary
{
    static SeasonSummary fromJson(const QJsonObject &object);
};

// Facts of a series.
struct SeriesInfo
{
    SeriesStatus status = SeriesStatus::unknown;
    std::optional<QString> network;
    bool isFinished = false;
    QStringList scheduleDays; // display texts

    static SeriesInfo fromJson(const QJsonObject &object);
};

// One title.
struct ContentDetail
{
    qint64 id = 0;
    ContentType type = ContentType::movie;
    QString title; // the international title
    std::optional<QString> titleFa;
    std::optional<qint64> year;
    std::optional<qint64> runtimeMinutes;
    std::optional<QString> ageRating;
    bool hasDubbed = false;
    bool hasSubtitled = false;
    bool hasStream = false;
    ContentPlot plot;
    std::optional<QString> description;
    std::optional<QString> awards;
    ContentBudget budget;
    ContentMedia media;
    Ratings ratings;
    ContentTaxonomies taxonomies;
    QList<UpdateReason> updateReasons;
    std::optional<SeriesInfo> series; // none when absent, whatever the type

    static ContentDetail fromJson(const QJsonObject &object);
};

// One dubbing artist.
struct DubCastMember
{
    QString name;
    std::optional<QString> role; // display text

    static DubCastMember fromJson(const QJsonObject &object);
};

// A dubbing studio and its artists.
struct DubStudio
{
    QString name;
    std::optional<QString> description;
    QList<DubCastMember> cast;

    static DubStudio fromJson(const QJsonObject &object);
};

// The people of a title.
struct Credits
{
    QList<PersonCard> people;
    QList<DubStudio> dubStudios;

    static Credits fromJson(const QJsonObject &object);
};

// One collection the title belongs to, with some of its titles.
struct CollectionPreview
{
    qint64 id = 0;
    QString title;
    QList<ContentCard> items;

    static CollectionPreview fromJson(const QJsonObject &object);
};

// Titles and collections related to a title.
struct RelatedContent
{
    QList<ContentCard> titles;
    QList<CollectionPreview> collections;

    static RelatedContent fromJson(const QJsonObject &object);
};

// The signed-in user's state of one title.
struct TitleState
{
    bool inWatchlist = false;
    std::optional<EpisodeProgress> resume;
    QList<EpisodeProgress> episodes; // single episodes of a series

    static TitleState fromJson(const QJsonObject &object);
};

} // namespace lv
