#pragma once

#include "models/strict_reader.h"
#include "models/title_card_models.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace lv {

// The biography in two languages.
struct PersonBio
{
    std::optional<QString> fa;
    std::optional<QString> en;

    static PersonBio fromJson(const QJsonObject &json);
};

// The numbers of works per role: checked, nothing kept.
struct CreditsCount
{
    static CreditsCount fromJson(const QJsonObject &json);
};

// GET "/people/{id}".
struct PersonDetail
{
    qint64 id = 0;
    QString name;
    std::optional<QString> nameFa;
    std::optional<QString> imageUrl;
    std::optional<QString> knownFor;
    PersonBio bio;
    std::optional<QString> birthDateJalali; // ready display texts
    std::optional<QString> deathDateJalali;
    std::optional<qint64> age;
    std::optional<QString> placeOfBirth;

    static PersonDetail fromJson(const QJsonObject &json);
};

// One work of a person.
struct PersonCredit
{
    ContentCard content;

    static PersonCredit fromJson(const QJsonObject &json);
};

} // namespace lv
