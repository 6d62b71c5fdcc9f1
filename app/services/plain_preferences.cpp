/*
 * Reads and writes single values in an INI file. Each method opens its own QSettings on the
 * current path, so a path given to setFilePath counts from the next call. Readers answer none for
 * an absent key; writers and removers sync before they report success, so the result covers the
 * write to disk.
 */
#include "services/plain_preferences.h"

#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace lv {

namespace {

std::unique_ptr<QSettings> open(const QString &path)
{
    // The default folder depends on the application and organization names, so a change of either
    // leads to another file.
    const QString file = path.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/settings.ini")
        : path;
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

} // namespace

PlainPreferences &PlainPreferences::instance()
{
    static PlainPreferences preferences;
    return preferences;
}

std::optional<bool> PlainPreferences::readBool(const QString &key, QString *error) const
{
    auto settings = open(m_path);
    // Only an unusable file sets the error. An absent key leaves the text untouched, so callers
    // pass in an empty one.
    if (settings->status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("the preferences file cannot be read");
        return std::nullopt;
    }
    const QVariant value = settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    const QString text = value.toString();
    // Only the two exact words count: a stored 1 or True reads as none, and the caller's default
    // applies.
    if (text != QLatin1String("true") && text != QLatin1String("false"))
        return std::nullopt;
    return text == QLatin1String("true");
}

bool PlainPreferences::writeBool(const QString &key, bool value)
{
    auto settings = open(m_path);
    settings->setValue(key, value ? QStringLiteral("true") : QStringLiteral("false"));
    settings->sync();
    return settings->status() == QSettings::NoError;
}

std::optional<QString> PlainPreferences::readText(const QString &key) const
{
    auto settings = open(m_path);
    const QVariant value = settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

bool PlainPreferences::writeText(const QString &key, const QString &value)
{
    auto settings = open(m_path);
    settings->setValue(key, value);
    settings->sync();
    return settings->status() == QSettings::NoError;
}

std::optional<QStringList> PlainPreferences::readTextList(const QString &key) const
{
    auto settings = open(m_path);
    const QVariant value = settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    // The INI format keeps a list of one text as a plain string; the conversion makes a list of it
    // again.
    return value.toStringList();
}

bool PlainPreferences::writeTextList(const QString &key, const QStringList &values)
{
    auto settings = open(m_path);
    settings->setValue(key, values);
    settings->sync();
    return settings->status() == QSettings::NoError;
}

bool PlainPreferences::remove(const QString &key)
{
    auto settings = open(m_path);
    // QSettings also removes the keys grouped below this one, and an empty key removes everything
    // in the file.
    settings->remove(key);
    settings->sync();
    return settings->status() == QSettings::NoError;
}

bool PlainPreferences::removeWithPrefix(const QString &prefix)
{
    auto settings = open(m_path);
    if (settings->status() != QSettings::NoError)
        return false;
    // The keys are a copy, so the loop can remove as it goes. The prefix lv_ matches
    // lv_enable_blur_effects but not performance_mode; an empty prefix matches every key.
    const QStringList keys = settings->allKeys();
    for (const QString &key : keys)
        if (key.startsWith(prefix))
            settings->remove(key);
    settings->sync();
    return settings->status() == QSettings::NoError;
}

} // namespace lv
