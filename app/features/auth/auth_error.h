#pragma once

#include "api/api_failure.h"
#include "models/auth_models.h"

#include <QString>

#include <optional>
#include <variant>

namespace lv {

// A sign-in call the service refused or that never reached it: the failure,
// its user text, and the open sessions when the refusal is the device limit.
class AuthError
{
public:
    explicit AuthError(ApiFailure failure);

    const ApiFailure &failure() const { return m_failure; }
    // What the screens show unchanged.
    const QString &text() const { return m_text; }
    // Present only for a "session_limit_reached" refusal.
    const std::optional<SessionLimit> &sessionLimit() const { return m_sessionLimit; }

private:
    ApiFailure m_failure;
    QString m_text;
    std::optional<SessionLimit> m_sessionLimit;
};

// Nothing, for the calls whose success carries no value.
struct AuthDone
{
};

// The outcome of a sign-in call: its value or the AuthError (errors are values
// here too, so no exception crosses a coroutine).
template<typename T>
class AuthOutcome
{
public:
    AuthOutcome(T value) : m_value(std::move(value)) { }
    AuthOutcome(AuthError error) : m_value(std::move(error)) { }

    bool ok() const { return std::holds_alternative<T>(m_value); }
    const T *value() const { return std::get_if<T>(&m_value); }
    const AuthError *error() const { return std::get_if<AuthError>(&m_value); }

private:
    std::variant<T, AuthError> m_value;
};

} // namespace lv
