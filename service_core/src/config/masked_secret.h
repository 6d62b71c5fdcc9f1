#pragma once

#include <QString>

#include <optional>

namespace lv::MaskedSecret {

// "m1:" base64(A) ":" base64(B) stands for the UTF-8 text of A XOR B; any other
// value stands for itself. A masked value of the wrong shape reveals as empty;
// malformed base64 is an error (nullopt).
std::optional<QString> reveal(const QString &value);

} // namespace lv::MaskedSecret
