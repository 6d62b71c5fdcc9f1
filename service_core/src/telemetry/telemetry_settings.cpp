/*
 * Reads all three settings into a local value, so a read that throws never hands the caller partly
 * filled settings.
 */
#include "telemetry/telemetry_settings.h"

#include "models/strict_reader.h"

namespace lv {

TelemetrySettings TelemetrySettings::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "TelemetrySettings");
    TelemetrySettings s;
    s.enabled = r.boolean("enabled");
    s.perfSampleRate = r.integer("perf_sample_rate");
    s.batchIntervalSeconds = r.integer("batch_interval_seconds");
    return s;
}

} // namespace lv
