#pragma once

#include "api/api_result.h"

#include <QCoroTask>
#include <QList>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace lv::test {

// Calls of a service stand-in that answer only when the test says so, in any
// order: call(i) is the i-th request made. An answer resumes its caller at once.
template<typename T, typename Arg = int>
class ScriptedAnswers
{
public:
    struct Call
    {
        Arg arg;
        std::optional<ApiResult<T>> result;
        std::coroutine_handle<> waiter;
    };

    struct Wait
    {
        Call *call;
        bool await_ready() const noexcept { return call->result.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { call->waiter = handle; }
        void await_resume() const noexcept { }
    };

    [[nodiscard]] QCoro::Task<ApiResult<T>> next(Arg arg)
    {
        auto call = std::make_shared<Call>();
        call->arg = arg;
        m_calls.append(call);
        co_await Wait{call.get()};
        co_return *call->result;
    }

    int count() const { return int(m_calls.size()); }
    Arg arg(int i) const { return m_calls.at(i)->arg; }
    bool answered(int i) const { return m_calls.at(i)->result.has_value(); }
    void answer(int i, ApiResult<T> result)
    {
        const std::shared_ptr<Call> call = m_calls.at(i);
        call->result.emplace(std::move(result));
        if (call->waiter)
            std::exchange(call->waiter, {}).resume();
    }

private:
    QList<std::shared_ptr<Call>> m_calls;
};

inline ApiFailure unreachable()
{
    return ConnectionFailure{ConnectionProblem::unreachable, {}};
}

} // namespace lv::test
