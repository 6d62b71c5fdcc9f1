/*
 * Turns exceptions, exception pointers and Qt network or socket codes into a TelemetryError. Each
 * overload of of() fills in a type name and a text; the two for Qt codes also sort the code into a
 * Kind, while exceptions get Kind::other. That sorting decides isNetworkLevel(), so moving a code
 * between cases changes which errors count as network problems.
 */
#include "telemetry/telemetry_error.h"

#include <QMetaEnum>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#if defined(__GNUC__)
#include <cxxabi.h>
#endif

namespace lv {

namespace {

// With GCC or Clang, type.name() is a mangled symbol such as "St13runtime_error", which the ABI
// call turns into "std::runtime_error". Its buffer comes from malloc, hence std::free as the
// deleter.
QString typeNameOf(const std::type_info &type)
{
#if defined(__GNUC__)
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      std::free);
    if (status == 0 && demangled)
        return QString::fromUtf8(demangled.get());
#endif
    // Also reached when demangling fails, so the raw name is reported rather than none.
    return QString::fromUtf8(type.name());
}

template<typename E>
QString keyOf(E code)
{
    // valueToKey() gives null for a value the enum doesn't declare; the number then stands in, so
    // 9999 becomes "9999".
    const char *key = QMetaEnum::fromType<E>().valueToKey(int(code));
    return key ? QString::fromLatin1(key) : QString::number(int(code));
}

TelemetryError::Kind kindOf(QNetworkReply::NetworkError code)
{
    using E = QNetworkReply;
    using K = TelemetryError::Kind;
    switch (code) {
    case E::ConnectionRefusedError:
    case E::RemoteHostClosedError:
    case E::HostNotFoundError:
    case E::TemporaryNetworkFailureError:
    case E::NetworkSessionFailedError:
    case E::BackgroundRequestNotAllowedError:
    case E::UnknownNetworkError:
    case E::ProxyConnectionRefusedError:
    case E::ProxyConnectionClosedError:
    case E::ProxyNotFoundError:
    case E::UnknownProxyError:
        return K::socket;
    case E::TimeoutError:
    case E::ProxyTimeoutError:
    // Qt ends a transfer time-out as a cancel.
    case E::OperationCanceledError:
        return K::timeout;
    case E::SslHandshakeFailedError:
        return K::tlsHandshake;
    case E::ProtocolUnknownError:
    case E::ProtocolInvalidOperationError:
    case E::ProtocolFailure:
    case E::TooManyRedirectsError:
    case E::InsecureRedirectError:
        return K::httpProtocol;
    // Content and server codes end here: ContentNotFoundError, Qt's code for HTTP 404, stays
    // reportable.
    default:
        return K::other;
    }
}

TelemetryError::Kind kindOf(QAbstractSocket::SocketError code)
{
    using E = QAbstractSocket;
    using K = TelemetryError::Kind;
    switch (code) {
    case E::SocketTimeoutError:
    case E::ProxyConnectionTimeoutError:
        return K::timeout;
    case E::SslHandshakeFailedError:
    case E::SslInternalError:
    case E::SslInvalidUserDataError:
        return K::tlsHandshake;
    // Unlike the reply codes above, an unlisted socket code still counts as network-level.
    default:
        return K::socket;
    }
}

} // namespace

TelemetryError TelemetryError::of(const std::exception &error)
{
    // typeid on a reference to a polymorphic class names the object's dynamic type, so a derived
    // exception keeps its own name.
    return {typeNameOf(typeid(error)), QString::fromUtf8(error.what()), Kind::other};
}

TelemetryError TelemetryError::of(std::exception_ptr error)
{
    // An exception_ptr can only be inspected by rethrowing it. A null pointer skips the throw and
    // falls through to "unknown".
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return of(e);
    } catch (...) {
    }
    return {QStringLiteral("unknown"), QStringLiteral("unknown error"), Kind::other};
}

TelemetryError TelemetryError::of(QNetworkReply::NetworkError code, QString message)
{
    if (message.isEmpty())
        message = keyOf(code);
    return {QStringLiteral("QNetworkReply::NetworkError"), std::move(message), kindOf(code)};
}

TelemetryError TelemetryError::of(QAbstractSocket::SocketError code, QString message)
{
    if (message.isEmpty())
        message = keyOf(code);
    return {QStringLiteral("QAbstractSocket::SocketError"), std::move(message), kindOf(code)};
}

} // namespace lv
