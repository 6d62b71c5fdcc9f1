// Configuration mirrors serve signed documents that the client's checks accept
// or reject exactly as each mode intends.
#include "service_client.h"
#include "settings_files.h"
#include "test_pki.h"
#include "test_service.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

using namespace lv::testservice;
using namespace lv::testservice::testing;

// Needed for MirrorMode to be a column type in documentModes_data().
Q_DECLARE_METATYPE(MirrorMode)

namespace {

// The size is checked first because crypto_sign_verify_detached() takes no signature length and
// reads crypto_sign_BYTES bytes regardless; a shorter array would be read past its end. The key's
// length is not checked, so callers must pass crypto_sign_PUBLICKEYBYTES bytes.
bool verifies(const QByteArray &signature, const QByteArray &message, const QByteArray &publicKey)
{
    return signature.size() == crypto_sign_BYTES
        && crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(message.constData()),
                                       quint64(message.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData()))
        == 0;
}

} // namespace

// Mirrors are fetched with plain, unsigned GET requests; the trust lies in the document's own
// signature. The tests derive the public key from the seed file themselves and check the documents
// with it, so they don't depend on what the service says its key is.
class TestServiceMirrors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // sodium_init() returns 1 when the library was already initialised, which is fine too;
        // just a negative result is a failure.
        QVERIFY(sodium_init() >= 0);
        QVERIFY(m_dir.isValid());
        m_pki = std::make_unique<TestPki>(m_dir.path());
        QVERIFY2(m_pki->prepare(), qPrintable(m_pki->error()));

        // The public key the app is built with comes from the repository's seed.
        QFile seedFile(defaultSeedFile());
        QVERIFY(seedFile.open(QIODevice::ReadOnly));
        // fromHex() skips characters that are not hex digits, so a damaged file shows up as a
        // wrong length in the next check. A good one has 64 digits, which give 32 bytes.
        const QByteArray seed = QByteArray::fromHex(seedFile.readAll().trimmed());
        QCOMPARE(seed.size(), qsizetype(crypto_sign_SEEDBYTES));
        unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
        // The same seed gives the same key pair every time. The secret half is an output the call
        // requires and is not used afterwards.
        crypto_sign_seed_keypair(pk, sk, reinterpret_cast<const unsigned char *>(seed.constData()));
        // This constructor copies the bytes, so the key outlives the local array.
        m_publicKey = QByteArray(reinterpret_cast<const char *>(pk), sizeof pk);
    }

    // A fresh service per row keeps hit counts and documents apart. The assignment builds the new
    // service before it destroys the previous one, so for a moment both exist.
    void init()
    {
        m_service = std::make_unique<TestService>(*m_pki);
        m_base = m_service->openBase();
        m_mirror = m_service->addMirror(m_base);
    }

    // Format 0 marks the rows that deliver no document, and documentModes() stops early for them.
    // The two signature columns are never both true: the signature covers either the decoded
    // payload or its base64 text.
    void documentModes_data()
    {
        QTest::addColumn<MirrorMode>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("signedBytes"); // the signature verifies over the payload bytes
        QTest::addColumn<bool>("signedText");  // ... over the payload's base64 text
        QTest::addColumn<bool>("expired");

        QTest::newRow("good") << MirrorMode::Good << 200 << 1 << true << false << false;
        QTest::newRow("forged") << MirrorMode::ForgedSignature << 200 << 1 << false << false << false;
        QTest::newRow("signature over base64")
            << MirrorMode::SignatureOverBase64 << 200 << 1 << false << true << false;
        QTest::newRow("expired") << MirrorMode::Expired << 200 << 1 << true << false << true;
        // The format number is wrong but the signature is good, so a client has to check the
        // format separately from the signature.
        QTest::newRow("wrong format") << MirrorMode::WrongFormat << 200 << 2 << true << false << false;
        QTest::newRow("404") << MirrorMode::NotFound << 404 << 0 << false << false << false;
        QTest::newRow("500") << MirrorMode::ServerError << 500 << 0 << false << false << false;
        QTest::newRow("garbage") << MirrorMode::Garbage << 200 << 0 << false << false << false;
        QTest::newRow("stall") << MirrorMode::Stall << 0 << 0 << false << false << false;
    }

    void documentModes()
    {
        QFETCH(MirrorMode, mode);
        QFETCH(int, status);
        QFETCH(int, format);
        QFETCH(bool, signedBytes);
        QFETCH(bool, signedText);
        QFETCH(bool, expired);

        // The date lies an hour ahead in every row, yet the "expired" row expects one in the past:
        // that mode has to put its own date in place of this one.
        const QDateTime expiry = QDateTime::currentDateTimeUtc().addSecs(3600);
        const QStringList bases{QStringLiteral("https://a.example/wp-json/lv-api/v3"),
                                QStringLiteral("https://b.example/wp-json/lv-api/v3")};
        m_service->mirrors().setDocument(m_mirror, MirrorDocument{9, bases, expiry});
        m_service->mirrors().setMode(m_mirror, mode);
        // The final 400 is the client's timeout in milliseconds; the stall row waits it out.
        const Exchange e = exchange(m_pki->caCertificate(), "GET", m_mirror, {}, {}, 400);

        QCOMPARE(e.status, status);
        // The hit counts even if the mirror stalls and never answers.
        QCOMPARE(m_service->mirrors().stats(m_mirror).hits, 1);
        if (mode == MirrorMode::Stall)
            QCOMPARE(e.error, QNetworkReply::OperationCanceledError);
        // The garbage row comes with status 200, so the empty JSON is what gives it away. The
        // return ends this row, not the whole table.
        if (!format) {
            QVERIFY(e.json.isEmpty());
            return;
        }
        QCOMPARE(e.json.value(QStringLiteral("format")).toInt(), format);
        QVERIFY(!e.json.contains(QStringLiteral("success"))); // a document, not an envelope
        // The base64 text is kept beside its decoded bytes because the same signature is tested
        // against both. In the "signature over base64" row the text passes and the bytes fail.
        const QByteArray payloadText = e.json.value(QStringLiteral("payload")).toString().toLatin1();
        const QByteArray payload = QByteArray::fromBase64(payloadText);
        const QByteArray signature =
            QByteArray::fromBase64(e.json.value(QStringLiteral("signature")).toString().toLatin1());
        QCOMPARE(verifies(signature, payload, m_publicKey), signedBytes);
        QCOMPARE(verifies(signature, payloadText, m_publicKey), signedText);

        const QJsonObject content = QJsonDocument::fromJson(payload).object();
        QCOMPARE(content.value(QStringLiteral("version")).toInt(), 9);
        QCOMPARE(content.value(QStringLiteral("api_bases")).toArray(), QJsonArray::fromStringList(bases));
        const QDateTime expiresAt = QDateTime::fromString(
            content.value(QStringLiteral("expires_at")).toString(), Qt::ISODateWithMs);
        // Validity is checked first, so a missing or unreadable date fails here and doesn't decide
        // the comparison below.
        QVERIFY(expiresAt.isValid());
        QCOMPARE(expiresAt < QDateTime::currentDateTimeUtc(), expired);
    }

    void hitRecordsVersionQueryAndCacheControl()
    {
        // The query goes on a copy. The statistics are then asked for with the plain m_mirror
        // address, so the mirror has to be found by its path whatever query the request carried.
        QUrl url = m_mirror;
        url.setQuery(QStringLiteral("v=1700000000123"));
        const Exchange e = exchange(m_pki->caCertificate(), "GET", url, {{"Cache-Control", "no-cache"}});
        QCOMPARE(e.status, 200);
        const MirrorStats stats = m_service->mirrors().stats(m_mirror);
        QCOMPARE(stats.hits, 1);
        QCOMPARE(stats.lastV, QStringLiteral("1700000000123"));
        QCOMPARE(stats.lastCacheControl, QByteArray("no-cache"));

        // Clearing the service's log also sets the mirrors' hit counts back to zero.
        m_service->clearLog();
        QCOMPARE(m_service->mirrors().stats(m_mirror).hits, 0);
    }

    // m_mirror and second share one base and so one port, while third sits on another. Different
    // version numbers show which mirror answered, so a mix-up between paths or ports would be
    // noticed.
    void severalMirrorsOnSeveralPorts()
    {
        const int other = m_service->openBase();
        const QUrl second = m_service->addMirror(m_base, QStringLiteral("/mirror2/lv/app-config.json"));
        const QUrl third = m_service->addMirror(other, QStringLiteral("/mirror3/lv/app-config.json"));
        m_service->mirrors().setDocument(second, MirrorDocument{2, {}, {}});
        m_service->mirrors().setDocument(third, MirrorDocument{3, {}, {}});

        const auto payloadOf = [this](const QUrl &url) {
            const Exchange e = exchange(m_pki->caCertificate(), "GET", url);
            return QJsonDocument::fromJson(
                       QByteArray::fromBase64(e.json.value(QStringLiteral("payload")).toString().toLatin1()))
                .object();
        };
        // No document was set for m_mirror, so this is the default version, 1.
        QCOMPARE(payloadOf(m_mirror).value(QStringLiteral("version")).toInt(), 1);
        QCOMPARE(payloadOf(second).value(QStringLiteral("version")).toInt(), 2);
        const QJsonObject own = payloadOf(third);
        QCOMPARE(own.value(QStringLiteral("version")).toInt(), 3);
        // No bases given: the document lists the service's own, and no expiry.
        QCOMPARE(own.value(QStringLiteral("api_bases")).toArray(),
                 (QJsonArray{m_service->baseUrl(m_base).toString(), m_service->baseUrl(other).toString()}));
        QVERIFY(!own.contains(QStringLiteral("expires_at")));
        QCOMPARE(m_service->mirrors().stats(second).hits, 1);
        QCOMPARE(m_service->mirrors().stats(third).hits, 1);
    }

    void publicKeyMatchesTheSeed()
    {
        // The service's key and the one derived in initTestCase() come from the same seed by
        // separate routes, so a difference means the service signs with another key.
        QCOMPARE(m_service->mirrors().publicKey(), m_publicKey);
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestPki> m_pki;
    std::unique_ptr<TestService> m_service;
    QByteArray m_publicKey;
    // Stays -1 until init() opens the base; m_mirror is valid from then on too.
    int m_base = -1;
    QUrl m_mirror;
};

QTEST_GUILESS_MAIN(TestServiceMirrors)
#include "tst_testservice_mirrors.moc"
