/*
 * Tests a signed list of service addresses: checking a document, adopting and storing it, fetching
 * newer ones from mirrors, and building the HTTP request for a mirror. Signer makes documents that
 * Rig's registry can accept, because Rig passes it the matching public key. The registry runs
 * against a recording store, a hand-moved clock and FakeMirrors, so a test decides when a mirror
 * answers and when a stagger timer runs out. After either event the event loop must turn before
 * results are checked; answer() and advance() do this themselves. The mirror fetcher is tested
 * apart, over a local TCP server.
 */
#include "domains/app_config.h"
#include "domains/domain_registry.h"
#include "domains/mirror_fetcher.h"
#include "support/clock.h"
#include "support/memory_store.h"
#include "support/ordered_json.h"
#include "support/single_flight.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <sodium.h>

#include <memory>

using namespace lv;

namespace {

const QString configKey = QStringLiteral("lv.domains.config");
const QString currentKey = QStringLiteral("lv.domains.current");

const QString A = QStringLiteral("https://a.example/api");
const QString B = QStringLiteral("https://b.example/api");
const QString C = QStringLiteral("https://c.example/api");
const QString D = QStringLiteral("https://d.example/api");

QList<QUrl> urls(const QStringList &texts)
{
    QList<QUrl> out;
    for (const QString &t : texts)
        out.append(QUrl(t));
    return out;
}

QStringList texts(const QList<QUrl> &list)
{
    QStringList out;
    for (const QUrl &u : list)
        out.append(u.toString());
    return out;
}

// An Ed25519 key pair from a fixed seed, signing documents the way the service does.
struct Signer
{
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];

    explicit Signer(const QByteArray &seedText)
    {
        // Pads with dots or cuts to the exact seed length libsodium reads. The 26 characters of
        // "lv test configuration seed" gain 6 dots to make 32 bytes.
        QByteArray seed = seedText.leftJustified(crypto_sign_SEEDBYTES, '.', true);
        // sodium_init returns 1 when the library is already set up, so a second Signer is fine and
        // only a negative result is fatal.
        if (sodium_init() < 0)
            qFatal("sodium_init failed");
        crypto_sign_seed_keypair(publicKey, secretKey, reinterpret_cast<const unsigned char *>(seed.constData()));
    }

    QString publicBase64() const
    {
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(publicKey), crypto_sign_PUBLICKEYBYTES).toBase64());
    }

    QByteArray signature(const QByteArray &message) const
    {
        QByteArray sig(crypto_sign_BYTES, '\0');
        // The length output can be null because a detached Ed25519 signature has the fixed size
        // crypto_sign_BYTES, already allocated in `sig`.
        crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(message.constData()),
                             static_cast<unsigned long long>(message.size()), secretKey);
        return sig;
    }

    // Signs the raw payload bytes, not their base64 form. `format` is a JSON value rather than an
    // int so that a test can pass the text "1" as well as a wrong number.
    QString document(const QByteArray &payload, OrderedJson format = 1) const
    {
        return envelope(format, payload, signature(payload));
    }

    // Takes the signature as given and does not check it against the payload, which lets tests
    // pair a payload with a signature made for something else.
    static QString envelope(OrderedJson format, const QByteArray &payload, const QByteArray &signature)
    {
        return QString::fromUtf8(OrderedJsonObject{{"format", format},
                                                   {"payload", QString::fromLatin1(payload.toBase64())},
                                                   {"signature", QString::fromLatin1(signature.toBase64())}}
                                     .toJson());
    }
};

const Signer &signer()
{
    // Built on first use and then shared, so documents from doc() and the public key handed to the
    // registry come from the same pair.
    static const Signer s("lv test configuration seed");
    return s;
}

// `version` is a JSON value so that a test can give it the wrong type.
QByteArray payload(OrderedJson version, const QStringList &bases, OrderedJson expiresAt = {})
{
    QList<OrderedJson> list;
    for (const QString &b : bases)
        list.append(b);
    // A null `expiresAt` leaves the key out altogether instead of writing a JSON null.
    OrderedJsonObject o{{"version", version}, {"api_bases", list}};
    if (!expiresAt.isNull())
        o.insert(QStringLiteral("expires_at"), expiresAt);
    return o.toJson();
}

QString doc(qint64 version, const QStringList &bases, OrderedJson expiresAt = {})
{
    return signer().document(payload(version, bases, expiresAt));
}

// QCoro resumes a coroutine that awaits a signal through a queued call, so
// answers and clock wakes take effect once the event loop has run.
void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// Moves the clock first and then runs the loop, so timers that have come due take effect before
// the caller's next check.
void advance(ManualClock &clock, qint64 ms)
{
    clock.advanceMs(ms);
    settle();
}

QString isoAt(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// Records the order of writes; the registry's contract is config first, then current.
class RecordingStore : public test::MemoryStore
{
public:
    QStringList writtenKeys;
    QCoro::Task<StoreStatus> write(QString key, QString value) override
    {
        // The key is noted when write() is called, before the base store runs, so the list shows
        // the order of the attempts.
        writtenKeys.append(key);
        return MemoryStore::write(std::move(key), std::move(value));
    }
};

// Mirrors whose answers arrive when the test says, or at once when preset.
class FakeMirrors
{
public:
    // Shared by the recorded call and the coroutine that waits on it, so an answer can still be
    // delivered after the registry that asked has been destroyed.
    struct Pending
    {
        bool answered = false;
        MirrorFetch result;
        std::unique_ptr<FlightSignal> signal = std::make_unique<FlightSignal>();
    };
    struct Call
    {
        QString url; // without the query
        qint64 atMs;
        std::shared_ptr<Pending> pending;
    };

    explicit FakeMirrors(Clock &clock) : m_clock(clock) { }

    // Answers by full URL, looked up when a fetch starts. An entry added later does not complete a
    // fetch that is already waiting.
    QHash<QString, MirrorFetch> immediate;
    QList<Call> calls;

    DomainRegistry::Fetcher fetcher()
    {
        // The lambda keeps a bare `this`, so FakeMirrors must outlive whatever holds the fetcher.
        // Rig ensures this by declaring `mirrors` before `registry`.
        return [this](QUrl url) {
            auto pending = std::make_shared<Pending>();
            const QString key = url.toString();
            if (immediate.contains(key)) {
                pending->answered = true;
                pending->result = immediate.value(key);
            }
            calls.append({key, m_clock.nowMs(), pending});
            return serve(pending);
        };
    }

    // Completes the first unanswered fetch of `url`.
    void answer(const QString &url, MirrorFetch result)
    {
        for (Call &call : calls) {
            if (call.url == url && !call.pending->answered) {
                // The result must be in place before the signal goes out, because the resumed
                // coroutine reads it. settle() then lets that queued resume run, so the caller can
                // check the outcome straight away.
                call.pending->answered = true;
                call.pending->result = std::move(result);
                Q_EMIT call.pending->signal->done();
                settle();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no pending fetch of ") + url));
    }

    QStringList calledUrls() const
    {
        QStringList out;
        for (const Call &c : calls)
            out.append(c.url);
        return out;
    }

private:
    // Static and given the shared pointer by value, so the coroutine frame owns all it needs while
    // suspended and does not touch FakeMirrors.
    static QCoro::Task<MirrorFetch> serve(std::shared_ptr<Pending> pending)
    {
        // Preset answers never emit `done`, so awaiting the signal for them would hang.
        if (!pending->answered)
            co_await qCoro(pending->signal.get(), &FlightSignal::done);
        co_return pending->result;
    }

    Clock &m_clock;
};

const QString M1 = QStringLiteral("https://m1.example/config.json");
const QString M2 = QStringLiteral("https://m2.example/config.json");
const QString M3 = QStringLiteral("https://m3.example/config.json");
const QString S1 = QStringLiteral("https://s1.example/config.json");

// The registry with its surroundings, declared in order of dependence. Members are destroyed in
// reverse, so the store, clock and mirrors that the registry refers to are still there when it
// goes.
struct Rig
{
    RecordingStore store;
    ManualClock clock;
    FakeMirrors mirrors{clock};
    std::unique_ptr<DomainRegistry> registry;

    // Arguments are the fallback bases, the first mirror list and the second mirror list. Nothing
    // is loaded here: a test can fill the store before it calls initialize().
    explicit Rig(QStringList fallbacks = {A, B}, QStringList sources = {M1, M2, M3}, QStringList second = {S1})
    {
        registry = std::make_unique<DomainRegistry>(store, urls(sources), urls(second), urls(fallbacks),
                                                    signer().publicBase64(), mirrors.fetcher(), clock);
    }

    // The clock is still alive in the destructor body, which is why it can be advanced here but
    // not after the members start to go. The reset also works when a test has already dropped the
    // registry.
    ~Rig()
    {
        // Let cancelled stagger timers sleep out, so no coroutine outlives the clock.
        registry.reset();
        advance(clock, 60'000);
    }
};

// A canned HTTP/1.1 answer to each connection, keeping what was asked.
class CannedHttpServer : public QObject
{
public:
    QByteArray response;
    QByteArray lastRequest;

    CannedHttpServer()
    {
        // Binds to a free port chosen by the system; base() reads it back, so it is valid once the
        // constructor has run.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // One buffer per connection, since a request may arrive in several pieces.
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    // The blank line ends the headers. Until it is seen nothing is answered, so
                    // `lastRequest` holds the complete header block.
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    lastRequest = *buffer;
                    socket->write(response);
                    // Closes only after the pending response bytes are sent; the socket then
                    // deletes itself through `disconnected`.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

// Each extra header must bring its own "\r\n", because the blank line that ends the header block
// is added right after them.
QByteArray cannedResponse(const QByteArray &statusLine, const QByteArray &body, const QByteArray &extraHeaders = {})
{
    return "HTTP/1.1 " + statusLine + "\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

} // namespace

// Lets the enum be a test data column. The macro has to stand outside the anonymous namespace, at
// global scope.
Q_DECLARE_METATYPE(MirrorFetch::Kind)

class TestCoreDomains : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls a `_data` slot first and then runs the slot of the same name once for each row
    // it added.
    void verify_rejects_data();
    void verify_rejects();
    void verify_readsDocument();
    void verify_expiry_data();
    void verify_expiry();

    void adopt_activeListAndStoredKeys();
    void adopt_keepsCurrentBase_data();
    void adopt_keepsCurrentBase();
    void adopt_refusesNotNewer_data();
    void adopt_refusesNotNewer();

    void initialize_restoresStored_data();
    void initialize_restoresStored();
    void refresh_ignoresExpiredMirrorDocument();

    void refresh_staggersMirrors();
    void refresh_firstListAllOlder_secondNotAsked();
    void refresh_secondListWhenFirstGaveNothing();
    void refresh_bestSoFarWhenAllAnswered();
    void refresh_sharedByConcurrentCallers();
    void refresh_withoutSources();
    void refresh_registryGoneWhileFetching();

    void markHealthy_data();
    void markHealthy();

    void mirrorFetcher_statuses_data();
    void mirrorFetcher_statuses();
    void mirrorFetcher_requestShape();
    void mirrorFetcher_unreachable();
    void mirrorRequestUrl_data();
    void mirrorRequestUrl();
};

void TestCoreDomains::verify_rejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");

    const Signer &s = signer();
    const QByteArray good = payload(3, {A});
    const QString key = s.publicBase64();

    // A payload of version 4 carries the signature made for version 3, so the signature check has
    // to refuse it.
    QTest::newRow("forged payload") << Signer::envelope(1, payload(4, {A}), s.signature(good)) << key;
    QTest::newRow("truncated") << s.document(good).chopped(8) << key;
    QTest::newRow("format 2") << s.document(good, 2) << key;
    QTest::newRow("format as text") << s.document(good, "1") << key;
    // The signature is genuine but covers the base64 text; verification expects it over the
    // decoded bytes.
    QTest::newRow("signature over base64 text") << Signer::envelope(1, good, s.signature(good.toBase64())) << key;
    QTest::newRow("wrong key") << Signer("another seed").document(good) << key;
    QTest::newRow("malformed public key") << s.document(good) << QStringLiteral("not base64!");
    // From here to the UTF-8 row the signature matches, so it is the content of the payload that
    // must cause the refusal.
    QTest::newRow("http only") << s.document(payload(3, {QStringLiteral("http://a.example/api")})) << key;
    // Has the right scheme and a path but no host, so checking the scheme alone would let it
    // through.
    QTest::newRow("https without host") << s.document(payload(3, {QStringLiteral("https:/api")})) << key;
    QTest::newRow("empty list") << s.document(payload(3, {})) << key;
    // One malformed URL sinks the whole document although A is usable. This is stricter than for
    // plain http or non-text elements, which are dropped while the rest is kept.
    QTest::newRow("invalid URL element")
        << s.document(payload(3, {A, QStringLiteral("https://exa mple.com/api")})) << key;
    QTest::newRow("api_bases not a list") << s.document(R"({"version":3,"api_bases":"https://a.example"})") << key;
    QTest::newRow("version missing") << s.document(R"({"api_bases":["https://a.example"]})") << key;
    QTest::newRow("version as text") << s.document(payload("3", {A})) << key;
    QTest::newRow("payload not an object") << s.document("[1]") << key;
    // The byte 0xff cannot occur in UTF-8. It sits in an unrelated field, so the payload must be
    // checked as a whole and not just in the fields that are read.
    QTest::newRow("payload not UTF-8") << s.document("{\"version\":3,\"api_bases\":[\"https://a.example\"],\"x\":\"\xff\"}")
                                       << key;
    QTest::newRow("not JSON") << QStringLiteral("hello") << key;
}

void TestCoreDomains::verify_rejects()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QVERIFY(!AppConfig::verify(text, key).has_value());
}

void TestCoreDomains::verify_readsDocument()
{
    // Non-text elements are skipped (not fatal); http bases are dropped; order kept.
    const QByteArray body = R"({"version":7.9,"api_bases":[")" + C.toUtf8()
        + R"(",5,null,{"u":"https://x.example"},"http://plain.example",")" + A.toUtf8()
        + R"("],"expires_at":"2030-05-01T10:00:00Z"})";
    const QString text = signer().document(body);

    const auto config = AppConfig::verify(text, signer().publicBase64());
    QVERIFY(config.has_value());
    // The fraction is cut off, not rounded: 7.9 reads as 7.
    QCOMPARE(config->version(), 7);
    QCOMPARE(texts(config->apiBases()), (QStringList{C, A}));
    // raw() gives back the full signed envelope, the same form that adopt() stores and
    // initialize() verifies again.
    QCOMPARE(config->raw(), text);
    QVERIFY(config->expiresAt().has_value());
    QCOMPARE(*config->expiresAt(), QDateTime(QDate(2030, 5, 1), QTime(10, 0), Qt::UTC));
}

void TestCoreDomains::verify_expiry_data()
{
    QTest::addColumn<QByteArray>("expiresJson");
    QTest::addColumn<QDateTime>("expected"); // invalid: no expiry

    const QDateTime tenUtc(QDate(2030, 5, 1), QTime(10, 0), Qt::UTC);
    QTest::newRow("absent") << QByteArray() << QDateTime();
    QTest::newRow("UTC") << QByteArray(R"("2030-05-01T10:00:00Z")") << tenUtc;
    // 13:30 at an offset of +03:30 is 10:00 UTC, so this must be the same instant as the row
    // above.
    QTest::newRow("offset") << QByteArray(R"("2030-05-01T13:30:00+03:30")") << tenUtc;
    QTest::newRow("fraction") << QByteArray(R"("2030-05-01T10:00:00.250Z")") << tenUtc.addMSecs(250);
    // An expiry that can't be read does not reject the document; it is treated as having none. A
    // number is handled the same way, even where it could pass for a Unix time.
    QTest::newRow("unparseable text") << QByteArray(R"("next tuesday")") << QDateTime();
    QTest::newRow("number") << QByteArray("1900000000") << QDateTime();
}

void TestCoreDomains::verify_expiry()
{
    QFETCH(QByteArray, expiresJson);
    QFETCH(QDateTime, expected);

    QByteArray body = R"({"version":1,"api_bases":[")" + A.toUtf8() + R"("])";
    if (!expiresJson.isEmpty())
        body += R"(,"expires_at":)" + expiresJson;
    body += '}';
    const auto config = AppConfig::verify(signer().document(body), signer().publicBase64());
    QVERIFY(config.has_value());

    if (!expected.isValid()) {
        QVERIFY(!config->expiresAt().has_value());
        // Without an expiry the document holds however late it is, here tried with the year 2999.
        QVERIFY(!config->isExpired(QDateTime(QDate(2999, 1, 1), QTime(0, 0), Qt::UTC)));
        return;
    }
    QVERIFY(config->expiresAt().has_value());
    QCOMPARE(config->expiresAt()->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
    // The expiry instant itself is still valid; the document is expired from one millisecond
    // later.
    QVERIFY(!config->isExpired(expected));
    QVERIFY(config->isExpired(expected.addMSecs(1)));
}

void TestCoreDomains::adopt_activeListAndStoredKeys()
{
    Rig rig({A, B});
    const QString text = doc(3, {B, C});

    QVERIFY(QCoro::waitFor(rig.registry->adopt(text)));
    // The document's bases come first in their own order, then the fallbacks not yet listed. B is
    // in both and appears once, so {B, C} with fallbacks {A, B} gives B, C, A.
    QCOMPARE(texts(rig.registry->activeList()), (QStringList{B, C, A}));
    QCOMPARE(rig.registry->version(), 3);
    QCOMPARE(rig.registry->currentIndex(), 0);
    QCOMPARE(rig.registry->current()->toString(), B);

    // The full list of writes, so this checks both the order and that adoption writes each key
    // once.
    QCOMPARE(rig.store.writtenKeys, (QStringList{configKey, currentKey}));
    QCOMPARE(rig.store.values.value(configKey), text);
    QCOMPARE(rig.store.values.value(currentKey), B);
}

void TestCoreDomains::adopt_keepsCurrentBase_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("index");

    QTest::newRow("current among the new bases stays") << C << C << 1;
    // A is still in the active list as a fallback, at index 2, but the document does not name it,
    // so the current base moves to D at index 0.
    QTest::newRow("current only a fallback moves to the first") << A << D << 0;
}

void TestCoreDomains::adopt_keepsCurrentBase()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, index);

    Rig rig({A, C});
    // C and A are both fallbacks of this rig, so a health report can make either one current
    // before a document is adopted.
    QCoro::waitFor(rig.registry->markHealthy(QUrl(before)));
    QCOMPARE(rig.registry->current()->toString(), before);

    QVERIFY(QCoro::waitFor(rig.registry->adopt(doc(1, {D, C}))));
    QCOMPARE(texts(rig.registry->activeList()), (QStringList{D, C, A}));
    QCOMPARE(rig.registry->current()->toString(), after);
    QCOMPARE(rig.registry->currentIndex(), index);
    QCOMPARE(rig.store.values.value(currentKey), after);
}

void TestCoreDomains::adopt_refusesNotNewer_data()
{
    QTest::addColumn<QString>("text");

    // Counts on a default ManualClock starting at the same time as the rig's, so that a minute
    // earlier is already past for the registry.
    const qint64 now = ManualClock().nowMs();
    QTest::newRow("same version") << doc(5, {C});
    QTest::newRow("older version") << doc(4, {C});
    QTest::newRow("newer but expired") << doc(6, {C}, isoAt(now - 60'000));
    // Only the format number changes. The signature covers the payload and still matches, so the
    // format is what gets this refused.
    QTest::newRow("newer but unsigned") << doc(6, {C}).replace(QStringLiteral("\"format\":1"), QStringLiteral("\"format\":2"));
}

void TestCoreDomains::adopt_refusesNotNewer()
{
    QFETCH(QString, text);

    Rig rig({A});
    const QString adopted = doc(5, {B});
    QVERIFY(QCoro::waitFor(rig.registry->adopt(adopted)));
    // Taken after the first adoption, whose own writes must not count against the refused one.
    const int writes = rig.store.writes;

    QVERIFY(!QCoro::waitFor(rig.registry->adopt(text)));
    QCOMPARE(rig.registry->version(), 5);
    QCOMPARE(texts(rig.registry->activeList()), (QStringList{B, A}));
    QCOMPARE(rig.store.writes, writes);
    QCOMPARE(rig.store.values.value(configKey), adopted);
}

void TestCoreDomains::initialize_restoresStored_data()
{
    QTest::addColumn<bool>("tampered");
    QTest::addColumn<QString>("storedCurrent"); // empty: none stored
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<int>("index");
    QTest::addColumn<qint64>("version");

    QTest::newRow("stored current in list") << false << C << QStringList{B, C, A} << 1 << qint64(4);
    // Restoring keeps a current base that is only a fallback, at index 2, whereas adopting a new
    // document would move it to the first base.
    QTest::newRow("stored current a fallback") << false << A << QStringList{B, C, A} << 2 << qint64(4);
    // The stored base is matched as text: C with a trailing slash equals no entry, so the index
    // falls back to 0.
    QTest::newRow("stored current not the exact text") << false << (C + QLatin1Char('/'))
                                                       << QStringList{B, C, A} << 0 << qint64(4);
    QTest::newRow("no stored current") << false << QString() << QStringList{B, C, A} << 0 << qint64(4);
    // With the stored document refused, the fallbacks alone make up the list and the version stays
    // 0. The stored A is found there at index 0.
    QTest::newRow("tampered config ignored") << true << A << QStringList{A} << 0 << qint64(0);
}

void TestCoreDomains::initialize_restoresStored()
{
    QFETCH(bool, tampered);
    QFETCH(QString, storedCurrent);
    QFETCH(QStringList, list);
    QFETCH(int, index);
    QFETCH(qint64, version);

    Rig rig({A});
    QString stored = doc(4, {B, C});
    // The payload says version 4 but the signature was made for version 9, so verification fails.
    if (tampered)
        stored = Signer::envelope(1, payload(4, {B, C}), signer().signature(payload(9, {B, C})));
    // Goes straight into the map rather than through write(), so the write count stays 0 and any
    // write by initialize() would show.
    rig.store.values.insert(configKey, stored);
    if (!storedCurrent.isEmpty())
        rig.store.values.insert(currentKey, storedCurrent);

    QCoro::waitFor(rig.registry->initialize());
    QCOMPARE(texts(rig.registry->activeList()), list);
    QCOMPARE(rig.registry->currentIndex(), index);
    QCOMPARE(rig.registry->version(), version);
    QCOMPARE(rig.store.writes, 0);
}

void TestCoreDomains::refresh_ignoresExpiredMirrorDocument()
{
    Rig rig({A}, {M1});
    // Version 4 is newer than the registry's 0, but the expiry lies a minute before the rig's
    // clock.
    const QString expired = doc(4, {B}, isoAt(rig.clock.nowMs() - 60'000));
    rig.mirrors.immediate.insert(M1, MirrorFetch::ofText(QStringLiteral("\n ") + expired + QStringLiteral(" \n")));
    rig.mirrors.immediate.insert(S1, MirrorFetch::none());

    QVERIFY(!QCoro::waitFor(rig.registry->refresh()));
    QCOMPARE(rig.registry->version(), 0);
    QCOMPARE(texts(rig.registry->activeList()), (QStringList{A}));
    QCOMPARE(rig.mirrors.calledUrls(), (QStringList{M1, S1})); // nothing usable: second list asked

    // The same document, once stored, is still applied at start-up.
    Rig restart({A}, {M1});
    // Expiry holds back a document coming from a mirror, not one already stored, so a client that
    // was offline for long keeps its last list.
    restart.store.values.insert(configKey, expired);
    QCoro::waitFor(restart.registry->initialize());
    QCOMPARE(restart.registry->version(), 4);
    QCOMPARE(texts(restart.registry->activeList()), (QStringList{B, A}));
    QCOMPARE(restart.store.writes, 0);
}

void TestCoreDomains::refresh_staggersMirrors()
{
    Rig rig({A});
    const qint64 t0 = rig.clock.nowMs();
    // The task runs at once up to its first suspension, so M1 has been asked before the event loop
    // turns.
    auto refresh = rig.registry->refresh();
    QVERIFY(rig.registry->refreshInFlight());
    QCOMPARE(rig.mirrors.calledUrls(), (QStringList{M1}));

    advance(rig.clock, 500);
    rig.mirrors.answer(M1, MirrorFetch::failure(QStringLiteral("refused")));
    QCOMPARE(rig.mirrors.calledUrls(), (QStringList{M1, M2})); // at once, not at 2 s

    // M2 was asked at 500 ms, so its 2 s stagger ends at 2500. This step stops at 2499, and the
    // next millisecond brings in M3.
    advance(rig.clock, 1999); // M1's timer would have fired by now; M2's has not
    QCOMPARE(rig.mirrors.calledUrls(), (QStringList{M1, M2}));
    advance(rig.clock, 1);
    QCOMPARE(rig.mirrors.calledUrls(), (QStringList{M1, M2, M3}));
    QCOMPARE(rig.mirrors.calls.at(1).atMs, t0 + 500);
    QCOMPARE(rig.mirrors.calls.at(2).atMs, t0 + 2500);

    // M3's newer document wins while M2 still hangs.
    rig.mirrors.answer(M3, MirrorFetch::ofText(doc(2, {C})));
    // Checked before waitFor, which would otherwise hide a refresh that was still waiting for M2.
    QVERIFY(refresh.isReady());
    QVERIFY(QCoro::waitFor(refresh));
    QVERIFY(!rig.registry->refreshInFlight());
    QCOMPARE(rig.registry->version(), 2);
    QCOMPARE(texts(rig.registry->activeList()), (QStringList{C, A}));
    QCOMPARE(rig.registry->lastRefreshStartMs(), std::optional<qint64>(t0));

    // M2's late answer changes nothing; no mirror beyond the list is asked.
    rig.mirrors.answer(M2, MirrorFetch::ofText(doc(3, {D})));
    advance(rig.clock, 10'000);
    QCOMPARE(rig.registry->version(), 2);
    QCOMPARE(rig.mirrors.calledUrls(), (QStringList{M1, M2, M3}));
}

void TestCoreDomains::refresh_firstListAllOlder_secondNotAsked()
{
    Rig rig({A});
    QVERIFY(QCoro::waitFor(rig.registry->adopt(doc(5, {B}))));

    // These are valid documents that are not newer than version 5. A list that gave such answers
    // has done its job, so S1 is not asked, unlike after failures or empty answers.
    rig.mirrors.immediate.insert(M1, MirrorFetch::ofText(doc(4, {C})));
    rig.mirrors.immediate.insert(M2, MirrorFetch::ofText(doc(5, {D}))); // same version
    rig.mirrors.immediate.insert(M3, MirrorFetch::ofText(doc(3, {D})));

    QVERIFY(!QCoro::waitFor(rig.registry->refresh()));
    QCOMPARE(rig.mirrors.calledUrls(), (QStringList{M1, M2, M3}));
    // Each unacceptable answer started the next mirror without waiting out the stagger.
    for (const auto &call : rig.mirrors.calls)
        QCOMPARE(call.atMs, rig.mirrors.calls.first().atMs);
    QCOMPARE(rig.registry->version(), 5);
    QCOMPARE(texts(rig.registry->activeList()), (QStringList{B, A}));
}

void TestCoreDomains::refresh_secondListWhenFirstGaveNothing()
{
    Rig rig({A}, {M1, M2});
    // A failure and an empty answer both count as nothing, so the run goes on to the second list.
    rig.mirrors.immediate.insert(M1, MirrorFetch::failure(QStringLiteral("HTTP 503")));
    rig.mirrors.immediate.insert(M2, MirrorFetch::none());
    rig.mirrors.immediate.insert(S1, MirrorFetch::ofText(doc(2, {C})));

    QVERIFY(QCoro::waitFor(rig.registry->refresh()));
    QCOMPARE(rig.mirrors.calledUrls(), (QStringList{M1, M2, S1}));
    QCOMPARE(rig.registry->version(), 2);
}

void TestCoreDomains::refresh_bestSoFarWhenAllAnswered()
{
    // Neither answer reaches the demanded 9, so the list answers with its best,
    // which is still newer than what we have and is adopted.
    Rig rig({A}, {M1, M2});
    auto refresh = rig.registry->refresh(9);
    // Version 4 is below 9, so the run continues and asks M2 at once. That is why M2 already has a
    // pending fetch for the next line to answer.
    rig.mirrors.answer(M1, MirrorFetch::ofText(doc(4, {C})));
    rig.mirrors.answer(M2, MirrorFetch::ofText(doc(3, {D})));

    QVERIFY(QCoro::waitFor(refresh));
    // The higher of the two answers, 4 over 3, is adopted, and S1 is not asked because the first
    // list gave usable documents.
    QCOMPARE(rig.registry->version(), 4);
    QCOMPARE(texts(rig.registry->activeList()), (QStringList{C, A}));
    QCOMPARE(rig.mirrors.calledUrls(), (QStringList{M1, M2}));
}

void TestCoreDomains::refresh_sharedByConcurrentCallers()
{
    Rig rig({A});
    auto first = rig.registry->refresh();
    auto second = rig.registry->refresh(100); // joins the run; its 100 is not applied
    QCOMPARE(rig.mirrors.calledUrls(), (QStringList{M1}));

    // Version 2 ends the run for both callers. Had the demand for 100 applied, it would have
    // fallen short and M2 would have been asked.
    rig.mirrors.answer(M1, MirrorFetch::ofText(doc(2, {C})));
    QVERIFY(QCoro::waitFor(first));
    QVERIFY(QCoro::waitFor(second));
    QCOMPARE(rig.mirrors.calledUrls(), (QStringList{M1}));
    QCOMPARE(rig.registry->version(), 2);
    QVERIFY(!rig.registry->refreshInFlight());
}

void TestCoreDomains::refresh_withoutSources()
{
    Rig rig({A}, {}, {});
    QVERIFY(!QCoro::waitFor(rig.registry->refresh()));
    // With nothing to ask, the call returns false and does not count as a started refresh.
    QVERIFY(!rig.registry->lastRefreshStartMs().has_value());
    QVERIFY(rig.mirrors.calls.isEmpty());
}

void TestCoreDomains::refresh_registryGoneWhileFetching()
{
    Rig rig({A});
    auto refresh = rig.registry->refresh();
    // Destroys the registry while its fetch of M1 is suspended. The refresh task must still
    // finish, with false and without touching the store.
    rig.registry.reset();

    rig.mirrors.answer(M1, MirrorFetch::ofText(doc(2, {C})));
    QVERIFY(!QCoro::waitFor(refresh));
    QCOMPARE(rig.store.writes, 0);
    advance(rig.clock, 10'000); // pending stagger timers wake to nothing
}

void TestCoreDomains::markHealthy_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("writes");

    QTest::newRow("another base of the list") << C << C << 1;
    // Reporting the base already in use must not write it again.
    QTest::newRow("the current base") << B << B << 0;
    QTest::newRow("a base not in the list") << A << B << 0;
}

void TestCoreDomains::markHealthy()
{
    QFETCH(QString, base);
    QFETCH(QString, current);
    QFETCH(int, writes);

    // A was in the list before it was replaced; a late health report for it must not count.
    Rig rig(QStringList{});
    QVERIFY(QCoro::waitFor(rig.registry->adopt(doc(1, {A, B}))));
    QVERIFY(QCoro::waitFor(rig.registry->adopt(doc(2, {B, C}))));
    QCOMPARE(texts(rig.registry->activeList()), (QStringList{B, C}));
    // The two adoptions have written already, so the report is measured as a difference from here.
    const int before = rig.store.writes;

    QCoro::waitFor(rig.registry->markHealthy(QUrl(base)));
    QCOMPARE(rig.registry->current()->toString(), current);
    QCOMPARE(rig.store.writes - before, writes);
    QCOMPARE(rig.store.values.value(currentKey), current);
}

void TestCoreDomains::mirrorFetcher_statuses_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<MirrorFetch::Kind>("kind");
    QTest::addColumn<QString>("text");

    QTest::newRow("200") << cannedResponse("200 OK", "{\"format\":1}") << MirrorFetch::Kind::Text
                         << QStringLiteral("{\"format\":1}");
    // An answer without content is None, not Error, so it is told apart from a mirror that failed.
    QTest::newRow("204") << cannedResponse("204 No Content", {}) << MirrorFetch::Kind::None << QString();
    // The redirect is not followed and gives None, the same result as a 204.
    QTest::newRow("302 not followed")
        << cannedResponse("302 Found", {}, "Location: http://127.0.0.1:1/elsewhere\r\n") << MirrorFetch::Kind::None
        << QString();
    // The body of an error answer must not be passed on as text.
    QTest::newRow("404") << cannedResponse("404 Not Found", "gone") << MirrorFetch::Kind::Error << QString();
    QTest::newRow("503") << cannedResponse("503 Service Unavailable", "busy") << MirrorFetch::Kind::Error
                         << QString();
}

void TestCoreDomains::mirrorFetcher_statuses()
{
    QFETCH(QByteArray, response);
    QFETCH(MirrorFetch::Kind, kind);
    QFETCH(QString, text);

    CannedHttpServer server;
    server.response = response;
    ManualClock clock;
    auto fetch = makeMirrorFetcher(clock);

    const MirrorFetch result = QCoro::waitFor(fetch(QUrl(server.base() + QStringLiteral("/config.json"))));
    QCOMPARE(result.kind, kind);
    QCOMPARE(result.text, text);
}

void TestCoreDomains::mirrorFetcher_requestShape()
{
    CannedHttpServer server;
    server.response = cannedResponse("200 OK", "x");
    // The clock's time becomes the `v` value of the request, so a fixed start makes the request
    // line predictable.
    ManualClock clock(1'712'345'678'901);
    auto fetch = makeMirrorFetcher(clock);

    QCoro::waitFor(fetch(QUrl(server.base() + QStringLiteral("/c.json?a=1&v=old&b=x%20y"))));
    const QList<QByteArray> lines = server.lastRequest.split('\n');
    // "v=old" is replaced where it stands, the other items keep their order, and %20 stays
    // encoded. Splitting at '\n' leaves a '\r' on each line, which trimmed() removes.
    QCOMPARE(lines.first().trimmed(), QByteArray("GET /c.json?a=1&v=1712345678901&b=x%20y HTTP/1.1"));
    bool noCache = false;
    // Header names are case-insensitive, so the line is lowered before it is compared.
    for (const QByteArray &line : lines)
        noCache = noCache || line.trimmed().toLower() == "cache-control: no-cache";
    QVERIFY2(noCache, server.lastRequest.constData());
}

void TestCoreDomains::mirrorFetcher_unreachable()
{
    quint16 port = 0;
    {
        // Listens briefly to obtain a port, then closes at the end of the block, so that a
        // connection to it is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        port = closed.serverPort();
    }
    ManualClock clock;
    auto fetch = makeMirrorFetcher(clock);
    const MirrorFetch result =
        QCoro::waitFor(fetch(QUrl(QStringLiteral("http://127.0.0.1:%1/config.json").arg(port))));
    QCOMPARE(result.kind, MirrorFetch::Kind::Error);
}

void TestCoreDomains::mirrorRequestUrl_data()
{
    QTest::addColumn<QString>("mirror");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no query") << QStringLiteral("https://m.example/c.json")
                              << QStringLiteral("https://m.example/c.json?v=42");
    // %2F must stay encoded while the query is rebuilt; decoding and rewriting the items could
    // turn it into a plain slash.
    QTest::newRow("other items kept") << QStringLiteral("https://m.example/c.json?a=1&b=%2F")
                                      << QStringLiteral("https://m.example/c.json?a=1&b=%2F&v=42");
    // The first `v` takes the new value 42 in its place and the second is removed, leaving one `v`
    // in the request.
    QTest::newRow("v replaced in place, repeats dropped")
        << QStringLiteral("https://m.example/c.json?v=1&a=1&v=2") << QStringLiteral("https://m.example/c.json?v=42&a=1");
}

void TestCoreDomains::mirrorRequestUrl()
{
    QFETCH(QString, mirror);
    QFETCH(QString, expected);
    // Compares the fully encoded form, where a change in percent-encoding shows up.
    QCOMPARE(lv::mirrorRequestUrl(QUrl(mirror), 42).toString(QUrl::FullyEncoded), expected);
}

// Creates a QCoreApplication without a GUI, which settle(), the sockets and waitFor need for their
// event loop.
QTEST_GUILESS_MAIN(TestCoreDomains)
#include "tst_core_domains.moc"
