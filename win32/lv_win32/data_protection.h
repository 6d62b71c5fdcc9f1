#pragma once

// Standard C++ and Win32 only (no Qt), so the unit is built and run on its own
// against the real data-protection API.

#include <cstdint>
#include <vector>

namespace lv::win {

struct ProtectedBytes
{
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    unsigned long error = 0; // GetLastError() when !ok
};

// Seals bytes with the current user's data-protection keys: no extra
// entropy, never a prompt. Only this user on this machine can open them.
ProtectedBytes protectForCurrentUser(const std::vector<std::uint8_t> &plain);
// Refuses a blob that was changed or cut short (the seal carries its own MAC).
ProtectedBytes unprotectForCurrentUser(const std::vector<std::uint8_t> &sealed);

} // namespace lv::win
