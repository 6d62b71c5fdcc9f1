// What our full read of a title answer costs (envelope, meta and the strict model
// readers) against parsing the same bytes with QJsonDocument alone, for a large
// series detail and a home-sized list of cards, in one run.
#include "api/api_meta.h"
#include "api/envelope.h"
#include "models/title_card_models.h"
#include "models/title_detail_models.h"
#include "repositories/list_readers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace lv;

namespace {

// Builds one taxonomy entry. The slug is derived from the name by lower-casing it and turning each
// blank into a hyphen, so "Science Fiction" gives "science-fiction".
QJsonObject term(int id, const QString &name)
{
    return {{"id", id}, {"name", name}, {"slug", name.toLower().replace(' ', '-')}};
}

// Every field follows from i alone, so each run reads the same bytes and its figures compare with
// earlier ones. Card 4, for example, is a movie from 1994 with id 1004 and an imdb rating of 5.4.
// The moduli keep values in range however large i grows: imdb stays within 5.0 to 9.4,
// rotten_tomatoes within 40 to 99.
QJsonObject card(int i)
{
    QJsonObject c{{"id", 1000 + i},
                  {"type", i % 3 == 0 ? "series" : "movie"},
                  {"title", QStringLiteral("Sample Title Number %1").arg(i)},
                  {"title_fa", QStringLiteral("عنوان نمونه شماره %1").arg(i)},
                  {"subtitle", QStringLiteral("زیرنویس فارسی و دوبله")},
                  {"year", 1990 + i % 35},
                  {"poster_url", QStringLiteral("https://media.lv.test/posters/%1/w342.jpg").arg(1000 + i)},
                  {"ratings", QJsonObject{{"imdb", 5.0 + (i % 45) / 10.0},
                                          {"rotten_tomatoes", 40 + i % 60},
                                          {"metacritic", 35 + i % 60},
                                          {"users", 6.1 + (i % 30) / 10.0}}},
                  {"is_free", i % 7 == 0},
                  {"has_dubbed", i % 2 == 0},
                  {"has_subtitled", true},
                  {"has_stream", true}};
    // Movies lack this key altogether, so the list mixes cards of two shapes. Among the series,
    // odd i are running and even i ended: card 3 runs, cards 0 and 6 have ended.
    if (i % 3 == 0)
        c.insert("series_status", i % 2 ? "running" : "ended");
    return c;
}

QJsonObject largeDetail()
{
    QJsonArray genres, countries, languages, years, categories, reasons, seasons;
    const char *genreNames[] = {"Drama", "Crime", "Thriller", "Mystery", "Science Fiction", "Adventure"};
    // The taxonomy lists take ids from separate ranges: genres 1 to 6, countries from 20,
    // languages from 40, categories from 60, while a year's id is the year itself.
    for (int i = 0; i < 6; ++i)
        genres.append(term(i + 1, genreNames[i]));
    for (int i = 0; i < 3; ++i)
        countries.append(term(20 + i, QStringLiteral("Country %1").arg(i)));
    for (int i = 0; i < 4; ++i)
        languages.append(term(40 + i, QStringLiteral("Language %1").arg(i)));
    for (int i = 0; i < 8; ++i)
        years.append(term(2015 + i, QString::number(2015 + i)));
    for (int i = 0; i < 3; ++i)
        categories.append(term(60 + i, QStringLiteral("Category %1").arg(i)));
    // The longest list in the sample, with 24 entries of which only the first is the default.
    for (int i = 0; i < 24; ++i)
        reasons.append(QJsonObject{{"title", QStringLiteral("افزودن قسمت %1 فصل هشتم با زیرنویس و دوبله").arg(i + 1)},
                                   {"date", QStringLiteral("۱۴۰۲/۰۸/%1").arg(i + 1)},
                                   {"is_default", i == 0}});
    // Counts from 1, as the season number goes into the data: season 1 has 11 episodes and season
    // 8 has 18.
    for (int i = 1; i <= 8; ++i)
        seasons.append(QJsonObject{{"number", i}, {"title", QStringLiteral("فصل %1").arg(i)}, {"episode_count", 10 + i}});
    // This text goes into the answer twice, as the Persian plot and inside the HTML description.
    // Its letters take several bytes each in UTF-8, so string decoding is a real part of the work
    // timed.
    const QString plot = QStringLiteral("در شهری کوچک در کنار دریا، گروهی از مردم با رازی قدیمی روبرو می‌شوند که "
                                        "زندگی همه آن‌ها را دگرگون می‌کند. ")
                             .repeated(6);
    // The toman amount does not fit in 32 bits, and the cast to qint64 picks the integer
    // constructor of QJsonValue, so it is not held as a double.
    return {{"id", 4242},
            {"type", "series"},
            {"title", "The Long Harbor Chronicles"},
            {"title_fa", "سرگذشت بندر دور"},
            {"share_url", "https://lv.test/series/the-long-harbor-chronicles"},
            {"imdb_id", "tt7654321"},
            {"year", 2015},
            {"runtime_minutes", 58},
            {"age_rating", "TV-MA"},
            {"is_free", false},
            {"has_dubbed", true},
            {"has_subtitled", true},
            {"has_stream", true},
            {"plot", QJsonObject{{"fa", plot}, {"en", QStringLiteral("A small harbor town faces an old secret. ").repeated(8)}}},
            {"description", "<p>" + plot + "</p>"},
            {"awards", "Won 3 awards. 27 wins & 64 nominations total"},
            {"budget", QJsonObject{{"usd", 45000000}, {"toman", qint64(2250000000000)}}},
            {"media", QJsonObject{{"poster_url", "https://media.lv.test/4242/poster.jpg"},
                                  {"background_url", "https://media.lv.test/4242/background.jpg"},
                                  {"featured_url", "https://media.lv.test/4242/featured.jpg"},
                                  {"trailer_url", "https://media.lv.test/4242/trailer.m3u8"}}},
            {"ratings", QJsonObject{{"imdb", 8.7}, {"imdb_votes", 612345}, {"rotten_tomatoes", 94}, {"metacritic", 88},
                                    {"site", 9.1}, {"users", 8.9}, {"user_votes", 15234}, {"imdb_top250_rank", 41}}},
            {"taxonomies", QJsonObject{{"genres", genres}, {"countries", countries}, {"languages", languages},
                                       {"years", years}, {"categories", categories}}},
            {"update_reasons", reasons},
            {"series", QJsonObject{{"status", "running"},
                                   {"network", "Channel North"},
                                   {"is_finished", false},
                                   {"schedule_days", QJsonArray{"شنبه", "سه‌شنبه", "پنجشنبه"}},
                                   {"seasons", seasons}}}};
}

// Wraps an object or an array the same way. The pagination figures agree with the list main
// builds: 960 cards at 240 a page make 4 pages, so page 1 has more after it. Compact output leaves
// no indentation to be parsed and timed.
QByteArray envelope(const QJsonValue &data, bool paged)
{
    QJsonObject meta{{"request_id", "0123456789abcdef0123456789abcdef"}, {"server_time", 1700000000}, {"api_version", "v3"}};
    if (paged)
        meta.insert("pagination", QJsonObject{{"page", 1}, {"per_page", 240}, {"total", 960}, {"total_pages", 4}, {"has_more", true}});
    return QJsonDocument(QJsonObject{{"success", true}, {"data", data}, {"meta", meta}}).toJson(QJsonDocument::Compact);
}

// Being volatile, it forces each result to be stored, so the compiler cannot drop the work being
// timed as unused.
volatile qint64 g_sink = 0;

// Gives the mean over the rounds, including the cost of the std::function call, which both sides
// of a comparison pay. The rounds must be above zero, as they are the divisor.
double nsPerRun(const std::function<qint64()> &work, int rounds)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        g_sink = g_sink + work();
    return double(timer.nsecsElapsed()) / rounds;
}

// The two are timed in alternating batches and each keeps its best batch, so that
// load from elsewhere on the machine weighs on both alike and stray pauses drop out.
void compare(const char *name, const QByteArray &bytes, const std::function<qint64(const QJsonValue &)> &read, int rounds)
{
    const auto parseOnly = [&bytes] { return qint64(QJsonDocument::fromJson(bytes).object().size()); };
    // Starts from the raw bytes each round, so decoding is counted along with the models. The
    // pagination flag adds at most 1 to the sum and is there to put the meta to use. It relies on
    // main having read the same bytes beforehand.
    const auto fullRead = [&bytes, &read] {
        const std::optional<Envelope> e = Envelope::decode(bytes);
        const ApiMeta meta = ApiMeta::fromJson(e->meta(), QString());
        return read(e->data()) + (meta.pagination && meta.pagination->hasMore);
    };
    // The results are thrown away. The added 1 keeps at least one round when rounds is below 4;
    // 100 rounds give 26 here, and 10 give 3.
    nsPerRun(parseOnly, rounds / 4 + 1); // warm-up
    nsPerRun(fullRead, rounds / 4 + 1);
    // Larger than any real timing, so the first batch always replaces it.
    double parse = 1e300;
    double full = 1e300;
    for (int batch = 0; batch < 15; ++batch) {
        parse = std::min(parse, nsPerRun(parseOnly, rounds));
        full = std::min(full, nsPerRun(fullRead, rounds));
    }
    // Times are kept in nanoseconds and divided by 1000 for printing. The ratio needs no unit: 500
    // us against 200 us prints 2.50.
    std::printf("%-12s %7lld bytes  QJsonDocument::fromJson %9.1f us  full read %9.1f us  ratio %.2f\n", name,
                static_cast<long long>(bytes.size()), parse / 1000.0, full / 1000.0, full / parse);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    QJsonArray cards;
    // As many cards as per_page in the envelope's meta; 80 of them are series and 160 movies.
    for (int i = 0; i < 240; ++i)
        cards.append(card(i));
    const QByteArray detailBytes = envelope(largeDetail(), false);
    const QByteArray listBytes = envelope(cards, true);

    // Both must read, or the timing would measure the failure path.
    try {
        const auto e = Envelope::decode(detailBytes);
        ContentDetail::fromJson(_map(e->data()));
        _list(Envelope::decode(listBytes)->data(), &ContentCard::fromJson);
    } catch (const ParseError &error) {
        // Ends before anything is timed, so a sample the models reject gives an exit status of 1
        // and no figures.
        std::fprintf(stderr, "sample does not read: %s\n", qPrintable(error.message()));
        return 1;
    }

    // The lambda returns a size taken from the finished model, which ties the whole read to the
    // sum. The list below gets 10 rounds instead of 100, since one read of 240 cards handles far
    // more data.
    compare("title detail", detailBytes,
            [](const QJsonValue &data) { return ContentDetail::fromJson(_map(data)).updateReasons.size(); }, 100);
    compare("240 cards", listBytes,
            [](const QJsonValue &data) { return _list(data, &ContentCard::fromJson).size(); }, 10);
    return 0;
}
