#include "services/app_action_handler.h"

#include "api/app_events.h"
#include "services/navigator_key.h"
#include "services/session_manager.h"
#include "utils/toast_utils.h"

#include <QObject>

namespace lv {

namespace {

AppActionHandler::Screens &currentScreens()
{
    static AppActionHandler::Screens screens{QUrl(QStringLiteral("qrc:/Lumivor/features/splash/SplashScreen.qml")),
                                             QUrl(QStringLiteral("qrc:/Lumivor/features/auth/CinematicAuthScreen.qml"))};
    return screens;
}

QMetaObject::Connection &subscription()
{
    static QMetaObject::Connection connection;
    return connection;
}

} // namespace

const AppActionHandler::Screens &AppActionHandler::screens()
{
    return currentScreens();
}

void AppActionHandler::setScreens(Screens screens)
{
    currentScreens() = std::move(screens);
}

void AppActionHandler::listen(AppEvents &events)
{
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
        if (!NavigatorKey::showsSplash())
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
    if (!NavigatorKey::stack())
        return;
    NavigatorKey::replaceAll(screens().splash, 500);
}

void AppActionHandler::handleGlobalAction(const QString &message)
{
    // Before the root application exists there is nothing to reset or replace.
    if (!NavigatorKey::stack())
        return;
    SessionManager::clearUserState();
    if (!message.isEmpty())
        ToastUtils::instance().showError(message);
    NavigatorKey::replaceAll(screens().signIn, 600);
}

} // namespace lv
