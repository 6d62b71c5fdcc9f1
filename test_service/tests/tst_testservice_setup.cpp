// Certificates made at run time and the settings files the program reads.
#include "settings_files.h"
#include "test_pki.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace lv::testservice;

namespace {

// Joins the two halves as they are given; the XOR is the caller's work, done with xorOf().
QString masked(const QByteArray &a, const QByteArray &b)
{
    return QStringLiteral("m1:") + QString::fromLatin1(a.toBase64()) + QLatin1Char(':')
        + QString::fromLatin1(b.toBase64());
}

// Applying it twice with the same b gives a back, which is why one function both masks and
// unmasks. b must be at least as long as a, since it is read at every index of a.
QByteArray xorOf(const QByteArray &a, const QByteArray &b)
{
    QByteArray out(a.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < a.size(); ++i)
        out[i] = char(a.at(i) ^ b.at(i));
    return out;
}

} // namespace

// Each test works in a temporary folder of its own, so they can run in any order. The one thing
// they share is the LV_OPENSSL environment variable, which missingOpensslIsReported() sets back.
class TestServiceSetup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void certificatesForLocalHttps()
    {
        QTemporaryDir dir;
        TestPki pki(dir.path());
        QVERIFY2(pki.prepare(), qPrintable(pki.error()));

        const QSslCertificate ca = pki.caCertificate();
        const QSslCertificate server = pki.serverCertificate();
        QCOMPARE(pki.caPemPath(), QDir(dir.path()).filePath(QStringLiteral("ca.pem")));
        // value(0) gives a null certificate when the file is missing or empty, so the comparison
        // fails cleanly instead of reading outside the list.
        QCOMPARE(QSslCertificate::fromPath(pki.caPemPath()).value(0), ca);
        QCOMPARE(server.issuerInfo(QSslCertificate::CommonName), ca.subjectInfo(QSslCertificate::CommonName));
        const auto names = server.subjectAlternativeNames();
        QVERIFY(names.contains(QSsl::IpAddressEntry, QStringLiteral("127.0.0.1")));
        QVERIFY(names.contains(QSsl::DnsEntry, QStringLiteral("localhost")));
        QVERIFY(!pki.serverKey().isNull());

        const QSslCertificate untrusted = pki.untrustedCertificate();
        QVERIFY(untrusted.isSelfSigned());
        QVERIFY(untrusted != ca);
        QVERIFY(!pki.untrustedKey().isNull());
    }

    // Works through one folder step by step: full, then without server.pem, then without ca.key.
    // Each later object is compared with an earlier one, so the order of the steps matters.
    void folderIsReused()
    {
        QTemporaryDir dir;
        TestPki first(dir.path());
        QVERIFY2(first.prepare(), qPrintable(first.error()));

        TestPki again(dir.path());
        QVERIFY(again.prepare());
        QCOMPARE(again.caCertificate(), first.caCertificate());
        QCOMPARE(again.serverCertificate(), first.serverCertificate());
        QCOMPARE(again.untrustedCertificate(), first.untrustedCertificate());

        // A missing server certificate is made again under the same CA.
        QVERIFY(QFile::remove(QDir(dir.path()).filePath(QStringLiteral("server.pem"))));
        // first still holds its certificates in memory, so they can be compared although the file
        // on disk is gone.
        TestPki repaired(dir.path());
        QVERIFY(repaired.prepare());
        QCOMPARE(repaired.caCertificate(), first.caCertificate());
        QVERIFY(repaired.serverCertificate() != first.serverCertificate());

        // A new CA brings a new server certificate with it.
        QVERIFY(QFile::remove(QDir(dir.path()).filePath(QStringLiteral("ca.key"))));
        // ca.pem is still there, but without its key nothing more can be signed, so the CA is
        // replaced as a whole. The server certificate has to follow, because clients that trust
        // the new CA would reject the old one.
        TestPki renewed(dir.path());
        QVERIFY(renewed.prepare());
        QVERIFY(renewed.caCertificate() != first.caCertificate());
        QVERIFY(renewed.serverCertificate() != repaired.serverCertificate());
        // The untrusted certificate signs itself and so does not depend on the CA.
        QCOMPARE(renewed.untrustedCertificate(), first.untrustedCertificate());
        // The signing request is an intermediate file and must not stay behind.
        QVERIFY(!QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("server.csr"))));
    }

    void missingOpensslIsReported()
    {
        qputenv("LV_OPENSSL", "/nonexistent/openssl");
        // The guard also runs when a failing check leaves the function early; otherwise later
        // tests would look for openssl at the nonexistent path.
        const auto restore = qScopeGuard([] { qputenv("LV_OPENSSL", "openssl"); });
        // The folder is empty, so prepare() has certificates to make and cannot get by without the
        // openssl program.
        QTemporaryDir dir;
        TestPki pki(dir.path());
        QVERIFY(!pki.prepare());
        QVERIFY(pki.error().contains(QStringLiteral("openssl")));
    }

    void revealSetting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("revealed");

        // Masking works on bytes, not letters: the four Persian letters take two bytes each, so
        // this text has 14 bytes, and the pad is cut to the same 14.
        const QByteArray secret = QStringLiteral("کلید-key~1").toUtf8();
        const QByteArray pad = QByteArray("0123456789abcdefghijklmnopqrstuv").left(secret.size());
        QTest::newRow("plain value") << QStringLiteral("plain-key") << true << QStringLiteral("plain-key");
        QTest::newRow("masked UTF-8 text")
            << masked(xorOf(secret, pad), pad) << true << QString::fromUtf8(secret);
        // A marked value of the wrong shape counts as readable but reveals an empty text. This
        // differs from the malformed base64 below, which yields no value whatsoever.
        QTest::newRow("one part") << QStringLiteral("m1:QUJD") << true << QString();
        QTest::newRow("three parts") << QStringLiteral("m1:QUJD:QUJD:QUJD") << true << QString();
        // Four base64 characters without padding give 3 bytes and "QUI=" gives 2, so the halves
        // cannot be combined byte by byte.
        QTest::newRow("halves of other lengths") << QStringLiteral("m1:QUJD:QUI=") << true << QString();
        // The asterisk is outside the base64 alphabet, so decoding itself fails.
        QTest::newRow("malformed base64") << QStringLiteral("m1:QU*D:QUJD") << false << QString();
    }

    void revealSetting()
    {
        QFETCH(QString, value);
        QFETCH(bool, readable);
        QFETCH(QString, revealed);

        // The namespace has to be spelled out: inside the class the plain name finds this test
        // slot and hides the function.
        const auto result = lv::testservice::revealSetting(value);
        QCOMPARE(result.has_value(), readable);
        if (readable)
            QCOMPARE(*result, revealed);
    }

    void signingKeyFromBuildSettings()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("env.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The key is 15 bytes long, whatever its text says, and the pad is sized from it. 'k'
        // (0x6b) with 0x2a is stored as 0x41.
        const QByteArray key = "k3y-of-64-bytes";
        const QByteArray pad(key.size(), '\x2a');
        // A second setting stands before the key, so the reader has to pick the value by name.
        file.write("{\"LV_STAGE\": \"staging\", \"LV_SIGNING_KEY\": \"" + masked(xorOf(key, pad), pad).toLatin1()
                   + "\"}");
        file.close();

        QString error;
        // "none" stands in when nothing could be read, so a failure shows up as a plain mismatch
        // and an empty optional is not dereferenced.
        QCOMPARE(readSigningKey(path, &error).value_or("none"), key);
        QVERIFY(!readSigningKey(dir.filePath(QStringLiteral("missing.json")), &error));
        QVERIFY(error.contains(QStringLiteral("missing.json")));
    }

    void seedFile()
    {
        QString error;
        QCOMPARE(readSeedFile(defaultSeedFile(), &error).value_or(QByteArray()).size(), 32);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("seed.hex"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Valid hex, but just 2 bytes where a seed has 32, so it is the length that gets it
        // refused.
        file.write("abcd");
        file.close();
        QVERIFY(!readSeedFile(path, &error));
    }
};

QTEST_GUILESS_MAIN(TestServiceSetup)
#include "tst_testservice_setup.moc"
