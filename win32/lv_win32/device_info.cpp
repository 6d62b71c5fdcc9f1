/*
 * Reads strings from the registry and combines two of them with the host name into a DeviceInfo.
 * OpenKey holds the key handle for the length of a read, and readString() does the sizing and
 * copying for both public readers. Failures come back as an empty optional or empty text, without
 * the system's error code.
 */
#include "lv_win32/device_info.h"

#include <vector>

#include <windows.h>

namespace lv::win {

namespace {

HKEY rootKey(RegistryRoot root)
{
    return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// Closes the key on every return path. A null handle means opening failed, so get() must be tested
// before use.
class OpenKey
{
public:
    OpenKey(RegistryRoot root, const std::wstring &key)
    {
        // The 64-bit view: the version key of the system, not of a 32-bit redirect.
        if (RegOpenKeyExW(rootKey(root), key.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &m_key) != ERROR_SUCCESS)
            m_key = nullptr;
    }
    ~OpenKey()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    // A copy would close the same handle twice.
    OpenKey(const OpenKey &) = delete;
    OpenKey &operator=(const OpenKey &) = delete;

    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

std::optional<std::wstring> readString(HKEY key, const std::wstring &name)
{
    // RRF_NOEXPAND: the text as stored; RegGetValueW always ends it with a zero.
    constexpr DWORD kinds = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    for (int attempt = 0; attempt < 3; ++attempt) { // the value may grow between the two calls
        // The first call passes no buffer and only learns the size in bytes. A missing value or
        // one of another type already fails here.
        DWORD bytes = 0;
        LONG status = RegGetValueW(key, nullptr, name.c_str(), kinds, nullptr, nullptr, &bytes);
        if (status != ERROR_SUCCESS)
            return std::nullopt;
        // One spare character is added: a reported size of 10 bytes gives five characters plus
        // one, so the second call is offered 12 bytes.
        std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = DWORD(text.size() * sizeof(wchar_t));
        status = RegGetValueW(key, nullptr, name.c_str(), kinds, nullptr, text.data(), &bytes);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS)
            return std::nullopt;
        return std::wstring(text.data()); // up to the terminating zero
    }
    // Reached only when the value outgrew the buffer three times in a row; it then counts as
    // unreadable.
    return std::nullopt;
}

} // namespace

std::optional<std::wstring> readRegistryString(RegistryRoot root, const std::wstring &key, const std::wstring &name)
{
    const OpenKey open(root, key);
    if (!open.get())
        return std::nullopt;
    return readString(open.get(), name);
}

std::wstring computerName()
{
    DWORD length = 0;
    // Called without a buffer, this fails on purpose and stores the needed length, including the
    // ending zero.
    GetComputerNameExW(ComputerNameDnsHostname, nullptr, &length);
    if (length == 0)
        return {};
    std::vector<wchar_t> name(length + 1, L'\0');
    length = DWORD(name.size());
    if (!GetComputerNameExW(ComputerNameDnsHostname, name.data(), &length))
        return {};
    // On success the length no longer counts the ending zero. For a four-letter name the first
    // call gives 5, the buffer holds 6 and length is now 4.
    return std::wstring(name.data(), length);
}

std::optional<DeviceInfo> readDeviceInfo(RegistryRoot root, const std::wstring &key)
{
    const OpenKey open(root, key);
    if (!open.get())
        return std::nullopt;
    // Both values are read through the one open handle. Only the product name is required; a
    // missing host name or display version leaves its field empty.
    std::optional<std::wstring> product = readString(open.get(), L"ProductName");
    if (!product)
        return std::nullopt;
    DeviceInfo info;
    info.computerName = computerName();
    info.productName = std::move(*product);
    info.displayVersion = readString(open.get(), L"DisplayVersion").value_or(std::wstring());
    return info;
}

} // namespace lv::win
