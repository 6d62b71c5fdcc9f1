#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

#include <optional>

namespace lv::testservice {

// One query parameter as the service framework decodes it: a text, or a list
// built from "key[n]" / "key[]" entries.
struct QueryValue
{
    bool isList = false;
    QByteArray text;
    QList<QByteArray> items;
};

using QueryParams = QMap<QByteArray, QueryValue>;

// Decodes a raw query the way the service framework does: "+" and %XX are
// decoded, "." and " " in a name become "_", the last plain entry of a name
// wins, and list entries keep their first-seen order (a repeated index
// overwrites its element). Nothing when a parameter nests deeper than one list,
// which the canonical form cannot express.
std::optional<QueryParams> parseQuery(QByteArrayView rawQuery);

// The canonical query text of decoded parameters: names sorted, list elements
// as name[i] in order, every byte but A-Z a-z 0-9 - . _ ~ as %XX (upper-case).
QByteArray canonicalQuery(const QueryParams &params);

QByteArray percentEncode(QByteArrayView bytes);

} // namespace lv::testservice
