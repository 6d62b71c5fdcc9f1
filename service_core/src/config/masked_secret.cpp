/*
 * Recovers the text of a masked setting by decoding its two base64 halves and XORing them byte by
 * byte.
 */
#include "config/masked_secret.h"

#include <QByteArray>
#include <QStringList>

namespace lv {

namespace {

std::optional<QByteArray> strictBase64(const QString &text)
{
    // The decoder accepts text without its padding, so the length is checked as well: "QUI=" has 4
    // characters and passes, "QUI" has 3 and is refused.
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Standard base64 with padding: a missing "=" is malformed too.
    if (!decoded || text.size() % 4 != 0)
        return std::nullopt;
    return *decoded;
}

} // namespace

std::optional<QString> MaskedSecret::reveal(const QString &value)
{
    static const QString prefix = QStringLiteral("m1:");
    if (!value.startsWith(prefix))
        return value;
    // Base64 has no ":" in its alphabet, so a well-formed value splits into exactly two parts.
    const QStringList parts = value.mid(prefix.size()).split(QLatin1Char(':'));
    if (parts.size() != 2)
        return QString();
    const auto a = strictBase64(parts[0]);
    const auto b = strictBase64(parts[1]);
    if (!a || !b)
        return std::nullopt;
    if (a->size() != b->size())
        return QString();
    QByteArray plain(a->size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < a->size(); ++i)
        plain[i] = char(a->at(i) ^ b->at(i));
    return QString::fromUtf8(plain);
}

} // namespace lv
