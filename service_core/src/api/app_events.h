#pragma once

#include "api/api_failure.h"

#include <QObject>

namespace lv {

// The three application-wide events the API client raises before it returns a failure.
struct AppEvent
{
    enum class Kind { sessionExpired, updateRequired, maintenance };
    Kind kind;
    ServerFailure failure;

    static AppEvent sessionExpired(ServerFailure f) { return {Kind::sessionExpired, std::move(f)}; }
    static AppEvent updateRequired(ServerFailure f) { return {Kind::updateRequired, std::move(f)}; }
    static AppEvent maintenance(ServerFailure f) { return {Kind::maintenance, std::move(f)}; }
};

// The process-wide event bus: delivered synchronously to the listeners connected
// at emission, nothing replayed.
class AppEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void emitEvent(const AppEvent &event) { Q_EMIT raised(event); }

Q_SIGNALS:
    void raised(const lv::AppEvent &event);
};

} // namespace lv
