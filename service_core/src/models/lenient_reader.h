#pragma once

#include "api/parse_error.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace lv::Lenient {

// The shared readers of the hand-written (lenient) models: absence takes a
// default, but a present value of the wrong JSON type fails the read with a
// ParseError naming `what` (model and key, e.g. "Profile.email").

// A number truncated toward zero; absent or null gives 0.
qint64 integer(const QJsonValue &value, const QString &what);
// A number truncated toward zero that must be there: absent or null fails too.
qint64 requiredInteger(const QJsonValue &value, const QString &what);
// An ISO-8601 text (date, optional time, optional zone) as local time; anything else gives nothing.
std::optional<QDateTime> date(const QJsonValue &value);
// An object, or an empty object for anything else.
QJsonObject map(const QJsonValue &value);
// A text or nothing (the fallback).
QString text(const QJsonValue &value, const QString &what, const QString &fallback = {});
std::optional<QString> optText(const QJsonValue &value, const QString &what);
// True only for JSON true / false only for JSON false.
bool flagOnlyTrue(const QJsonValue &value);
bool flagUnlessFalse(const QJsonValue &value);

// An array, or an empty one for absent or null; any other value fails.
QJsonArray array(const QJsonValue &value, const QString &what);

// An array or nothing; entries that are not objects are skipped.
template<typename M, typename Read>
QList<M> list(const QJsonValue &value, const QString &what, Read read)
{
    if (value.isNull() || value.isUndefined())
        return {};
    if (!value.isArray())
        throw ParseError(what + QStringLiteral(": expected a list"));
    QList<M> out;
    for (const QJsonValue &entry : value.toArray())
        if (entry.isObject())
            out.append(read(entry.toObject()));
    return out;
}

} // namespace lv::Lenient
