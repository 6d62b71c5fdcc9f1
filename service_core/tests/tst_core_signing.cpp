/*
 * Checks the pieces that make up a signed request: the canonical query text, the HMAC-SHA256, the
 * text it is taken over, the nonce and the three headers, and beside them a clock that follows the
 * server's time. A signature matches only if both ends build the same bytes, so expected values
 * are whole literal texts, not patterns. Random bytes and device time are passed in where a result
 * must be repeatable. The clock test feeds a series of readings into one clock, because what a
 * reading does depends on the one before it.
 */
#include "http/canonical_query.h"
#include "http/request_signer.h"
#include "http/server_clock.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace lv;

// The slots are declared here and defined below in the same order. A slot whose name ends in _data
// fills the table for the slot named without it.
class SigningTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void canonicalQuery_data();
    void canonicalQuery();
    void refusedQueries_data();
    void refusedQueries();
    void encode_data();
    void encode();
    void hmacMatchesRfc4231_data();
    void hmacMatchesRfc4231();
    void signatureOverHandWorkedStrings_data();
    void signatureOverHandWorkedStrings();
    void noncesAreFreshAndFromTheAlphabet();
    void headersInOrder();
    void serverClock_data();
    void serverClock();
};

void SigningTest::canonicalQuery_data()
{
    QTest::addColumn<QVariantMap>("query");
    QTest::addColumn<QString>("expected");

    // Nulls are dropped before the list is numbered: {1, null, 2} becomes ids[0]=1 and ids[1]=2,
    // with no gap. The brackets are percent-encoded, the keys come out sorted, and sort leaves no
    // trace.
    QTest::newRow("example") << QVariantMap{{"q", "a b"}, {"page", 2}, {"ids", QVariantList{1, QVariant(), 2}},
                                            {"sort", QVariant()}}
                             << "ids%5B0%5D=1&ids%5B1%5D=2&page=2&q=a%20b";
    QTest::newRow("null dropped") << QVariantMap{{"page", 1}, {"q", QVariant()}} << "page=1";
    QTest::newRow("empty map") << QVariantMap{} << "";
    QTest::newRow("all null") << QVariantMap{{"a", QVariant()}} << "";
    // A list without usable items leaves nothing behind, not even "ids=". Empty text is different:
    // it is a value, and the "empty text" row keeps it as "q=".
    QTest::newRow("empty list") << QVariantMap{{"ids", QVariantList{}}, {"p", 1}} << "p=1";
    QTest::newRow("list of null") << QVariantMap{{"ids", QVariantList{QVariant()}}} << "";
    QTest::newRow("booleans") << QVariantMap{{"free", true}, {"kids", false}} << "free=true&kids=false";
    QTest::newRow("empty text") << QVariantMap{{"q", ""}} << "q=";
    QTest::newRow("whole double") << QVariantMap{{"n", 3.0}} << "n=3";
    QTest::newRow("real in its shortest form") << QVariantMap{{"n", 7.1}} << "n=7.1";
    // A real gets the shortest text that reads back as the same double. 7.1 needs two digits,
    // while the sum of 0.1 and 0.2 needs seventeen.
    QTest::newRow("real that needs every digit") << QVariantMap{{"n", 0.1 + 0.2}} << "n=0.30000000000000004";
    // The usual short form would be -2.5e-06. Exponents are written out here and in the next row,
    // so the text holds plain digits.
    QTest::newRow("small real without an exponent") << QVariantMap{{"n", -0.0000025}} << "n=-0.0000025";
    QTest::newRow("large whole double without an exponent") << QVariantMap{{"n", 1e20}} << "n=100000000000000000000";
    // By code unit '1' (0x31) comes before '_' (0x5F), so a1 precedes a_2; a sort by language
    // rules could differ. The key A would be refused with a value, but its null is dropped without
    // an error.
    QTest::newRow("sorted by code unit") << QVariantMap{{"b", 1}, {"a_2", 2}, {"a1", 3}, {"A", QVariant()}}
                                         << "a1=3&a_2=2&b=1";
    QTest::newRow("text list") << QVariantMap{{"genres", QStringList{"drama", "war"}}}
                               << "genres%5B0%5D=drama&genres%5B1%5D=war";
}

void SigningTest::canonicalQuery()
{
    QFETCH(QVariantMap, query);
    QFETCH(QString, expected);
    const CanonicalQueryResult result = CanonicalQuery::build(query);
    QVERIFY(!result.error);
    QCOMPARE(result.text, expected);
}

// The error's name tells whether the key or the value was refused. The messages are compared in
// full, so a change of wording has to be made here too.
void SigningTest::refusedQueries_data()
{
    QTest::addColumn<QVariantMap>("query");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");

    const QString key = "Only [a-z0-9_] keys are allowed (PHP rewrites other characters).";
    const QString value = "Only strings, numbers, booleans and lists are supported.";
    QTest::newRow("upper case key") << QVariantMap{{"Page", 1}} << "query key" << key;
    QTest::newRow("hyphen key") << QVariantMap{{"per-page", 1}} << "query key" << key;
    // Brackets come from the builder, which adds them when it numbers a list. A caller must pass
    // "ids" with a list instead.
    QTest::newRow("bracket key") << QVariantMap{{"ids[]", 1}} << "query key" << key;
    QTest::newRow("map value") << QVariantMap{{"f", QVariantMap{{"a", 1}}}} << "query value" << value;
    // Lists go one level deep: a list inside a list is refused, just like a map.
    QTest::newRow("nested list") << QVariantMap{{"f", QVariantList{QVariantList{1}}}} << "query value" << value;
}

void SigningTest::refusedQueries()
{
    QFETCH(QVariantMap, query);
    QFETCH(QString, name);
    QFETCH(QString, message);
    const CanonicalQueryResult result = CanonicalQuery::build(query);
    // Stops the test before the lines below reach into an error that is not there.
    QVERIFY(result.error);
    QCOMPARE(result.error->name, name);
    QCOMPARE(result.error->message, message);
}

// Letters, digits and - . _ ~ stay as they are. Other characters become their UTF-8 bytes in upper
// case hex, so one letter may give several groups: U+0633 is the two bytes D8 B3. A space is %20,
// not a plus sign.
void SigningTest::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unreserved") << "aZ09-._~" << "aZ09-._~";
    QTest::newRow("space") << "a b" << "a%20b";
    QTest::newRow("plus") << "a+b" << "a%2Bb";
    QTest::newRow("slash") << "a/b" << "a%2Fb";
    QTest::newRow("brackets") << "[]" << "%5B%5D";
    QTest::newRow("persian letter") << "س" << "%D8%B3";
    QTest::newRow("zwnj") << "\u200c" << "%E2%80%8C";
}

void SigningTest::encode()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CanonicalQuery::encode(text), expected);
}

void SigningTest::hmacMatchesRfc4231_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("mac");
    QTest::newRow("case 1") << QByteArray(20, '\x0b') << QByteArray("Hi There")
                            << "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7";
    QTest::newRow("case 2") << QByteArray("Jefe") << QByteArray("what do ya want for nothing?")
                            << "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843";
    QTest::newRow("case 3") << QByteArray(20, '\xaa') << QByteArray(50, '\xdd')
                            << "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe";
    // SHA-256 works on blocks of 64 bytes. A key of 131 bytes is longer than that and has to be
    // hashed first, a path the shorter keys above do not reach.
    QTest::newRow("case 6, key longer than a block")
        << QByteArray(131, '\xaa') << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
        << "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54";
}

void SigningTest::hmacMatchesRfc4231()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, data);
    QFETCH(QString, mac);
    QCOMPARE(hmacSha256Hex(key, data), mac);
}

// Expected values were computed outside this code base from the rules.
void SigningTest::signatureOverHandWorkedStrings_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("route");
    QTest::addColumn<qint64>("timestamp");
    // Together with step this fixes the nonce. 0 and 0 give 24 zero bytes, which map to 24 times
    // 'A'; 26 and 1 give the bytes 26 to 49, which map to 'a' to 'x', as the capitals take 0 to
    // 25.
    QTest::addColumn<int>("firstRandomByte");
    QTest::addColumn<int>("step"); // how the random bytes move on
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("signature");

    // The text has six lines: method, route, query, timestamp, nonce and the SHA-256 of the body,
    // with no newline at the end. "get" is put in upper case, an empty query still keeps its line,
    // and an empty body is hashed like another.
    QTest::newRow("GET without query or body")
        << QByteArray() << "" << "get" << "/lv-api/v3/home" << qint64(1700000000) << 0 << 0
        << "GET\n/lv-api/v3/home\n\n1700000000\nAAAAAAAAAAAAAAAAAAAAAAAA\n"
           "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"
        << "7c61d404b13aec330f0633c864bf17c00749dd8fe6190abbda3add8be6a33b1d";
    QTest::newRow("POST with query and UTF-8 body")
        << QString("{\"q\":\"سلام\",\"n\":1}").toUtf8() << "ids%5B0%5D=1&ids%5B1%5D=2&page=2&q=a%20b" << "POST"
        << "/lv-api/v3/comments" << qint64(1700000123) << 26 << 1
        << "POST\n/lv-api/v3/comments\nids%5B0%5D=1&ids%5B1%5D=2&page=2&q=a%20b\n1700000123\n"
           "abcdefghijklmnopqrstuvwx\n7d83135f967394c81694235591abce7e8ce7d10693ba04568997bcb07c867a11"
        << "21126194f94d0549dbc713c325f9f314998f4a07394f0a24cbba7b8e261b8351";
}

void SigningTest::signatureOverHandWorkedStrings()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, query);
    QFETCH(QString, method);
    QFETCH(QString, route);
    QFETCH(qint64, timestamp);
    QFETCH(int, firstRandomByte);
    QFETCH(int, step);
    QFETCH(QString, text);
    QFETCH(QString, signature);

    int next = firstRandomByte;
    // The lambda replaces the random source. It holds next by reference, so a second request for
    // bytes carries on where the first one stopped; next is declared first and outlives the
    // signer.
    RequestSigner signer("7RYt6t6aD2iLoF9jKAKJeWwhq8yMk8yyoPQLznNJbGmDoJlXIQFg8K0wNcvNvCVs",
                         [&next, step](unsigned char *buffer, size_t size) {
                             for (size_t i = 0; i < size; ++i, next += step)
                                 buffer[i] = static_cast<unsigned char>(next);
                         });
    const RequestSignature s = signer.sign(body, query, method, route, timestamp);
    // The text is rebuilt with the nonce that sign chose and compared before the signature,
    // because a wrong text shows where it differs and a wrong hash does not.
    QCOMPARE(RequestSigner::stringToSign(body, query, method, route, timestamp, s.nonce), text);
    QCOMPARE(s.timestamp, timestamp);
    QCOMPARE(s.signature, signature);
}

void SigningTest::noncesAreFreshAndFromTheAlphabet()
{
    // No byte source is given, so the signer uses its own. The inputs stay the same in the loop,
    // which leaves the nonce as the part that varies. With 62 characters in 24 places, a repeat in
    // 200 draws is not a matter of chance.
    RequestSigner signer("k");
    const QRegularExpression shape("^[A-Za-z0-9]{24}$");
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const RequestSignature s = signer.sign({}, {}, "GET", "/r", 1);
        QVERIFY2(shape.match(s.nonce).hasMatch(), qPrintable(s.nonce));
        QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(s.signature).hasMatch());
        seen.insert(s.nonce);
    }
    QCOMPARE(seen.size(), 200);
}

void SigningTest::headersInOrder()
{
    const RequestSignature s{1700000000, "n", "abc"};
    const auto headers = s.headers();
    QCOMPARE(headers.size(), 3);
    QCOMPARE(headers[0], std::make_pair(QByteArray("X-LV-Timestamp"), QByteArray("1700000000")));
    QCOMPARE(headers[1], std::make_pair(QByteArray("X-LV-Nonce"), QByteArray("n")));
    QCOMPARE(headers[2], std::make_pair(QByteArray("X-LV-Signature"), QByteArray("abc")));
}

void SigningTest::serverClock_data()
{
    // Each reading is the server time minus the device time, optionally trusted.
    QTest::addColumn<QList<qint64>>("ahead");
    QTest::addColumn<QList<bool>>("trusted");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<bool>("pending");

    // Two hours in seconds, well past the 300 that are adopted at once. An untrusted jump of this
    // size waits until a second reading agrees with it.
    const qint64 h2 = 7200;
    QTest::newRow("3 s ahead ignored") << QList<qint64>{3} << QList<bool>{false} << qint64(0) << false;
    QTest::newRow("200 s ahead adopted") << QList<qint64>{200} << QList<bool>{false} << qint64(200) << false;
    QTest::newRow("300 s ahead adopted") << QList<qint64>{300} << QList<bool>{false} << qint64(300) << false;
    QTest::newRow("2 h held pending") << QList<qint64>{h2} << QList<bool>{false} << qint64(0) << true;
    // The readings are 4 s apart and confirm each other, and the newer one is adopted: 7204. In
    // the next row they are 6 s apart, so nothing is adopted and the clock still waits.
    QTest::newRow("2 h confirmed within 4 s") << QList<qint64>{h2, h2 + 4} << QList<bool>{false, false}
                                              << qint64(h2 + 4) << false;
    QTest::newRow("2 h then 6 s further replaces pending")
        << QList<qint64>{h2, h2 + 6} << QList<bool>{false, false} << qint64(0) << true;
    QTest::newRow("trusted 2 h adopted") << QList<qint64>{h2} << QList<bool>{true} << qint64(h2) << false;
    // The middle reading is close to the device time and makes the clock forget the first jump.
    // The third reading therefore counts as a first one again and is held.
    QTest::newRow("normal reading drops pending") << QList<qint64>{h2, 1, h2} << QList<bool>{false, false, false}
                                                  << qint64(0) << true;
    QTest::newRow("behind by 2 h confirmed") << QList<qint64>{-h2, -h2 - 2} << QList<bool>{false, false}
                                             << qint64(-h2 - 2) << false;
}

void SigningTest::serverClock()
{
    QFETCH(QList<qint64>, ahead);
    QFETCH(QList<bool>, trusted);
    QFETCH(qint64, offset);
    QFETCH(bool, pending);

    // The device clock stands still, so the offsets in a row stay exact. It is set half a second
    // past a full second, while the readings are built from its whole seconds.
    ManualClock device(1'700'000'000'500);
    ServerClock clock(device);
    for (qsizetype i = 0; i < ahead.size(); ++i)
        clock.sync(device.nowSeconds() + ahead[i], trusted[i]);
    QCOMPARE(clock.offset(), offset);
    QCOMPARE(clock.pending().has_value(), pending);
    // A pending reading must not leak into the time: in the "2 h held pending" row this is still
    // the plain device time.
    QCOMPARE(clock.nowSeconds(), device.nowSeconds() + offset);
}

QTEST_GUILESS_MAIN(SigningTest)
#include "tst_core_signing.moc"
