#include "http/request_signer.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <sodium.h>

namespace lv {

namespace {

constexpr char kNonceAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kNonceLength = 24;

} // namespace

void secureRandomBytes(unsigned char *buffer, size_t size)
{
    static const bool ready = sodium_init() >= 0;
    Q_ASSERT(ready);
    randombytes_buf(buffer, size);
}

QString secureRandomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    secureRandomBytes(reinterpret_cast<unsigned char *>(raw.data()), size_t(bytes));
    return QString::fromLatin1(raw.toHex());
}

QString hmacSha256Hex(const QByteArray &key, const QByteArray &message)
{
    return QString::fromLatin1(QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toHex());
}

QList<std::pair<QByteArray, QByteArray>> RequestSignature::headers() const
{
    return {
        {QByteArrayLiteral("X-LV-Timestamp"), QByteArray::number(timestamp)},
        {QByteArrayLiteral("X-LV-Nonce"), nonce.toLatin1()},
        {QByteArrayLiteral("X-LV-Signature"), signature.toLatin1()},
    };
}

RequestSigner::RequestSigner(QByteArray key, RandomSource random)
    : m_key(std::move(key)), m_random(random ? std::move(random) : RandomSource(secureRandomBytes))
{
}

QString RequestSigner::nonce() const
{
    // Rejection sampling keeps every one of the 62 characters equally likely.
    // Bytes are drawn a nonce's length at a time rather than one by one.
    QString out;
    out.reserve(kNonceLength);
    unsigned char bytes[kNonceLength];
    while (out.size() < kNonceLength) {
        m_random(bytes, sizeof bytes);
        for (unsigned char byte : bytes)
            if (byte < 248 && out.size() < kNonceLength) // 248 = 4 * 62
                out += QLatin1Char(kNonceAlphabet[byte % 62]);
    }
    return out;
}

QString RequestSigner::stringToSign(const QByteArray &body, const QString &canonicalQuery, const QString &method,
                                    const QString &route, qint64 timestamp, const QString &nonce)
{
    const QByteArray digest = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    return QStringList{method.toUpper(), route, canonicalQuery, QString::number(timestamp), nonce,
                       QString::fromLatin1(digest)}
        .join(QLatin1Char('\n'));
}

RequestSignature RequestSigner::sign(const QByteArray &body, const QString &canonicalQuery, const QString &method,
                                     const QString &route, qint64 timestamp) const
{
    RequestSignature result;
    result.timestamp = timestamp;
    result.nonce = nonce();
    const QString text = stringToSign(body, canonicalQuery, method, route, timestamp, result.nonce);
    result.signature = hmacSha256Hex(m_key, text.toUtf8());
    return result;
}

} // namespace lv
