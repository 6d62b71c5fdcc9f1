/*
 * Turns what the content repository answers about the watchlist into the plain values its provider
 * and grid use. The default calls look the repository up through Lv and pass its answers on; a
 * test can hand in calls of its own instead. Each request then goes through one of those calls,
 * and a page's cards become watchlist items, which later give the poster card its own item.
 */
#include "watchlist_item.h"

#include "core/lv/lv.h"
#include "repositories/content_repository.h"

namespace lv {

WatchlistItem WatchlistItem::fromCard(const ContentCard &card)
{
    WatchlistItem item;
    item.id = card.id;
    item.title = card.title;
    // A card without a poster gets an empty string, while a missing year or rating stays unset.
    item.poster = card.posterUrl.value_or(QString());
    item.type = viewTypeText(card.type);
    if (card.year)
        item.year = QString::number(*card.year);
    item.imdbRating = card.ratings.imdb;
    return item;
}

PostItem WatchlistItem::toPostItem() const
{
    PostItem post;
    post.id = id;
    post.type = type;
    post.title = title;
    post.poster = poster;
    post.year = year;
    post.imdb = imdbRating;
    return post;
}

namespace {

// Looked up at each call and not kept, so a repository object built once still follows what the
// provider holds at the time.
std::shared_ptr<ContentRepository> content()
{
    return Lv::read(contentRepositoryProvider);
}

} // namespace

WatchlistRepository::WatchlistRepository()
    : WatchlistRepository(Calls{
        [](int page) -> QCoro::Task<ApiResult<Paged<ContentCard>>> { co_return co_await content()->watchlist(page); },
        []() -> QCoro::Task<ApiResult<QSet<qint64>>> { co_return co_await content()->watchlistIds(); },
        [](qint64 id) -> QCoro::Task<ApiResult<WatchlistChange>> { co_return co_await content()->removeFromWatchlist(id); },
    })
{
}

WatchlistRepository::WatchlistRepository(Calls calls) : m_calls(std::move(calls)) { }

QCoro::Task<ApiResult<WatchlistResponse>> WatchlistRepository::getWatchlist(int page) const
{
    // Copied into the coroutine's frame: the wait then needs neither this object nor its calls to
    // be still alive.
    const auto call = m_calls.page;
    const ApiResult<Paged<ContentCard>> result = co_await call(page);
    // Only a success is converted; a failure passes through with its details.
    co_return result.map([](const Paged<ContentCard> &paged) {
        WatchlistResponse response{{}, paged.hasMore};
        for (const ContentCard &card : paged.items)
            response.items.append(WatchlistItem::fromCard(card));
        return response;
    });
}

QCoro::Task<ApiResult<QSet<qint64>>> WatchlistRepository::getIds() const
{
    const auto call = m_calls.ids;
    co_return co_await call();
}

QCoro::Task<ApiResult<QString>> WatchlistRepository::removeFromWatchlist(qint64 id) const
{
    const auto call = m_calls.remove;
    const ApiResult<WatchlistChange> result = co_await call(id);
    co_return result.map([](const WatchlistChange &change) { return change.message; });
}

} // namespace lv
