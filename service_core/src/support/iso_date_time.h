#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace lv {

// An ISO-8601 date-time text: a date and a time of day, with optional
// fraction and zone. A bare date ("2100-01-01") is refused: Qt would read it
// as that day's local midnight, a moment the text never named.
std::optional<QDateTime> parseIsoDateTime(const QString &text);

} // namespace lv
