/*
 * Reads in-app notifications and the unread counter through StrictReader. The severity table
 * serves both the parsing and the display form, and the click target is delegated to LvAction.
 */
#include "models/notification_models.h"

namespace lv {

const EnumTable<NotificationSeverity> &notificationSeverityTable()
{
    static const EnumTable<NotificationSeverity> table{{
        {NotificationSeverity::info, QStringLiteral("info")},
        {NotificationSeverity::success, QStringLiteral("success")},
        {NotificationSeverity::warning, QStringLiteral("warning")},
        {NotificationSeverity::danger, QStringLiteral("danger")},
    }};
    return table;
}

QString textForm(NotificationSeverity severity)
{
    return QStringLiteral("NotificationSeverity.") + notificationSeverityTable().wireOf(severity);
}

AppNotification AppNotification::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "AppNotification");
    AppNotification n;
    n.id = r.integer("id");
    n.title = r.text("title");
    n.body = r.text("body");
    // The severity falls back to info, the same value a default-built notification has.
    n.severity = r.enumeration("severity", notificationSeverityTable(), NotificationSeverity::info,
                               NotificationSeverity::info);
    // The result is dropped on purpose: the call only puts the value through the reader's check,
    // as with "action_label" below.
    r.boolean("is_pinned", false);
    n.isNew = r.boolean("is_new", false);
    r.optText("action_label");
    n.action = LvAction::read(r, "action");
    n.createdJalali = r.optText("created_jalali");
    return n;
}

UnreadCount UnreadCount::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "UnreadCount");
    UnreadCount u;
    u.count = r.integer("count", 0);
    // Stays optional, since 0 would look like a real id where there is no latest notification.
    u.latestId = r.optInteger("latest_id");
    return u;
}

} // namespace lv
