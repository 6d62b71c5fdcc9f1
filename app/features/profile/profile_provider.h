#pragma once

#include "api/api_result.h"
#include "api/failure_text.h"
#include "core/lv/global_providers.h"
#include "features/profile/account_answer.h"
#include "features/profile/profile_session_model.h"
#include "models/account_models.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QVariantMap>

#include <optional>

namespace lv {

class Clock;

// The answer of a code request. A channel that is verified already gets no
// code, and the dialog must not ask for one.
struct VerificationCodeAnswer
{
    QString message;
    bool alreadyVerified = false;
};

// The signed-in user's account state, application-wide: the profile and the
// dashboard map, the signed-in sessions, the cool-down of verification codes
// and the set of watchlisted title ids. Every account call goes through here;
// the repositories are read through Lv at each call. "Notify" is one changed().
//
// Calls that the Parts let throw answer an AccountAnswer instead (the failure's
// user text). Answers of calls started before clearProfileState() are dropped,
// so one user's data never reaches the next.
class ProfileProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    LV_GLOBAL_HOLDER(ProfileProvider)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isSessionsLoading READ isSessionsLoading NOTIFY changed)
    Q_PROPERTY(bool hasProfileData READ hasProfileData NOTIFY changed)
    Q_PROPERTY(lv::ProfileSessionModel *sessionsModel READ sessionsModel CONSTANT)
    // The user texts of the last failed loads; empty after a success.
    Q_PROPERTY(QString sessionsError READ sessionsError NOTIFY changed)
    Q_PROPERTY(QString profileError READ profileError NOTIFY changed)
    Q_PROPERTY(QString dashboardError READ dashboardError NOTIFY changed)
    // Bumped by every change of the watchlisted set, so bindings re-read isInWatchlist().
    Q_PROPERTY(int watchlistRevision READ watchlistRevision NOTIFY changed)

public:
    static inline const QString kNothingToSave = QStringLiteral("تغییری برای ذخیره وجود ندارد.");
    static inline const QString kRevokedSuffix = QStringLiteral(" دستگاه خارج شد.");

    explicit ProfileProvider(QObject *parent);
    ~ProfileProvider() override;

    // Tests drive the cool-down with a clock of their own.
    void setClock(Clock *clock);

    const std::optional<Profile> &profile() const { return m_profile; }
    bool isLoading() const { return m_isLoading; }
    // Empty while there is none (hasProfileData() false).
    const std::optional<QVariantMap> &profileData() const { return m_profileData; }
    bool hasProfileData() const { return m_profileData.has_value(); }
    const QList<QVariantMap> &sessions() const { return m_sessions.items(); }
    ProfileSessionModel *sessionsModel() { return &m_sessions; }
    bool isSessionsLoading() const { return m_isSessionsLoading; }
    QString sessionsError() const { return m_sessionsError; }
    QString profileError() const { return m_profileError; }
    QString dashboardError() const { return m_dashboardError; }
    const QSet<qint64> &watchlistedIds() const { return m_watchlisted; }
    int watchlistRevision() const { return m_watchlistRevision; }
    std::optional<qint64> otpCooldownUntilMs() const { return m_otpCooldownUntilMs; }
    int otpRemainingSeconds() const;

    // Never fail: a failed load keeps what was there and leaves its text in
    // profileError, dashboardError or sessionsError, for the error views.
    [[nodiscard]] QCoro::Task<> fetchFullProfile();
    [[nodiscard]] QCoro::Task<> fetchSessions();
    // The dashboard's form: "display_name", "username", "gender", "email",
    // "phone_iran"; any may be missing. Answers the service's message.
    [[nodiscard]] QCoro::Task<AccountAnswer<QString>> updateProfile(QVariantMap fields);
    // "email", anything else means the phone.
    [[nodiscard]] QCoro::Task<AccountAnswer<VerificationCodeAnswer>> requestVerificationOtp(QString channel);
    [[nodiscard]] QCoro::Task<AccountAnswer<QString>> confirmVerificationOtp(QString channel, QString code);
    [[nodiscard]] QCoro::Task<AccountAnswer<QString>> changePassword(QString currentPassword, QString newPassword);
    [[nodiscard]] QCoro::Task<AccountAnswer<QString>> revokeSession(qint64 sessionId);
    [[nodiscard]] QCoro::Task<AccountAnswer<QString>> revokeAllOtherSessions();
    // "device_name" and "platform", either may be null.
    [[nodiscard]] QCoro::Task<AccountAnswer<QVariantMap>> getEasyLoginDeviceInfo(QString code);
    // The failure itself, so that the caller can read a device-limit refusal
    // (SessionLimit::from) as well as its text.
    [[nodiscard]] QCoro::Task<ApiResult<QString>> confirmEasyLoginDevice(QString code,
                                                                       std::optional<qint64> replaceSessionId);

    Q_INVOKABLE bool isInWatchlist(qint64 titleId) const { return m_watchlisted.contains(titleId); }
    // Notifies only when the set changed.
    Q_INVOKABLE void setWatchlisted(qint64 titleId, bool watchlisted);
    // Adds or removes at the service; the answer's flag decides the membership.
    [[nodiscard]] QCoro::Task<AccountAnswer<QString>> toggleWatchlist(qint64 titleId);
    // These three always notify.
    void syncFromWatchlist(const QSet<qint64> &ids);
    Q_INVOKABLE void addToWatchlistLocal(qint64 titleId);
    Q_INVOKABLE void removeFromWatchlistLocal(qint64 titleId);

    // The per-user reset: every field but the busy flags back to empty, the
    // "lv_watched_" preference keys removed; never fails.
    void clearProfileState();
    // The per-user reset's name for it.
    void reset() { clearProfileState(); }

    // The dashboard map of a profile and an optional dashboard.
    static QVariantMap profileMap(const Profile &profile, const std::optional<Dashboard> &dashboard,
                                  const QString &announcementText);
    static QVariantMap sessionMap(const UserSession &session);
    // The user text of a failed result (FailureText.of), or the data.
    template<typename T>
    static AccountAnswer<T> unwrap(const ApiResult<T> &result)
    {
        if (const auto *success = result.success())
            return AccountAnswer<T>::ok(success->data);
        return AccountAnswer<T>::failed(FailureText::of(*result.failure()));
    }

Q_SIGNALS:
    void changed();

private:
    void notify() { Q_EMIT changed(); }
    bool isCurrent(quint64 generation) const { return generation == m_generation; }

    Clock *m_clock;
    quint64 m_generation = 0;
    std::optional<Profile> m_profile;
    bool m_isLoading = false;
    std::optional<QVariantMap> m_profileData;
    ProfileSessionModel m_sessions;
    bool m_isSessionsLoading = false;
    QString m_sessionsError;
    QString m_profileError;
    QString m_dashboardError;
    QSet<qint64> m_watchlisted;
    int m_watchlistRevision = 0;
    std::optional<qint64> m_otpCooldownUntilMs;
};

} // namespace lv
