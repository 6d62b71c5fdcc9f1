#pragma once

#include "api/api_failure.h"
#include "api/api_meta.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace lv {

// The one JSON shape every answer of the service comes in.
struct Envelope
{
    bool success = false;
    QJsonObject object;

    // None unless the body is strict UTF-8 JSON whose value is an object with a
    // boolean "success"; malformed input is never an error.
    static std::optional<Envelope> decode(const QByteArray &body);

    QJsonValue data() const { return object.value(QLatin1String("data")); }
    QJsonValue meta() const { return object.value(QLatin1String("meta")); }

    // The failure of an error envelope; none when "error" is not an object.
    std::optional<ServerFailure> failure(int status, const ApiMeta &meta) const;
};

} // namespace lv
