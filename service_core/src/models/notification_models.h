#pragma once

#include "models/lv_action.h"
#include "models/strict_reader.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace lv {

enum class NotificationSeverity { info, success, warning, danger };

const EnumTable<NotificationSeverity> &notificationSeverityTable();
QString textForm(NotificationSeverity severity); // "NotificationSeverity.warning"

// One in-app notification; a higher id is a newer one.
struct AppNotification
{
    qint64 id = 0;
    QString title;
    QString body;
    NotificationSeverity severity = NotificationSeverity::info;
    bool isNew = false; // unread
    LvAction action;
    std::optional<QString> createdJalali;

    static AppNotification fromJson(const QJsonObject &json);
};

// GET "/notifications/unread-count".
struct UnreadCount
{
    qint64 count = 0;               // the signed-in user's unread notifications
    std::optional<qint64> latestId; // the newest notification, for the guest's test

    static UnreadCount fromJson(const QJsonObject &json);
};

} // namespace lv
