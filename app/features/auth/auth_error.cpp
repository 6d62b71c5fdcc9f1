/*
 * Derives a refusal's user text and session limit from its stored failure.
 */
#include "auth_error.h"

#include "api/failure_text.h"

namespace lv {

// m_failure is declared first, so the other two read the stored member and not the moved-from
// parameter.
AuthError::AuthError(ApiFailure failure)
    : m_failure(std::move(failure)), m_text(FailureText::of(m_failure)), m_sessionLimit(SessionLimit::from(m_failure))
{
}

} // namespace lv
