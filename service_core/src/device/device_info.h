#pragma once

#include <QString>

#include <optional>

namespace lv {

struct WindowsDeviceInfo
{
    QString computerName;
    QString productName;    // e.g. "Windows 10 Pro"
    QString displayVersion; // e.g. "22H2"
};

// What the operating system tells about the machine; std::nullopt when it cannot
// be asked (always so off Windows).
class DeviceInfoSource
{
public:
    virtual ~DeviceInfoSource() = default;
    virtual std::optional<WindowsDeviceInfo> query() const = 0;
};

// Reads the Windows registry and host name; a stand-in answering "not available"
// on other systems.
class SystemDeviceInfoSource final : public DeviceInfoSource
{
public:
    std::optional<WindowsDeviceInfo> query() const override;
};

} // namespace lv
