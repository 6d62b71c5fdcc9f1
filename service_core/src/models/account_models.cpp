#include "models/account_models.h"

#include "models/lenient_reader.h"
#include "models/title_card_models.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace lv {

namespace {

QJsonValue member(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key));
}

} // namespace

QString verifyChannelName(VerifyChannel channel)
{
    switch (channel) {
    case VerifyChannel::email: return QStringLiteral("email");
    case VerifyChannel::phone: return QStringLiteral("phone");
    }
    return {};
}

Profile Profile::fromJson(const QJsonObject &object)
{
    // The user's keys sit at the top level of the profile object.
    AppUser user = AppUser::fromJson(object);
    const QJsonObject change = Lenient::map(member(object, "username_change"));
    Profile profile{std::move(user), Lenient::flagUnlessFalse(member(change, "can_change")),
                    Lenient::date(member(change, "next_change_at"))};
    Lenient::integer(member(change, "cooldown_days"), QStringLiteral("Profile.username_change.cooldown_days"));
    Lenient::optText(member(object, "birth_date"), QStringLiteral("Profile.birth_date"));
    Lenient::optText(member(object, "bio"), QStringLiteral("Profile.bio"));
    Lenient::optText(member(object, "instagram_id"), QStringLiteral("Profile.instagram_id"));
    return profile;
}

OrderedJsonObject ProfileChanges::toJson() const
{
    OrderedJsonObject body;
    const auto plain = [&body](const char *key, const std::optional<QString> &value) {
        if (value)
            body.insert(QLatin1String(key), *value);
    };
    // An empty contact is a request to clear it.
    const auto clearable = [&body](const char *key, const std::optional<QString> &value) {
        if (value)
            body.insert(QLatin1String(key), value->isEmpty() ? OrderedJson() : OrderedJson(*value));
    };
    plain("display_name", displayName);
    plain("username", username);
    plain("gender", gender);
    clearable("email", email);
    clearable("phone", phone);
    return body;
}

Dashboard Dashboard::fromJson(const QJsonObject &object)
{
    Dashboard dashboard{.subscription = SubscriptionInfo::fromJson(Lenient::map(member(object, "subscription")))};
    // The rest is not kept, but a present value of the wrong type still fails the answer.
    const QJsonObject user = Lenient::map(member(object, "user"));
    Lenient::optText(member(user, "display_name"), QStringLiteral("Dashboard.user.display_name"));
    Lenient::optText(member(user, "avatar_url"), QStringLiteral("Dashboard.user.avatar_url"));
    Lenient::integer(member(object, "watchlist_count"), QStringLiteral("Dashboard.watchlist_count"));
    const QJsonObject sessions = Lenient::map(member(object, "sessions"));
    Lenient::integer(member(sessions, "active"), QStringLiteral("Dashboard.sessions.active"));
    Lenient::integer(member(sessions, "max"), QStringLiteral("Dashboard.sessions.max"));
    Lenient::list<ContinueItem>(member(object, "continue_watching"), QStringLiteral("Dashboard.continue_watching"),
                                &ContinueItem::fromJson);
    return dashboard;
}

SessionsPage SessionsPage::fromJson(const QJsonObject &object)
{
    SessionsPage page{.items = Lenient::list<UserSession>(member(object, "items"), QStringLiteral("SessionsPage.items"),
                                                          &UserSession::fromJson)};
    Lenient::integer(member(object, "max_sessions"), QStringLiteral("SessionsPage.max_sessions"));
    return page;
}

EasyLoginRequest EasyLoginRequest::fromJson(const QJsonObject &object)
{
    // The device reader requires its "id": an answer without a device fails here.
    EasyLoginRequest request{.device = SessionDevice::fromJson(Lenient::map(member(object, "device")))};
    Lenient::optText(member(object, "ip"), QStringLiteral("EasyLoginRequest.ip"));
    Lenient::date(member(object, "expires_at"));
    return request;
}

std::optional<QString> EasyLoginRequest::codeFrom(const QString &input)
{
    static const QRegularExpression notCodeCharacter(QStringLiteral("[^A-Z0-9]"));
    static const QRegularExpression code(QStringLiteral("^[23456789ABCDEFGHJKLMNPQRSTUVWXYZ]{6}$"));

    const QString trimmed = input.trimmed();
    QString candidate = trimmed;
    // A pasted approval link carries the code in its query.
    const QUrl url(trimmed, QUrl::TolerantMode);
    if (url.isValid() && url.hasQuery()) {
        const QUrlQuery query(url);
        if (query.hasQueryItem(QStringLiteral("code")))
            candidate = query.allQueryItemValues(QStringLiteral("code"), QUrl::FullyDecoded).constLast();
    }
    candidate = candidate.toUpper().remove(notCodeCharacter);
    if (!code.match(candidate).hasMatch())
        return std::nullopt;
    return candidate;
}

} // namespace lv
