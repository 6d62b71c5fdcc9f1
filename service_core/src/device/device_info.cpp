/*
 * Asks the operating system for the machine's names and converts its wide strings to QString. On
 * Windows an unsuccessful read gives no value; elsewhere the query has nothing to ask and always
 * gives none.
 */
#include "device/device_info.h"

#ifdef Q_OS_WIN
#include "lv_win32/device_info.h"
#endif

namespace lv {

#ifdef Q_OS_WIN

std::optional<WindowsDeviceInfo> SystemDeviceInfoSource::query() const
{
    const std::optional<win::DeviceInfo> info = win::readDeviceInfo();
    if (!info)
        return std::nullopt;
    return WindowsDeviceInfo{QString::fromStdWString(info->computerName), QString::fromStdWString(info->productName),
                             QString::fromStdWString(info->displayVersion)};
}

#else

std::optional<WindowsDeviceInfo> SystemDeviceInfoSource::query() const
{
    return std::nullopt;
}

#endif

} // namespace lv
