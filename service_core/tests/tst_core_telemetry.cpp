/*
 * Exercises Telemetry end to end: events go in through its public calls, sit in a bounded queue
 * mirrored to preferences, and leave as batches that a test service receives. A TelemetryFixture
 * holds one client, one preference store and one hand-driven clock per test, so no state passes
 * from one case to the next. Stored values have to be placed before start(), which loads them, and
 * uploads begin once configure() has been called. Recording changes the queue at once, while
 * saving and uploading finish through the event loop, so tests check the queue directly and wait
 * for the rest. The scrubbing and sampling tables call static functions and need no service.
 */
#include "core_services.h"
#include "device/device_info.h"
#include "telemetry/telemetry.h"
#include "support/service_rig.h"

#include "telemetry_endpoints.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace lv;
using namespace lv::test;
using testservice::BaseMode;
using testservice::Reply;
using testservice::TelemetryInbox;

// QFETCH and addColumn pass row values through QVariant, so each custom type used as a test column
// has to be declared as a metatype at global scope.
Q_DECLARE_METATYPE(lv::TelemetryError)
Q_DECLARE_METATYPE(lv::testservice::Reply)
Q_DECLARE_METATYPE(std::optional<lv::TelemetrySettings>)

namespace {

// ManualClock's default start, as an event's "at".
const QString kNow = QStringLiteral("2023-11-14T22:13:20.000Z");

// Distinct times for stored events, so tests can tell them apart.
QString at(int i)
{
    // at(0) is 2020-09-13T12:26:40.000Z and each index adds one second. All of these lie years
    // before kNow, so a stored event cannot be mistaken for one recorded during the test.
    return QDateTime::fromMSecsSinceEpoch(1'600'000'000'000 + qint64(i) * 1000, Qt::UTC).toString(Qt::ISODateWithMs);
}

// A stored queue of session events at(from) ... at(from + n - 1).
QString storedSessions(int n, int from = 0)
{
    QJsonArray events;
    // The count is n, not an end index: storedSessions(2, 5) holds at(5) and at(6).
    for (int i = from; i < from + n; ++i)
        events.append(QJsonObject{{"type", "session"}, {"at", at(i)}});
    return QString::fromUtf8(QJsonDocument(events).toJson(QJsonDocument::Compact));
}

QStringList atsOf(const QJsonArray &events)
{
    QStringList out;
    for (const QJsonValue &e : events)
        out << e.toObject().value("at").toString();
    return out;
}

// Conversion to QJsonObject loses the member order, which does no harm here because one value is
// read. Tests that care about the order compare toJson() text instead.
QStringList atsOf(const QList<OrderedJsonObject> &events)
{
    QStringList out;
    for (const OrderedJsonObject &e : events)
        out << e.toQJson().value("at").toString();
    return out;
}

// The half-open range makes sizes easy to check: ats(3, 500) has 497 entries, at(3) to at(499).
QStringList ats(int from, int to) // [from, to)
{
    QStringList out;
    for (int i = from; i < to; ++i)
        out << at(i);
    return out;
}

// Values are passed on unclamped, so a row can hand configure() an interval of 0 or -30 and see
// what it makes of it.
TelemetrySettings settings(bool enabled, qint64 rate, qint64 interval)
{
    TelemetrySettings s;
    s.enabled = enabled;
    s.perfSampleRate = rate;
    s.batchIntervalSeconds = interval;
    return s;
}

// An error that is neither a network problem nor fatal. Type and message are both part of what
// makes two errors duplicates, hence the second parameter.
TelemetryError plain(QString message, QString type = "std::runtime_error")
{
    return TelemetryError{std::move(type), std::move(message)};
}

// The client against the test service; the telemetry has a clock of its own so
// its timers move without moving the signed time stamps.
struct TelemetryFixture
{
    explicit TelemetryFixture(QList<BaseMode> modes = {BaseMode::Normal}) : rig(std::move(modes))
    {
        // Generous: a slow first handshake (sanitizers) must not look like a lost upload.
        rig.api->setTimeouts({5000, 5000, 5000});
    }

    // Waits for the asynchronous start and keeps the result. On a second call the new object is
    // built before the assignment destroys the old one, so a test that simulates a new run resets
    // telemetry first.
    Telemetry &start()
    {
        telemetry = await(Telemetry::start(*rig.api, rig.device, rig.preferences, clock));
        return *telemetry;
    }
    TelemetryInbox &inbox() { return testservice::telemetryInbox(rig.service); }
    // Counts what reached the service whatever the answer was: a refused or unanswered batch is
    // listed here too. Use acceptedAts() for what the service took.
    QList<int> batchSizes()
    {
        QList<int> sizes;
        for (const auto &batch : inbox().batches)
            sizes << int(batch.events.size());
        return sizes;
    }
    // Flattens the accepted batches in order of arrival, so one comparison covers loss, duplicates
    // and order. A batch answered later through answerHeld() is not among them.
    QStringList acceptedAts()
    {
        QStringList out;
        for (const auto &batch : inbox().accepted())
            out << atsOf(batch.events);
        return out;
    }
    // Waits up to 5 s for the running flush to end, and returns at once when none is running. A
    // flush that has not begun yet looks the same as a finished one, so after moving the clock
    // most tests wait for the batch itself with QTRY_COMPARE.
    bool settled() { return QTest::qWaitFor([this] { return !telemetry->flushing(); }, 5000); }
    // Tells two states apart: nullopt means the key is absent, as after an opt-out, and an empty
    // array means a queue was written with nothing in it, as after a complete upload. Text that
    // does not parse also reads as an empty array.
    std::optional<QJsonArray> stored() const
    {
        if (!rig.preferences.values.contains(Telemetry::queueKey))
            return std::nullopt;
        return QJsonDocument::fromJson(rig.preferences.values.value(Telemetry::queueKey).toUtf8()).array();
    }
    // Writes straight into the map, past any failure switches of the store. Telemetry reads it
    // during start(), so call this first.
    void store(const QString &key, const QString &value) { rig.preferences.values.insert(key, value); }

    // Members are destroyed in reverse order. The telemetry was given references to this rig's
    // client, device and preferences and to the clock, so both must stay declared above it.
    ServiceRig rig;
    ManualClock clock;
    std::unique_ptr<Telemetry> telemetry; // last: goes before the client
};

} // namespace

// QtTest runs each private slot as a test and calls the slot of the same name with _data first to
// fill its table. Each row then runs the test once with a fixture of its own.
class TelemetryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { sharedPki(); }

    // Start and stored state.
    void installId_data();
    void installId();
    void storedQueue_data();
    void storedQueue();
    void unreadablePreferencesStayQuiet();

    // The queue.
    void queueKeepsTheNewest500();
    void ordinaryEventsSavedTwoSecondsAfterTheLast();
    void errorEventShapeAndImmediateSave();
    void longTextsAreCut();
    void duplicateErrors_data();
    void duplicateErrors();
    void networkLevelErrorsIgnored_data();
    void networkLevelErrorsIgnored();
    void thirtyErrorsPerRun();

    // The call-report hook.
    void invalidResponsesAreReported();
    void easyLoginTicketNeverRecorded();

    // Sampling, opt-out, settings.
    void inPerfSample_data();
    void inPerfSample();
    void startupEvent_data();
    void startupEvent();
    void optOut_data();
    void optOut();
    void disabledByTheServer();
    void uploadInterval_data();
    void uploadInterval();
    void configureAgainRestartsTheTimer();
    void sessions_data();
    void sessions();

    // Uploads.
    void uploadOnTheWire();
    void batchAnswers_data();
    void batchAnswers();
    void trimmedDuringUploadRemovesExactlyTheBatch();
    void goneWhileUploading();
    void flushUsableAfterAnUploadThrew();

    // Scrubbing.
    void scrub_data();
    void scrub();
    void secretSettingsNeverRecorded();
    void startedByTheCoreServices();
};

// ---- start and stored state

void TelemetryTest::installId_data()
{
    // A null QString and an empty one are different rows: isNull() is true for QString() but false
    // for QString(""), which is stored as a present but empty value.
    QTest::addColumn<QString>("stored"); // null: nothing stored
    QTest::addColumn<bool>("kept");
    QTest::newRow("none") << QString() << false;
    QTest::newRow("empty") << QString("") << false;
    // Seven and eight characters sit on either side of the minimum length. A shorter id is
    // replaced, a longer one is taken as it is, even if it is not hexadecimal.
    QTest::newRow("7 characters") << QString("abcdefg") << false;
    QTest::newRow("8 characters") << QString("abcdefgh") << true;
    QTest::newRow("32 digits") << QString("ffffffffffffffffffffffffffffffff") << true;
}

void TelemetryTest::installId()
{
    QFETCH(QString, stored);
    QFETCH(bool, kept);
    TelemetryFixture fx;
    if (!stored.isNull())
        fx.store(Telemetry::installIdKey, stored);
    Telemetry &t = fx.start();
    if (kept) {
        QCOMPARE(t.installId(), stored);
    } else {
        // A generated id is 32 lower-case hexadecimal digits, and it has to be in the preferences
        // by the time start() is done, otherwise the next run would look like another install.
        QVERIFY2(QRegularExpression("^[0-9a-f]{32}$").match(t.installId()).hasMatch(), qPrintable(t.installId()));
        QCOMPARE(fx.rig.preferences.values.value(Telemetry::installIdKey), t.installId());
    }
    // The next run keeps it.
    fx.telemetry.reset();
    // The old telemetry is gone by now, so this start() can get the id from nowhere but the
    // preferences.
    QCOMPARE(fx.start().installId(), kept ? stored : fx.rig.preferences.values.value(Telemetry::installIdKey));
}

void TelemetryTest::storedQueue_data()
{
    QTest::addColumn<QString>("stored"); // null: nothing stored
    QTest::addColumn<QString>("optOut");
    QTest::addColumn<QStringList>("queued");

    // Stored as QJsonDocument writes it: keys sorted.
    const QString error = QStringLiteral(
        R"([{"at":"t1","breadcrumbs":[],"error_type":"E","fatal":false,"message":"m","request_ids":["r"],)"
        R"("screen":null,"stack":null,"type":"error"},{"at":"t2","cold":true,"ms":5,"type":"startup"}])");
    // Alphabetical order puts "at" first, while an event sent to the service begins with "type".
    // Loading has to put the members back in the order of their event type, or a reloaded event
    // would differ on the wire from a fresh one.
    QTest::newRow("events come back in their own member order")
        << error << QString()
        << QStringList{R"({"type":"error","at":"t1","fatal":false,"error_type":"E","message":"m","stack":null,)"
                       R"("screen":null,"breadcrumbs":[],"request_ids":["r"]})",
                       R"({"type":"startup","at":"t2","cold":true,"ms":5})"};
    QTest::newRow("nothing stored") << QString() << QString() << QStringList{};
    QTest::newRow("malformed") << QString(R"([{"type":"session")") << QString() << QStringList{};
    // One bad element discards the whole queue, including the valid session before it. Loading
    // does not try to keep the good part.
    QTest::newRow("an element that is no object")
        << QString(R"([{"type":"session","at":"t"},3])") << QString() << QStringList{};
    QTest::newRow("no array") << QString(R"({"type":"session","at":"t"})") << QString() << QStringList{};
    // The two stored events are well formed, so the empty result comes from the opt-out alone.
    QTest::newRow("opted out") << storedSessions(2) << QString("1") << QStringList{};
}

void TelemetryTest::storedQueue()
{
    QFETCH(QString, stored);
    QFETCH(QString, optOut);
    QFETCH(QStringList, queued);
    TelemetryFixture fx;
    if (!stored.isNull())
        fx.store(Telemetry::queueKey, stored);
    if (!optOut.isNull())
        fx.store(Telemetry::optOutKey, optOut);
    Telemetry &t = fx.start();
    // Compared as text because the member order is part of what is tested. Comparing QJsonObjects
    // would hide a wrong order.
    QStringList texts;
    for (const OrderedJsonObject &event : t.queue())
        texts << QString::fromUtf8(event.toJson());
    QCOMPARE(texts, queued);
}

void TelemetryTest::unreadablePreferencesStayQuiet()
{
    TelemetryFixture fx;
    fx.store(Telemetry::installIdKey, "abcdefgh");
    // Set after store() and before start(), so the stored id exists but cannot be read.
    fx.rig.preferences.failReads = true;
    Telemetry &t = fx.start();
    // A fresh id for this run that does not replace the stored one; the opt-out
    // is unknown, so nothing is recorded.
    QCOMPARE(t.installId().size(), 32);
    QCOMPARE(fx.rig.preferences.values.value(Telemetry::installIdKey), QString("abcdefgh"));
    // An unreadable opt-out counts as opted out: a user who refused must not be recorded because
    // of a storage error.
    QVERIFY(t.optedOut());
    t.session();
    t.error(plain("boom"));
    QVERIFY(t.queue().isEmpty());
}

// ---- the queue

void TelemetryTest::queueKeepsTheNewest500()
{
    TelemetryFixture fx;
    // The queue starts exactly full, so each of the three events below pushes one old event out.
    fx.store(Telemetry::queueKey, storedSessions(500));
    Telemetry &t = fx.start();
    t.session();
    t.session();
    t.error(plain("boom"));
    const QStringList queued = atsOf(t.queue());
    QCOMPARE(queued.size(), 500);
    // 500 + 3 events leave 503, and at(0), at(1) and at(2) are dropped. at(3) to at(499) remain,
    // 497 in all, followed by the two sessions and the error.
    QCOMPARE(queued.mid(0, 497), ats(3, 500));
    QCOMPARE(t.queue().last().value("type"), OrderedJson("error"));
}

void TelemetryTest::ordinaryEventsSavedTwoSecondsAfterTheLast()
{
    TelemetryFixture fx;
    Telemetry &t = fx.start();
    t.session();
    fx.clock.advanceMs(1999);
    // The clock is moved by hand but wake-ups are handled by the event loop. Without this pause a
    // save that came too early would not have happened yet, and the check would pass for the wrong
    // reason.
    QTest::qWait(20);
    QVERIFY(!fx.stored());

    t.session(); // a burst: the delay starts again
    // Now 3998 ms after the first session but 1999 ms after the second. A delay that was not
    // restarted would have saved at 2000 ms and would show here.
    fx.clock.advanceMs(1999);
    QTest::qWait(20);
    QVERIFY(!fx.stored());
    fx.clock.advanceMs(1);
    QTRY_VERIFY(fx.stored());
    // Both sessions are in one write, since the save takes the whole queue and not just the newest
    // event.
    QCOMPARE(fx.stored()->size(), 2);

    // Errors are written at once.
    t.error(plain("boom"));
    // The clock stands still from here on, so the third event can be in the store only if errors
    // skip the delay.
    QTRY_COMPARE(fx.stored()->size(), 3);
    QCOMPARE(fx.stored()->last().toObject().value("type"), QJsonValue("error"));
}

void TelemetryTest::errorEventShapeAndImmediateSave()
{
    TelemetryFixture fx;
    Telemetry &t = fx.start();
    // Two calls made before the errors supply their request ids. The expected text has them oldest
    // first, as the service saw them.
    QVERIFY(await(fx.rig.api->send<QJsonValue>(ApiRequest::get("/home"), rawData())).isSuccess());
    QVERIFY(await(fx.rig.api->send<QJsonValue>(ApiRequest::get("/home"), rawData())).isSuccess());
    const QString id1 = QString::fromUtf8(fx.rig.service.requests().at(0).header("X-Request-Id"));
    const QString id2 = QString::fromUtf8(fx.rig.service.requests().at(1).header("X-Request-Id"));

    t.error(TelemetryError::of(std::runtime_error("login failed for ali@example.com")),
            QString("#0 0x55d0 in lv::Auth::login() auth.cpp:42\n#1 main"), true);
    // Leaves out the stack and the fatal flag: the event then has "stack":null and "fatal":false,
    // so the members are present even when there is nothing to say.
    t.error(TelemetryError::of(std::logic_error("no stack")));

    const QList<OrderedJsonObject> queue = t.queue();
    QCOMPARE(queue.size(), 2);
    // In a raw string the \n stays a backslash and an n, which is how JSON writes the line break
    // of the stack. The e-mail address is already replaced in the queue, so the clear text does
    // not reach the preferences either.
    QCOMPARE(QString::fromUtf8(queue.at(0).toJson()),
             QString(R"({"type":"error","at":"%1","fatal":true,"error_type":"std::runtime_error",)"
                     R"("message":"login failed for <email>","stack":"#0 0x55d0 in lv::Auth::login() auth.cpp:42\n#1 main",)"
                     R"("screen":null,"breadcrumbs":[],"request_ids":["%2","%3"]})")
                 .arg(kNow, id1, id2));
    QCOMPARE(QString::fromUtf8(queue.at(1).toJson()),
             QString(R"({"type":"error","at":"%1","fatal":false,"error_type":"std::logic_error",)"
                     R"("message":"no stack","stack":null,"screen":null,"breadcrumbs":[],"request_ids":["%2","%3"]})")
                 .arg(kNow, id1, id2));
    // Saved without the 2 s delay, in the same member order.
    QTRY_VERIFY(fx.stored() && fx.stored()->size() == 2);
    // Starting with "type" shows the order was kept. Written through QJsonDocument, the stored
    // text would start with "at".
    QVERIFY(fx.rig.preferences.values.value(Telemetry::queueKey).startsWith(R"([{"type":"error","at":)"));
}

void TelemetryTest::longTextsAreCut()
{
    TelemetryFixture fx;
    Telemetry &t = fx.start();
    // The emoji pair across the 1000th character is not split.
    const QString message = QString(999, QChar('x')) + QString::fromUtf8("\xF0\x9F\x98\x80") + "tail";
    t.error(TelemetryError{QString(300, QChar('T')), message}, QString(9000, QChar('s')));
    const QJsonObject event = t.queue().first().toQJson();
    // The limits seen here are 191 for the type, 1000 for the message and 8000 for the stack, each
    // applied on its own.
    QCOMPARE(event.value("error_type").toString(), QString(191, QChar('T')));
    QCOMPARE(event.value("message").toString(), QString(999, QChar('x')));
    QCOMPARE(event.value("stack").toString(), QString(8000, QChar('s')));
}

void TelemetryTest::duplicateErrors_data()
{
    // Two errors are the same when type, message and the first three stack lines agree, with line
    // numbers and addresses left out of the comparison. Each row changes one of these parts.
    QTest::addColumn<TelemetryError>("second");
    QTest::addColumn<QString>("secondStack");
    QTest::addColumn<bool>("recorded");
    // The first error: plain("boom") with the stack below.
    QTest::newRow("other line numbers and addresses")
        << plain("boom") << QString("at 0x7ffe10 f.cpp:99\nat g.cpp:7\nat h.cpp:1") << false;
    QTest::newRow("a difference past the third line")
        << plain("boom") << QString("at 0x55aa f.cpp:12\nat g.cpp:3\nat h.cpp:4\nat other.cpp") << false;
    QTest::newRow("the same error again")
        << plain("boom") << QString("at 0x55aa f.cpp:12\nat g.cpp:3\nat h.cpp:4") << false;
    QTest::newRow("another message") << plain("bang") << QString("at 0x55aa f.cpp:12\nat g.cpp:3\nat h.cpp:4")
                                     << true;
    QTest::newRow("another type") << plain("boom", "lv::ParseError")
                                  << QString("at 0x55aa f.cpp:12\nat g.cpp:3\nat h.cpp:4") << true;
    QTest::newRow("another function in the stack")
        << plain("boom") << QString("at 0x55aa k.cpp:12\nat g.cpp:3\nat h.cpp:4") << true;
    // A missing stack is a difference as well, although type and message match.
    QTest::newRow("no stack") << plain("boom") << QString() << true;
}

void TelemetryTest::duplicateErrors()
{
    QFETCH(TelemetryError, second);
    QFETCH(QString, secondStack);
    QFETCH(bool, recorded);
    TelemetryFixture fx;
    Telemetry &t = fx.start();
    t.error(plain("boom"), QString("at 0x55aa f.cpp:12\nat g.cpp:3\nat h.cpp:4"));
    // The null string of the "no stack" row becomes nullopt, so the error is reported without a
    // stack rather than with an empty one.
    t.error(second, secondStack.isNull() ? std::nullopt : std::optional<QString>(secondStack));
    QCOMPARE(t.queue().size(), recorded ? 2 : 1);
}

void TelemetryTest::networkLevelErrorsIgnored_data()
{
    // Failures to reach the server at all are dropped, since they describe the user's connection
    // and not the program. Both QNetworkReply and QAbstractSocket codes have to be recognised.
    QTest::addColumn<TelemetryError>("error");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("time-out") << TelemetryError::of(QNetworkReply::TimeoutError, {}) << false;
    QTest::newRow("transfer time-out (a cancel)") << TelemetryError::of(QNetworkReply::OperationCanceledError, {})
                                                  << false;
    QTest::newRow("connection refused") << TelemetryError::of(QNetworkReply::ConnectionRefusedError, {}) << false;
    QTest::newRow("host not found") << TelemetryError::of(QNetworkReply::HostNotFoundError, {}) << false;
    QTest::newRow("TLS handshake") << TelemetryError::of(QNetworkReply::SslHandshakeFailedError, {}) << false;
    QTest::newRow("HTTP protocol") << TelemetryError::of(QNetworkReply::ProtocolFailure, {}) << false;
    QTest::newRow("socket time-out") << TelemetryError::of(QAbstractSocket::SocketTimeoutError, {}) << false;
    QTest::newRow("socket closed") << TelemetryError::of(QAbstractSocket::RemoteHostClosedError, {}) << false;
    // A 404 also arrives as a QNetworkReply error, but the server did answer, so it is recorded.
    // Treating the whole enum as network trouble would lose it.
    QTest::newRow("an HTTP status is no network problem")
        << TelemetryError::of(QNetworkReply::ContentNotFoundError, "poster 404") << true;
    QTest::newRow("any other error") << plain("boom") << true;
}

void TelemetryTest::networkLevelErrorsIgnored()
{
    QFETCH(TelemetryError, error);
    QFETCH(bool, recorded);
    TelemetryFixture fx;
    Telemetry &t = fx.start();
    t.error(error);
    // Recording is synchronous, so the size can be checked without waiting. No session is queued
    // here because configure() was not called.
    QCOMPARE(t.queue().size(), recorded ? 1 : 0);
}

void TelemetryTest::thirtyErrorsPerRun()
{
    TelemetryFixture fx;
    Telemetry &t = fx.start();
    // Makes 29 different messages: i = 0 gives "error a0", i = 25 "error z0", i = 26 "error a1"
    // and i = 28 "error c1". Digits in a message do count as a difference, unlike line numbers in
    // a stack; otherwise a0 and a1 would merge and the limit would not be reached.
    for (int i = 0; i < 29; ++i)
        t.error(plain(QString("error %1").arg(QChar('a' + i % 26)) + QString::number(i / 26)));
    t.error(plain("error a0")); // a duplicate does not count
    t.error(plain("the thirtieth"));
    t.error(plain("the thirty-first"));
    QCOMPARE(t.queue().size(), 30);
    // The first 30 errors are kept and later ones are refused. This differs from the 500-event
    // limit of the queue, which drops the oldest.
    QCOMPARE(t.queue().last().value("message"), OrderedJson("the thirtieth"));
}

// ---- the call-report hook

void TelemetryTest::invalidResponsesAreReported()
{
    TelemetryFixture fx;
    Telemetry &t = fx.start();
    // The service answers properly and the parser throws, so the failure arises inside the client.
    // The telemetry learns of it through the client's call hook; the test does not call error()
    // itself.
    const auto parsed = await(fx.rig.api->send<int>(ApiRequest::get("/home"), [](const QJsonValue &) -> int {
        throw ParseError("HomeFeed.items: missing");
    }));
    QVERIFY(parsed.failure());
    const QString parseId = parsed.failure()->requestId();
    // A service failure is no invalid response: only its request id is kept.
    QVERIFY(!await(fx.rig.api->send<QJsonValue>(ApiRequest::get("/me", {}, true), rawData())).isSuccess());

    QCOMPARE(t.queue().size(), 1);
    const QJsonObject event = t.queue().first().toQJson();
    QCOMPARE(event.value("error_type").toString(), QString("InvalidResponseFailure"));
    QCOMPARE(event.value("message").toString(), QString("Invalid API response /home (200): parse: HomeFeed.items: missing"));
    QCOMPARE(event.value("fatal").toBool(true), false);
    QVERIFY(event.value("stack").isNull());
    // The failing call's own id is the last in the list, so the hook has to note the id before it
    // records the error.
    QCOMPARE(event.value("request_ids").toArray().last().toString(), parseId);
    QCOMPARE(t.recentRequestIds().size(), 2);

    // Only the last five ids are kept, and uploads leave them alone.
    for (int i = 0; i < 4; ++i)
        QVERIFY(await(fx.rig.api->send<QJsonValue>(ApiRequest::get("/home"), rawData())).isSuccess());
    QCOMPARE(t.recentRequestIds().size(), 5);
    QVERIFY(!t.recentRequestIds().contains(parseId));
    // The upload goes through the same client and therefore the same hook. If its id were kept,
    // uploads would push out the ids that help to trace an error.
    const QStringList before = t.recentRequestIds();
    t.configure(std::nullopt);
    QVERIFY(fx.settled());
    QCOMPARE(fx.rig.seen("/telemetry").size(), 1);
    QCOMPARE(t.recentRequestIds(), before);
}

void TelemetryTest::easyLoginTicketNeverRecorded()
{
    TelemetryFixture fx({BaseMode::NonEnvelope});
    Telemetry &t = fx.start();
    const QString ticket = "qr-7f3a9c_TICKET";
    // The result is not looked at: the call has to fail here, since the base does not answer with
    // an envelope. The ticket is part of the path, and the path goes into the error message, so it
    // has to be scrubbed there.
    await(fx.rig.api->send<QJsonValue>(ApiRequest::get("/auth/easy-login/" + ticket), rawData()));
    QCOMPARE(t.queue().size(), 1);
    QCOMPARE(t.queue().first().toQJson().value("message").toString(),
             QString("Invalid API response /auth/easy-login/<redacted> (502): not_an_envelope"));
}

// ---- sampling, opt-out, settings

void TelemetryTest::inPerfSample_data()
{
    // The bucket is the number formed by the first two bytes of the hash, modulo 100, and an
    // install is in the sample when its bucket is below the rate. Bucket 15 is out at rate 15 and
    // in at rate 16. The same install gets the same answer on each run.
    QTest::addColumn<QString>("installId");
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<bool>("in");
    // SHA-256("lv-install|0123...") starts with 4d03 (19715, 15 modulo 100).
    const QString a = "0123456789abcdef0123456789abcdef";
    QTest::newRow("bucket 15, rate 15") << a << qint64(15) << false;
    QTest::newRow("bucket 15, rate 16") << a << qint64(16) << true;
    // SHA-256("lv-install|00000000") starts with aa0a (43530, 30 modulo 100).
    QTest::newRow("bucket 30, rate 30") << QString("00000000") << qint64(30) << false;
    QTest::newRow("bucket 30, rate 31") << QString("00000000") << qint64(31) << true;
    QTest::newRow("rate 100") << a << qint64(100) << true;
    // Buckets end at 99, so a rate of 100 or more takes in every install, and 0 or less takes in
    // none.
    QTest::newRow("rate above 100") << a << qint64(250) << true;
    QTest::newRow("rate 0") << QString("00000000") << qint64(0) << false;
    QTest::newRow("negative rate") << a << qint64(-5) << false;
}

void TelemetryTest::inPerfSample()
{
    QFETCH(QString, installId);
    QFETCH(qint64, rate);
    QFETCH(bool, in);
    QCOMPARE(Telemetry::inPerfSample(installId, rate), in);
}

void TelemetryTest::startupEvent_data()
{
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("rate 100") << qint64(100) << true;
    QTest::newRow("rate 0") << qint64(0) << false;
    // The install id fixed in the test is the one with bucket 15 in the inPerfSample rows, so 15
    // and 16 lie on either side of its limit.
    QTest::newRow("this install outside the sample") << qint64(15) << false;
    QTest::newRow("this install inside the sample") << qint64(16) << true;
}

void TelemetryTest::startupEvent()
{
    QFETCH(qint64, rate);
    QFETCH(bool, recorded);
    TelemetryFixture fx;
    fx.store(Telemetry::installIdKey, "0123456789abcdef0123456789abcdef");
    Telemetry &t = fx.start();
    // configure() brings the rate, and also queues and uploads the run's session. Waiting until
    // that is gone leaves an empty queue, so the size below counts the startup event alone.
    t.configure(settings(true, rate, 300));
    QVERIFY(fx.settled());
    QVERIFY(t.queue().isEmpty());

    // 1,234,900 microseconds become 1234 ms: the fraction is cut off, as rounding would give 1235.
    t.startup(std::chrono::microseconds(1'234'900));
    QCOMPARE(t.queue().size(), recorded ? 1 : 0);
    if (recorded)
        QCOMPARE(QString::fromUtf8(t.queue().first().toJson()),
                 QString(R"({"type":"startup","at":"%1","cold":true,"ms":1234})").arg(kNow));
}

void TelemetryTest::optOut_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("optedOut");
    // Just the exact text "1" means opted out. Anything else that can be read, even "true", leaves
    // recording on.
    QTest::newRow("\"1\"") << QString("1") << true;
    QTest::newRow("\"0\"") << QString("0") << false;
    QTest::newRow("\"true\"") << QString("true") << false;
    QTest::newRow("empty") << QString("") << false;
}

void TelemetryTest::optOut()
{
    QFETCH(QString, stored);
    QFETCH(bool, optedOut);
    TelemetryFixture fx;
    fx.store(Telemetry::queueKey, storedSessions(3));
    fx.store(Telemetry::optOutKey, stored);
    Telemetry &t = fx.start();
    QCOMPARE(t.optedOut(), optedOut);

    t.configure(std::nullopt);
    QVERIFY(fx.settled());
    // Tries each way to record and to send after the opt-out: error, session, startup, a direct
    // flush and the periodic tick one second after the default 300 s.
    t.error(plain("boom"));
    t.session();
    t.startup(std::chrono::milliseconds(100));
    QCoro::waitFor(t.flush());
    fx.clock.advanceSeconds(301);
    QVERIFY(fx.settled());

    if (optedOut) {
        // Not even the three events stored before the opt-out may go out.
        QVERIFY(fx.rig.seen("/telemetry").isEmpty());
        QVERIFY(t.queue().isEmpty());
        QTRY_VERIFY(!fx.stored()); // the stored queue is deleted
    } else {
        // The 3 stored events and the run's session, then the rest at the tick.
        QCOMPARE(fx.inbox().acceptedEvents(), 7);
        QTRY_VERIFY(fx.stored() && fx.stored()->isEmpty());
    }
}

void TelemetryTest::disabledByTheServer()
{
    TelemetryFixture fx;
    fx.store(Telemetry::queueKey, storedSessions(3));
    Telemetry &t = fx.start();
    t.configure(settings(false, 100, 60));
    // The queue in memory is empty as soon as configure() returns, while the stored copy is
    // removed a little later, hence the wait on the next line.
    QVERIFY(t.queue().isEmpty());
    QTRY_VERIFY(!fx.stored());

    t.session();
    t.error(plain("boom"));
    QVERIFY(t.queue().isEmpty());
    // 3600 s is the longest upload interval there is, so a timer that was still running would have
    // ticked by now.
    fx.clock.advanceSeconds(3600);
    QTest::qWait(50);
    QVERIFY(fx.rig.seen("/telemetry").isEmpty());
    QVERIFY(!fx.stored());
}

void TelemetryTest::uploadInterval_data()
{
    // An interval is brought into the range of 60 to 3600 s, and 300 s applies when there are no
    // settings. The lower limit also keeps 0 or a negative value from making a timer that fires
    // without pause.
    QTest::addColumn<std::optional<TelemetrySettings>>("given");
    QTest::addColumn<qint64>("seconds");
    QTest::newRow("no settings") << std::optional<TelemetrySettings>() << qint64(300);
    QTest::newRow("120 s") << std::optional(settings(true, 100, 120)) << qint64(120);
    QTest::newRow("10 s is raised to 60") << std::optional(settings(true, 100, 10)) << qint64(60);
    QTest::newRow("0 s is raised to 60") << std::optional(settings(true, 100, 0)) << qint64(60);
    QTest::newRow("negative is raised to 60") << std::optional(settings(true, 100, -30)) << qint64(60);
    QTest::newRow("7200 s is lowered to 3600") << std::optional(settings(true, 100, 7200)) << qint64(3600);
}

void TelemetryTest::uploadInterval()
{
    QFETCH(std::optional<TelemetrySettings>, given);
    QFETCH(qint64, seconds);
    TelemetryFixture fx;
    Telemetry &t = fx.start();
    t.configure(given);
    QCOMPARE(t.uploadIntervalSeconds(), seconds);
    QVERIFY(fx.settled());
    QCOMPARE(fx.batchSizes(), QList<int>{1}); // right after configure: the session

    t.error(plain("between ticks"));
    // One millisecond short of the tick: for 300 s this is 299,999 ms. The error is saved at once
    // but is uploaded no sooner than other events.
    fx.clock.advanceMs(seconds * 1000 - 1);
    QTest::qWait(50);
    QCOMPARE(fx.batchSizes().size(), 1);
    fx.clock.advanceMs(1);
    QTRY_COMPARE(fx.batchSizes(), (QList<int>{1, 1}));
    QVERIFY(fx.settled());

    // Periodic: the next tick uploads again.
    t.session();
    fx.clock.advanceSeconds(seconds);
    QTRY_COMPARE(fx.batchSizes(), (QList<int>{1, 1, 1}));
}

void TelemetryTest::configureAgainRestartsTheTimer()
{
    TelemetryFixture fx;
    Telemetry &t = fx.start();
    t.configure(settings(true, 100, 120));
    QVERIFY(fx.settled());
    // Time line of this test: configured at 0 s and again at 100 s. The old timer would tick at
    // 120, 240 and 360 s, the new one ticks at 220, 340 and 460 s.
    fx.clock.advanceSeconds(100);
    t.configure(settings(true, 50, 120)); // no second session event, nothing to send
    QCOMPARE(t.perfSampleRate(), 50);
    QCOMPARE(fx.batchSizes(), QList<int>{1});

    t.session();
    fx.clock.advanceSeconds(20); // the first timer's tick would be here
    QTest::qWait(50);
    QCOMPARE(fx.batchSizes().size(), 1);
    // The clock is at 220 s, 120 s after the second configure().
    fx.clock.advanceSeconds(100);
    QTRY_COMPARE(fx.batchSizes().size(), 2);
    QVERIFY(fx.settled());

    // One timer only: one upload per tick.
    t.session();
    fx.clock.advanceSeconds(120);
    QTRY_COMPARE(fx.batchSizes().size(), 3);
    QVERIFY(fx.settled()); // an event added during a flush would go with it
    t.session();
    // The clock goes from 340 to 459 s, one second before the next tick. A first timer still alive
    // would tick at 360 s and send this session as a fourth batch.
    fx.clock.advanceSeconds(119);
    QTest::qWait(50);
    QCOMPARE(fx.batchSizes().size(), 3);
}

void TelemetryTest::sessions_data()
{
    QTest::addColumn<int>("hiddenMinutes");
    QTest::addColumn<bool>("newSession");
    // 30 minutes is inclusive: exactly 30 minutes away starts a new session, 29 does not.
    QTest::newRow("29 minutes away") << 29 << false;
    QTest::newRow("30 minutes away") << 30 << true;
}

void TelemetryTest::sessions()
{
    QFETCH(int, hiddenMinutes);
    QFETCH(bool, newSession);
    TelemetryFixture fx;
    Telemetry &t = fx.start();
    t.session(); // before configure: recorded, not uploaded
    // Even a direct flush() sends nothing before configure(), since it is not known yet whether
    // the server wants telemetry.
    QCoro::waitFor(t.flush());
    QVERIFY(fx.rig.seen("/telemetry").isEmpty());

    t.configure(std::nullopt); // a session was already recorded in this run
    QVERIFY(fx.settled());
    QCOMPARE(fx.batchSizes(), QList<int>{1});

    // Hiding the app uploads what is queued.
    t.error(plain("boom"));
    t.onBackground();
    QVERIFY(fx.settled());
    QCOMPARE(fx.batchSizes(), (QList<int>{1, 1}));

    // Several upload ticks pass in this time. The queue is empty, so they send nothing and the
    // batch count stays as it was.
    fx.clock.advanceSeconds(hiddenMinutes * 60);
    QTest::qWait(20);
    QVERIFY(fx.settled());
    t.onForeground();
    // Coming back records the session but does not upload it; it waits in the queue for the next
    // tick.
    QCOMPARE(t.queue().size(), newSession ? 1 : 0);
    t.onForeground(); // without a hide before it: nothing
    QCOMPARE(t.queue().size(), newSession ? 1 : 0);
}

// ---- uploads

void TelemetryTest::uploadOnTheWire()
{
    TelemetryFixture fx;
    // Signing in before the start makes the upload carry this user's access token, which is
    // compared below.
    const auto issued = fx.rig.signIn();
    fx.store(Telemetry::queueKey, storedSessions(2));
    Telemetry &t = fx.start();
    t.configure(std::nullopt);
    QVERIFY(fx.settled());

    const auto uploads = fx.rig.seen("/telemetry");
    QCOMPARE(uploads.size(), 1);
    const auto &seen = uploads.first();
    QCOMPARE(seen.method, QByteArray("POST"));
    QCOMPARE(seen.header("Authorization"), "Bearer " + issued.accessToken.toUtf8());
    // Pins the device report first, since the expected body contains the same text. If this line
    // fails, the cause is the rig's device and not the upload.
    QCOMPARE(fx.rig.device.toReportJson().toJson(), QByteArray(R"({"os_version":"windows"})"));
    const QByteArray expected = QString(R"({"install_id":"%1","device":{"os_version":"windows"},"events":[)"
                                        R"({"type":"session","at":"%2"},{"type":"session","at":"%3"},)"
                                        R"({"type":"session","at":"%4"}]})")
                                    .arg(t.installId(), at(0), at(1), kNow)
                                    .toUtf8();
    // A comparison byte for byte, so member order and spacing count. The two stored events come
    // first and the run's own session last, because the queue is sent from its oldest end.
    QCOMPARE(seen.body, expected);
    QCOMPARE(fx.inbox().accepted().size(), 1);
    QVERIFY(t.queue().isEmpty());
    // After an upload the key remains with an empty array. It is removed altogether only in the
    // opted-out and disabled cases tested above.
    QTRY_VERIFY(fx.stored() && fx.stored()->isEmpty());
}

void TelemetryTest::batchAnswers_data()
{
    QTest::addColumn<Reply>("secondAnswer"); // for the second of three batches
    QTest::addColumn<QList<int>>("sent");
    QTest::addColumn<QStringList>("left");
    const QStringList none;
    // What remains when the second batch fails and stays queued: at(100) to at(248), which are 149
    // events, and the run's session, 150 together. The first batch, at(0) to at(99), was accepted
    // and is gone.
    const QStringList lastTwo = ats(100, 249) << kNow;
    QTest::newRow("accepted") << Reply::ok() << QList<int>{100, 100, 50} << none;
    // A 400 means the batch itself is bad and would be refused again, so it is dropped and the
    // flush goes on with the last 50. Keeping it would block the events behind it for good.
    QTest::newRow("refused for good with 400")
        << Reply::failure(400, "telemetry_invalid_batch", "درخواست ناقص است.", "NONE") << QList<int>{100, 100, 50}
        << none;
    QTest::newRow("server trouble 503")
        << Reply::failure(503, "lv_api_maintenance", "x", "RETRY_LATER") << QList<int>{100, 100} << lastTwo;
    // Unlike 400, a 422 keeps the batch and ends the flush, as 503 does.
    QTest::newRow("refused 422") << Reply::failure(422, "telemetry_rejected", "x", "NONE") << QList<int>{100, 100}
                                 << lastTwo;
    QTest::newRow("no answer (time-out)") << Reply::hold() << QList<int>{100, 100} << lastTwo;
    // This answer is an invalid response, which is recorded as an error for other calls. The list
    // of remaining events has no such error, so a failing upload adds nothing to the queue it
    // could not empty.
    QTest::newRow("not an envelope") << Reply::rawAnswer(502, "text/html", "<html></html>") << QList<int>{100, 100}
                                     << lastTwo;
}

void TelemetryTest::batchAnswers()
{
    QFETCH(Reply, secondAnswer);
    QFETCH(QList<int>, sent);
    QFETCH(QStringList, left);
    TelemetryFixture fx;
    fx.store(Telemetry::queueKey, storedSessions(249));
    // The fixture's 5 s time-outs are as long as settled() waits. With 1.5 s the client gives up
    // on the held reply well before that.
    if (secondAnswer.held)
        fx.rig.api->setTimeouts({1500, 1500, 1500});
    Telemetry &t = fx.start();
    // Replies are used in order: the first batch gets ok, the second the one under test. A third
    // batch finds the list used up and gets the service's usual answer.
    fx.inbox().nextReplies = {Reply::ok(), secondAnswer};
    t.configure(std::nullopt); // the run's session makes 250
    QVERIFY(fx.settled());

    QCOMPARE(fx.batchSizes(), sent);
    QCOMPARE(atsOf(t.queue()), left);
    // The stored copy has to follow the queue, otherwise the next run would send accepted events
    // again or lose those that are left.
    QTRY_VERIFY(fx.stored() && atsOf(*fx.stored()) == left);
    // As many requests as batches, so no batch was tried twice within the flush.
    QCOMPARE(fx.rig.seen("/telemetry").size(), sent.size()); // a failure ends the flush
}

// Whatever breaks inside an upload, the single-flight flag is cleared: a
// stuck flag would silence every later flush of the run.
void TelemetryTest::flushUsableAfterAnUploadThrew()
{
    TelemetryFixture fx;
    fx.rig.signIn(30); // due for a refresh, whose token write throws
    fx.rig.tokens.throwWrites = true;
    Telemetry &t = fx.start();
    t.configure(std::nullopt);
    // Getting here within the time limit already shows that the exception did not leave the flush
    // marked as running.
    QVERIFY(fx.settled());
    QCOMPARE(t.queue().size(), 1); // the run's session, kept for later
    QTRY_VERIFY(fx.stored() && fx.stored()->size() == 1);

    fx.rig.tokens.throwWrites = false;
    QCoro::waitFor(t.flush());
    QVERIFY(fx.settled());
    // One batch in total: the first attempt failed while preparing the call and did not reach the
    // service.
    QCOMPARE(fx.batchSizes(), QList<int>{1});
    QVERIFY(t.queue().isEmpty());
}

// Trimming and uploading both remove events from the front of the queue. The finished upload must
// not simply remove 100 events, because some of its batch may be gone already.
void TelemetryTest::trimmedDuringUploadRemovesExactlyTheBatch()
{
    TelemetryFixture fx;
    fx.store(Telemetry::queueKey, storedSessions(499));
    Telemetry &t = fx.start();
    fx.inbox().nextReplies = {Reply::hold()};
    t.configure(std::nullopt); // 500 queued, the first 100 go out
    QTRY_COMPARE(fx.rig.service.heldCount(), 1);

    // 50 more while the batch is out: the oldest 50 of it are trimmed away.
    for (int i = 0; i < 50; ++i)
        t.session();
    // 500 + 50 events are cut back to 500, which removes at(0) to at(49). The half of the batch
    // still in the queue is at(50) to at(99).
    QCOMPARE(t.queue().size(), 500);
    QCOMPARE(atsOf(t.queue()).first(), at(50));

    QCOMPARE(fx.rig.service.answerHeld(Reply::ok()), 1);
    QVERIFY(fx.settled());
    // The rest of the batch goes; nothing that was never sent is lost, and the
    // events added meanwhile go with the same flush.
    QStringList expected = ats(100, 499);
    for (int i = 0; i < 51; ++i)
        expected << kNow;
    QCOMPARE(fx.acceptedAts(), expected);
    QVERIFY(t.queue().isEmpty());
}

void TelemetryTest::goneWhileUploading()
{
    TelemetryFixture fx;
    fx.store(Telemetry::queueKey, storedSessions(5));
    Telemetry &t = fx.start();
    fx.inbox().nextReplies = {Reply::hold()};
    t.configure(std::nullopt);
    QTRY_COMPARE(fx.rig.service.heldCount(), 1);
    // Destroys the telemetry while its upload waits for an answer. The flush resumes later and
    // must not touch the object any more.
    fx.telemetry.reset();
    // The hook refers to the telemetry, so it has to be taken out of the client, which lives
    // longer.
    QVERIFY(!fx.rig.api->onCall);
    QCOMPARE(fx.rig.service.answerHeld(Reply::ok()), 1);
    // Gives the answered call time to resume and end; a use of the destroyed object would happen
    // here.
    QTest::qWait(100);
    fx.clock.advanceSeconds(600); // timers of the gone telemetry wake and end
    QTest::qWait(20);
    // The client still works without its hook.
    QVERIFY(await(fx.rig.api->send<QJsonValue>(ApiRequest::get("/home"), rawData())).isSuccess());
}

// ---- scrubbing

void TelemetryTest::scrub_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("scrubbed");
    // Rows that expect the text unchanged matter as much as the others: scrubbing too much would
    // make messages useless for finding an error.
    const auto row = [](const char *name, const QString &text, const QString &scrubbed) {
        QTest::newRow(name) << text << scrubbed;
    };
    // Tokens and credentials.
    row("JSON web token", "token eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI3In0.sig-_x end", "token <jwt> end");
    row("Bearer header", "Authorization: Bearer abc.DEF-123_~+/= next", "Authorization: Bearer <redacted> next");
    row("basic credential keeps its word", "basic dXNlcjpwYXNz", "basic <redacted>");
    // Both rules fit this text. The token marker wins and is not replaced a second time by the
    // credential rule, so the result is <jwt> and not <redacted>.
    row("Bearer with a JSON web token", "Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI3In0.c2ln", "Bearer <jwt>");
    // Three parts and the eyJ start are not enough; the parts also need some length.
    row("a short eyJ text is no token", "eyJabc.def.ghi", "eyJabc.def.ghi");
    // Secret query parameters: the name stays, the value goes, the rest stays.
    row("token parameter", "GET /x?token=abc123&page=2", "GET /x?token=<redacted>&page=2");
    row("refresh_token parameter", "/auth/refresh?refresh_token=r-1 failed", "/auth/refresh?refresh_token=<redacted> failed");
    row("any case, up to the number sign", "https://h/p?a=1&ACCESS_TOKEN=xyz#frag", "https://h/p?a=1&ACCESS_TOKEN=<redacted>#frag");
    row("password parameter", "?user=ali&password=hunter2&x=1", "?user=ali&password=<redacted>&x=1");
    row("signature after a semicolon, up to a quote", "u;sig=ab+c\"rest", "u;sig=<redacted>\"rest");
    row("code, otp, expires, hash", "?code=1234&otp=55&expires=9&hash=ff", "?code=<redacted>&otp=<redacted>&expires=<redacted>&hash=<redacted>");
    // "tokens", "keyword" and "code_name" contain secret names without being one, so a search for
    // a part of the name would be wrong here.
    row("names must match exactly", "?tokens=5&keyword=a&code_name=x", "?tokens=5&keyword=a&code_name=x");
    // A name counts as a parameter only after a separator. The rows above show ?, & and ; in this
    // role.
    row("a parameter without ? or & before it stays", "token=abc", "token=abc");
    // The same secrets as JSON members.
    row("refresh_token member", R"({"refresh_token":"opaque-1","user":7})", R"({"refresh_token":"<redacted>","user":7})");
    row("password member with an escaped quote", R"("password": "p\"w", "x":1)", R"("password": "<redacted>", "x":1)");
    // "code" is secret as a query parameter but not as a JSON member, where it holds the service's
    // error code. The two lists of names therefore cannot be merged.
    row("an error code stays", R"({"code":"auth_unauthorized"})", R"({"code":"auth_unauthorized"})");
    // Easy-login tickets and approval codes in paths.
    row("ticket in the status path", "GET /auth/easy-login/Qr-TOKEN_123 failed", "GET /auth/easy-login/<redacted> failed");
    // The part after "requests" is the code, so "requests" itself must not be taken for a ticket,
    // and "/approve" stays.
    row("approval code", "/auth/easy-login/requests/A1B2C3/approve", "/auth/easy-login/requests/<redacted>/approve");
    row("encoded ticket in a URL", "https://h/wp-json/lv-api/v3/auth/easy-login/ab%2Fcd?x=1",
        "https://h/wp-json/lv-api/v3/auth/easy-login/<redacted>?x=1");
    row("starting easy login carries no ticket", "POST /auth/easy-login (500)", "POST /auth/easy-login (500)");
    row("the requests list carries no code", "/auth/easy-login/requests?page=1", "/auth/easy-login/requests?page=1");
    // E-mail addresses.
    row("e-mail address", "no user user.name+tag@mail.example.co here", "no user <email> here");
    row("an address without a dotted domain stays", "a@localhost", "a@localhost");
    // Mobile numbers.
    row("09 and ten digits", "call 09121234567 now", "call <phone> now");
    row("+98", "+989121234567", "<phone>");
    row("0098", "00989121234567", "<phone>");
    row("without 0", "9121234567", "<phone>");
    // The digits are not ASCII, so a pattern built on 0-9 alone would let this number through.
    row("Persian digits", "شماره ۰۹۱۲۱۲۳۴۵۶۷", "شماره <phone>");
    row("Persian country code", "+۹۸۹۱۲۱۲۳۴۵۶۷ و ۹۸۹۱۲۱۲۳۴۵۶۷", "<phone> و <phone>");
    // The bare country code is accepted in Persian digits, as in the row above, but not in Latin
    // ones, where a 12-digit number is often something else.
    row("Latin 98 without + or 00 stays", "989121234567", "989121234567");
    row("a longer number stays", "091212345678", "091212345678");
    row("a landline stays", "02112345678", "02112345678");
    // What carries no secret stays as it is.
    row("request id", "ServerFailure(401 auth_unauthorized LOGIN request=0123456789abcdef0123456789abcdef)",
        "ServerFailure(401 auth_unauthorized LOGIN request=0123456789abcdef0123456789abcdef)");
    row("a parse error", "ModelReadError\nCould not create `HomeFeed`.", "ModelReadError\nCould not create `HomeFeed`.");
}

void TelemetryTest::scrub()
{
    QFETCH(QString, text);
    QFETCH(QString, scrubbed);
    QCOMPARE(Telemetry::scrub(text), scrubbed);
}

void TelemetryTest::secretSettingsNeverRecorded()
{
    TelemetryFixture fx;
    Telemetry &t = fx.start();
    // Secrets are replaced when an event is recorded, so they have to be set before the first
    // error. The five-letter "short" is not replaced: removing such a short text would also damage
    // ordinary words.
    t.setSecrets({"S3cr3t-Signing-Key", "short"});
    t.error(plain("signing with S3cr3t-Signing-Key failed (short)"), QString("key S3cr3t-Signing-Key"));
    const QJsonObject event = t.queue().first().toQJson();
    QCOMPARE(event.value("message").toString(), QString("signing with <redacted> failed (short)"));
    QCOMPARE(event.value("stack").toString(), QString("key <redacted>"));
}

void TelemetryTest::startedByTheCoreServices()
{
    testservice::TestService service(sharedPki(), {kSigningKey, {}});
    const QUrl base = service.baseUrl(service.openBase(BaseMode::Normal));
    AppEnvironment env;
    env.apiFallbacks = {base};
    env.configPublicKey = QString::fromLatin1(service.mirrors().publicKey().toBase64());
    env.signingKey = QString::fromLatin1(kSigningKey);
    ManualClock clock(QDateTime::currentMSecsSinceEpoch());
    MemoryStore preferences;
    MemoryStore tokens;
    NoDeviceInfo noInfo;
    CorePlatform platform;
    // The platform holds plain pointers to local objects. They are declared before "started" and
    // are therefore destroyed after the services that use them.
    platform.preferences = &preferences;
    platform.clock = &clock;
    platform.deviceInfo = &noInfo;
    platform.appVersion = "1.4.2";
    platform.tls = trustingTestCa();
    CoreStart started = await(LvCoreServices::start(env, "windows", tokens, platform));
    // On failure there are no services and the reason is in error, so this check has to come
    // before the first use of the pointer.
    QVERIFY2(started.services, qPrintable(started.error));
    Telemetry &t = started.services->telemetry();
    QCOMPARE(preferences.values.value(Telemetry::installIdKey), t.installId());

    // Hooked into the client, and never recording the signing key.
    QVERIFY(await(started.services->api().send<QJsonValue>(ApiRequest::get("/home"), rawData())).isSuccess());
    // Exactly one id, from the call to /home just made.
    QCOMPARE(t.recentRequestIds().size(), 1);
    // The test does not call setSecrets(); the key is known because the services passed it on when
    // they started the telemetry.
    t.error(plain("key was " + QString::fromLatin1(kSigningKey)));
    QCOMPARE(t.queue().first().toQJson().value("message").toString(), QString("key was <redacted>"));
}

// Runs with a QCoreApplication, which provides the event loop for timers and network without
// needing a display. The class with Q_OBJECT is defined in a source file, so its moc output has to
// be included after it.
QTEST_GUILESS_MAIN(TelemetryTest)
#include "tst_core_telemetry.moc"
