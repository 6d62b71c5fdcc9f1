/*
 * Serves signed configuration documents at registered ports and paths, and spoils them on demand.
 * A mirror is registered with add, and the URL it returns is the handle for setting its document,
 * its mode and reading its counters. A request goes through answer, which finds the mirror by port
 * and path, counts the hit, and then either fails in the way the mode asks or builds a document.
 * The document is built afresh for each request from the caller's clock, so expiry follows the
 * time passed in.
 */
#include "config_mirrors.h"
#include "served_places.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <sodium.h>

namespace lv::testservice {

namespace {

// Derives the Ed25519 key pair from the seed, so the same seed gives the same keys on every run. A
// seed of another length ends the process.
QByteArray secretKeyOf(const QByteArray &seed, QByteArray *publicKey = nullptr)
{
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure; this lets the constructor come here twice.
    if (sodium_init() < 0 || seed.size() != crypto_sign_SEEDBYTES)
        qFatal("config signing needs libsodium and a 32-byte seed");
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, Qt::Uninitialized);
    QByteArray sk(crypto_sign_SECRETKEYBYTES, Qt::Uninitialized);
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char *>(pk.data()),
                             reinterpret_cast<unsigned char *>(sk.data()),
                             reinterpret_cast<const unsigned char *>(seed.constData()));
    if (publicKey)
        *publicKey = pk;
    return sk;
}

QByteArray sign(const QByteArray &secretKey, const QByteArray &message)
{
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    // The length output may be null because a detached Ed25519 signature has a fixed size,
    // crypto_sign_BYTES.
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(message.constData()),
                         quint64(message.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return signature;
}

} // namespace

// The forger key comes from a fixed seed of its own, so its signatures are well formed but fail
// against publicKey(), provided the caller's seed is a different one.
ConfigMirrors::ConfigMirrors(const QByteArray &seed)
    : m_forgerKey(secretKeyOf(QByteArray(crypto_sign_SEEDBYTES, '\x5a')))
{
    m_secretKey = secretKeyOf(seed, &m_publicKey);
}

QUrl ConfigMirrors::add(quint16 port, const QString &path)
{
    // Adding a place again keeps the existing mirror with its document, mode and counters.
    if (indexOf(port, path) < 0)
        m_mirrors.append(Mirror{port, path, {}, MirrorMode::Good, {}});
    return placeUrl(port, path);
}

qsizetype ConfigMirrors::indexOf(quint16 port, const QString &path) const
{
    return indexOfPlace(m_mirrors, port, path);
}

qsizetype ConfigMirrors::indexOf(const QUrl &mirror) const
{
    const qsizetype i = indexOf(quint16(mirror.port()), mirror.path());
    if (i < 0)
        qFatal("no mirror at %s", qPrintable(mirror.toString()));
    return i;
}

void ConfigMirrors::setDocument(const QUrl &mirror, const MirrorDocument &document)
{
    m_mirrors[indexOf(mirror)].document = document;
}

void ConfigMirrors::setMode(const QUrl &mirror, MirrorMode mode)
{
    m_mirrors[indexOf(mirror)].mode = mode;
}

MirrorStats ConfigMirrors::stats(const QUrl &mirror) const
{
    return m_mirrors.at(indexOf(mirror)).stats;
}

void ConfigMirrors::clearStats()
{
    for (Mirror &mirror : m_mirrors)
        mirror.stats = {};
}

QByteArray ConfigMirrors::signedDocument(const MirrorDocument &document, const QDateTime &now) const
{
    return this->document(document, MirrorMode::Good, now);
}

QByteArray ConfigMirrors::document(const MirrorDocument &document, MirrorMode mode,
                                   const QDateTime &now) const
{
    // An empty list falls back to the bases callback, asked at each call so that later changes
    // show; without a callback "api_bases" is an empty array.
    const QStringList bases = document.apiBases.isEmpty() && m_defaultBases ? m_defaultBases()
                                                                            : document.apiBases;
    QJsonObject payload{{QStringLiteral("version"), document.version},
                        {QStringLiteral("api_bases"), QJsonArray::fromStringList(bases)}};
    // Expired mode overrides the document's own expiry: at 12:00:00 it states 11:59:00.
    const std::optional<QDateTime> expiry =
        mode == MirrorMode::Expired ? std::optional(now.addSecs(-60)) : document.expiresAt;
    if (expiry)
        payload.insert(QStringLiteral("expires_at"), expiry->toUTC().toString(Qt::ISODateWithMs));

    // These exact bytes are both signed and encoded, so a client must verify the decoded payload
    // as received and not a re-serialised copy.
    const QByteArray payloadBytes = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    const QByteArray payloadText = payloadBytes.toBase64();
    QByteArray signature;
    switch (mode) {
    case MirrorMode::ForgedSignature:
        signature = sign(m_forgerKey, payloadBytes);
        break;
    case MirrorMode::SignatureOverBase64:
        signature = sign(m_secretKey, payloadText);
        break;
    // Expired and WrongFormat also get a valid signature, which leaves the expiry or the format
    // number as the single reason to refuse them.
    default:
        signature = sign(m_secretKey, payloadBytes);
        break;
    }
    const QJsonObject signedDoc{
        {QStringLiteral("format"), mode == MirrorMode::WrongFormat ? 2 : 1},
        {QStringLiteral("payload"), QString::fromLatin1(payloadText)},
        {QStringLiteral("signature"), QString::fromLatin1(signature.toBase64())}};
    return QJsonDocument(signedDoc).toJson(QJsonDocument::Compact);
}

std::optional<HttpAnswer> ConfigMirrors::answer(const LoggedRequest &request, const QDateTime &now)
{
    // The request path arrives percent-encoded and is decoded before the comparison. Other methods
    // than GET find no mirror and are not counted.
    const qsizetype index = request.method == "GET"
        ? indexOf(request.port, QUrl::fromPercentEncoding(request.path.toUtf8()))
        : -1;
    if (index < 0)
        return std::nullopt;
    Mirror *mirror = &m_mirrors[index];

    // Counted before the mode is looked at, so stalled and failing answers show up in the stats
    // too.
    ++mirror->stats.hits;
    mirror->stats.lastV = QUrlQuery(QString::fromUtf8(request.rawQuery))
                              .queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded);
    mirror->stats.lastCacheControl = request.header("Cache-Control");

    const QByteArray json = QByteArrayLiteral("application/json");
    switch (mirror->mode) {
    case MirrorMode::NotFound:
        return HttpAnswer{404, "text/html", "<html><body>Not Found</body></html>", false};
    case MirrorMode::ServerError:
        return HttpAnswer{500, "text/html", "<html><body>Internal Server Error</body></html>",
                          false};
    case MirrorMode::Stall:
        return HttpAnswer{200, {}, {}, true};
    case MirrorMode::Garbage:
        return HttpAnswer{200, json, QByteArray("\x89PNG\r\n\x1a\n{\"format\":1,", 20), false};
    default:
        return HttpAnswer{200, json, document(mirror->document, mirror->mode, now), false};
    }
}

} // namespace lv::testservice
