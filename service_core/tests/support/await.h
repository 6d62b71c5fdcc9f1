#pragma once

#include <QCoroTask>

#include <optional>

namespace lv::test {

// QCoro::waitFor wants a default-constructible result; results here are not.
template<typename T>
T await(QCoro::Task<T> task)
{
    std::optional<T> out;
    QCoro::waitFor([](QCoro::Task<T> t, std::optional<T> *o) -> QCoro::Task<> {
        o->emplace(co_await std::move(t));
    }(std::move(task), &out));
    return std::move(*out);
}

} // namespace lv::test
