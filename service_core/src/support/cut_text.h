#pragma once

#include <QString>

namespace lv {

// The first `max` characters of `text` (all of it when shorter, or when `max`
// is negative), never ending on half of a surrogate pair.
inline QString cutText(const QString &text, qsizetype max)
{
    if (max < 0 || text.size() <= max)
        return text;
    qsizetype end = max;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

} // namespace lv
