/*
 * Keeps the watchlist's cards and the profile's watchlisted ids in step with the service. The
 * model asks the provider for its pages, and a successful first page also starts a request for the
 * ids of the whole list. A removal changes the cards and the ids before the service answers and
 * undoes both if it is refused. Answers are checked against counters taken before the wait, so one
 * that comes late changes nothing.
 */
#include "watchlist_provider.h"

#include "api/failure_text.h"
#include "features/profile/profile_provider.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"
#include "utils/toast_utils.h"

#include <QTimer>

namespace lv {

WatchlistItemsModel::WatchlistItemsModel(Fetch fetch, QObject *parent) : PagedList(parent), m_fetch(std::move(fetch))
{
}

QVariant WatchlistItemsModel::data(const QModelIndex &index, int role) const
{
    const WatchlistItem *item = itemAt(index);
    if (!item)
        return {};
    switch (role) {
    case ItemIdRole: return item->id;
    case TitleRole: return item->title;
    case ItemRole: return QVariant::fromValue(item->toPostItem());
    default: return {};
    }
}

QHash<int, QByteArray> WatchlistItemsModel::roleNames() const
{
    return {{ItemIdRole, "itemId"}, {TitleRole, "title"}, {ItemRole, "item"}};
}

int WatchlistItemsModel::indexOf(qint64 id) const
{
    for (int i = 0; i < count(); ++i)
        if (items().at(i).id == id)
            return i;
    return -1;
}

WatchlistProvider::WatchlistProvider(ProfileProvider &profile, WatchlistRepository repository, QObject *parent)
    : QObject(parent), m_profile(&profile), m_repository(std::move(repository)),
      m_items(new WatchlistItemsModel([this](int page) { return fetchPage(page); }, this))
{
    // Waits for the event loop, so the load starts after the constructor has returned; with this
    // object as context, it is dropped if the provider goes first.
    QTimer::singleShot(0, this, [this] { requestFetch(true, false); });
}

QCoro::Task<ApiResult<Paged<WatchlistItem>>> WatchlistProvider::fetchPage(int page)
{
    // The provider may be gone at any wait: only `self` is read after one.
    const QPointer<WatchlistProvider> self(this);
    const WatchlistRepository repository = m_repository;
    // Taken before the wait, to tell afterwards whether a newer load or a reset has replaced this
    // one.
    const quint64 generation = m_items->generation();
    const ApiResult<WatchlistResponse> result = co_await repository.getWatchlist(page);
    // The cards show at once and the ids follow; a superseded load asks for
    // none, the newer one will.
    if (page == 1 && result.success() && self && self->m_items->generation() == generation)
        fireAndForget(self->syncIds(generation), QStringLiteral("watchlist: ids"));
    // Uses the result alone, as the provider may be gone by now.
    co_return result.map([](const WatchlistResponse &response) {
        return Paged<WatchlistItem>{response.items, response.hasMore};
    });
}

QCoro::Task<> WatchlistProvider::syncIds(quint64 generation)
{
    // Checked before any member is read after the wait; the profile has its own guarded pointer,
    // since it can go separately.
    const QPointer<WatchlistProvider> self(this);
    const WatchlistRepository repository = m_repository;
    const ApiResult<QSet<qint64>> ids = co_await repository.getIds();
    // A failed ids request leaves the profile's set as it was.
    if (self && self->m_items->generation() == generation && ids.success() && self->m_profile)
        self->m_profile->syncFromWatchlist(ids.success()->data);
}

QCoro::Task<> WatchlistProvider::removeItem(qint64 id)
{
    // An id not in the list ends here without a request, so a second removal of the same card
    // while the first is under way does nothing.
    const int row = m_items->indexOf(id);
    if (row < 0)
        co_return;
    // A copy, as the row is taken out next and a refusal needs the item to put it back: the third
    // card, removed from row 2, is inserted at row 2 again.
    const WatchlistItem item = m_items->items().at(row);
    m_items->removeItem(row);
    if (m_profile)
        m_profile->removeFromWatchlistLocal(id);
    // The user's counter and not the list's generation: a mere reload during the wait must not
    // keep a refused removal from being undone.
    const quint64 user = m_userGeneration;

    const auto self = guardThis(this);
    const ApiResult<QString> result = co_await m_repository.removeFromWatchlist(id);
    // The guard has to come first, since the counter is a member. If a reset moved it from 0 to 1
    // during the wait, the 0 kept above no longer matches and neither list nor toast is touched.
    if (!self || user != m_userGeneration)
        co_return; // the list and the ids belong to the next user now
    if (const auto *success = result.success()) {
        if (!success->data.isEmpty())
            ToastUtils::instance().showSuccess(success->data);
        co_return;
    }
    // A reload meanwhile may have listed it again.
    if (m_items->indexOf(id) < 0)
        m_items->insertItem(row, item);
    // The id goes back even when a reload has already listed the card again.
    if (m_profile)
        m_profile->addToWatchlistLocal(id);
    ToastUtils::instance().showError(FailureText::of(*result.failure()));
}

void WatchlistProvider::requestFetch(bool isRefresh, bool silent)
{
    Q_UNUSED(silent)
    if (isRefresh)
        m_items->reload();
    else
        m_items->loadMore();
}

void WatchlistProvider::requestRemove(qint64 id)
{
    fireAndForget(removeItem(id), QStringLiteral("watchlist: remove"));
}

void WatchlistProvider::clearItems()
{
    // Makes removals still waiting for an answer end without effect; clearing the list alone would
    // let a refused one put its card into the next user's list.
    ++m_userGeneration;
    m_items->clear();
}

} // namespace lv
