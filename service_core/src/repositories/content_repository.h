#pragma once

#include "api/api_result.h"
#include "models/download_models.h"
#include "models/episode_list_models.h"
#include "models/paged.h"
#include "models/playback_models.h"
#include "models/title_card_models.h"
#include "models/title_detail_models.h"

#include <QCoroTask>
#include <QSet>

#include <optional>
#include <variant>

namespace lv {

class ApiClient;

// The title endpoints: a title's facts, the user's state of it, streams and
// downloads, playback progress, the watchlist and the in-progress history.
// Stateless; any number of calls may run at once.
class ContentRepository
{
public:
    static constexpr int kWatchlistPageSize = 21;
    static constexpr int kHistoryPageSize = 20;

    explicit ContentRepository(ApiClient &api) : m_api(api) { }

    // Without the access token, even while a user is signed in.
    [[nodiscard]] QCoro::Task<ApiResult<ContentDetail>> detail(qint64 id);
    [[nodiscard]] QCoro::Task<ApiResult<RelatedContent>> related(qint64 id);
    [[nodiscard]] QCoro::Task<ApiResult<Credits>> credits(qint64 id);
    [[nodiscard]] QCoro::Task<ApiResult<EpisodeList>> episodes(qint64 seriesId);

    // With the access token.
    [[nodiscard]] QCoro::Task<ApiResult<TitleState>> titleState(qint64 id);
    [[nodiscard]] QCoro::Task<ApiResult<StreamOptions>> streams(qint64 id);
    [[nodiscard]] QCoro::Task<ApiResult<DownloadOptions>> downloadOptions(qint64 id);
    // The player passes season and episode for an episode and neither for a film.
    [[nodiscard]] QCoro::Task<ApiResult<ProgressSaved>> saveProgress(qint64 id, qint64 positionSeconds, qint64 durationSeconds,
                                                       std::optional<qint64> season = std::nullopt,
                                                       std::optional<qint64> episode = std::nullopt);
    // The answer's data is ignored.
    [[nodiscard]] QCoro::Task<ApiResult<std::monostate>> dismissProgress(qint64 id);
    [[nodiscard]] QCoro::Task<ApiResult<Paged<ContentCard>>> watchlist(qint64 page);
    [[nodiscard]] QCoro::Task<ApiResult<QSet<qint64>>> watchlistIds();
    [[nodiscard]] QCoro::Task<ApiResult<WatchlistChange>> addToWatchlist(qint64 id);
    [[nodiscard]] QCoro::Task<ApiResult<WatchlistChange>> removeFromWatchlist(qint64 id);
    [[nodiscard]] QCoro::Task<ApiResult<Paged<ContinueItem>>> history(qint64 page);

private:
    ApiClient &m_api;
};

} // namespace lv
