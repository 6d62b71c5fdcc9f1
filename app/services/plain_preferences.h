#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lv {

// The platform's plain key-value preferences (booleans and texts under
// snake_case keys), apart from the core library's store.
class PlainPreferences
{
public:
    static PlainPreferences &instance();

    // Tests point the preferences at a file of their own.
    void setFilePath(QString path) { m_path = std::move(path); }

    // None when absent; an error text when the file cannot be read.
    std::optional<bool> readBool(const QString &key, QString *error = nullptr) const;
    bool writeBool(const QString &key, bool value);
    std::optional<QString> readText(const QString &key) const;
    bool writeText(const QString &key, const QString &value);
    // A list of texts; none when absent.
    std::optional<QStringList> readTextList(const QString &key) const;
    bool writeTextList(const QString &key, const QStringList &values);
    bool remove(const QString &key);
    // Removes every key that begins with `prefix`; false when the file cannot be used.
    bool removeWithPrefix(const QString &prefix);

private:
    QString m_path;
};

} // namespace lv
