#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

namespace lv {

// Runs a task nobody waits for. Whatever it throws goes to the uncaught-error
// handler, never further: an exception must not escape a coroutine that has no
// awaiter.
void fireAndForget(QCoro::Task<> task, QString what);

// Receives an error of a task nobody awaited: the error's type name, its text
// and what the task was doing. Returns true when it handled the error; an
// unhandled one (or one without a handler) is written to the debug log.
using UncaughtErrorHandler = std::function<bool(const QString &type, const QString &message, const QString &what)>;
// Replaces the handler and returns the one it replaced.
UncaughtErrorHandler setUncaughtErrorHandler(UncaughtErrorHandler handler);

} // namespace lv
