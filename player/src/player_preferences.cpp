/*
 * Keeps the player's preferences as text in an ini file through QSettings, with real numbers
 * converted on top of readText and writeText. Every read or write opens its own settings object on
 * the same path, so none is held between calls.
 */
#include "player_preferences.h"

#include <QLocale>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>

namespace lv {

IniPlayerPreferences::IniPlayerPreferences(QString filePath)
    : m_path(filePath.isEmpty() ? defaultFilePath() : std::move(filePath))
{
}

QString IniPlayerPreferences::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/settings.ini");
}

std::optional<double> IniPlayerPreferences::readReal(const QString &key) const
{
    const std::optional<QString> text = readText(key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->toDouble(&ok); // always the C form, whatever the locale
    // Text that is no number, and also "nan" or "inf", counts as missing, so the caller's default
    // applies.
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

std::optional<QString> IniPlayerPreferences::readText(const QString &key) const
{
    const QSettings settings(m_path, QSettings::IniFormat);
    const QVariant value = settings.value(key);
    return value.isValid() ? std::optional(value.toString()) : std::nullopt;
}

bool IniPlayerPreferences::writeReal(const QString &key, double value)
{
    // The shortest text that reads back as the same double: 0.1 stays "0.1".
    return writeText(key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

bool IniPlayerPreferences::writeText(const QString &key, const QString &value)
{
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(key, value);
    // Writes out now, so that status can report a failure.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace lv
