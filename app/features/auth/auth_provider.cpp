/*
 * Carries out the sign-in calls against the service and keeps the status, user and loading flag
 * that the views read. Calls that answer with an AuthOutcome go through run(), which raises the
 * loading flag unless told not to and turns the ApiResult into a value or an AuthError. Password,
 * code, registration and reset sign-ins then end in signedIn(), while easy login goes through
 * loadUser(). When the core session ends, its changed signal leads to signedOut(). After a wait
 * the coroutines test a guard before touching members, because the provider may be gone by then.
 */
#include "auth_provider.h"

#include "auth/auth_session.h"
#include "core/lv/lv.h"
#include "repositories/account_repository.h"
#include "repositories/auth_repository.h"
#include "support/this_guard.h"


namespace lv {

namespace {

bool sessionSignedIn()
{
    return Lv::services().session().state().isSignedIn();
}

} // namespace

AuthProvider::AuthProvider(QObject *parent) : QObject(parent)
{
    // Before the core started there is no session to follow: Lv::services()
    // throws its StateError and no holder is made.
    connect(&Lv::services().session(), &AuthSession::changed, this, &AuthProvider::onSessionChanged);
}

// call is a by-value parameter, so it and the strings it captured stay in this coroutine's frame
// until the answer has arrived.
template<typename T>
QCoro::Task<AuthOutcome<T>> AuthProvider::run(Call<T> call, bool loading)
{
    const auto self = guardThis(this);
    // The local shared_ptr keeps the repository alive across the wait, whatever happens to the
    // provider meanwhile.
    const std::shared_ptr<AuthRepository> repository = Lv::read(authRepositoryProvider);
    if (loading)
        setLoading(true);
    const ApiResult<T> result = co_await call(*repository);
    // A single flag, not a count: the first overlapping call to end clears it.
    if (self && loading)
        setLoading(false);
    // Runs even when the guard is empty: the caller still gets its outcome, and nothing from here
    // on reads a member.
    if (const ApiSuccess<T> *success = result.success())
        co_return AuthOutcome<T>(success->data);
    co_return AuthOutcome<T>(AuthError(*result.failure()));
}

QCoro::Task<AuthOutcome<AuthDone>> AuthProvider::login(QString identifier, QString password,
                                                       std::optional<qint64> replaceSessionId)
{
    const auto self = guardThis(this);
    // The identifier is trimmed but the password goes out as typed, so " user " becomes "user"
    // while "pass " keeps its space.
    Call<AuthResult> call = [identifier = identifier.trimmed(), password, replaceSessionId](AuthRepository &auth) {
        return auth.login(identifier, password, replaceSessionId);
    };
    const AuthOutcome<AuthResult> outcome = co_await run(std::move(call));
    // A refusal goes back before signedIn(), so a failed attempt does not set the status or the
    // user.
    if (const AuthError *error = outcome.error())
        co_return *error;
    if (self)
        signedIn(outcome.value()->user);
    co_return AuthDone{};
}

QCoro::Task<AuthOutcome<OtpSent>> AuthProvider::sendCode(QString identifier)
{
    Call<OtpSent> call = [identifier = identifier.trimmed()](AuthRepository &auth) { return auth.sendOtp(identifier); };
    co_return co_await run(std::move(call));
}

QCoro::Task<AuthOutcome<std::optional<RegistrationRequired>>>
AuthProvider::verifyCode(QString identifier, QString code, std::optional<qint64> replaceSessionId)
{
    const auto self = guardThis(this);
    Call<OtpVerification> call = [identifier = identifier.trimmed(), code = code.trimmed(),
                                  replaceSessionId](AuthRepository &auth) {
        return auth.verifyOtp(identifier, code, replaceSessionId);
    };
    const AuthOutcome<OtpVerification> outcome = co_await run(std::move(call));
    if (const AuthError *error = outcome.error())
        co_return *error;
    if (const RegistrationRequired *registration = outcome.value()->registrationRequired())
        co_return std::optional<RegistrationRequired>(*registration);
    if (self)
        signedIn(outcome.value()->authenticated()->auth.user);
    // An ok outcome around an empty optional is the signed-in case; callers must tell it apart
    // from a failure, where value() is null.
    co_return std::optional<RegistrationRequired>();
}

QCoro::Task<AuthOutcome<AuthDone>> AuthProvider::registerAccount(QString displayName, QString gender, QString password,
                                                                 RegistrationRequired registration, QString username)
{
    const auto self = guardThis(this);
    Call<AuthResult> call = [displayName = displayName.trimmed(), gender, password,
                             ticket = registration.registrationTicket,
                             username = username.trimmed()](AuthRepository &auth) {
        return auth.registerAccount(displayName, gender, password, ticket, username);
    };
    const AuthOutcome<AuthResult> outcome = co_await run(std::move(call));
    if (const AuthError *error = outcome.error())
        co_return *error;
    if (self)
        signedIn(outcome.value()->user);
    co_return AuthDone{};
}

QCoro::Task<AuthOutcome<OtpSent>> AuthProvider::requestPasswordReset(QString identifier)
{
    Call<OtpSent> call = [identifier = identifier.trimmed()](AuthRepository &auth) {
        return auth.passwordOtp(identifier);
    };
    co_return co_await run(std::move(call));
}

QCoro::Task<AuthOutcome<QString>> AuthProvider::verifyResetCode(QString identifier, QString code)
{
    Call<QString> call = [identifier = identifier.trimmed(), code = code.trimmed()](AuthRepository &auth) {
        return auth.passwordVerify(identifier, code);
    };
    co_return co_await run(std::move(call));
}

QCoro::Task<AuthOutcome<PasswordResetDone>> AuthProvider::setNewPassword(QString resetTicket, QString password)
{
    const auto self = guardThis(this);
    Call<PasswordResetDone> call = [resetTicket, password](AuthRepository &auth) {
        return auth.passwordReset(resetTicket, password);
    };
    AuthOutcome<PasswordResetDone> outcome = co_await run(std::move(call));
    // A reset can succeed with or without auth, and the user counts as signed in only with it. The
    // whole outcome goes back either way, so the caller can test auth itself.
    if (self && outcome.ok() && outcome.value()->auth)
        signedIn(outcome.value()->auth->user);
    co_return outcome;
}

QCoro::Task<AuthOutcome<EasyLoginTicket>> AuthProvider::startEasyLogin()
{
    Call<EasyLoginTicket> call = [](AuthRepository &auth) { return auth.easyLoginStart(); };
    // Passing false leaves isLoading alone, so forms that wait on it stay usable while a ticket is
    // fetched.
    co_return co_await run(std::move(call), false);
}

QCoro::Task<AuthOutcome<EasyLoginStatus>> AuthProvider::easyLoginStatus(EasyLoginTicket ticket)
{
    const auto self = guardThis(this);
    Call<EasyLoginStatus> call = [ticket](AuthRepository &auth) { return auth.easyLoginStatus(ticket); };
    AuthOutcome<EasyLoginStatus> outcome = co_await run(std::move(call), false);
    // Asks the session rather than the answer whether the user is now signed in. loadUser() sets
    // the status from the session, so once it is Authenticated later polls skip the load. It is
    // awaited so that the status is in place before the caller sees the outcome.
    if (self && sessionSignedIn() && m_status != AuthStatus::Authenticated)
        co_await loadUser();
    co_return outcome;
}

QCoro::Task<> AuthProvider::logout()
{
    const auto self = guardThis(this);
    const std::shared_ptr<AuthRepository> repository = Lv::read(authRepositoryProvider);
    // If the session reports its end during this wait, onSessionChanged() may already have run
    // signedOut(); the second run just emits changed once more.
    co_await repository->logout();
    if (self)
        signedOut();
}

QCoro::Task<> AuthProvider::checkAuthStatus()
{
    if (sessionSignedIn()) {
        co_await loadUser();
        co_return;
    }
    m_status = AuthStatus::Unauthenticated;
    Q_EMIT changed();
}

QCoro::Task<> AuthProvider::loadUser()
{
    const auto self = guardThis(this);
    const std::shared_ptr<AccountRepository> account = Lv::read(accountRepositoryProvider);
    const ApiResult<Profile> profile = co_await account->profile();
    if (!self)
        co_return;
    // A failed load keeps what was shown; the status follows the session anyway.
    if (const ApiSuccess<Profile> *success = profile.success())
        m_user = User::fromApp(success->data.user);
    // Read again after the wait, since the session may have ended while the profile was loading.
    m_status = sessionSignedIn() ? AuthStatus::Authenticated : AuthStatus::Unauthenticated;
    Q_EMIT changed();
}

void AuthProvider::signedIn(const AppUser &user)
{
    m_user = User::fromApp(user);
    m_status = AuthStatus::Authenticated;
    Q_EMIT changed();
}

void AuthProvider::signedOut()
{
    m_user.reset();
    m_status = AuthStatus::Unauthenticated;
    Q_EMIT changed();
}

void AuthProvider::onSessionChanged(const SessionState &state)
{
    // Acts on the end of a session alone. A sign-in is left to signedIn() and loadUser(), which
    // also bring the user, and Initial is not turned into Unauthenticated here.
    if (!state.isSignedIn() && m_status == AuthStatus::Authenticated)
        signedOut();
}

void AuthProvider::setLoading(bool loading)
{
    m_loading = loading;
    Q_EMIT changed();
}

} // namespace lv
