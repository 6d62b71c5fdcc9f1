#pragma once

#include <QString>

#include <optional>

namespace lv {

// The plain typed preferences the player page keeps (the "pref_" keys): reals
// and texts by key, apart from the core store's "player." keys.
class PlayerPreferences
{
public:
    virtual ~PlayerPreferences() = default;
    virtual std::optional<double> readReal(const QString &key) const = 0;
    virtual std::optional<QString> readText(const QString &key) const = 0;
    virtual bool writeReal(const QString &key, double value) = 0;
    virtual bool writeText(const QString &key, const QString &value) = 0;
};

// The application's plain preferences file (an INI file; empty path: the one
// in the application-data folder the frame's preferences use).
class IniPlayerPreferences final : public PlayerPreferences
{
public:
    explicit IniPlayerPreferences(QString filePath = {});

    static QString defaultFilePath();

    std::optional<double> readReal(const QString &key) const override;
    std::optional<QString> readText(const QString &key) const override;
    bool writeReal(const QString &key, double value) override;
    bool writeText(const QString &key, const QString &value) override;

private:
    QString m_path;
};

} // namespace lv
