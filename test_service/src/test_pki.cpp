/*
 * Builds and caches elliptic-curve key pairs and certificates for a local TLS server by running
 * the openssl program. prepare() drives the work: it writes a temporary configuration, then for
 * the CA, the server and the untrusted pair tries load() and, where that fails, runs openssl and
 * loads the new files. The order matters, since the server certificate is signed with the CA's
 * files. The first failure stops the run and leaves its reason in m_error; the certificate and key
 * getters have nothing to return until prepare() has filled them.
 */
#include "test_pki.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>

namespace lv::testservice {

namespace {

// Our own openssl configuration, so the result does not depend on the
// machine's defaults.
constexpr char kOpensslConfig[] = R"(
[req]
distinguished_name = dn
prompt = no
[dn]
CN = LV Test Service
[ca_ext]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[server_ext]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1, DNS:localhost
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[untrusted_ext]
basicConstraints = critical, CA:FALSE
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1, DNS:localhost
subjectKeyIdentifier = hash
)";

// The -nodes option leaves the key unencrypted, so openssl asks for no passphrase and load() can
// read the .key file without one.
const QStringList kEcKey = {QStringLiteral("-newkey"), QStringLiteral("ec"),
                            QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"),
                            QStringLiteral("-nodes")};

} // namespace

TestPki::TestPki(QString folder) : m_folder(std::move(folder)) {}

QString TestPki::path(const QString &name) const
{
    return QDir(m_folder).filePath(name);
}

QString TestPki::caPemPath() const
{
    return path(QStringLiteral("ca.pem"));
}

// True only when both files parse and the certificate lasts more than a day. A pair that is read
// but rejected has already overwritten the out-parameters, so they must not be used after false.
bool TestPki::load(const QString &name, QSslCertificate *cert, QSslKey *key) const
{
    QFile certFile(path(name + QStringLiteral(".pem")));
    QFile keyFile(path(name + QStringLiteral(".key")));
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    *cert = QSslCertificate(certFile.readAll(), QSsl::Pem);
    *key = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
    // A certificate that runs out during a long local session is as bad as none.
    const QDateTime soon = QDateTime::currentDateTimeUtc().addDays(1);
    // A certificate with 20 hours left counts as unusable and is remade; one with 30 hours left is
    // kept.
    return !cert->isNull() && !key->isNull() && cert->expiryDate() > soon;
}

// Runs one openssl command and blocks the calling thread for up to a minute. Bare names such as
// ca.key in the arguments resolve against m_folder, the working directory.
bool TestPki::openssl(const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(m_folder);
    process.start(qEnvironmentVariable("LV_OPENSSL", QStringLiteral("openssl")), arguments);
    // waitForFinished() is also false when the program could not be started, so a missing openssl
    // ends here too.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1 failed: %2 %3")
                      .arg(arguments.value(0), process.errorString(),
                           QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}

bool TestPki::prepare()
{
    m_error.clear();
    const QString config = path(QStringLiteral("openssl.cnf"));
    QFile configFile(config);
    if (!QDir().mkpath(m_folder) || !configFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("cannot write ") + config;
        return false;
    }
    configFile.write(kOpensslConfig);
    configFile.close();
    // Runs on each return below, so the configuration is removed whether or not openssl succeeded.
    const auto removeConfig = qScopeGuard([&config] { QFile::remove(config); });

    const QStringList common = {QStringLiteral("-days"), QStringLiteral("3650"),
                                QStringLiteral("-config"), config};
    // Runs the openssl steps of one pair, then reads the pair back.
    const auto make = [&](const QString &name, const QList<QStringList> &steps,
                          QSslCertificate *cert, QSslKey *key) {
        for (const QStringList &step : steps) {
            if (!openssl(step))
                return false;
        }
        // A zero exit code is not enough: the new pair must pass the same checks the next run will
        // apply to it.
        if (!load(name, cert, key)) {
            m_error = QStringLiteral("openssl made an unreadable ") + name;
            return false;
        }
        return true;
    };

    bool madeCa = false;
    // load() needs both files, so losing only ca.key also makes a new CA, and clients then have to
    // trust the new ca.pem.
    if (!load(QStringLiteral("ca"), &m_ca, &m_caKey)) {
        const QStringList ca = QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + kEcKey
            + common
            + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"),
                          QStringLiteral("-out"), QStringLiteral("ca.pem"),
                          QStringLiteral("-subj"), QStringLiteral("/CN=LV Test Service CA"),
                          QStringLiteral("-extensions"), QStringLiteral("ca_ext")};
        if (!make(QStringLiteral("ca"), {ca}, &m_ca, &m_caKey))
            return false;
        madeCa = true;
    }

    // A new CA invalidates the server certificate of the old one.
    if (madeCa || !load(QStringLiteral("server"), &m_server, &m_serverKey)) {
        // The shift clears the top bit, which gives a positive serial padded to 16 hex digits:
        // 0xF000000000000000 becomes 0x7800000000000000. A random value keeps certificates
        // reissued by the same CA apart.
        const QString serial = QStringLiteral("0x%1").arg(
            QRandomGenerator::global()->generate64() >> 1, 16, 16, QLatin1Char('0'));
        const QStringList request = QStringList{QStringLiteral("req"), QStringLiteral("-new")}
            + kEcKey
            + QStringList{QStringLiteral("-config"), config, QStringLiteral("-keyout"),
                          QStringLiteral("server.key"), QStringLiteral("-out"),
                          QStringLiteral("server.csr"), QStringLiteral("-subj"),
                          QStringLiteral("/CN=localhost")};
        // The extensions are given here, at signing, because this step writes the final
        // certificate; the request before it only supplies the key and the subject.
        const QStringList sign = {QStringLiteral("x509"), QStringLiteral("-req"),
                                  QStringLiteral("-in"), QStringLiteral("server.csr"),
                                  QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                                  QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                                  QStringLiteral("-set_serial"), serial,
                                  QStringLiteral("-sha256"), QStringLiteral("-days"),
                                  QStringLiteral("825"), QStringLiteral("-extfile"), config,
                                  QStringLiteral("-extensions"), QStringLiteral("server_ext"),
                                  QStringLiteral("-out"), QStringLiteral("server.pem")};
        const bool made = make(QStringLiteral("server"), {request, sign}, &m_server, &m_serverKey);
        // The signing request is needed only between the two steps, so it goes before the result
        // is checked, on failure too.
        QFile::remove(path(QStringLiteral("server.csr")));
        if (!made)
            return false;
    }

    // Self-signed and independent of the CA, so a new CA does not force a new one. It carries the
    // same host names as the server certificate, which keeps a name mismatch from being the reason
    // a client rejects it.
    if (!load(QStringLiteral("untrusted"), &m_untrusted, &m_untrustedKey)) {
        const QStringList selfSigned = QStringList{QStringLiteral("req"), QStringLiteral("-x509")}
            + kEcKey + common
            + QStringList{QStringLiteral("-keyout"), QStringLiteral("untrusted.key"),
                          QStringLiteral("-out"), QStringLiteral("untrusted.pem"),
                          QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                          QStringLiteral("-extensions"), QStringLiteral("untrusted_ext")};
        if (!make(QStringLiteral("untrusted"), {selfSigned}, &m_untrusted, &m_untrustedKey))
            return false;
    }
    return true;
}

} // namespace lv::testservice
