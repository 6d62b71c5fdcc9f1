/*
 * Rebuilds the text a client should have signed and compares its HMAC with the one sent.
 * checkSignature reads the three signature headers, then passes the request through signedRoute,
 * textToSign and hmacHex. Whether the time stamp is recent or the nonce was used before is not
 * judged here; both are handed back for the caller.
 */
#include "request_signature.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <algorithm>

namespace lv::testservice {

QString signedRoute(const QString &urlPath)
{
    static const QString marker = QStringLiteral("/wp-json");
    const qsizetype at = urlPath.indexOf(marker);
    // "/wp-json/x/me" gives "/x/me"; a path without the marker is signed whole.
    return at < 0 ? urlPath : urlPath.mid(at + marker.size());
}

QByteArray textToSign(QByteArrayView method, const QString &route, QByteArrayView canonicalQuery,
                      qint64 timestamp, QByteArrayView nonce, QByteArrayView body)
{
    // An empty body has a digest too, so there are six parts for every request.
    const QByteArray digest = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    return QByteArrayList{method.toByteArray(), route.toUtf8(), canonicalQuery.toByteArray(),
                          QByteArray::number(timestamp), nonce.toByteArray(), digest}
        .join('\n');
}

QByteArray hmacHex(const QByteArray &key, const QByteArray &text)
{
    return QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256).toHex();
}

SignatureCheck checkSignature(const LoggedRequest &request, const QByteArray &key)
{
    SignatureCheck check;
    const QByteArray timestamp = request.header("X-LV-Timestamp");
    check.nonce = request.header("X-LV-Nonce");
    const QByteArray signature = request.header("X-LV-Signature");
    // One absent or empty header is enough for the Missing verdict.
    if (timestamp.isEmpty() || check.nonce.isEmpty() || signature.isEmpty())
        return check;

    // From here on every early return means Invalid.
    check.verdict = SignatureVerdict::Invalid;
    // toLongLong alone would accept a sign or surrounding spaces, such as "+5"; its own flag
    // catches values too large for 64 bits.
    const bool digits = std::all_of(timestamp.cbegin(), timestamp.cend(),
                                    [](char c) { return c >= '0' && c <= '9'; });
    bool numeric = false;
    check.timestamp = timestamp.toLongLong(&numeric);
    const auto params = parseQuery(request.rawQuery);
    if (!digits || !numeric || !params)
        return check;
    const QByteArray text = textToSign(request.method, signedRoute(request.path),
                                       canonicalQuery(*params), check.timestamp, check.nonce,
                                       request.body);
    // The comparison is exact, so uppercase hex does not match.
    if (hmacHex(key, text) == signature)
        check.verdict = SignatureVerdict::Valid;
    return check;
}

} // namespace lv::testservice
