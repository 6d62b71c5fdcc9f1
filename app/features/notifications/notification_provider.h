#pragma once

#include "api/api_result.h"
#include "core/lv/global_providers.h"
#include "models/notification_models.h"
#include "models/paged.h"
#include "notification_model.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

#include <functional>
#include <optional>

namespace lv {

class KeyValueStore;

// The in-app notifications for the whole run: the unread count behind the
// header's dot, the paged list of the notifications page and the seen marker
// (the service's for a signed-in user, "notifications.seen_id" otherwise).
// The list pages through the paged-list base, and only by the page's button.
// A refresh or clearData() drops the answers of every load started before it,
// so a late page or count never reaches a newer list or the next user.
class NotificationProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    LV_GLOBAL_HOLDER(NotificationProvider)
    Q_PROPERTY(lv::NotificationListModel *items READ itemsModel CONSTANT)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY changed)
    Q_PROPERTY(int page READ page NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(bool hasUnreadItems READ hasUnreadItems NOTIFY changed)
    // A failed first page: the page shows it with retry instead of the empty text.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    // The service and the core's session and preferences, replaceable in tests.
    struct Service
    {
        std::function<QCoro::Task<ApiResult<Paged<AppNotification>>>(int page)> list;
        std::function<QCoro::Task<ApiResult<UnreadCount>>()> unreadCount;
        std::function<QCoro::Task<ApiResult<qint64>>(qint64 upToId)> seen;
        std::function<bool()> signedIn;
        std::function<KeyValueStore &()> preferences;
    };
    static constexpr char kSeenKey[] = "notifications.seen_id";

    explicit NotificationProvider(QObject *parent, Service service = {});

    NotificationListModel *itemsModel() { return m_items; }
    const QList<NotificationModel> &items() const { return m_items->items(); }
    int unreadCount() const { return m_unreadCount; }
    // The first page is under way.
    bool isLoading() const { return m_items->loading() && !m_items->loadingMore(); }
    bool isLoadingMore() const { return m_items->loadingMore(); }
    // The last page loaded, 0 for none.
    int page() const { return m_items->pagesLoaded(); }
    bool hasMore() const { return m_items->hasMore(); }
    bool hasUnreadItems() const;
    // Only a failed first page's: a failed later page keeps its button.
    QString errorText() const { return m_items->laterPageFailed() ? QString() : m_items->errorText(); }

    [[nodiscard]] QCoro::Task<> fetchUnreadCountTask();
    void markAsRead(qint64 id);
    // Confirms with a toast in the window of `context` while it is still there.
    [[nodiscard]] QCoro::Task<> markAllAsRead(QObject *context);
    void clearData();

    // The views' entry points, not awaited.
    Q_INVOKABLE void fetchUnreadCount();
    Q_INVOKABLE void requestNotifications(bool refresh);
    Q_INVOKABLE void requestMarkAllAsRead(QObject *context);
    // A click on a row: marks it read, then carries out its action (a web
    // address opens at once, http and https only); rows that are read and
    // have no action ignore it.
    Q_INVOKABLE void open(int row);

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] QCoro::Task<ApiResult<Paged<NotificationModel>>> fetchPage(int page);
    [[nodiscard]] QCoro::Task<> markSeen(QList<NotificationModel> list);

    Service m_service;
    NotificationListModel *m_items;
    int m_unreadCount = 0;
    // Moves on with every clearData(): a count asked for earlier is dropped.
    quint64 m_countGeneration = 0;
};

} // namespace lv
