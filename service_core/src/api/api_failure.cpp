/*
 * Turns failures into one-line text and reads the request id whichever of the three kinds is held.
 * A kind added to the variant needs both requestId and toString(), or the visits here do not
 * compile.
 */
#include "api/api_failure.h"

namespace lv {

QString connectionProblemName(ConnectionProblem problem)
{
    switch (problem) {
    case ConnectionProblem::unreachable: return QStringLiteral("unreachable");
    case ConnectionProblem::timeout: return QStringLiteral("timeout");
    case ConnectionProblem::insecure: return QStringLiteral("insecure");
    }
    // Reached only by a value outside the enumerators.
    return QStringLiteral("unreachable");
}

QString ServerFailure::toString() const
{
    // One arg() call fills all places in a single pass, so a "%1" inside code is not replaced in
    // turn.
    return QStringLiteral("ServerFailure(%1 %2 %3 request=%4)")
        .arg(QString::number(status), code, serverActionWireText(action), requestId);
}

QString ConnectionFailure::toString() const
{
    return QStringLiteral("ConnectionFailure(%1 request=%2)").arg(connectionProblemName(problem), requestId);
}

QString InvalidResponseFailure::toString() const
{
    return QStringLiteral("InvalidResponseFailure(%1 %2 request=%3)")
        .arg(QString::number(status), reason, requestId);
}

QString ApiFailure::requestId() const
{
    return std::visit([](const auto &f) { return f.requestId; }, m_kind);
}

QString ApiFailure::toString() const
{
    return std::visit([](const auto &f) { return f.toString(); }, m_kind);
}

} // namespace lv
