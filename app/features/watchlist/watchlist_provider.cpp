#include "watchlist_provider.h"

#include "api/failure_text.h"
#include "features/profile/profile_provider.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"
#include "utils/toast_utils.h"

#include <QTimer>

namespace lv {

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
    : QObject(parent), m_profile(&profile), m_repository(std::move(repository))
{
    m_items.setParent(this);
    QTimer::singleShot(0, this, [this] { requestFetch(true, false); });
}

QCoro::Task<> WatchlistProvider::fetchWatchlist(bool isRefresh, bool silent)
{
    if (isRefresh) {
        m_page = 1;
        m_hasMore = true;
    }
    if (!m_hasMore)
        co_return;
    const int page = m_page;
    const bool firstPage = page == 1;
    if (firstPage) {
        // Supersedes every load under way, a later page among them.
        ++m_generation;
        m_firstPageUnderWay = true;
        const bool wasLoadingMore = std::exchange(m_isLoadingMore, false);
        if (!silent)
            m_isLoading = true;
        if (!silent || wasLoadingMore)
            Q_EMIT changed();
    } else {
        // One later page at a time, and none beside a first page: its place would be unknown.
        if (m_isLoading || m_isLoadingMore || m_firstPageUnderWay)
            co_return;
        m_isLoadingMore = true;
        Q_EMIT changed();
    }
    const quint64 generation = m_generation;
    const quint64 load = ++m_lastLoad;

    const auto self = guardThis(this);
    const ApiResult<WatchlistResponse> result = co_await m_repository.getWatchlist(page);
    if (!self)
        co_return;
    if (generation == m_generation) {
        if (const auto *success = result.success()) {
            if (firstPage)
                m_items.replace(success->data.items);
            else
                m_items.append(success->data.items);
            m_hasMore = success->data.hasMore;
            m_page = page + (m_hasMore ? 1 : 0);
            m_errorText.clear();
            if (firstPage) {
                const ApiResult<QSet<qint64>> ids = co_await m_repository.getIds();
                if (!self)
                    co_return;
                if (generation == m_generation && ids.success() && m_profile)
                    m_profile->syncFromWatchlist(ids.success()->data);
            }
        } else if (firstPage && m_items.count() == 0) {
            // Nothing listed: an error with retry, never the empty text.
            m_errorText = FailureText::of(*result.failure());
        }
    }
    if (load == m_lastLoad) {
        m_isLoading = false;
        m_isLoadingMore = false;
        m_firstPageUnderWay = false;
    }
    Q_EMIT changed();
}

QCoro::Task<> WatchlistProvider::removeItem(qint64 id)
{
    const int row = m_items.indexOf(id);
    if (row < 0)
        co_return;
    const WatchlistItem item = m_items.items().at(row);
    m_items.removeAt(row);
    Q_EMIT changed();
    if (m_profile)
        m_profile->removeFromWatchlistLocal(id);
    const quint64 user = m_userGeneration;

    const auto self = guardThis(this);
    const ApiResult<QString> result = co_await m_repository.removeFromWatchlist(id);
    if (!self || user != m_userGeneration)
        co_return; // the list and the ids belong to the next user now
    if (const auto *success = result.success()) {
        if (!success->data.isEmpty())
            ToastUtils::instance().showSuccess(success->data);
        co_return;
    }
    // A reload meanwhile may have listed it again.
    if (m_items.indexOf(id) < 0)
        m_items.insert(row, item);
    if (m_profile)
        m_profile->addToWatchlistLocal(id);
    ToastUtils::instance().showError(FailureText::of(*result.failure()));
    Q_EMIT changed();
}

void WatchlistProvider::requestFetch(bool isRefresh, bool silent)
{
    fireAndForget(fetchWatchlist(isRefresh, silent), QStringLiteral("watchlist: load"));
}

void WatchlistProvider::requestRemove(qint64 id)
{
    fireAndForget(removeItem(id), QStringLiteral("watchlist: remove"));
}

void WatchlistProvider::clearItems()
{
    ++m_generation;
    ++m_userGeneration;
    m_items.replace({});
    m_errorText.clear();
}

} // namespace lv
