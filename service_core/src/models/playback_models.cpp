/*
 * Reads the playable sources of a title and finds episodes within them. A series is read as
 * seasons holding episodes holding sources, anything else as one flat list of sources, and both
 * paths end in StreamSource::fromJson. Unusable sources are left out one by one, while a wrongly
 * typed field in a usable one fails the whole answer. The lookups work on the stored seasons
 * without changing them.
 */
#include "models/playback_models.h"

#include "models/lenient_reader.h"
#include "models/title_card_models.h"

#include <QRegularExpression>

#include <algorithm>

namespace lv {

namespace {

// Leaves out entries that are not objects and sources that fromJson declines, so the result may be
// shorter than the array or empty. A value that is present but not an array throws.
QList<StreamSource> readSources(const QJsonValue &value, const QString &what)
{
    QList<StreamSource> out;
    for (const QJsonValue &entry : Lenient::array(value, what))
        if (entry.isObject())
            if (auto source = StreamSource::fromJson(entry.toObject()))
                out.append(std::move(*source));
    return out;
}

StreamEpisode readEpisode(const QJsonObject &o)
{
    StreamEpisode m;
    // The number is required because episode() and neighbour() find episodes by it; a default of 0
    // would make unnumbered ones look alike.
    m.number = Lenient::requiredInteger(o.value(QLatin1String("number")), QStringLiteral("StreamEpisode.number"));
    m.title = Lenient::text(o.value(QLatin1String("title")), QStringLiteral("StreamEpisode.title"));
    m.sources = readSources(o.value(QLatin1String("sources")), QStringLiteral("StreamEpisode.sources"));
    return m;
}

StreamSeason readSeason(const QJsonObject &o)
{
    StreamSeason m;
    m.number = Lenient::requiredInteger(o.value(QLatin1String("number")), QStringLiteral("StreamSeason.number"));
    m.title = Lenient::text(o.value(QLatin1String("title")), QStringLiteral("StreamSeason.title"));
    m.episodes = Lenient::list<StreamEpisode>(o.value(QLatin1String("episodes")),
                                              QStringLiteral("StreamSeason.episodes"), readEpisode);
    return m;
}

} // namespace

std::optional<StreamSource> StreamSource::fromJson(const QJsonObject &o)
{
    const QJsonValue type = o.value(QLatin1String("type"));
    const auto version = type.isString() ? versionTypeTable().find(type.toString()) : std::nullopt;
    const QJsonValue url = o.value(QLatin1String("url"));
    // This test comes before the other fields so that a source of unknown type is dropped quietly,
    // even if its quality or label would have thrown.
    if (!version || !url.isString())
        return std::nullopt; // nothing else of it is read
    StreamSource m;
    m.type = *version;
    m.url = url.toString();
    m.quality = Lenient::text(o.value(QLatin1String("quality")), QStringLiteral("StreamSource.quality"));
    m.label = Lenient::optText(o.value(QLatin1String("label")), QStringLiteral("StreamSource.label"));
    for (const QJsonValue &entry :
         Lenient::array(o.value(QLatin1String("subtitles")), QStringLiteral("StreamSource.subtitles"))) {
        const QJsonValue subtitleUrl = entry.toObject().value(QLatin1String("url"));
        // A subtitle without a text url is skipped alone and the source is kept. For an entry that
        // is not an object, toObject() above gave an empty object, so looking up its url was
        // harmless.
        if (!entry.isObject() || !subtitleUrl.isString())
            continue;
        // A missing language becomes "fa", but one of the wrong type throws.
        m.subtitles.append({Lenient::text(entry.toObject().value(QLatin1String("language")),
                                          QStringLiteral("StreamSubtitle.language"), QStringLiteral("fa")),
                            subtitleUrl.toString()});
    }
    return m;
}

qint64 StreamSource::height() const
{
    // QRegularExpression's \d is ASCII-only unless Unicode properties are asked for.
    static const QRegularExpression digits(QStringLiteral("(\\d{3,4})"));
    const QRegularExpressionMatch match = digits.match(quality);
    // Takes the first run of three or four digits: "1080p" gives 1080, "720p" gives 720, and "4K"
    // has no such run and gives 0.
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

StreamOptions StreamOptions::fromJson(const QJsonObject &o)
{
    StreamOptions m;
    // Only the exact text "series" takes the season path; a missing or unknown type is read as a
    // flat source list, and the seasons stay empty.
    if (o.value(QLatin1String("type")) != QJsonValue(QStringLiteral("series"))) {
        m.sources = readSources(o.value(QLatin1String("sources")), QStringLiteral("StreamOptions.sources"));
        return m;
    }
    m.type = ContentType::series;
    // The numbers are checked and not stored; a null or non-number entry fails the read even when
    // the seasons themselves are well formed.
    for (const QJsonValue &number :
         Lenient::array(o.value(QLatin1String("season_numbers")), QStringLiteral("StreamOptions.season_numbers")))
        Lenient::requiredInteger(number, QStringLiteral("StreamOptions.season_numbers"));
    m.seasons = Lenient::list<StreamSeason>(o.value(QLatin1String("seasons")), QStringLiteral("StreamOptions.seasons"),
                                            readSeason);
    return m;
}

std::optional<StreamEpisode> StreamOptions::episode(qint64 season, qint64 episode) const
{
    for (const StreamSeason &s : seasons) {
        if (s.number != season)
            continue;
        // If the episode is not in this season, the outer loop goes on, so a later season with the
        // same number is searched too. The first match is returned as a copy.
        for (const StreamEpisode &e : s.episodes)
            if (e.number == episode)
                return e;
    }
    return std::nullopt;
}

// Flattens all episodes into one list ordered by season and then episode, finds the given one and
// moves by step. With seasons 2 (episodes 1, 2) and 1 (episodes 1, 2, 3) the list is 1-1, 1-2,
// 1-3, 2-1, 2-2; from 1-3 at index 2, step 1 gives index 3, which is 2-1. Seasons without episodes
// add nothing and are passed over.
std::optional<EpisodeInSeason> StreamOptions::neighbour(qint64 season, qint64 episode, int step) const
{
    // Stable sorts: seasons or episodes sharing a number keep their stored order.
    QList<StreamSeason> ordered = seasons;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const StreamSeason &a, const StreamSeason &b) { return a.number < b.number; });
    QList<EpisodeInSeason> flat;
    for (const StreamSeason &s : ordered) {
        // Sorted as a copy, like the seasons above, because this method is const and the stored
        // order must stay.
        QList<StreamEpisode> episodes = s.episodes;
        std::stable_sort(episodes.begin(), episodes.end(),
                         [](const StreamEpisode &a, const StreamEpisode &b) { return a.number < b.number; });
        for (const StreamEpisode &e : episodes)
            flat.append({e, s.number});
    }
    for (qsizetype i = 0; i < flat.size(); ++i) {
        if (flat[i].seasonNumber != season || flat[i].episode.number != episode)
            continue;
        const qsizetype at = i + step;
        // The index is signed, so stepping back from the first episode gives -1 and is caught
        // here; there is no wrap-around at either end.
        if (at < 0 || at >= flat.size())
            return std::nullopt;
        return flat[at];
    }
    return std::nullopt;
}

std::optional<EpisodeInSeason> StreamOptions::next(qint64 season, qint64 episode) const
{
    return neighbour(season, episode, 1);
}

std::optional<EpisodeInSeason> StreamOptions::previous(qint64 season, qint64 episode) const
{
    return neighbour(season, episode, -1);
}

ProgressSaved ProgressSaved::fromJson(const QJsonObject &o)
{
    // The saved point is checked by the strict rules and then dropped; "saved" is ignored.
    const QJsonValue progress = o.value(QLatin1String("progress"));
    // A progress that is absent or not an object is accepted unchecked; for an object, only a
    // failure of its read can reach the caller.
    if (progress.isObject())
        EpisodeProgress::fromJson(progress.toObject());
    return {};
}

} // namespace lv
