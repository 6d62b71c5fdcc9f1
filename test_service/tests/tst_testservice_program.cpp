// The lv_test_service program: one Normal base, its mirrors, a clean stop.
#include "port_listener.h"
#include "service_client.h"
#include "test_pki.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace lv::testservice;
using namespace lv::testservice::testing;

class TestServiceProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void servesUntilTerminated()
    {
        QTemporaryDir dir;
        const QByteArray key = "program-key";
        const QByteArray pad(key.size(), '\x11');
        QByteArray maskedKey(key.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < key.size(); ++i)
            maskedKey[i] = char(key.at(i) ^ pad.at(i));
        QFile env(dir.filePath(QStringLiteral("env.json")));
        QVERIFY(env.open(QIODevice::WriteOnly));
        env.write("{\"LV_SIGNING_KEY\": \"m1:" + maskedKey.toBase64() + ':' + pad.toBase64() + "\"}");
        env.close();

        const quint16 port = unusedPort();
        const QString state = dir.filePath(QStringLiteral("state"));
        QProcess program;
        program.start(QStringLiteral(LV_TEST_SERVICE_PROGRAM),
                      {QStringLiteral("--port"), QString::number(port), QStringLiteral("--state"), state,
                       QStringLiteral("--env"), env.fileName()});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(program.canReadLine(), 10000);
        const QUrl base(QString::fromUtf8(program.readLine().trimmed()));
        QCOMPARE(base, QUrl(QStringLiteral("https://127.0.0.1:%1/wp-json/lv-api/v3").arg(port)));

        // The state folder's ca.pem is what a client trusts.
        TestPki pki(state);
        QVERIFY(pki.prepare());
        const QSslCertificate ca = pki.caCertificate();

        SignedRequest r;
        r.path = QStringLiteral("/home");
        QCOMPARE(sendSigned(ca, base, r, key).status, 200);
        for (const char *path : {"/lv/app-config.json", "/mirror2/lv/app-config.json",
                                 "/mirror3/lv/app-config.json"}) {
            QUrl mirror = base;
            mirror.setPath(QLatin1String(path));
            const Exchange e = exchange(ca, "GET", mirror);
            QCOMPARE(e.status, 200);
            const QJsonObject payload = QJsonDocument::fromJson(QByteArray::fromBase64(
                e.json.value(QStringLiteral("payload")).toString().toLatin1())).object();
            QCOMPARE(payload.value(QStringLiteral("api_bases")).toArray(),
                     QJsonArray{base.toString()});
        }

        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(5000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestServiceProgram)
#include "tst_testservice_program.moc"
