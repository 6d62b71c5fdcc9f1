#pragma once

#include "api/api_result.h"
#include "models/notification_models.h"
#include "models/paged.h"

#include <QCoroTask>

namespace lv {

class ApiClient;

// The in-app notifications: the pages, the unread count with the newest id, and
// marking them seen up to an id. Stateless; every request carries the auth flag.
class NotificationsRepository
{
public:
    explicit NotificationsRepository(ApiClient &api) : m_api(api) { }

    // The service chooses the page size.
    [[nodiscard]] QCoro::Task<ApiResult<Paged<AppNotification>>> list(int page);
    [[nodiscard]] QCoro::Task<ApiResult<UnreadCount>> unreadCount();
    // Marks every notification up to and including the id as seen; the service's count.
    [[nodiscard]] QCoro::Task<ApiResult<qint64>> seen(qint64 upToId);

    // The readers of the answers' data; they throw ParseError.
    static QList<AppNotification> listData(const QJsonValue &data);
    static UnreadCount unreadCountData(const QJsonValue &data);
    static qint64 seenData(const QJsonValue &data);

private:
    ApiClient &m_api;
};

} // namespace lv
