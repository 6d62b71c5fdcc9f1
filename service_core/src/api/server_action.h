#pragma once

#include <QJsonValue>
#include <QString>

namespace lv {

// What a service error asks the client to do.
enum class ServerAction {
    none,
    fixInput,
    login,
    reauthApp,
    forbidden,
    notFound,
    retry,
    retryLater,
    forceUpdate,
    buyPlan,
    unknown,
};

namespace ServerActions {
// Exact, case-sensitive match of the wire text; anything else is unknown.
ServerAction parse(const QJsonValue &value);
// The wire text; "UNKNOWN" for unknown, which no wire text ever matches.
QString wireText(ServerAction action);
} // namespace ServerActions

} // namespace lv
