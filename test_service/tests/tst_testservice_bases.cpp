// Each base mode looks to a client like the fault it stands for.
#include "service_client.h"
#include "test_pki.h"
#include "test_service.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

using namespace lv::testservice;
using namespace lv::testservice::testing;

// QTest keeps table cells as QVariant values, so BaseMode needs a metatype before addColumn and
// QFETCH can carry it.
Q_DECLARE_METATYPE(BaseMode)

namespace {

const QByteArray kBasesKey = "bases-key";
// The client's patience in modes() and modeSwitchKeepsThePort(). A stalling base uses all of it,
// so this value sets how long those steps take.
constexpr int kShortTimeoutMs = 400;

} // namespace

// One TestPki is prepared for the whole run, while init() builds a fresh TestService for each row,
// so request and connection counts start from zero. Client and service share one thread: the
// blocking client call keeps the event loop turning, and the service answers from inside it.
class TestServiceBases : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_pki = std::make_unique<TestPki>(m_dir.path());
        QVERIFY2(m_pki->prepare(), qPrintable(m_pki->error()));
    }

    void init()
    {
        m_service = std::make_unique<TestService>(*m_pki, TestServiceOptions{kBasesKey, {}});
    }

    // Sockets the service still holds once every client has gone: none.
    void cleanup()
    {
        // Sockets close through the event loop, so the count is polled for up to 5 s instead of
        // being read once. QSslSocket derives from QTcpSocket, so TLS connections are counted too.
        // The check has to come before reset(), which destroys the service it looks into.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->findChildren<QTcpSocket *>().size(), 0, 5000);
        m_service.reset();
    }

    // A status of 0 means that no HTTP answer arrived. requestsRead tells apart faults that look
    // alike to the client: both stalls end in OperationCanceledError, but "stall" has read one
    // request and "stall at connect" none.
    void modes_data()
    {
        QTest::addColumn<BaseMode>("mode");
        QTest::addColumn<int>("htmlStatus");
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("requestsRead");

        QTest::newRow("normal") << BaseMode::Normal << 0 << QNetworkReply::NoError << 200 << 1;
        // Qt maps 403 to an error code of its own. It has none for 502, so the next row expects
        // the general UnknownServerError.
        QTest::newRow("non-envelope 403") << BaseMode::NonEnvelope << 403
                                          << QNetworkReply::ContentAccessDenied << 403 << 1;
        QTest::newRow("non-envelope 502") << BaseMode::NonEnvelope << 502
                                          << QNetworkReply::UnknownServerError << 502 << 1;
        QTest::newRow("stall") << BaseMode::Stall << 0 << QNetworkReply::OperationCanceledError
                               << 0 << 1;
        QTest::newRow("stall at connect") << BaseMode::StallConnect << 0
                                          << QNetworkReply::OperationCanceledError << 0 << 0;
        QTest::newRow("refuse") << BaseMode::Refuse << 0 << QNetworkReply::ConnectionRefusedError
                                << 0 << 0;
        QTest::newRow("bad certificate") << BaseMode::BadCert << 0
                                         << QNetworkReply::SslHandshakeFailedError << 0 << 0;
    }

    void modes()
    {
        QFETCH(BaseMode, mode);
        QFETCH(int, htmlStatus);
        QFETCH(QNetworkReply::NetworkError, error);
        QFETCH(int, status);
        QFETCH(int, requestsRead);

        const int base = m_service->openBase(mode);
        QVERIFY(base >= 0);
        // A zero leaves the base's own HTML status alone; the table gives a number just for the
        // NonEnvelope rows.
        if (htmlStatus)
            m_service->setNonEnvelopeStatus(base, htmlStatus);
        SignedRequest r;
        r.path = QStringLiteral("/home");
        const Exchange e = sendSigned(m_pki->caCertificate(), m_service->baseUrl(base), r, kBasesKey,
                                      kShortTimeoutMs);

        QCOMPARE(e.error, error);
        QCOMPARE(e.status, status);
        // The base's counter and the service-wide log must agree, which holds because this service
        // has a single base and has seen a single call.
        QCOMPARE(m_service->baseStats(base).requests, requestsRead);
        QCOMPARE(int(m_service->requests().size()), requestsRead);
        if (mode == BaseMode::Normal)
            QCOMPARE(e.json.value(QStringLiteral("success")), QJsonValue(true));
        if (mode == BaseMode::NonEnvelope) {
            QVERIFY(e.contentType.startsWith("text/html"));
            QVERIFY(e.body.startsWith("<!DOCTYPE html>"));
        }
        // At least 350 ms (400 - 50) must have passed, so a connection that is dropped at once
        // cannot pass for a stall. The 50 ms allow for timer inaccuracy.
        if (error == QNetworkReply::OperationCanceledError)
            QVERIFY(e.elapsedMs >= kShortTimeoutMs - 50);
        // A refused connection never reaches the service. A stall at connect or a failed handshake
        // does count as a connection, although no request is read from it.
        QCOMPARE(m_service->baseStats(base).connections, mode == BaseMode::Refuse ? 0 : 1);
        if (mode == BaseMode::BadCert) {
            QVERIFY(!e.sslErrors.isEmpty());
            // Comparing the certificate as well shows that the handshake failed on the PKI's
            // untrusted certificate and not on some other self-signed one.
            QVERIFY(std::any_of(e.sslErrors.cbegin(), e.sslErrors.cend(), [this](const QSslError &x) {
                return x.error() == QSslError::SelfSignedCertificate
                    && x.certificate() == m_pki->untrustedCertificate();
            }));
        }
    }

    void modeSwitchKeepsThePort()
    {
        const int base = m_service->openBase();
        const quint16 port = m_service->port(base);
        SignedRequest r;
        r.path = QStringLiteral("/home");
        const auto call = [&] {
            // The same request is sent again and again, and the service refuses a nonce it has
            // seen, so every call needs a new one.
            r.nonce = randomNonce();
            return sendSigned(m_pki->caCertificate(), m_service->baseUrl(base), r, kBasesKey,
                              kShortTimeoutMs);
        };

        QCOMPARE(call().status, 200);
        // Refuse comes first, so the later modes have to come back on a port that was turning
        // clients away. Any error passes inside the loop; it is the 502 and the 200 after it that
        // show the port really serves again.
        for (const BaseMode mode : {BaseMode::Refuse, BaseMode::BadCert, BaseMode::StallConnect}) {
            QVERIFY(m_service->setBaseMode(base, mode));
            QCOMPARE(m_service->port(base), port);
            QVERIFY(call().error != QNetworkReply::NoError);
        }
        QVERIFY(m_service->setBaseMode(base, BaseMode::NonEnvelope));
        // No status was set for this base, so 502 is what NonEnvelope answers by default.
        QCOMPARE(call().status, 502);
        QVERIFY(m_service->setBaseMode(base, BaseMode::Normal));
        QCOMPARE(m_service->baseMode(base), BaseMode::Normal);
        QCOMPARE(call().status, 200);
    }

    void answerDelay_data()
    {
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("answered");

        QTest::newRow("client waits longer than the delay") << 3000 << true;
        QTest::newRow("client gives up first") << 300 << false;
    }

    void answerDelay()
    {
        QFETCH(int, timeoutMs);
        QFETCH(bool, answered);
        // The delay has to lie between the two timeouts of the table, 300 and 3000 ms, with room
        // on both sides for a slow machine.
        constexpr int delayMs = 700;

        const int base = m_service->openBase();
        m_service->setAnswerDelay(base, delayMs);
        SignedRequest r;
        r.path = QStringLiteral("/home");
        const Exchange e = sendSigned(m_pki->caCertificate(), m_service->baseUrl(base), r, kBasesKey,
                                      timeoutMs);

        // Comparing two booleans lets one line serve both rows: a 200 is required when answered is
        // true and ruled out when it is false.
        QCOMPARE(e.status == 200, answered);
        QCOMPARE(e.error == QNetworkReply::OperationCanceledError, !answered);
        if (answered)
            QVERIFY(e.elapsedMs >= delayMs);
        // The count is 1 even when the client gave up, because the request is read before the
        // delay runs.
        QCOMPARE(m_service->baseStats(base).requests, 1);
    }

    void heldRequestAnsweredLater()
    {
        const int base = m_service->openBase();
        m_service->route("GET", QStringLiteral("/slow"), [](const Call &) { return Reply::hold(); });
        SignedRequest r;
        r.path = QStringLiteral("/slow");
        // sendSigned() blocks until the answer is there, so the code that releases the held
        // request is queued beforehand and runs within that wait. The service is the timer's
        // context object, so the lambda cannot run after the service is gone.
        QTimer::singleShot(0, m_service.get(), [this] {
            // The timer fires before the request has arrived, hence the polling. Answering earlier
            // would find nothing held, and the client would wait in vain.
            QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 3000);
            QCOMPARE(m_service->findChildren<QSslSocket *>().size(), 1);
            QCOMPARE(m_service->answerHeld(Reply::ok(QJsonObject{{QStringLiteral("late"), true}})), 1);
        });
        const Exchange e = sendSigned(m_pki->caCertificate(), m_service->baseUrl(base), r, kBasesKey);

        QCOMPARE(e.status, 200);
        QCOMPARE(dataOf(e).value(QStringLiteral("late")), QJsonValue(true));
        // The late answer must still carry the id of the request that was held.
        QCOMPARE(metaOf(e).value(QStringLiteral("request_id")).toString(), QString::fromLatin1(r.requestId));
        QCOMPARE(m_service->heldCount(), 0);
    }

private:
    // Members are destroyed in reverse order: the service first, then the PKI, and last the folder
    // with its files.
    QTemporaryDir m_dir;
    std::unique_ptr<TestPki> m_pki;
    std::unique_ptr<TestService> m_service;
};

QTEST_GUILESS_MAIN(TestServiceBases)
#include "tst_testservice_bases.moc"
