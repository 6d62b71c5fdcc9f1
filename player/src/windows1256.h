#pragma once

#include <QByteArray>
#include <QString>

#include <array>

namespace lv {

// The Arabic Windows code page, which Qt 6.4 has no codec for: the characters of
// the bytes 0x80 to 0xFF, in byte order (every byte is assigned).
extern const std::array<char16_t, 128> kWindows1256Upper;

// Bytes below 0x80 map to themselves, the rest through the table.
QString decodeWindows1256(const QByteArray &bytes);

} // namespace lv
