/*
 * Turns data of the wrong shape into a ParseError that names the type found, and unwraps
 * one-object answers for the model readers.
 */
#include "repositories/list_readers.h"

#include "models/strict_reader.h"

namespace lv {

void listreaders::failNotList(const QJsonValue &data)
{
    throw ParseError(QStringLiteral("Expected a list as the answer's data, got %1.")
                         .arg(StrictReader::typeName(data)));
}

void listreaders::failNotObject(const QJsonValue &element, qsizetype index)
{
    // The index counts from 0: for the data [{}, 7] the text says index 1.
    throw ParseError(QStringLiteral("Expected an object at index %1 of the list, got %2.")
                         .arg(index)
                         .arg(StrictReader::typeName(element)));
}

QJsonObject _map(const QJsonValue &data)
{
    if (!data.isObject())
        throw ParseError(QStringLiteral("Expected an object as the answer's data, got %1.")
                             .arg(StrictReader::typeName(data)));
    return data.toObject();
}

} // namespace lv
