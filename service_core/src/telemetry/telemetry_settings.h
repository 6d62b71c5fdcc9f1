#pragma once

#include <QJsonObject>
#include <QtGlobal>

namespace lv {

// The "telemetry" object of the server configuration. Strict: a missing or
// mistyped key fails the read (ParseError); numbers lose their fraction.
struct TelemetrySettings
{
    bool enabled = true;
    qint64 perfSampleRate = 100;
    qint64 batchIntervalSeconds = 300;

    static TelemetrySettings fromJson(const QJsonObject &object);

    bool operator==(const TelemetrySettings &other) const = default;
};

} // namespace lv
