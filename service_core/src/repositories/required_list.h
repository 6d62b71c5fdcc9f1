#pragma once

#include "repositories/list_readers.h"

namespace lv {

// Like _list, but absent or null data is a failed read, not an empty list.
template<typename Read>
auto requiredList(const QJsonValue &data, Read read)
{
    if (!data.isArray())
        listreaders::failNotList(data);
    return _list(data, std::move(read));
}

} // namespace lv
