#pragma once

#include "api/server_action.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

namespace lv {

enum class ConnectionProblem { unreachable, timeout, insecure };

// The service answered with an error envelope.
struct ServerFailure
{
    int status = 0;
    QString code = QStringLiteral("unknown");
    QString message;
    ServerAction action = ServerAction::unknown;
    QJsonObject details;
    std::optional<qint64> serverTime;
    QString requestId;

    QString toString() const;
};

// No usable HTTP answer arrived.
struct ConnectionFailure
{
    ConnectionProblem problem = ConnectionProblem::unreachable;
    QString requestId;

    QString toString() const;
};

// An answer arrived but could not be used.
struct InvalidResponseFailure
{
    int status = 0;
    QString reason;
    QString requestId;

    QString toString() const;
};

// One of the three failure kinds; callers tell them apart with server(),
// connection() and invalidResponse().
class ApiFailure
{
public:
    ApiFailure(ServerFailure f) : m_kind(std::move(f)) { }
    ApiFailure(ConnectionFailure f) : m_kind(std::move(f)) { }
    ApiFailure(InvalidResponseFailure f) : m_kind(std::move(f)) { }

    const ServerFailure *server() const { return std::get_if<ServerFailure>(&m_kind); }
    const ConnectionFailure *connection() const { return std::get_if<ConnectionFailure>(&m_kind); }
    const InvalidResponseFailure *invalidResponse() const
    {
        return std::get_if<InvalidResponseFailure>(&m_kind);
    }

    QString requestId() const;
    QString toString() const;

private:
    std::variant<ServerFailure, ConnectionFailure, InvalidResponseFailure> m_kind;
};

QString connectionProblemName(ConnectionProblem problem);

} // namespace lv
