#pragma once

#include "api/api_failure.h"

#include <QString>

#include <optional>

namespace lv {

// Every value the service or the user puts into a request path goes through
// here, so it stays exactly one segment whatever it holds.

// As one URI component: every byte but letters, digits and - _ . ! ~ * ' ( )
// percent-encoded as UTF-8.
QString encodePathSegment(const QString &text);

// The encoded segment, or nothing for "", "." and "..": those would not stay
// one segment (URL handling reads dot segments as path steps even encoded,
// and an empty one names the collection above).
std::optional<QString> pathSegment(const QString &text);

// The failure a repository returns for a value that pathSegment refuses;
// nothing is sent for it.
ApiFailure notAPathSegment(const QString &text);

} // namespace lv
