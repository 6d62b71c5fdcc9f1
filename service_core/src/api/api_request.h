#pragma once

#include "support/ordered_json.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace lv {

// One call to the service. Query values are texts, numbers, booleans, lists of
// those, or null (dropped).
struct ApiRequest
{
    QString method;
    QString path;
    QVariantMap query;
    std::optional<OrderedJsonObject> body;
    bool auth = false;
    std::optional<QString> idempotencyKey;
    bool retry = false;

    static ApiRequest get(QString path, QVariantMap query = {}, bool auth = false)
    {
        ApiRequest r;
        r.method = QStringLiteral("GET");
        r.path = std::move(path);
        r.query = std::move(query);
        r.auth = auth;
        return r;
    }

    static ApiRequest withBody(QString method, QString path, OrderedJsonObject body, bool auth = false)
    {
        ApiRequest r;
        r.method = std::move(method);
        r.path = std::move(path);
        r.body = std::move(body);
        r.auth = auth;
        return r;
    }
};

} // namespace lv
