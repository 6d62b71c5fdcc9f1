/*
 * Checks how the API client signs, sends, repeats and gives up requests, with a test service that
 * records what arrives. Each test builds its own ServiceRig, sets the service or its bases to
 * misbehave, calls send(), and then compares the outcome with the requests seen, the session, the
 * base registry and the events raised. The counts matter as much as the outcomes, since most rules
 * here limit how often something is sent again. Tests of concurrent calls start their tasks before
 * waiting for the first one, because QCoro tasks begin to run as soon as they are called.
 */
#include "support/outcome.h"
#include "support/service_rig.h"

#include "request_signature.h"

#include <QJsonArray>
#include <vector>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace lv;
using namespace lv::test;
using testservice::BaseMode;
using testservice::Reply;

namespace {

// The key is the only difference between the two forms. The failover rows use it to show that a
// POST which timed out is resent only when it carries one.
ApiRequest post(QString path, bool withKey)
{
    ApiRequest r = ApiRequest::withBody("POST", std::move(path), OrderedJsonObject{{"text", "سلام"}});
    if (withKey)
        r.idempotencyKey = "key-1";
    return r;
}

} // namespace

class ApiClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { sharedPki(); }
    void signedRequestOnTheWire();
    void bodyWithIdempotencyKey();
    void failover_data();
    void failover();
    void baseListRefreshFromMirrors();
    void noBaseFailsAtOnce();
    void expiringTokenRefreshedOnceForConcurrentCalls();
    void unauthorizedRefreshesOnceAndResends();
    void skewedClockCorrectedAndResent();
    void reauthAppResendsAtMostOnce_data();
    void reauthAppResendsAtMostOnce();
    void refreshConflict_data();
    void refreshConflict();
    void signedRouteOfTheBasePath_data();
    void signedRouteOfTheBasePath();
    void appEvents_data();
    void appEvents();
    void concurrentExpiryEndsTheSessionOnce();
    void configHints();
    void refusedQueryKeySendsNothing();
    void readerFailureIsParseFailure();
};

// Follows one plain GET from the caller to the service and back: the signed query, the headers in
// their order, and the request id, which has to be the same in all the places it appears.
void ApiClientTest::signedRequestOnTheWire()
{
    ServiceRig rig({BaseMode::Normal});
    QList<ApiCall> calls;
    // The hook gets one record for each finished call. Its path is the one the caller gave,
    // without the base path that the service sees.
    rig.api->onCall = [&calls](const ApiCall &call) { calls << call; };

    // The three entries show the three cases: a number, a text with a blank that becomes %20, and
    // an empty value that is left out of the query together with its key.
    ApiRequest request = ApiRequest::get("/home", {{"page", 2}, {"q", "a b"}, {"sort", QVariant()}});
    const auto result = await(rig.api->send<QJsonValue>(request, rawData()));
    QVERIFY2(result.isSuccess(), qPrintable(outcomeOf(result)));

    QCOMPARE(rig.service.requests().size(), 1);
    const auto &seen = rig.service.requests().first();
    QVERIFY(seen.signatureValid);
    QCOMPARE(seen.method, QByteArray("GET"));
    QCOMPARE(seen.path, QString("/wp-json/lv-api/v3/home"));
    QCOMPARE(seen.rawQuery, QByteArray("page=2&q=a%20b")); // the signed text, as sent

    // Headers added by the network layer are filtered out, so the order of the client's own can be
    // compared. The names looked for include Authorization and the two content headers: if one
    // were sent with this GET it would land in the list and fail the comparison.
    QList<QByteArray> ours;
    const QList<QByteArray> names{"X-LV-Timestamp", "X-LV-Nonce", "X-LV-Signature", "Accept", "X-Platform",
                                  "X-App-Version", "X-Request-Id", "Authorization", "content-type",
                                  "content-length"};
    for (const auto &[name, value] : seen.headers)
        if (names.contains(name))
            ours << name;
    QCOMPARE(ours, (QList<QByteArray>{"X-LV-Timestamp", "X-LV-Nonce", "X-LV-Signature", "Accept", "X-Platform",
                                      "X-App-Version", "X-Request-Id"}));
    QCOMPARE(seen.header("Accept"), QByteArray("application/json"));
    QCOMPARE(seen.header("X-Platform"), QByteArray("windows"));
    QCOMPARE(seen.header("X-App-Version"), QByteArray("1.4.2"));
    // The id is new for each call, so its form is checked: 32 lower-case hexadecimal digits.
    const QByteArray id = seen.header("X-Request-Id");
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(QString::fromLatin1(id)).hasMatch());

    // The same id comes back in the result and in the hook's record, which lets a caller match its
    // call with a request of the service.
    QCOMPARE(result.success()->meta.requestId, QString::fromLatin1(id));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].path, QString("/home"));
    QCOMPARE(calls[0].requestId, QString::fromLatin1(id));
    QVERIFY(!calls[0].failure);
}

void ApiClientTest::bodyWithIdempotencyKey()
{
    ServiceRig rig({BaseMode::Normal});
    // Hands the body back as text, not as parsed JSON, so the order of the members can be compared
    // after the round trip.
    rig.service.route("POST", "/echo", [](const testservice::Call &call) {
        return Reply::ok(QString::fromUtf8(call.request.body));
    });

    // A member of that name keeps its place; otherwise the key comes last.
    const struct
    {
        // What the caller builds, and below it the exact bytes that have to leave.
        OrderedJsonObject body;
        QByteArray sent;
    } cases[] = {
        {OrderedJsonObject{{"z", 1}, {"a", "ب"}}, R"({"z":1,"a":"ب","idempotency_key":"key-1"})"},
        {OrderedJsonObject{{"idempotency_key", "old"}, {"a", true}}, R"({"idempotency_key":"key-1","a":true})"},
    };
    for (const auto &c : cases) {
        ApiRequest request = ApiRequest::withBody("POST", "/echo", c.body);
        request.idempotencyKey = "key-1";
        const auto result = await(rig.api->send<QJsonValue>(request, rawData()));
        QVERIFY2(result.isSuccess(), qPrintable(outcomeOf(result)));
        QCOMPARE(result.success()->data.toString().toUtf8(), c.sent);
        const auto &seen = rig.service.requests().last();
        // The signature has to cover the body with the key already in it. Signing first and adding
        // the key afterwards would make this false.
        QVERIFY(seen.signatureValid);
        QCOMPARE(seen.header("content-type"), QByteArray("application/json; charset=utf-8"));
        // The length counts UTF-8 bytes and not characters: the first body has 41 characters, and
        // its one Persian letter takes two bytes, which makes 42.
        QCOMPARE(seen.header("content-length"), QByteArray::number(c.sent.size()));
    }
}

// The rows set out when a call moves on to the next base. A GET does so after a failed connection
// or a time-out. A POST does so when the request did not get through, when a 403 page came instead
// of an envelope, or after a time-out if it has a key.
void ApiClientTest::failover_data()
{
    QTest::addColumn<QList<BaseMode>>("modes");
    // The status a base in NonEnvelope mode answers with; 0 leaves the setting alone.
    QTest::addColumn<int>("htmlStatus");
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QList<int>>("requests"); // requests each base saw
    QTest::addColumn<int>("current");         // the registry's current base afterwards

    using M = QList<BaseMode>;
    // Neither of the first two bases sees a request, because the connection ends before one can be
    // sent. The third answers and becomes the current one.
    QTest::newRow("GET past refused and bad certificate") << M{BaseMode::Refuse, BaseMode::BadCert, BaseMode::Normal}
                                                          << 0 << "GET" << false << "success" << QList<int>{0, 0, 1}
                                                          << 2;
    // The stalled base did receive the request, hence 1 for both. Repeating a GET does no harm.
    QTest::newRow("GET past a stalled base") << M{BaseMode::Stall, BaseMode::Normal} << 0 << "GET" << false
                                             << "success" << QList<int>{1, 1} << 1;
    // The service may have carried out the request before the time ran out, and sending it again
    // could do the work twice. So the call ends and the second base sees nothing.
    QTest::newRow("POST receive time-out is not resent") << M{BaseMode::Stall, BaseMode::Normal} << 0 << "POST"
                                                         << false << "connection:timeout" << QList<int>{1, 0} << 0;
    // With the key the service can recognise the repeat, so the same time-out now moves on.
    QTest::newRow("POST with key resent after a time-out") << M{BaseMode::Stall, BaseMode::Normal} << 0 << "POST"
                                                           << true << "success" << QList<int>{1, 1} << 1;
    // This time-out comes before anything was sent, so the POST can go to the next base even
    // without a key.
    QTest::newRow("POST connect time-out moves on") << M{BaseMode::StallConnect, BaseMode::Normal} << 0 << "POST"
                                                    << false << "success" << QList<int>{0, 1} << 1;
    QTest::newRow("POST refused moves on") << M{BaseMode::Refuse, BaseMode::Normal} << 0 << "POST" << false
                                           << "success" << QList<int>{0, 1} << 1;
    // The base counted a request and answered with a page. A 403 page is taken as a refusal in
    // front of the service, and the call moves on.
    QTest::newRow("POST 403 page moves on") << M{BaseMode::NonEnvelope, BaseMode::Normal} << 403 << "POST" << false
                                            << "success" << QList<int>{1, 1} << 1;
    // A 502 page leaves open whether the request was carried out, so a POST without a key stops
    // here.
    QTest::newRow("POST 502 page ends") << M{BaseMode::NonEnvelope, BaseMode::Normal} << 502 << "POST" << false
                                        << "invalid:not_an_envelope" << QList<int>{1, 0} << 0;
    // The refused base alone would give "connection:unreachable". The outcome is that of the base
    // tried last, and the current base does not change.
    QTest::newRow("every base fails: the last failure") << M{BaseMode::Refuse, BaseMode::BadCert} << 0 << "GET"
                                                        << false << "connection:insecure" << QList<int>{0, 0} << 0;
    QTest::newRow("current base answering is kept") << M{BaseMode::Normal, BaseMode::Refuse} << 0 << "POST" << false
                                                    << "success" << QList<int>{1, 0} << 0;
}

void ApiClientTest::failover()
{
    QFETCH(QList<BaseMode>, modes);
    QFETCH(int, htmlStatus);
    QFETCH(QString, method);
    QFETCH(bool, withKey);
    QFETCH(QString, outcome);
    QFETCH(QList<int>, requests);
    QFETCH(int, current);

    ServiceRig rig(modes);
    // These limits decide how long a row with a stalled base waits before the time-out it is
    // about.
    rig.api->setTimeouts({600, 600, 600});
    for (int i = 0; i < modes.size(); ++i)
        if (htmlStatus)
            rig.service.setNonEnvelopeStatus(i, htmlStatus);
    rig.service.route("POST", "/comments", [](const testservice::Call &) { return Reply::ok(QJsonObject{}); });

    // The GET uses a route that the service has by itself; the POST goes to the one registered
    // above.
    const ApiRequest request = method == "GET" ? ApiRequest::get("/home") : post("/comments", withKey);
    const auto result = await(rig.api->send<QJsonValue>(request, rawData()));
    QCOMPARE(outcomeOf(result), outcome);
    // Checks each base by itself. The total alone would not show that a failed base was asked
    // again or that one was skipped.
    for (int i = 0; i < modes.size(); ++i)
        QCOMPARE(rig.service.baseStats(i).requests, requests[i]);

    // Waited for, since the registry need not have switched at the moment the result arrives.
    QTRY_COMPARE(rig.registry->currentIndex(), current);
    // The choice is stored as an address and not as a position. Base 0 is the starting point, so
    // no stored value is expected for it.
    if (current > 0)
        QCOMPARE(rig.preferences.values.value("lv.domains.current"), rig.fallbacks[current].toString());
}

// Plays through the fetching of a new base list when all known bases fail: a fetch that finds
// nothing, one held back because the last was too recent, one forced by the retry flag, and one
// whose list brings nothing new. The mirror's hit count shows after each call whether a fetch took
// place.
void ApiClientTest::baseListRefreshFromMirrors()
{
    // Base 0 refuses; base 1 holds the mirror and is the base the mirror names.
    ServiceRig rig({BaseMode::Refuse});
    testservice::TestService *service = &rig.service;
    // Opened after the rig was made and so not among its fallbacks. The client can learn of this
    // base only from the mirror.
    const int good = service->openBase(BaseMode::Normal);
    const QUrl mirror = service->addMirror(service->openBase(BaseMode::Normal));
    service->mirrors().setMode(mirror, testservice::MirrorMode::NotFound);
    // The registry asks the mirror added after it was made.
    rig.registry = std::make_unique<DomainRegistry>(
        rig.preferences, QList<QUrl>{mirror}, QList<QUrl>{}, rig.fallbacks,
        QString::fromLatin1(service->mirrors().publicKey().toBase64()), makeMirrorFetcher(rig.clock, trustingTestCa()),
        rig.clock);
    // The client holds a reference to the registry, so replacing the registry means building a new
    // client too, and the new one needs the test certificates set again before its first call.
    rig.api = std::make_unique<ApiClient>(rig.serverClock, rig.device, *rig.registry, rig.events, rig.session,
                                          *rig.signer);
    rig.api->setSslConfiguration(trustingTestCa());
    const auto home = [&rig](bool retry) {
        ApiRequest r = ApiRequest::get("/home");
        r.retry = retry;
        return outcomeOf(await(rig.api->send<QJsonValue>(r, rawData())));
    };

    // First failure: a refresh runs and finds nothing.
    QCOMPARE(home(false), QString("connection:unreachable"));
    // The failed call has asked the mirror once. That time counts for the throttle even though no
    // list was found.
    QCOMPARE(service->mirrors().stats(mirror).hits, 1);

    // A newer list now waits at the mirror, but the last refresh began 10 s ago.
    testservice::MirrorDocument doc;
    // A list is taken when its version is higher than the one in use, so the version goes up with
    // each new document in this test.
    doc.version = 2;
    doc.apiBases = {service->baseUrl(good).toString()};
    service->mirrors().setDocument(mirror, doc);
    service->mirrors().setMode(mirror, testservice::MirrorMode::Good);
    rig.clock.advanceSeconds(10);
    QCOMPARE(home(false), QString("connection:unreachable"));
    // Still 1: the list is ready at the mirror, but the call failed without asking for it.
    QCOMPARE(service->mirrors().stats(mirror).hits, 1);

    // The retry flag lifts the throttle; the new base answers.
    QCOMPARE(home(true), QString("success"));
    QCOMPARE(service->mirrors().stats(mirror).hits, 2);
    QCOMPARE(rig.registry->version(), 2);
    // The call was repeated within the same send(), which is why the caller sees a success and not
    // the failure that led to the fetch.
    QCOMPARE(rig.registry->current(), service->baseUrl(good));

    // A newer list holding only bases this call already tried ends the call, with one refresh.
    service->setBaseMode(good, BaseMode::Refuse);
    // The version is new but the address is the same. Without a memory of the bases already tried,
    // the call could go round between failing and fetching.
    doc.version = 3;
    doc.apiBases = {service->baseUrl(good).toString()};
    service->mirrors().setDocument(mirror, doc);
    // Enough to pass the throttle without the retry flag, where 10 seconds were not.
    rig.clock.advanceSeconds(31);
    QCOMPARE(home(false), QString("connection:unreachable"));
    QCOMPARE(service->mirrors().stats(mirror).hits, 3);
    // The list is adopted although it did not help this call.
    QCOMPARE(rig.registry->version(), 3);
}

// With an empty base list there is nothing to try. The call has to end with a failure the caller
// can show, and not hang or throw.
void ApiClientTest::noBaseFailsAtOnce()
{
    ServiceRig rig({});
    const auto result = await(rig.api->send<QJsonValue>(ApiRequest::get("/home"), rawData()));
    QCOMPARE(outcomeOf(result), QString("connection:unreachable"));
}

void ApiClientTest::expiringTokenRefreshedOnceForConcurrentCalls()
{
    ServiceRig rig({BaseMode::Normal});
    // The token would still be accepted for 30 seconds, but the client renews it before sending
    // when less than the margin is left.
    const auto old = rig.signIn(/*accessTtl=*/30); // within the 60 s margin

    // A std::vector is used because the tasks can be moved but not copied. All five calls are
    // started before the first is waited for, so they meet the expiring token together.
    std::vector<QCoro::Task<ApiResult<QJsonValue>>> calls;
    for (int i = 0; i < 5; ++i)
        calls.push_back(rig.api->send<QJsonValue>(ApiRequest::get("/me", {}, true), rawData()));
    for (auto &call : calls) {
        const auto result = await(std::move(call));
        QVERIFY2(result.isSuccess(), qPrintable(outcomeOf(result)));
    }
    // The first call starts the refresh and the others wait for the same one. A refresh for each
    // call would send the same refresh token five times.
    QCOMPARE(rig.service.refreshCount(), 1);
    const auto me = rig.seen("/me");
    QCOMPARE(me.size(), 5);
    for (const auto &r : me) {
        QVERIFY(r.signatureValid);
        QCOMPARE(r.header("Authorization"), "Bearer " + rig.session.tokens()->accessToken.toUtf8());
        // No call went out with the old token, so none had to be refused first.
        QVERIFY(r.header("Authorization") != "Bearer " + old.accessToken.toUtf8());
    }
    // The refresh sent the device object of the identity.
    const auto refresh = rig.seen("/auth/refresh");
    QCOMPARE(refresh.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(refresh[0].body).object();
    // The refresh used the pair from before, and it carries no Authorization header: its proof is
    // the refresh token in the body.
    QCOMPARE(body.value("refresh_token").toString(), old.refreshToken);
    QCOMPARE(body.value("device").toObject().value("id").toString(), rig.device.id);
    QVERIFY(!refresh[0].header("Authorization").size());
}

void ApiClientTest::unauthorizedRefreshesOnceAndResends()
{
    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    // The tokens become invalid at the service while the client still believes in them, so here
    // the refresh is started by a refusal and not by the expiry time.
    rig.service.expireAccessTokens();
    // Both refusals must arrive while the one refresh is still under way.
    rig.service.setAnswerDelay(0, 300);

    auto first = rig.api->send<QJsonValue>(ApiRequest::get("/me", {}, true), rawData());
    auto second = rig.api->send<QJsonValue>(ApiRequest::get("/me", {}, true), rawData());
    QCOMPARE(outcomeOf(await(std::move(first))), QString("success"));
    QCOMPARE(outcomeOf(await(std::move(second))), QString("success"));
    QCOMPARE(rig.service.refreshCount(), 1);
    // Two calls with two requests each.
    QCOMPARE(rig.seen("/me").size(), 4); // each call: refused once, resent once

    // Refused again after the resend: no second refresh; the failure's LOGIN ends the session.
    rig.service.setAnswerDelay(0, 0);
    // From now on even a fresh token is refused, so the resend after the refresh fails as well.
    rig.service.setAccessTokensExpired(true);
    const auto result = await(rig.api->send<QJsonValue>(ApiRequest::get("/me", {}, true), rawData()));
    QCOMPARE(outcomeOf(result), QString("server:auth_unauthorized"));
    // One more refresh and two more requests than before: 1 becomes 2 and 4 becomes 6. A client
    // that refreshed after each refusal would go on without end.
    QCOMPARE(rig.service.refreshCount(), 2);
    QCOMPARE(rig.seen("/me").size(), 6);
    QVERIFY(!rig.session.state().isSignedIn());
}

void ApiClientTest::skewedClockCorrectedAndResent()
{
    ServiceRig rig({BaseMode::Normal});
    // The service runs 7200 seconds ahead, so the first time stamp is outside the window it
    // accepts. The client learns the difference from the refusal.
    rig.service.setClockSkew(2 * 3600);
    const auto result = await(rig.api->send<QJsonValue>(ApiRequest::get("/home"), rawData()));
    QVERIFY2(result.isSuccess(), qPrintable(outcomeOf(result)));

    const auto home = rig.seen("/home");
    QCOMPARE(home.size(), 2); // refused for its time stamp, then resent once
    // Both signatures are right in themselves: the first request was refused for its time and not
    // for its signature.
    QVERIFY(home[0].signatureValid && home[1].signatureValid);
    // The resend is signed anew. The time stamp and the nonce are part of the signed text, so the
    // first signature could not be used again.
    QVERIFY(home[0].header("X-LV-Nonce") != home[1].header("X-LV-Nonce"));
    // Two seconds of tolerance cover the whole-second time stamps and the time the requests take.
    QVERIFY(qAbs(rig.serverClock.offset() - 2 * 3600) <= 2);
    QVERIFY(qAbs(home[1].header("X-LV-Timestamp").toLongLong() - rig.service.nowSeconds()) <= 2);
}

// A refusal with REAUTH_APP is worth one more try only when it brings a server time to correct the
// clock with. The rows count requests to show that a second refusal ends the call.
void ApiClientTest::reauthAppResendsAtMostOnce_data()
{
    QTest::addColumn<bool>("withServerTime");
    QTest::addColumn<int>("refusals"); // answered REAUTH_APP this many times, then success
    QTest::addColumn<int>("sent");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("once with a server time: resent") << true << 1 << 2 << "success";
    QTest::newRow("twice: the second ends the call") << true << 2 << 2 << "server:lv_api_timestamp_out_of_window";
    QTest::newRow("without a server time: ends at once") << false << 1 << 1
                                                         << "server:lv_api_timestamp_out_of_window";
}

void ApiClientTest::reauthAppResendsAtMostOnce()
{
    QFETCH(bool, withServerTime);
    QFETCH(int, refusals);
    QFETCH(int, sent);
    QFETCH(QString, outcome);

    ServiceRig rig({BaseMode::Normal});
    int answered = 0;
    rig.service.route("GET", "/probe", [&answered, refusals, withServerTime](const testservice::Call &) {
        // Counts up after comparing: with one refusal the first request finds 0 and is refused,
        // and the second finds 1 and gets the answer.
        if (answered++ >= refusals)
            return Reply::ok(QJsonObject{{"ok", true}});
        Reply reply = Reply::failure(401, "lv_api_timestamp_out_of_window", "ساعت دستگاه", "REAUTH_APP");
        // Replaces the time in the envelope by null, which leaves the client nothing to correct
        // its clock with.
        if (!withServerTime)
            reply.meta.insert("server_time", QJsonValue::Null);
        return reply;
    });
    const auto result = await(rig.api->send<QJsonValue>(ApiRequest::get("/probe"), rawData()));
    QCOMPARE(outcomeOf(result), outcome);
    QCOMPARE(rig.seen("/probe").size(), sent);
}

// A conflict on refresh means that the refresh token sent was already used. The token store then
// decides: a different pair there was put in by another refresh and can be used, while the same
// pair or none leaves nothing to go on with, and the session ends.
void ApiClientTest::refreshConflict_data()
{
    QTest::addColumn<QString>("stored"); // the pair in the token store when the conflict comes
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("signedIn");

    // Another refresh replaced the pair: it is taken and the call resent with it.
    QTest::newRow("stored pair differs") << "other" << "success" << true;
    QTest::newRow("stored pair is the one sent") << "same" << "server:auth_unauthorized" << false;
    QTest::newRow("nothing stored") << "none" << "server:auth_unauthorized" << false;
}

void ApiClientTest::refreshConflict()
{
    QFETCH(QString, stored);
    QFETCH(QString, outcome);
    QFETCH(bool, signedIn);

    ServiceRig rig({BaseMode::Normal});
    const auto sentPair = rig.signIn();
    rig.service.expireAccessTokens();
    // Issued after the expiry above, so this pair is accepted where the first is not.
    const auto other = rig.service.issueTokens(7); // what the other refresh stored
    if (stored == "other") {
        const QJsonObject json{{"access_token", other.accessToken},
                               {"refresh_token", other.refreshToken},
                               {"expires_at", other.expiresAt},
                               {"refresh_expires_at", other.refreshExpiresAt}};
        // Written straight into the store, past the session, which still holds the first pair in
        // memory. The client has to read the store again to notice the change.
        rig.tokens.values.insert("lv.auth.tokens", QString::fromUtf8(QJsonDocument(json).toJson()));
    } else if (stored == "none") {
        rig.tokens.values.remove("lv.auth.tokens");
    }
    rig.service.failNextRefreshWithConflict();

    const auto result = await(rig.api->send<QJsonValue>(ApiRequest::get("/me", {}, true), rawData()));
    QCOMPARE(outcomeOf(result), outcome);
    // One refresh in each case: the conflict is settled from the store and not by refreshing
    // again.
    QCOMPARE(rig.service.refreshCount(), 1);
    QCOMPARE(rig.session.state().isSignedIn(), signedIn);
    const auto me = rig.seen("/me");
    // The call is repeated only when a different pair was found; otherwise the first refusal is
    // also the last request.
    QCOMPARE(me.size(), stored == "other" ? 2 : 1);
    QCOMPARE(me.first().header("Authorization"), "Bearer " + sentPair.accessToken.toUtf8());
    if (stored == "other") {
        QCOMPARE(me.last().header("Authorization"), "Bearer " + other.accessToken.toUtf8());
        // The session has taken over the whole pair, so the next refresh will use the new refresh
        // token.
        QCOMPARE(rig.session.tokens()->refreshToken, other.refreshToken);
    }
}

// The signed route is the request path after the first "/wp-json", or the whole path when there is
// none.
void ApiClientTest::signedRouteOfTheBasePath_data()
{
    QTest::addColumn<QString>("basePath");
    QTest::addColumn<QString>("route");

    QTest::newRow("without /wp-json: the whole path") << "/lv-api/v3" << "/lv-api/v3/probe";
    // Both slashes at the end go, because the route begins with its own.
    QTest::newRow("trailing slashes dropped") << "/lv-api/v3//" << "/lv-api/v3/probe";
    // The part after the first "/wp-json" is kept whole, with the second one in it.
    QTest::newRow("cut after the first /wp-json") << "/site/wp-json/lv-api/wp-json/v3" << "/lv-api/wp-json/v3/probe";
    QTest::newRow("root base") << "/" << "/probe";
}

// The service checks the signature over its own reading of the route before it
// looks for an endpoint, so a base it does not serve still tells which route
// was signed.
void ApiClientTest::signedRouteOfTheBasePath()
{
    QFETCH(QString, basePath);
    QFETCH(QString, route);

    ServiceRig rig({BaseMode::Normal}, {}, basePath);
    const auto result = await(rig.api->send<QJsonValue>(ApiRequest::get("/probe", {{"q", "1"}}), rawData()));
    QCOMPARE(outcomeOf(result), QString("server:lv_api_no_route")); // not refused for its signature
    // A refusal inside an envelope is a real answer, so no other attempt follows.
    QCOMPARE(rig.service.requests().size(), 1);
    const auto &seen = rig.service.requests().first();
    QVERIFY(seen.signatureValid);
    // Works the signature out again from the expected route and the time stamp and nonce that were
    // sent. The service accepting it is not enough here, since this also ties it to the route
    // written in the row.
    const QByteArray expected = testservice::hmacHex(
        kSigningKey, testservice::textToSign("GET", route, "q=1", seen.header("X-LV-Timestamp").toLongLong(),
                                             seen.header("X-LV-Nonce"), QByteArray()));
    QCOMPARE(seen.header("X-LV-Signature"), expected);
}

// An event follows from the action first and the code second. The rows mix the two to show which
// one wins.
void ApiClientTest::appEvents_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("maintenance") << "lv_api_maintenance" << "RETRY_LATER" << false << QStringList{"maintenance"};
    // The code alone raises the event here, since the action asks for nothing.
    QTest::newRow("platform maintenance") << "lv_api_platform_maintenance" << "NONE" << false
                                          << QStringList{"maintenance"};
    QTest::newRow("forced update") << "lv_api_update_required" << "FORCE_UPDATE" << false
                                   << QStringList{"updateRequired"};
    // Both would raise an event. The forced update wins, and only one is raised.
    QTest::newRow("maintenance code with FORCE_UPDATE") << "lv_api_maintenance" << "FORCE_UPDATE" << false
                                                        << QStringList{"updateRequired"};
    QTest::newRow("LOGIN while signed in") << "auth_session_revoked" << "LOGIN" << true
                                           << QStringList{"sessionExpired"};
    // With no session to end there is nothing to report, though the caller still gets its failure.
    QTest::newRow("LOGIN while signed out") << "auth_session_revoked" << "LOGIN" << false << QStringList{};
    QTest::newRow("other failure") << "not_found" << "NOT_FOUND" << true << QStringList{};
}

void ApiClientTest::appEvents()
{
    QFETCH(QString, code);
    QFETCH(QString, action);
    QFETCH(bool, signedIn);
    QFETCH(QStringList, events);

    ServiceRig rig({BaseMode::Normal});
    if (signedIn)
        rig.signIn();
    rig.service.route("GET", "/probe", [code, action](const testservice::Call &) {
        return Reply::failure(403, code, "نشست شما پایان یافت", action);
    });

    // Events and the result are written into one list, so the comparison at the end also proves
    // that the events come before the caller has its result.
    QStringList order;
    QObject::connect(&rig.events, &AppEvents::raised, [&](const AppEvent &event) {
        // Indexed by the number of the kind, so the names have to stand in the order of the
        // enumeration.
        const char *names[] = {"sessionExpired", "updateRequired", "maintenance"};
        order << names[int(event.kind)];
        // A failed comparison leaves only this handler. The test goes on to its end but is
        // reported as failed.
        QCOMPARE(event.failure.code, code);
        if (event.kind == AppEvent::Kind::sessionExpired) {
            // Listeners already see the ended session, with the service's message.
            QVERIFY(!rig.session.state().isSignedIn());
            QCOMPARE(rig.session.state().message.value_or(QString()), QString("نشست شما پایان یافت"));
        }
    });
    const auto result = await(rig.api->send<QJsonValue>(ApiRequest::get("/probe", {}, true), rawData()));
    order << "result";
    QCOMPARE(outcomeOf(result), "server:" + code);
    // An empty list of events leaves just "result", which shows that nothing was raised.
    QCOMPARE(order, events + QStringList{"result"});
    // Holds for both LOGIN rows: the session was ended by the answer, or there was none from the
    // start.
    if (action == "LOGIN")
        QVERIFY(!rig.session.state().isSignedIn());
}

// Several calls in flight when the service ends the session: one sign-out and
// one event (the sign-in screen and its toast once), and every caller still
// gets its failure only after the session has ended.
void ApiClientTest::concurrentExpiryEndsTheSessionOnce()
{
    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    // Makes the removal of the stored tokens slow enough for the calls to overlap.
    rig.tokens.removeDelayMs = 50; // the other answers arrive while the first sign-out runs
    rig.service.route("GET", "/probe", [](const testservice::Call &) {
        return Reply::failure(401, "auth_session_revoked", "نشست شما پایان یافت", "LOGIN");
    });
    int expired = 0;
    QObject::connect(&rig.events, &AppEvents::raised, [&](const AppEvent &event) {
        expired += event.kind == AppEvent::Kind::sessionExpired;
    });
    std::vector<QCoro::Task<ApiResult<QJsonValue>>> calls;
    for (int i = 0; i < 3; ++i)
        calls.push_back(rig.api->send<QJsonValue>(ApiRequest::get("/probe", {}, true), rawData()));
    for (auto &call : calls) {
        QCOMPARE(outcomeOf(await(std::move(call))), QString("server:auth_session_revoked"));
        // Checked after each call and not just at the end: a caller that got its failure early
        // would still find the session signed in.
        QVERIFY(!rig.session.state().isSignedIn());
    }
    // Leaves time for a second event that comes late; without the wait the count could be right by
    // chance.
    QTest::qWait(100);
    QCOMPARE(expired, 1);
}

// Envelopes carry the version of the configuration, and a version that is new to the client makes
// it fetch "/config" in the background. The counter shows how many such requests came, beside the
// one the test makes itself.
void ApiClientTest::configHints()
{
    ServiceRig rig({BaseMode::Normal});
    int configCalls = 0;
    rig.service.route("GET", "/config", [&configCalls](const testservice::Call &) {
        ++configCalls;
        return Reply::ok(QJsonObject{{"platform", "windows"}});
    });

    // Several envelopes announce version 7: one background "/config" only.
    rig.service.setConfigVersion(7);
    std::vector<QCoro::Task<ApiResult<QJsonValue>>> calls;
    for (int i = 0; i < 3; ++i)
        calls.push_back(rig.api->send<QJsonValue>(ApiRequest::get("/home"), rawData()));
    for (auto &call : calls)
        QVERIFY(await(std::move(call)).isSuccess());
    // The request runs in the background and is not part of the calls waited for above, so the
    // count is polled.
    QTRY_COMPARE(configCalls, 1);
    // This answer announces version 7 once more, which is no longer news. The wait after it gives
    // an unwanted request time to arrive before the count is read.
    QVERIFY(await(rig.api->send<QJsonValue>(ApiRequest::get("/home"), rawData())).isSuccess());
    QTest::qWait(100);
    QCOMPARE(configCalls, 1);

    // Pushed domains are adopted and start no background request of their own.
    testservice::MirrorDocument doc;
    doc.version = 9;
    doc.apiBases = {rig.fallbacks[0].toString()};
    // The list has to be signed by the mirrors' key, the same as one fetched from a mirror,
    // although it comes inside an ordinary answer.
    const QByteArray signedDoc = rig.service.mirrors().signedDocument(doc, QDateTime::currentDateTimeUtc());
    rig.service.setConfigVersion(9);
    rig.service.route("GET", "/config", [&configCalls, signedDoc](const testservice::Call &) {
        ++configCalls;
        return Reply::ok(QJsonObject{{"domains", QJsonDocument::fromJson(signedDoc).object()}});
    });
    // The envelope of this answer announces version 9. Fetching the configuration because of it
    // would be pointless, as this call has just brought it.
    QVERIFY(await(rig.api->send<QJsonValue>(ApiRequest::get("/config"), rawData())).isSuccess());
    QTRY_COMPARE(rig.registry->version(), 9);
    QTest::qWait(100);
    // One background request from the first part and the direct call above make 2.
    QCOMPARE(configCalls, 2);
}

void ApiClientTest::refusedQueryKeySendsNothing()
{
    ServiceRig rig({BaseMode::Normal});
    int hooked = 0;
    rig.api->onCall = [&hooked](const ApiCall &) { ++hooked; };
    // The hyphen in "genre-id" is what the client refuses. The refusal comes as a failed result
    // and not as an exception, so a caller has one way to handle it.
    const auto result =
        await(rig.api->send<QJsonValue>(ApiRequest::get("/catalog", {{"genre-id", 3}}), rawData()));
    QVERIFY(!result.isSuccess());
    QVERIFY(result.failure()->invalidResponse());
    QVERIFY(result.failure()->invalidResponse()->reason.startsWith("invalid_request: "));
    QCOMPARE(rig.service.requests().size(), 0);
    // The hook is silent too: the call ended before it became a request.
    QCOMPARE(hooked, 0);
}

void ApiClientTest::readerFailureIsParseFailure()
{
    ServiceRig rig({BaseMode::Normal});
    // The reader throws in the middle of send(), which has to turn the exception into a result.
    // The return type is written out because a body that only throws gives none to deduce.
    const auto result = await(rig.api->send<int>(ApiRequest::get("/home"), [](const QJsonValue &) -> int {
        throw ParseError("HomeFeed.items: missing");
    }));
    QVERIFY(result.failure() && result.failure()->invalidResponse());
    // The status stays 200, since the answer itself arrived in order and only its content could
    // not be read. The text of the exception is kept behind "parse: ", the prefix that the account
    // tests look for.
    QCOMPARE(result.failure()->invalidResponse()->status, 200);
    QCOMPARE(result.failure()->invalidResponse()->reason, QString("parse: HomeFeed.items: missing"));
}

QTEST_GUILESS_MAIN(ApiClientTest)
#include "tst_core_api_client.moc"
