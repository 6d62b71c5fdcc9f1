#pragma once

#include "api/api_result.h"
#include "models/catalog_models.h"
#include "models/paged.h"
#include "models/title_card_models.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

// Answers a test holds back and releases in the order it chooses: each call
// waits for its gate, a zero timer that the release starts.
template<typename T>
struct HeldCall
{
    struct State
    {
        std::unique_ptr<QTimer> gate = [] {
            auto timer = std::make_unique<QTimer>();
            timer->setSingleShot(true);
            return timer;
        }();
        std::optional<T> answer;
        bool released = false;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    [[nodiscard]] QCoro::Task<T> wait() const
    {
        const std::shared_ptr<State> held = state;
        if (!held->released)
            co_await qCoro(held->gate.get(), &QTimer::timeout);
        co_return *held->answer;
    }
    // The waiting call resumes from the event loop.
    void release(T answer) const
    {
        // The resumed call may move this handle (a list of calls that grows).
        const std::shared_ptr<State> held = state;
        held->answer = std::move(answer);
        held->released = true;
        held->gate->start(0);
        // Lets the waiting call go on before the test does: the gate's signal
        // resumes it, so it has run once the gate is no longer active. A fixed
        // short wait was not enough on a loaded machine.
        QDeadlineTimer deadline(5000);
        while (held->gate->isActive() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    bool released() const { return state->released; }
};

inline lv::ContentCard card(qint64 id, bool isFree = false)
{
    lv::ContentCard c;
    c.id = id;
    c.title = QStringLiteral("T%1").arg(id);
    c.isFree = isFree;
    return c;
}

inline lv::ApiResult<lv::Paged<lv::ContentCard>> cardsPage(const QList<qint64> &ids, bool hasMore)
{
    QList<lv::ContentCard> cards;
    for (qint64 id : ids)
        cards.append(card(id));
    return lv::ApiSuccess<lv::Paged<lv::ContentCard>>{{cards, hasMore}, {}};
}

inline lv::ApiFailure serverFailure(const QString &message)
{
    return lv::ServerFailure{.status = 500, .code = QStringLiteral("boom"), .message = message};
}

template<typename T>
lv::ApiResult<T> success(T data)
{
    return lv::ApiSuccess<T>{std::move(data), {}};
}
