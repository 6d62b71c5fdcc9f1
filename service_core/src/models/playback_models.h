#pragma once

#include "models/title_enums.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace lv {

// A sidecar subtitle of a stream.
struct StreamSubtitle
{
    QString language = QStringLiteral("fa");
    QString url;
};

// One stream in one language version and one quality.
struct StreamSource
{
    QString quality; // display text, e.g. "1080p"
    VersionType type = VersionType::original;
    std::optional<QString> label;
    QString url;
    QList<StreamSubtitle> subtitles;

    // Nothing for an entry without a known version or a text URL.
    static std::optional<StreamSource> fromJson(const QJsonObject &object);
    // The first run of three or four ASCII digits in the quality; 0 without one.
    qint64 height() const;
};

struct StreamEpisode
{
    qint64 number = 0;
    QString title;
    QList<StreamSource> sources;
};

struct StreamSeason
{
    qint64 number = 0;
    QString title;
    QList<StreamEpisode> episodes;
};

// An episode with the number of the season it belongs to.
struct EpisodeInSeason
{
    StreamEpisode episode;
    qint64 seasonNumber = 0;
};

// What can be played of a title: a film's sources, or a series' seasons.
struct StreamOptions
{
    ContentType type = ContentType::movie;
    QList<StreamSource> sources; // empty for a series
    QList<StreamSeason> seasons; // empty for a film

    static StreamOptions fromJson(const QJsonObject &object);

    // The first matching episode of the first season holding it, in stored order.
    std::optional<StreamEpisode> episode(qint64 season, qint64 episode) const;
    // Neighbours in the order of season number, then episode number.
    std::optional<EpisodeInSeason> next(qint64 season, qint64 episode) const;
    std::optional<EpisodeInSeason> previous(qint64 season, qint64 episode) const;

private:
    std::optional<EpisodeInSeason> neighbour(qint64 season, qint64 episode, int step) const;
};

// The answer of a progress save: it carries nothing.
struct ProgressSaved
{
    static ProgressSaved fromJson(const QJsonObject &object);
};

} // namespace lv
