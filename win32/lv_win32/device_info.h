#pragma once

// Standard C++ and Win32 only (no Qt).

#include <optional>
#include <string>

namespace lv::win {

enum class RegistryRoot { LocalMachine, CurrentUser };

// Where Windows keeps its product name and display version.
inline constexpr wchar_t kWindowsVersionKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

struct DeviceInfo
{
    std::wstring computerName;
    std::wstring productName;    // e.g. "Windows 10 Pro"
    std::wstring displayVersion; // e.g. "22H2"; empty on systems older than the value
};

// A string value (REG_SZ or REG_EXPAND_SZ, unexpanded) of the key; nothing when
// the key or the value is missing or of another type. An empty value is "".
std::optional<std::wstring> readRegistryString(RegistryRoot root, const std::wstring &key, const std::wstring &name);

// The machine's DNS host name; empty when the system does not tell.
std::wstring computerName();

// The computer name and the version key's "ProductName" and "DisplayVersion".
// Nothing when the key cannot be read or has no product name; a missing
// display version reads as empty. Tests point it at a key of their own.
std::optional<DeviceInfo> readDeviceInfo(RegistryRoot root = RegistryRoot::LocalMachine,
                                         const std::wstring &key = kWindowsVersionKey);

} // namespace lv::win
