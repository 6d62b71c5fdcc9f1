#include "support/iso_date_time.h"

namespace lv {

std::optional<QDateTime> parseIsoDateTime(const QString &text)
{
    // Qt's ISO form is "yyyy-MM-dd", then the time after one separator.
    constexpr qsizetype dateLength = 10;
    if (text.size() <= dateLength)
        return std::nullopt;
    const QChar separator = text.at(dateLength);
    if (separator != QLatin1Char('T') && separator != QLatin1Char('t') && separator != QLatin1Char(' '))
        return std::nullopt;
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

} // namespace lv
