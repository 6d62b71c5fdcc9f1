/*
 * Checks how JSON answers about films and series become read models, by turning each model into
 * one line or block of text and comparing that text with the expected one. Data slots fill a table
 * of model name, JSON bytes and expected text; a shared compare step looks the model up by name,
 * parses the JSON, reads it and describes the result, or gives the error text when the read
 * throws. A description thus shows defaults, truncation, order and dropped entries in a single
 * comparison. Two styles of reading are covered: strict models fail with a four-line message
 * naming model and key, while the playback and download models skip unusable entries and fail with
 * a short one-line message. The remaining slots call the models and list helpers directly for
 * stream height, episode navigation, enum texts, whole lists and paging.
 */
#include "models/download_models.h"
#include "models/episode_list_models.h"
#include "models/playback_models.h"
#include "models/title_card_models.h"
#include "models/title_detail_models.h"
#include "repositories/list_readers.h"

#include "support/describe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QTest>

#include <functional>
#include <optional>

using namespace lv;
using namespace lv::test;

namespace {

// ---- compact descriptions of read models, so that each table row states a whole model


QString describe(const CardRatings &r)
{
    // An absent rating prints as "-", so four absent ones give {- - - -}. That keeps a missing
    // score distinct from a score of 0.
    return QStringLiteral("{%1 %2 %3 %4}").arg(s(r.imdb), s(r.rottenTomatoes), s(r.metacritic), s(r.users));
}

QString describe(const ContentCard &c)
{
    // The id is a number and needs its own arg call, because the overload taking several arguments
    // accepts strings alone. That overload fills the remaining markers in one pass, so a title
    // that happens to contain "%5" is not taken for a marker.
    return QStringLiteral("%1 %2 %3 sub=%4 year=%5 poster=%6 ratings=%7 free=%8")
        .arg(c.id)
        .arg(textForm(c.type), s(c.title), s(c.subtitle), s(c.year), s(c.posterUrl), describe(c.ratings), s(c.isFree));
}

// Name and slug go in unquoted, so an expected text reads 3:name:crime.
QString describe(const Term &t) { return QStringLiteral("%1:%2:%3").arg(t.id).arg(t.name, t.slug); }

QString describe(const EpisodeProgress &p)
{
    // The arg calls must follow the marker numbers, since each call fills the lowest marker still
    // left. The percent sign after %5 has no digit behind it and stays as text, which gives "99%
    // done=true". The episode title goes in with the last call, so nothing in it is scanned again.
    return QStringLiteral("%1/%2 s=%3 e=%4 %5% done=%6 next=%7 title=%8")
        .arg(p.positionSeconds)
        .arg(p.durationSeconds)
        .arg(s(p.season), s(p.episode))
        .arg(p.progressPercent)
        .arg(s(p.completed), s(p.isNextEpisode), s(p.episodeTitle));
}

QString describe(const ContinueItem &i) { return describe(i.content) + QStringLiteral(" @ ") + describe(i.resume); }

QString describe(const PersonCard &p)
{
    // The single role and the list of roles are separate fields and are printed apart: a person
    // can show PersonRole.director and still have roles=[].
    return QStringLiteral("%1 %2 %3 fa=%4 image=%5 roles=%6")
        .arg(p.id)
        .arg(s(p.name), textForm(p.role), s(p.nameFa), s(p.imageUrl),
             each(p.roles, [](PersonRole r) { return textForm(r); }));
}

QString describe(const WatchlistChange &w) { return s(w.message) + QStringLiteral(" in=") + s(w.inWatchlist); }

QString describe(const SeriesInfo &i)
{
    // The days are joined by hand with a bare comma and no quotes, giving [a,b], whereas lists
    // printed through each come out as [a, b]. Expected texts have to follow the right one of the
    // two forms.
    return QStringLiteral("%1 network=%2 finished=%3 days=%4")
        .arg(textForm(i.status), s(i.network), s(i.isFinished), QLatin1Char('[') + i.scheduleDays.join(QLatin1Char(',')) + QLatin1Char(']'));
}

// Builds one line per group of fields, so a failed comparison points at a group. Years and
// categories are left out of the text, as are the season summaries inside series; rows about those
// keys can show that they are checked while being read, but not what was read from them.
QString describe(const ContentDetail &d)
{
    // Terms are reduced to their slugs here. Their id and name are covered by the "term" row of
    // the card table.
    const auto terms = [](const QList<Term> &list) { return each(list, [](const Term &t) { return t.slug; }); };
    const Ratings &r = d.ratings;
    return QStringList{
        QStringLiteral("%1 %2 %3 fa=%4 year=%5 runtime=%6 age=%7")
            .arg(d.id)
            .arg(textForm(d.type), s(d.title), s(d.titleFa), s(d.year), s(d.runtimeMinutes), s(d.ageRating)),
        QStringLiteral("dubbed=%1 subtitled=%2 stream=%3").arg(s(d.hasDubbed), s(d.hasSubtitled), s(d.hasStream)),
        QStringLiteral("plot={%1 %2} description=%3 awards=%4").arg(s(d.plot.fa), s(d.plot.en), s(d.description), s(d.awards)),
        QStringLiteral("budget={%1 %2}").arg(s(d.budget.usd), s(d.budget.toman)),
        QStringLiteral("media={%1 %2 %3 %4}")
            .arg(s(d.media.posterUrl), s(d.media.backgroundUrl), s(d.media.featuredUrl), s(d.media.trailerUrl)),
        QStringLiteral("ratings={%1 %2 %3 %4 %5 %6 %7 %8}")
            .arg(s(r.imdb), s(r.imdbVotes), s(r.rottenTomatoes), s(r.metacritic), s(r.site), s(r.users),
                 s(r.userVotes), s(r.imdbTop250Rank)),
        QStringLiteral("terms=%1 %2 %3")
            .arg(terms(d.taxonomies.genres), terms(d.taxonomies.countries), terms(d.taxonomies.languages)),
        QStringLiteral("updates=%1").arg(each(d.updateReasons, [](const UpdateReason &u) {
            return s(u.title) + QLatin1Char('@') + s(u.date);
        })),
        QStringLiteral("series=%1").arg(d.series ? describe(*d.series) : QStringLiteral("-")),
    }.join(QLatin1Char('\n'));
}

// Each studio prints name, description and cast in that order, and each cast member as name/role.
// A member without a role shows as "name"/-.
QString describe(const Credits &c)
{
    return each(c.people, [](const PersonCard &p) { return describe(p); }) + QStringLiteral(" studios=")
        + each(c.dubStudios, [](const DubStudio &d) {
              return s(d.name) + QLatin1Char(' ') + s(d.description) + QLatin1Char(' ')
                  + each(d.cast, [](const DubCastMember &m) { return s(m.name) + QLatin1Char('/') + s(m.role); });
          });
}

// Nested cards shrink to their ids, since the full card text is compared in the card rows. What
// matters here is which card lands in which list and in what order.
QString describe(const RelatedContent &r)
{
    const auto ids = [](const QList<ContentCard> &cards) {
        return each(cards, [](const ContentCard &c) { return QString::number(c.id); });
    };
    return QStringLiteral("titles=") + ids(r.titles) + QStringLiteral(" collections=")
        + each(r.collections, [&ids](const CollectionPreview &c) {
              return QString::number(c.id) + QLatin1Char(' ') + s(c.title) + QLatin1Char(' ') + ids(c.items);
          });
}

QString describe(const TitleState &t)
{
    // An absent resume prints as "-", which differs from a resume at position 0, printed as 0/...
    // with its defaults.
    return QStringLiteral("in=%1 resume=%2 episodes=%3")
        .arg(s(t.inWatchlist), t.resume ? describe(*t.resume) : QStringLiteral("-"),
             each(t.episodes, [](const EpisodeProgress &p) { return describe(p); }));
}

QString describe(const EpisodeList &l)
{
    // Seasons and episodes are printed in the order in which the model holds them, with no sorting
    // or merging, so a season number that occurs twice stays visible twice.
    return each(l.seasons, [](const SeasonEpisodes &season) {
        return QString::number(season.number) + QLatin1Char(' ') + s(season.title) + QLatin1Char(' ')
            + each(season.episodes, [](const Episode &e) {
                  return QString::number(e.number) + QLatin1Char(' ') + s(e.title) + QLatin1Char(' ') + s(e.durationSeconds);
              });
    });
}

QString describe(const StreamSource &src)
{
    // Quality is a plain text whose default shows as "", while an absent label shows as "-". The
    // url is printed without quotes, so expected texts carry it bare.
    return QStringLiteral("%1 %2 label=%3 %4 subs=%5")
        .arg(textForm(src.type), s(src.quality), s(src.label), src.url,
             each(src.subtitles, [](const StreamSubtitle &t) { return t.language + QLatin1Char(':') + t.url; }));
}

QString describe(const StreamOptions &o)
{
    // One lambda serves both places where sources can sit: directly under a film and under each
    // episode of a series. The nested lambdas capture it by reference, which holds because they
    // finish before this function returns.
    const auto sources = [](const QList<StreamSource> &list) {
        return each(list, [](const StreamSource &src) { return describe(src); });
    };
    return textForm(o.type) + QStringLiteral(" sources=") + sources(o.sources) + QStringLiteral(" seasons=")
        + each(o.seasons, [&sources](const StreamSeason &season) {
              return QString::number(season.number) + QLatin1Char(' ') + s(season.title) + QLatin1Char(' ')
                  + each(season.episodes, [&sources](const StreamEpisode &e) {
                        return QString::number(e.number) + QLatin1Char(' ') + s(e.title) + QLatin1Char(' ')
                            + sources(e.sources);
                    });
          });
}

// A file without a size prints as url(-).
QString describe(const DownloadFile &f) { return f.url + QLatin1Char('(') + s(f.size) + QLatin1Char(')'); }

// Takes the whole list instead of one version, because a film's versions and the versions of each
// season have the same shape and share this text.
QString describe(const QList<DownloadVersion> &versions)
{
    return each(versions, [](const DownloadVersion &v) {
        return s(v.label) + QLatin1Char(' ') + each(v.qualities, [](const DownloadQuality &q) {
                   QStringList episodes;
                   // The episodes are walked as number and file pairs in the container's own
                   // order. The expected texts rely on that being the order of first insertion and
                   // not numeric order: a pack listing 2 before 1 prints 2=... 1=...
                   for (const auto &[number, file] : q.episodes)
                       episodes << QString::number(number) + QLatin1Char('=') + describe(file);
                   return QStringLiteral("%1 enc=%2 desc=%3 file=%4 eps={%5}")
                       .arg(s(q.quality), s(q.encoder), s(q.description),
                            q.file ? describe(*q.file) : QStringLiteral("-"), episodes.join(QLatin1Char(' ')));
               });
    });
}

QString describe(const DownloadOptions &o)
{
    // Seasons are also number and value pairs in stored order, so {2:[...] 1:[...]} is a valid
    // expected text for an answer that lists season 2 first.
    QStringList seasons;
    for (const auto &[number, versions] : o.seasons)
        seasons << QString::number(number) + QLatin1Char(':') + describe(versions);
    return QStringLiteral("versions=") + describe(o.versions) + QStringLiteral(" seasons={")
        + seasons.join(QLatin1Char(' ')) + QLatin1Char('}');
}

// ---- reading a JSON text as a named model: its description, or "error: " and the text

QJsonObject object(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // A parse failure yields a null document, for which isObject is false, so this one test
    // catches both broken JSON and valid JSON of another kind. It ends the whole run instead of
    // throwing, because a malformed row must not pass for a model's own read error. For a valid
    // array the parser's message just says that no error occurred.
    if (!doc.isObject())
        qFatal("bad JSON in a test row: %s (%s)", json.constData(), qPrintable(error.errorString()));
    return doc.object();
}

using ReadAs = std::function<QString(const QJsonObject &)>;

// Binds a model type to a function that reads an object and describes the result. The describe
// overload is chosen by what M::fromJson returns, and ordinary name lookup sees just the overloads
// declared above this template, so the overload for a newly added model belongs up there too.
template<typename M>
ReadAs reader()
{
    return [](const QJsonObject &o) { return describe(M::fromJson(o)); };
}

QString readAs(const QString &model, const QByteArray &json)
{
    // Built once, on the first call, and shared by all later rows. A model becomes usable in a
    // table by having an entry here under the name the rows use. ProgressSaved has no content to
    // print, so its entry reads the object, drops the result and returns "saved": the row then
    // shows that the read did not throw.
    static const QHash<QString, ReadAs> readers{
        {"ContentCard", reader<ContentCard>()},
        {"Term", reader<Term>()},
        {"EpisodeProgress", reader<EpisodeProgress>()},
        {"ContinueItem", reader<ContinueItem>()},
        {"PersonCard", reader<PersonCard>()},
        {"WatchlistChange", reader<WatchlistChange>()},
        {"ContentDetail", reader<ContentDetail>()},
        {"Credits", reader<Credits>()},
        {"RelatedContent", reader<RelatedContent>()},
        {"TitleState", reader<TitleState>()},
        {"EpisodeList", reader<EpisodeList>()},
        {"StreamOptions", reader<StreamOptions>()},
        {"DownloadOptions", reader<DownloadOptions>()},
        {"ProgressSaved", [](const QJsonObject &o) { ProgressSaved::fromJson(o); return QStringLiteral("saved"); }},
    };
    // A mistyped model name stops the run at once. Without this test, value() would return an
    // empty std::function, and calling that throws std::bad_function_call.
    if (!readers.contains(model))
        qFatal("no reader for %s", qPrintable(model));
    try {
        // The model's read error is turned into text, so success and failure rows share the same
        // comparison. Other exception types are not caught here and reach the test framework.
        return readers.value(model)(object(json));
    } catch (const ParseError &e) {
        return QStringLiteral("error: ") + e.message();
    }
}

// The error text of a strict read, written out.
QString strictError(const char *model, const char *key, const QString &description)
{
    // Produces the four lines of a strict failure behind the same "error: " prefix that the catch
    // blocks add. The model to pass is the one whose own key failed, which for nested data is the
    // inner model and not the one named in the row.
    return QStringLiteral("error: ModelReadError\nCould not create `%1`.\nThere is a problem with \"%2\".\n%3")
        .arg(QLatin1String(model), QLatin1String(key), description);
}

// The required type key gives this text both when it is absent and when it is null, unlike other
// required keys, where the message tells "nothing" from "null".
const QString kTypeMissing = QStringLiteral("A value must be provided. Supported values: movie, series");

void addRow(const char *name, const char *model, const QByteArray &json, const QString &expected)
{
    // The values must be streamed in the order in which columns() declares them, with exactly
    // those types, or Qt Test aborts the run. The JSON stays a byte array, so its non-ASCII text
    // reaches the parser untouched.
    QTest::newRow(name) << QString::fromLatin1(model) << json << expected;
}

// Has to run before the first addRow of a data slot, because a row can be added just to columns
// that already exist.
void columns()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");
}

// Carries more keys than the description prints. title_fa, the has_ flags and series_status have
// valid types here, so they pass without trace, and an unknown key holding nested data must not
// disturb the read.
const QByteArray kFullCard = R"({"id": 12, "type": "series", "title": "Glass Mountain", "title_fa": "کوهستان شیشه",
    "subtitle": "فصل دوم", "year": 2022, "poster_url": "https://img/p.jpg",
    "ratings": {"imdb": 8, "rotten_tomatoes": 91.7, "metacritic": 74, "users": 7.5},
    "is_free": true, "has_dubbed": true, "has_subtitled": false, "has_stream": true, "series_status": "running",
    "unknown_key": {"ignored": [1, 2]}})";
// The score 91.7 appears as 91 because that rating is kept as a whole number, while 7.5 for users
// keeps its fraction.
const QString kFullCardText = QStringLiteral(
    "12 ContentType.series \"Glass Mountain\" sub=\"فصل دوم\" year=2022 poster=\"https://img/p.jpg\" "
    "ratings={8 91 74 7.5} free=true");
// Shared by the rows where the optional keys are missing, null or without effect on the text,
// which ties all those cases to one and the same result.
const QString kBareCardText =
    QStringLiteral("5 ContentType.movie \"T\" sub=- year=- poster=- ratings={- - - -} free=false");

} // namespace

// Qt Test calls the private slots by name: for a slot x it first runs x_data, if there is one, and
// then x once for each row. A renamed slot therefore has to be renamed together with its _data
// partner. textForms has no partner and runs once.
class TitleModelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cardModels_data();
    void cardModels() { compareRead(); }
    void detailModels_data();
    void detailModels() { compareRead(); }
    void strictFailures_data();
    void strictFailures() { compareRead(); }
    void playbackModels_data();
    void playbackModels() { compareRead(); }
    void downloadModels_data();
    void downloadModels() { compareRead(); }
    void streamHeight_data();
    void streamHeight();
    void streamNavigation_data();
    void streamNavigation();
    void textForms();
    void listReaders_data();
    void listReaders();
    void pagedFromEnvelopeMeta_data();
    void pagedFromEnvelopeMeta();

private:
    // The body shared by the slots whose data begins with columns(). QFETCH looks the values up by
    // column name in the current row, so it works from a helper as well. It is declared outside
    // the slots section, which keeps Qt Test from running it as a test without data.
    void compareRead()
    {
        QFETCH(QString, model);
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(readAs(model, json), expected);
    }
};

void TitleModelsTest::cardModels_data()
{
    columns();
    addRow("card in full", "ContentCard", kFullCard, kFullCardText);
    addRow("card with required keys only", "ContentCard", R"({"id": 5, "type": "movie", "title": "T"})", kBareCardText);
    // Null in an optional key must equal an absent key, including for the nested ratings object
    // and the flags.
    addRow("card with nulls where optional", "ContentCard",
           R"({"id": 5, "type": "movie", "title": "T", "title_fa": null, "subtitle": null, "ratings": null,
               "is_free": null, "has_dubbed": null, "series_status": null})",
           kBareCardText);
    // Fractions are cut toward zero and not rounded down: -2.5 becomes -2, not -3. A whole number
    // written as 12.0 is a valid id.
    addRow("card id 12.0 and -2.5 year truncate", "ContentCard",
           R"({"id": 12.0, "type": "movie", "title": "T", "year": -2.5})",
           "12 ContentType.movie \"T\" sub=- year=-2 poster=- ratings={- - - -} free=false");
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; a reader passing through double
    // would give ...992. The year 1e300 is far outside 64 bits and is clamped to the largest
    // qint64, 9223372036854775807.
    addRow("card id beyond 2^53 keeps its digits", "ContentCard",
           R"({"id": 9007199254740993, "type": "movie", "title": "T", "year": 1e300})",
           "9007199254740993 ContentType.movie \"T\" sub=- year=9223372036854775807 poster=- ratings={- - - -} free=false");
    // An unknown series status on a card must not fail the read, whereas an unknown type does. The
    // description leaves the status out, so the row shows that the card is still readable.
    addRow("card series status of another word", "ContentCard",
           R"({"id": 5, "type": "movie", "title": "T", "series_status": "cancelled"})", kBareCardText);
    addRow("term", "Term", R"({"id": 3, "name": "جنایی", "slug": "crime"})", "3:جنایی:crime");
    // Both fractions are cut and not rounded: 61.9 seconds give 61, and 99.6 percent gives 99, so
    // a nearly finished episode does not show 100.
    addRow("progress in full", "EpisodeProgress",
           R"({"position_seconds": 61.9, "duration_seconds": 3000, "season": 2, "episode": 3,
               "progress_percent": 99.6, "completed": true, "is_next_episode": true, "episode_title": "قله"})",
           "61/3000 s=2 e=3 99% done=true next=true title=\"قله\"");
    addRow("progress defaults", "EpisodeProgress", R"({"position_seconds": 0, "duration_seconds": 10})",
           "0/10 s=- e=- 0% done=false next=false title=-");
    // The percent stays 0 although 5 of 9 seconds are played: it comes from its own key and is not
    // worked out from position and duration.
    addRow("continue item", "ContinueItem",
           R"({"content": {"id": 5, "type": "movie", "title": "T"}, "resume": {"position_seconds": 5, "duration_seconds": 9}})",
           kBareCardText + " @ 5/9 s=- e=- 0% done=false next=false title=-");
    addRow("person in full", "PersonCard",
           R"({"id": 9, "name": "Mara", "role": "director", "name_fa": "مارا", "image_url": "u", "roles": ["writer", "director"]})",
           "9 \"Mara\" PersonRole.director fa=\"مارا\" image=\"u\" roles=[PersonRole.writer, PersonRole.director]");
    addRow("person defaults", "PersonCard", R"({"id": 9, "name": "Mara"})",
           "9 \"Mara\" PersonRole.actor fa=- image=- roles=[]");
    // An unknown word, and even the number 4, falls back to actor, and the list keeps its length.
    // Null is the exception and fails, as the strict table shows.
    addRow("person roles of other words read as actor", "PersonCard",
           R"({"id": 9, "name": "Mara", "role": "producer", "roles": ["director", "producer", 4]})",
           "9 \"Mara\" PersonRole.actor fa=- image=- roles=[PersonRole.director, PersonRole.actor, PersonRole.actor]");
    // An empty message is a valid text and prints as "", not as "-".
    addRow("watchlist change", "WatchlistChange", R"({"message": "", "in_watchlist": false, "count": 3})",
           "\"\" in=false");
}

void TitleModelsTest::detailModels_data()
{
    columns();
    // The second update reason has no date and prints as title@-. share_url, imdb_id, years,
    // categories and the season summaries are present with valid types but have no place in the
    // description.
    addRow("detail in full", "ContentDetail",
           R"({"id": 201, "type": "series", "title": "Glass Mountain", "title_fa": "کوهستان شیشه",
               "share_url": "https://lv/t", "imdb_id": "tt1", "year": 2022, "runtime_minutes": 52, "age_rating": "TV-14",
               "is_free": true, "has_dubbed": true, "has_subtitled": true, "has_stream": true,
               "plot": {"fa": "داستان", "en": "Story"}, "description": "<p>d</p>", "awards": "2 wins",
               "budget": {"usd": 12000000, "toman": 600000000000},
               "media": {"poster_url": "p", "background_url": "b", "featured_url": "f", "trailer_url": "t"},
               "ratings": {"imdb": 8.3, "imdb_votes": 154000, "rotten_tomatoes": 91, "metacritic": 75, "site": 8.5,
                           "users": 8, "user_votes": 812, "imdb_top250_rank": 187},
               "taxonomies": {"genres": [{"id": 1, "name": "درام", "slug": "drama"}],
                              "countries": [{"id": 10, "name": "ایران", "slug": "iran"}],
                              "languages": [{"id": 20, "name": "فارسی", "slug": "persian"}, {"id": 21, "name": "انگلیسی", "slug": "english"}],
                              "years": [{"id": 2022, "name": "2022", "slug": "2022"}],
                              "categories": [{"id": 7, "name": "ویژه", "slug": "special"}]},
               "update_reasons": [{"title": "زیرنویس", "date": "۱۴۰۲/۰۸/۱۲", "is_default": true}, {"title": "کیفیت"}],
               "series": {"status": "renewed", "network": "North", "is_finished": false, "schedule_days": ["شنبه", "چهارشنبه"],
                          "seasons": [{"number": 1, "title": "فصل اول", "episode_count": 3}]}})",
           "201 ContentType.series \"Glass Mountain\" fa=\"کوهستان شیشه\" year=2022 runtime=52 age=\"TV-14\"\n"
           "dubbed=true subtitled=true stream=true\n"
           "plot={\"داستان\" \"Story\"} description=\"<p>d</p>\" awards=\"2 wins\"\n"
           "budget={12000000 600000000000}\n"
           "media={\"p\" \"b\" \"f\" \"t\"}\n"
           "ratings={8.3 154000 91 75 8.5 8 812 187}\n"
           "terms=[drama] [iran] [persian, english]\n"
           "updates=[\"زیرنویس\"@\"۱۴۰۲/۰۸/۱۲\", \"کیفیت\"@-]\n"
           "series=SeriesStatus.renewed network=\"North\" finished=false days=[شنبه,چهارشنبه]");
    // The series line is "-" although the type is series: the block depends on its own key being
    // there, not on the type.
    const QString bareDetail = QStringLiteral(
        "7 ContentType.series \"T\" fa=- year=- runtime=- age=-\n"
        "dubbed=false subtitled=false stream=false\n"
        "plot={- -} description=- awards=-\n"
        "budget={- -}\n"
        "media={- - - -}\n"
        "ratings={- - - - - - - -}\n"
        "terms=[] [] []\n"
        "updates=[]\n"
        "series=-");
    addRow("detail with id, type and title only", "ContentDetail", R"({"id": 7, "type": "series", "title": "T"})",
           bareDetail);
    addRow("detail series null although a series", "ContentDetail",
           R"({"id": 7, "type": "series", "title": "T", "series": null, "plot": null, "taxonomies": {}})", bareDetail);
    // The replace works in place, so it is done on a copy of the shared text. "series=-" occurs
    // once there, on the last line, because "ContentType.series" is followed by a space. The
    // unknown status "paused" becomes SeriesStatus.unknown instead of failing.
    addRow("series of an unknown status, defaults", "ContentDetail",
           R"({"id": 7, "type": "series", "title": "T", "series": {"status": "paused"}})",
           QString(bareDetail).replace("series=-", "series=SeriesStatus.unknown network=- finished=false days=[]"));
    addRow("credits in full", "Credits",
           R"({"people": [{"id": 1, "name": "A", "role": "writer"}],
               "dub_studios": [{"name": "آوا", "description": "d", "cast": [{"name": "نازنین", "role": "مدیر"}, {"name": "بهرام"}]}]})",
           "[1 \"A\" PersonRole.writer fa=- image=- roles=[]] studios=[\"آوا\" \"d\" [\"نازنین\"/\"مدیر\", \"بهرام\"/-]]");
    addRow("credits empty", "Credits", "{}", "[] studios=[]");
    // An item_count of 3.5 passes, in keeping with the rule that integers accept fractions. A
    // collection without items gets an empty list.
    addRow("related in full", "RelatedContent",
           R"({"titles": [{"id": 1, "type": "movie", "title": "A"}],
               "collections": [{"id": 77, "title": "C", "image_url": "i", "item_count": 3.5,
                                "items": [{"id": 2, "type": "series", "title": "B"}]},
                               {"id": 78, "title": "D"}]})",
           "titles=[1] collections=[77 \"C\" [2], 78 \"D\" []]");
    addRow("title state in full", "TitleState",
           R"({"in_watchlist": true, "my_rating": 4, "resume": {"position_seconds": 30, "duration_seconds": 60, "season": 1, "episode": 2},
               "episodes": [{"position_seconds": 60, "duration_seconds": 60, "season": 1, "episode": 1, "completed": true}]})",
           "in=true resume=30/60 s=1 e=2 0% done=false next=false title=- "
           "episodes=[60/60 s=1 e=1 0% done=true next=false title=-]");
    addRow("title state empty", "TitleState", "{}", "in=false resume=- episodes=[]");
    // Null is accepted for resume here because it is optional in a title state. The same null in a
    // ContinueItem is an error, since resume is required there.
    addRow("title state resume null", "TitleState", R"({"resume": null, "episodes": null})", "in=false resume=- episodes=[]");
    // Season 2 stays ahead of season 1, and the second season numbered 1 stays an entry of its
    // own: this reader neither sorts nor merges. Season 2's missing counterpart is the absent
    // duration, which prints as "-".
    addRow("episode list in answer order", "EpisodeList",
           R"({"season_numbers": [1, 2.0], "seasons": [
               {"number": 2, "title": "دوم", "episodes": [{"number": 3.0, "title": "c", "duration_seconds": 3000}]},
               {"number": 1, "title": "", "episodes": [{"number": 1, "title": "a"}]},
               {"number": 1, "title": "again"}]})",
           "[2 \"دوم\" [3 \"c\" 3000], 1 \"\" [1 \"a\" -], 1 \"again\" []]");
    addRow("episode list empty", "EpisodeList", "{}", "[]");
    addRow("episode list with no seasons", "EpisodeList", R"({"seasons": []})", "[]");
}

void TitleModelsTest::strictFailures_data()
{
    columns();
    // Spelled out in full instead of through strictError, so the layout that the helper builds is
    // itself held to a literal text. The number in quotes shows that digits in a string are not
    // converted.
    addRow("whole text of a text id", "ContentCard", R"({"id": "12", "type": "movie", "title": "T"})",
           "error: ModelReadError\nCould not create `ContentCard`.\nThere is a problem with \"id\".\n"
           "Expected an integer, got a string.");
    addRow("card without id", "ContentCard", R"({"type": "movie", "title": "T"})",
           strictError("ContentCard", "id", "Expected an integer, got nothing."));
    addRow("card without type", "ContentCard", R"({"id": 1, "title": "T"})",
           strictError("ContentCard", "type", kTypeMissing));
    addRow("card type null", "ContentCard", R"({"id": 1, "type": null, "title": "T"})",
           strictError("ContentCard", "type", kTypeMissing));
    addRow("card type of another word", "ContentCard", R"({"id": 1, "type": "documentary", "title": "T"})",
           strictError("ContentCard", "type", "`documentary` is not one of the supported values: movie, series"));
    // A value that is not a text is still quoted between backticks, so the number 3 gives the same
    // kind of message as an unknown word.
    addRow("card type not a text", "ContentCard", R"({"id": 1, "type": 3, "title": "T"})",
           strictError("ContentCard", "type", "`3` is not one of the supported values: movie, series"));
    addRow("card title null", "ContentCard", R"({"id": 1, "type": "movie", "title": null})",
           strictError("ContentCard", "title", "Expected a string, got null."));
    // "Not kept" in a row name marks a key whose value the model does not store. Its type is
    // checked all the same, so a wrong type there fails the whole card.
    addRow("card has_dubbed a text, not kept", "ContentCard",
           R"({"id": 1, "type": "movie", "title": "T", "has_dubbed": "yes"})",
           strictError("ContentCard", "has_dubbed", "Expected a boolean, got a string."));
    addRow("card title_fa a number, not kept", "ContentCard",
           R"({"id": 1, "type": "movie", "title": "T", "title_fa": 5})",
           strictError("ContentCard", "title_fa", "Expected a string, got a number."));
    addRow("card ratings not an object names the card", "ContentCard",
           R"({"id": 1, "type": "movie", "title": "T", "ratings": []})",
           strictError("ContentCard", "ratings", "Expected an object, got an array."));
    // Where the fault lies decides the name in the message: ratings that are no object are charged
    // to ContentCard, while a bad value inside them is charged to CardRatings.
    addRow("card ratings imdb a text names the ratings", "ContentCard",
           R"({"id": 1, "type": "movie", "title": "T", "ratings": {"imdb": "8"}})",
           strictError("CardRatings", "imdb", "Expected a number, got a string."));
    // Title and year are both wrong and just the title is reported, so the order in which the
    // model reads its keys is part of the expected result. Reordering those reads would change
    // this message.
    addRow("first failing key wins", "ContentCard", R"({"id": 1, "type": "movie", "title": 2, "year": "x"})",
           strictError("ContentCard", "title", "Expected a string, got a number."));
    addRow("progress without duration", "EpisodeProgress", R"({"position_seconds": 1})",
           strictError("EpisodeProgress", "duration_seconds", "Expected an integer, got nothing."));
    addRow("continue item resume null", "ContinueItem",
           R"({"content": {"id": 1, "type": "movie", "title": "T"}, "resume": null})",
           strictError("ContinueItem", "resume", "Expected an object, got null."));
    addRow("continue item card inside fails", "ContinueItem",
           R"({"content": {"id": 1, "type": "film", "title": "T"}, "resume": {"position_seconds": 1, "duration_seconds": 2}})",
           strictError("ContentCard", "type", "`film` is not one of the supported values: movie, series"));
    // Null in the list fails, while an unknown word such as "producer" reads as actor. The key
    // named is the list itself, with no index.
    addRow("person roles with null", "PersonCard", R"({"id": 1, "name": "A", "roles": ["director", null]})",
           strictError("PersonCard", "roles", "A value must be provided. Supported values: actor, director, writer"));
    addRow("person roles not a list", "PersonCard", R"({"id": 1, "name": "A", "roles": "actor"})",
           strictError("PersonCard", "roles", "Expected an array, got a string."));
    addRow("watchlist change without in_watchlist", "WatchlistChange", R"({"message": "ok"})",
           strictError("WatchlistChange", "in_watchlist", "Expected a boolean, got nothing."));
    addRow("watchlist change count a text", "WatchlistChange", R"({"message": "ok", "in_watchlist": true, "count": "3"})",
           strictError("WatchlistChange", "count", "Expected an integer, got a string."));
    addRow("detail type of another word", "ContentDetail", R"({"id": 1, "type": "episode", "title": "T"})",
           strictError("ContentDetail", "type", "`episode` is not one of the supported values: movie, series"));
    // An element that is not an object is charged to the model holding the list; an element that
    // is an object but lacks a key is charged to the element's own model, as in the genre row that
    // follows.
    addRow("detail years holding a number, not kept", "ContentDetail",
           R"({"id": 1, "type": "movie", "title": "T", "taxonomies": {"years": [2022]}})",
           strictError("ContentTaxonomies", "years", "Expected an object, got a number."));
    addRow("detail genre without slug", "ContentDetail",
           R"({"id": 1, "type": "movie", "title": "T", "taxonomies": {"genres": [{"id": 1, "name": "n"}]}})",
           strictError("Term", "slug", "Expected a string, got nothing."));
    addRow("season summary without title, not kept", "ContentDetail",
           R"({"id": 1, "type": "series", "title": "T", "series": {"seasons": [{"number": 1}]}})",
           strictError("SeasonSummary", "title", "Expected a string, got nothing."));
    addRow("schedule days holding a number", "ContentDetail",
           R"({"id": 1, "type": "series", "title": "T", "series": {"schedule_days": ["شنبه", 2]}})",
           strictError("SeriesInfo", "schedule_days", "Expected a string, got a number."));
    addRow("update reason is_default a text", "ContentDetail",
           R"({"id": 1, "type": "movie", "title": "T", "update_reasons": [{"title": "x", "is_default": "no"}]})",
           strictError("UpdateReason", "is_default", "Expected a boolean, got a string."));
    addRow("detail ratings votes a text", "ContentDetail",
           R"({"id": 1, "type": "movie", "title": "T", "ratings": {"imdb_votes": "1k"}})",
           strictError("Ratings", "imdb_votes", "Expected an integer, got a string."));
    addRow("credits person without name", "Credits", R"({"people": [{"id": 1}]})",
           strictError("PersonCard", "name", "Expected a string, got nothing."));
    addRow("credits people holding null", "Credits", R"({"people": [null]})",
           strictError("Credits", "people", "Expected an object, got null."));
    addRow("dub cast member without name", "Credits", R"({"dub_studios": [{"name": "s", "cast": [{"role": "r"}]}]})",
           strictError("DubCastMember", "name", "Expected a string, got nothing."));
    addRow("collection image a number, not kept", "RelatedContent",
           R"({"collections": [{"id": 1, "title": "c", "image_url": 5}]})",
           strictError("CollectionPreview", "image_url", "Expected a string, got a number."));
    addRow("collection items holding null", "RelatedContent", R"({"collections": [{"id": 1, "title": "c", "items": [null]}]})",
           strictError("CollectionPreview", "items", "Expected an object, got null."));
    addRow("title state rating a text, not kept", "TitleState", R"({"my_rating": "5"})",
           strictError("TitleState", "my_rating", "Expected an integer, got a string."));
    addRow("title state episode without position", "TitleState", R"({"episodes": [{"duration_seconds": 5}]})",
           strictError("EpisodeProgress", "position_seconds", "Expected an integer, got nothing."));
    // Season numbers are checked element by element even though the list is not stored, so one
    // text among them fails the whole answer.
    addRow("season numbers holding a text, not kept", "EpisodeList", R"({"season_numbers": [1, "2"]})",
           strictError("EpisodeList", "season_numbers", "Expected an integer, got a string."));
    addRow("episode without title", "EpisodeList", R"({"seasons": [{"number": 1, "title": "s", "episodes": [{"number": 1}]}]})",
           strictError("Episode", "title", "Expected a string, got nothing."));
    addRow("season without number", "EpisodeList", R"({"seasons": [{"title": "s"}]})",
           strictError("SeasonEpisodes", "number", "Expected an integer, got nothing."));
}

void TitleModelsTest::playbackModels_data()
{
    columns();
    // Entries that cannot be used vanish without an error: the 7 among the sources, the subtitle
    // whose url is null and the "x". A subtitle with a url but no language is taken as fa, and a
    // source without quality gets an empty text.
    addRow("film in full", "StreamOptions",
           R"({"type": "movie", "sources": [
               {"type": "dubbed", "url": "https://m/d.m3u8", "quality": "1080p", "label": "دوبله",
                "subtitles": [{"language": "en", "url": "https://m/en.vtt"}, {"url": "https://m/fa.vtt"}, {"url": null}, "x"]},
               {"type": "original", "url": "https://m/o.m3u8"}, 7]})",
           "ContentType.movie sources=[VersionType.dubbed \"1080p\" label=\"دوبله\" https://m/d.m3u8 "
           "subs=[en:https://m/en.vtt, fa:https://m/fa.vtt], VersionType.original \"\" label=- https://m/o.m3u8 subs=[]] seasons=[]");
    // For a series the top-level sources are passed over, even a well-formed one. The text among
    // the seasons is skipped, 2.9 becomes season 2, and missing titles turn into empty texts.
    addRow("series in full", "StreamOptions",
           R"({"type": "series", "season_numbers": [1, 2.5], "sources": [{"type": "dubbed", "url": "ignored"}], "seasons": [
               {"number": 1, "title": "اول", "episodes": [{"number": 1, "title": "آغاز", "sources": [{"type": "subtitled", "url": "u", "quality": "720p"}]},
                                                         {"number": 2}]},
               "skipped", {"number": 2.9}]})",
           "ContentType.series sources=[] seasons=[1 \"اول\" [1 \"آغاز\" [VersionType.subtitled \"720p\" label=- u subs=[]], "
           "2 \"\" []], 2 \"\" []]");
    addRow("empty answer is a film", "StreamOptions", "{}", "ContentType.movie sources=[] seasons=[]");
    // The comparison is case-sensitive, so "Series" counts as a film. Its seasons value is a text,
    // which would fail as "expected a list" if it were read; the clean result shows that a film's
    // seasons are left alone.
    addRow("Series with a capital is a film", "StreamOptions",
           R"({"type": "Series", "seasons": "not read", "sources": [{"type": "dubbed", "url": "u"}]})",
           "ContentType.movie sources=[VersionType.dubbed \"\" label=- u subs=[]] seasons=[]");
    addRow("series alone has no seasons", "StreamOptions", R"({"type": "series"})",
           "ContentType.series sources=[] seasons=[]");
    // Each source is dropped for its type or its url before its other keys are looked at. The one
    // with url 5 also has a number as quality, which would be an error in a kept source but goes
    // unnoticed here. "Dubbed" fails on its capital.
    addRow("unusable sources dropped unread", "StreamOptions",
           R"({"sources": [{"type": "dubbed"}, {"type": "imax", "url": "u"}, {"type": "Dubbed", "url": "u"},
                           {"type": "dubbed", "url": 5, "quality": 1080}, {"type": ["dubbed"], "url": "u"}]})",
           "ContentType.movie sources=[] seasons=[]");
    addRow("progress saved flag false", "ProgressSaved", R"({"saved": false})", "saved");
    addRow("progress read and dropped", "ProgressSaved",
           R"({"saved": true, "progress": {"position_seconds": 5, "duration_seconds": 9}})", "saved");
    // Progress that is not an object is ignored, but an object there is read strictly and can
    // fail, as the last row of this table shows.
    addRow("progress of another type ignored", "ProgressSaved", R"({"progress": "5"})", "saved");
    // Failures: the lenient readers name model and key; the strict one inside gives its four lines.
    addRow("kept source with a number quality", "StreamOptions", R"({"sources": [{"type": "dubbed", "url": "u", "quality": 1080}]})",
           "error: StreamSource.quality: expected a text");
    addRow("kept source with a number label", "StreamOptions", R"({"sources": [{"type": "dubbed", "url": "u", "label": 1}]})",
           "error: StreamSource.label: expected a text");
    addRow("sources not a list", "StreamOptions", R"({"sources": {}})", "error: StreamOptions.sources: expected a list");
    addRow("subtitle language a number", "StreamOptions",
           R"({"sources": [{"type": "dubbed", "url": "u", "subtitles": [{"url": "s", "language": 1}]}]})",
           "error: StreamSubtitle.language: expected a text");
    addRow("subtitles not a list", "StreamOptions", R"({"sources": [{"type": "dubbed", "url": "u", "subtitles": "fa"}]})",
           "error: StreamSource.subtitles: expected a list");
    addRow("season without number", "StreamOptions", R"({"type": "series", "seasons": [{"title": "t"}]})",
           "error: StreamSeason.number: expected a number");
    addRow("season title a number", "StreamOptions", R"({"type": "series", "seasons": [{"number": 1, "title": 1}]})",
           "error: StreamSeason.title: expected a text");
    addRow("episode number a text", "StreamOptions",
           R"({"type": "series", "seasons": [{"number": 1, "episodes": [{"number": "1"}]}]})",
           "error: StreamEpisode.number: expected a number");
    // A null among the season numbers fails, while the fraction 2.5 in the full series row is
    // accepted.
    addRow("season numbers holding null", "StreamOptions", R"({"type": "series", "season_numbers": [1, null]})",
           "error: StreamOptions.season_numbers: expected a number");
    addRow("seasons not a list", "StreamOptions", R"({"type": "series", "seasons": 2})",
           "error: StreamOptions.seasons: expected a list");
    addRow("saved progress with a text position", "ProgressSaved",
           R"({"progress": {"position_seconds": "5", "duration_seconds": 9}})",
           strictError("EpisodeProgress", "position_seconds", "Expected an integer, got a string."));
}

void TitleModelsTest::downloadModels_data()
{
    columns();
    // Four file entries give three qualities. The one with a null url stays as a quality without a
    // file, and its size of 5 goes unchecked because file keys are read just for a text url. The
    // entry holding nothing but a null description is kept as well; the "x" is not an object and
    // is skipped.
    addRow("film in full", "DownloadOptions",
           R"({"type": "movie", "versions": [
               {"type": "dubbed", "label": "دوبله", "files": [
                   {"quality": "1080p", "encoder": "x265", "subtitle_kind": "hardsub", "description": "d",
                    "url": "https://d/1080.mkv", "size": "2.1 GB", "audio_url": "a", "subtitle_url": "s"},
                   {"quality": "720p", "url": null, "size": 5}, {"description": null}, "x"]},
               {"type": "original", "files": [{"url": "https://d/o.mkv"}]}]})",
           "versions=[\"دوبله\" [\"1080p\" enc=\"x265\" desc=\"d\" file=https://d/1080.mkv(\"2.1 GB\") eps={}, "
           "\"720p\" enc=- desc=- file=- eps={}, \"\" enc=- desc=- file=- eps={}], "
           "\"\" [\"\" enc=- desc=- file=https://d/o.mkv(-) eps={}]] seasons={}");
    // Of the six episode entries two remain. 2.7 is cut to 2 and replaces the file e2a with e2b,
    // yet keeps the place of the first 2, ahead of episode 1. Entries 3 and 4 have no usable url
    // and "x" is no object, so they drop out.
    addRow("series in full", "DownloadOptions",
           R"({"type": "series", "versions": "not read", "seasons": [
               {"number": 2, "versions": [{"type": "subtitled", "label": "زیرنویس", "packs": [
                   {"quality": "720p", "url": "https://d/s2.zip", "size": "3 GB", "episodes": [
                       {"number": 2, "url": "https://d/e2a.mkv"}, {"number": 1, "url": "https://d/e1.mkv", "size": "1 GB"},
                       {"number": 2.7, "url": "https://d/e2b.mkv"}, {"number": 3}, {"number": 4, "url": null}, "x"]}]}]},
               {"number": 1, "versions": [{"type": "dubbed", "packs": [{"quality": "480p"}]}]}]})",
           "versions=[] seasons={2:[\"زیرنویس\" [\"720p\" enc=- desc=- file=https://d/s2.zip(\"3 GB\") "
           "eps={2=https://d/e2b.mkv(-) 1=https://d/e1.mkv(\"1 GB\")}]] 1:[\"\" [\"480p\" enc=- desc=- file=- eps={}]]}");
    addRow("empty answer is a film without versions", "DownloadOptions", "{}", "versions=[] seasons={}");
    addRow("series alone has no seasons", "DownloadOptions", R"({"type": "series"})", "versions=[] seasons={}");
    // Films list their qualities under files and seasons list theirs under packs. The wrong key is
    // not an error; it leaves the version with no qualities, as this row and the next one show.
    addRow("film qualities under packs are not read", "DownloadOptions",
           R"({"versions": [{"type": "dubbed", "label": "L", "packs": [{"quality": "1080p"}]}]})",
           "versions=[\"L\" []] seasons={}");
    addRow("season qualities under files are not read", "DownloadOptions",
           R"({"type": "series", "seasons": [{"number": 1, "versions": [{"type": "dubbed", "files": [{"quality": "1080p"}]}]}]})",
           "versions=[] seasons={1:[\"\" []]}");
    // The type decides first, so the number given as label is not reached. In a version with a
    // known type the same label is an error.
    addRow("unknown version dropped unread", "DownloadOptions",
           R"({"versions": [{"type": "imax", "label": 5}, {"label": 6}, {"type": null}]})", "versions=[] seasons={}");
    // The second season 1 replaces the versions of the first and is not added to them, while its
    // position stays in front of season 2. 1.0 counts as the same key as 1.
    addRow("same season twice keeps the first place", "DownloadOptions",
           R"({"type": "series", "seasons": [{"number": 1, "versions": [{"type": "dubbed", "label": "first"}]},
                                             {"number": 2}, {"number": 1.0, "versions": [{"type": "original", "label": "second"}]}]})",
           "versions=[] seasons={1:[\"second\" []] 2:[]}");
    addRow("file keys of a quality without a text url are not read", "DownloadOptions",
           R"({"versions": [{"type": "dubbed", "files": [{"url": 1, "size": 2, "audio_url": 3, "subtitle_url": 4}]}]})",
           "versions=[\"\" [\"\" enc=- desc=- file=- eps={}]] seasons={}");
    addRow("size a number with a text url", "DownloadOptions",
           R"({"versions": [{"type": "dubbed", "files": [{"url": "u", "size": 700}]}]})",
           "error: DownloadFile.size: expected a text");
    addRow("audio url a number with a text url", "DownloadOptions",
           R"({"versions": [{"type": "dubbed", "files": [{"url": "u", "audio_url": 1}]}]})",
           "error: DownloadFile.audio_url: expected a text");
    // subtitle_kind belongs to the quality and not to the file, so it is checked even though this
    // entry has no url.
    addRow("subtitle kind a number", "DownloadOptions",
           R"({"versions": [{"type": "dubbed", "files": [{"subtitle_kind": 1}]}]})",
           "error: DownloadQuality.subtitle_kind: expected a text");
    addRow("label a number in a kept version", "DownloadOptions", R"({"versions": [{"type": "dubbed", "label": 1}]})",
           "error: DownloadVersion.label: expected a text");
    addRow("encoder a number", "DownloadOptions", R"({"versions": [{"type": "dubbed", "files": [{"encoder": 265}]}]})",
           "error: DownloadQuality.encoder: expected a text");
    // With a usable url the number is required. An entry with a number but no url is dropped
    // quietly instead, as in the full series row.
    addRow("episode without number", "DownloadOptions",
           R"({"type": "series", "seasons": [{"number": 1, "versions": [{"type": "dubbed", "packs": [{"episodes": [{"url": "u"}]}]}]}]})",
           "error: DownloadQuality.episodes.number: expected a number");
    addRow("season without number", "DownloadOptions", R"({"type": "series", "seasons": [{"versions": []}]})",
           "error: DownloadOptions.seasons.number: expected a number");
    addRow("seasons not a list", "DownloadOptions", R"({"type": "series", "seasons": {}})",
           "error: DownloadOptions.seasons: expected a list");
}

void TitleModelsTest::streamHeight_data()
{
    QTest::addColumn<QString>("quality");
    // The heights are streamed as qint64 because the value's type must match the column's exactly;
    // a plain int literal would abort the run. A bare string literal is fine for a QString column,
    // as Qt Test converts it.
    QTest::addColumn<qint64>("height");
    QTest::newRow("1080p") << "1080p" << qint64(1080);
    QTest::newRow("HD 720") << "HD 720" << qint64(720);
    QTest::newRow("2160p") << "2160p" << qint64(2160);
    // No run of three digits is found, so the height is 0, the same answer as for an empty
    // quality.
    QTest::newRow("4K") << "4K" << qint64(0);
    // At most four digits are taken, from the left: 12345 gives 1234 and is not rejected for its
    // length.
    QTest::newRow("12345") << "12345" << qint64(1234);
    // The 2 after the v is too short a run to count, so the search goes on and finds 480.
    QTest::newRow("two digits then three") << "v2 480p" << qint64(480);
    // Persian digits do not count as digits here, although they are digits in Unicode.
    QTest::newRow("Persian digits") << "۱۰۸۰p" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
}

void TitleModelsTest::streamHeight()
{
    QFETCH(QString, quality);
    QFETCH(qint64, height);
    // Just the quality is set, so the height is shown to depend on that text and not on the url or
    // label.
    StreamSource source;
    source.quality = quality;
    QCOMPARE(source.height(), height);
}

void TitleModelsTest::streamNavigation_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<qint64>("season");
    QTest::addColumn<qint64>("episode");
    QTest::addColumn<QString>("expected"); // "season:episode title" or "-"

    // Neighbours follow the episode numbers and not the stored order: season 1 is stored as 2, 1,
    // and still the one after 1 is 2.
    QTest::newRow("next within a season") << "next" << qint64(1) << qint64(1) << "1:2 s1e2";
    // Episode 2 is the highest of season 1, so the step goes to the lowest number of season 2. Two
    // entries there are numbered 1, and the one stored first is returned.
    QTest::newRow("next crosses into the next season") << "next" << qint64(1) << qint64(2) << "2:1 s2e1";
    QTest::newRow("next of the last episode") << "next" << qint64(2) << qint64(3) << "-";
    QTest::newRow("previous crosses back") << "previous" << qint64(2) << qint64(1) << "1:2 s1e2";
    QTest::newRow("previous of the first episode") << "previous" << qint64(1) << qint64(1) << "-";
    // An episode or season that is not in the list has no neighbour; the nearest number is not
    // used in its place.
    QTest::newRow("next of an unlisted episode") << "next" << qint64(1) << qint64(9) << "-";
    QTest::newRow("previous of an unlisted season") << "previous" << qint64(5) << qint64(1) << "-";
    // Two seasons carry the number 3 and the first one holds just episode 5, so the look-up must
    // go on to the second season of that number to find 7.
    QTest::newRow("episode in the second season sharing a number") << "episode" << qint64(3) << qint64(7) << "3:7 s3e7";
    QTest::newRow("episode first match in stored order") << "episode" << qint64(2) << qint64(1) << "2:1 s2e1";
    QTest::newRow("episode not listed") << "episode" << qint64(1) << qint64(3) << "-";
}

void TitleModelsTest::streamNavigation()
{
    QFETCH(QString, call);
    QFETCH(qint64, season);
    QFETCH(qint64, episode);
    QFETCH(QString, expected);

    // Stored out of order: season 2 before 1, episodes 3, 1 within season 2; two seasons numbered 3.
    const StreamOptions options = StreamOptions::fromJson(object(R"({"type": "series", "seasons": [
        {"number": 2, "episodes": [{"number": 3, "title": "s2e3"}, {"number": 1, "title": "s2e1"}, {"number": 1, "title": "s2e1 again"}]},
        {"number": 1, "episodes": [{"number": 2, "title": "s1e2"}, {"number": 1, "title": "s1e1"}]},
        {"number": 3, "episodes": [{"number": 5, "title": "s3e5"}]},
        {"number": 3, "episodes": [{"number": 7, "title": "s3e7"}]}]})"));
    // Skip season 3 for the neighbour rows: the spare seasons only serve the episode look-up.
    StreamOptions twoSeasons = options;
    // Works on the copy, so the episode look-up through options still sees both seasons numbered
    // 3. With them left in, the row for 2:3 would find a following season instead of "-".
    twoSeasons.seasons.removeIf([](const StreamSeason &s) { return s.number == 3; });

    QString got = QStringLiteral("-");
    if (call == "episode") {
        // The look-up returns an episode without its season, so the season printed is the one
        // asked for. next and previous may cross into another season and therefore return the
        // season number along with the episode.
        if (const auto e = options.episode(season, episode))
            got = QStringLiteral("%1:%2 %3").arg(season).arg(e->number).arg(e->title);
    } else {
        const auto n = call == "next" ? twoSeasons.next(season, episode) : twoSeasons.previous(season, episode);
        if (n)
            got = QStringLiteral("%1:%2 %3").arg(n->seasonNumber).arg(n->episode.number).arg(n->episode.title);
    }
    QCOMPARE(got, expected);

    // The stored order is left as it was.
    QCOMPARE(options.seasons.first().number, qint64(2));
    // A film has no neighbours.
    const StreamOptions film = StreamOptions::fromJson({});
    QVERIFY(!film.next(1, 1) && !film.previous(1, 1) && !film.episode(1, 1));
}

void TitleModelsTest::textForms()
{
    QCOMPARE(textForm(ContentType::series), QString("ContentType.series"));
    QCOMPARE(textForm(ContentType::movie), QString("ContentType.movie"));
    QCOMPARE(textForm(SeriesStatus::hiatus), QString("SeriesStatus.hiatus"));
    QCOMPARE(textForm(PersonRole::writer), QString("PersonRole.writer"));
    QCOMPARE(textForm(VersionType::subtitled), QString("VersionType.subtitled"));
    // The list gives the words in table order. The same kind of list is written into the strict
    // errors after "supported values", so adding or moving a word changes those messages too.
    QCOMPARE(seriesStatusTable().wireList(), QString("running, ended, renewed, hiatus, unknown"));
    QCOMPARE(versionTypeTable().wireList(), QString("dubbed, subtitled, original"));
}

void TitleModelsTest::listReaders_data()
{
    QTest::addColumn<QByteArray>("data"); // the envelope's data; "absent" for none
    QTest::addColumn<QString>("expected");

    // Builds a list of twenty cards in which the 13th has a text as year. The whole list has to
    // fail because of it; the bad card is not skipped and the good ones are not returned.
    QByteArray twenty = "[";
    for (int i = 1; i <= 20; ++i)
        twenty += QByteArray(i > 1 ? "," : "") + R"({"id": )" + QByteArray::number(i) + R"(, "type": "movie", "title": "T")"
            + (i == 13 ? R"(, "year": "2020")" : "") + "}";
    twenty += "]";

    QTest::newRow("absent data is an empty list") << QByteArray("absent") << "0 items";
    QTest::newRow("null data is an empty list") << QByteArray("null") << "0 items";
    QTest::newRow("cards in order") << QByteArray(R"([{"id": 2, "type": "movie", "title": "B"}, {"id": 1, "type": "series", "title": "A"}])")
                                    << "2 items: 2 1";
    QTest::newRow("an object instead of a list") << QByteArray(R"({"items": []})")
                                                 << "error: Expected a list as the answer's data, got an object.";
    // The index counts from 0, so the second element is index 1. A broken element that is an
    // object reports its own model and key instead, with no index.
    QTest::newRow("a null element") << QByteArray(R"([{"id": 1, "type": "movie", "title": "A"}, null])")
                                    << "error: Expected an object at index 1 of the list, got null.";
    QTest::newRow("one bad card of twenty") << twenty
                                            << strictError("ContentCard", "year", "Expected an integer, got a string.");
}

void TitleModelsTest::listReaders()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    // The value is wrapped in an array and taken out again because a JSON document is parsed here
    // with an array or object at its top, and a row may hold a bare null. The word "absent" stands
    // for a missing key and becomes Undefined, which JSON text cannot express.
    const QJsonValue value = data == "absent" ? QJsonValue(QJsonValue::Undefined)
                                              : QJsonDocument::fromJson("[" + data + "]").array().at(0);
    QString got;
    try {
        // The element reader is passed in as a function, so the errors of ContentCard::fromJson
        // come through the list reader and are caught below.
        const QList<ContentCard> cards = _list(value, &ContentCard::fromJson);
        got = QStringLiteral("%1 items").arg(cards.size());
        // The colon is added just when ids follow, so an empty list reads "0 items".
        if (!cards.isEmpty())
            got += QLatin1Char(':');
        for (const ContentCard &card : cards)
            got += QLatin1Char(' ') + QString::number(card.id);
    } catch (const ParseError &e) {
        got = QStringLiteral("error: ") + e.message();
    }
    QCOMPARE(got, expected);
}

void TitleModelsTest::pagedFromEnvelopeMeta_data()
{
    QTest::addColumn<QByteArray>("meta");
    QTest::addColumn<bool>("hasMore");
    QTest::newRow("has_more true") << QByteArray(R"({"pagination": {"page": 1, "has_more": true}})") << true;
    QTest::newRow("has_more false") << QByteArray(R"({"pagination": {"page": 1, "has_more": false}})") << false;
    // Just the JSON value true means that more pages follow. The text "true" and the number 1 read
    // as false without an error, and so do missing pagination and null meta, which ends paging
    // instead of failing the answer.
    QTest::newRow("has_more the text true") << QByteArray(R"({"pagination": {"has_more": "true"}})") << false;
    QTest::newRow("has_more the number 1") << QByteArray(R"({"pagination": {"has_more": 1}})") << false;
    QTest::newRow("no pagination") << QByteArray(R"({"request_id": "r"})") << false;
    QTest::newRow("no meta") << QByteArray("null") << false;
}

void TitleModelsTest::pagedFromEnvelopeMeta()
{
    QFETCH(QByteArray, meta);
    QFETCH(bool, hasMore);
    const ApiMeta apiMeta = ApiMeta::fromJson(QJsonDocument::fromJson("[" + meta + "]").array().at(0), "fallback");
    const ApiResult<QList<int>> list(ApiSuccess<QList<int>>{{3, 1, 2}, apiMeta});
    // Turning a list into a page moves the items over in their order, takes hasMore from the meta
    // and keeps the meta itself. The items are plain ints, since this step does not depend on what
    // the list holds.
    const ApiResult<Paged<int>> paged = _paged(list);
    QVERIFY(paged.isSuccess());
    QCOMPARE(paged.success()->data.items, (QList<int>{3, 1, 2}));
    QCOMPARE(paged.success()->data.hasMore, hasMore);
    // Compared with the parsed meta and not with a literal, so the check holds for rows with and
    // without a request_id of their own.
    QCOMPARE(paged.success()->meta.requestId, apiMeta.requestId);

    // A failure passes through as it was.
    const ApiResult<QList<int>> failed(ApiFailure(InvalidResponseFailure{200, "parse: x", "r-1"}));
    // The error branch must survive the change of the result's type: the failure is still an
    // invalid response with its reason intact, and no empty page is made up in its place.
    const ApiResult<Paged<int>> stillFailed = _paged(failed);
    QVERIFY(!stillFailed.isSuccess());
    QCOMPARE(stillFailed.failure()->invalidResponse()->reason, QString("parse: x"));
}

// Runs the slots with a QCoreApplication and no GUI, so no display is needed. The moc include
// after it is required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TitleModelsTest)
#include "tst_core_title_models.moc"
