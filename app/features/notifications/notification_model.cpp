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

QVariant NotificationListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const NotificationModel &item = m_items.at(index.row());
    switch (role) {
    case NotificationIdRole: return item.id;
    case SeverityRole: return item.severity;
    case TitleRole: return item.title;
    case BodyRole: return item.body;
    case StatusRole: return item.status;
    case DateRole: return item.date;
    case UnreadRole: return item.isUnread();
    case ClickableRole: return item.isClickable();
    default: return {};
    }
}

QHash<int, QByteArray> NotificationListModel::roleNames() const
{
    return {{NotificationIdRole, "notificationId"}, {SeverityRole, "severity"}, {TitleRole, "title"},
            {BodyRole, "body"}, {StatusRole, "status"}, {DateRole, "date"},
            {UnreadRole, "unread"}, {ClickableRole, "clickable"}};
}

void NotificationListModel::replace(const QList<NotificationModel> &items)
{
    if (!m_items.isEmpty()) {
        beginRemoveRows({}, 0, int(m_items.size()) - 1);
        m_items.clear();
        endRemoveRows();
    }
    append(items);
    if (items.isEmpty())
        Q_EMIT countChanged();
}

void NotificationListModel::append(const QList<NotificationModel> &items)
{
    if (items.isEmpty())
        return;
    const int first = int(m_items.size());
    beginInsertRows({}, first, first + int(items.size()) - 1);
    m_items.append(items);
    endInsertRows();
    Q_EMIT countChanged();
}

void NotificationListModel::setAt(int row, const NotificationModel &item)
{
    if (row < 0 || row >= m_items.size())
        return;
    m_items[row] = item;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at);
}

} // namespace lv
