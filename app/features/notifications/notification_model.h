#pragma once

#include "models/paged_list.h"
#include "models/lv_action.h"
#include "models/notification_models.h"

#include <QList>
#include <QQmlEngine>
#include <QString>

#include <functional>

namespace lv {

// One listed notification as the page shows it. Its read state lives only as
// long as the list: it is changed on this device and never sent.
struct NotificationModel
{
    qint64 id = 0;
    QString severity; // "info", "success", "warning" or "danger"
    QString title;
    QString body;
    QString status;   // "unread" or "read"
    QString date;     // a ready Persian date, empty when none
    LvAction action;

    static NotificationModel fromV3(const AppNotification &notification);
    // The same notification, read.
    NotificationModel copyWith() const;

    bool isUnread() const { return status == QLatin1String("unread"); }
    bool hasAction() const { return action.type != ActionType::none; }
    // A click marks it read or carries out its action; other rows ignore clicks.
    bool isClickable() const { return isUnread() || hasAction(); }

    friend bool operator==(const NotificationModel &, const NotificationModel &) = default;
};

// The listed notifications, a page at a time; a page without rows ends the
// list whatever the service says of more.
class NotificationListModel : public PagedList<NotificationModel>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the notifications")

public:
    enum Role {
        NotificationIdRole = Qt::UserRole + 1,
        SeverityRole,
        TitleRole,
        BodyRole,
        StatusRole,
        DateRole,
        UnreadRole,
        ClickableRole,
    };
    using Fetch = std::function<QCoro::Task<ApiResult<Paged<NotificationModel>>>(int page)>;

    explicit NotificationListModel(Fetch fetch, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QCoro::Task<ApiResult<Paged<NotificationModel>>> fetchPage(int page) override { return m_fetch(page); }

private:
    Fetch m_fetch;
};

} // namespace lv
