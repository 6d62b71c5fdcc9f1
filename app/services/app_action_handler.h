#pragma once

#include <QString>

namespace lv {

class AppEvents;
class RootNavigator;
struct AppEvent;

// The one listener of the core's app events. Every reaction goes through the
// root navigator and replaces the whole root stack.
class AppActionHandler
{
public:
    // The root navigator, reached without a view context.
    static RootNavigator &navigatorKey();

    // Subscribes once for the life of the process; a second call does nothing.
    static void listen(AppEvents &events);
    static bool isListening();

    // Maintenance and required updates restart the start-up checks unless the
    // splash screen (which reports its own request's failure) is showing.
    static void react(const AppEvent &event);
    // The reaction to an expired sign-in; `message` is the service's text.
    static void handleGlobalAction(const QString &message);
    // A new splash screen as the only screen, faded in over 500 ms.
    static void restart();
};

} // namespace lv
