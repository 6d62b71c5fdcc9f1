// Tokens, refresh rotation, fault switches and ad-hoc routes.
#include "service_client.h"
#include "test_pki.h"
#include "test_service.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace lv::testservice;
using namespace lv::testservice::testing;

using Setup = std::function<QByteArray(TestService &)>; // answers the token to send
using Flip = std::function<void(TestService &, bool)>;   // a fault switch

namespace {

// init() gives this key to the service and the request helpers sign with it; the two uses must
// agree or the signatures would not match.
const QByteArray kKey = "auth-key";

// The device object that refresh() puts in its body; the "no device" row expects a 400 when it is
// left out.
QJsonObject device()
{
    return {{QStringLiteral("id"), QStringLiteral("device-1")},
            {QStringLiteral("platform"), QStringLiteral("windows")}};
}

// The result is used as a request body, and signatureOf() hashes those same bytes, so the text
// signed is the text sent.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// Runs the service and its HTTPS client in one thread: while exchange() waits for the reply, its
// event loop also lets the service answer. Tests reach the service through call(), home(), me()
// and refresh(), or build a SignedRequest themselves when they need other fields.
class TestServiceAuth : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test. The directory must be valid before its path is used, and a
    // failure here stops the whole run, since init() needs the prepared certificates.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_pki = std::make_unique<TestPki>(m_dir.path());
        QVERIFY2(m_pki->prepare(), qPrintable(m_pki->error()));
    }

    // Qt Test calls this before each test function and again before each data row, so tokens,
    // routes, switches and the refresh count start afresh and no row sees what another one
    // changed.
    void init()
    {
        m_service = std::make_unique<TestService>(*m_pki, TestServiceOptions{kKey, {}});
        m_base = m_service->openBase();
        // openBase() answers -1 on failure. Failing here skips the test body, which would
        // otherwise ask for the URL of a base that does not exist.
        QVERIFY(m_base >= 0);
    }

    // Rows carry a function instead of a finished token because the table is filled before init()
    // creates the service the row will use. The test body calls the function once that service
    // exists.
    void signedInEndpoint_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("action");

        const QString unauthorized = QStringLiteral("auth_unauthorized");
        const QString login = QStringLiteral("LOGIN");
        QTest::newRow("live token") << Setup([](TestService &s) {
            return s.issueTokens(42).accessToken.toLatin1();
        }) << 200 << QString() << QString();
        // An empty bearer makes signedHeaders() leave out the Authorization header, so this
        // differs from the next row, where a header is sent but names no grant.
        QTest::newRow("no token") << Setup([](TestService &) { return QByteArray(); }) << 401
                                  << unauthorized << login;
        QTest::newRow("unknown token") << Setup([](TestService &) { return QByteArray("nope"); })
                                       << 401 << unauthorized << login;
        // A lifetime of -1 puts the expiry one second before the time of issue, so the token is
        // dead at once and the test need not wait.
        QTest::newRow("token past its expiry") << Setup([](TestService &s) {
            return s.issueTokens(42, -1).accessToken.toLatin1();
        }) << 401 << unauthorized << login;
        // The token has to exist before the switch is used, since expireAccessTokens() only
        // reaches grants already handed out.
        QTest::newRow("tokens expired by the switch") << Setup([](TestService &s) {
            const QByteArray token = s.issueTokens(42).accessToken.toLatin1();
            s.expireAccessTokens();
            return token;
        }) << 401 << unauthorized << login;
        // The opposite order to the row above: the switch is set first, and a token issued
        // afterwards must be refused as well.
        QTest::newRow("every token treated as expired") << Setup([](TestService &s) {
            s.setAccessTokensExpired(true);
            return s.issueTokens(42).accessToken.toLatin1();
        }) << 401 << unauthorized << login;
        // The token itself is live here; the separate error code tells a revoked session from a
        // missing or expired token.
        QTest::newRow("session revoked") << Setup([](TestService &s) {
            s.setSessionRevoked(true);
            return s.issueTokens(42).accessToken.toLatin1();
        }) << 401 << QStringLiteral("auth_session_revoked") << login;
    }

    void signedInEndpoint()
    {
        QFETCH(Setup, setup);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, action);

        SignedRequest r;
        r.path = QStringLiteral("/me");
        r.bearer = setup(*m_service);
        const Exchange e = sendSigned(m_pki->caCertificate(), m_service->baseUrl(m_base), r, kKey);

        QCOMPARE(e.status, status);
        // The success row leaves code and action empty, so it checks the user instead: 42 is the
        // id its setup gave to issueTokens().
        if (status == 200) {
            QCOMPARE(dataOf(e).value(QStringLiteral("id")).toInteger(), 42);
        } else {
            QCOMPARE(errorOf(e).value(QStringLiteral("code")).toString(), code);
            QCOMPARE(errorOf(e).value(QStringLiteral("action")).toString(), action);
            // Only the presence of a message is checked, which leaves its wording free to change.
            QVERIFY(!errorOf(e).value(QStringLiteral("message")).toString().isEmpty());
        }
    }

    // The lifetimes of 600 and 3600 seconds differ, so mixing up the two expiry times in the new
    // pair would show.
    void refreshRotatesThePair()
    {
        const TokenPair old = m_service->issueTokens(7, 600, 3600);
        // Taken just before the refresh, because the new lifetimes run from the refresh and not
        // from the first issue.
        const QDateTime before = QDateTime::currentDateTimeUtc();

        const Exchange first = refresh(old.refreshToken);
        QCOMPARE(first.status, 200);
        const QJsonObject token = dataOf(first).value(QStringLiteral("token")).toObject();
        // QJsonObject::keys() answers the names sorted, so the expected list must be alphabetical;
        // comparing the whole list also catches an extra field.
        QCOMPARE(token.keys(), (QStringList{QStringLiteral("access_token"), QStringLiteral("expires_at"),
                                            QStringLiteral("refresh_expires_at"),
                                            QStringLiteral("refresh_token")}));
        const QString access = token.value(QStringLiteral("access_token")).toString();
        QVERIFY(!access.isEmpty() && access != old.accessToken);
        QVERIFY(token.value(QStringLiteral("refresh_token")).toString() != old.refreshToken);
        const QString expiresText = token.value(QStringLiteral("expires_at")).toString();
        QVERIFY2(expiresText.endsWith(QLatin1Char('Z')), qPrintable(expiresText));
        const QDateTime expires = QDateTime::fromString(expiresText, Qt::ISODateWithMs);
        // Allows for the time the request takes: a refresh handled one second after "before" gives
        // 601 - 600 = 1, within the 5 allowed.
        QVERIFY(qAbs(before.secsTo(expires) - 600) <= 5);
        const QDateTime refreshExpires = QDateTime::fromString(
            token.value(QStringLiteral("refresh_expires_at")).toString(), Qt::ISODateWithMs);
        QVERIFY(qAbs(before.secsTo(refreshExpires) - 3600) <= 5);

        // rotate() removes the old grant as a whole, so the old access token fails too, although
        // its own 600 seconds have not passed, and the old refresh token cannot be used twice.
        QCOMPARE(me(access.toLatin1()).status, 200);
        QCOMPARE(me(old.accessToken.toLatin1()).status, 401);
        const Exchange reused = refresh(old.refreshToken);
        QCOMPARE(reused.status, 401);
        QCOMPARE(errorOf(reused).value(QStringLiteral("code")).toString(),
                 QStringLiteral("auth_refresh_invalid"));
        QCOMPARE(errorOf(reused).value(QStringLiteral("action")).toString(), QStringLiteral("LOGIN"));
        // The count covers refresh requests, not successes: the accepted one and the refused reuse
        // make 2.
        QCOMPARE(m_service->refreshCount(), 2);
    }

    void refreshRefused_data()
    {
        QTest::addColumn<Setup>("setup"); // answers the refresh token to send
        QTest::addColumn<bool>("withDevice");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");

        QTest::newRow("unknown refresh token") << Setup([](TestService &) { return QByteArray("x"); })
                                               << true << 401 << QStringLiteral("auth_refresh_invalid");
        // Only the refresh lifetime is negative; the access token would still live for 60 seconds,
        // so the refusal can only come from the refresh expiry.
        QTest::newRow("refresh token past its expiry") << Setup([](TestService &s) {
            return s.issueTokens(1, 60, -1).refreshToken.toLatin1();
        }) << true << 401 << QStringLiteral("auth_refresh_invalid");
        // The refresh token is valid, which leaves the absent device as the one reason to refuse,
        // and the status is 400 instead of 401.
        QTest::newRow("no device") << Setup([](TestService &s) {
            return s.issueTokens(1).refreshToken.toLatin1();
        }) << false << 400 << QStringLiteral("lv_api_invalid_params");
    }

    void refreshRefused()
    {
        QFETCH(Setup, setup);
        QFETCH(bool, withDevice);
        QFETCH(int, status);
        QFETCH(QString, code);

        // The token goes from bytes back to text without loss, since issued tokens hold only ASCII
        // characters.
        const Exchange e = refresh(QString::fromLatin1(setup(*m_service)), withDevice);
        QCOMPARE(e.status, status);
        QCOMPARE(errorOf(e).value(QStringLiteral("code")).toString(), code);
    }

    void refreshConflictOnlyOnce()
    {
        const TokenPair pair = m_service->issueTokens(7);
        // Set after issuing and before the first refresh; it applies to the next refresh alone, so
        // the second one below must pass without any reset.
        m_service->failNextRefreshWithConflict();

        const Exchange conflict = refresh(pair.refreshToken);
        QCOMPARE(conflict.status, 409);
        QCOMPARE(errorOf(conflict).value(QStringLiteral("code")).toString(),
                 QStringLiteral("auth_refresh_conflict"));
        // The conflict rotated nothing: the pair still works and refreshes.
        QCOMPARE(me(pair.accessToken.toLatin1()).status, 200);
        QCOMPARE(refresh(pair.refreshToken).status, 200);
        // The conflict counts as a refresh too, so one 409 and one 200 make 2.
        QCOMPARE(m_service->refreshCount(), 2);
    }

    // Each row stores a pointer to a setter of TestService; std::function calls it with the
    // service as its first argument, so one test body can drive all the switches.
    void faultSwitches_data()
    {
        QTest::addColumn<Flip>("flip");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("action");

        QTest::newRow("maintenance") << Flip(&TestService::setMaintenance)
                                     << 503 << QStringLiteral("lv_api_maintenance")
                                     << QStringLiteral("RETRY_LATER");
        QTest::newRow("platform maintenance")
            << Flip(&TestService::setPlatformMaintenance) << 503
            << QStringLiteral("lv_api_platform_maintenance") << QStringLiteral("RETRY_LATER");
        QTest::newRow("forced update")
            << Flip(&TestService::setUpdateRequired) << 426
            << QStringLiteral("lv_api_update_required") << QStringLiteral("FORCE_UPDATE");
    }

    void faultSwitches()
    {
        QFETCH(Flip, flip);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, action);

        // The switch goes on and off on the same service, with a request after each step, so the
        // second half also shows that the fault does not stick.
        flip(*m_service, true);
        const Exchange on = home();
        QCOMPARE(on.status, status);
        QCOMPARE(on.json.value(QStringLiteral("success")), QJsonValue(false));
        QCOMPARE(errorOf(on).value(QStringLiteral("code")).toString(), code);
        QCOMPARE(errorOf(on).value(QStringLiteral("action")).toString(), action);
        const QString message = errorOf(on).value(QStringLiteral("message")).toString();
        // One character of Arabic script is enough, which proves the language of the message
        // without fixing its text.
        QVERIFY(std::any_of(message.cbegin(), message.cend(),
                            [](QChar c) { return c.script() == QChar::Script_Arabic; }));

        flip(*m_service, false);
        QCOMPARE(home().status, 200);
    }

    void configVersionAnnounced()
    {
        // While no version is set the key must be absent from meta altogether; a value of 0 there
        // would fail this check.
        QVERIFY(!metaOf(home()).contains(QStringLiteral("config_version")));
        m_service->setConfigVersion(7);
        QCOMPARE(metaOf(home()).value(QStringLiteral("config_version")).toInt(), 7);
    }

    void samplePageHasPagination()
    {
        // The page number sent comes back in the answer's meta, next to the data and not inside
        // it, so a 3 there shows that the query was read.
        const Exchange e = home("page=3");
        QCOMPARE(e.status, 200);
        QVERIFY(dataOf(e).value(QStringLiteral("widgets")).isArray());
        const QJsonObject pagination = metaOf(e).value(QStringLiteral("pagination")).toObject();
        QCOMPARE(pagination.value(QStringLiteral("page")).toInt(), 3);
        QCOMPARE(pagination.value(QStringLiteral("has_more")), QJsonValue(false));
    }

    // The handler sends back what it was given, so the checks on the answer are really checks on
    // the Call the service built: path parameter, endpoint, user and query list.
    void addedRouteSeesTheCall()
    {
        m_service->route("GET", QStringLiteral("/titles/{id}/episodes"), [](const Call &call) {
            QJsonArray seasons;
            for (const QByteArray &item : call.query.value("seasons").items)
                seasons.append(QString::fromUtf8(item));
            return Reply::ok(QJsonObject{{QStringLiteral("id"), call.pathParams.value(QStringLiteral("id"))},
                                         {QStringLiteral("endpoint"), call.endpoint},
                                         {QStringLiteral("user"), call.userId},
                                         {QStringLiteral("seasons"), seasons}},
                             {{QStringLiteral("extra"), 1}});
        }, Access::SignedIn);

        SignedRequest r;
        // %D8%B3 is the percent-encoded UTF-8 form of the Arabic letter expected below. The
        // handler must get the parameter decoded, while call.endpoint keeps the encoded path as it
        // was sent and signed.
        r.path = QStringLiteral("/titles/%D8%B3-9/episodes");
        // Decoded, this reads seasons[0]=2 and seasons[1]=1. Both values must arrive under the
        // plain name "seasons", as text and in this order; sorting them would give 1, 2 and fail.
        r.query = "seasons%5B0%5D=2&seasons%5B1%5D=1";
        r.bearer = m_service->issueTokens(5).accessToken.toLatin1();
        const Exchange e = sendSigned(m_pki->caCertificate(), m_service->baseUrl(m_base), r, kKey);

        QCOMPARE(e.status, 200);
        const QJsonObject data = dataOf(e);
        QCOMPARE(data.value(QStringLiteral("id")).toString(), QStringLiteral("س-9"));
        QCOMPARE(data.value(QStringLiteral("endpoint")).toString(), r.path);
        QCOMPARE(data.value(QStringLiteral("user")).toInteger(), 5);
        QCOMPARE(data.value(QStringLiteral("seasons")).toArray(),
                 (QJsonArray{QStringLiteral("2"), QStringLiteral("1")}));
        // The handler's own meta entry has to appear beside the api_version the service adds,
        // neither one replacing the other.
        QCOMPARE(metaOf(e).value(QStringLiteral("extra")).toInt(), 1);
        QCOMPARE(metaOf(e).value(QStringLiteral("api_version")).toString(), QStringLiteral("v3"));
    }

    void laterRouteReplacesEarlier()
    {
        // The service already answers /home with 200, as other tests rely on; status 418 and the
        // code "custom" can therefore only come from this handler.
        m_service->route("GET", QStringLiteral("/home"), [](const Call &) {
            return Reply::failure(418, QStringLiteral("custom"), QStringLiteral("m"),
                                  QStringLiteral("RETRY"));
        });
        const Exchange e = home();
        QCOMPARE(e.status, 418);
        QCOMPARE(errorOf(e).value(QStringLiteral("code")).toString(), QStringLiteral("custom"));
    }

    void unknownRouteIsNotFound()
    {
        // The request is correctly signed, so the 404 concerns the path and not the signature.
        SignedRequest r;
        r.path = QStringLiteral("/nowhere");
        const Exchange e = sendSigned(m_pki->caCertificate(), m_service->baseUrl(m_base), r, kKey);
        QCOMPARE(e.status, 404);
        QCOMPARE(errorOf(e).value(QStringLiteral("code")).toString(), QStringLiteral("lv_api_no_route"));
        QCOMPARE(errorOf(e).value(QStringLiteral("action")).toString(), QStringLiteral("NOT_FOUND"));
    }

    // A ticket the device flow issued is approved by its short code, as the
    // sample request is: its device shown, the device limit applied, its next
    // poll completed, and the code spent.
    void easyLoginTicketApprovedByItsShortCode()
    {
        // No platform is given here, yet the device shown to the approver must report "windows",
        // the value signedHeaders() sends as X-Platform.
        const QJsonObject tv{{QStringLiteral("id"), QStringLiteral("tv-1")},
                             {QStringLiteral("name"), QStringLiteral("Living room")},
                             {QStringLiteral("model"), QStringLiteral("M1")},
                             {QStringLiteral("os_version"), QStringLiteral("12")}};
        // Sent without a token, as the device asking to log in has none yet. The answer holds two
        // keys to the same ticket: the short code for the approver and the QR token for the
        // device's polling.
        const Exchange started = call("POST", QStringLiteral("/auth/easy-login"), {},
                                      json({{QStringLiteral("device"), tv}}));
        QCOMPARE(started.status, 200);
        const QString code = dataOf(started).value(QStringLiteral("short_code")).toString();
        const QString qrToken = dataOf(started).value(QStringLiteral("qr_token")).toString();
        QVERIFY(!code.isEmpty() && !qrToken.isEmpty());

        const QByteArray approver = m_service->issueTokens(42).accessToken.toLatin1();
        const QString request = QStringLiteral("/auth/easy-login/requests/") + code;
        const Exchange shown = call("GET", request, approver);
        QCOMPARE(shown.status, 200);
        const QJsonObject asking = dataOf(shown).value(QStringLiteral("device")).toObject();
        QCOMPARE(asking.value(QStringLiteral("id")).toString(), QStringLiteral("tv-1"));
        QCOMPARE(asking.value(QStringLiteral("name")).toString(), QStringLiteral("Living room"));
        QCOMPARE(asking.value(QStringLiteral("platform")).toString(), QStringLiteral("windows"));

        // The sample account is at its three devices.
        const Exchange full = call("POST", request + QStringLiteral("/approve"), approver, "{}");
        QCOMPARE(full.status, 409);
        QCOMPARE(errorOf(full).value(QStringLiteral("code")).toString(), QStringLiteral("session_limit_reached"));
        // A refused approval must leave the ticket open, or the second attempt below would have
        // nothing to approve.
        QCOMPARE(call("GET", QStringLiteral("/auth/easy-login/") + qrToken).json.value("data")["status"].toString(),
                 QStringLiteral("pending"));

        // Naming a session to replace is what gets this approval past the device limit that
        // stopped the empty one.
        const Exchange approved = call("POST", request + QStringLiteral("/approve"), approver,
                                       json({{QStringLiteral("replace_session_id"), 103}}));
        QCOMPARE(approved.status, 200);
        // The device polls without a bearer token; the QR token in the path is all it presents,
        // and the login data comes back in this answer.
        const Exchange poll = call("GET", QStringLiteral("/auth/easy-login/") + qrToken);
        QCOMPARE(dataOf(poll).value(QStringLiteral("status")).toString(), QStringLiteral("completed"));
        QVERIFY(!dataOf(poll).value(QStringLiteral("auth")).toObject().isEmpty());
        QCOMPARE(call("GET", request, approver).status, 404);
        // The same empty approval gave 409 while the ticket was open; 404 now shows that the code
        // is no longer found at all.
        QCOMPARE(call("POST", request + QStringLiteral("/approve"), approver, "{}").status, 404);
    }

private:
    // Sends one signed request to the current base. An empty token or body also drops the matching
    // header, and each call builds a new SignedRequest with its own nonce, so a repeated call is
    // not a replay of the last one.
    Exchange call(const QByteArray &method, const QString &path, const QByteArray &token = {},
                  const QByteArray &body = {})
    {
        SignedRequest r;
        r.method = method;
        r.path = path;
        r.bearer = token;
        r.body = body;
        return sendSigned(m_pki->caCertificate(), m_service->baseUrl(m_base), r, kKey);
    }

    // The query must already be percent-encoded, because it is signed and sent exactly as passed
    // in.
    Exchange home(const QByteArray &query = {})
    {
        SignedRequest r;
        r.path = QStringLiteral("/home");
        r.query = query;
        return sendSigned(m_pki->caCertificate(), m_service->baseUrl(m_base), r, kKey);
    }

    // Serves as a probe for whether an access token still works: 200 when it does, 401 when it
    // does not.
    Exchange me(const QByteArray &token)
    {
        SignedRequest r;
        r.path = QStringLiteral("/me");
        r.bearer = token;
        return sendSigned(m_pki->caCertificate(), m_service->baseUrl(m_base), r, kKey);
    }

    Exchange refresh(const QString &refreshToken, bool withDevice = true)
    {
        SignedRequest r;
        r.method = "POST";
        r.path = QStringLiteral("/auth/refresh");
        QJsonObject body{{QStringLiteral("refresh_token"), refreshToken}};
        if (withDevice)
            body.insert(QStringLiteral("device"), device());
        // The body must be complete before sendSigned(), as the signature covers its SHA-256
        // digest.
        r.body = json(body);
        return sendSigned(m_pki->caCertificate(), m_service->baseUrl(m_base), r, kKey);
    }

    // Members are destroyed in reverse order, so the service goes first, then the certificates,
    // and the temporary directory is removed last.
    QTemporaryDir m_dir;
    std::unique_ptr<TestPki> m_pki;
    std::unique_ptr<TestService> m_service;
    // Index of the base opened by init(), with -1 as in openBase() meaning that there is none.
    int m_base = -1;
};

// Creates a QCoreApplication without any GUI, which supplies the event loop that the sockets of
// both sides depend on.
QTEST_GUILESS_MAIN(TestServiceAuth)
#include "tst_testservice_auth.moc"
