#pragma once

#include "auth/session_state.h"
#include "auth/token_pair.h"
#include "storage/key_value_store.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace lv {

// The single source of truth about the signed-in state: holds the token pair,
// persists it with the user id, restores it at start-up and publishes every
// state change on changed(). Store errors come back as the returned status.
class AuthSession : public QObject
{
    Q_OBJECT
public:
    static inline const QString tokensKey = QStringLiteral("lv.auth.tokens");
    static inline const QString userIdKey = QStringLiteral("lv.auth.user_id");

    // The clock decides token expiry; the service's clock (device time plus the
    // server offset) belongs here, not the device's.
    AuthSession(KeyValueStore &tokenStore, const Clock &clock, QObject *parent = nullptr);

    const SessionState &state() const { return m_state; }
    const std::optional<TokenPair> &tokens() const { return m_tokens; }

    // Start-up restore; publishes SignedIn only for a stored pair whose refresh
    // token is still valid and that has a stored user id.
    [[nodiscard]] QCoro::Task<StoreStatus> restore();
    // The user has signed in; published once both keys are written.
    [[nodiscard]] QCoro::Task<StoreStatus> start(TokenPair tokens, qint64 userId);
    // Sign-out (or the service ended the session). Publishes SignedOut even when
    // deleting the stored tokens fails; that failure is still returned.
    [[nodiscard]] QCoro::Task<StoreStatus> end(std::optional<QString> message = std::nullopt);
    // A refresh produced a new pair; ignored while signed out. Publishes nothing.
    [[nodiscard]] QCoro::Task<StoreStatus> updateTokens(TokenPair tokens);
    // Re-reads the stored pair; an unreadable or missing one leaves memory as is.
    [[nodiscard]] QCoro::Task<std::optional<TokenPair>> reloadTokens();

Q_SIGNALS:
    void changed(const lv::SessionState &state);

private:
    void publish(SessionState::Kind kind, std::optional<QString> message = std::nullopt);
    [[nodiscard]] QCoro::Task<StoreStatus> clear();

    KeyValueStore &m_store;
    const Clock &m_clock;
    SessionState m_state;
    std::optional<TokenPair> m_tokens;
};

} // namespace lv
