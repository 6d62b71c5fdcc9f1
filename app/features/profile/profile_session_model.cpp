/*
 * Exposes session maps to QML as list rows. For a role, data() looks up the row's map, shortens
 * its texts and normalises the platform text; the platform roles then pass that text through
 * SessionPlatform::of() to get a kind, and glyph() turns the kind into an icon code point.
 */
#include "features/profile/profile_session_model.h"

#include "utils/ui_format.h"

namespace lv {

namespace SessionPlatform {

Kind of(const QString &platformText)
{
    const QString p = platformText.toLower();
    // The order of these tests is the rule. Matches are substrings, so "android_tv" would come out
    // as Android if the next test ran first, and any text with "tv" in it ends here.
    if (p.contains(QLatin1String("android_tv")) || p.contains(QLatin1String("tv")))
        return Television;
    if (p.contains(QLatin1String("android")))
        return Android;
    if (p.contains(QLatin1String("ios")) || p.contains(QLatin1String("mac")))
        return Apple;
    if (p.contains(QLatin1String("windows")))
        return Windows;
    if (p.contains(QLatin1String("web")))
        return Web;
    // Empty text and the "unknown" that data() substitutes match none of the tests and land here.
    return Device;
}

int glyph(Kind kind)
{
    // Neutral drawings of our own (assets/icons), not the vendors' marks.
    switch (kind) {
    case Television: return 0xF8A0;
    case Android: return 0xF8A1;
    case Apple: return 0xF8A2;
    case Windows: return 0xF8A3;
    case Web: return 0xF8A4;
    case Device: return 0xF8A5;
    }
    // Reached only by a value outside the enumerators, which then draws like Device.
    return 0xF8A5;
}

} // namespace SessionPlatform

ProfileSessionModel::ProfileSessionModel(QObject *parent) : ItemListModel(parent) { }

QVariant ProfileSessionModel::data(const QModelIndex &index, int role) const
{
    const QVariantMap *item = itemAt(index);
    if (!item)
        return {};
    const QVariantMap &row = *item;
    // Shown on one line each: cut far beyond any real length.
    const auto text = [&row](const char *key) {
        // A missing key and a stored null both give a null variant, so both read as empty text.
        const QVariant v = row.value(QLatin1String(key));
        return v.isNull() ? QString() : cutText(v.toString(), kLineTextMax);
    };
    // Replaced before the switch so that all three platform roles work from the same text: an
    // empty platform shows "unknown" and is classified as Device.
    const QString platform = text("platform").isEmpty() ? QStringLiteral("unknown") : text("platform").toLower();
    switch (role) {
    // Handed on as the stored variant, with no conversion, so the id keeps the type it has in the
    // map.
    case SessionIdRole: return row.value(QStringLiteral("id"));
    case IsCurrentRole: return row.value(QStringLiteral("is_current")).toBool();
    case IsOnlineRole: return row.value(QStringLiteral("is_online")).toBool();
    case PlatformTextRole: return platform;
    case PlatformKindRole: return int(SessionPlatform::of(platform));
    case PlatformGlyphRole: return SessionPlatform::glyph(SessionPlatform::of(platform));
    case DeviceNameRole: return text("device_name");
    case IpRole: return text("ip");
    case LastSeenRole: return text("last_seen_at");
    }
    return {};
}

QHash<int, QByteArray> ProfileSessionModel::roleNames() const
{
    return {{SessionIdRole, "sessionId"},         {IsCurrentRole, "isCurrent"},
            {IsOnlineRole, "isOnline"},           {PlatformTextRole, "platformText"},
            {PlatformKindRole, "platformKind"},   {PlatformGlyphRole, "platformGlyph"},
            {DeviceNameRole, "deviceName"},       {IpRole, "ip"},
            {LastSeenRole, "lastSeenAt"}};
}

} // namespace lv
