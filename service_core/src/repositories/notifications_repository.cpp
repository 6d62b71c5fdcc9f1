/*
 * Fetches notification pages and the unread count, and marks notifications as seen. A call builds
 * its request and gives it to the client with a static reader, which turns the answer's data into
 * models or a number. The page call has one more step: it wraps the finished list with the
 * pagination from the envelope.
 */
#include "repositories/notifications_repository.h"

#include "api/api_client.h"
#include "repositories/list_readers.h"
#include "repositories/required_list.h"

namespace lv {

// Unlike _list, null data fails here.
QList<AppNotification> NotificationsRepository::listData(const QJsonValue &data)
{
    return requiredList(data, &AppNotification::fromJson);
}

UnreadCount NotificationsRepository::unreadCountData(const QJsonValue &data)
{
    return UnreadCount::fromJson(_map(data));
}

qint64 NotificationsRepository::seenData(const QJsonValue &data)
{
    const QJsonObject object = _map(data);
    return StrictReader(object, "NotificationsSeen").integer("count", 0);
}

QCoro::Task<ApiResult<Paged<AppNotification>>> NotificationsRepository::list(int page)
{
    // The page number is not checked here; the last argument is the auth flag.
    ApiRequest r = ApiRequest::get(QStringLiteral("/notifications"), {{QStringLiteral("page"), page}}, true);
    ApiClient::Reader<QList<AppNotification>> reader = &listData;
    // _paged needs the finished result, since the has-more flag comes with its meta and not with
    // the list.
    co_return _paged(co_await m_api.send<QList<AppNotification>>(std::move(r), std::move(reader)));
}

QCoro::Task<ApiResult<UnreadCount>> NotificationsRepository::unreadCount()
{
    ApiRequest r = ApiRequest::get(QStringLiteral("/notifications/unread-count"), {}, true);
    co_return co_await m_api.send<UnreadCount>(std::move(r), &unreadCountData);
}

QCoro::Task<ApiResult<qint64>> NotificationsRepository::seen(qint64 upToId)
{
    ApiRequest r = ApiRequest::withBody(QStringLiteral("POST"), QStringLiteral("/notifications/seen"),
                                        OrderedJsonObject{{QStringLiteral("up_to_id"), upToId}}, true);
    co_return co_await m_api.send<qint64>(std::move(r), &seenData);
}

} // namespace lv
