// The lv_test_service program: one Normal base, its mirrors, the catalogue's
// images, a clean stop.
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

namespace {

// The image addresses an answer names, each once.
void collectImages(const QJsonValue &value, QStringList &out)
{
    // Strings, numbers and null take neither branch, which ends the recursion. Results pile up in
    // out, so one list can gather the images of several answers.
    if (value.isArray()) {
        for (const QJsonValue &v : value.toArray())
            collectImages(v, out);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // toString() gives an empty text for objects, arrays and numbers, so these fail the
            // ".jpg" test and are just descended into below.
            const QString text = it.value().toString();
            if (it.key().endsWith(QLatin1String("_url")) && text.endsWith(QLatin1String(".jpg")) && !out.contains(text))
                out << text;
            collectImages(it.value(), out);
        }
    }
}

} // namespace

// Runs the built program as a separate process and talks to it the way a user's client would:
// settings file in, address line out, then HTTPS requests and finally SIGTERM.
class TestServiceProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void servesUntilTerminated()
    {
        QTemporaryDir dir;
        const QByteArray key = "program-key";
        // The setting is written as "m1:", then the masked key and the pad, both in base64.
        // Masking is a bytewise XOR: the first letter 'p' (0x70) with 0x11 becomes 0x61. The pad
        // must be as long as the key.
        const QByteArray pad(key.size(), '\x11');
        QByteArray maskedKey(key.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < key.size(); ++i)
            maskedKey[i] = char(key.at(i) ^ pad.at(i));
        QFile env(dir.filePath(QStringLiteral("env.json")));
        QVERIFY(env.open(QIODevice::WriteOnly));
        env.write("{\"LV_SIGNING_KEY\": \"m1:" + maskedKey.toBase64() + ':' + pad.toBase64() + "\"}");
        // Closing flushes the text to disk, which has to happen before the program starts and
        // reads it.
        env.close();

        const quint16 port = unusedPort();
        const QString state = dir.filePath(QStringLiteral("state"));
        QProcess program;
        program.start(QStringLiteral(LV_TEST_SERVICE_PROGRAM),
                      {QStringLiteral("--port"), QString::number(port), QStringLiteral("--state"), state,
                       QStringLiteral("--env"), env.fileName()});
        QVERIFY(program.waitForStarted());
        // The first line of output is the sign that the program is listening; requests sent before
        // it could be refused.
        QTRY_VERIFY_WITH_TIMEOUT(program.canReadLine(), 10000);
        const QUrl base(QString::fromUtf8(program.readLine().trimmed()));
        QCOMPARE(base, QUrl(QStringLiteral("https://127.0.0.1:%1/wp-json/lv-api/v3").arg(port)));

        // The state folder's ca.pem is what a client trusts.
        TestPki pki(state);
        // prepare() takes over the files it finds, so this object ends up with the program's CA.
        // It must run after the address line was read, or it could create a CA of its own.
        QVERIFY(pki.prepare());
        const QSslCertificate ca = pki.caCertificate();

        // The images the home feed and a title name are served by the program itself.
        QStringList images;
        for (const char *path : {"/home", "/content/1009", "/content/1009/related"}) {
            SignedRequest r;
            r.path = QLatin1String(path);
            const Exchange answer = sendSigned(ca, base, r, key);
            QCOMPARE(answer.status, 200);
            collectImages(answer.json, images);
        }
        // Without a minimum, an empty list would let the loop below pass without checking one
        // image.
        QVERIFY2(images.size() > 20, qPrintable(images.join(' ')));
        for (const QString &image : images) {
            const Exchange e = exchange(ca, "GET", QUrl(image));
            // "P6" opens a binary PPM picture: the addresses end in .jpg, but the body is PPM.
            QVERIFY2(e.status == 200 && e.body.startsWith("P6\n"), qPrintable(image));
        }
        for (const char *path : {"/lv/app-config.json", "/mirror2/lv/app-config.json",
                                 "/mirror3/lv/app-config.json"}) {
            // setPath() replaces the whole path, so the mirrors lie at the root of the same host
            // and port, outside /wp-json.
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
        // A process killed by the signal itself is reported as CrashExit, so NormalExit shows that
        // the program caught SIGTERM and left on its own.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestServiceProgram)
#include "tst_testservice_program.moc"
