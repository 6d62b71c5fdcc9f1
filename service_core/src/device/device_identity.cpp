/*
 * Builds the description of this installation and turns it into two JSON forms, one for requests
 * and one for reports. The load queries the machine first, then reads the stored id, and makes and
 * writes a new one when none is there. The resulting value is plain data, so both JSON methods
 * work without the store or the info source. Optional fields that have no value are left out of
 * the JSON instead of being sent as null.
 */
#include "device/device_identity.h"

#include <QByteArray>

#include <sodium.h>

namespace lv {

namespace {

std::optional<QString> newDeviceId()
{
    // sodium_init() may run any number of times; once is enough here.
    static const bool sodiumReady = sodium_init() >= 0;
    // The result is static, so a failed initialisation makes every later call in this process
    // return nothing too.
    if (!sodiumReady)
        return std::nullopt;
    QByteArray bytes(16, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    // Hex doubles the length: 16 random bytes become 32 characters.
    return QString::fromLatin1(bytes.toHex());
}

struct Description
{
    std::optional<QString> name;
    std::optional<QString> model;
    QString osVersion;
};

Description describe(const DeviceInfoSource &source)
{
    const std::optional<WindowsDeviceInfo> info = source.query();
    // The OS text is filled in on both paths: "windows" without information, or "Windows 22H2" for
    // a display version of 22H2.
    if (!info)
        return {std::nullopt, std::nullopt, QStringLiteral("windows")};
    return {info->computerName, info->productName, QStringLiteral("Windows ") + info->displayVersion};
}

void insertIf(OrderedJsonObject &object, const QString &key, const std::optional<QString> &value)
{
    if (value)
        object.insert(key, *value);
}

} // namespace

QCoro::Task<DeviceIdentityLoad> DeviceIdentity::load(QString platform, KeyValueStore &preferences,
                                                     QString appVersion, const DeviceInfoSource &info)
{
    // Asked before the first wait, so the source need not outlive the call.
    Description description = describe(info);

    const StoreRead stored = co_await preferences.read(idKey);
    if (!stored.ok)
        co_return DeviceIdentityLoad{std::nullopt, stored.error};
    QString id = stored.value.value_or(QString());
    // A missing value and a stored empty string are treated alike: both get a new id.
    if (id.isEmpty()) {
        const std::optional<QString> made = newDeviceId();
        if (!made)
            co_return DeviceIdentityLoad{std::nullopt, QStringLiteral("secure random source unavailable")};
        id = *made;
        // Written before the identity is handed out, so a successful load never carries an id the
        // store refused.
        const StoreStatus written = co_await preferences.write(idKey, id);
        if (!written.ok)
            co_return DeviceIdentityLoad{std::nullopt, written.error};
    }

    DeviceIdentity identity;
    identity.id = std::move(id);
    identity.platform = std::move(platform);
    identity.appVersion = std::move(appVersion);
    identity.name = std::move(description.name);
    identity.model = std::move(description.model);
    identity.osVersion = std::move(description.osVersion);
    co_return DeviceIdentityLoad{std::move(identity), QString()};
}

OrderedJsonObject DeviceIdentity::toJson() const
{
    OrderedJsonObject object;
    object.insert(QStringLiteral("id"), id);
    insertIf(object, QStringLiteral("name"), name);
    insertIf(object, QStringLiteral("model"), model);
    insertIf(object, QStringLiteral("os_version"), osVersion);
    return object;
}

OrderedJsonObject DeviceIdentity::toReportJson() const
{
    OrderedJsonObject object;
    insertIf(object, QStringLiteral("model"), model);
    insertIf(object, QStringLiteral("os_version"), osVersion);
    if (ramMb)
        object.insert(QStringLiteral("ram_mb"), *ramMb);
    return object;
}

} // namespace lv
