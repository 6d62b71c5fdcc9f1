/*
 * Reads a person's page and the works listed for that person through StrictReader. Some keys are
 * read only to be checked, and their results are dropped.
 */
#include "models/people_models.h"

namespace lv {

PersonBio PersonBio::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "PersonBio");
    PersonBio b;
    b.fa = r.optText("fa");
    b.en = r.optText("en");
    return b;
}

CreditsCount CreditsCount::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "CreditsCount");
    // These reads matter only for their checks; the struct has no fields, so an empty one is
    // returned.
    r.integer("actor", 0);
    r.integer("director", 0);
    r.integer("writer", 0);
    return {};
}

PersonDetail PersonDetail::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "PersonDetail");
    PersonDetail p;
    p.id = r.integer("id");
    p.name = r.text("name");
    p.nameFa = r.optText("name_fa");
    p.imageUrl = r.optText("image_url");
    // The roles are checked against the role table but not stored; PersonDetail has no field for
    // them.
    r.enumerations("roles", personRoleTable(), PersonRole::actor);
    p.knownFor = r.optText("known_for");
    // A missing biography becomes one with neither language set, so users of the struct test the
    // texts and not the object.
    p.bio = r.optObject<PersonBio>("bio").value_or(PersonBio{});
    p.birthDateJalali = r.optText("birth_date_jalali");
    p.deathDateJalali = r.optText("death_date_jalali");
    p.age = r.optInteger("age");
    p.placeOfBirth = r.optText("place_of_birth");
    r.optObject<CreditsCount>("credits_count");
    return p;
}

PersonCredit PersonCredit::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "PersonCredit");
    PersonCredit c;
    // The card is the only part kept, and it is read without a default, unlike the optional
    // objects above.
    c.content = r.object<ContentCard>("content");
    r.enumerations("roles", personRoleTable(), PersonRole::actor);
    return c;
}

} // namespace lv
