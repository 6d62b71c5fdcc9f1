#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace lv::testservice {

// The one fixed sample catalogue behind every endpoint that names a title: the
// catalogue, search, people, home feed and topics, and the title endpoints
// (detail, credits, episodes, streams, downloads, watchlist, history). 60
// titles in several pages, with terms, people and topics; every id a list
// shows opens its title page.

struct CatalogueTerm
{
    qint64 id = 0;
    QString slug;
    QString name;
};

struct CatalogueEpisode
{
    qint64 number = 0;
    QString title;
    qint64 durationSeconds = 0;
};

struct CatalogueSeason
{
    qint64 number = 0;
    QString title;
    QList<CatalogueEpisode> episodes;
};

struct CatalogueTitle
{
    qint64 id = 0;
    bool series = false;
    QString title;
    QString titleFa;
    qint64 year = 0;
    double imdb = 0;
    bool isFree = false;
    bool dubbed = false;
    bool subtitled = false;
    QStringList genres; // slugs
    QString country;    // slug
    qint64 runtimeMinutes = 0;
    QString ageRating;
    QString seriesStatus; // series only
    QString updateReason; // series only: what is new
    QStringList versions;  // of its streams and downloads: "dubbed", "subtitled", "original"
    QStringList qualities; // of every version
    bool downloadable = true;
    QList<CatalogueSeason> seasons; // series only

    bool has(const char *version) const { return versions.contains(QLatin1String(version)); }
    const CatalogueEpisode *episode(qint64 season, qint64 number) const;
    // The episode after (season, number), crossing into the next season.
    std::optional<std::pair<qint64, CatalogueEpisode>> after(qint64 season, qint64 number) const;
};

struct CataloguePerson
{
    qint64 id = 0;
    QString name;
    QString nameFa;
    QStringList roles;
    QString knownFor;
    QString bioFa;
    QString bioEn;
    QString birthJalali;
    QString deathJalali; // empty while alive
    qint64 age = 0;      // 0: not known
    QString placeOfBirth;
};

struct CatalogueCredit
{
    const CatalogueTitle *title = nullptr;
    QStringList roles;
};

struct CatalogueTopic
{
    qint64 id = 0;
    QString slug; // as the service stores it; one is itself percent-encoded text
    QString title;
    QString description;
    QString group; // slug of its group; empty for a group itself
    // Which titles the topic lists: those with this genre or country slug.
    QString genre;
    QString country;
};

namespace catalogue {

constexpr qint64 firstTitleId = 1001;
constexpr int titleCount = 60;
// Titles with hand-made playback data, for tests of the title endpoints.
constexpr qint64 featureFilm = firstTitleId + 8;    // dubbed, subtitled and original; three qualities
constexpr qint64 freeFilm = firstTitleId + 5;       // free, subtitled only, one quality, no downloads
constexpr qint64 featureSeries = firstTitleId + 54; // renewed; two seasons of three named episodes
constexpr qint64 endedSeries = firstTitleId + 3;    // ended
constexpr qint64 busyPerson = 5002; // credits over three pages of 21
constexpr qint64 missingPerson = 5999;

const QList<CatalogueTitle> &titles();
const CatalogueTitle *title(qint64 id);
const QList<CatalogueTerm> &genres();
const QList<CatalogueTerm> &countries();
const CatalogueTerm *genre(const QString &slug);
const CatalogueTerm *country(const QString &slug);

const QList<CataloguePerson> &people();
const CataloguePerson *person(qint64 id);
// The person's works, newest first.
QList<CatalogueCredit> credits(qint64 personId);

// Groups first in each group's order, then their children.
const QList<CatalogueTopic> &topics();
const CatalogueTopic *topic(const QString &slug);
QList<const CatalogueTitle *> titlesOf(const CatalogueTopic &topic);

// Where the sample images live (https://media.lv.test/catalogue unless they are
// served, as CatalogueImages does on 127.0.0.1).
QString mediaBase();
void setMediaBase(const QString &base);
// The picture of a user or comment author (CatalogueImages draws it).
QString avatarUrl(qint64 id);

// The answer shapes.
QJsonObject cardJson(const CatalogueTitle &title);
QJsonObject termJson(const CatalogueTerm &term);
QJsonObject personCardJson(const CataloguePerson &person);
QJsonObject topicCardJson(const CatalogueTopic &topic);
QJsonObject archiveJson(const QString &scope, const QString &title, const QString &sort = {},
                        const QString &order = {}, bool freeOnly = false);

} // namespace catalogue

} // namespace lv::testservice
