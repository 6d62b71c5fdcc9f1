/*
 * Loads the account's session list when its tab comes into view and ends sessions on request. The
 * list, its error and its loading flag stay in ProfileProvider; this object keeps just whether the
 * tab is shown and whether it has asked. Each call runs as a detached coroutine, and the answers
 * to revocations become toasts if the object still exists.
 */
#include "features/profile/active_sessions_state.h"

#include "features/profile/profile_provider.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"
#include "utils/toast_utils.h"

#include <QTimer>

namespace lv {

namespace {

void toast(const AccountAnswer<QString> &answer)
{
    if (answer.isOk())
        ToastUtils::instance().showSuccess(answer.value());
    else
        ToastUtils::instance().showError(answer.errorText());
}

} // namespace

ActiveSessionsState::ActiveSessionsState(QObject *parent) : QObject(parent), m_profile(ProfileProvider::instance()) { }

void ActiveSessionsState::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // A failed load is asked for again, never left blank for the shell's life.
    if (shown && (!m_asked || !m_profile.sessionsError().isEmpty())) {
        // Set before shownChanged goes out, because asked has no signal of its own and is read
        // again on that one.
        m_asked = true;
        const auto self = guardThis(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->fetch();
        });
    }
    Q_EMIT shownChanged();
}

void ActiveSessionsState::fetch()
{
    fireAndForget(m_profile.fetchSessions(), QStringLiteral("sessions load"));
}

void ActiveSessionsState::retry()
{
    if (!m_profile.isSessionsLoading())
        fetch();
}

void ActiveSessionsState::revoke(qint64 sessionId)
{
    // The lambda captures nothing: its closure dies with this statement, while the parameters live
    // on in the coroutine frame.
    fireAndForget([](QPointer<ActiveSessionsState> self, qint64 id) -> QCoro::Task<> {
        const AccountAnswer<QString> answer = co_await self->m_profile.revokeSession(id);
        if (self)
            toast(answer);
    }(guardThis(this), sessionId), QStringLiteral("session revoke"));
}

void ActiveSessionsState::revokeAllOthers()
{
    fireAndForget([](QPointer<ActiveSessionsState> self) -> QCoro::Task<> {
        const AccountAnswer<QString> answer = co_await self->m_profile.revokeAllOtherSessions();
        if (self)
            toast(answer);
    }(guardThis(this)), QStringLiteral("sessions revoke all"));
}

} // namespace lv
