#pragma once

#include "api/api_meta.h"

#include <QList>

#include <optional>
#include <utility>

namespace lv {

// One page of a list answer. The page number is not kept: callers count pages.
template<typename T>
struct Paged
{
    QList<T> items;
    bool hasMore = false;

    // Only a pagination whose "has_more" was JSON true says there is more.
    static Paged from(QList<T> items, const std::optional<Pagination> &pagination)
    {
        return Paged{std::move(items), pagination && pagination->hasMore};
    }
};

} // namespace lv
