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

// Exact, case-sensitive match of the wire text; anything else is unknown.
ServerAction parseServerAction(const QJsonValue &value);
// The wire text; "UNKNOWN" for unknown, which no wire text ever matches.
QString serverActionWireText(ServerAction action);

} // namespace lv
