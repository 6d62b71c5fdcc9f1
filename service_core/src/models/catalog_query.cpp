/*
 * Translates a filter state into request parameters and gives it value semantics. filterParams
 * flattens selections, exclusions and ranges into one map, params adds sort and order, and both
 * equality and hash are computed from that map instead of the fields. The map is sorted by name,
 * so the order in which filters were added does not matter, while the order of the values joined
 * under one name does. Edits go through copyWith and cleared, which return changed copies.
 */
#include "models/catalog_query.h"

#include <QHash>

namespace lv {

namespace {

const QString kFeatures = QStringLiteral("features");
const QString kYear = QStringLiteral("year");

QVariant numberValue(const RangeNumber &n)
{
    // The variant keeps the type that was held: a qint64 1990 stays a whole number and 7.5 stays a
    // double.
    return std::visit([](auto v) { return QVariant::fromValue(v); }, n);
}

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isWhole(const QVariant &v)
{
    // Meaningful only after isNumber has accepted the value, since a text would pass this test
    // too.
    return v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// Texts compare as texts, numbers by value (1990 equals 1990.0).
bool valuesEqual(const QVariant &a, const QVariant &b)
{
    if (isNumber(a) && isNumber(b)) {
        // Whole numbers are compared as 64-bit integers because a double cannot tell
        // 9007199254740992 from 9007199254740993.
        if (isWhole(a) && isWhole(b))
            return a.toLongLong() == b.toLongLong();
        return a.toDouble() == b.toDouble();
    }
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    // A text never equals a number, so "1990" and 1990 differ.
    return false;
}

// Consistent with valuesEqual: equal numbers hash alike whatever their type.
size_t valueHash(const QVariant &v, size_t seed)
{
    using ::qHash;
    // Going through double gives 1990 and 1990.0 one hash. Very large whole numbers may collide,
    // which costs a comparison but breaks nothing.
    if (isNumber(v))
        return qHash(v.toDouble(), seed);
    return qHash(v.toString(), seed);
}

} // namespace

ValueSet::ValueSet(std::initializer_list<QString> values)
{
    // Going through add drops duplicates: {"a", "b", "a"} becomes a, b.
    for (const QString &v : values)
        add(v);
}

void ValueSet::add(const QString &value)
{
    if (!m_values.contains(value))
        m_values.append(value);
}

void ValueSet::remove(const QString &value)
{
    m_values.removeAll(value);
}

QVariantMap CatalogQuery::filterParams() const
{
    QVariantMap out;
    if (scope)
        out.insert(QStringLiteral("scope"), *scope);
    if (q) {
        // A search text of blanks alone sends no "q", so such a query equals one without a search
        // text.
        const QString trimmed = q->trimmed();
        if (!trimmed.isEmpty())
            out.insert(QStringLiteral("q"), trimmed);
    }
    for (const auto &[key, set] : selected) {
        // A set emptied by remove can still sit under its key; it must not produce an empty
        // parameter.
        if (set.isEmpty())
            continue;
        if (key == kFeatures) {
            // Each feature is a flag parameter of its own.
            for (const QString &feature : set.values())
                out.insert(feature, QStringLiteral("true"));
        } else {
            // Values "x" and "y" under key "k" are sent as k = "x,y".
            out.insert(key, set.values().join(QLatin1Char(',')));
        }
    }
    for (const auto &[key, set] : excluded) {
        if (!set.isEmpty())
            out.insert(key + QStringLiteral("_not"), set.values().join(QLatin1Char(',')));
    }
    // The map holds one value per name, so a lower bound written here replaces a selection already
    // written under the same key.
    for (const auto &[key, bounds] : ranges) {
        // The year has a parameter for each end: 1990 to 1999 gives year_from = 1990 and year_to =
        // 1999, and either may be missing.
        if (key == kYear) {
            if (bounds.lower)
                out.insert(QStringLiteral("year_from"), numberValue(*bounds.lower));
            if (bounds.upper)
                out.insert(QStringLiteral("year_to"), numberValue(*bounds.upper));
        } else if (bounds.lower) {
            // The service reads these as a minimum under the key: it has no
            // parameter for their upper bound.
            out.insert(key, numberValue(*bounds.lower));
        }
    }
    return out;
}

QVariantMap CatalogQuery::params() const
{
    QVariantMap out = filterParams();
    if (sort)
        out.insert(QStringLiteral("sort"), *sort);
    if (order)
        out.insert(QStringLiteral("order"), *order);
    return out;
}

CatalogQuery CatalogQuery::copyWith(const Changes &changes) const
{
    CatalogQuery copy = *this;
    // An absent change means "keep", so q, sort and order can be replaced here but not unset. An
    // empty q has the effect of none, because filterParams skips it.
    if (changes.q)
        copy.q = changes.q;
    if (changes.selected)
        copy.selected = *changes.selected;
    if (changes.excluded)
        copy.excluded = *changes.excluded;
    if (changes.ranges)
        copy.ranges = *changes.ranges;
    if (changes.sort)
        copy.sort = changes.sort;
    if (changes.order)
        copy.order = changes.order;
    return copy;
}

CatalogQuery CatalogQuery::cleared() const
{
    // Scope, search text, sort and order survive.
    CatalogQuery copy = *this;
    copy.selected = {};
    copy.excluded = {};
    copy.ranges = {};
    return copy;
}

bool CatalogQuery::hasFilters() const
{
    for (const auto &[key, set] : selected)
        if (!set.isEmpty())
            return true;
    for (const auto &[key, set] : excluded)
        if (!set.isEmpty())
            return true;
    // A range counts by the presence of its key; its bounds are not looked at.
    return !ranges.isEmpty();
}

int CatalogQuery::activeCount(const QString &key) const
{
    // Two selected values, one excluded value and a range under the same key count as 2 + 1 + 1 =
    // 4.
    qsizetype count = 0;
    if (const ValueSet *set = selected.find(key))
        count += set->size();
    if (const ValueSet *set = excluded.find(key))
        count += set->size();
    if (ranges.contains(key))
        count += 1;
    return int(count);
}

bool CatalogQuery::mapEquals(const QVariantMap &a, const QVariantMap &b)
{
    // With equal sizes and unique keys, finding each key of a in b is enough; b needs no second
    // pass.
    if (a.size() != b.size())
        return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const auto other = b.constFind(it.key());
        if (other == b.cend() || !valuesEqual(it.value(), *other))
            return false;
    }
    return true;
}

bool CatalogQuery::operator==(const CatalogQuery &other) const
{
    return mapEquals(params(), other.params());
}

size_t qHash(const CatalogQuery &query, size_t seed) noexcept
{
    // A sum does not depend on the order of the pairs.
    size_t hash = 0;
    const QVariantMap params = query.params();
    // Key and value are hashed together before summing, so swapping the values of two keys changes
    // the terms. The pairs come from the same map that operator== compares, which keeps equal
    // queries on equal hashes.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        hash += qHashMulti(seed, it.key(), valueHash(it.value(), seed));
    return hash;
}

} // namespace lv
