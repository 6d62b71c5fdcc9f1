#pragma once

#include "api/api_result.h"
#include "features/home/post_item.h"
#include "models/paged.h"
#include "models/title_card_models.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace lv {

// One title of the watchlist as its card shows it.
struct WatchlistItem
{
    qint64 id = 0;
    QString title;
    QString poster; // empty: no image
    QString type;   // "series", else "movies"
    std::optional<QString> year;
    std::optional<double> imdbRating;

    static WatchlistItem fromCard(const ContentCard &card);
    // The poster card's item: no subtitle, other ratings, update reason or free badge.
    PostItem toPostItem() const;

    friend bool operator==(const WatchlistItem &, const WatchlistItem &) = default;
};

// One page of the watchlist.
struct WatchlistResponse
{
    QList<WatchlistItem> items;
    bool hasMore = false;
};

// The watchlist calls of the content repository as plain values. The calls
// are functions so that tests can hold answers back and release them in any
// order; the default ones read the shared repository through Lv at each call.
class WatchlistRepository
{
public:
    struct Calls
    {
        std::function<QCoro::Task<ApiResult<Paged<ContentCard>>>(int page)> page;
        std::function<QCoro::Task<ApiResult<QSet<qint64>>>()> ids;
        std::function<QCoro::Task<ApiResult<WatchlistChange>>(qint64 id)> remove;
    };

    WatchlistRepository();
    explicit WatchlistRepository(Calls calls);

    [[nodiscard]] QCoro::Task<ApiResult<WatchlistResponse>> getWatchlist(int page) const;
    [[nodiscard]] QCoro::Task<ApiResult<QSet<qint64>>> getIds() const;
    // The service's message.
    [[nodiscard]] QCoro::Task<ApiResult<QString>> removeFromWatchlist(qint64 id) const;

private:
    Calls m_calls;
};

} // namespace lv
