/*
 * Builds the environment from named settings and refuses bad ones with an error text. The
 * compiled-in settings take the same path as any others: the two enumerated settings are checked
 * first, then the three URL lists are parsed, then the keys are taken over, and the first problem
 * ends the reading. Whether there are enough addresses to start with is a separate question, which
 * the caller asks through missing().
 */
#include "config/app_environment.h"

#include "config/build_settings.h"
#include "config/masked_secret.h"

namespace lv {

namespace {

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

bool checkMember(const QString &name, const QString &value, const QStringList &members, QString *error)
{
    if (members.contains(value))
        return true;
    return fail(error, QStringLiteral("%1: \"%2\" is not one of %3").arg(name, value, members.join(QStringLiteral(", "))));
}

} // namespace

QStringList AppEnvironment::missing() const
{
    // Either list alone is enough, while configSources does not count here. The single entry
    // returned names both settings, because filling in one of them settles it.
    if (configUrls.isEmpty() && apiFallbacks.isEmpty())
        return {QStringLiteral("LV_CONFIG_URLS / LV_API_FALLBACKS")};
    return {};
}

std::optional<QList<QUrl>> AppEnvironment::urlList(const QString &value, QString *error)
{
    const std::optional<QString> revealed = MaskedSecret::reveal(value);
    if (!revealed) {
        fail(error, QStringLiteral("malformed base64 in a masked setting"));
        return std::nullopt;
    }
    // Tested on the original value, since the revealed text no longer shows whether it came from a
    // masked setting.
    const bool masked = value.startsWith(QLatin1String("m1:"));
    QList<QUrl> urls;
    // Doubled or trailing commas do no harm, because blank pieces are skipped: "x, ,y," yields
    // just the pieces x and y.
    for (const QString &raw : revealed->split(QLatin1Char(','))) {
        const QString piece = raw.trimmed();
        if (piece.isEmpty())
            continue;
        const QUrl url(piece, QUrl::StrictMode);
        if (!url.isValid()) {
            // A masked list is secret: its pieces never reach an error text.
            fail(error, masked ? QStringLiteral("a masked piece is not a URL")
                               : QStringLiteral("not a URL: \"%1\"").arg(piece));
            return std::nullopt;
        }
        // A valid URL with another scheme or without a host is left out and raises no error, so
        // the list can come back shorter than written, or empty. QUrl lowercases the scheme, so
        // "HTTPS" matches as well.
        if (url.scheme() == QLatin1String("https") && !url.host().isEmpty())
            urls.append(url);
    }
    return urls;
}

std::optional<AppEnvironment> AppEnvironment::fromSettings(const QHash<QString, QString> &settings, QString *error)
{
    // An absent setting reads as empty text, which is in neither list of names, so both settings
    // have to be present. They are checked here but not kept in the result.
    if (!checkMember(QStringLiteral("LV_STAGE"), settings.value(QStringLiteral("LV_STAGE")),
                     {QStringLiteral("staging"), QStringLiteral("production")}, error)
        || !checkMember(QStringLiteral("LV_STORE"), settings.value(QStringLiteral("LV_STORE")),
                        {QStringLiteral("myket"), QStringLiteral("bazaar"), QStringLiteral("direct")}, error))
        return std::nullopt;

    AppEnvironment env;
    const std::pair<const char *, QList<QUrl> *> lists[] = {
        {"LV_CONFIG_URLS", &env.configUrls},
        {"LV_CONFIG_SOURCES", &env.configSources},
        {"LV_API_FALLBACKS", &env.apiFallbacks},
    };
    for (const auto &[name, target] : lists) {
        QString why;
        const auto urls = urlList(settings.value(QString::fromLatin1(name)), &why);
        if (!urls) {
            fail(error, QString::fromLatin1(name) + QStringLiteral(": ") + why);
            return std::nullopt;
        }
        *target = *urls;
    }
    env.configPublicKey = settings.value(QStringLiteral("LV_CONFIG_PUBLIC_KEY"));
    env.signingKey = settings.value(QStringLiteral("LV_SIGNING_KEY"));
    // Kept masked until start-up, but a malformed one must fail here already.
    if (!MaskedSecret::reveal(env.signingKey)) {
        fail(error, QStringLiteral("LV_SIGNING_KEY: malformed base64 in a masked setting"));
        return std::nullopt;
    }
    return env;
}

std::optional<AppEnvironment> AppEnvironment::fromDefines(QString *error)
{
    return fromSettings(compiledBuildSettings(), error);
}

} // namespace lv
