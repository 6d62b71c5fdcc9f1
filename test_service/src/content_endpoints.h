#pragma once

#include "catalogue_sample.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QObject>

#include <optional>

namespace lv::testservice {

class TestService;

// The title endpoints: GET "/content/{id}" and its "/related", "/credits",
// "/episodes" (public), GET "/content/{id}/me", "/streams", "/downloads",
// PUT/DELETE "/content/{id}/progress", GET/POST "/me/watchlist",
// GET "/me/watchlist/ids", DELETE "/me/watchlist/{id}" and GET "/me/history"
// (signed in). Every title of the sample catalogue (catalogue_sample.h) answers;
// the watchlist and the saved progress are kept per user, every user starting
// with none.
void addContentEndpoints(TestService &service);

// Every title's trailer: a path on the answering base, served once a test adds
// a clip there (TestService::addMedia).
constexpr char kTrailerPath[] = "/media/trailer.mp4";

namespace sampleTitles {
constexpr qint64 film = catalogue::featureFilm;     // dubbed, subtitled and original; three qualities; subtitles
constexpr qint64 freeFilm = catalogue::freeFilm;    // free, subtitled only, one quality without a download
constexpr qint64 series = catalogue::featureSeries; // two seasons of three episodes; season packs and episode files
constexpr qint64 endedSeries = catalogue::endedSeries; // ended
constexpr qint64 sparseFilm = catalogue::firstTitleId + 1;   // no description, budget, awards, runtime, trailer, languages; age "N/A"
constexpr qint64 sparseSeries = catalogue::firstTitleId + 6; // unknown status, no network or days, an empty description, no trailer
constexpr qint64 planOnly = catalogue::firstTitleId + 9; // posting comments and downloads refused with BUY_PLAN
constexpr qint64 missing = 999; // answered "content_not_found"
} // namespace sampleTitles

// The per-user state behind the endpoints, for tests that set it up directly.
class ContentState : public QObject
{
    Q_OBJECT
public:
    struct Progress
    {
        qint64 contentId = 0;
        std::optional<qint64> season;
        std::optional<qint64> episode;
        qint64 positionSeconds = 0;
        qint64 durationSeconds = 0;
    };

    using QObject::QObject;

    // Newest first, as the watchlist answers them.
    QList<qint64> watchlist(qint64 userId) const { return m_watchlists.value(userId); }
    void setWatchlist(qint64 userId, const QList<qint64> &ids) { m_watchlists.insert(userId, ids); }
    // Saved points, newest first; one per title and episode.
    QList<Progress> progress(qint64 userId) const { return m_progress.value(userId); }
    void saveProgress(qint64 userId, const Progress &progress);
    void dismissProgress(qint64 userId, qint64 contentId);

private:
    QHash<qint64, QList<qint64>> m_watchlists;
    QHash<qint64, QList<Progress>> m_progress;
};

// The state of a service's content endpoints.
ContentState &contentState(TestService &service);

// The user's titles in progress, newest first, each {"content", "resume"} as
// GET "/me/history" lists them.
QJsonArray inProgressItems(const ContentState &state, qint64 userId);

} // namespace lv::testservice
