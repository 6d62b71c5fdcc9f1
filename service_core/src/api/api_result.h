#pragma once

#include "api/api_failure.h"
#include "api/api_meta.h"

#include <variant>

namespace lv {

template<typename T>
struct ApiSuccess
{
    T data;
    ApiMeta meta;
};

struct ApiError
{
    ApiFailure failure;
};

// The outcome of every call to the service; service errors are values, never thrown.
template<typename T>
class ApiResult
{
public:
    ApiResult(ApiSuccess<T> success) : m_value(std::move(success)) { }
    ApiResult(ApiError error) : m_value(std::move(error)) { }
    ApiResult(ApiFailure failure) : m_value(ApiError{std::move(failure)}) { }

    bool isSuccess() const { return std::holds_alternative<ApiSuccess<T>>(m_value); }
    const ApiSuccess<T> *success() const { return std::get_if<ApiSuccess<T>>(&m_value); }
    const ApiError *error() const { return std::get_if<ApiError>(&m_value); }
    const ApiFailure *failure() const
    {
        const ApiError *e = error();
        return e ? &e->failure : nullptr;
    }

    // Keeps the failure and replaces the data with f(data) on success.
    template<typename F>
    auto map(F &&f) const -> ApiResult<decltype(f(std::declval<const T &>()))>
    {
        using U = decltype(f(std::declval<const T &>()));
        if (const auto *s = success())
            return ApiSuccess<U>{f(s->data), s->meta};
        return *error();
    }

private:
    std::variant<ApiSuccess<T>, ApiError> m_value;
};

} // namespace lv
