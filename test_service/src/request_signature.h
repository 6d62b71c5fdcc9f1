#pragma once

#include "service_types.h"

#include <QByteArray>
#include <QString>

namespace lv::testservice {

// The route a request is signed with: its URL path with everything up to and
// including the first "/wp-json" cut off.
QString signedRoute(const QString &urlPath);

// The six lines method, route, canonical query, time stamp, nonce and body
// digest (SHA-256 hex), joined by "\n".
QByteArray textToSign(QByteArrayView method, const QString &route, QByteArrayView canonicalQuery,
                      qint64 timestamp, QByteArrayView nonce, QByteArrayView body);

// HMAC-SHA256 as lowercase hex.
QByteArray hmacHex(const QByteArray &key, const QByteArray &text);

enum class SignatureVerdict { Valid, Missing, Invalid };

struct SignatureCheck
{
    SignatureVerdict verdict = SignatureVerdict::Missing;
    qint64 timestamp = 0;
    QByteArray nonce;
};

// Checks "X-LV-Signature" against the request rebuilt as the service sees it:
// the canonical query comes from the decoded parameters, not from the text sent.
SignatureCheck checkSignature(const LoggedRequest &request, const QByteArray &key);

} // namespace lv::testservice
