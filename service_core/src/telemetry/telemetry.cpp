/*
 * Collects error, start-up and session events in a capped queue, keeps a copy in the key-value
 * store and uploads them in batches. start reads the stored state before an instance exists, then
 * hooks the new instance into the API client; configure applies the settings and starts the upload
 * loop. A recorded event goes through append and trim, then a save, and leaves the queue when
 * flush has delivered it. Timers carry a generation number, so a newer one retires the older, and
 * coroutines hold the shared alive flag to notice that the object was destroyed while they were
 * suspended.
 */
#include "telemetry/telemetry.h"

#include "api/api_client.h"
#include "device/device_identity.h"
#include "http/request_signer.h"
#include "storage/key_value_store.h"
#include "support/clock.h"
#include "support/cut_text.h"
#include "support/fire_and_forget.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <utility>

namespace lv {

namespace {

// These limits count UTF-16 units, as cutText does, not bytes.
constexpr int kTypeLength = 191;
constexpr int kMessageLength = 1000;
constexpr int kStackLength = 8000;

// The first three stack lines with addresses and numbers blurred, so the same
// fault at another address or line counts once.
QString firstLines(const QString &stack)
{
    // The hexadecimal form comes first in the pattern: "0x1f" becomes "#", whereas digits alone
    // would turn it into "#x#f".
    static const QRegularExpression numbers(QStringLiteral("0x[0-9a-f]+|\\d+"));
    QStringList lines = stack.split(QLatin1Char('\n')).mid(0, 3);
    return lines.join(QLatin1Char('|')).replace(numbers, QStringLiteral("#"));
}

// A stored event comes back through QJsonObject, which sorts its keys; the
// members are put back in the order events are written in.
OrderedJsonObject inEventOrder(const QJsonObject &object)
{
    static const QStringList order{
        QStringLiteral("type"),    QStringLiteral("at"),          QStringLiteral("fatal"),
        QStringLiteral("error_type"), QStringLiteral("message"),  QStringLiteral("stack"),
        QStringLiteral("screen"),  QStringLiteral("breadcrumbs"), QStringLiteral("request_ids"),
        QStringLiteral("cold"),    QStringLiteral("ms")};
    OrderedJsonObject out;
    for (const QString &key : order)
        if (object.contains(key))
            out.insert(key, OrderedJson::fromQJson(object.value(key)));
    // Members outside the known list are kept and follow in sorted order.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!order.contains(it.key()))
            out.insert(it.key(), OrderedJson::fromQJson(it.value()));
    return out;
}

// A JSON array whose every element is an object; anything else is no queue.
QList<OrderedJsonObject> parseQueue(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QList<OrderedJsonObject> events;
    for (const QJsonValue &element : document.array()) {
        if (!element.isObject())
            return {};
        events.append(inEventOrder(element.toObject()));
    }
    return events;
}

void debugLine(const QString &line)
{
    qDebug().noquote() << line;
}

// Takes the store rather than the telemetry, so the delete can finish after the telemetry is gone;
// the store itself must live on.
[[nodiscard]] QCoro::Task<> removeQueue(KeyValueStore *store)
{
    const StoreStatus status = co_await store->remove(Telemetry::queueKey);
    if (!status.ok)
        debugLine(QStringLiteral("Telemetry queue delete failed: ") + status.error);
}

} // namespace

// ---- start and life

Telemetry::Telemetry(ApiClient &api, const DeviceIdentity &device, KeyValueStore &preferences, Clock &clock)
    : m_api(api), m_device(device), m_preferences(preferences), m_clock(clock)
{
}

// Suspended coroutines share the flag and read it when they resume. The hook is cleared because it
// captured a raw pointer to this object, so the API client must still exist here.
Telemetry::~Telemetry()
{
    *m_alive = false;
    m_api.onCall = nullptr;
}

namespace {

using MakeTelemetry = std::function<std::unique_ptr<Telemetry>(QString, QList<OrderedJsonObject>, bool)>;

[[nodiscard]] QCoro::Task<std::unique_ptr<Telemetry>> readStoredState(KeyValueStore *preferences, MakeTelemetry make)
{
    // 1. The install id. A failed read gets an id for this run only, so a passing
    // store problem does not replace the stored one.
    QString installId;
    const StoreRead storedId = co_await preferences->read(Telemetry::installIdKey);
    if (!storedId.ok) {
        debugLine(QStringLiteral("Telemetry install id unreadable: ") + storedId.error);
        installId = secureRandomHex(16);
    } else if (!storedId.value || storedId.value->size() < 8) {
        // A missing id, or one shorter than 8 characters, is replaced and stored for later runs.
        // If the write fails, this run still uses the new id.
        installId = secureRandomHex(16);
        const StoreStatus written = co_await preferences->write(Telemetry::installIdKey, installId);
        if (!written.ok)
            debugLine(QStringLiteral("Telemetry install id not stored: ") + written.error);
    } else {
        installId = *storedId.value;
    }

    // 2. The stored queue; anything unreadable is an empty one.
    QList<OrderedJsonObject> queue;
    const StoreRead storedQueue = co_await preferences->read(Telemetry::queueKey);
    if (!storedQueue.ok)
        debugLine(QStringLiteral("Telemetry queue unreadable: ") + storedQueue.error);
    else if (storedQueue.value)
        queue = parseQueue(*storedQueue.value);

    // 3. The opt-out. When it cannot be read the user's choice is unknown: stay
    // quiet for this run.
    const StoreRead optOut = co_await preferences->read(Telemetry::optOutKey);
    if (!optOut.ok)
        debugLine(QStringLiteral("Telemetry opt-out unreadable: ") + optOut.error);
    // An absent value differs from "1", so a user who never chose counts as not opted out.
    const bool optedOut = !optOut.ok || optOut.value == QStringLiteral("1");

    co_return make(std::move(installId), std::move(queue), optedOut);
}

} // namespace

QCoro::Task<std::unique_ptr<Telemetry>> Telemetry::start(ApiClient &api, const DeviceIdentity &device,
                                                         KeyValueStore &preferences, Clock &clock)
{
    // 4. Built once everything is read; the hook goes in with it.
    auto make = [&api, &device, &preferences, &clock](QString installId, QList<OrderedJsonObject> queue,
                                                      bool optedOut) {
        std::unique_ptr<Telemetry> t(new Telemetry(api, device, preferences, clock));
        t->m_installId = std::move(installId);
        t->m_optedOut = optedOut;
        if (!optedOut) {
            // Stored events get fresh ids through append, and the trim after the loop applies the
            // cap to a saved list that is too long. When opted out, the list is dropped here.
            for (OrderedJsonObject &event : queue)
                t->append(std::move(event));
            t->trim();
        }
        // The object stays at the same heap address when its unique_ptr is moved to the caller, so
        // the hook may keep this pointer until the destructor clears it.
        Telemetry *self = t.get();
        api.onCall = [self](const ApiCall &call) { self->onApiCall(call); };
        return t;
    };
    // start is not a coroutine itself: the lambda moves into the frame of readStoredState, and the
    // services it refers to must outlive that task.
    return readStoredState(&preferences, std::move(make));
}

// ---- settings

void Telemetry::configure(std::optional<TelemetrySettings> settings)
{
    m_configured = true;
    // Without settings, telemetry is enabled, the sample rate is 100 and the default interval
    // applies.
    m_enabled = settings ? settings->enabled : true;
    m_perfSampleRate = settings ? settings->perfSampleRate : 100;
    const qint64 interval = settings ? settings->batchIntervalSeconds : kDefaultIntervalSeconds;
    m_uploadIntervalSeconds = std::clamp(interval, kMinIntervalSeconds, kMaxIntervalSeconds);
    apply();
}

void Telemetry::apply()
{
    // Makes an upload loop from an earlier call stop at its next wake-up; otherwise each configure
    // would leave one more loop running.
    ++m_uploadGeneration;
    if (recording()) {
        startUploadTimer();
        // Configuring again must not count as another session.
        if (!m_sessionRecorded)
            session();
        fireAndForget(flush(), QStringLiteral("Telemetry upload"));
        return;
    }
    // With recording off, both the events in memory and the stored copy are discarded.
    m_queue.clear();
    fireAndForget(removeQueue(&m_preferences), QStringLiteral("Telemetry queue delete"));
}

void Telemetry::setSecrets(const QStringList &values)
{
    m_secrets.clear();
    // Values under 8 characters are skipped, since replacing such short text everywhere would also
    // blank harmless words.
    for (const QString &value : values)
        if (value.size() >= 8)
            m_secrets.append(value);
    // The longest first, so a secret that contains another goes as a whole.
    std::sort(m_secrets.begin(), m_secrets.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

// ---- recording

OrderedJsonObject Telemetry::newEvent(const QString &type) const
{
    const QString at = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs(), Qt::UTC).toString(Qt::ISODateWithMs);
    return OrderedJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("at"), at}};
}

void Telemetry::append(OrderedJsonObject event)
{
    // Ids only grow and are not reused, which lets uploadQueue recognise the events it sent even
    // after the queue has shifted.
    m_queue.append(Queued{m_nextId++, std::move(event)});
}

void Telemetry::trim()
{
    // Drops from the front, so the oldest events go first: three over the cap removes the first
    // three.
    if (m_queue.size() > kQueueCap)
        m_queue.remove(0, m_queue.size() - kQueueCap);
}

void Telemetry::add(OrderedJsonObject event, bool persistNow)
{
    if (!recording())
        return;
    append(std::move(event));
    trim();
    // Errors ask for an immediate save because the process may be about to die; other events wait
    // so that several share one write.
    if (persistNow)
        saveLater();
    else
        scheduleSave();
}

QString Telemetry::redactSecrets(QString text) const
{
    for (const QString &secret : m_secrets)
        text.replace(secret, QStringLiteral("<redacted>"));
    return text;
}

void Telemetry::error(const TelemetryError &error, std::optional<QString> stack, bool fatal)
{
    if (!recording() || error.isNetworkLevel() || m_errorsThisRun >= kErrorsPerRun)
        return;
    // Known secrets are replaced first, while they are intact: scrub could rewrite part of one,
    // and the exact match would then miss the rest.
    const QString message = scrub(redactSecrets(error.message));
    if (stack)
        stack = scrub(redactSecrets(*stack));

    // Built from the cleaned text. Only the stack has its numbers blurred, so messages that differ
    // in one number count as different errors.
    const QString fingerprint = error.type + QLatin1Char('|') + firstLines(stack.value_or(QString()))
        + QLatin1Char('|') + message;
    if (m_fingerprints.contains(fingerprint))
        return;
    m_fingerprints.insert(fingerprint);
    // Repeats have already returned above, so the per-run limit counts distinct errors.
    ++m_errorsThisRun;

    QList<OrderedJson> requestIds;
    for (const QString &id : m_recentRequestIds)
        requestIds.append(id);
    OrderedJsonObject event = newEvent(QStringLiteral("error"));
    event.insert(QStringLiteral("fatal"), fatal);
    event.insert(QStringLiteral("error_type"), cutText(error.type, kTypeLength));
    // Cut only after cleaning; cutting earlier could split a secret and leave a piece that no
    // replacement recognises.
    event.insert(QStringLiteral("message"), cutText(message, kMessageLength));
    event.insert(QStringLiteral("stack"), stack ? OrderedJson(cutText(*stack, kStackLength)) : OrderedJson());
    event.insert(QStringLiteral("screen"), OrderedJson());
    event.insert(QStringLiteral("breadcrumbs"), QList<OrderedJson>{});
    event.insert(QStringLiteral("request_ids"), requestIds);
    add(std::move(event), true);
}

void Telemetry::startup(std::chrono::microseconds duration)
{
    if (!recording() || !inPerfSample(m_installId, m_perfSampleRate))
        return;
    OrderedJsonObject event = newEvent(QStringLiteral("startup"));
    event.insert(QStringLiteral("cold"), true);
    // Rounds down to whole milliseconds: 1999 µs is recorded as 1.
    event.insert(QStringLiteral("ms"), qint64(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()));
    add(std::move(event));
}

void Telemetry::session()
{
    if (!recording())
        return;
    // Set only while recording, so a session skipped now can still be recorded by a later apply.
    m_sessionRecorded = true;
    add(newEvent(QStringLiteral("session")));
}

void Telemetry::frames(const QList<std::chrono::microseconds> &timings)
{
    Q_UNUSED(timings)
}

void Telemetry::onBackground()
{
    m_hiddenAtMs = m_clock.nowMs();
    fireAndForget(flush(), QStringLiteral("Telemetry upload"));
}

void Telemetry::onForeground()
{
    // Reading the mark also clears it, so a second call without a new onBackground starts no
    // session.
    const std::optional<qint64> hiddenAt = std::exchange(m_hiddenAtMs, std::nullopt);
    if (hiddenAt && m_clock.nowMs() - *hiddenAt >= kNewSessionAfterMs)
        session();
}

void Telemetry::onApiCall(const ApiCall &call)
{
    // Telemetry's own uploads are ignored; otherwise an invalid answer to one would create a new
    // event to upload, and their ids would push out the useful ones.
    if (call.path == QLatin1String("/telemetry"))
        return;
    // Stored before the failure check, so an error recorded below lists the id of the very call
    // that caused it.
    m_recentRequestIds.append(call.requestId);
    if (m_recentRequestIds.size() > kRecentRequestIds)
        m_recentRequestIds.removeFirst();
    const InvalidResponseFailure *invalid = call.failure ? call.failure->invalidResponse() : nullptr;
    if (!invalid)
        return;
    const QString text = QStringLiteral("Invalid API response %1 (%2): %3")
                             .arg(call.path, QString::number(invalid->status), invalid->reason);
    error(TelemetryError{QStringLiteral("InvalidResponseFailure"), text});
}

QList<OrderedJsonObject> Telemetry::queue() const
{
    QList<OrderedJsonObject> events;
    events.reserve(m_queue.size());
    for (const Queued &queued : m_queue)
        events.append(queued.event);
    return events;
}

// ---- saving

QCoro::Task<> Telemetry::save()
{
    // Retires a waiting saveTimer, since this write already covers what it would have saved.
    ++m_saveGeneration;
    if (!recording())
        co_return;
    QByteArray text = "[";
    for (qsizetype i = 0; i < m_queue.size(); ++i) {
        if (i > 0)
            text += ',';
        m_queue.at(i).event.writeTo(text);
    }
    text += ']';
    // The text is complete and the store is held in a local, so nothing after the await touches
    // this object, which may be gone by then.
    KeyValueStore *store = &m_preferences;
    const StoreStatus status = co_await store->write(queueKey, QString::fromUtf8(text));
    if (!status.ok)
        debugLine(QStringLiteral("Telemetry queue not saved: ") + status.error);
}

void Telemetry::saveLater()
{
    fireAndForget(save(), QStringLiteral("Telemetry save"));
}

void Telemetry::scheduleSave()
{
    // Each call replaces the previous timer: three events in a row may take generations 5, 6 and
    // 7, and only the timer holding 7 still matches when it wakes.
    const quint64 generation = ++m_saveGeneration;
    fireAndForget(saveTimer(m_alive, this, generation), QStringLiteral("Telemetry save timer"));
}

QCoro::Task<> Telemetry::saveTimer(std::shared_ptr<bool> alive, Telemetry *self, quint64 generation)
{
    Clock &clock = self->m_clock;
    co_await clock.sleep(kSaveDelayMs);
    // The flag must be tested first; reading the generation through self is valid only while the
    // object lives. The same order holds in uploadTimer.
    if (!*alive || self->m_saveGeneration != generation)
        co_return;
    co_await self->save();
}

// ---- uploading

void Telemetry::startUploadTimer()
{
    fireAndForget(uploadTimer(m_alive, this, m_uploadGeneration), QStringLiteral("Telemetry upload timer"));
}

QCoro::Task<> Telemetry::uploadTimer(std::shared_ptr<bool> alive, Telemetry *self, quint64 generation)
{
    for (;;) {
        Clock &clock = self->m_clock;
        // The interval is in seconds and the clock takes milliseconds, so 60 sleeps for 60000.
        co_await clock.sleep(self->m_uploadIntervalSeconds * 1000);
        if (!*alive || self->m_uploadGeneration != generation)
            co_return;
        // Not awaited, so a slow upload does not hold up the loop; m_flushing turns away a flush
        // that would overlap.
        fireAndForget(self->flush(), QStringLiteral("Telemetry upload"));
    }
}

QCoro::Task<> Telemetry::flush()
{
    // A call during a running flush can return at once, because the running one rereads the queue
    // before each batch and picks up newer events.
    if (!recording() || m_flushing)
        co_return;
    // Before configure nothing is uploaded, only saved. An empty queue is saved too, which
    // overwrites older stored events with an empty list.
    if (!m_configured || m_queue.isEmpty()) {
        co_await save();
        co_return;
    }
    m_flushing = true;
    // A copy in the coroutine frame, since m_alive itself disappears with the object.
    const auto alive = m_alive;
    try {
        co_await uploadQueue();
    } catch (const std::exception &e) {
        // Telemetry never raises to its callers; the events stay queued.
        if (*alive)
            debugLine(QStringLiteral("Telemetry upload failed: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        if (*alive)
            debugLine(QStringLiteral("Telemetry upload failed: unknown error"));
    }
    if (!*alive)
        co_return;
    // Reached after success and failure alike; if it stayed set, no later flush would upload
    // anything.
    m_flushing = false;
    // Stores what is left. Until this write the store may still hold events already uploaded, and
    // a process that ends before it would send them again on a later run.
    co_await save();
}

// The batches of one flush; returns when the queue is empty, a batch failed or
// the telemetry is gone.
QCoro::Task<> Telemetry::uploadQueue()
{
    const auto alive = m_alive;
    // Tested afresh after every await, so a queue that was cleared meanwhile ends the loop.
    while (!m_queue.isEmpty()) {
        // Remembered by identity: events trimmed or added meanwhile must not
        // shift which ones this batch removes.
        QSet<quint64> sent;
        QList<OrderedJson> events;
        // Takes at most kBatchSize events from the front, oldest first; they stay queued until the
        // answer is known.
        for (qsizetype i = 0; i < std::min<qsizetype>(m_queue.size(), kBatchSize); ++i) {
            sent.insert(m_queue.at(i).id);
            events.append(m_queue.at(i).event);
        }
        const OrderedJsonObject body{{QStringLiteral("install_id"), m_installId},
                                     {QStringLiteral("device"), m_device.toReportJson()},
                                     {QStringLiteral("events"), events}};
        ApiRequest request = ApiRequest::withBody(QStringLiteral("POST"), QStringLiteral("/telemetry"), body, true);
        ApiClient::Reader<bool> ignoreData = [](const QJsonValue &) { return true; };
        ApiClient &api = m_api;
        const ApiResult<bool> result = co_await api.send<bool>(std::move(request), std::move(ignoreData));
        if (!*alive)
            co_return;
        const ApiFailure *failure = result.failure();
        // A 400 is the service refusing these events for good: drop them too.
        const bool settled = !failure || (failure->server() && failure->server()->status == 400);
        if (!settled) {
            debugLine(QStringLiteral("Telemetry upload failed: ") + failure->toString());
            // The events remain in the queue, so the next flush tries them again.
            break;
        }
        m_queue.removeIf([&sent](const Queued &queued) { return sent.contains(queued.id); });
    }
}

// ---- pure helpers

QString Telemetry::scrub(const QString &text)
{
    using RE = QRegularExpression;
    // \w, \d and \b are ASCII here (no Unicode properties), as the rules want.
    static const RE jwt(QStringLiteral(R"re(eyJ[\w-]{8,}\.[\w-]{8,}\.[\w-]*)re"));
    // The scheme word is captured and put back, so "Basic abc=" becomes "Basic <redacted>".
    static const RE credential(QStringLiteral(R"re(\b(Bearer|Basic)\s+[\w\-.~+/=]+)re"), RE::CaseInsensitiveOption);
    // The name is kept and the value ends at the next &, space, quote or #: "?otp=123&x=1" becomes
    // "?otp=<redacted>&x=1".
    static const RE secretParameter(
        QStringLiteral(R"re(([?&;](?:token|access_token|refresh_token|sig|signature|key|api_key|hash|md5|expires|otp|code|password|secret)=)[^&\s"#]+)re"),
        RE::CaseInsensitiveOption);
    // The same secrets as JSON members (an answer or body quoted in an error).
    static const RE secretMember(
        QStringLiteral(R"re(("(?:access_token|refresh_token|token|qr_token|short_code|reset_ticket|registration_ticket|password|secret|otp|api_key)"\s*:\s*")(?:[^"\\]|\\.)*")re"),
        RE::CaseInsensitiveOption);
    // Easy-login tickets and approval codes travel as path segments.
    static const RE ticketSegment(
        QStringLiteral(R"re((/easy-login/(?:requests/)?)(?!requests(?:[/?#&\s"]|$))(?!<jwt>)[^/?#&\s"]+)re"));
    static const RE email(QStringLiteral(R"re([\w.+-]+@[\w-]+(?:\.[\w-]+)+)re"));
    // An optional prefix, then a 9 and nine more digits, in Latin or Persian digits. The
    // lookarounds refuse a match inside a longer run of digits, so a 13-digit millisecond
    // timestamp is left alone.
    static const RE phone(QStringLiteral(u"(?<![\\d۰-۹])(?:\\+98|0098|0|\\+?۹۸|۰)?[9۹][\\d۰-۹]{9}(?![\\d۰-۹])"));

    QString out = text;
    // Runs first so that tokens keep their own marker: "Bearer" followed by "<jwt>" no longer fits
    // the credential pattern, as < is not among its characters.
    out.replace(jwt, QStringLiteral("<jwt>"));
    out.replace(credential, QStringLiteral("\\1 <redacted>"));
    out.replace(secretParameter, QStringLiteral("\\1<redacted>"));
    out.replace(secretMember, QStringLiteral("\\1<redacted>\""));
    // Only the ticket is replaced: "/easy-login/requests/ab12/approve" becomes
    // "/easy-login/requests/<redacted>/approve", while a bare "/easy-login/requests" stays.
    out.replace(ticketSegment, QStringLiteral("\\1<redacted>"));
    out.replace(email, QStringLiteral("<email>"));
    out.replace(phone, QStringLiteral("<phone>"));
    return out;
}

// Decides from a hash of the install id, not at random, so one installation gets the same answer
// in every run at the same rate.
bool Telemetry::inPerfSample(const QString &installId, qint64 rate)
{
    if (rate >= 100)
        return true;
    if (rate < 1)
        return false;
    const QByteArray digest =
        QCryptographicHash::hash(QStringLiteral("lv-install|").toUtf8() + installId.toUtf8(), QCryptographicHash::Sha256)
            .toHex();
    // Four hex digits give 0 to 65535, reduced to 0 to 99. For example 04d2 is 1234, which leaves
    // 34: inside the sample at rate 35, outside at 34.
    return digest.left(4).toInt(nullptr, 16) % 100 < rate;
}

} // namespace lv
