/*
 * Keeps text preferences in one INI file through QSettings. Each operation first refuses keys that
 * QSettings would alter, then opens the file and checks its status before touching a value.
 * Changes are synced and the status is checked again, so the caller learns whether they were
 * stored. Nothing here suspends, so a call has finished by the time its task is returned.
 */
#include "storage/preferences_store.h"

#include <QSettings>
#include <QStandardPaths>

namespace lv {

namespace {

QString statusText(QSettings::Status status)
{
    switch (status) {
    case QSettings::NoError:
        return {};
    case QSettings::AccessError:
        return QStringLiteral("access error");
    case QSettings::FormatError:
        return QStringLiteral("format error");
    }
    // Reached only by a status outside the three listed above.
    return QStringLiteral("unknown error");
}

QString failureText(const QSettings &settings, const char *what)
{
    // One arg() call fills all three places in a single pass, so a percent sign in the file name
    // is not taken for a placeholder.
    return QStringLiteral("preferences %1 failed (%2): %3")
        .arg(QLatin1String(what), statusText(settings.status()), settings.fileName());
}

// QSettings turns "\" into "/" and reads "/" as a group separator (dropping
// empty segments), so such keys would not come back as written: refuse them.
QString keyProblem(const QString &key)
{
    // An empty result means the key is usable: "ui.theme" passes, "ui/theme" is refused.
    if (key.isEmpty())
        return QStringLiteral("preferences key is empty");
    if (key.contains(u'/') || key.contains(u'\\'))
        return QStringLiteral("preferences key contains a slash or backslash: %1").arg(key);
    return {};
}

} // namespace

PreferencesStore::PreferencesStore() : PreferencesStore(defaultFilePath()) { }

PreferencesStore::PreferencesStore(QString filePath) : m_filePath(std::move(filePath)) { }

QString PreferencesStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/preferences.ini");
}

QCoro::Task<StoreRead> PreferencesStore::read(QString key)
{
    if (const QString problem = keyProblem(key); !problem.isEmpty())
        co_return StoreRead::failure(problem);

    QSettings settings(m_filePath, QSettings::IniFormat);
    // The constructor has already loaded the file, so a file that is malformed or cannot be read
    // shows up here, before a missing key could be mistaken for "nothing stored".
    if (settings.status() != QSettings::NoError)
        co_return StoreRead::failure(failureText(settings, "read"));
    // Asking contains() first keeps a stored empty text, which is found, apart from an absent key.
    if (!settings.contains(key))
        co_return StoreRead::nothing();

    // QSettings reads an unquoted comma as a list separator, so a hand-edited line such as name=a,
    // b arrives as a string list and is refused below. Commas in texts it writes itself are
    // quoted.
    const QVariant value = settings.value(key);
    // Our writes are always texts; a list or other type means the file was
    // edited by hand, and guessing a text from it would hand back a wrong value.
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray)
        co_return StoreRead::failure(
            QStringLiteral("preferences value under %1 is not a text").arg(key));
    co_return StoreRead::found(value.toString());
}

QCoro::Task<StoreStatus> PreferencesStore::write(QString key, QString value)
{
    if (const QString problem = keyProblem(key); !problem.isEmpty())
        co_return StoreStatus::failure(problem);

    QSettings settings(m_filePath, QSettings::IniFormat);
    // Stopping before setValue leaves no pending change that could be written over a file that
    // failed to load.
    if (settings.status() != QSettings::NoError)
        co_return StoreStatus::failure(failureText(settings, "write"));
    settings.setValue(key, value);
    // Without this the data would go to disk in the destructor, too late for its error to be
    // returned.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        co_return StoreStatus::failure(failureText(settings, "write"));
    co_return StoreStatus::success();
}

QCoro::Task<StoreStatus> PreferencesStore::remove(QString key)
{
    // The empty-key check matters most here: QSettings::remove with an empty string would delete
    // every key in the file.
    if (const QString problem = keyProblem(key); !problem.isEmpty())
        co_return StoreStatus::failure(problem);

    QSettings settings(m_filePath, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        co_return StoreStatus::failure(failureText(settings, "delete"));
    // Removing an absent key is no error, so a repeated delete succeeds.
    settings.remove(key);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        co_return StoreStatus::failure(failureText(settings, "delete"));
    co_return StoreStatus::success();
}

} // namespace lv
