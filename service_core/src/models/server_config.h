#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace lv {

struct Maintenance
{
    bool active = false;
    std::optional<QString> message;

    static Maintenance fromJson(const QJsonObject &object);
};

// The service's update policy for this platform.
struct UpdateInfo
{
    QString minVersion;
    QString latestVersion;
    bool isForced = false;
    std::optional<QString> downloadUrl;
    std::optional<QString> message;

    static UpdateInfo fromJson(const QJsonObject &object);

    // True when the running version is below the minimum, or below the latest
    // while the update is forced.
    bool requiresUpdate(const QString &runningVersion) const;
    // Negative, 0 or positive as a is lower than, equal to or higher than b. Only
    // the first three numeric parts count ("." "+" "-" separate them); a part that
    // is not a whole decimal number, and a missing one, counts as 0.
    static int compareVersions(const QString &a, const QString &b);
};

struct Announcement
{
    QString text;

    static Announcement fromJson(const QJsonObject &object);
};

struct Socials
{
    std::optional<QString> telegram;
    std::optional<QString> instagram;

    static Socials fromJson(const QJsonObject &object);
};

// The service's telemetry switches.
struct TelemetrySettings
{
    bool enabled = false;
    qint64 perfSampleRate = 0;
    qint64 batchIntervalSeconds = 0;

    static TelemetrySettings fromJson(const QJsonObject &object);
};

// The account rules are only validated: a configuration with an incomplete or
// mistyped "auth" part is refused as a whole, but nothing of it is kept.
struct LengthRule
{
    static LengthRule fromJson(const QJsonObject &object);
};
struct UsernameRule
{
    static UsernameRule fromJson(const QJsonObject &object);
};
struct PasswordRule
{
    static PasswordRule fromJson(const QJsonObject &object);
};
struct AuthRules
{
    static AuthRules fromJson(const QJsonObject &object);
};

// The data of GET "/config". Its "domains" belong to the API client, not here.
struct ServerConfig
{
    QString platform; // the platform the document is meant for
    Maintenance maintenance;
    UpdateInfo update;
    std::optional<Announcement> announcement;
    Socials socials;
    std::optional<TelemetrySettings> telemetry; // none: the telemetry's own defaults

    static ServerConfig fromJson(const QJsonObject &object);
};

} // namespace lv
