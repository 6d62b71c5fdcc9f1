#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace lv {

struct RequestSignature
{
    qint64 timestamp = 0;
    QString nonce;     // 24 characters
    QString signature; // 64 lowercase hex digits

    // "X-LV-Timestamp", "X-LV-Nonce", "X-LV-Signature", in that order.
    QList<std::pair<QByteArray, QByteArray>> headers() const;
};

// HMAC-SHA256 request signatures with one-time nonces.
class RequestSigner
{
public:
    // Fills the buffer with secure random bytes.
    using RandomSource = std::function<void(unsigned char *, size_t)>;

    explicit RequestSigner(QByteArray key, RandomSource random = {});

    RequestSignature sign(const QByteArray &body, const QString &canonicalQuery, const QString &method,
                          const QString &route, qint64 timestamp) const;

    // The exact text the signature covers.
    static QString stringToSign(const QByteArray &body, const QString &canonicalQuery, const QString &method,
                                const QString &route, qint64 timestamp, const QString &nonce);

private:
    QString nonce() const;

    QByteArray m_key;
    RandomSource m_random;
};

// HMAC-SHA256 as 64 lowercase hex digits.
QString hmacSha256Hex(const QByteArray &key, const QByteArray &message);

// Uniform random bytes from libsodium.
void secureRandomBytes(unsigned char *buffer, size_t size);
// Secure random bytes as lowercase hex, two digits per byte.
QString secureRandomHex(int bytes);

} // namespace lv
