#include "device/device_info.h"

#ifdef Q_OS_WIN
#include <QSettings>
#include <QSysInfo>
#endif

namespace lv {

#ifdef Q_OS_WIN

std::optional<WindowsDeviceInfo> SystemDeviceInfoSource::query() const
{
    QSettings registry(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"),
                       QSettings::NativeFormat);
    if (registry.status() != QSettings::NoError || !registry.contains(QStringLiteral("ProductName")))
        return std::nullopt;
    WindowsDeviceInfo info;
    info.computerName = QSysInfo::machineHostName();
    info.productName = registry.value(QStringLiteral("ProductName")).toString();
    info.displayVersion = registry.value(QStringLiteral("DisplayVersion")).toString();
    return info;
}

#else

std::optional<WindowsDeviceInfo> SystemDeviceInfoSource::query() const
{
    return std::nullopt;
}

#endif

} // namespace lv
