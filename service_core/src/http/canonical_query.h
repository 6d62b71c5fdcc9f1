#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace lv {

// A query that cannot be written in the canonical form: a programming error of
// the caller, reported as a value.
struct QueryArgumentError
{
    QString name;    // "query key" or "query value"
    QString message;
    QString value;

    QString toString() const;
};

struct CanonicalQueryResult
{
    QString text;
    std::optional<QueryArgumentError> error;
};

// The one query text that is both sent and signed.
namespace CanonicalQuery {
CanonicalQueryResult build(const QVariantMap &query);
QString encode(const QString &text);
} // namespace CanonicalQuery

} // namespace lv
