#include "notification_provider.h"

#include "api/failure_text.h"
#include "auth/auth_session.h"
#include "core/lv/lv.h"
#include "repositories/notifications_repository.h"
#include "storage/key_value_store.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"
#include "utils/open_action.h"
#include "utils/toast_utils.h"

#include <QPointer>

namespace lv {

namespace {

std::shared_ptr<NotificationsRepository> repository()
{
    return Lv::read(notificationsRepositoryProvider);
}

NotificationProvider::Service withDefaults(NotificationProvider::Service s)
{
    if (!s.list)
        s.list = [](int page) -> QCoro::Task<ApiResult<Paged<AppNotification>>> { co_return co_await repository()->list(page); };
    if (!s.unreadCount)
        s.unreadCount = []() -> QCoro::Task<ApiResult<UnreadCount>> { co_return co_await repository()->unreadCount(); };
    if (!s.seen)
        s.seen = [](qint64 id) -> QCoro::Task<ApiResult<qint64>> { co_return co_await repository()->seen(id); };
    if (!s.signedIn)
        s.signedIn = [] { return Lv::services().session().state().isSignedIn(); };
    if (!s.preferences)
        s.preferences = []() -> KeyValueStore & { return Lv::services().preferences(); };
    return s;
}

} // namespace

NotificationProvider::NotificationProvider(QObject *parent, Service service)
    : QObject(parent), m_service(withDefaults(std::move(service))),
      m_items(new NotificationListModel([this](int page) { return fetchPage(page); }, this))
{
    connect(m_items, &PagedListModel::changed, this, &NotificationProvider::changed);
}

bool NotificationProvider::hasUnreadItems() const
{
    for (const NotificationModel &item : m_items->items())
        if (item.isUnread())
            return true;
    return false;
}

QCoro::Task<> NotificationProvider::fetchUnreadCountTask()
{
    const quint64 generation = m_countGeneration;
    const auto self = guardThis(this);
    const ApiResult<UnreadCount> result = co_await m_service.unreadCount();
    if (!self || generation != m_countGeneration)
        co_return;
    const auto *success = result.success();
    if (!success)
        co_return; // the previous count stays
    if (m_service.signedIn()) {
        m_unreadCount = int(success->data.count);
    } else {
        const StoreRead stored = co_await m_service.preferences().read(QString::fromLatin1(kSeenKey));
        if (!self || generation != m_countGeneration)
            co_return;
        bool whole = false;
        qint64 seen = stored.value ? stored.value->toLongLong(&whole) : 0;
        if (!whole)
            seen = 0;
        m_unreadCount = success->data.latestId.value_or(0) > seen ? 1 : 0;
    }
    Q_EMIT changed();
}

QCoro::Task<ApiResult<Paged<NotificationModel>>> NotificationProvider::fetchPage(int page)
{
    const auto self = guardThis(this);
    const quint64 generation = m_items->generation();
    const ApiResult<Paged<AppNotification>> result = co_await m_service.list(page);
    const ApiResult<Paged<NotificationModel>> models = result.map([](const Paged<AppNotification> &listed) {
        Paged<NotificationModel> out{{}, listed.hasMore};
        for (const AppNotification &notification : listed.items)
            out.items.append(NotificationModel::fromV3(notification));
        return out;
    });
    // The first page shows once the seen step is done; a superseded one takes none.
    if (page == 1 && models.success() && self && generation == m_items->generation())
        co_await markSeen(models.success()->data.items);
    co_return models;
}

QCoro::Task<> NotificationProvider::markSeen(QList<NotificationModel> list)
{
    if (list.isEmpty())
        co_return;
    qint64 highest = list.first().id;
    for (const NotificationModel &item : list)
        highest = qMax(highest, item.id);
    m_unreadCount = 0;
    if (m_service.signedIn()) {
        const ApiResult<qint64> ignored = co_await m_service.seen(highest);
        Q_UNUSED(ignored)
    } else {
        const StoreStatus ignored = co_await m_service.preferences().write(QString::fromLatin1(kSeenKey), QString::number(highest));
        Q_UNUSED(ignored)
    }
}

void NotificationProvider::markAsRead(qint64 id)
{
    const QList<NotificationModel> &listed = m_items->items();
    for (int row = 0; row < listed.size(); ++row) {
        if (listed.at(row).id != id)
            continue;
        if (listed.at(row).isUnread()) {
            m_items->setItem(row, listed.at(row).copyWith());
            Q_EMIT changed();
        }
        return;
    }
}

QCoro::Task<> NotificationProvider::markAllAsRead(QObject *context)
{
    if (!hasUnreadItems())
        co_return;
    const QPointer<QObject> page(context);
    for (int row = 0; row < m_items->count(); ++row)
        m_items->setItem(row, m_items->items().at(row).copyWith());
    // The seen step's count is known now: one notification tells both.
    m_unreadCount = 0;
    Q_EMIT changed();
    const auto self = guardThis(this);
    co_await markSeen(m_items->items());
    if (!self)
        co_return;
    if (page)
        ToastUtils::instance().showSuccess(QStringLiteral("همه اعلان\u200Cها خوانده شدند"), page);
}

void NotificationProvider::clearData()
{
    ++m_countGeneration;
    m_unreadCount = 0;
    m_items->clear(); // notifies once
}

void NotificationProvider::fetchUnreadCount()
{
    fireAndForget(fetchUnreadCountTask(), QStringLiteral("notifications: unread count"));
}

void NotificationProvider::requestNotifications(bool refresh)
{
    if (refresh)
        m_items->refresh(); // emptied at once
    else
        m_items->loadMore(); // nothing while a page loads
}

void NotificationProvider::requestMarkAllAsRead(QObject *context)
{
    fireAndForget(markAllAsRead(context), QStringLiteral("notifications: mark all read"));
}

void NotificationProvider::open(int row)
{
    if (row < 0 || row >= m_items->count())
        return;
    const NotificationModel item = m_items->items().at(row);
    if (!item.isClickable())
        return;
    markAsRead(item.id);
    if (item.hasAction())
        openAction(item.action);
}

} // namespace lv
