#pragma once

#include "support/ordered_json.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace lv {

// The access/refresh token pair of a signed-in user, as the service hands it out
// and as it is persisted.
struct TokenPair
{
    QString accessToken;
    QString refreshToken;
    QDateTime expiresAt;        // the access token stops being accepted
    QDateTime refreshExpiresAt; // the refresh token stops being accepted

    // Strict: a missing key, a value of another type or an unparseable time fails
    // the whole read; *error (when given) then names the model and key.
    static std::optional<TokenPair> fromJson(const QJsonValue &value, QString *error = nullptr);
    // Keeps the key order of the stored and sent form.
    OrderedJsonObject toJson() const;

    // True from 60 s before the access token expires.
    bool needsRefresh(const QDateTime &now) const;

    bool operator==(const TokenPair &other) const = default;
};

} // namespace lv
