#pragma once

#include "api/api_result.h"

#include <QString>

namespace lv::test {

// A failure as one comparable word: "connection:timeout", "invalid:<reason>", "server:<code>".
inline QString reasonOf(const ApiFailure &f)
{
    if (const auto *c = f.connection())
        return QStringLiteral("connection:") + connectionProblemName(c->problem);
    if (const auto *i = f.invalidResponse())
        return QStringLiteral("invalid:") + i->reason;
    return QStringLiteral("server:") + f.server()->code;
}

// "success", or the failure's word.
template<typename T>
QString outcomeOf(const ApiResult<T> &result)
{
    return result.isSuccess() ? QStringLiteral("success") : reasonOf(*result.failure());
}

} // namespace lv::test
