/*
 * Keeps the grants behind the service's access and refresh tokens in one list, searched from the
 * front. issue() appends a grant, userOf() looks one up by access token, and rotate() swaps one
 * for a new grant with the same user and lifetimes. The caller passes the current time to each
 * call, so expiry follows the caller's clock.
 */
#include "token_store.h"

#include <sodium.h>

namespace lv::testservice {

namespace {

QString randomTokenValue()
{
    // The buffer starts uninitialized and is filled whole; 32 bytes become 43 URL-safe ASCII
    // characters once the padding is dropped.
    QByteArray bytes(32, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString isoTextWithMs(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

QJsonObject TokenPair::toJson() const
{
    return {{QStringLiteral("access_token"), accessToken},
            {QStringLiteral("refresh_token"), refreshToken},
            {QStringLiteral("expires_at"), expiresAt},
            {QStringLiteral("refresh_expires_at"), refreshExpiresAt}};
}

TokenPair TokenStore::pairOf(const Grant &grant)
{
    return {grant.access, grant.refresh, isoTextWithMs(grant.accessUntil), isoTextWithMs(grant.refreshUntil)};
}

TokenPair TokenStore::issue(qint64 userId, qint64 accessTtlSeconds, qint64 refreshTtlSeconds,
                            const QDateTime &now)
{
    Grant grant;
    grant.userId = userId;
    grant.accessTtl = accessTtlSeconds;
    grant.refreshTtl = refreshTtlSeconds;
    grant.access = randomTokenValue();
    grant.refresh = randomTokenValue();
    grant.accessUntil = now.addSecs(accessTtlSeconds);
    grant.refreshUntil = now.addSecs(refreshTtlSeconds);
    m_grants.append(grant);
    return pairOf(grant);
}

std::optional<qint64> TokenStore::userOf(const QString &accessToken, const QDateTime &now) const
{
    for (const Grant &grant : m_grants) {
        // The expiry instant itself already counts as expired.
        if (grant.access == accessToken)
            return now < grant.accessUntil ? std::optional(grant.userId) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<TokenPair> TokenStore::rotate(const QString &refreshToken, const QDateTime &now)
{
    for (qsizetype i = 0; i < m_grants.size(); ++i) {
        // A copy, because removeAt() destroys the element that issue() still needs values from.
        const Grant old = m_grants.at(i);
        if (old.refresh != refreshToken)
            continue;
        // Removed before the expiry check, so an expired refresh token is also gone after one try.
        m_grants.removeAt(i);
        if (now >= old.refreshUntil)
            return std::nullopt;
        return issue(old.userId, old.accessTtl, old.refreshTtl, now);
    }
    return std::nullopt;
}

void TokenStore::expireAccessTokens(const QDateTime &now)
{
    // Taking the minimum keeps a token that ran out earlier from getting a later expiry.
    for (Grant &grant : m_grants)
        grant.accessUntil = std::min(grant.accessUntil, now);
}

} // namespace lv::testservice
