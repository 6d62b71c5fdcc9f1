#include "notification_model.h"

namespace lv {

NotificationModel NotificationModel::fromV3(const AppNotification &notification)
{
    NotificationModel model;
    model.id = notification.id;
    model.severity = notificationSeverityTable().wireOf(notification.severity);
    model.title = notification.title;
    model.body = notification.body;
    model.status = notification.isNew ? QStringLiteral("unread") : QStringLiteral("read");
    model.date = notification.createdJalali.value_or(QString());
    model.action = notification.action;
    return model;
}

NotificationModel NotificationModel::copyWith() const
{
    NotificationModel read = *this;
    read.status = QStringLiteral("read");
    return read;
}

NotificationListModel::NotificationListModel(Fetch fetch, QObject *parent)
    : PagedList(parent), m_fetch(std::move(fetch))
{
    setEmptyPageEndsList(true);
}

QVariant NotificationListModel::data(const QModelIndex &index, int role) const
{
    const NotificationModel *item = itemAt(index);
    if (!item)
        return {};
    switch (role) {
    case NotificationIdRole: return item->id;
    case SeverityRole: return item->severity;
    case TitleRole: return item->title;
    case BodyRole: return item->body;
    case StatusRole: return item->status;
    case DateRole: return item->date;
    case UnreadRole: return item->isUnread();
    case ClickableRole: return item->isClickable();
    default: return {};
    }
}

QHash<int, QByteArray> NotificationListModel::roleNames() const
{
    return {{NotificationIdRole, "notificationId"}, {SeverityRole, "severity"}, {TitleRole, "title"},
            {BodyRole, "body"}, {StatusRole, "status"}, {DateRole, "date"},
            {UnreadRole, "unread"}, {ClickableRole, "clickable"}};
}

} // namespace lv
