/*
 * Loads the continue-watching list page by page, turns the entries into cards and removes a card
 * once the service has dismissed its progress. The provider owns the list model and passes it the
 * history function, which fetchPage() calls for each page. Closing the player reloads the list, as
 * its order or progress may have changed. Once the provider is disposed, refresh() and loadMore()
 * do nothing and late answers to a removal no longer touch the list.
 */
#include "features/home/continue_watching_provider.h"

#include "api/failure_text.h"
#include "core/lv/lv.h"
#include "playback_events.h"
#include "repositories/content_repository.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"

#include <QSet>

namespace lv {

namespace {

QCoro::Task<ApiResult<Paged<ContinueItem>>> historyFromService(int page)
{
    // The shared pointer lives in the coroutine, so the repository stays alive until the answer
    // has come.
    const std::shared_ptr<ContentRepository> repository = Lv::read(contentRepositoryProvider);
    co_return co_await repository->history(page);
}

QCoro::Task<ApiResult<std::monostate>> dismissAtService(qint64 contentId)
{
    const std::shared_ptr<ContentRepository> repository = Lv::read(contentRepositoryProvider);
    co_return co_await repository->dismissProgress(contentId);
}

} // namespace

ContinueItemsModel::ContinueItemsModel(History history, QObject *parent)
    : PagedList(parent), m_history(std::move(history))
{
    setEmptyPageEndsList(true);
}

QVariant ContinueItemsModel::data(const QModelIndex &index, int role) const
{
    const ContinueWatchingItemModel *item = itemAt(index);
    if (!item)
        return {};
    switch (role) {
    case ItemRole: return QVariant::fromValue(*item);
    case ContentIdRole: return item->contentId;
    }
    return {};
}

QHash<int, QByteArray> ContinueItemsModel::roleNames() const
{
    return {{ItemRole, "item"}, {ContentIdRole, "contentId"}};
}

void ContinueItemsModel::removeContent(qint64 contentId)
{
    // Goes from the last row to the first, so a removal does not shift the rows still to be
    // checked, and every row with this id goes.
    for (int row = count() - 1; row >= 0; --row)
        if (items().at(row).contentId == contentId)
            removeItem(row);
}

QCoro::Task<ApiResult<Paged<ContinueWatchingItemModel>>> ContinueItemsModel::fetchPage(int page)
{
    // Nothing of the model is touched after the wait: it may be gone by then.
    return [](History history, int page) -> QCoro::Task<ApiResult<Paged<ContinueWatchingItemModel>>> {
        const ApiResult<Paged<ContinueItem>> result = co_await history(page);
        co_return result.map([](const Paged<ContinueItem> &entries) {
            // The page's hasMore is carried over unchanged; only the entries are converted.
            Paged<ContinueWatchingItemModel> cards{{}, entries.hasMore};
            for (const ContinueItem &entry : entries.items)
                cards.items.append(ContinueWatchingItemModel::fromV3(entry));
            return cards;
        });
    }(m_history, page);
}

QList<ContinueWatchingItemModel> ContinueItemsModel::laterRows(const QList<ContinueWatchingItemModel> &page) const
{
    // Keeps only cards whose content is not listed yet: with 1, 2 and 3 listed, a page of 3 and 4
    // adds just 4. A title that moved between two page reads would otherwise show twice.
    QSet<qint64> listed;
    for (const ContinueWatchingItemModel &item : items())
        listed.insert(item.contentId);
    QList<ContinueWatchingItemModel> added;
    for (const ContinueWatchingItemModel &item : page)
        if (!listed.contains(item.contentId))
            added.append(item);
    return added;
}

// An empty Service makes the other constructor fill in both calls with the real ones.
ContinueWatchingProvider::ContinueWatchingProvider(QObject *parent) : ContinueWatchingProvider(Service{}, parent) { }

ContinueWatchingProvider::ContinueWatchingProvider(Service service, QObject *parent)
    : PageScopedHolder(parent), m_service(std::move(service))
{
    // Each function is replaced on its own, so a caller can supply one and keep the default for
    // the other. This has to come before the model is made, because the model is given the history
    // function at that point.
    if (!m_service.history)
        m_service.history = &historyFromService;
    if (!m_service.dismissProgress)
        m_service.dismissProgress = &dismissAtService;
    m_items = new ContinueItemsModel(m_service.history, this);
    // Whatever was played: its progress or place in the list may have changed.
    m_playbackClosed = connect(&PlaybackEvents::instance(), &PlaybackEvents::closed, this,
                               [this](qint64) { refresh(); });
}

ContinueWatchingProvider::~ContinueWatchingProvider() = default;

void ContinueWatchingProvider::disposed()
{
    // Cut first, so that a player closed later no longer calls into a disposed provider.
    disconnect(m_playbackClosed);
    // Drops the answers under way; the cards stay while the page goes.
    m_items->abandon();
}

void ContinueWatchingProvider::refresh()
{
    if (!isDisposed())
        m_items->reload();
}

void ContinueWatchingProvider::loadMore()
{
    if (!isDisposed())
        m_items->loadMore();
}

// Gives nothing on success and the failure's text otherwise. The card goes only after the service
// has agreed, so a failed removal leaves the list as it was.
QCoro::Task<std::optional<QString>> ContinueWatchingProvider::remove(qint64 contentId)
{
    // The provider may be destroyed during the wait, so the guard is checked before any member is
    // used again.
    const auto self = guardThis(this);
    const ApiResult<std::monostate> result = co_await m_service.dismissProgress(contentId);
    if (const ApiFailure *failure = result.failure())
        co_return FailureText::of(*failure);
    if (self && !isDisposed())
        m_items->removeContent(contentId);
    co_return std::nullopt;
}

void ContinueWatchingProvider::requestRemove(qint64 contentId)
{
    fireAndForget(
        [](QPointer<ContinueWatchingProvider> self, qint64 id) -> QCoro::Task<> {
            // The task starts at once, so self is still set for this call; after the wait it has
            // to be checked again before the signal is emitted.
            const std::optional<QString> failure = co_await self->remove(id);
            if (failure && self && !self->isDisposed())
                Q_EMIT self->removeFailed(*failure);
        }(QPointer<ContinueWatchingProvider>(this), contentId),
        QStringLiteral("continue watching: remove"));
}

} // namespace lv
