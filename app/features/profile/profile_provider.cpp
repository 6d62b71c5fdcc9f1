/*
 * Runs the account calls for the signed-in user and turns their answers into state that views bind
 * to. A call that writes state after its await first records the generation, then checks that the
 * object still lives and that the generation is unchanged, because clearProfileState() raises it
 * when the user goes. Saving the form, confirming a code and learning that a channel is already
 * verified end in fetchFullProfile(), which rebuilds the dashboard map. Session rows and watchlist
 * ids are instead patched in place from the service's answer. Listeners learn of changes through
 * the single signal changed(), so members must be written before notify().
 */
#include "features/profile/profile_provider.h"

#include "api/failure_text.h"
#include "core/lv/lv.h"
#include "repositories/account_repository.h"
#include "repositories/content_repository.h"
#include "services/plain_preferences.h"
#include "models/server_config.h"
#include "services/startup_service.h"
#include "support/clock.h"
#include "support/this_guard.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace lv {

namespace {

// An absent text becomes a valid QVariant holding null, not an empty string, so the key stays in
// the map and readers can tell "none" from "". updateProfile() treats such a null like a missing
// field.
QVariant textOrNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant::fromValue(nullptr);
}

// Read when the map is built, so a config that arrives later shows only after the next load that
// rebuilds the map. Empty without a config or without an announcement in it.
QString announcementText()
{
    const std::optional<ServerConfig> &config = StartupService::lastConfig();
    return config && config->announcement ? config->announcement->text : QString();
}

VerifyChannel channelOf(const QString &channel)
{
    return channel == QLatin1String("email") ? VerifyChannel::email : VerifyChannel::phone;
}

} // namespace

ProfileProvider::ProfileProvider(QObject *parent) : QObject(parent), m_clock(&Clock::system()), m_sessions(this) { }

ProfileProvider::~ProfileProvider() = default;

// The clock is not owned and must outlive its use here. Null goes back to the system clock, which
// keeps m_clock dereferenceable without a check.
void ProfileProvider::setClock(Clock *clock)
{
    m_clock = clock ? clock : &Clock::system();
}

// Whole seconds, rounded down: 59,500 ms left gives 59, and 999 ms left gives 0, which already
// lets requestVerificationOtp() send again. A deadline in the past also gives 0; it is not erased
// here.
int ProfileProvider::otpRemainingSeconds() const
{
    if (!m_otpCooldownUntilMs)
        return 0;
    const qint64 left = *m_otpCooldownUntilMs - m_clock->nowMs();
    return left > 0 ? int(left / 1000) : 0;
}

QVariantMap ProfileProvider::profileMap(const Profile &profile, const std::optional<Dashboard> &dashboard,
                                        const QString &announcement)
{
    const AppUser &u = profile.user;
    QVariantMap user{{QStringLiteral("display_name"), u.displayName},
                     {QStringLiteral("username"), u.username},
                     {QStringLiteral("email"), textOrNull(u.email)},
                     {QStringLiteral("phone_iran"), textOrNull(u.phone)},
                     {QStringLiteral("gender"), u.gender},
                     {QStringLiteral("avatar_url"), textOrNull(u.avatarUrl)},
                     {QStringLiteral("email_verified"), u.emailVerified ? 1 : 0},
                     {QStringLiteral("phone_verified"), u.phoneVerified ? 1 : 0}};
    // Stays null when the dashboard was not read, so that an unknown subscription is not taken for
    // an inactive one.
    QVariant subscription = QVariant::fromValue(nullptr);
    if (dashboard) {
        const SubscriptionInfo &s = dashboard->subscription;
        // A missing percentage is stored as 0, so an active subscription without one falls under
        // the dashboard's 20 % warning. The plan is a nested map whose name may be null.
        subscription = QVariantMap{
            {QStringLiteral("is_active"), s.isActive},
            {QStringLiteral("percent_remaining"), s.percentRemaining.value_or(0)},
            {QStringLiteral("expires_at"), s.expiresJalali.value_or(QString())},
            {QStringLiteral("plan"), QVariantMap{{QStringLiteral("name"), textOrNull(s.planName)}}}};
    }
    // Seconds since the epoch, with 0 standing for no known date.
    const qint64 nextChange = profile.nextUsernameChangeAt ? profile.nextUsernameChangeAt->toSecsSinceEpoch() : 0;
    return {{QStringLiteral("user"), user},
            {QStringLiteral("subscription"), subscription},
            {QStringLiteral("username_rules"),
             QVariantMap{{QStringLiteral("can_change"), profile.canChangeUsername},
                         {QStringLiteral("next_change_at"), nextChange}}},
            {QStringLiteral("announcement_text"), announcement}};
}

// The keys "id" and "is_current" are read back by revokeSession() and revokeAllOtherSessions() to
// find rows, so renaming them here would stop those removals from matching.
QVariantMap ProfileProvider::sessionMap(const UserSession &s)
{
    // A device that reports no platform shows the session's type instead; the name falls back to
    // the model and is null when both are absent.
    const std::optional<QString> platform = s.device.platform ? s.device.platform : std::optional<QString>(s.type);
    const std::optional<QString> name = s.device.name ? s.device.name : s.device.model;
    return {{QStringLiteral("id"), s.id},
            {QStringLiteral("is_current"), s.isCurrent},
            {QStringLiteral("is_online"), s.isOnline},
            {QStringLiteral("platform"), textOrNull(platform)},
            {QStringLiteral("device_name"), textOrNull(name)},
            {QStringLiteral("ip"), textOrNull(s.ip)},
            {QStringLiteral("last_seen_at"), textOrNull(s.lastSeenJalali)}};
}

QCoro::Task<> ProfileProvider::fetchFullProfile()
{
    // Both values are taken before the first suspension. The guard tells whether this object still
    // exists after an await, the generation whether the same user is still meant; neither check
    // replaces the other.
    const auto self = guardThis(this);
    const quint64 generation = m_generation;
    // Set at once although the signal follows later, so a caller that reads isLoading() right
    // after the call already sees true.
    m_isLoading = true;
    // The call may come from a view's build: tell the listeners afterwards.
    QTimer::singleShot(0, this, [this] { notify(); });
    try {
        std::shared_ptr<AccountRepository> account = Lv::read(accountRepositoryProvider);
        // Both calls are made before either is awaited, so the second need not wait for the first
        // answer.
        auto dashboardCall = account->dashboard();
        auto profileCall = account->profile();
        const ApiResult<Dashboard> dashboard = co_await dashboardCall;
        const ApiResult<Profile> profile = co_await profileCall;
        if (!self)
            co_return;
        // With both answers failed there is nothing new: the map stays as it was.
        const bool nothingRead = !profile.success() && !dashboard.success();
        // The texts are set even when both calls failed, since the error views need them while the
        // old map stays. They are independent: a failed dashboard beside a good profile fills only
        // m_dashboardError and empties m_profileError.
        if (isCurrent(generation)) {
            m_profileError = profile.failure() ? FailureText::of(*profile.failure()) : QString();
            m_dashboardError = dashboard.failure() ? FailureText::of(*dashboard.failure()) : QString();
        }
        if (isCurrent(generation) && !nothingRead) {
            if (const auto *p = profile.success())
                m_profile = p->data;
            // When only the dashboard answered, the map is rebuilt from the profile held before;
            // with none held it is left alone. When only the profile answered, board stays empty
            // and the map's subscription becomes null, even if an earlier load had read one.
            if (m_profile) {
                std::optional<Dashboard> board;
                if (const auto *d = dashboard.success())
                    board = d->data;
                m_profileData = profileMap(*m_profile, board, announcementText());
            }
        }
    } catch (const std::exception &e) {
        // An exception leaves the error texts as they were and goes on to the lines below, which
        // must still lower the busy flag.
        qDebug().noquote() << "Error fetching profile: " + QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // Lowered for an outdated generation too, because clearProfileState() leaves the busy flags to
    // the calls that raised them.
    m_isLoading = false;
    notify();
}

// The fields are taken by value so that they live in the coroutine across its suspensions; a
// reference to the caller's map could dangle.
QCoro::Task<AccountAnswer<QString>> ProfileProvider::updateProfile(QVariantMap fields)
{
    const auto self = guardThis(this);
    const quint64 generation = m_generation;
    // Points into m_profile, so it may be used only before the first co_await: a reset or a new
    // profile during the wait would invalidate it.
    const AppUser *user = m_profile ? &m_profile->user : nullptr;
    // Yields a value only for a real change. With "Sara" saved, " Sara " trims to the same text
    // and is left out, while an empty text counts as a change and is sent. A missing or null field
    // is left out.
    const auto changed = [&fields](const char *key, const QString &current) -> std::optional<QString> {
        const QVariant value = fields.value(QLatin1String(key));
        if (!value.isValid() || value.isNull())
            return std::nullopt;
        const QString text = value.toString().trimmed();
        if (text == current)
            return std::nullopt;
        return text;
    };
    ProfileChanges changes;
    changes.displayName = changed("display_name", user ? user->displayName : QString());
    changes.username = changed("username", user ? user->username : QString());
    changes.gender = changed("gender", user ? user->gender : QString());
    // A saved null compares as empty, so an empty field for a user without an e-mail is no change.
    changes.email = changed("email", user ? user->email.value_or(QString()) : QString());
    changes.phone = changed("phone_iran", user ? user->phone.value_or(QString()) : QString());
    // Answers as a success without calling the service, raising the busy flag or notifying.
    if (changes.isEmpty())
        co_return AccountAnswer<QString>::ok(kNothingToSave);

    m_isLoading = true;
    notify();
    std::shared_ptr<AccountRepository> account = Lv::read(accountRepositoryProvider);
    const AccountAnswer<ProfileAnswer> answer = unwrap(co_await account->update(changes));
    if (!self)
        co_return AccountAnswer<QString>::failed({});
    if (!answer.isOk()) {
        m_isLoading = false;
        notify();
        co_return AccountAnswer<QString>::failed(answer.errorText());
    }
    // If the user was cleared meanwhile, the saved profile is dropped, but the caller still gets
    // the service's message.
    if (isCurrent(generation)) {
        // Stored before the reload, so that if the reload reads only the dashboard, the map is
        // still built from the saved values.
        m_profile = answer.value().profile;
        co_await fetchFullProfile();
        if (!self)
            co_return AccountAnswer<QString>::failed({});
    }
    // The reload has already lowered the flag; this covers the path that skipped it.
    m_isLoading = false;
    notify();
    co_return AccountAnswer<QString>::ok(answer.value().message);
}

QCoro::Task<AccountAnswer<VerificationCodeAnswer>> ProfileProvider::requestVerificationOtp(QString channel)
{
    using Answer = AccountAnswer<VerificationCodeAnswer>;
    // Refused here without a request while the cool-down runs. There is one deadline for both
    // channels, so a code sent to the phone also delays one for the e-mail.
    if (const int left = otpRemainingSeconds(); left > 0)
        co_return Answer::failed(QStringLiteral("لطفاً ") + QString::number(left)
                                 + QStringLiteral(" ثانیه دیگر تلاش کنید."));
    const auto self = guardThis(this);
    const quint64 generation = m_generation;
    std::shared_ptr<AccountRepository> account = Lv::read(accountRepositoryProvider);
    const AccountAnswer<VerifyCodeSent> sent = unwrap(co_await account->sendVerifyCode(channelOf(channel)));
    if (!self)
        co_return Answer::failed({});
    if (!sent.isOk())
        co_return Answer::failed(sent.errorText());
    const VerifyCodeSent &v = sent.value();
    if (isCurrent(generation)) {
        // No code went out, so no cool-down starts; the reload brings the verified flag into the
        // dashboard map instead.
        if (v.alreadyVerified) {
            co_await fetchFullProfile();
            if (!self)
                co_return Answer::failed({});
        } else {
            // Counted from the moment the answer arrives, in milliseconds: an answer at 1,000,000
            // with a 120 second wait sets 1,120,000.
            m_otpCooldownUntilMs = m_clock->nowMs() + v.sent.resendAfterSeconds * 1000;
            notify();
        }
    }
    co_return Answer::ok({v.sent.message, v.alreadyVerified});
}

QCoro::Task<AccountAnswer<QString>> ProfileProvider::confirmVerificationOtp(QString channel, QString code)
{
    const auto self = guardThis(this);
    const quint64 generation = m_generation;
    std::shared_ptr<AccountRepository> account = Lv::read(accountRepositoryProvider);
    const AccountAnswer<ProfileAnswer> answer = unwrap(co_await account->verify(channelOf(channel), code.trimmed()));
    if (!self)
        co_return AccountAnswer<QString>::failed({});
    if (!answer.isOk())
        co_return AccountAnswer<QString>::failed(answer.errorText());
    if (isCurrent(generation)) {
        m_profile = answer.value().profile;
        // Nothing after this await touches a member, only the local answer, so the guard needs no
        // second check.
        co_await fetchFullProfile();
    }
    co_return AccountAnswer<QString>::ok(answer.value().message);
}

// No member is used after the await, so neither guard nor generation is taken.
QCoro::Task<AccountAnswer<QString>> ProfileProvider::changePassword(QString currentPassword, QString newPassword)
{
    std::shared_ptr<AccountRepository> account = Lv::read(accountRepositoryProvider);
    co_return unwrap(co_await account->changePassword(currentPassword, newPassword));
}

QCoro::Task<> ProfileProvider::fetchSessions()
{
    const auto self = guardThis(this);
    const quint64 generation = m_generation;
    m_isSessionsLoading = true;
    // Sent before the first suspension, so listeners run inside the caller's own call, unlike in
    // fetchFullProfile(), which defers it.
    notify();
    try {
        std::shared_ptr<AccountRepository> account = Lv::read(accountRepositoryProvider);
        const AccountAnswer<SessionsPage> page = unwrap(co_await account->sessions());
        if (!self)
            co_return;
        // A failure leaves the listed rows in place and changes only the error text.
        if (!page.isOk()) {
            qDebug().noquote() << "Error fetching sessions: " + page.errorText();
            if (isCurrent(generation))
                m_sessionsError = page.errorText();
        } else if (isCurrent(generation)) {
            m_sessionsError.clear();
            // Puts the current session first and keeps the service's order otherwise: A, B
            // (current), C becomes B, A, C.
            QList<QVariantMap> current;
            QList<QVariantMap> others;
            for (const UserSession &s : page.value().items)
                (s.isCurrent ? current : others).append(sessionMap(s));
            updateRows(m_sessions, current + others);
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error fetching sessions: " + QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    m_isSessionsLoading = false;
    notify();
}

QCoro::Task<AccountAnswer<QString>> ProfileProvider::revokeSession(qint64 sessionId)
{
    const auto self = guardThis(this);
    const quint64 generation = m_generation;
    std::shared_ptr<AccountRepository> account = Lv::read(accountRepositoryProvider);
    const AccountAnswer<QString> answer = unwrap(co_await account->revokeSession(sessionId));
    // The row is removed only after the service agreed, and without a reload. The answer is local,
    // so it can be returned even when this object is gone.
    if (self && answer.isOk() && isCurrent(generation)) {
        m_sessions.removeWhere([sessionId](const QVariantMap &m) {
            return m.value(QStringLiteral("id")).toLongLong() == sessionId;
        });
        notify();
    }
    co_return answer;
}

QCoro::Task<AccountAnswer<QString>> ProfileProvider::revokeAllOtherSessions()
{
    const auto self = guardThis(this);
    const quint64 generation = m_generation;
    std::shared_ptr<AccountRepository> account = Lv::read(accountRepositoryProvider);
    const AccountAnswer<qint64> answer = unwrap(co_await account->revokeOthers());
    if (!answer.isOk())
        co_return AccountAnswer<QString>::failed(answer.errorText());
    if (self && isCurrent(generation)) {
        m_sessions.removeWhere([](const QVariantMap &m) { return !m.value(QStringLiteral("is_current")).toBool(); });
        notify();
    }
    // The count is the service's, not the number of rows removed here, which may differ if the
    // list was stale or never loaded.
    co_return AccountAnswer<QString>::ok(QString::number(answer.value()) + kRevokedSuffix);
}

QCoro::Task<AccountAnswer<QVariantMap>> ProfileProvider::getEasyLoginDeviceInfo(QString code)
{
    std::shared_ptr<AccountRepository> account = Lv::read(accountRepositoryProvider);
    const AccountAnswer<EasyLoginRequest> answer = unwrap(co_await account->easyLoginRequest(code));
    if (!answer.isOk())
        co_return AccountAnswer<QVariantMap>::failed(answer.errorText());
    const SessionDevice &d = answer.value().device;
    // Falls back from name to model to platform, so a device that gives only its platform has the
    // same text under both keys.
    const std::optional<QString> name = d.name ? d.name : d.model ? d.model : d.platform;
    co_return AccountAnswer<QVariantMap>::ok(
        {{QStringLiteral("device_name"), textOrNull(name)}, {QStringLiteral("platform"), textOrNull(d.platform)}});
}

QCoro::Task<ApiResult<QString>> ProfileProvider::confirmEasyLoginDevice(QString code,
                                                                      std::optional<qint64> replaceSessionId)
{
    std::shared_ptr<AccountRepository> account = Lv::read(accountRepositoryProvider);
    co_return SessionLimit::vet(co_await account->approveEasyLogin(code, replaceSessionId));
}

void ProfileProvider::setWatchlisted(qint64 titleId, bool watchlisted)
{
    // Equal values mean the set already agrees: adding a present id or removing an absent one
    // returns without a new revision or signal.
    if (watchlisted == m_watchlisted.contains(titleId))
        return;
    if (watchlisted)
        m_watchlisted.insert(titleId);
    else
        m_watchlisted.remove(titleId);
    // Raised before notify(), so that bindings woken by changed() read the new number and look the
    // id up again.
    ++m_watchlistRevision;
    notify();
}

QCoro::Task<AccountAnswer<QString>> ProfileProvider::toggleWatchlist(qint64 titleId)
{
    const auto self = guardThis(this);
    const quint64 generation = m_generation;
    std::shared_ptr<ContentRepository> content = Lv::read(contentRepositoryProvider);
    // The direction is fixed from the local set before the wait. Changes made to the set meanwhile
    // do not alter the request.
    const bool remove = isInWatchlist(titleId);
    // Exactly one branch below fills it, which makes the dereference in unwrap(*result) valid.
    std::optional<ApiResult<WatchlistChange>> result;
    if (remove)
        result.emplace(co_await content->removeFromWatchlist(titleId));
    else
        result.emplace(co_await content->addToWatchlist(titleId));
    const AccountAnswer<WatchlistChange> answer = unwrap(*result);
    if (!answer.isOk())
        co_return AccountAnswer<QString>::failed(answer.errorText());
    if (self && isCurrent(generation))
        setWatchlisted(titleId, answer.value().inWatchlist);
    co_return AccountAnswer<QString>::ok(answer.value().message);
}

// Replaces the whole set, so ids added locally but missing from the given one are lost.
void ProfileProvider::syncFromWatchlist(const QSet<qint64> &ids)
{
    m_watchlisted = ids;
    ++m_watchlistRevision;
    notify();
}

void ProfileProvider::addToWatchlistLocal(qint64 titleId)
{
    m_watchlisted.insert(titleId);
    ++m_watchlistRevision;
    notify();
}

void ProfileProvider::removeFromWatchlistLocal(qint64 titleId)
{
    m_watchlisted.remove(titleId);
    ++m_watchlistRevision;
    notify();
}

// Raising the generation makes calls under way fail isCurrent(), so they cannot refill what is
// emptied here. The cool-down goes too, so the next user can request a code at once. One signal at
// the end shows listeners the finished reset, not a half-cleared state.
void ProfileProvider::clearProfileState()
{
    // Answers still under way belong to the user being cleared.
    ++m_generation;
    m_profileData.reset();
    m_profile.reset();
    updateRows(m_sessions, {});
    m_watchlisted.clear();
    ++m_watchlistRevision;
    m_otpCooldownUntilMs.reset();
    m_sessionsError.clear();
    m_profileError.clear();
    m_dashboardError.clear();
    try {
        PlainPreferences::instance().removeWithPrefix(QStringLiteral("lv_watched_"));
    } catch (...) {
        // Nothing writes these keys any more; a failure here changes nothing.
    }
    notify();
}

} // namespace lv
