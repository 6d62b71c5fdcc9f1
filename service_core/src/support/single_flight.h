#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

#include <exception>
#include <memory>
#include <optional>

namespace lv {

class FlightSignal : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void done();
};

// One piece of shared asynchronous work at a time: callers that arrive while it
// runs wait for the same run and share its result.
template<typename T>
class SingleFlight
{
public:
    bool running() const { return m_state && !m_state->finished; }

    template<typename MakeTask>
    [[nodiscard]] QCoro::Task<T> run(MakeTask make)
    {
        std::shared_ptr<State> state = m_state;
        if (!state || state->finished) {
            state = std::make_shared<State>();
            m_state = state;
            // Detached on purpose: the flight ends itself and every waiter hears it.
            static_cast<void>(drive(state, make()));
        }
        if (!state->finished)
            co_await qCoro(state->signal.get(), &FlightSignal::done);
        if (state->error)
            std::rethrow_exception(state->error);
        co_return *state->result;
    }

private:
    struct State
    {
        std::unique_ptr<FlightSignal> signal = std::make_unique<FlightSignal>();
        std::optional<T> result;
        std::exception_ptr error;
        bool finished = false;
    };

    [[nodiscard]] static QCoro::Task<> drive(std::shared_ptr<State> state, QCoro::Task<T> task)
    {
        try {
            state->result = co_await std::move(task);
        } catch (...) {
            state->error = std::current_exception();
        }
        state->finished = true;
        Q_EMIT state->signal->done();
    }

    std::shared_ptr<State> m_state;
};

} // namespace lv
