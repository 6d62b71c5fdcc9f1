#pragma once

#include "device/device_info.h"
#include "storage/key_value_store.h"
#include "support/ordered_json.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace lv {

struct DeviceIdentityLoad;

// This installation as the service knows it. Loaded once at start-up.
struct DeviceIdentity
{
    static inline const QString idKey = QStringLiteral("lv.device.id");

    QString id; // 32 lowercase hex digits, made once per installation
    QString platform;
    QString appVersion;
    std::optional<QString> name;
    std::optional<QString> model;
    std::optional<QString> osVersion;
    std::optional<qint64> ramMb; // never known on Windows

    // Reads (or makes and stores) the id and describes the machine. A failure of
    // the preferences store fails the load; missing device information does not.
    // The store must outlive the load; info is only used before the first wait.
    [[nodiscard]] static QCoro::Task<DeviceIdentityLoad> load(QString platform, KeyValueStore &preferences,
                                                QString appVersion, const DeviceInfoSource &info);

    // The "device" object of sign-in and refresh requests.
    OrderedJsonObject toJson() const;
    // The "device" object of telemetry uploads: no id, no name.
    OrderedJsonObject toReportJson() const;

    bool operator==(const DeviceIdentity &other) const = default;
};

struct DeviceIdentityLoad
{
    std::optional<DeviceIdentity> identity; // set exactly when the load succeeded
    QString error;                          // the store's error text otherwise

    bool ok() const { return identity.has_value(); }
};

} // namespace lv
