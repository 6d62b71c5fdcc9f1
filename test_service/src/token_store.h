#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace lv::testservice {

// A token pair as the service hands it out.
struct TokenPair
{
    QString accessToken;
    QString refreshToken;
    QString expiresAt;        // ISO-8601 UTC
    QString refreshExpiresAt; // ISO-8601 UTC

    QJsonObject toJson() const;
};

// The service's grants: opaque random tokens with their user and expiry times.
// Refreshing rotates: the old pair stops working the moment the new one exists.
class TokenStore
{
public:
    TokenPair issue(qint64 userId, qint64 accessTtlSeconds, qint64 refreshTtlSeconds,
                    const QDateTime &now);
    // The user of a live access token.
    std::optional<qint64> userOf(const QString &accessToken, const QDateTime &now) const;
    // A new pair with the same lifetimes for a live refresh token.
    std::optional<TokenPair> rotate(const QString &refreshToken, const QDateTime &now);
    // Every access token handed out so far stops working; refresh tokens stay.
    void expireAccessTokens(const QDateTime &now);

private:
    struct Grant
    {
        qint64 userId = 0;
        qint64 accessTtl = 0;
        qint64 refreshTtl = 0;
        QString access;
        QString refresh;
        QDateTime accessUntil;
        QDateTime refreshUntil;
    };

    static TokenPair pairOf(const Grant &grant);

    QList<Grant> m_grants;
};

} // namespace lv::testservice
