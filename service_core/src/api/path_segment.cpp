#include "api/path_segment.h"

namespace lv {

QString encodePathSegment(const QString &text)
{
    // The unreserved characters and "!*'()" stay; "/" and everything else is %XX.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding("!*'()"));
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
