#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace lv {

// The addresses and keys fixed at build time.
struct AppEnvironment
{
    QList<QUrl> configUrls;
    QList<QUrl> configSources;
    QList<QUrl> apiFallbacks;
    QString configPublicKey;
    QString signingKey; // still masked

    // Names of missing settings; the boot step refuses to start with any.
    QStringList missing() const;

    // The compiled-in settings.
    static std::optional<AppEnvironment> fromDefines(QString *error = nullptr);
    // The same reading over any settings by name (absent names read as empty).
    static std::optional<AppEnvironment> fromSettings(const QHash<QString, QString> &settings,
                                                      QString *error = nullptr);

    // The list rule: reveal, split at ",", trim, drop empties, parse (a piece that
    // is no URL fails), keep https URLs with a host.
    static std::optional<QList<QUrl>> urlList(const QString &value, QString *error = nullptr);
};

} // namespace lv
