/*
 * Turns the core's app events into changes of the root screen. listen makes the one subscription,
 * react picks the reaction by the event's kind, and restart or handleGlobalAction then replaces
 * the root stack through RootNavigator. The connection, kept in a function-local static, is the
 * only state held here.
 */
#include "services/app_action_handler.h"

#include "api/app_events.h"
#include "services/root_navigator.h"
#include "services/session_manager.h"
#include "utils/toast_utils.h"

#include <QObject>

namespace lv {

namespace {

QMetaObject::Connection &subscription()
{
    static QMetaObject::Connection connection;
    return connection;
}

} // namespace

RootNavigator &AppActionHandler::navigatorKey()
{
    return RootNavigator::instance();
}

void AppActionHandler::listen(AppEvents &events)
{
    // A second connection would run react twice for one event, with two toasts and two screen
    // changes.
    if (subscription())
        return;
    subscription() = QObject::connect(&events, &AppEvents::raised, &events, &AppActionHandler::react);
}

bool AppActionHandler::isListening()
{
    return bool(subscription());
}

void AppActionHandler::react(const AppEvent &event)
{
    switch (event.kind) {
    case AppEvent::Kind::maintenance:
    case AppEvent::Kind::updateRequired:
        if (!navigatorKey().showsSplash())
            restart();
        return;
    case AppEvent::Kind::sessionExpired:
        // The client ended the core session before raising the event.
        handleGlobalAction(event.failure.message);
        return;
    }
}

void AppActionHandler::restart()
{
    navigatorKey().replaceAll(RootNavigator::Screen::SplashScreen, 500);
}

void AppActionHandler::handleGlobalAction(const QString &message)
{
    // Before the root application exists there is nothing to reset or replace.
    if (!navigatorKey().isAttached())
        return;
    // The user state is cleared before the next screen is built. An empty message skips only the
    // toast.
    SessionManager::clearUserState();
    if (!message.isEmpty())
        ToastUtils::instance().showError(message);
    navigatorKey().replaceAll(RootNavigator::Screen::CinematicAuthScreen, 600);
}

} // namespace lv
