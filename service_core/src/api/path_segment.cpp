#include "api/path_segment.h"

#include <QByteArrayView>

namespace lv {

QString encodePathSegment(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char ch : text.toUtf8()) {
        const auto c = static_cast<unsigned char>(ch);
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                          || QByteArrayView("-_.!~*'()").contains(ch);
        if (kept) {
            out += QLatin1Char(ch);
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 0xF]);
        }
    }
    return out;
}

std::optional<QString> pathSegment(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String(".."))
        return std::nullopt;
    return encodePathSegment(text);
}

ApiFailure notAPathSegment(const QString &text)
{
    // Only "", "." and ".." are refused, so no secret value reaches this text.
    return ApiFailure(InvalidResponseFailure{0, QStringLiteral("invalid_request: not a path segment: \"") + text + '"', {}});
}

} // namespace lv
