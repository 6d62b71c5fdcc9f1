#pragma once

#include "config_mirrors.h"
#include "download_endpoints.h"
#include "media_files.h"
#include "service_types.h"
#include "test_pki.h"
#include "token_store.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

class QHttpServerRequest;
class QTcpSocket;

namespace lv::testservice {

class PortListener;
struct SignatureCheck;

struct TestServiceOptions
{
    QByteArray signingKey; // HMAC key of request signatures
    QByteArray configSeed; // 32-byte Ed25519 seed; empty: the repository's test seed
};

// The local stand-in of the streaming service: its state, its fault switches
// and the bases (127.0.0.1 ports) it answers on. Everything runs on the thread
// that owns it.
class TestService : public QObject
{
    Q_OBJECT

public:
    static constexpr char kApiPath[] = "/wp-json/lv-api/v3";
    static constexpr int kTimestampWindowSeconds = 300;

    explicit TestService(const TestPki &pki, TestServiceOptions options = {},
                         QObject *parent = nullptr);
    ~TestService() override;

    // Bases. openBase answers the new base's index, -1 when the port is taken.
    int openBase(BaseMode mode = BaseMode::Normal, quint16 port = 0);
    int baseCount() const { return int(m_bases.size()); }
    quint16 port(int base) const;
    QUrl baseUrl(int base) const; // https://127.0.0.1:<port>/wp-json/lv-api/v3
    BaseMode baseMode(int base) const;
    // Keeps the port; switching to or from a mode with another transport drops
    // the open connections. False when the port could not be bound again.
    bool setBaseMode(int base, BaseMode mode);
    void setNonEnvelopeStatus(int base, int status); // default 502
    void setAnswerDelay(int base, int milliseconds); // Normal and NonEnvelope answers
    BaseStats baseStats(int base) const;

    // Endpoints, by method and path below the API base; a "{name}" segment
    // matches any one segment. A later route replaces an earlier one.
    void route(const QByteArray &method, const QString &path, Handler handler,
               Access access = Access::Public);
    // Answers every request held by Reply::hold() that is still connected.
    int answerHeld(const Reply &reply);
    int heldCount() const;

    // Tokens.
    TokenPair issueTokens(qint64 userId, qint64 accessTtlSeconds = 3600,
                          qint64 refreshTtlSeconds = 30 * 24 * 3600);
    void expireAccessTokens();               // those issued so far
    void setAccessTokensExpired(bool on);    // every access token, also later ones
    void failNextRefreshWithConflict();
    int refreshCount() const { return m_refreshCount; }

    // Fault switches.
    void setMaintenance(bool on) { m_maintenance = on; }
    void setPlatformMaintenance(bool on) { m_platformMaintenance = on; }
    void setUpdateRequired(bool on) { m_updateRequired = on; }
    void setSessionRevoked(bool on) { m_sessionRevoked = on; }
    void setClockSkew(qint64 seconds) { m_clockSkew = seconds; }
    void setConfigVersion(int version) { m_configVersion = version; } // 0: not announced
    qint64 nowSeconds() const; // the service's clock: real time plus the skew

    // Configuration mirrors; a mirror answers on a Normal base.
    ConfigMirrors &mirrors() { return m_mirrors; }
    QUrl addMirror(int base, const QString &path = QStringLiteral("/lv/app-config.json"));

    // Plain file downloads (the installer); a download answers on a Normal base.
    InstallerDownloads &downloads() { return m_downloads; }
    QUrl addDownload(int base, const QString &path = QStringLiteral("/downloads/Lumivor_Setup.exe"));

    // Media files with byte ranges and fault switches; they answer on a Normal base.
    MediaFiles &media() { return m_media; }
    QUrl addMedia(int base, const QString &path, const QString &file, const QByteArray &contentType);

    // Plain web pages outside the API (no envelope, headers or signature), such
    // as the payment page a browser opens; a handler answers nothing for a
    // request that is not its own.
    using PageHandler = std::function<std::optional<HttpAnswer>(const LoggedRequest &)>;
    void addPages(PageHandler handler) { m_pages.append(std::move(handler)); }

    // Every request seen, oldest first.
    const QList<LoggedRequest> &requests() const { return m_log; }
    // Empties the log and resets every counter (bases, mirrors, refreshes).
    void clearLog();

private:
    struct Base
    {
        quint16 port = 0;
        BaseMode mode = BaseMode::Normal;
        int nonEnvelopeStatus = 502;
        int delayMs = 0;
        BaseStats stats;
        QPointer<PortListener> listener;
    };
    struct Endpoint
    {
        QByteArray method;
        QStringList segments;
        Access access = Access::Public;
        Handler handler;
    };
    struct Held
    {
        QPointer<QTcpSocket> socket;
        QByteArray requestId;
    };

    bool listen(int base, quint16 port);
    void onRequest(int base, const QHttpServerRequest &request, QTcpSocket *socket);
    void deliver(int base, QTcpSocket *socket, const HttpAnswer &answer);
    Reply serve(const LoggedRequest &request, const SignatureCheck &signature);
    Reply call(const Endpoint &endpoint, const LoggedRequest &request, const QString &path,
               const QHash<QString, QString> &pathParams);
    const Endpoint *match(const QByteArray &method, const QString &path,
                          QHash<QString, QString> *pathParams) const;
    bool nonceSeen(const QByteArray &nonce);
    HttpAnswer envelope(const Reply &reply, const QByteArray &requestId) const;
    Reply refresh(const Call &call);
    QDateTime now() const;

    TestPki m_pki;
    QByteArray m_signingKey;
    ConfigMirrors m_mirrors;
    InstallerDownloads m_downloads;
    MediaFiles m_media;
    QList<PageHandler> m_pages;
    TokenStore m_tokens;
    QList<Base> m_bases;
    QList<Endpoint> m_endpoints;
    QList<Held> m_held;
    QHash<QByteArray, qint64> m_nonces;
    QList<LoggedRequest> m_log;

    qint64 m_clockSkew = 0;
    int m_configVersion = 0;
    int m_refreshCount = 0;
    bool m_maintenance = false;
    bool m_platformMaintenance = false;
    bool m_updateRequired = false;
    bool m_sessionRevoked = false;
    bool m_accessTokensExpired = false;
    bool m_refreshConflictNext = false;
};

} // namespace lv::testservice
