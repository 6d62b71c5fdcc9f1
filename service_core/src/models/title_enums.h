#pragma once

#include "models/strict_reader.h"

#include <QString>

namespace lv {

// The kind of a title. The strict readers accept only these two; the playback and
// download readers take every "type" but "series" for a film.
enum class ContentType { movie, series };
// How a series stands; anything the service adds later reads as unknown.
enum class SeriesStatus { running, ended, renewed, hiatus, unknown };
// A person's part in a title; anything else reads as actor.
enum class PersonRole { actor, director, writer };
// The language version of a stream or a download; entries of another version are dropped.
enum class VersionType { dubbed, subtitled, original };

// Wire values equal the member names, in declaration order.
const EnumTable<ContentType> &contentTypeTable();
const EnumTable<SeriesStatus> &seriesStatusTable();
const EnumTable<PersonRole> &personRoleTable();
const EnumTable<VersionType> &versionTypeTable();

// Text forms: the enumeration's name, a point and the member ("ContentType.series").
QString textForm(ContentType value);
QString textForm(SeriesStatus value);
QString textForm(PersonRole value);
QString textForm(VersionType value);

} // namespace lv
