#include "support/fire_and_forget.h"

#include <QDebug>
#include <exception>

namespace lv {

namespace {

QCoro::Task<> guarded(QCoro::Task<> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qWarning().noquote() << what + QStringLiteral(" failed: ") + QString::fromUtf8(e.what());
    } catch (...) {
        qWarning().noquote() << what + QStringLiteral(" failed: unknown error");
    }
}

} // namespace

void fireAndForget(QCoro::Task<> task, QString what)
{
    // The returned task is dropped: QCoro keeps the frame alive until it finishes.
    guarded(std::move(task), std::move(what));
}

} // namespace lv
