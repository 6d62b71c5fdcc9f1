/*
 * Checks how a response body is decoded into an Envelope, how its meta and error parts become
 * ApiMeta and ServerFailure, and how failures are turned into user texts and log lines. The
 * parsing tests are table-driven: a _data slot fills the rows, and QtTest runs the slot of the
 * same name once for each row. meta() and failure() decode a body first and stop if that fails, so
 * they build on what the decode table settles. The last test leaves parsing aside and checks that
 * AppEvents delivers an event at once, and not to a listener that connects later.
 */
#include "api/app_events.h"
#include "api/envelope.h"
#include "api/failure_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace lv;

namespace {

// QJsonDocument takes an object or an array at the top, so the text is wrapped in brackets and
// element 0 is taken out again. This lets a bare value such as "NONE" or 1 be written in a table.
// A text that does not parse gives an empty array, whose at(0) is Undefined rather than a crash.
QJsonValue json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

} // namespace

class EnvelopeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decode_data();
    void decode();
    void meta_data();
    void meta();
    void failure_data();
    void failure();
    void serverActionParse_data();
    void serverActionParse();
    void failureText_data();
    void failureText();
    void logLines();
    void eventsReachOnlyCurrentListeners();
};

void EnvelopeTest::decode_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("isEnvelope");
    // Compared only where isEnvelope is true; in the other rows the false is a filler.
    QTest::addColumn<bool>("success");
    QTest::newRow("success") << QByteArray(R"({"success":true,"data":1})") << true << true;
    // A refusal by the server is still an envelope: the result has a value and its success is
    // false. No error object is needed for that.
    QTest::newRow("failure") << QByteArray(R"({"success":false})") << true << false;
    // success has to be a JSON boolean. The text "true" is not converted, and the body counts as
    // no envelope at all rather than as a failed one.
    QTest::newRow("success as text") << QByteArray(R"({"success":"true"})") << false << false;
    QTest::newRow("no success") << QByteArray(R"({"data":1})") << false << false;
    QTest::newRow("array") << QByteArray(R"([{"success":true}])") << false << false;
    QTest::newRow("html") << QByteArray("<html>502</html>") << false << false;
    QTest::newRow("empty") << QByteArray() << false << false;
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is an opening parenthesis and not a
    // continuation byte. The whole body is refused, although success itself is readable. The bytes
    // need an ordinary literal, because a raw one would not turn \x into a byte.
    QTest::newRow("malformed UTF-8 in a text")
        << QByteArray("{\"success\":true,\"data\":\"\xC3\x28\"}") << false << false;
    // The cut comes after a complete success member, which shows that nothing is taken from a body
    // that does not parse to its end.
    QTest::newRow("truncated") << QByteArray(R"({"success":true,"da)") << false << false;
}

void EnvelopeTest::decode()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, isEnvelope);
    QFETCH(bool, success);
    const auto envelope = Envelope::decode(body);
    QCOMPARE(envelope.has_value(), isEnvelope);
    // A refused body leaves the optional empty, so it must not be dereferenced.
    if (envelope)
        QCOMPARE(envelope->success, success);
}

void EnvelopeTest::meta_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("requestId");
    QTest::addColumn<qint64>("serverTime"); // -1: none
    QTest::addColumn<bool>("hasPagination");
    QTest::addColumn<qint64>("page");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<bool>("hasMore");
    QTest::addColumn<qint64>("configVersion");

    // "client-id" is the fallback that meta() hands to ApiMeta::fromJson; it shows up wherever the
    // body brings no request_id.
    QTest::newRow("no data, no meta") << QByteArray(R"({"success":true})") << "client-id" << qint64(-1) << false
                                      << qint64(0) << qint64(0) << false << qint64(0);
    // The two raw literals join into one body. Here request_id "srv" wins over the fallback.
    // api_version, per_page and total_pages are in the body but are not compared.
    QTest::newRow("full meta")
        << QByteArray(R"({"success":true,"meta":{"request_id":"srv","server_time":1700000000,"api_version":"v3",)"
                      R"("config_version":7,"pagination":{"page":2,"per_page":20,"total":95,"total_pages":5,"has_more":true}}})")
        << "srv" << qint64(1700000000) << true << qint64(2) << qint64(95) << true << qint64(7);
    // Fractions are cut, not rounded: 1700000000.9 gives 1700000000, 3.7 gives 3 and 1.5 gives 1.
    // The members left out of the pagination object read as 0 and false.
    QTest::newRow("fractional numbers truncated")
        << QByteArray(R"({"success":true,"meta":{"server_time":1700000000.9,"config_version":3.7,"pagination":{"page":1.5}}})")
        << "client-id" << qint64(1700000000) << true << qint64(1) << qint64(0) << false << qint64(3);
    // The pagination object exists, so hasPagination is true even though its one member has the
    // wrong type and falls back to false.
    QTest::newRow("has_more as text is false")
        << QByteArray(R"({"success":true,"meta":{"pagination":{"has_more":"true"}}})") << "client-id" << qint64(-1)
        << true << qint64(0) << qint64(0) << false << qint64(0);
    // A list in place of the object means no pagination, not a failed read. The page, total and
    // hasMore columns are then not compared.
    QTest::newRow("pagination as list is none")
        << QByteArray(R"({"success":true,"meta":{"pagination":[]}})") << "client-id" << qint64(-1) << false
        << qint64(0) << qint64(0) << false << qint64(0);
    // A meta of the wrong type gives the same values as no meta at all, and a body with success
    // false has its meta read just the same.
    QTest::newRow("meta as list reads empty") << QByteArray(R"({"success":false,"meta":[1]})") << "client-id"
                                              << qint64(-1) << false << qint64(0) << qint64(0) << false << qint64(0);
}

void EnvelopeTest::meta()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, requestId);
    QFETCH(qint64, serverTime);
    QFETCH(bool, hasPagination);
    QFETCH(qint64, page);
    QFETCH(qint64, total);
    QFETCH(bool, hasMore);
    QFETCH(qint64, configVersion);

    const auto envelope = Envelope::decode(body);
    // QVERIFY returns from the test when it fails, so the dereference below is not reached with an
    // empty optional.
    QVERIFY(envelope);
    const ApiMeta meta = ApiMeta::fromJson(envelope->meta(), "client-id");
    QCOMPARE(meta.requestId, requestId);
    // value_or(-1) maps an absent time to the table's mark for none, so no row can use -1 as a
    // real server time.
    QCOMPARE(meta.serverTime.value_or(-1), serverTime);
    QCOMPARE(meta.pagination.has_value(), hasPagination);
    if (meta.pagination) {
        QCOMPARE(meta.pagination->page, page);
        QCOMPARE(meta.pagination->total, total);
        QCOMPARE(meta.pagination->hasMore, hasMore);
    }
    QCOMPARE(meta.configVersion, configVersion);
}

void EnvelopeTest::failure_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("hasFailure");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("action");
    QTest::addColumn<QByteArray>("details");

    // The details column holds JSON text, which failure() parses before comparing, so spacing and
    // key order do not matter.
    QTest::newRow("full error")
        << QByteArray(R"({"success":false,"error":{"code":"session_limit_reached","message":"پیام","action":"FIX_INPUT",)"
                      R"("details":{"max":2}}})")
        << true << "session_limit_reached" << "پیام" << int(ServerAction::fixInput) << QByteArray(R"({"max":2})");
    QTest::newRow("code only") << QByteArray(R"({"success":false,"error":{"code":"x"}})") << true << "x" << ""
                               << int(ServerAction::unknown) << QByteArray("{}");
    // An error object is enough to make a failure, even an empty one: the code becomes "unknown",
    // the message stays empty, the action is unknown and the details are an empty object.
    QTest::newRow("empty error object") << QByteArray(R"({"success":false,"error":{}})") << true << "unknown" << ""
                                        << int(ServerAction::unknown) << QByteArray("{}");
    // Details that are not an object are replaced by an empty one; the failure itself is still
    // reported.
    QTest::newRow("details as text") << QByteArray(R"({"success":false,"error":{"details":"no"}})") << true
                                     << "unknown" << "" << int(ServerAction::unknown) << QByteArray("{}");
    QTest::newRow("details as list") << QByteArray(R"({"success":false,"error":{"details":[1]}})") << true
                                     << "unknown" << "" << int(ServerAction::unknown) << QByteArray("{}");
    // Without an error object there is no ServerFailure to build. In this row and the next the
    // columns after hasFailure are fillers, because failure() returns before it reads them.
    QTest::newRow("no error object") << QByteArray(R"({"success":false})") << false << "" << ""
                                     << int(ServerAction::unknown) << QByteArray("{}");
    QTest::newRow("error as text") << QByteArray(R"({"success":false,"error":"bad"})") << false << "" << ""
                                   << int(ServerAction::unknown) << QByteArray("{}");
}

void EnvelopeTest::failure()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, hasFailure);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(int, action);
    QFETCH(QByteArray, details);

    const auto envelope = Envelope::decode(body);
    QVERIFY(envelope);
    // Filled by hand, so the checks on serverTime and requestId test that they are carried over
    // from meta, whatever ApiMeta::fromJson does.
    ApiMeta meta;
    meta.requestId = "rid";
    meta.serverTime = 42;
    // The status comes from the caller, since the body does not contain it.
    const auto f = envelope->failure(401, meta);
    QCOMPARE(f.has_value(), hasFailure);
    if (!f)
        return;
    QCOMPARE(f->status, 401);
    QCOMPARE(f->code, code);
    QCOMPARE(f->message, message);
    QCOMPARE(int(f->action), action);
    QCOMPARE(f->details, QJsonDocument::fromJson(details).object());
    // An absent time turns into 0, which differs from 42 and so fails the check.
    QCOMPARE(f->serverTime.value_or(0), 42);
    QCOMPARE(f->requestId, QString("rid"));
}

// Matching is exact and case-sensitive: "LOGIN" gives login, while "login" gives unknown. Values
// that are not text also give unknown instead of an error.
void EnvelopeTest::serverActionParse_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("action");
    QTest::newRow("NONE") << json("\"NONE\"") << int(ServerAction::none);
    QTest::newRow("FIX_INPUT") << json("\"FIX_INPUT\"") << int(ServerAction::fixInput);
    QTest::newRow("LOGIN") << json("\"LOGIN\"") << int(ServerAction::login);
    QTest::newRow("REAUTH_APP") << json("\"REAUTH_APP\"") << int(ServerAction::reauthApp);
    QTest::newRow("FORBIDDEN") << json("\"FORBIDDEN\"") << int(ServerAction::forbidden);
    QTest::newRow("NOT_FOUND") << json("\"NOT_FOUND\"") << int(ServerAction::notFound);
    QTest::newRow("RETRY") << json("\"RETRY\"") << int(ServerAction::retry);
    QTest::newRow("RETRY_LATER") << json("\"RETRY_LATER\"") << int(ServerAction::retryLater);
    QTest::newRow("FORCE_UPDATE") << json("\"FORCE_UPDATE\"") << int(ServerAction::forceUpdate);
    QTest::newRow("BUY_PLAN") << json("\"BUY_PLAN\"") << int(ServerAction::buyPlan);
    QTest::newRow("lower case") << json("\"login\"") << int(ServerAction::unknown);
    QTest::newRow("unknown text") << json("\"UNKNOWN\"") << int(ServerAction::unknown);
    QTest::newRow("number") << json("1") << int(ServerAction::unknown);
    // Undefined is what QJsonObject returns for an absent key, so a lookup can be passed on
    // without checking first that the key exists.
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << int(ServerAction::unknown);
}

void EnvelopeTest::serverActionParse()
{
    QFETCH(QJsonValue, value);
    QFETCH(int, action);
    QCOMPARE(int(parseServerAction(value)), action);
}

// kind chooses which failure type is built. message matters for kind 0 and problem for kind 1;
// elsewhere they are fillers.
void EnvelopeTest::failureText_data()
{
    QTest::addColumn<int>("kind"); // 0 server, 1 connection, 2 invalid response
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("text");

    // Two rows share this text: a server failure with an empty message reads the same to the user
    // as an invalid response.
    const QString invalid = "پاسخ نامعتبری از سرور رسید. چند لحظه بعد دوباره تلاش کنید.";
    QTest::newRow("server message as is") << 0 << "نام کاربری اشتباه است" << 0 << "نام کاربری اشتباه است";
    QTest::newRow("server without message") << 0 << "" << 0 << invalid;
    QTest::newRow("unreachable") << 1 << "" << int(ConnectionProblem::unreachable)
                                 << "اتصال به سرور برقرار نشد. اینترنت را بررسی کنید و دوباره تلاش کنید.";
    QTest::newRow("timeout") << 1 << "" << int(ConnectionProblem::timeout)
                             << "سرور دیر پاسخ داد. چند لحظه بعد دوباره تلاش کنید.";
    QTest::newRow("insecure")
        << 1 << "" << int(ConnectionProblem::insecure)
        << "اتصال امن برقرار نشد. اگر فیلترشکن روشن است خاموشش کنید و ساعت دستگاه را بررسی کنید.";
    QTest::newRow("invalid response") << 2 << "" << 0 << invalid;
}

void EnvelopeTest::failureText()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(int, problem);
    QFETCH(QString, text);

    if (kind == 0) {
        // Code, action, details and status never change the text.
        for (const ServerAction action : {ServerAction::login, ServerAction::unknown, ServerAction::forceUpdate}) {
            // Initialised by position, so a change in the order of ServerFailure's members has to
            // be followed here and in logLines().
            ServerFailure f{500, "lv_api_maintenance", message, action, QJsonObject{{"a", 1}}, 1, "r"};
            QCOMPARE(FailureText::of(f), text);
        }
    } else if (kind == 1) {
        QCOMPARE(FailureText::of(ConnectionFailure{ConnectionProblem(problem), "r"}), text);
    } else {
        QCOMPARE(FailureText::of(InvalidResponseFailure{200, "parse: x", "r"}), text);
    }
}

// Each line names the failure type and ends with the request id. The action appears in its wire
// form, LOGIN, and the server's message "m" is left out of the line.
void EnvelopeTest::logLines()
{
    const ApiFailure server = ServerFailure{401, "auth_unauthorized", "m", ServerAction::login, {}, {}, "r1"};
    const ApiFailure connection = ConnectionFailure{ConnectionProblem::timeout, "r2"};
    const ApiFailure invalid = InvalidResponseFailure{502, "not_an_envelope", "r3"};
    QCOMPARE(server.toString(), QString("ServerFailure(401 auth_unauthorized LOGIN request=r1)"));
    QCOMPARE(connection.toString(), QString("ConnectionFailure(timeout request=r2)"));
    QCOMPARE(invalid.toString(), QString("InvalidResponseFailure(502 not_an_envelope request=r3)"));
    QCOMPARE(server.requestId(), QString("r1"));
    QCOMPARE(invalid.requestId(), QString("r3"));
}

void EnvelopeTest::eventsReachOnlyCurrentListeners()
{
    AppEvents events;
    // Nobody is connected yet, so this event has to be lost. Its failure is a default one, which
    // lets the code check at the end tell it from the second event.
    events.emitEvent(AppEvent::maintenance(ServerFailure{}));
    QSignalSpy spy(&events, &AppEvents::raised);
    ServerFailure f;
    f.code = "lv_api_maintenance";
    events.emitEvent(AppEvent::maintenance(f));
    QCOMPARE(spy.size(), 1); // delivered at once, the earlier one not replayed
    // The first at(0) picks the emission, the second its first argument, which is stored as a
    // QVariant.
    const auto event = spy.at(0).at(0).value<AppEvent>();
    QCOMPARE(event.kind, AppEvent::Kind::maintenance);
    QCOMPARE(event.failure.code, QString("lv_api_maintenance"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include has to follow
// because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(EnvelopeTest)
#include "tst_core_envelope.moc"
