/*
 * Translates server actions to their wire texts and back through one shared table, which both
 * directions search from the top.
 */
#include "api/server_action.h"

#include <array>
#include <utility>

namespace lv {

namespace {

// The unknown action has no row, so both searches run past the end for it and reach their
// fallback. A new action needs a row here and a larger array size; without the row it would be
// parsed as unknown and written as "UNKNOWN".
constexpr std::array<std::pair<ServerAction, const char *>, 10> kWire{{
    {ServerAction::none, "NONE"},
    {ServerAction::fixInput, "FIX_INPUT"},
    {ServerAction::login, "LOGIN"},
    {ServerAction::reauthApp, "REAUTH_APP"},
    {ServerAction::forbidden, "FORBIDDEN"},
    {ServerAction::notFound, "NOT_FOUND"},
    {ServerAction::retry, "RETRY"},
    {ServerAction::retryLater, "RETRY_LATER"},
    {ServerAction::forceUpdate, "FORCE_UPDATE"},
    {ServerAction::buyPlan, "BUY_PLAN"},
}};

} // namespace

ServerAction parseServerAction(const QJsonValue &value)
{
    if (!value.isString())
        return ServerAction::unknown;
    const QString text = value.toString();
    for (const auto &[action, wire] : kWire)
        if (text == QLatin1String(wire))
            return action;
    return ServerAction::unknown;
}

QString serverActionWireText(ServerAction action)
{
    for (const auto &[member, wire] : kWire)
        if (member == action)
            return QString::fromLatin1(wire);
    return QStringLiteral("UNKNOWN");
}

} // namespace lv
