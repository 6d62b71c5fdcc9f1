/*
 * Turns a raw query into decoded parameters and writes such parameters back as one normal text, so
 * that queries which differ only in their encoding come out the same. parseQuery decodes each pair
 * and gathers plain values and lists in two maps, keeping a name in one of them at a time, then
 * merges both. canonicalQuery walks the merged map in key order and encodes names and values
 * afresh.
 */
#include "canonical_query.h"

namespace lv::testservice {

namespace {

// The value of a hex digit in either case, or -1, by which formDecode tells a real escape from a
// lone "%".
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "+" is a space and %XX a byte; a "%" without two hex digits stays as it is,
// like the framework leaves it (Qt's decoder would turn "%zz" into a byte).
QByteArray formDecode(QByteArrayView text)
{
    QByteArray out;
    // Decoding never lengthens the text, so this one allocation is enough.
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '+') {
            out.append(' ');
        } else if (c == '%' && i + 2 < text.size() && hexValue(text.at(i + 1)) >= 0
                   && hexValue(text.at(i + 2)) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter "A"; the index then skips both digits.
            out.append(char(hexValue(text.at(i + 1)) * 16 + hexValue(text.at(i + 2))));
            i += 2;
        } else {
            out.append(c);
        }
    }
    return out;
}

// Leading spaces go before the rest are replaced, so " a.b c" becomes "a_b_c". A name of spaces
// alone ends up empty, and parseQuery drops it.
QByteArray mangledName(QByteArray name)
{
    while (name.startsWith(' '))
        name.remove(0, 1);
    name.replace(' ', '_');
    name.replace('.', '_');
    return name;
}

struct ListBuilder
{
    QList<QPair<QByteArray, QByteArray>> entries;
    qint64 nextIndex = 0;

    void set(QByteArray index, const QByteArray &value)
    {
        // "[]" takes the index after the highest number so far: "a[]", "a[5]", "a[]" get 0, 5 and
        // 6.
        if (index.isEmpty())
            index = QByteArray::number(nextIndex);
        bool numeric = false;
        const qint64 n = index.toLongLong(&numeric);
        if (numeric && n >= nextIndex)
            nextIndex = n + 1;
        for (auto &entry : entries) {
            if (entry.first == index) {
                entry.second = value;
                return;
            }
        }
        entries.append({index, value});
    }
};

} // namespace

std::optional<QueryParams> parseQuery(QByteArrayView rawQuery)
{
    QMap<QByteArray, QueryValue> scalars;
    QMap<QByteArray, ListBuilder> lists;
    // Splitting comes before decoding, so an encoded "&" or "=" stays part of its name or value.
    for (const QByteArray &pair : rawQuery.toByteArray().split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QByteArray name = formDecode(eq < 0 ? pair : pair.left(eq));
        const QByteArray value = eq < 0 ? QByteArray() : formDecode(pair.mid(eq + 1));

        const qsizetype open = name.indexOf('[');
        const qsizetype close = open < 0 ? -1 : name.indexOf(']', open);
        if (open < 0 || close < 0) {
            // An unmatched "[" is taken as part of the name, written as "_".
            QByteArray key = open < 0 ? mangledName(name)
                                      : mangledName(name.left(open)) + '_' + name.mid(open + 1);
            if (key.isEmpty())
                continue;
            // The later form of a name replaces the earlier: "a[]=1&a=2" leaves the text "2",
            // "a=1&a[]=2" a list.
            lists.remove(key);
            scalars[key] = QueryValue{false, value, {}};
            continue;
        }
        const QByteArray key = mangledName(name.left(open));
        if (key.isEmpty())
            continue;
        if (name.mid(close + 1).startsWith('['))
            return std::nullopt;
        scalars.remove(key);
        lists[key].set(name.mid(open + 1, close - open - 1), value);
    }

    QueryParams params = scalars;
    for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
        // The indices are dropped here and canonicalQuery numbers from 0, so "a[5]=x&a[2]=y" is
        // written as elements 0 and 1, x first.
        QueryValue list{true, {}, {}};
        for (const auto &entry : it->entries)
            list.items.append(entry.second);
        params.insert(it.key(), list);
    }
    return params;
}

QByteArray percentEncode(QByteArrayView bytes)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // Without the unsigned cast a byte above 127 could be negative, and the shift below would
        // index outside the digits.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')
            || b == '-' || b == '.' || b == '_' || b == '~') {
            out.append(c);
        } else {
            out.append('%').append(hex[b >> 4]).append(hex[b & 0xF]);
        }
    }
    return out;
}

QByteArray canonicalQuery(const QueryParams &params)
{
    QByteArrayList pairs;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (!it->isList) {
            pairs.append(percentEncode(it.key()) + '=' + percentEncode(it->text));
            continue;
        }
        for (qsizetype i = 0; i < it->items.size(); ++i) {
            // The brackets are encoded with the name: "a[0]" is written "a%5B0%5D".
            pairs.append(percentEncode(it.key() + '[' + QByteArray::number(i) + ']') + '='
                         + percentEncode(it->items.at(i)));
        }
    }
    return pairs.join('&');
}

} // namespace lv::testservice
