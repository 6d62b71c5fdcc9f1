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
    const std::shared_ptr<ContentRepository> repository = Lv::read(contentRepositoryProvider);
    co_return co_await repository->history(page);
}

QCoro::Task<ApiResult<std::monostate>> dismissAtService(qint64 contentId)
{
    const std::shared_ptr<ContentRepository> repository = Lv::read(contentRepositoryProvider);
    co_return co_await repository->dismissProgress(contentId);
}

} // namespace

int ContinueItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ContinueItemsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ContinueItem &item = m_items.at(index.row());
    switch (role) {
    case ItemRole: return QVariant::fromValue(ContinueWatchingItemModel::fromV3(item));
    case ContentIdRole: return item.content.id;
    }
    return {};
}

QHash<int, QByteArray> ContinueItemsModel::roleNames() const
{
    return {{ItemRole, "item"}, {ContentIdRole, "contentId"}};
}

void ContinueItemsModel::replace(const QList<ContinueItem> &items)
{
    const int before = count();
    if (!m_items.isEmpty()) {
        beginRemoveRows({}, 0, int(m_items.size()) - 1);
        m_items.clear();
        endRemoveRows();
    }
    if (!items.isEmpty()) {
        beginInsertRows({}, 0, int(items.size()) - 1);
        m_items = items;
        endInsertRows();
    }
    if (count() != before)
        Q_EMIT countChanged();
}

void ContinueItemsModel::append(const QList<ContinueItem> &items)
{
    if (items.isEmpty())
        return;
    const int first = count();
    beginInsertRows({}, first, first + int(items.size()) - 1);
    m_items.append(items);
    endInsertRows();
    Q_EMIT countChanged();
}

void ContinueItemsModel::removeContent(qint64 contentId)
{
    bool removed = false;
    for (int i = int(m_items.size()) - 1; i >= 0; --i) {
        if (m_items.at(i).content.id != contentId)
            continue;
        beginRemoveRows({}, i, i);
        m_items.removeAt(i);
        endRemoveRows();
        removed = true;
    }
    if (removed)
        Q_EMIT countChanged();
}

ContinueWatchingProvider::ContinueWatchingProvider(QObject *parent) : ContinueWatchingProvider(Service{}, parent) { }

ContinueWatchingProvider::ContinueWatchingProvider(Service service, QObject *parent)
    : PageScopedHolder(parent), m_service(std::move(service)), m_items(this)
{
    if (!m_service.history)
        m_service.history = &historyFromService;
    if (!m_service.dismissProgress)
        m_service.dismissProgress = &dismissAtService;
    // Whatever was played: its progress or place in the list may have changed.
    m_playbackClosed = connect(&PlaybackEvents::instance(), &PlaybackEvents::closed, this,
                               [this](qint64) { refresh(); });
}

ContinueWatchingProvider::~ContinueWatchingProvider() = default;

void ContinueWatchingProvider::notify()
{
    if (!isDisposed())
        Q_EMIT changed();
}

void ContinueWatchingProvider::disposed()
{
    disconnect(m_playbackClosed);
}

QCoro::Task<> ContinueWatchingProvider::refreshed()
{
    return load(1);
}

QCoro::Task<> ContinueWatchingProvider::loadedMore()
{
    if (!m_hasMore || m_isLoading || m_isLoadingMore)
        return []() -> QCoro::Task<> { co_return; }();
    return load(m_page + 1);
}

QCoro::Task<> ContinueWatchingProvider::load(int page)
{
    quint64 g = m_generation;
    if (page == 1) {
        g = ++m_generation;
        // A reload over a filled list keeps it on screen.
        m_isLoading = m_items.count() == 0;
        m_error.reset();
    } else {
        m_isLoadingMore = true;
    }
    notify();

    const auto self = guardThis(this);
    const ApiResult<Paged<ContinueItem>> result = co_await m_service.history(page);
    // The load that moved the generation on resets the flags.
    if (!self || isDisposed() || m_generation != g)
        co_return;
    if (const auto *ok = result.success()) {
        const Paged<ContinueItem> &paged = ok->data;
        if (page == 1) {
            m_items.replace(paged.items);
        } else {
            QSet<qint64> listed;
            for (const ContinueItem &item : m_items.items())
                listed.insert(item.content.id);
            QList<ContinueItem> added;
            for (const ContinueItem &item : paged.items)
                if (!listed.contains(item.content.id))
                    added.append(item);
            m_items.append(added);
        }
        m_page = page;
        m_hasMore = paged.hasMore && !paged.items.isEmpty();
    } else if (page == 1) {
        m_error = FailureText::of(*result.failure());
    }
    // A failed later page leaves page and hasMore: the next trigger asks for it again.
    m_isLoading = false;
    m_isLoadingMore = false;
    notify();
}

QCoro::Task<std::optional<QString>> ContinueWatchingProvider::remove(qint64 contentId)
{
    const auto self = guardThis(this);
    const ApiResult<std::monostate> result = co_await m_service.dismissProgress(contentId);
    if (const ApiFailure *failure = result.failure())
        co_return FailureText::of(*failure);
    if (self && !isDisposed()) {
        m_items.removeContent(contentId);
        notify();
    }
    co_return std::nullopt;
}

void ContinueWatchingProvider::refresh()
{
    fireAndForget(refreshed(), QStringLiteral("continue watching: refresh"));
}

void ContinueWatchingProvider::loadMore()
{
    fireAndForget(loadedMore(), QStringLiteral("continue watching: next page"));
}

void ContinueWatchingProvider::requestRemove(qint64 contentId)
{
    fireAndForget(
        [](QPointer<ContinueWatchingProvider> self, qint64 id) -> QCoro::Task<> {
            const std::optional<QString> failure = co_await self->remove(id);
            if (failure && self && !self->isDisposed())
                Q_EMIT self->removeFailed(*failure);
        }(QPointer<ContinueWatchingProvider>(this), contentId),
        QStringLiteral("continue watching: remove"));
}

} // namespace lv
