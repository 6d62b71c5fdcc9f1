#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace lv::testservice {

// The certificates of the local service, made with the openssl command line in
// one folder and reused from it when present: a CA that clients add as an extra
// trust anchor, a server certificate it signed (127.0.0.1 and localhost), and a
// self-signed one that nobody trusts. Keys never leave that folder.
class TestPki
{
public:
    explicit TestPki(QString folder);

    // Loads the folder's files, making those that are missing, unreadable or
    // about to expire. False with error() set when openssl fails.
    bool prepare();
    QString error() const { return m_error; }

    QString folder() const { return m_folder; }
    QString caPemPath() const;
    QSslCertificate caCertificate() const { return m_ca; }
    QSslCertificate serverCertificate() const { return m_server; }
    QSslKey serverKey() const { return m_serverKey; }
    QSslCertificate untrustedCertificate() const { return m_untrusted; }
    QSslKey untrustedKey() const { return m_untrustedKey; }

private:
    bool load(const QString &name, QSslCertificate *cert, QSslKey *key) const;
    bool openssl(const QStringList &arguments);
    QString path(const QString &name) const;

    QString m_folder;
    QString m_error;
    QSslCertificate m_ca, m_server, m_untrusted;
    QSslKey m_caKey, m_serverKey, m_untrustedKey;
};

} // namespace lv::testservice
