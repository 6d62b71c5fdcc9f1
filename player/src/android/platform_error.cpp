/*
 * Renders a platform error as one line of text, an absent message as "null".
 */
#include "platform_error.h"
#include "channel_message.h"

namespace lv {

QString PlatformError::toString() const
{
    return QStringLiteral("PlatformError(%1, %2, %3)")
        .arg(code, message.value_or(QStringLiteral("null")), channelValueText(details));
}

} // namespace lv
