#pragma once

#include "models/title_enums.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace lv {

// The short scores shown on a card.
struct CardRatings
{
    std::optional<double> imdb;
    std::optional<qint64> rottenTomatoes;
    std::optional<qint64> metacritic;
    std::optional<double> users;

    static CardRatings fromJson(const QJsonObject &object);
};

// The card of one title in every list.
struct ContentCard
{
    qint64 id = 0;
    ContentType type = ContentType::movie;
    QString title;
    std::optional<QString> subtitle;
    std::optional<qint64> year;
    std::optional<QString> posterUrl;
    CardRatings ratings;
    bool isFree = false;

    static ContentCard fromJson(const QJsonObject &object);
};

// One taxonomy term (genre, country, language, ...).
struct Term
{
    qint64 id = 0;
    QString name;
    QString slug;

    static Term fromJson(const QJsonObject &object);
};

// A resume point of a film or of one episode, in whole seconds.
struct EpisodeProgress
{
    qint64 positionSeconds = 0;
    qint64 durationSeconds = 0;
    std::optional<qint64> season;
    std::optional<qint64> episode;
    qint64 progressPercent = 0;
    bool completed = false;
    // The entry names an episode to start from its beginning: the position is not used.
    bool isNextEpisode = false;
    std::optional<QString> episodeTitle;

    static EpisodeProgress fromJson(const QJsonObject &object);
};

// One entry of the in-progress history and of the continue-watching rows.
struct ContinueItem
{
    ContentCard content;
    EpisodeProgress resume;

    static ContinueItem fromJson(const QJsonObject &object);
};

// One person of a title's credits or of search results.
struct PersonCard
{
    qint64 id = 0;
    QString name;
    PersonRole role = PersonRole::actor;
    std::optional<QString> nameFa;
    std::optional<QString> imageUrl;
    QList<PersonRole> roles;

    static PersonCard fromJson(const QJsonObject &object);
};

// The answer to adding a title to the watchlist or removing it.
struct WatchlistChange
{
    QString message;
    bool inWatchlist = false;

    static WatchlistChange fromJson(const QJsonObject &object);
};

} // namespace lv
