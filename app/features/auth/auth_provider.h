#pragma once

#include "auth_error.h"
#include "core/lv/global_providers.h"
#include "models/auth_models.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

#include <functional>
#include <optional>

namespace lv {

class AuthRepository;
struct SessionState;

// The signed-in user as the screens show it.
struct User
{
    QString displayName;

    static User fromApp(const AppUser &user) { return {user.displayName}; }
};

// The sign-in state the screens show, and their one way to the service's
// sign-in endpoints. Whether a user is signed in is the core session's to say:
// this mirrors it for the views and follows it when it ends.
class AuthProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    LV_GLOBAL_HOLDER(AuthProvider)
    Q_PROPERTY(lv::AuthProvider::AuthStatus status READ status NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY changed)
    // The signed-in user's display name; empty while no user is known.
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)

public:
    enum class AuthStatus { Initial, Authenticated, Unauthenticated };
    Q_ENUM(AuthStatus)

    // Follows the session of the started core services; made before they
    // started, it throws Lv's StateError.
    explicit AuthProvider(QObject *parent);

    AuthStatus status() const { return m_status; }
    bool isLoading() const { return m_loading; }
    const std::optional<User> &user() const { return m_user; }
    bool hasUser() const { return m_user.has_value(); }
    QString displayName() const { return m_user ? m_user->displayName : QString(); }

    [[nodiscard]] QCoro::Task<AuthOutcome<AuthDone>> login(QString identifier, QString password,
                                                           std::optional<qint64> replaceSessionId = std::nullopt);
    [[nodiscard]] QCoro::Task<AuthOutcome<OtpSent>> sendCode(QString identifier);
    // None when signed in; the registration answer when the identifier has no account.
    [[nodiscard]] QCoro::Task<AuthOutcome<std::optional<RegistrationRequired>>>
    verifyCode(QString identifier, QString code, std::optional<qint64> replaceSessionId = std::nullopt);
    // "register" is reserved in C++.
    [[nodiscard]] QCoro::Task<AuthOutcome<AuthDone>> registerAccount(QString displayName, QString gender,
                                                                     QString password,
                                                                     RegistrationRequired registration,
                                                                     QString username);
    [[nodiscard]] QCoro::Task<AuthOutcome<OtpSent>> requestPasswordReset(QString identifier);
    // The reset ticket.
    [[nodiscard]] QCoro::Task<AuthOutcome<QString>> verifyResetCode(QString identifier, QString code);
    [[nodiscard]] QCoro::Task<AuthOutcome<PasswordResetDone>> setNewPassword(QString resetTicket, QString password);
    [[nodiscard]] QCoro::Task<AuthOutcome<EasyLoginTicket>> startEasyLogin();
    [[nodiscard]] QCoro::Task<AuthOutcome<EasyLoginStatus>> easyLoginStatus(EasyLoginTicket ticket);
    // Signs out at the service and ends the core session whatever it answers.
    [[nodiscard]] QCoro::Task<> logout();
    // Run once by the splash screen: the status from the core session, with the
    // user loaded when signed in.
    [[nodiscard]] QCoro::Task<> checkAuthStatus();

Q_SIGNALS:
    void changed();

private:
    template<typename T>
    using Call = std::function<QCoro::Task<ApiResult<T>>(AuthRepository &)>;
    template<typename T>
    [[nodiscard]] QCoro::Task<AuthOutcome<T>> run(Call<T> call, bool loading = true);
    [[nodiscard]] QCoro::Task<> loadUser();
    void signedIn(const AppUser &user);
    void signedOut();
    void onSessionChanged(const SessionState &state);
    void setLoading(bool loading);

    AuthStatus m_status = AuthStatus::Initial;
    bool m_loading = false;
    std::optional<User> m_user;
};

} // namespace lv
