/*
 * Serves thirty generated notifications to guests and signed-in users and remembers how far each
 * user has read. The notifications are built from their ids on each request; what is stored is one
 * NotificationState, shared by the three routes. The seen route learns whose token it was given
 * and raises that user's mark. The two public routes look the token up again and derive the new
 * flags and the unread count from the mark.
 */
#include "notification_endpoints.h"

#include "catalogue_sample.h"
#include "listing_support.h"
#include "test_service.h"

#include <QJsonArray>

#include <memory>

namespace lv::testservice {

namespace {

constexpr qint64 kCount = 30;
// Ids above the mark are new, so a user starts with 25 to 30 unread, six in all.
constexpr qint64 kInitiallySeen = 24;
constexpr int kNotificationsPageSize = 10;

const char *const kSeverities[] = {"info", "success", "warning", "danger"};

// The remainder by 5 picks the kind, so each page of ten holds every kind twice. Multiples of 5
// have no action.
QJsonObject actionOf(qint64 id)
{
    switch (id % 5) {
    case 1:
        return {{QStringLiteral("type"), QStringLiteral("content")},
                {QStringLiteral("content_id"), catalogue::firstTitleId + id}};
    case 2: return {{QStringLiteral("type"), QStringLiteral("topic")}, {QStringLiteral("topic_slug"), QStringLiteral("k-drama")}};
    case 3:
        return {{QStringLiteral("type"), QStringLiteral("archive")},
                {QStringLiteral("archive"), catalogue::archiveJson(QStringLiteral("series"), QStringLiteral("سریال‌ها"),
                                                                   QStringLiteral("newest"), QStringLiteral("desc"))}};
    case 4: return {{QStringLiteral("type"), QStringLiteral("url")}, {QStringLiteral("url"), QStringLiteral("https://lv.test/news")}};
    default: return {{QStringLiteral("type"), QStringLiteral("none")}};
    }
}

QJsonObject notificationJson(qint64 id, bool isNew)
{
    const QJsonObject action = actionOf(id);
    // A notification without an action sends null for both the label and the action, not an object
    // of type "none".
    const bool hasAction = action.value(QStringLiteral("type")) != QLatin1String("none");
    // The pinned one is id 29, so pinned and newest are different items. The last digit of the
    // date is a Persian 1 to 9 from id % 9 (id 30 gives 4), so dates do not follow the order of
    // the ids.
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), QStringLiteral("اعلان شماره %1").arg(id)},
            {QStringLiteral("body"), QStringLiteral("متن اعلان %1 برای کاربران.").arg(id)},
            {QStringLiteral("severity"), QLatin1String(kSeverities[id % 4])},
            {QStringLiteral("is_pinned"), id == kCount - 1},
            {QStringLiteral("is_new"), isNew},
            {QStringLiteral("action_label"), hasAction ? QJsonValue(QStringLiteral("مشاهده")) : QJsonValue()},
            {QStringLiteral("action"), hasAction ? QJsonValue(action) : QJsonValue()},
            {QStringLiteral("created_jalali"), QStringLiteral("۱۴۰۳/۰۳/۰") + QChar(char16_t(0x06F0 + 1 + id % 9))}};
}

struct NotificationState
{
    BearerUsers bearers;
    QHash<qint64, qint64> seenUpTo; // by user

    qint64 seen(qint64 user) const { return seenUpTo.value(user, kInitiallySeen); }
};

Reply list(NotificationState &state, const Call &call)
{
    const auto page = pageArgsOf(call, kNotificationsPageSize);
    // The page size is fixed for this list, so per_page is refused even when its value would be
    // valid.
    if (!page || call.query.contains("per_page"))
        return invalidParams("page");
    const qint64 user = state.bearers.userOf(call);
    QJsonArray all;
    // Counts down to put the newest first. A guest has user 0, so nothing is marked new for them.
    for (qint64 id = kCount; id >= 1; --id)
        all.append(notificationJson(id, user && id > state.seen(user)));
    return pageReply(all, *page);
}

Reply unreadCount(NotificationState &state, const Call &call)
{
    const qint64 user = state.bearers.userOf(call);
    // 30 - 24 = 6 for a user who has not posted to the seen route yet, and 0 for a guest.
    return Reply::ok(QJsonObject{{QStringLiteral("count"), user ? kCount - state.seen(user) : 0},
                                 {QStringLiteral("latest_id"), kCount}});
}

Reply seen(NotificationState &state, const Call &call)
{
    // Learnt before the body is checked, so the token is known to the public routes even if this
    // request is refused.
    state.bearers.learn(call);
    const auto upTo = bodyInteger(call, "up_to_id");
    if (!upTo || *upTo < 0)
        return invalidParams("up_to_id");
    const qint64 before = state.seen(call.userId);
    // The mark never moves back or passes the newest id. From 24, up_to_id 28 gives 28 and a count
    // of 4; a later 26 changes nothing and counts 0; 100 stops at 30.
    const qint64 after = qMax(before, qMin(*upTo, kCount));
    state.seenUpTo.insert(call.userId, after);
    return Reply::ok(QJsonObject{{QStringLiteral("count"), after - before}});
}

} // namespace

void addNotificationEndpoints(TestService &service)
{
    // Each handler holds a share of the state, which keeps it alive for as long as the routes
    // exist.
    const auto state = std::make_shared<NotificationState>();
    service.route("GET", QStringLiteral("/notifications"), [state](const Call &call) { return list(*state, call); });
    service.route("GET", QStringLiteral("/notifications/unread-count"),
                  [state](const Call &call) { return unreadCount(*state, call); });
    service.route("POST", QStringLiteral("/notifications/seen"), [state](const Call &call) { return seen(*state, call); },
                  Access::SignedIn);
}

} // namespace lv::testservice
