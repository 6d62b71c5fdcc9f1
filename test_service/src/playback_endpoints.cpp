/*
 * Prepares the stream answers of all titles up front and serves them by id from one signed-in
 * route. StreamPlaces turns a title into JSON and, while doing so, registers each video and
 * subtitle file it names with the service's MediaFiles, so the URLs in an answer already have a
 * place behind them. Besides the catalogue there are special titles for refused, stalled, missing
 * and partly withdrawn streams. After set-up the route only reads the finished table.
 */
#include "playback_endpoints.h"

#include "media_files.h"
#include "test_service.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace lv::testservice {

namespace {

// Loaded once and handed to many places. QByteArray shares its data between copies, so more titles
// do not mean more copies of the clips.
struct Media
{
    QByteArray clip360, clip720, utf8, utf16, cp1256;
};

// A missing file ends the process here, so the media must have been made before the endpoints are
// added.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("playback media %s cannot be read", qPrintable(path));
    return file.readAll();
}

// Takes the first run of three or four digits: "1080p" gives 1080. A label without one, such as
// "4K", gives 0 and so counts as a low quality.
qint64 heightOf(const QString &quality)
{
    static const QRegularExpression digits(QStringLiteral("(\\d{3,4})"));
    const auto match = digits.match(quality);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// Serves the streams of one title from one base.
class StreamPlaces
{
public:
    StreamPlaces(TestService &service, int base, const Media &media, MediaFault fault = MediaFault::None)
        : m_service(service), m_port(service.port(base)), m_media(media), m_fault(fault)
    {
    }

    // Building the JSON has a side effect: place() registers each file it names. Films carry their
    // sources directly, while a series nests them under seasons and episodes. localSubtitles
    // affects films only.
    QJsonObject streamsOf(const CatalogueTitle &t, bool localSubtitles = false)
    {
        if (!t.series)
            return {{QStringLiteral("type"), QStringLiteral("movie")},
                    {QStringLiteral("sources"), sources(t, QString(), localSubtitles)}};
        QJsonArray numbers, seasons;
        for (const CatalogueSeason &s : t.seasons) {
            numbers.append(s.number);
            QJsonArray episodes;
            // The prefix, such as "s1e2-", keeps the files of different episodes apart, since they
            // share one folder per title.
            for (const CatalogueEpisode &e : s.episodes)
                episodes.append(QJsonObject{
                    {QStringLiteral("number"), e.number},
                    {QStringLiteral("title"), e.title},
                    {QStringLiteral("sources"), sources(t, QStringLiteral("s%1e%2-").arg(s.number).arg(e.number), false)}});
            seasons.append(QJsonObject{{QStringLiteral("number"), s.number},
                                       {QStringLiteral("title"), s.title},
                                       {QStringLiteral("episodes"), episodes}});
        }
        return {{QStringLiteral("type"), QStringLiteral("series")},
                {QStringLiteral("season_numbers"), numbers},
                {QStringLiteral("seasons"), seasons}};
    }

private:
    // The fault is the streams' own; sidecar files answer.
    QString place(const CatalogueTitle &t, const QString &name, const QByteArray &bytes, const QByteArray &type)
    {
        // The title id in the path keeps equal file names of different titles from replacing one
        // another.
        const QString path = QStringLiteral("/media/catalogue/%1/%2").arg(t.id).arg(name);
        const QUrl url = m_service.media().add(m_port, path, bytes, type);
        // The fault has to be set after add(): an unknown place is fatal to setFault(), and add()
        // resets the fault of a place it replaces.
        if (m_fault != MediaFault::None && type.startsWith("video/"))
            m_service.media().setFault(url, m_fault);
        return url.toString();
    }

    QJsonObject subtitle(const CatalogueTitle &t, const QString &where, const QString &version,
                         const QString &language, const QByteArray &bytes)
    {
        // The name leaves out the quality, so the 720p and 480p sources of one version both point
        // at, say, "subtitled-fa.srt". Adding it again just replaces the place with the same
        // bytes.
        const QString name = QStringLiteral("%1%2-%3.srt").arg(where, version, language);
        return {{QStringLiteral("language"), language},
                {QStringLiteral("url"), place(t, name, bytes, "application/x-subrip")}};
    }

    // Which sidecar files a version has: every subtitled source Persian and
    // English; the feature film's other versions one each, in the third encoding.
    QJsonArray subtitles(const CatalogueTitle &t, const QString &where, const QString &version, bool local)
    {
        // These point at the local disk, once as a bare path and once as a file URL. No place is
        // registered for them.
        if (local)
            return {QJsonObject{{QStringLiteral("language"), QStringLiteral("fa")},
                                {QStringLiteral("url"), QStringLiteral("/tmp/lv-player-sidecar.srt")}},
                    QJsonObject{{QStringLiteral("language"), QStringLiteral("en")},
                                {QStringLiteral("url"), QStringLiteral("file:///tmp/lv-player-sidecar.srt")}}};
        if (version == QLatin1String("subtitled"))
            return {subtitle(t, where, version, QStringLiteral("fa"), m_media.utf8),
                    subtitle(t, where, version, QStringLiteral("en"), m_media.utf16)};
        // Other titles get an empty list here, so the "subtitles" key is present in every source.
        if (t.id != catalogue::featureFilm)
            return {};
        if (version == QLatin1String("dubbed"))
            return {subtitle(t, where, version, QStringLiteral("fa"), m_media.cp1256)};
        // Reached by versions of the feature film that are neither subtitled nor dubbed.
        return {subtitle(t, where, version, QStringLiteral("en"), m_media.utf8)};
    }

    QJsonArray sources(const CatalogueTitle &t, const QString &where, bool localSubtitles)
    {
        QJsonArray out;
        for (const QString &version : t.versions) {
            for (const QString &quality : t.qualities) {
                // Spaces are taken out for the file name only, so "1080p HQ" becomes "1080pHQ" in
                // the URL while the "quality" field keeps the label as it was.
                const QString compact = quality.simplified().remove(QLatin1Char(' '));
                // Two clips stand for all qualities: 720 and above get the larger one, the rest
                // the smaller. A 1080p source therefore plays a 1280x720 picture.
                const QByteArray &clip = heightOf(quality) >= 720 ? m_media.clip720 : m_media.clip360;
                const QString url = place(t, QStringLiteral("%1%2-%3.mp4").arg(where, version, compact), clip, "video/mp4");
                QJsonObject source{{QStringLiteral("type"), version},
                                   {QStringLiteral("quality"), quality},
                                   {QStringLiteral("url"), url},
                                   {QStringLiteral("subtitles"), subtitles(t, where, version, localSubtitles)}};
                // Labels are the exception: the top quality of the feature film has one.
                if (t.id == catalogue::featureFilm && heightOf(quality) >= 1080)
                    source.insert(QStringLiteral("label"), QStringLiteral("Full HD %1").arg(quality));
                // Sources are grouped by version, with the qualities in the title's own order
                // inside each group.
                out.append(source);
            }
        }
        return out;
    }

    TestService &m_service;
    quint16 m_port;
    // Held by reference, so the Media must outlive this object. The places take their own shares
    // of the bytes and do not depend on it.
    const Media &m_media;
    MediaFault m_fault;
};

// One version in two qualities gives two sources per film or episode. Seasons are not filled in,
// so a series needs them set before streamsOf().
CatalogueTitle fixture(qint64 id, bool series, const QString &title)
{
    CatalogueTitle t;
    t.id = id;
    t.series = series;
    t.title = title;
    t.versions = {QStringLiteral("subtitled")};
    t.qualities = {QStringLiteral("720p"), QStringLiteral("480p")};
    return t;
}

} // namespace

void addPlaybackEndpoints(TestService &service, int base, const PlaybackMediaFiles &files)
{
    // The bytes are shared by every place.
    const Media media{readAll(files.clip360), readAll(files.clip720), readAll(files.subtitleUtf8),
             readAll(files.subtitleUtf16), readAll(files.subtitleWindows1256)};

    // Every answer is made once: the places exist before a player asks.
    auto answers = std::make_shared<QHash<qint64, QJsonObject>>();
    // Has no fault, so it also serves the special titles further down whose difference lies in the
    // JSON and not in the transfer.
    StreamPlaces places(service, base, media);
    for (const CatalogueTitle &t : catalogue::titles())
        answers->insert(t.id, places.streamsOf(t));
    // The answer itself looks normal and lists both sources; the 404 comes only when a video is
    // requested. Its subtitles still load.
    StreamPlaces refused(service, base, media, MediaFault::NotFound);
    answers->insert(playbackTitles::refusedFilm, refused.streamsOf(fixture(playbackTitles::refusedFilm, false, QStringLiteral("Refused"))));
    // Here the video request is accepted but never answered, so the player has to give up by
    // itself.
    StreamPlaces stalled(service, base, media, MediaFault::Stall);
    answers->insert(playbackTitles::stalledFilm, stalled.streamsOf(fixture(playbackTitles::stalledFilm, false, QStringLiteral("Stalled"))));
    // An empty list is still a successful answer, unlike an unknown id, which gets a 404. The
    // empty series below works the same way.
    answers->insert(playbackTitles::noSources,
                    {{QStringLiteral("type"), QStringLiteral("movie")}, {QStringLiteral("sources"), QJsonArray()}});
    answers->insert(playbackTitles::emptySeries, {{QStringLiteral("type"), QStringLiteral("series")},
                                                  {QStringLiteral("season_numbers"), QJsonArray()},
                                                  {QStringLiteral("seasons"), QJsonArray()}});
    // Passing true swaps the served subtitles for the local paths; the videos are served as usual.
    answers->insert(playbackTitles::localSubtitles,
                    places.streamsOf(fixture(playbackTitles::localSubtitles, false, QStringLiteral("Local")), true));
    CatalogueTitle gapped = fixture(playbackTitles::gappedSeries, true, QStringLiteral("Gapped"));
    gapped.seasons = {{1, QString(), {{1, QString(), 3000}, {2, QString(), 3000}, {3, QString(), 3000}}}};
    // Built complete first and then thinned out. Qt's JSON values are copies, so each changed
    // level has to be put back into the one above: episode, episodes, season, seasons, streams.
    QJsonObject gappedStreams = places.streamsOf(gapped);
    QJsonArray gappedSeasons = gappedStreams.value(QStringLiteral("seasons")).toArray();
    QJsonObject season = gappedSeasons.first().toObject();
    QJsonArray episodes = season.value(QStringLiteral("episodes")).toArray();
    // These are indexes, not episode numbers: episodes 1 and 3 lose their sources, and episode 2
    // between them stays playable. The withdrawn files keep their places; the answer just no
    // longer names them.
    for (const int withdrawn : {0, 2}) {
        QJsonObject episode = episodes.at(withdrawn).toObject();
        episode.insert(QStringLiteral("sources"), QJsonArray());
        episodes.replace(withdrawn, episode);
    }
    season.insert(QStringLiteral("episodes"), episodes);
    gappedSeasons.replace(0, season);
    gappedStreams.insert(QStringLiteral("seasons"), gappedSeasons);
    answers->insert(playbackTitles::gappedSeries, gappedStreams);

    // The handler owns a share of the table, which therefore outlives this function.
    service.route("GET", QStringLiteral("/content/{id}/streams"), [answers](const Call &call) {
        // Eighteen digits always fit in 64 bits, so the conversion below cannot overflow. Leading
        // zeros are allowed: "007" finds title 7.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
        const QString id = call.pathParams.value(QStringLiteral("id"));
        if (digits.match(id).hasMatch()) {
            if (const auto it = answers->constFind(id.toLongLong()); it != answers->constEnd())
                return Reply::ok(*it);
        }
        // A malformed id and an unknown one end in the same 404.
        return Reply::failure(404, QStringLiteral("content_not_found"), QStringLiteral("عنوان مورد نظر پیدا نشد."),
                              QStringLiteral("NONE"));
    }, Access::SignedIn);
}

} // namespace lv::testservice
