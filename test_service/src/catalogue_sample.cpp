/*
 * Builds a fixed sample catalogue in memory and turns its entries into the JSON shapes that
 * answers carry. Titles are computed from their index, 0 to 59, by remainder patterns, and three
 * of them are then overwritten with hand-written playback data; people and topics are literal
 * tables. Each list is a function-local static, made on first use and not changed afterwards, so
 * the pointers that lookups, credits and topic lists hand out stay valid. The media base is the
 * one value that changes at run time, and it is read whenever an image URL is built.
 */
#include "catalogue_sample.h"

#include <QJsonArray>

namespace lv::testservice::catalogue {

namespace {

// Hands out a reference, so setMediaBase() writes the very string that media() and mediaBase()
// read.
QString &mediaBaseSlot()
{
    static QString base = QStringLiteral("https://media.lv.test/catalogue");
    return base;
}

// English word first, Persian second. Ten adjectives against six nouns make 60 different pairs,
// one for each title; a larger titleCount would repeat names.
const char *const kAdjectives[][2] = {
    {"Silent", "خاموش"}, {"Crimson", "سرخ"},  {"Lost", "گمشده"},   {"Golden", "طلایی"}, {"Broken", "شکسته"},
    {"Hidden", "پنهان"}, {"Last", "آخر"},     {"Distant", "دور"},  {"Frozen", "یخ‌زده"}, {"Wild", "وحشی"},
};
const char *const kNouns[][2] = {
    {"River", "رود"}, {"City", "شهر"}, {"Garden", "باغ"}, {"Road", "جاده"}, {"Night", "شب"}, {"Mirror", "آینه"},
};
// makeTitles() picks from this array and the next by (i / 3) % 4, so their order decides the state
// of each series: 1004 (i = 3) gets index 1, ended, and 1055 (i = 54) gets index 2, renewed, as
// endedSeries and featureSeries in the header say.
const char *const kStatuses[] = {"running", "ended", "renewed", "hiatus"};
const char *const kUpdates[] = {"قسمت جدید اضافه شد", "فصل تازه", "زیرنویس اضافه شد", "دوبله اضافه شد"};

// Adds the slash itself, so the base must not end in one. JSON built before a change of base keeps
// its old URLs.
QString media(const QString &tail)
{
    return mediaBaseSlot() + QLatin1Char('/') + tail;
}

// Everything follows from i, so each run gives the same titles. Changing a divisor, or the order
// of genres() or countries(), shifts the data of many titles at once, including those the header's
// constants name. This runs while titles() initialises its static, so it must not call titles() or
// title() itself.
QList<CatalogueTitle> makeTitles()
{
    const QList<CatalogueTerm> &g = genres();
    QList<CatalogueTitle> out;
    for (int i = 0; i < titleCount; ++i) {
        CatalogueTitle t;
        t.id = firstTitleId + i;
        t.series = i % 3 == 0;
        // The adjective changes with each title and the noun after ten: 1001 is The Silent River,
        // 1012 (i = 11) The Crimson City.
        const auto *adjective = kAdjectives[i % 10];
        const auto *noun = kNouns[(i / 10) % 6];
        t.title = QStringLiteral("The %1 %2").arg(QLatin1String(adjective[0]), QLatin1String(noun[0]));
        t.titleFa = QString::fromUtf8(noun[1]) + QLatin1Char(' ') + QString::fromUtf8(adjective[1]);
        // 7 divides 35, so just five years occur: 1990, 1997, 2004, 2011 and 2018. Many titles
        // therefore tie when sorted by year.
        t.year = 1990 + (i * 7) % 35;
        // Runs from 5.0 to 9.9 in tenths: i = 5 gives 185 % 50 = 35, hence 8.5.
        t.imdb = 5.0 + ((i * 37) % 50) / 10.0;
        t.isFree = i % 5 == 0;
        t.dubbed = i % 2 == 0;
        t.subtitled = i % 3 != 1;
        t.genres << g.at(i % g.size()).slug;
        // With six genres this lands three places after the first, so 1001 is drama and sci-fi.
        // The comparison below keeps a slug from being listed twice if the number of genres
        // changes.
        const QString second = g.at((i * 7 + 3) % g.size()).slug;
        if (second != t.genres.first())
            t.genres << second;
        t.country = countries().at(i % countries().size()).slug;
        // For a series this is the length of an episode, 40 to 59 minutes; films run from 86 to
        // 143.
        t.runtimeMinutes = t.series ? 40 + i % 20 : 85 + i;
        t.ageRating = QLatin1String(i % 4 == 0 ? "PG" : i % 4 == 1 ? "PG-13" : i % 4 == 2 ? "R" : "G");
        if (t.series) {
            t.seriesStatus = QLatin1String(kStatuses[(i / 3) % 4]);
            t.updateReason = QString::fromUtf8(kUpdates[(i / 3) % 4]);
        }
        // Streams and downloads agree with the card's flags.
        if (t.dubbed)
            t.versions << QStringLiteral("dubbed");
        if (t.subtitled)
            t.versions << QStringLiteral("subtitled");
        // Reached where i % 6 is 1, such as 1002: an odd i isn't dubbed, and i % 3 == 1 isn't
        // subtitled. Every title thus has at least one version.
        if (t.versions.isEmpty())
            t.versions << QStringLiteral("original");
        t.qualities = i % 2 == 0 ? QStringList{QStringLiteral("1080p"), QStringLiteral("720p")}
                                 : QStringList{QStringLiteral("720p")};
        if (t.series) {
            // One or two seasons of three or four episodes.
            const int seasonCount = 1 + (i / 3) % 2;
            // Both counts depend on the same parity, so a generated series has one season of three
            // episodes or two of four. 1004 (i / 3 = 1) gets two of four, and its first episode
            // lasts 43 * 60 + 30 = 2610 seconds.
            const int episodeCount = 3 + (i / 3) % 2;
            for (int s = 1; s <= seasonCount; ++s) {
                CatalogueSeason season{s, QStringLiteral("فصل %1").arg(s), {}};
                for (int e = 1; e <= episodeCount; ++e)
                    season.episodes << CatalogueEpisode{e, QStringLiteral("قسمت %1").arg(e),
                                                        t.runtimeMinutes * 60 + e * 30};
                t.seasons << season;
            }
        }
        out << t;
    }

    // The hand-made ones keep their cards' flags and take richer playback data.
    CatalogueTitle &film = out[featureFilm - firstTitleId];
    // These references point into the list, so nothing may be appended to it from here on. 1009 (i
    // = 8) is already dubbed and subtitled by the patterns above.
    film.versions = {QStringLiteral("dubbed"), QStringLiteral("subtitled"), QStringLiteral("original")};
    film.qualities = {QStringLiteral("1080p"), QStringLiteral("720p"), QStringLiteral("480p")};

    // 1006 (i = 5) leaves the loop free, subtitled and not dubbed, so this single version agrees
    // with its card. Other titles keep the default, downloadable.
    CatalogueTitle &free = out[freeFilm - firstTitleId];
    free.versions = {QStringLiteral("subtitled")};
    free.qualities = {QStringLiteral("HD 720")};
    free.downloadable = false;

    // The loop gave 1055 one season of three; two seasons give after() a border to cross.
    // Durations are seconds, so 3120 is 52 minutes.
    CatalogueTitle &series = out[featureSeries - firstTitleId];
    series.versions = {QStringLiteral("dubbed"), QStringLiteral("subtitled")};
    series.qualities = {QStringLiteral("1080p"), QStringLiteral("720p")};
    series.seasons = {
        {1, QStringLiteral("فصل اول"),
         {{1, QStringLiteral("آغاز"), 3120}, {2, QStringLiteral("گذرگاه"), 3000}, {3, QStringLiteral("طوفان"), 3300}}},
        {2, QStringLiteral("فصل دوم"),
         {{1, QStringLiteral("بازگشت"), 3180}, {2, QStringLiteral("قله"), 2940}, {3, QStringLiteral("پایان راه"), 3420}}},
    };
    return out;
}

// Values are matched by position to the members of CataloguePerson, so reordering those would
// silently swap strings. The entries differ in how much is filled in: 5005 has no biography, dates
// or age, and 5008 has just an id and a name.
QList<CataloguePerson> makePeople()
{
    return {
        {5001, QStringLiteral("Mara Lind"), QStringLiteral("مارا لیند"), {QStringLiteral("director"), QStringLiteral("writer")},
         QStringLiteral("کارگردانی"), QStringLiteral("<p>کارگردان و نویسنده سوئدی.</p>"),
         QStringLiteral("<p>Swedish director and writer.</p>"), QStringLiteral("۱۳۵۷/۰۴/۱۲"), {}, 46,
         QStringLiteral("Malmö, Sweden")},
        {5002, QStringLiteral("Owen Hale"), QStringLiteral("اوون هیل"), {QStringLiteral("actor")}, QStringLiteral("بازیگری"),
         QStringLiteral("<p>بازیگر پرکار سینما و تلویزیون؛ <a href=\"https://people.lv.test/owen-hale\">گفت‌وگو</a>.</p>"),
         QStringLiteral("<p>A prolific screen actor.</p>"),
         QStringLiteral("۱۳۶۲/۱۱/۰۳"), {}, 41, QStringLiteral("Cork, Ireland")},
        {5003, QStringLiteral("Ines Roca"), QStringLiteral("اینس روکا"), {QStringLiteral("actor")}, QStringLiteral("بازیگری"),
         QStringLiteral("<p>بازیگر اسپانیایی.</p>"), {}, QStringLiteral("۱۳۶۸/۰۲/۲۰"), {}, 35, QStringLiteral("Valencia, Spain")},
        {5004, QStringLiteral("Darius Farahani"), QStringLiteral("داریوش فراهانی"),
         {QStringLiteral("actor"), QStringLiteral("director")}, QStringLiteral("بازیگری"),
         QStringLiteral("<p>بازیگر و کارگردان ایرانی.</p>"), QStringLiteral("<p>Iranian actor and director.</p>"),
         QStringLiteral("۱۳۵۰/۰۹/۱۸"), {}, 53, QStringLiteral("تهران، ایران")},
        {5005, QStringLiteral("Leila Ahmadi"), QStringLiteral("لیلا احمدی"), {QStringLiteral("actor")}, QStringLiteral("بازیگری"),
         {}, {}, {}, {}, 0, {}},
        {5006, QStringLiteral("Theo Brandt"), QStringLiteral("تئو برانت"), {QStringLiteral("writer")}, QStringLiteral("نویسندگی"),
         QStringLiteral("<p>فیلمنامه‌نویس آلمانی.</p>"), QStringLiteral("<p>German screenwriter.</p>"),
         QStringLiteral("۱۳۱۹/۰۱/۲۵"), QStringLiteral("۱۳۹۸/۰۷/۰۲"), 79, QStringLiteral("Hamburg, Germany")},
        {5007, QStringLiteral("Yuki Sato"), QStringLiteral("یوکی ساتو"), {QStringLiteral("actor"), QStringLiteral("producer")},
         QStringLiteral("بازیگری"), {}, QStringLiteral("<p>Japanese actor.</p>"), QStringLiteral("۱۳۷۰/۰۶/۰۱"), {}, 33,
         QStringLiteral("Osaka, Japan")},
        {5008, QStringLiteral("Nora Vance"), {}, {}, {}, {}, {}, {}, {}, 0, {}},
    };
}

// Which titles (by index) each person worked on, and as what.
QStringList rolesIn(qint64 personId, int i)
{
    // Here i is the title's index, not its id. Person 5002 takes all but every fourth title, 45 of
    // 60, which fills three pages of 21 (21 + 21 + 3). Ids without a case, 5008 among them, have
    // no credits.
    switch (personId) {
    case 5001: return i % 6 == 0 ? QStringList{QStringLiteral("director"), QStringLiteral("writer")} : QStringList{};
    case 5002: return i % 4 != 3 ? QStringList{QStringLiteral("actor")} : QStringList{};
    case 5003: return i % 5 == 2 ? QStringList{QStringLiteral("actor")} : QStringList{};
    case 5004:
        return i % 7 == 1 ? (i % 2 ? QStringList{QStringLiteral("actor")}
                                   : QStringList{QStringLiteral("actor"), QStringLiteral("director")})
                          : QStringList{};
    case 5005: return i % 3 == 1 ? QStringList{QStringLiteral("actor")} : QStringList{};
    case 5006: return i % 10 == 5 ? QStringList{QStringLiteral("writer")} : QStringList{};
    case 5007: return i % 8 == 4 ? QStringList{QStringLiteral("actor")} : QStringList{};
    default: return {};
    }
}

// An empty group marks a group; a child names its group by slug, so the two must change together.
// Each child has either a genre or a country, which must be a slug from genres() or countries()
// for it to list anything.
QList<CatalogueTopic> makeTopics()
{
    return {
        {70, QStringLiteral("collections"), QStringLiteral("مجموعه‌ها"), QStringLiteral("گزیده‌هایی برای هر سلیقه"), {}, {}, {}},
        {71, QStringLiteral("award-winners"), QStringLiteral("برندگان جوایز"), QStringLiteral("فیلم‌های برگزیده جشنواره‌ها"),
         QStringLiteral("collections"), QStringLiteral("drama"), {}},
        {72, QStringLiteral("family-night"), QStringLiteral("شب خانوادگی"), QStringLiteral("برای تماشا با همه خانواده"),
         QStringLiteral("collections"), QStringLiteral("animation"), {}},
        // Stored the way the service keeps non-Latin slugs: as percent-encoded text.
        {73, QStringLiteral("%d8%b9%d9%84%d9%85%db%8c"), QStringLiteral("دنیای علمی تخیلی"), {},
         QStringLiteral("collections"), QStringLiteral("sci-fi"), {}},
        {80, QStringLiteral("world-cinema"), QStringLiteral("سینمای جهان"), {}, {}, {}, {}},
        {81, QStringLiteral("سینمای-ایران"), QStringLiteral("سینمای ایران"), QStringLiteral("از کلاسیک تا امروز"),
         QStringLiteral("world-cinema"), {}, QStringLiteral("iran")},
        {82, QStringLiteral("k-drama"), QStringLiteral("درام کره‌ای"), {}, QStringLiteral("world-cinema"), {},
         QStringLiteral("korea")},
        {83, QStringLiteral("japan/anime"), QStringLiteral("سینمای ژاپن"), {}, QStringLiteral("world-cinema"), {},
         QStringLiteral("japan")},
    };
}

} // namespace

// Must not be empty, since makeTitles() takes i % size() to choose a term by position.
const QList<CatalogueTerm> &genres()
{
    static const QList<CatalogueTerm> list{
        {1, QStringLiteral("drama"), QStringLiteral("درام")},
        {2, QStringLiteral("comedy"), QStringLiteral("کمدی")},
        {3, QStringLiteral("action"), QStringLiteral("اکشن")},
        {4, QStringLiteral("sci-fi"), QStringLiteral("علمی تخیلی")},
        {5, QStringLiteral("thriller"), QStringLiteral("هیجان‌انگیز")},
        {6, QStringLiteral("animation"), QStringLiteral("انیمیشن")},
    };
    return list;
}

const QList<CatalogueTerm> &countries()
{
    static const QList<CatalogueTerm> list{
        {10, QStringLiteral("usa"), QStringLiteral("آمریکا")},  {11, QStringLiteral("iran"), QStringLiteral("ایران")},
        {12, QStringLiteral("france"), QStringLiteral("فرانسه")}, {13, QStringLiteral("japan"), QStringLiteral("ژاپن")},
        {14, QStringLiteral("korea"), QStringLiteral("کره جنوبی")},
    };
    return list;
}

// The match is exact and case-sensitive; an unknown slug gives null.
const CatalogueTerm *genre(const QString &slug)
{
    for (const CatalogueTerm &t : genres())
        if (t.slug == slug)
            return &t;
    return nullptr;
}

const CatalogueTerm *country(const QString &slug)
{
    for (const CatalogueTerm &t : countries())
        if (t.slug == slug)
            return &t;
    return nullptr;
}

const QList<CatalogueTitle> &titles()
{
    static const QList<CatalogueTitle> list = makeTitles();
    return list;
}

// Ids run without gaps in list order, so the id yields the index: 1001 is 0 and 1060 is 59, while
// 1000 and 1061 give null.
const CatalogueTitle *title(qint64 id)
{
    const qint64 at = id - firstTitleId;
    return at >= 0 && at < titles().size() ? &titles().at(at) : nullptr;
}

const QList<CataloguePerson> &people()
{
    static const QList<CataloguePerson> list = makePeople();
    return list;
}

const CataloguePerson *person(qint64 id)
{
    for (const CataloguePerson &p : people())
        if (p.id == id)
            return &p;
    return nullptr;
}

// An unknown person gives an empty list, the same as a person without works; person() tells the
// two apart.
QList<CatalogueCredit> credits(qint64 personId)
{
    QList<CatalogueCredit> out;
    for (int i = 0; i < titles().size(); ++i) {
        const QStringList roles = rolesIn(personId, i);
        if (!roles.isEmpty())
            out << CatalogueCredit{&titles().at(i), roles};
    }
    // Stable, so titles of one year stay in catalogue order. Person 5001 starts with 1025 and
    // 1055, both from 2018.
    std::stable_sort(out.begin(), out.end(), [](const CatalogueCredit &a, const CatalogueCredit &b) {
        return a.title->year > b.title->year;
    });
    return out;
}

const QList<CatalogueTopic> &topics()
{
    static const QList<CatalogueTopic> list = makeTopics();
    return list;
}

// Slugs are compared as stored, with no percent-decoding on either side.
const CatalogueTopic *topic(const QString &slug)
{
    for (const CatalogueTopic &t : topics())
        if (t.slug == slug)
            return &t;
    return nullptr;
}

// Tests each title once, so one that matches several children of a group is listed once, in
// catalogue order. Topics 71 (drama) and 73 (sci-fi) pick the same 20 titles, because those genres
// sit three places apart; with 20 for animation, the group "collections" lists 40.
QList<const CatalogueTitle *> titlesOf(const CatalogueTopic &topic)
{
    QList<const CatalogueTitle *> out;
    for (const CatalogueTitle &t : titles()) {
        bool in = false;
        if (topic.group.isEmpty()) {
            // A group lists what its children list.
            for (const CatalogueTopic &child : topics())
                if (child.group == topic.slug)
                    in = in || (!child.genre.isEmpty() && t.genres.contains(child.genre))
                         || (!child.country.isEmpty() && t.country == child.country);
        } else {
            in = (!topic.genre.isEmpty() && t.genres.contains(topic.genre))
                 || (!topic.country.isEmpty() && t.country == topic.country);
        }
        if (in)
            out << &t;
    }
    return out;
}

// The two critics' scores derive from imdb, and qint64() drops the fraction: 1006 has 8.5, so 85
// and 76 (from 76.5). A film has no series_status key at all.
QJsonObject cardJson(const CatalogueTitle &t)
{
    QJsonObject card{
        {QStringLiteral("id"), t.id},
        {QStringLiteral("type"), t.series ? QStringLiteral("series") : QStringLiteral("movie")},
        {QStringLiteral("title"), t.title},
        {QStringLiteral("title_fa"), t.titleFa},
        {QStringLiteral("subtitle"), t.titleFa},
        {QStringLiteral("year"), t.year},
        {QStringLiteral("poster_url"), media(QStringLiteral("%1/poster.jpg").arg(t.id))},
        {QStringLiteral("ratings"), QJsonObject{{QStringLiteral("imdb"), t.imdb},
                                                {QStringLiteral("rotten_tomatoes"), qint64(t.imdb * 10)},
                                                {QStringLiteral("metacritic"), qint64(t.imdb * 9)},
                                                {QStringLiteral("users"), QJsonValue::Null}}},
        {QStringLiteral("is_free"), t.isFree},
        {QStringLiteral("has_dubbed"), t.dubbed},
        {QStringLiteral("has_subtitled"), t.subtitled},
        {QStringLiteral("has_stream"), true},
    };
    if (t.series)
        card.insert(QStringLiteral("series_status"), t.seriesStatus);
    return card;
}

QJsonObject termJson(const CatalogueTerm &term)
{
    return {{QStringLiteral("id"), term.id}, {QStringLiteral("name"), term.name}, {QStringLiteral("slug"), term.slug}};
}

// Someone without roles is still given the role "actor" beside an empty roles array, as 5008 is. A
// missing Persian name is sent as null.
QJsonObject personCardJson(const CataloguePerson &p)
{
    QJsonArray roles;
    for (const QString &r : p.roles)
        roles.append(r);
    return {{QStringLiteral("id"), p.id},
            {QStringLiteral("name"), p.name},
            {QStringLiteral("role"), p.roles.value(0, QStringLiteral("actor"))},
            {QStringLiteral("name_fa"), p.nameFa.isEmpty() ? QJsonValue() : QJsonValue(p.nameFa)},
            {QStringLiteral("image_url"), media(QStringLiteral("people/%1.jpg").arg(p.id))},
            {QStringLiteral("roles"), roles}};
}

// Naming the picture by id keeps slugs with a slash or percent signs out of the URL.
QJsonObject topicCardJson(const CatalogueTopic &t)
{
    return {{QStringLiteral("id"), t.id},
            {QStringLiteral("slug"), t.slug},
            {QStringLiteral("title"), t.title},
            {QStringLiteral("image_url"), media(QStringLiteral("topics/%1.jpg").arg(t.id))}};
}

// Unset options are left out rather than sent as null or false.
QJsonObject archiveJson(const QString &scope, const QString &title, const QString &sort, const QString &order,
                        bool freeOnly)
{
    QJsonObject link{{QStringLiteral("scope"), scope}, {QStringLiteral("title"), title}};
    if (!sort.isEmpty())
        link.insert(QStringLiteral("sort"), sort);
    if (!order.isEmpty())
        link.insert(QStringLiteral("order"), order);
    if (freeOnly)
        link.insert(QStringLiteral("free_only"), true);
    return link;
}

QString mediaBase()
{
    return mediaBaseSlot();
}

QString avatarUrl(qint64 id)
{
    return mediaBase() + QStringLiteral("/avatars/%1.jpg").arg(id);
}

void setMediaBase(const QString &base)
{
    mediaBaseSlot() = base;
}

} // namespace lv::testservice::catalogue

namespace lv::testservice {

// Compares season and episode numbers, not positions. Null when there is no such episode, as for
// any film; the pointer lives as long as this title object.
const CatalogueEpisode *CatalogueTitle::episode(qint64 season, qint64 number) const
{
    for (const CatalogueSeason &s : seasons)
        if (s.number == season)
            for (const CatalogueEpisode &e : s.episodes)
                if (e.number == number)
                    return &e;
    return nullptr;
}

// The match sets a flag, and the next episode visited is returned, whichever season holds it. For
// featureSeries, (1, 3) gives season 2 with episode 1; (2, 3) gives none, as does an episode that
// doesn't exist.
std::optional<std::pair<qint64, CatalogueEpisode>> CatalogueTitle::after(qint64 season, qint64 number) const
{
    bool found = false;
    for (const CatalogueSeason &s : seasons)
        for (const CatalogueEpisode &e : s.episodes) {
            if (found)
                return std::pair{s.number, e};
            found = s.number == season && e.number == number;
        }
    return std::nullopt;
}

} // namespace lv::testservice
