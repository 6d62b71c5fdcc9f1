/*
 * Supplies the home feed's pages and keeps its continue-watching rows in step with the service.
 * The constructor fills in repository-backed calls where the given Service has none, then ties the
 * closing of a player to a page-1 reload. Removal asks the service first and edits the rows only
 * after success, so a failed removal leaves them as they were.
 */
#include "features/home/home_provider.h"

#include "api/failure_text.h"
#include "core/lv/lv.h"
#include "playback_events.h"
#include "repositories/content_repository.h"
#include "repositories/discover_repository.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"

namespace lv {

namespace {

QCoro::Task<ApiResult<WidgetFeed::FeedPage>> homeFromService(int page)
{
    // The shared pointer lives in the coroutine frame and keeps the repository alive until the
    // answer is in.
    const std::shared_ptr<DiscoverRepository> repository = Lv::read(discoverRepositoryProvider);
    const ApiResult<Paged<HomeWidget>> result = co_await repository->home(page);
    co_return result.map([](const Paged<HomeWidget> &paged) { return WidgetFeed::FeedPage{paged.hasMore, paged.items}; });
}

QCoro::Task<ApiResult<bool>> dismissRowItemAtService(qint64 contentId)
{
    const std::shared_ptr<ContentRepository> repository = Lv::read(contentRepositoryProvider);
    co_return (co_await repository->dismissProgress(contentId)).map([](const auto &) { return true; });
}

} // namespace

QList<HomeWidget> withoutContinueItem(const QList<HomeWidget> &rows, qint64 contentId)
{
    QList<HomeWidget> out;
    for (const HomeWidget &row : rows) {
        const auto *cw = row.as<ContinueWatchingWidget>();
        if (!cw) {
            out.append(row);
            continue;
        }
        // The row is rebuilt from the entries that stay: items 4 and 7 without 4 leave 7. A row
        // that arrived with no entries is dropped as well.
        ContinueWatchingWidget kept{cw->id, cw->title, {}};
        for (const ContinueItem &item : cw->items)
            if (item.content.id != contentId)
                kept.items.append(item);
        if (!kept.items.isEmpty())
            out.append(HomeWidget(std::move(kept)));
    }
    return out;
}

HomeProvider::HomeProvider(QObject *parent, Service service, Now now)
    : WidgetFeed(parent, std::move(now)), m_service(std::move(service))
{
    if (!m_service.home)
        m_service.home = &homeFromService;
    if (!m_service.dismissProgress)
        m_service.dismissProgress = &dismissRowItemAtService;
    // Whatever title it was: the rows may show its progress.
    m_playbackClosed = connect(&PlaybackEvents::instance(), &PlaybackEvents::closed, this,
                               [this](qint64) { refreshFirstPage(); });
}

HomeProvider::~HomeProvider() = default;

QCoro::Task<ApiResult<WidgetFeed::FeedPage>> HomeProvider::fetchPage(int page)
{
    return m_service.home(page);
}

void HomeProvider::ensureLoaded()
{
    if (widgets().isEmpty() && !loading()) {
        refresh();
        return;
    }
    // The limit is 600,000,000 µs, and a gap of exactly that counts as stale. With no page-1
    // answer recorded yet, nothing is reloaded here.
    if (lastRefreshUs() && now() - *lastRefreshUs() >= kStaleAfterUs)
        refreshFirstPage();
}

QCoro::Task<std::optional<QString>> HomeProvider::dismissContinue(qint64 contentId)
{
    // Taken before the wait, because the provider may be gone when the service answers. In that
    // case the rows are skipped and the result still reports success.
    const auto self = guardThis(this);
    const ApiResult<bool> result = co_await m_service.dismissProgress(contentId);
    if (const ApiFailure *failure = result.failure())
        co_return FailureText::of(*failure);
    if (self)
        updateWidgets([contentId](const QList<HomeWidget> &rows) { return withoutContinueItem(rows, contentId); });
    co_return std::nullopt;
}

void HomeProvider::removeContinue(qint64 contentId)
{
    // The pointer and id are passed as parameters because those are copied into the coroutine
    // frame; captures would die with the temporary lambda while the coroutine is still suspended.
    fireAndForget(
        [](QPointer<HomeProvider> self, qint64 id) -> QCoro::Task<> {
            const std::optional<QString> failure = co_await self->dismissContinue(id);
            if (failure && self && !self->isDisposed())
                Q_EMIT self->continueRemovalFailed(*failure);
        }(QPointer<HomeProvider>(this), contentId),
        QStringLiteral("home: remove from continue watching"));
}

void HomeProvider::disposed()
{
    disconnect(m_playbackClosed);
}

} // namespace lv
