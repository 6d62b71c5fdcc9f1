#include "domains/domain_registry.h"
#include "support/this_guard.h"

#include "storage/key_value_store.h"
#include "support/clock.h"
#include "support/fire_and_forget.h"

#include <QCoroSignal>
#include <QDebug>
#include <QPointer>

namespace lv {

namespace {

const QString configKey = QStringLiteral("lv.domains.config");
const QString currentKey = QStringLiteral("lv.domains.current");
constexpr qint64 staggerMs = 2000;

void logStoreFailure(const StoreStatus &status, const QString &key)
{
    if (!status.ok)
        qDebug().noquote() << QStringLiteral("Error storing ") + key + QStringLiteral(": ") + status.error;
}

} // namespace

class RaceSignal : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void answered();
};

// One pass over a list of mirrors. Fetches outlive the pass (later answers are
// ignored) and may outlive the registry, so they share this state, not `this`.
struct DomainRegistry::Race
{
    QList<QUrl> mirrors;
    qint64 atLeast = 0;
    QPointer<DomainRegistry> registry;
    Fetcher fetcher;
    QString publicKey;
    Clock *clock = nullptr;

    qsizetype started = 0;
    qsizetype answers = 0;
    std::optional<AppConfig> best;
    bool done = false;
    std::optional<AppConfig> answer;
    // Bumped to cancel the pending stagger timer: a sleeper that wakes to a
    // different generation does nothing.
    quint64 timerGeneration = 0;
    std::unique_ptr<RaceSignal> signal = std::make_unique<RaceSignal>();
};

DomainRegistry::DomainRegistry(KeyValueStore &preferences, QList<QUrl> sources, QList<QUrl> secondSources,
                               QList<QUrl> fallbacks, QString publicKey, Fetcher fetcher, Clock &clock,
                               QObject *parent)
    : QObject(parent),
      m_preferences(preferences),
      m_sources(std::move(sources)),
      m_secondSources(std::move(secondSources)),
      m_fallbacks(std::move(fallbacks)),
      m_publicKey(std::move(publicKey)),
      m_fetcher(std::move(fetcher)),
      m_clock(clock),
      m_activeList(m_fallbacks)
{
}

DomainRegistry::~DomainRegistry() = default;

std::optional<QUrl> DomainRegistry::current() const
{
    if (m_currentIndex < 0 || m_currentIndex >= m_activeList.size())
        return std::nullopt;
    return m_activeList.at(m_currentIndex);
}

void DomainRegistry::_apply(const AppConfig &config)
{
    QList<QUrl> list = config.apiBases();
    for (const QUrl &fallback : m_fallbacks)
        if (!config.apiBases().contains(fallback))
            list.append(fallback);
    m_activeList = list;
    m_version = config.version();
    m_currentIndex = 0;
}

QCoro::Task<> DomainRegistry::_use(AppConfig config)
{
    const std::optional<QUrl> remembered = current();
    _apply(config);
    if (remembered) {
        // Only the configuration's own bases count; an appended fallback does not.
        const qsizetype own = config.apiBases().indexOf(*remembered);
        if (own >= 0)
            m_currentIndex = int(own);
    }
    const QString currentText = current() ? current()->toString() : QString();

    const auto self = guardThis(this);
    KeyValueStore &preferences = m_preferences;
    logStoreFailure(co_await preferences.write(configKey, config.raw()), configKey);
    if (!self)
        co_return;
    logStoreFailure(co_await preferences.write(currentKey, currentText), currentKey);
}

QCoro::Task<> DomainRegistry::initialize()
{
    const auto self = guardThis(this);
    KeyValueStore &preferences = m_preferences;

    const StoreRead stored = co_await preferences.read(configKey);
    if (!self)
        co_return;
    if (stored.ok && stored.value) {
        // A stored document is used even after it expired: it is still the
        // newest list we know of.
        if (const auto config = AppConfig::verify(*stored.value, m_publicKey))
            _apply(*config);
    }

    const StoreRead currentText = co_await preferences.read(currentKey);
    if (!self)
        co_return;
    if (currentText.ok && currentText.value) {
        for (int i = 0; i < m_activeList.size(); ++i) {
            if (m_activeList.at(i).toString() == *currentText.value) {
                m_currentIndex = i;
                break;
            }
        }
    }
}

QCoro::Task<> DomainRegistry::markHealthy(QUrl base)
{
    const qsizetype index = m_activeList.indexOf(base);
    if (index < 0 || index == m_currentIndex)
        co_return;
    m_currentIndex = int(index);
    logStoreFailure(co_await m_preferences.write(currentKey, m_activeList.at(index).toString()), currentKey);
}

QCoro::Task<bool> DomainRegistry::adopt(QString text)
{
    const auto config = AppConfig::verify(text, m_publicKey);
    if (!config || config->isExpired(m_clock.now()) || config->version() <= m_version)
        co_return false;
    co_await _use(*config);
    co_return true;
}

QCoro::Task<bool> DomainRegistry::refresh(qint64 atLeast)
{
    // Only the flight's own state is touched after the await, never `this`.
    auto work = [this, atLeast] { return _refresh(atLeast); };
    co_return co_await m_refreshFlight.run(std::move(work));
}

QCoro::Task<bool> DomainRegistry::_refresh(qint64 atLeast)
{
    if (m_sources.isEmpty() && m_secondSources.isEmpty())
        co_return false;
    m_lastRefreshStartMs = m_clock.nowMs();

    const auto self = guardThis(this);
    std::optional<AppConfig> config = co_await _fromSources(m_sources, atLeast);
    if (!self)
        co_return false;
    if (!config) {
        config = co_await _fromSources(m_secondSources, atLeast);
        if (!self)
            co_return false;
    }
    if (!config || config->version() <= m_version)
        co_return false;
    co_await _use(*config);
    co_return true;
}

QCoro::Task<std::optional<AppConfig>> DomainRegistry::_fromSources(QList<QUrl> list, qint64 atLeast)
{
    if (list.isEmpty())
        co_return std::nullopt;

    auto race = std::make_shared<Race>();
    race->mirrors = std::move(list);
    race->atLeast = atLeast;
    race->registry = this;
    race->fetcher = m_fetcher;
    race->publicKey = m_publicKey;
    race->clock = &m_clock;

    _startNext(race);
    if (!race->done)
        co_await qCoro(race->signal.get(), &RaceSignal::answered);
    co_return race->answer;
}

void DomainRegistry::_startNext(std::shared_ptr<Race> race)
{
    const quint64 generation = ++race->timerGeneration;
    if (race->done || race->started >= race->mirrors.size())
        return;
    const QUrl url = race->mirrors.at(race->started++);
    // The timer goes first: a fetch that answers at once starts the next
    // mirror itself and must cancel this timer, not a later one.
    fireAndForget(_stagger(race, race->clock, generation), QStringLiteral("Mirror stagger"));
    fireAndForget(_askMirror(race, url), QStringLiteral("Mirror fetch"));
}

QCoro::Task<> DomainRegistry::_stagger(std::weak_ptr<Race> weakRace, Clock *clock, quint64 generation)
{
    // A cancelled timer still sleeps out its time; it must not keep the pass alive.
    co_await clock->sleep(staggerMs);
    const std::shared_ptr<Race> race = weakRace.lock();
    if (race && race->timerGeneration == generation)
        _startNext(race);
}

QCoro::Task<> DomainRegistry::_askMirror(std::shared_ptr<Race> race, QUrl url)
{
    const std::optional<AppConfig> config =
        co_await _fetchVerified(race->fetcher, race->publicKey, race->clock, url);
    ++race->answers;
    if (race->done)
        co_return;
    if (config && (!race->best || config->version() > race->best->version()))
        race->best = config;

    if (!race->registry) {
        _finish(race, race->best); // nobody left to use it; just end the pass
        co_return;
    }
    const bool acceptable =
        config && config->version() > race->registry->m_version && config->version() >= race->atLeast;
    if (acceptable) {
        _finish(race, config);
    } else if (race->started < race->mirrors.size()) {
        _startNext(race); // no need to wait out the stagger after a useless answer
    } else if (race->answers >= race->started) {
        _finish(race, race->best);
    }
}

void DomainRegistry::_finish(const std::shared_ptr<Race> &race, std::optional<AppConfig> answer)
{
    ++race->timerGeneration;
    race->done = true;
    race->answer = std::move(answer);
    Q_EMIT race->signal->answered();
}

QCoro::Task<std::optional<AppConfig>> DomainRegistry::_fetchVerified(Fetcher fetcher, QString publicKey,
                                                                     Clock *clock, QUrl url)
{
    MirrorFetch fetched;
    try {
        fetched = co_await fetcher(url);
    } catch (...) {
        // A fetcher should answer with an error value; one that throws counts the same.
        co_return std::nullopt;
    }
    if (fetched.kind != MirrorFetch::Kind::Text)
        co_return std::nullopt;
    auto config = AppConfig::verify(fetched.text.trimmed(), publicKey);
    if (!config || config->isExpired(clock->now()))
        co_return std::nullopt;
    co_return config;
}

} // namespace lv

#include "domain_registry.moc"
