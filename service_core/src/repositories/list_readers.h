#pragma once

#include "api/api_result.h"
#include "api/parse_error.h"
#include "models/paged.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <type_traits>

// The data-reader steps shared by the content-side repositories. They run inside
// the reader given to ApiClient::send, so a shape that does not fit fails the
// whole answer ("parse: " + the text); no partial list is returned.
namespace lv {

namespace listreaders {
[[noreturn]] void failNotList(const QJsonValue &data);
[[noreturn]] void failNotObject(const QJsonValue &element, qsizetype index);
} // namespace listreaders

// The data as a list of models: absent or null is an empty list; otherwise an
// array whose every element is an object, read by `read` in array order.
template<typename Read>
auto _list(const QJsonValue &data, Read read) -> QList<std::invoke_result_t<Read &, const QJsonObject &>>
{
    QList<std::invoke_result_t<Read &, const QJsonObject &>> out;
    if (data.isNull() || data.isUndefined())
        return out;
    if (!data.isArray())
        listreaders::failNotList(data);
    const QJsonArray array = data.toArray();
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        if (!element.isObject())
            listreaders::failNotObject(element, i);
        out.append(read(element.toObject()));
    }
    return out;
}

// The data of a one-object answer; null or any other value fails.
QJsonObject _map(const QJsonValue &data);

// A list result as a page: the has-more flag comes from the envelope's pagination,
// the meta is kept, a failure passes through unchanged.
template<typename T>
ApiResult<Paged<T>> _paged(const ApiResult<QList<T>> &result)
{
    if (const auto *success = result.success())
        return ApiSuccess<Paged<T>>{Paged<T>::from(success->data, success->meta.pagination), success->meta};
    return *result.error();
}

} // namespace lv
