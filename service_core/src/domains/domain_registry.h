#pragma once

#include "domains/app_config.h"
#include "support/single_flight.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace lv {

class Clock;
class KeyValueStore;

// What one configuration mirror gave: its body, nothing usable, or a failure.
struct MirrorFetch
{
    enum class Kind { Text, None, Error };

    Kind kind = Kind::None;
    QString text;  // the body, for Text
    QString error; // for Error

    static MirrorFetch ofText(QString body) { return {Kind::Text, std::move(body), {}}; }
    static MirrorFetch none() { return {}; }
    static MirrorFetch failure(QString message) { return {Kind::Error, {}, std::move(message)}; }
};

// The API bases: the adopted remote configuration's bases ahead of the built-in
// fallbacks, the one that answered last, and refreshes from the mirrors.
class DomainRegistry : public QObject
{
    Q_OBJECT

public:
    using Fetcher = std::function<QCoro::Task<MirrorFetch>(QUrl)>;

    DomainRegistry(KeyValueStore &preferences, QList<QUrl> sources, QList<QUrl> secondSources,
                   QList<QUrl> fallbacks, QString publicKey, Fetcher fetcher, Clock &clock,
                   QObject *parent = nullptr);
    ~DomainRegistry() override;

    // The active base at the current index; none when no base is known at all.
    std::optional<QUrl> current() const;
    const QList<QUrl> &activeList() const { return m_activeList; }
    int currentIndex() const { return m_currentIndex; }
    qint64 version() const { return m_version; } // 0 until a configuration is adopted
    bool refreshInFlight() const { return m_refreshFlight.running(); }
    std::optional<qint64> lastRefreshStartMs() const { return m_lastRefreshStartMs; }

    // Start-up restore of the stored configuration and current base.
    [[nodiscard]] QCoro::Task<> initialize();
    // A base answered with an envelope.
    [[nodiscard]] QCoro::Task<> markHealthy(QUrl base);
    // Single-flight: a call during a run shares that run, and its own atLeast is not applied.
    // True when a newer configuration was adopted.
    [[nodiscard]] QCoro::Task<bool> refresh(qint64 atLeast = 0);
    // A signed document pushed by the service; true when it was newer and adopted.
    [[nodiscard]] QCoro::Task<bool> adopt(QString text);

private:
    struct Race;

    void _apply(const AppConfig &config);
    [[nodiscard]] QCoro::Task<> _use(AppConfig config);
    [[nodiscard]] QCoro::Task<bool> _refresh(qint64 atLeast);
    [[nodiscard]] QCoro::Task<std::optional<AppConfig>> _fromSources(QList<QUrl> list, qint64 atLeast);
    static void _startNext(std::shared_ptr<Race> race);
    [[nodiscard]] static QCoro::Task<> _stagger(std::weak_ptr<Race> race, Clock *clock, quint64 generation);
    [[nodiscard]] static QCoro::Task<> _askMirror(std::shared_ptr<Race> race, QUrl url);
    static void _finish(const std::shared_ptr<Race> &race, std::optional<AppConfig> answer);
    [[nodiscard]] static QCoro::Task<std::optional<AppConfig>> _fetchVerified(Fetcher fetcher, QString publicKey,
                                                                 Clock *clock, QUrl url);

    KeyValueStore &m_preferences;
    const QList<QUrl> m_sources;
    const QList<QUrl> m_secondSources;
    const QList<QUrl> m_fallbacks;
    const QString m_publicKey;
    const Fetcher m_fetcher;
    Clock &m_clock;

    QList<QUrl> m_activeList;
    int m_currentIndex = 0;
    qint64 m_version = 0;
    SingleFlight<bool> m_refreshFlight;
    std::optional<qint64> m_lastRefreshStartMs;
};

} // namespace lv
