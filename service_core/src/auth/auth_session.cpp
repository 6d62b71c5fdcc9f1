#include "auth/auth_session.h"
#include "support/this_guard.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace lv {

namespace {

// Answer of a coroutine whose session was destroyed while it waited.
StoreStatus gone()
{
    return StoreStatus::failure(QStringLiteral("auth session destroyed"));
}

std::optional<TokenPair> parseStored(const QString &text)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return TokenPair::fromJson(document.object());
}

QString storedText(const TokenPair &tokens)
{
    return QString::fromUtf8(tokens.toJson().toJson());
}

} // namespace

AuthSession::AuthSession(KeyValueStore &tokenStore, const Clock &clock, QObject *parent)
    : QObject(parent), m_store(tokenStore), m_clock(clock)
{
}

void AuthSession::publish(SessionState::Kind kind, std::optional<QString> message)
{
    m_state = SessionState{kind, m_state.generation + 1, std::move(message)};
    Q_EMIT changed(m_state);
}

QCoro::Task<StoreStatus> AuthSession::clear()
{
    const auto self = guardThis(this);
    m_tokens.reset();
    // Both deletes are tried: a credential left behind is worse than a second error.
    const StoreStatus tokensRemoved = co_await m_store.remove(tokensKey);
    if (!self)
        co_return gone();
    const StoreStatus userRemoved = co_await m_store.remove(userIdKey);
    if (!self)
        co_return gone();
    co_return tokensRemoved.ok ? userRemoved : tokensRemoved;
}

QCoro::Task<StoreStatus> AuthSession::restore()
{
    const auto self = guardThis(this);
    const StoreRead storedTokens = co_await m_store.read(tokensKey);
    if (!self)
        co_return gone();
    if (!storedTokens.ok)
        co_return StoreStatus::failure(storedTokens.error);
    const StoreRead storedUser = co_await m_store.read(userIdKey);
    if (!self)
        co_return gone();
    if (!storedUser.ok)
        co_return StoreStatus::failure(storedUser.error);

    if (!storedTokens.value || !storedUser.value)
        co_return StoreStatus::success();
    bool isNumber = false;
    storedUser.value->toLongLong(&isNumber, 10);
    if (!isNumber)
        co_return StoreStatus::success();

    std::optional<TokenPair> tokens = parseStored(*storedTokens.value);
    if (!tokens)
        co_return co_await clear();
    // Only the refresh token matters here: an expired access token is refreshed
    // by the first authenticated request.
    if (m_clock.nowMs() >= tokens->refreshExpiresAt.toMSecsSinceEpoch())
        co_return co_await clear();

    m_tokens = std::move(tokens);
    publish(SessionState::Kind::SignedIn);
    co_return StoreStatus::success();
}

QCoro::Task<StoreStatus> AuthSession::start(TokenPair tokens, qint64 userId)
{
    const auto self = guardThis(this);
    m_tokens = tokens;
    // Both writes go out in this order before either is awaited.
    QCoro::Task<StoreStatus> tokensWrite = m_store.write(tokensKey, storedText(tokens));
    QCoro::Task<StoreStatus> userWrite = m_store.write(userIdKey, QString::number(userId));
    const StoreStatus tokensWritten = co_await std::move(tokensWrite);
    const StoreStatus userWritten = co_await std::move(userWrite);
    if (!self)
        co_return gone();
    // On failure the pair stays in memory while signed out; end() still clears it.
    if (!tokensWritten.ok)
        co_return tokensWritten;
    if (!userWritten.ok)
        co_return userWritten;
    // Published only now, so a listener that reads the store sees the new pair.
    publish(SessionState::Kind::SignedIn);
    co_return StoreStatus::success();
}

QCoro::Task<StoreStatus> AuthSession::end(std::optional<QString> message)
{
    if (!m_state.isSignedIn() && !m_tokens)
        co_return StoreStatus::success();
    const auto self = guardThis(this);
    const StoreStatus cleared = co_await clear();
    if (!self)
        co_return gone();
    // Signed out in memory whatever the store did, so nothing keeps using the tokens.
    publish(SessionState::Kind::SignedOut, std::move(message));
    co_return cleared;
}

QCoro::Task<StoreStatus> AuthSession::updateTokens(TokenPair tokens)
{
    if (!m_state.isSignedIn())
        co_return StoreStatus::success();
    m_tokens = tokens;
    co_return co_await m_store.write(tokensKey, storedText(tokens));
}

QCoro::Task<std::optional<TokenPair>> AuthSession::reloadTokens()
{
    const auto self = guardThis(this);
    const StoreRead stored = co_await m_store.read(tokensKey);
    if (!self || !stored.ok || !stored.value)
        co_return std::nullopt;
    std::optional<TokenPair> tokens = parseStored(*stored.value);
    if (tokens)
        m_tokens = tokens;
    co_return tokens;
}

} // namespace lv
