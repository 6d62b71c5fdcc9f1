#pragma once

#include "models/server_config.h"
#include "support/ordered_json.h"
#include "telemetry/telemetry_error.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace lv {

class ApiClient;
class Clock;
class KeyValueStore;
struct ApiCall;
struct DeviceIdentity;

// A few diagnostic events (errors, session starts, the cold-start time) kept in
// a persisted queue and uploaded in batches to "/telemetry" once the server's
// settings have been applied. Never raises to its callers: its own problems
// (store failures, upload failures) end in the debug log at most.
class Telemetry
{
public:
    static inline const QString installIdKey = QStringLiteral("lv.telemetry.install_id");
    static inline const QString queueKey = QStringLiteral("lv.telemetry.queue.v1");
    static inline const QString optOutKey = QStringLiteral("lv.telemetry.opt_out");

    static constexpr int kQueueCap = 500;
    static constexpr int kBatchSize = 100;
    static constexpr int kErrorsPerRun = 30;
    static constexpr int kRecentRequestIds = 5;
    static constexpr qint64 kSaveDelayMs = 2000;
    static constexpr qint64 kMinIntervalSeconds = 60;
    static constexpr qint64 kMaxIntervalSeconds = 3600;
    static constexpr qint64 kDefaultIntervalSeconds = 300;
    static constexpr qint64 kNewSessionAfterMs = 30 * 60 * 1000;

    // Reads the install id (making one when needed), the stored queue and the
    // opt-out, and installs the call-report hook on the client. All four must
    // outlive the telemetry; the hook is removed again when it goes.
    [[nodiscard]] static QCoro::Task<std::unique_ptr<Telemetry>> start(ApiClient &api, const DeviceIdentity &device,
                                                         KeyValueStore &preferences, Clock &clock);
    ~Telemetry();
    Telemetry(const Telemetry &) = delete;
    Telemetry &operator=(const Telemetry &) = delete;

    // The server's settings; none gives the defaults. May be called again: each
    // call replaces the settings and restarts the upload timer.
    void configure(std::optional<TelemetrySettings> settings);

    void error(const TelemetryError &error, std::optional<QString> stack = std::nullopt, bool fatal = false);
    // The cold-start time; recorded only when this install is in the perf sample.
    void startup(std::chrono::microseconds duration);
    void session();
    // Frame timings are accepted and not recorded.
    void frames(const QList<std::chrono::microseconds> &timings);
    void onBackground();
    void onForeground();
    // Uploads the queue in batches; one flush at a time (a second call while one
    // runs does nothing).
    [[nodiscard]] QCoro::Task<> flush();

    // Values of secret settings (the signing key, hidden mirror addresses): never
    // recorded in an error's text or stack. Values under 8 characters are ignored.
    void setSecrets(const QStringList &values);

    static QString scrub(const QString &text);
    static bool inPerfSample(const QString &installId, qint64 rate);

    // State, for the app and for tests.
    const QString &installId() const { return m_installId; }
    QList<OrderedJsonObject> queue() const;
    bool optedOut() const { return m_optedOut; }
    bool enabled() const { return m_enabled; }
    bool configured() const { return m_configured; }
    qint64 perfSampleRate() const { return m_perfSampleRate; }
    qint64 uploadIntervalSeconds() const { return m_uploadIntervalSeconds; }
    bool flushing() const { return m_flushing; }
    const QStringList &recentRequestIds() const { return m_recentRequestIds; }

private:
    struct Queued
    {
        quint64 id; // identifies the event while it is queued, so a batch removes exactly itself
        OrderedJsonObject event;
    };

    Telemetry(ApiClient &api, const DeviceIdentity &device, KeyValueStore &preferences, Clock &clock);

    bool recording() const { return m_enabled && !m_optedOut; }
    OrderedJsonObject newEvent(const QString &type) const;
    void add(OrderedJsonObject event, bool persistNow = false);
    void append(OrderedJsonObject event);
    void trim();
    void apply();
    [[nodiscard]] QCoro::Task<> save();
    [[nodiscard]] QCoro::Task<> uploadQueue();
    void saveLater();
    void scheduleSave();
    void startUploadTimer();
    QString redactSecrets(QString text) const;
    void onApiCall(const ApiCall &call);
    [[nodiscard]] static QCoro::Task<> saveTimer(std::shared_ptr<bool> alive, Telemetry *self, quint64 generation);
    [[nodiscard]] static QCoro::Task<> uploadTimer(std::shared_ptr<bool> alive, Telemetry *self, quint64 generation);

    ApiClient &m_api;
    const DeviceIdentity &m_device;
    KeyValueStore &m_preferences;
    Clock &m_clock;

    QString m_installId;
    QList<Queued> m_queue;
    quint64 m_nextId = 0;
    bool m_optedOut = false;
    bool m_enabled = true;
    bool m_configured = false;
    qint64 m_perfSampleRate = 100;
    qint64 m_uploadIntervalSeconds = kDefaultIntervalSeconds;
    quint64 m_uploadGeneration = 0; // bumping it cancels the running upload timer
    quint64 m_saveGeneration = 0;   // bumping it cancels the pending save timer
    bool m_flushing = false;
    std::optional<qint64> m_hiddenAtMs;
    QStringList m_recentRequestIds;
    QSet<QString> m_fingerprints;
    int m_errorsThisRun = 0;
    bool m_sessionRecorded = false;
    QStringList m_secrets;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace lv
