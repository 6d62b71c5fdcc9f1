/*
 * Feeds the telemetry with view errors, uncaught task errors, frame times, the start-up time and
 * moves to and from the background. markLaunch() starts the clocks, install() sets the receiver
 * and hooks the message handler and the existing windows, and startupFinished() reports the time
 * since markLaunch() once. The hooks share one State, and what arrives on another thread is queued
 * to the UI thread before it touches the telemetry or the frame list.
 */
#include "telemetry/app_telemetry.h"

#include "support/fire_and_forget.h"
#include "telemetry/telemetry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <memory>

Q_LOGGING_CATEGORY(lvStartup, "lv.startup", QtWarningMsg)

namespace lv {

namespace {

using std::chrono::microseconds;

constexpr int kFrameBatchMs = 1000;

struct State
{
    // Emptied by startupFinished(), so one markLaunch() gives at most one start-up report.
    std::optional<QElapsedTimer> stopwatch;
    QElapsedTimer launched; // never reset: the milestones' clock
    // Not owned. Null before install() and after resetForTests(), so each use checks it first.
    Telemetry *telemetry = nullptr;
    QtMessageHandler previous = nullptr;
    bool installed = false;
    // A destroyed window leaves a null entry behind, which the loops skip.
    QList<QPointer<QQuickWindow>> windows;
    bool hidden = false;
    QList<microseconds> frames;
    bool framesScheduled = false;
};

State &state()
{
    static State s;
    return s;
}

bool onGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs on the UI thread: the telemetry is not thread-safe, and the render
// thread logs and swaps frames too.
template<typename F>
void onUiThread(F f)
{
    // Runs at once on the UI thread, later from any other; without an application object the work
    // is dropped.
    if (onGuiThread())
        f();
    else if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
}

// Stops recursion: a view error logged on this thread while one is being reported goes only to the
// previous handler. Being per thread, it does not hold back errors from other threads.
thread_local bool reporting = false;

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!reporting && AppTelemetry::isViewError(type, context)) {
        reporting = true;
        const TelemetryError error{AppTelemetry::errorTypeOf(message), message};
        // Failed image loads are reported as not fatal, other view errors as fatal.
        const bool fatal = !AppTelemetry::isSilent(message);
        // Copied into a string now, such as "qrc:/Main.qml:12", because the queued call may run
        // after the context is gone.
        const std::optional<QString> stack =
            QString::fromUtf8(context.file) + QLatin1Char(':') + QString::number(context.line);
        onUiThread([error, stack, fatal] {
            if (Telemetry *telemetry = state().telemetry)
                telemetry->error(error, stack, fatal);
        });
        reporting = false;
    }
    // Still written to the debug log, by the handler main() installed.
    if (state().previous)
        state().previous(type, context, message);
}

bool computeHidden()
{
    const Qt::ApplicationState app = QGuiApplication::applicationState();
    if (app == Qt::ApplicationHidden || app == Qt::ApplicationSuspended)
        return true;
    bool any = false;
    for (const QPointer<QQuickWindow> &window : std::as_const(state().windows)) {
        if (!window)
            continue;
        any = true;
        const QWindow::Visibility visibility = window->visibility();
        // One shown window is enough to count as visible. The visibility is checked too, since a
        // minimised window can still answer true to isVisible().
        if (window->isVisible() && visibility != QWindow::Minimized && visibility != QWindow::Hidden)
            return false;
    }
    // With no live window to judge by, the application counts as visible, not as hidden.
    return any;
}

void updateHidden()
{
    State &s = state();
    const bool hidden = computeHidden();
    if (hidden == s.hidden)
        return;
    // Recorded even without a telemetry, so a receiver set later hears only of changes that
    // follow.
    s.hidden = hidden;
    if (!s.telemetry)
        return;
    if (hidden)
        s.telemetry->onBackground();
    else
        s.telemetry->onForeground();
}

void addFrame(microseconds duration)
{
    State &s = state();
    s.frames.append(duration);
    // The first frame of a batch starts the timer and later ones just join the list, so no timer
    // runs while nothing is drawn.
    if (s.framesScheduled)
        return;
    s.framesScheduled = true;
    // Passed on in batches, as the toolkit's frame-timings callbacks are.
    QTimer::singleShot(kFrameBatchMs, QCoreApplication::instance(), [] {
        State &st = state();
        st.framesScheduled = false;
        // The list is emptied even without a telemetry, so frames do not pile up.
        const QList<microseconds> batch = std::exchange(st.frames, {});
        if (st.telemetry && !batch.isEmpty())
            st.telemetry->frames(batch);
    });
}

QQuickWindow *shownWindow()
{
    for (const QPointer<QQuickWindow> &window : std::as_const(state().windows))
        if (window && window->isVisible())
            return window;
    return nullptr;
}

} // namespace

void AppTelemetry::markLaunch()
{
    QElapsedTimer watch;
    watch.start();
    // Both clocks are copies of one started timer and so share the same zero.
    state().stopwatch = watch;
    state().launched = watch;
}

void AppTelemetry::milestone(const char *name)
{
    if (!lvStartup().isDebugEnabled())
        return;
    const QElapsedTimer &watch = state().launched;
    qCDebug(lvStartup, "milestone %s at %lld ms", name, watch.isValid() ? watch.elapsed() : -1LL);
}

void AppTelemetry::install(Telemetry &telemetry)
{
    State &s = state();
    s.telemetry = &telemetry;
    // A second call only swaps the receiver. Installing the handler again would store onMessage as
    // its own previous handler, and each message would then call itself without end.
    if (s.installed)
        return;
    s.installed = true;
    s.previous = qInstallMessageHandler(onMessage);
    // Errors of tasks nobody awaited: reported, handled, no longer logged.
    setUncaughtErrorHandler([](const QString &type, const QString &message, const QString &what) {
        return reportUncaught({type, message}, QStringLiteral("at ") + what);
    });
    // Windows that are not Qt Quick windows turn into null in the cast, and watchWindow() ignores
    // null.
    for (QWindow *window : QGuiApplication::topLevelWindows())
        watchWindow(qobject_cast<QQuickWindow *>(window));
    if (qGuiApp)
        QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, qGuiApp, [] { updateHidden(); });
    // Taken as the starting point without telling the telemetry; only later changes are passed on.
    s.hidden = computeHidden();
}

void AppTelemetry::watchWindow(QQuickWindow *window)
{
    State &s = state();
    if (!window)
        return;
    // A window connected twice would have its frames counted twice.
    for (const QPointer<QQuickWindow> &known : std::as_const(s.windows))
        if (known == window)
            return;
    s.windows.append(window);

    // Synchronisation and rendering of one frame, timed on the render thread.
    auto timer = std::make_shared<QElapsedTimer>();
    // The direct connection keeps the timer on the thread that emits the signal; a queued one
    // would measure event loop delays instead.
    QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [timer] { timer->start(); },
                     Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [timer] {
            // A swap with no synchronisation since the last one has no start time and is left out.
            if (!timer->isValid())
                return;
            // Nanoseconds to microseconds: 8,300,000 becomes 8300.
            const microseconds duration(timer->nsecsElapsed() / 1000);
            timer->invalidate();
            onUiThread([duration] { addFrame(duration); });
        },
        Qt::DirectConnection);
    QObject::connect(window, &QWindow::visibilityChanged, qGuiApp, [] { updateHidden(); });
}

void AppTelemetry::startupFinished()
{
    State &s = state();
    if (!s.stopwatch || !s.telemetry)
        return;
    // Copied before the reset below, because the report may run only after the next frame.
    const QElapsedTimer watch = *s.stopwatch;
    s.stopwatch.reset(); // a restarted splash screen reports nothing more

    const auto report = [watch] {
        qCDebug(lvStartup, "start-up finished after %lld ms", watch.elapsed());
        if (Telemetry *telemetry = state().telemetry)
            telemetry->startup(microseconds(watch.nsecsElapsed() / 1000));
    };
    // With no visible window there may be no frame to wait for, so the time is reported right
    // away.
    QQuickWindow *window = shownWindow();
    if (!window) {
        report();
        return;
    }
    // The end of the next frame: the first frame of the screen after the splash.
    auto done = std::make_shared<bool>(false);
    // The connection exists only once connect() returns, yet the lambda must be able to cut it;
    // the shared holder is filled in afterwards.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        window, &QQuickWindow::frameSwapped, qGuiApp,
        [report, done, connection] {
            // Several swaps can be queued before the first one is handled; the flag keeps the
            // report to one.
            if (*done)
                return;
            *done = true;
            QObject::disconnect(*connection);
            report();
        },
        Qt::QueuedConnection);
    // A still scene might draw nothing more, and the report would never come; this asks for a
    // frame.
    window->update();
}

bool AppTelemetry::reportUncaught(const TelemetryError &error, std::optional<QString> stack)
{
    onUiThread([error, stack] {
        if (Telemetry *telemetry = state().telemetry)
            telemetry->error(error, stack, false);
    });
    // Counts as handled whether or not a telemetry is set to receive it.
    return true;
}

bool AppTelemetry::isViewError(QtMsgType type, const QMessageLogContext &context)
{
    if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg)
        return false;
    // console.warn and console.error of the views come under "qml" and "js".
    if (context.category
        && (qstrcmp(context.category, "qml") == 0 || qstrcmp(context.category, "js") == 0))
        return false;
    // The engine names the QML or JS file by its URL; C++ code logs plain paths.
    if (!context.file)
        return false;
    const QLatin1String name(context.file);
    return name.startsWith(QLatin1String("qrc:/")) || name.startsWith(QLatin1String("file:/"))
        || name.startsWith(QLatin1String("http://")) || name.startsWith(QLatin1String("https://"));
}

bool AppTelemetry::isSilent(const QString &message)
{
    // Not anchored to the start, so text ahead of the type name, such as a file and line, does not
    // matter.
    static const QRegularExpression imageLoad(QStringLiteral("QML (Image|AnimatedImage|BorderImage|IconImage): "));
    return imageLoad.match(message).hasMatch();
}

QString AppTelemetry::errorTypeOf(const QString &message)
{
    // The column is optional: "Main.qml:12:5: TypeError: x is null" and the same with ":12: " both
    // give "TypeError". A message without such a part gives "QmlError".
    static const QRegularExpression jsError(QStringLiteral(":\\d+(?::\\d+)?: (\\w*Error): "));
    const QRegularExpressionMatch match = jsError.match(message);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("QmlError");
}

void AppTelemetry::resetForTests()
{
    State &s = state();
    // The message handler, the watched windows and the installed flag stay, so the next install()
    // only sets the receiver.
    s.stopwatch.reset();
    s.telemetry = nullptr;
}

} // namespace lv
