#pragma once

#include "api/api_failure.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>

class QNetworkAccessManager;

namespace lv {

// Qt has one inactivity timer for the whole transfer; the service needs three
// phases told apart (a connect time-out cannot have reached the service).
struct HttpTimeouts
{
    int connectMs = 6000;
    int sendMs = 20000;
    int receiveMs = 25000;
};

// One HTTP exchange: either an answer (any status) or a transport problem.
struct HttpOutcome
{
    bool received = false;
    int status = 0;
    QByteArray body;
    ConnectionProblem problem = ConnectionProblem::unreachable;
    bool mayHaveReached = false;
};

[[nodiscard]] QCoro::Task<HttpOutcome> runHttpExchange(QNetworkAccessManager &nam, QNetworkRequest request, QByteArray method,
                                         QByteArray body, HttpTimeouts timeouts);

} // namespace lv
