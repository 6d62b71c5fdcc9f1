/*
 * Turns the service's JSON configuration into plain structs and decides from its version texts
 * whether the running program has to be updated. ServerConfig::fromJson drives the nested readers,
 * and each of them pulls its keys through a StrictReader. The first failing conversion throws, so
 * a caller gets a whole configuration or none. Version texts are stored as received and taken
 * apart only when compared, so an odd one does not fail the read.
 */
#include "models/server_config.h"

#include "models/strict_reader.h"

#include <QRegularExpression>

#include <algorithm>

namespace lv {

namespace {

// A whole decimal number as its digits without leading zeros; "0" for anything else.
QString versionPart(const QStringList &parts, qsizetype index)
{
    // A shorter version is filled up with zeros: "2.1" compares equal to "2.1.0".
    if (index >= parts.size())
        return QStringLiteral("0");
    const QString &part = parts.at(index);
    // One other character discards the whole part: "4beta" counts as 0, not as 4.
    if (part.isEmpty() || std::any_of(part.cbegin(), part.cend(), [](QChar c) { return c < u'0' || c > u'9'; }))
        return QStringLiteral("0");
    // Leading zeros must go because compareVersions takes the longer digit text for the larger
    // number: "010" becomes "10". In "000" nothing matches, and the -1 gives "0".
    const qsizetype firstNonZero = part.indexOf(QRegularExpression(QStringLiteral("[1-9]")));
    return firstNonZero < 0 ? QStringLiteral("0") : part.mid(firstNonZero);
}

} // namespace

Maintenance Maintenance::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "Maintenance");
    Maintenance m;
    m.active = r.boolean("active");
    m.message = r.optText("message");
    return m;
}

UpdateInfo UpdateInfo::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "UpdateInfo");
    UpdateInfo u;
    u.minVersion = r.text("min_version");
    u.latestVersion = r.text("latest_version");
    u.isForced = r.boolean("is_forced");
    u.downloadUrl = r.optText("download_url");
    u.message = r.optText("message");
    return u;
}

bool UpdateInfo::requiresUpdate(const QString &runningVersion) const
{
    // With minimum 1.2.0 and latest 1.4.0, version 1.1.9 needs the update in either case, 1.3.0
    // only when it is forced.
    return compareVersions(runningVersion, minVersion) < 0
        || (isForced && compareVersions(runningVersion, latestVersion) < 0);
}

int UpdateInfo::compareVersions(const QString &a, const QString &b)
{
    // The hyphen stands last in the brackets, so it is a literal and not a range. "1.2.3-beta+5"
    // splits into 1, 2, 3, beta and 5, of which the loop reads the first three.
    static const QRegularExpression separators(QStringLiteral("[.+-]"));
    const QStringList left = a.split(separators);
    const QStringList right = b.split(separators);
    for (qsizetype i = 0; i < 3; ++i) {
        // Compared as digit strings, so no part is too long to compare.
        const QString l = versionPart(left, i);
        const QString r = versionPart(right, i);
        // Without leading zeros more digits mean a larger number, so "10" beats "9", which a plain
        // text comparison would order the other way.
        if (l.size() != r.size())
            return l.size() < r.size() ? -1 : 1;
        if (const int order = l.compare(r); order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

Announcement Announcement::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "Announcement");
    return {r.text("text")};
}

Socials Socials::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "Socials");
    Socials s;
    s.telegram = r.optText("telegram");
    s.instagram = r.optText("instagram");
    return s;
}

TelemetrySettings TelemetrySettings::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "TelemetrySettings");
    TelemetrySettings t;
    t.enabled = r.boolean("enabled");
    // A fraction is cut toward zero: 2.9 is stored as 2.
    t.perfSampleRate = r.integer("perf_sample_rate");
    t.batchIntervalSeconds = r.integer("batch_interval_seconds");
    return t;
}

LengthRule LengthRule::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "LengthRule");
    r.integer("min_length");
    r.integer("max_length");
    return {};
}

UsernameRule UsernameRule::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "UsernameRule");
    r.integer("min_length");
    r.integer("max_length");
    r.text("pattern");
    return {};
}

PasswordRule PasswordRule::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "PasswordRule");
    r.integer("min_length");
    r.integer("max_length");
    r.boolean("require_letter");
    r.boolean("require_digit");
    return {};
}

AuthRules AuthRules::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "AuthRules");
    r.object<LengthRule>("display_name");
    r.object<UsernameRule>("username");
    r.object<PasswordRule>("password");
    r.integer("otp_length");
    r.integer("otp_resend_after_seconds");
    r.integer("easy_login_code_length");
    r.integer("max_sessions");
    r.integer("account_deletion_grace_days");
    return {};
}

ServerConfig ServerConfig::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "ServerConfig");
    ServerConfig c;
    c.platform = r.text("platform");
    c.maintenance = r.object<Maintenance>("maintenance");
    c.update = r.object<UpdateInfo>("update");
    r.object<AuthRules>("auth");
    c.announcement = r.optObject<Announcement>("announcement");
    // Absent socials become an empty struct, while the announcement and telemetry stay
    // distinguishable as absent.
    c.socials = r.optObject<Socials>("socials").value_or(Socials{});
    c.telemetry = r.optObject<TelemetrySettings>("telemetry");
    return c;
}

} // namespace lv
