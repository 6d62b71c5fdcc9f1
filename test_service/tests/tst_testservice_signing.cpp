// The service checks signatures exactly as a real one would: the canonical
// query is rebuilt from what the framework decoded, so a client that sends one
// text and signs another is caught.
#include "canonical_query.h"
#include "service_client.h"
#include "test_pki.h"
#include "test_service.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace lv::testservice;
using namespace lv::testservice::testing;

// Signs (or mis-signs) a request and answers the headers to send.
using Signer = std::function<HeaderList(SignedRequest &, const QByteArray &key)>;

namespace {

// Given to the service and to the signing helpers alike; a signature made with any other key must
// fail.
const QByteArray kSigningKey = "test-signing-key-0123456789";

// Works on its own copy of the list. Matching entries go whatever their letter case, and the new
// one is added at the end. A null value, such as {}, removes the header without a replacement,
// while an empty but non-null value would send an empty header.
HeaderList replaced(HeaderList headers, const QByteArray &name, const QByteArray &value)
{
    headers.removeIf([&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    if (!value.isNull())
        headers.append(qMakePair(name, value));
    return headers;
}

} // namespace

// One service lives through the whole class, unlike a service per row. Its log, its counters and
// the nonces it has seen carry over from test to test, so a test that counts requests clears the
// log first, and one that moves the clock moves it back.
class TestServiceSigning : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_pki = std::make_unique<TestPki>(m_dir.path());
        QVERIFY2(m_pki->prepare(), qPrintable(m_pki->error()));
        m_service = std::make_unique<TestService>(*m_pki, TestServiceOptions{kSigningKey, {}});
        m_base = m_service->openBase();
        QVERIFY(m_base >= 0);
        // The same handler is registered for both methods. It sends the received body back, which
        // lets accepted() see that the body arrived whole.
        for (const QByteArray method : {"GET", "POST"}) {
            m_service->route(method, QStringLiteral("/echo"), [](const Call &call) {
                return Reply::ok(QJsonObject{{QStringLiteral("body"), call.body}});
            });
        }
    }

    // Canonical form means names sorted, lists numbered from 0 and values percent-encoded again in
    // one fixed way. Client and service must reach the same bytes, or an honest request would fail
    // its signature check.
    void canonicalForm_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QByteArray>("canonical");

        QTest::newRow("empty") << QByteArray() << true << QByteArray();
        QTest::newRow("names sorted, lists indexed")
            << QByteArray("q=a%20b&page=2&ids%5B0%5D=1&ids%5B1%5D=2") << true
            << QByteArray("ids%5B0%5D=1&ids%5B1%5D=2&page=2&q=a%20b");
        QTest::newRow("plus is a space") << QByteArray("q=a+b") << true << QByteArray("q=a%20b");
        QTest::newRow("appended list elements")
            << QByteArray("ids[]=x&ids[]=y") << true << QByteArray("ids%5B0%5D=x&ids%5B1%5D=y");
        // The numbers in the brackets don't set the order: b arrives first and becomes element 0,
        // although its index 5 is the larger.
        QTest::newRow("list in arrival order, indexed anew")
            << QByteArray("ids[5]=b&ids[2]=a") << true << QByteArray("ids%5B0%5D=b&ids%5B1%5D=a");
        // The index does matter as a key, though: the second ids[0] overwrites "a" with "c" and
        // keeps its first place, giving c, b.
        QTest::newRow("repeated index overwrites")
            << QByteArray("ids[0]=a&ids[1]=b&ids[0]=c") << true
            << QByteArray("ids%5B0%5D=c&ids%5B1%5D=b");
        QTest::newRow("last plain entry wins") << QByteArray("a=1&a=2") << true << QByteArray("a=2");
        // The later plain entry removes the whole list, not just one element.
        QTest::newRow("plain entry replaces a list")
            << QByteArray("ids[0]=1&ids=2") << true << QByteArray("ids=2");
        QTest::newRow("dot and space in names become underscores")
            << QByteArray("a.b=1&c%20d=2") << true << QByteArray("a_b=1&c_d=2");
        QTest::newRow("unmatched bracket becomes underscore")
            << QByteArray("a[b=1") << true << QByteArray("a_b=1");
        QTest::newRow("multi-byte letter, slash, unreserved marks")
            << QByteArray("q=%D8%B3%2F~-._") << true << QByteArray("q=%D8%B3%2F~-._");
        QTest::newRow("lower-case escapes come out upper-case")
            << QByteArray("q=%d8%b3") << true << QByteArray("q=%D8%B3");
        QTest::newRow("entry without value") << QByteArray("flag") << true << QByteArray("flag=");
        // "%zz" is no valid escape, so its percent sign stands for itself and is encoded as %25 on
        // the way out.
        QTest::newRow("malformed escape kept literally")
            << QByteArray("x=%zz") << true << QByteArray("x=%25zz");
        // The result reads as %25 followed by a 4: the lone percent sign is encoded and the digit
        // after it stays.
        QTest::newRow("escape cut short by the end")
            << QByteArray("x=%4") << true << QByteArray("x=%254");
        // Two cases in one: "=1" has a value but no name, and the double ampersand leaves an empty
        // piece between.
        QTest::newRow("empty names dropped") << QByteArray("=1&&b=2") << true << QByteArray("b=2");
        QTest::newRow("nested list cannot be canonical") << QByteArray("a[0][1]=x") << false
                                                         << QByteArray();
    }

    void canonicalForm()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, valid);
        QFETCH(QByteArray, canonical);

        const auto params = parseQuery(raw);
        QCOMPARE(params.has_value(), valid);
        // An invalid query has no parameters to dereference, so the canonical text is compared for
        // valid rows alone.
        if (valid)
            QCOMPARE(canonicalQuery(*params), canonical);
    }

    // query is what goes over the wire and signedQuery the text that is signed. They may differ in
    // spelling as long as the service rebuilds the second from the first.
    void accepted_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("signedQuery");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("age");

        // The cell is written 0LL because QTest wants exactly the column's type, qint64; a plain 0
        // would be an int and stop the test.
        QTest::newRow("GET, query sent unsorted, signed canonical")
            << QByteArray("GET") << QByteArray("q=a%20b&page=2&ids%5B0%5D=1&ids%5B1%5D=2")
            << QByteArray("ids%5B0%5D=1&ids%5B1%5D=2&page=2&q=a%20b") << QByteArray() << 0LL;
        QTest::newRow("GET, plus sent for a space")
            << QByteArray("GET") << QByteArray("q=a+b") << QByteArray("q=a%20b") << QByteArray()
            << 0LL;
        QTest::newRow("GET, appended list entries")
            << QByteArray("GET") << QByteArray("ids%5B%5D=x&ids%5B%5D=y")
            << QByteArray("ids%5B0%5D=x&ids%5B1%5D=y") << QByteArray() << 0LL;
        QTest::newRow("POST with body and no query")
            << QByteArray("POST") << QByteArray() << QByteArray()
            << QByteArray(R"({"name":"سینا","n":1})") << 0LL;
        // 299 leaves a second or so for the clock to move on between signing and checking; 301 is
        // already refused in refused_data().
        QTest::newRow("time stamp at the edge of the window")
            << QByteArray("GET") << QByteArray("page=1") << QByteArray("page=1") << QByteArray()
            << 299LL;
    }

    void accepted()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, signedQuery);
        QFETCH(QByteArray, body);
        QFETCH(qint64, age);

        SignedRequest r;
        r.method = method;
        r.path = QStringLiteral("/echo");
        r.query = query;
        r.signedQuery = signedQuery;
        r.body = body;
        // The stamp is taken from the service's clock, so age is the exact distance the service
        // will see, apart from the time the request is under way.
        r.timestamp = m_service->nowSeconds() - age;
        const Exchange e = sendSigned(m_pki->caCertificate(), m_service->baseUrl(m_base), r, kSigningKey);

        QCOMPARE(e.status, 200);
        QCOMPARE(e.json.value(QStringLiteral("success")), QJsonValue(true));
        QVERIFY(!e.json.contains(QStringLiteral("error")));
        const QJsonObject meta = metaOf(e);
        QCOMPARE(meta.value(QStringLiteral("request_id")).toString(), QString::fromLatin1(r.requestId));
        QCOMPARE(meta.value(QStringLiteral("api_version")).toString(), QStringLiteral("v3"));
        QVERIFY(qAbs(meta.value(QStringLiteral("server_time")).toInteger() - m_service->nowSeconds()) <= 2);
        // For the GET rows both sides are empty objects, since an empty body parses to a null
        // document. The POST row compares real content, including its multi-byte letters.
        QCOMPARE(dataOf(e).value(QStringLiteral("body")).toObject(),
                 QJsonDocument::fromJson(body).object());
        // The log is shared by the whole class, so this request is the last entry, not the first.
        QVERIFY(m_service->requests().last().signatureValid);
    }

    // Each row gives a function that spoils one thing in a request that is otherwise good. It gets
    // the request by reference, because what it changes there must also be what refused() sends.
    void refused_data()
    {
        QTest::addColumn<Signer>("sign");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("action");

        // The defaults describe the commonest outcome, a bad signature; rows refused for another
        // reason give their own status, code and action.
        const auto row = [&](const char *name, Signer sign, int status = 401,
                             QString code = QStringLiteral("lv_api_bad_signature"),
                             QString action = QStringLiteral("FORBIDDEN")) {
            QTest::newRow(name) << sign << status << code << action;
        };

        // refused() sends page=2, so the signature covers a query that the service never receives.
        row("query sent is not the one signed", [](SignedRequest &r, const QByteArray &key) {
            r.signedQuery = "page=1";
            return signedHeaders(r, key);
        });
        // List order is part of the canonical form: the service rebuilds 2, 1 from the wire, while
        // the signature covers 1, 2.
        row("list sent in another order", [](SignedRequest &r, const QByteArray &key) {
            r.query = "ids%5B0%5D=2&ids%5B1%5D=1";
            r.signedQuery = "ids%5B0%5D=1&ids%5B1%5D=2";
            return signedHeaders(r, key);
        });
        // The service decodes the name as sort_by, as in the table above, and so rebuilds a text
        // that differs from the one with the dot.
        row("name the framework rewrites", [](SignedRequest &r, const QByteArray &key) {
            r.query = "sort.by=name";
            return signedHeaders(r, key);
        });
        row("query signed without encoding", [](SignedRequest &r, const QByteArray &key) {
            r.query = "q=a%20b";
            r.signedQuery = "q=a b";
            return signedHeaders(r, key);
        });
        row("body changed after signing", [](SignedRequest &r, const QByteArray &key) {
            // The original body has to be saved before the next line replaces it; the other way
            // round, the changed body would be signed and accepted.
            r.signedBody = r.body;
            r.body = R"({"a":2})";
            return signedHeaders(r, key);
        });
        // Neither the bare /echo signed here nor the full URL path signed in the next row is the
        // route that the service checks.
        row("route signed without the API prefix", [](SignedRequest &r, const QByteArray &key) {
            r.signedRoute = r.path;
            return signedHeaders(r, key);
        });
        row("route signed with /wp-json", [](SignedRequest &r, const QByteArray &key) {
            r.signedRoute = QStringLiteral("/wp-json/lv-api/v3") + r.path;
            return signedHeaders(r, key);
        });
        // The letters of the signature are compared exactly, so the same value in capitals is
        // refused.
        row("signature in upper case", [](SignedRequest &r, const QByteArray &key) {
            return replaced(signedHeaders(r, key), "X-LV-Signature", signatureOf(r, key).toUpper());
        });
        row("signed with another key", [](SignedRequest &r, const QByteArray &) {
            return signedHeaders(r, "another-key");
        });
        // The empty braces make a null value, which takes the header out altogether. A missing
        // signature or nonce counts as a bad signature, whereas a missing X-Platform or
        // X-Request-Id further down is a 400.
        row("signature missing", [](SignedRequest &r, const QByteArray &key) {
            return replaced(signedHeaders(r, key), "X-LV-Signature", {});
        });
        row("nonce missing", [](SignedRequest &r, const QByteArray &key) {
            return replaced(signedHeaders(r, key), "X-LV-Nonce", {});
        });
        // The plus sign leaves the number the same, so the row shows that the text itself must
        // consist of digits.
        row("time stamp not plain digits", [](SignedRequest &r, const QByteArray &key) {
            return replaced(signedHeaders(r, key), "X-LV-Timestamp",
                            "+" + QByteArray::number(r.timestamp));
        });
        row("time stamp 301 s old", [](SignedRequest &r, const QByteArray &key) {
            // The stamp is moved before signing, so the signature fits it and the age alone is
            // left to refuse.
            r.timestamp -= 301;
            return signedHeaders(r, key);
        }, 401, QStringLiteral("lv_api_timestamp_out_of_window"), QStringLiteral("REAUTH_APP"));
        // The service reads its clock a moment after the request was signed:
        // a stamp just past the window ahead can fall back into it.
        row("time stamp 305 s ahead", [](SignedRequest &r, const QByteArray &key) {
            r.timestamp += 305;
            return signedHeaders(r, key);
        }, 401, QStringLiteral("lv_api_timestamp_out_of_window"), QStringLiteral("REAUTH_APP"));
        row("X-Platform missing", [](SignedRequest &r, const QByteArray &key) {
            return replaced(signedHeaders(r, key), "X-Platform", {});
        }, 400, QStringLiteral("lv_api_missing_header"), QStringLiteral("NONE"));
        row("X-Request-Id missing", [](SignedRequest &r, const QByteArray &key) {
            return replaced(signedHeaders(r, key), "X-Request-Id", {});
        }, 400, QStringLiteral("lv_api_missing_header"), QStringLiteral("NONE"));
        // The lower-case name still hits the header, because replaced() ignores case; without
        // that, two content types would be sent.
        row("body without JSON content type", [](SignedRequest &r, const QByteArray &key) {
            return replaced(signedHeaders(r, key), "content-type", "text/plain");
        }, 415, QStringLiteral("lv_api_unsupported_media_type"), QStringLiteral("NONE"));
    }

    void refused()
    {
        QFETCH(Signer, sign);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, action);

        SignedRequest r;
        r.method = "POST";
        r.path = QStringLiteral("/echo");
        r.query = "page=2";
        r.body = R"({"a":1})";
        r.timestamp = m_service->nowSeconds();
        // Signing has to come before send(), which is given the request as the signer left it.
        const HeaderList headers = sign(r, kSigningKey);
        const Exchange e = send(m_pki->caCertificate(), m_service->baseUrl(m_base), r, headers);

        QCOMPARE(e.status, status);
        QCOMPARE(e.json.value(QStringLiteral("success")), QJsonValue(false));
        QCOMPARE(errorOf(e).value(QStringLiteral("code")).toString(), code);
        QCOMPARE(errorOf(e).value(QStringLiteral("action")).toString(), action);
        // A refusal must be a complete error envelope: a message to show, a details object even if
        // it has nothing to say, and the service's time.
        QVERIFY(!errorOf(e).value(QStringLiteral("message")).toString().isEmpty());
        QVERIFY(errorOf(e).value(QStringLiteral("details")).isObject());
        QVERIFY(qAbs(metaOf(e).value(QStringLiteral("server_time")).toInteger()
                     - m_service->nowSeconds()) <= 2);
    }

    void reusedNonceRefused()
    {
        SignedRequest r;
        r.path = QStringLiteral("/echo");
        r.timestamp = m_service->nowSeconds();
        const QUrl base = m_service->baseUrl(m_base);

        QCOMPARE(sendSigned(m_pki->caCertificate(), base, r, kSigningKey).status, 200);
        // The second call reuses r with its nonce unchanged. Its time stamp is still fresh, so the
        // nonce is the reason for refusal, and the status is 403 rather than the 401 of a bad
        // signature.
        const Exchange again = sendSigned(m_pki->caCertificate(), base, r, kSigningKey);
        QCOMPARE(again.status, 403);
        QCOMPARE(errorOf(again).value(QStringLiteral("code")).toString(),
                 QStringLiteral("lv_api_nonce_reused"));
        QCOMPARE(errorOf(again).value(QStringLiteral("action")).toString(), QStringLiteral("FORBIDDEN"));
    }

    void clockSkewAsksForReauthWithServerTime()
    {
        m_service->setClockSkew(3600);
        // The service is shared, so a skew left behind by a failing check would make later tests
        // fail as well; the guard undoes it on every way out.
        const auto reset = qScopeGuard([this] { m_service->setClockSkew(0); });
        const QUrl base = m_service->baseUrl(m_base);

        SignedRequest r;
        r.path = QStringLiteral("/echo");
        // The request is signed on the real clock and the service's runs 3600 s ahead, far beyond
        // the window of about 300 s.
        const Exchange stale = sendSigned(m_pki->caCertificate(), base, r, kSigningKey);
        QCOMPARE(stale.status, 401);
        QCOMPARE(errorOf(stale).value(QStringLiteral("action")).toString(), QStringLiteral("REAUTH_APP"));
        const qint64 serverTime = metaOf(stale).value(QStringLiteral("server_time")).toInteger();
        // The refusal has to report the shifted clock, since that is the time a client must sign
        // with to be accepted.
        QVERIFY(qAbs(serverTime - (QDateTime::currentSecsSinceEpoch() + 3600)) <= 2);

        // Signed again on the service's clock, the same request goes through.
        r.timestamp = serverTime;
        // A fresh nonce keeps the retry from being taken for a repeat of the first attempt.
        r.nonce = randomNonce();
        QCOMPARE(sendSigned(m_pki->caCertificate(), base, r, kSigningKey).status, 200);
    }

    void logKeepsTheRequestAsReceived()
    {
        // Earlier tests have filled the shared log; the checks on its size and on entries 0 and 1
        // need it empty.
        m_service->clearLog();
        SignedRequest r;
        r.method = "POST";
        r.path = QStringLiteral("/echo");
        r.query = "b=2&a=1";
        r.signedQuery = "a=1&b=2";
        r.body = R"({"x":true})";
        r.timestamp = m_service->nowSeconds();
        // The headers are kept in a variable because they are compared with the logged ones
        // further down.
        const HeaderList headers = signedHeaders(r, kSigningKey);
        QCOMPARE(send(m_pki->caCertificate(), m_service->baseUrl(m_base), r, headers).status, 200);
        r.nonce = randomNonce();
        // b=2&a=1 is still what is sent, so signing a=1 alone gives the 401. The refused request
        // must appear in the log as well.
        r.signedQuery = "a=1";
        QCOMPARE(sendSigned(m_pki->caCertificate(), m_service->baseUrl(m_base), r, kSigningKey).status, 401);

        const QList<LoggedRequest> log = m_service->requests();
        QCOMPARE(log.size(), 2);
        const LoggedRequest &first = log.at(0);
        QCOMPARE(first.base, m_base);
        QCOMPARE(first.port, m_service->port(m_base));
        QCOMPARE(first.method, QByteArray("POST"));
        QCOMPARE(first.path, QStringLiteral("/wp-json/lv-api/v3/echo"));
        // The query is logged in the order it was sent, not in the sorted form used for the
        // signature.
        QCOMPARE(first.rawQuery, QByteArray("b=2&a=1"));
        QCOMPARE(first.body, r.body);
        QVERIFY(first.signatureValid);
        QVERIFY(!log.at(1).signatureValid);
        QVERIFY(qAbs(first.receivedAt.secsTo(QDateTime::currentDateTimeUtc())) <= 5);

        // The client's headers keep their order among those the HTTP stack adds.
        qsizetype last = -1;
        // Looks for the sent headers as a subsequence of the logged ones. Found at 1, 2 and 5 they
        // pass, since gaps left by added headers don't matter; 2 followed by 1 fails. last starts
        // at -1 so that a header in position 0 is accepted.
        for (const auto &header : headers) {
            const auto at = std::find_if(first.headers.cbegin(), first.headers.cend(),
                                         [&](const Header &h) { return h == header; });
            // Has to come before the position is used, as a header that was not found would
            // otherwise count as lying past the last one.
            QVERIFY2(at != first.headers.cend(), header.first.constData());
            QVERIFY(at - first.headers.cbegin() > last);
            last = at - first.headers.cbegin();
        }
        // Accepted and refused requests both count. The base has served the earlier tests too, so
        // the 2 relies on clearLog() resetting this counter along with the log.
        QCOMPARE(m_service->baseStats(m_base).requests, 2);
    }

private:
    // The folder is declared first so that it is destroyed last, after the service and the PKI
    // whose files it holds.
    QTemporaryDir m_dir;
    std::unique_ptr<TestPki> m_pki;
    std::unique_ptr<TestService> m_service;
    int m_base = -1;
};

QTEST_GUILESS_MAIN(TestServiceSigning)
#include "tst_testservice_signing.moc"
