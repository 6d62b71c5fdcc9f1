/*
 * Holds the wire strings of the four title enumerations, one table each, and builds printable
 * names from them. Readers look a string up in a table, and textForm goes the other way through
 * wireOf, so both directions rest on the same rows. Each table is a function-local static: built
 * on the first call, with the language's thread-safe initialisation, so the returned reference
 * stays good after the call.
 */
#include "models/title_enums.h"

namespace lv {

const EnumTable<ContentType> &contentTypeTable()
{
    static const EnumTable<ContentType> table{{
        {ContentType::movie, QStringLiteral("movie")},
        {ContentType::series, QStringLiteral("series")},
    }};
    return table;
}

// The unknown row is a wire value too: the text "unknown" matches it directly, while an unlisted
// text reaches the same member through the reader's fallback.
const EnumTable<SeriesStatus> &seriesStatusTable()
{
    static const EnumTable<SeriesStatus> table{{
        {SeriesStatus::running, QStringLiteral("running")},
        {SeriesStatus::ended, QStringLiteral("ended")},
        {SeriesStatus::renewed, QStringLiteral("renewed")},
        {SeriesStatus::hiatus, QStringLiteral("hiatus")},
        {SeriesStatus::unknown, QStringLiteral("unknown")},
    }};
    return table;
}

const EnumTable<PersonRole> &personRoleTable()
{
    static const EnumTable<PersonRole> table{{
        {PersonRole::actor, QStringLiteral("actor")},
        {PersonRole::director, QStringLiteral("director")},
        {PersonRole::writer, QStringLiteral("writer")},
    }};
    return table;
}

const EnumTable<VersionType> &versionTypeTable()
{
    static const EnumTable<VersionType> table{{
        {VersionType::dubbed, QStringLiteral("dubbed")},
        {VersionType::subtitled, QStringLiteral("subtitled")},
        {VersionType::original, QStringLiteral("original")},
    }};
    return table;
}

QString textForm(ContentType value)
{
    return QStringLiteral("ContentType.") + contentTypeTable().wireOf(value);
}

QString textForm(SeriesStatus value)
{
    return QStringLiteral("SeriesStatus.") + seriesStatusTable().wireOf(value);
}

QString textForm(PersonRole value)
{
    return QStringLiteral("PersonRole.") + personRoleTable().wireOf(value);
}

// VersionType::dubbed gives "VersionType." plus "dubbed". A new enumerator needs a table row, or
// there is no wire text to append here.
QString textForm(VersionType value)
{
    return QStringLiteral("VersionType.") + versionTypeTable().wireOf(value);
}

} // namespace lv
