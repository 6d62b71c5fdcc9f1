#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <initializer_list>
#include <optional>
#include <utility>
#include <variant>

namespace lv {

// A set of option values that keeps the order in which they were added; that
// order is the order of the joined values on the wire.
class ValueSet
{
public:
    ValueSet() = default;
    ValueSet(std::initializer_list<QString> values);

    // A value already present keeps its place.
    void add(const QString &value);
    void remove(const QString &value);
    bool contains(const QString &value) const { return m_values.contains(value); }
    qsizetype size() const { return m_values.size(); }
    bool isEmpty() const { return m_values.isEmpty(); }
    const QStringList &values() const { return m_values; }

    bool operator==(const ValueSet &) const = default;

private:
    QStringList m_values;
};

// A map from filter key to V that keeps its keys in insertion order.
template<typename V>
class KeyedMap
{
public:
    using Entry = std::pair<QString, V>;

    KeyedMap() = default;
    KeyedMap(std::initializer_list<Entry> entries)
    {
        for (const Entry &e : entries)
            insert(e.first, e.second);
    }

    // An existing key keeps its place and takes the new value.
    void insert(const QString &key, V value)
    {
        for (Entry &e : m_entries) {
            if (e.first == key) {
                e.second = std::move(value);
                return;
            }
        }
        m_entries.append({key, std::move(value)});
    }
    void remove(const QString &key)
    {
        m_entries.removeIf([&key](const Entry &e) { return e.first == key; });
    }
    const V *find(const QString &key) const
    {
        for (const Entry &e : m_entries)
            if (e.first == key)
                return &e.second;
        return nullptr;
    }
    bool contains(const QString &key) const { return find(key) != nullptr; }
    V value(const QString &key) const
    {
        const V *v = find(key);
        return v ? *v : V{};
    }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

    bool operator==(const KeyedMap &) const = default;

private:
    QList<Entry> m_entries;
};

// A bound of a range filter: a whole number or a fractional one, written on the
// wire as such.
using RangeNumber = std::variant<qint64, double>;

struct RangeBounds
{
    std::optional<RangeNumber> lower = {};
    std::optional<RangeNumber> upper = {};

    bool operator==(const RangeBounds &) const = default;
};

using FilterSelections = KeyedMap<ValueSet>;
using FilterRanges = KeyedMap<RangeBounds>;

// The one filter state of the catalogue archive, the filtered search page and
// the advanced filter dialog. An immutable value: edits make copies.
struct CatalogQuery
{
    std::optional<QString> scope = {};
    std::optional<QString> q = {};
    FilterSelections selected = {};
    FilterSelections excluded = {};
    FilterRanges ranges = {};
    std::optional<QString> sort = {};
    std::optional<QString> order = {};

    // What copyWith replaces; an absent member keeps the current value.
    struct Changes
    {
        std::optional<QString> q = {};
        std::optional<FilterSelections> selected = {};
        std::optional<FilterSelections> excluded = {};
        std::optional<FilterRanges> ranges = {};
        std::optional<QString> sort = {};
        std::optional<QString> order = {};
    };

    // The filter parameters: texts and numbers by parameter name.
    QVariantMap filterParams() const;
    // filterParams plus "sort" and "order".
    QVariantMap params() const;

    // The scope is always carried over.
    CatalogQuery copyWith(const Changes &changes) const;
    // Without selected, excluded and range filters.
    CatalogQuery cleared() const;

    bool hasFilters() const;
    int activeCount(const QString &key) const;

    // Equal when the parameters are: differences the wire does not show do not count.
    bool operator==(const CatalogQuery &other) const;
    static bool mapEquals(const QVariantMap &a, const QVariantMap &b);
};

size_t qHash(const CatalogQuery &query, size_t seed = 0) noexcept;

} // namespace lv
