/*
 * Seals and opens byte strings with the Windows data-protection API. Both public functions go
 * through run(), which picks the direction, copies the API's buffer into the result and frees it.
 * Callers must check ok before using bytes, since an empty vector can also be a valid result.
 */
#include "lv_win32/data_protection.h"

#include <limits>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <wincrypt.h>

namespace lv::win {

namespace {

ProtectedBytes run(const std::vector<std::uint8_t> &input, bool seal)
{
    ProtectedBytes result;
    // The API counts in a 32-bit DWORD, so a longer input would be cut silently by the cast below.
    // The parentheses keep a max macro from expanding.
    if (input.size() > (std::numeric_limits<DWORD>::max)()) {
        result.error = ERROR_INVALID_PARAMETER;
        return result;
    }
    // The API takes a non-const pointer but does not write through it.
    DATA_BLOB in{static_cast<DWORD>(input.size()),
                 const_cast<BYTE *>(input.empty() ? nullptr : input.data())};
    DATA_BLOB out{0, nullptr};
    const BOOL done = seal ? CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)
                           : CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    if (!done) {
        result.error = GetLastError();
        return result;
    }
    // Set apart from the copy, so success with no output still reports ok with empty bytes.
    result.ok = true;
    if (out.pbData) {
        result.bytes.assign(out.pbData, out.pbData + out.cbData);
        // Plain secrets do not linger in freed memory.
        if (!seal)
            SecureZeroMemory(out.pbData, out.cbData);
        // The API allocates this buffer and leaves freeing it to the caller. Wiping must come
        // first, while the memory is still owned.
        LocalFree(out.pbData);
    }
    return result;
}

} // namespace

ProtectedBytes protectForCurrentUser(const std::vector<std::uint8_t> &plain)
{
    return run(plain, true);
}

ProtectedBytes unprotectForCurrentUser(const std::vector<std::uint8_t> &sealed)
{
    return run(sealed, false);
}

} // namespace lv::win
