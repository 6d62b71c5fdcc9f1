#pragma once

#include "telemetry/telemetry_error.h"

#include <QString>
#include <QLoggingCategory>
#include <QMessageLogContext>
#include <QtGlobal>

#include <optional>

class QQuickWindow;

// Milestones of the start-up (first frame, hand-over), off unless enabled with
// QT_LOGGING_RULES="lv.startup.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lvStartup)

namespace lv {

class Telemetry;

// Connects the toolkit's global hooks to the core telemetry: the cold-start
// time, errors of the views, uncaught errors, frame timings, and the
// application's hide and show. What is recorded is the telemetry's business.
class AppTelemetry
{
public:
    // Starts the launch stopwatch: the first statement of main().
    static void markLaunch();
    // Installs the hooks, once; a later call only replaces the telemetry.
    // Hooks the QML-made windows that exist (the application window).
    static void install(Telemetry &telemetry);
    // Reports the start-up time once, at the end of the next frame.
    static void startupFinished();
    // One step of the way to the first frame, in the start-up log with the time
    // since markLaunch.
    static void milestone(const char *name);

    // An error no caller handled (asynchronous work nobody awaited): reported,
    // never fatal, and not written to the debug log. Returns true: handled.
    static bool reportUncaught(const TelemetryError &error, std::optional<QString> stack = std::nullopt);
    // Frame timings and hide/show of another window (one hook per window).
    static void watchWindow(QQuickWindow *window);

    // How a log message is taken: an error of the views is a warning or worse
    // that the QML engine logged for a QML or JS file (the views' own console
    // output is not); a silent one is a failed image load, which is reported
    // but not fatal.
    static bool isViewError(QtMsgType type, const QMessageLogContext &context);
    static bool isSilent(const QString &message);
    // "ReferenceError" for "qrc:/x.qml:3: ReferenceError: …", else "QmlError".
    static QString errorTypeOf(const QString &message);

    // Back to before markLaunch and install, hooks left in place (tests).
    static void resetForTests();
};

} // namespace lv
