/*
 * Runs detached tasks inside a wrapper coroutine that catches what they throw and passes it to one
 * process-wide handler, with a warning as the fallback.
 */
#include "support/fire_and_forget.h"

#include <QDebug>

#include <exception>
#include <typeinfo>

#if defined(__GNUG__)
#include <cxxabi.h>
#include <cstdlib>
#endif

namespace lv {

namespace {

// Built on first use, so a handler can be set even while other units' statics are being
// initialised.
UncaughtErrorHandler &handler()
{
    static UncaughtErrorHandler h;
    return h;
}

QString typeNameOf(const std::exception &e)
{
    const char *raw = typeid(e).name();
#if defined(__GNUG__)
    int status = 0;
    // The demangled name is allocated with malloc, hence the free after copying it.
    char *readable = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    if (status == 0 && readable) {
        const QString name = QString::fromLatin1(readable);
        std::free(readable);
        return name;
    }
#endif
    return QString::fromLatin1(raw);
}

void uncaught(const QString &type, const QString &message, const QString &what)
{
    // The handler is tested first because calling an empty std::function throws.
    if (const UncaughtErrorHandler &h = handler(); h && h(type, message, what))
        return;
    qWarning().noquote() << what + QStringLiteral(" failed: ") + type + QStringLiteral(": ") + message;
}

// Both parameters are taken by value so the coroutine frame owns them after fireAndForget has
// returned.
[[nodiscard]] QCoro::Task<> guarded(QCoro::Task<> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        uncaught(typeNameOf(e), QString::fromUtf8(e.what()), what);
    } catch (...) {
        uncaught(QStringLiteral("unknown"), QStringLiteral("unknown error"), what);
    }
}

} // namespace

void fireAndForget(QCoro::Task<> task, QString what)
{
    // The returned task is dropped: QCoro keeps the frame alive until it finishes.
    static_cast<void>(guarded(std::move(task), std::move(what)));
}

UncaughtErrorHandler setUncaughtErrorHandler(UncaughtErrorHandler next)
{
    return std::exchange(handler(), std::move(next));
}

} // namespace lv
