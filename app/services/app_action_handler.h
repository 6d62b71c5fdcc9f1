#pragma once

#include <QString>
#include <QUrl>

namespace lv {

class AppEvents;
struct AppEvent;

// The one listener of the core's app events. Every reaction goes through the
// root navigator (NavigatorKey) and replaces the whole root stack.
class AppActionHandler
{
public:
    // Where the reactions lead.
    struct Screens
    {
        QUrl splash;
        QUrl signIn;
    };
    static const Screens &screens();
    // Tests point the reactions at screens of their own.
    static void setScreens(Screens screens);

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
