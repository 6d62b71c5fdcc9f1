#pragma once

#include <QAbstractSocket>
#include <QNetworkReply>
#include <QString>

#include <exception>

namespace lv {

// An error as telemetry sees it: the name of its type, its text, and whether it
// is a network-level problem (those are never recorded: they say nothing about
// the app and would flood the queue on a bad connection).
struct TelemetryError
{
    enum class Kind { other, socket, timeout, httpProtocol, tlsHandshake };

    QString type;
    QString message;
    Kind kind = Kind::other;

    bool isNetworkLevel() const { return kind != Kind::other; }

    // Type name from RTTI ("std::runtime_error", "lv::ParseError"), text from what().
    static TelemetryError of(const std::exception &error);
    // For catch (...) blocks; anything that is not a std::exception is "unknown".
    static TelemetryError of(std::exception_ptr error);
    // Qt's network errors: connection, proxy, time-out, TLS and protocol problems
    // count as network-level; HTTP status errors of a reply do not.
    static TelemetryError of(QNetworkReply::NetworkError code, QString message);
    static TelemetryError of(QAbstractSocket::SocketError code, QString message);
};

} // namespace lv
