#pragma once

#include <QCoroTask>
#include <QString>

namespace lv {

// Runs a task nobody waits for. Whatever it throws is logged, never propagated:
// an exception must not escape a coroutine that has no awaiter.
void fireAndForget(QCoro::Task<> task, QString what);

} // namespace lv
