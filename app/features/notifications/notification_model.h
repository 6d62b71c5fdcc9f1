#pragma once

#include "models/item_list_model.h"
#include "models/lv_action.h"
#include "models/notification_models.h"

#include <QList>
#include <QQmlEngine>
#include <QString>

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

// The listed notifications.
class NotificationListModel : public ItemListModel<NotificationModel>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the notifications")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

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

    using ItemListModel::ItemListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

protected:
    void announceCount() override { Q_EMIT countChanged(); }
};

} // namespace lv
