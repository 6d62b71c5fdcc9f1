/*
 * Turns a signed text into a configuration object, or into nothing at the first check that fails.
 * The outer JSON carries a base64 payload and signature; the signature is checked over the decoded
 * payload bytes, and only then is the payload itself parsed for bases, expiry and version. Expiry
 * is not judged during verification: callers ask for it separately with their own time, which lets
 * a stored document be used after it has expired.
 */
#include "domains/app_config.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <sodium.h>

#include <cmath>

namespace lv {

namespace {

// Strict decoding: a character outside the base64 alphabet fails the whole value. Text beyond
// Latin-1 fails too, because the conversion turns it into question marks, which are not in that
// alphabet.
std::optional<QByteArray> decodeBase64(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                  QByteArray::Base64Encoding
                                                      | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<QJsonObject> parseObject(const QByteArray &utf8)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace

std::optional<AppConfig> AppConfig::verify(const QString &text, const QString &publicKeyBase64)
{
    if (sodium_init() < 0)
        return std::nullopt;

    const auto document = parseObject(text.toUtf8());
    if (!document)
        return std::nullopt;
    const QJsonValue format = document->value(QLatin1String("format"));
    if (!format.isDouble() || format.toDouble() != 1.0)
        return std::nullopt;

    const auto payload = decodeBase64(document->value(QLatin1String("payload")));
    const auto signature = decodeBase64(document->value(QLatin1String("signature")));
    const auto key = decodeBase64(QJsonValue(publicKeyBase64));
    if (!payload || !signature || !key)
        return std::nullopt;
    // The verify call takes no lengths for the signature and key and reads fixed sizes from both
    // pointers, so shorter buffers would be read past their end.
    if (signature->size() != crypto_sign_BYTES || key->size() != crypto_sign_PUBLICKEYBYTES)
        return std::nullopt;
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature->constData()),
                                    reinterpret_cast<const unsigned char *>(payload->constData()),
                                    static_cast<unsigned long long>(payload->size()),
                                    reinterpret_cast<const unsigned char *>(key->constData()))
        != 0)
        return std::nullopt;

    // The payload must be strict UTF-8: a lossy decode could change what was signed.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString payloadText = utf8(*payload);
    if (utf8.hasError())
        return std::nullopt;
    const auto body = parseObject(payloadText.toUtf8());
    if (!body)
        return std::nullopt;

    const QJsonValue bases = body->value(QLatin1String("api_bases"));
    if (!bases.isArray())
        return std::nullopt;
    // Entries that are not strings, not https or without a host are skipped, while an invalid URL
    // rejects the document. A number, an http URL and one https URL therefore leave a list of one.
    QList<QUrl> kept;
    for (const QJsonValue &element : bases.toArray()) {
        if (!element.isString())
            continue;
        const QUrl url(element.toString(), QUrl::StrictMode);
        if (!url.isValid())
            return std::nullopt; // one broken entry discredits the whole list
        if (url.scheme() == QLatin1String("https") && !url.host().isEmpty())
            kept.append(url);
    }
    if (kept.isEmpty())
        return std::nullopt;

    std::optional<QDateTime> expiresAt;
    const QJsonValue expiry = body->value(QLatin1String("expires_at"));
    // Without a readable date the expiry stays empty, and isExpired() then answers false for any
    // time.
    if (expiry.isString()) {
        const QDateTime parsed = QDateTime::fromString(expiry.toString(), Qt::ISODateWithMs);
        if (parsed.isValid())
            expiresAt = parsed;
    }

    const QJsonValue version = body->value(QLatin1String("version"));
    if (!version.isDouble())
        return std::nullopt;
    // The fraction is dropped towards zero, so 7.9 counts as version 7. The limit below lies just
    // under the largest qint64, about 9.22e18, which keeps the later cast defined.
    const double truncated = std::trunc(version.toDouble());
    // Versions are ordered as integers; one that no integer can hold is unusable.
    if (!std::isfinite(truncated) || std::fabs(truncated) >= 9.2e18)
        return std::nullopt;

    AppConfig config;
    config.m_version = static_cast<qint64>(truncated);
    config.m_apiBases = kept;
    config.m_expiresAt = expiresAt;
    // The outer text is kept, not the payload, so that a stored copy still has its signature and
    // can be verified again.
    config.m_raw = text;
    return config;
}

bool AppConfig::isExpired(const QDateTime &now) const
{
    // The comparison is strict: at the exact moment of expiry the document still counts as
    // current.
    return m_expiresAt && now > *m_expiresAt;
}

} // namespace lv
