#pragma once

// Journeys: the real `lumivor` binary under a private Xvfb against the test
// service (in this process), driven only by keys sent through XTEST
// (xdotool), with a window grab at each step and a check, after every step,
// that some control holds the focus.
//
// Where the app is comes from its "lv.journey" log (app/main/journey_log.h),
// which the harness turns on:
//   lv.journey: screen <RootNavigator screen>            e.g. "screen MainShell"
//   lv.journey: page <route> mode=<sidebar> tab=<n> title="<page title>"
//   lv.journey: focus type=<QML type> name=<objectName> control=<0|1> text="<text>" path=<named ancestors>
//   lv.journey: focus none                                (nothing in the window has the focus)
//   lv.journey: toast <message>   /   toast error <message>
//
// A journey file (app/tests/tst_journey_<name>.cpp; app/CMakeLists.txt gives
// every such file the app binary, the build settings, the media folder and
// a lane of the app-running tests, lv_runs_the_app):
//
//   class WatchingJourney : public QObject {
//       Q_OBJECT
//   private Q_SLOTS:
//       void signedOut() {
//           Journey j("signed-out");                 // grabs: gui-grabs/journeys/signed-out/NN-step.png
//           QVERIFY2(j.start(), qPrintable(j.error()));
//           QVERIFY2(j.waitForScreen("CinematicAuthScreen"), qPrintable(j.error()));
//           QVERIFY2(j.step("intro"), qPrintable(j.error()));   // grab + focus check
//           QVERIFY(j.key("a"));                     // keys as xdotool names them: "Down Down Return"
//           QVERIFY2(j.waitForFocus("name=identifierField"), qPrintable(j.error()));
//           ...
//       }
//   };
//   LV_JOURNEY_MAIN(WatchingJourney)
//
// Every wait polls the app's log and the event loop (the service answers from
// this process meanwhile) until its condition holds or the time is up; false
// then, and error() says what was awaited and what the app last reported.
// Waits on log lines look only at lines after the latest key sent (mark()).
#include "catalogue_images.h"
#include "media_samples.h"
#include "playback_endpoints.h"
#include "settings_files.h"
#include "test_service.h"

#include "support/keyring_daemon.h"
#include "support/service_rig.h"
#include "ui/app_process.h"
#include "ui/app_service.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace lv::test {

struct JourneyOptions
{
    // Sample clips made with ffmpeg (once, into the build's media folder) and
    // the playable streams served on the API base.
    bool media = false;
    // Changes to the service (fault switches, accounts) before the app starts.
    std::function<void(testservice::TestService &, int base)> prepare;
    // Extra variables of the app's environment.
    QProcessEnvironment environment;
};

class Journey
{
public:
    explicit Journey(const QString &name)
        : m_grabs(QDir::currentPath() + QStringLiteral("/gui-grabs/journeys/") + name)
    {
        m_grabs.removeRecursively();
        m_grabs.mkpath(QStringLiteral("."));
    }

    ~Journey() { stop(); }
    Journey(const Journey &) = delete;
    Journey &operator=(const Journey &) = delete;

    // The service, a keyring and the app, until the app's window is mapped
    // and holds the X input focus.
    bool start(const JourneyOptions &options = {})
    {
        QString why;
        const auto key = testservice::readSigningKey(QStringLiteral(LV_ENV_FILE), &why);
        const auto seed = testservice::readSeedFile(testservice::defaultSeedFile(), &why);
        if (!key || !seed)
            return fail(why);
        m_images = std::make_unique<testservice::CatalogueImages>(sharedPki());
        if (!m_images->isListening())
            return fail(QStringLiteral("the catalogue's images are not served"));
        m_service = std::make_unique<testservice::TestService>(sharedPki(),
                                                               testservice::TestServiceOptions{*key, *seed});
        if ((m_base = openAppBase(*m_service)) < 0)
            return fail(QStringLiteral("the test service could not listen"));
        if (options.media) {
            testservice::MediaSamples samples(QStringLiteral(LV_MEDIA_CACHE_DIR));
            if (!samples.prepare())
                return fail(samples.error());
            testservice::addPlaybackEndpoints(*m_service, m_base,
                                              {samples.clip360(), samples.clip720(), samples.subtitleUtf8(),
                                               samples.subtitleUtf16(), samples.subtitleWindows1256()});
        }
        if (options.prepare)
            options.prepare(*m_service, m_base);

        // An unlocked keyring for the tokens: the session bus would otherwise
        // start one that asks for a password on a display it cannot open.
        m_keyring = std::make_unique<KeyringDaemon>();
        if (const QString reason = m_keyring->start(); !reason.isEmpty())
            return fail(reason);

        QProcessEnvironment env = appEnvironment(m_home.path(), sharedPki().caPemPath(), portOf(*m_service, m_base));
        env.insert(QStringLiteral("QT_LOGGING_RULES"),
                   QStringLiteral("lv.startup.debug=true\nlv.journey.debug=true"));
        env.insert(options.environment);
        m_app.setProcessEnvironment(env);
        m_app.setProcessChannelMode(QProcess::MergedChannels);
        m_clock.start();
        m_app.start(QStringLiteral(LV_APP_BINARY), {});
        if (!m_app.waitForStarted(10000))
            return fail(QStringLiteral("the app did not start: ") + m_app.errorString());
        return findWindow(30000);
    }

    // The app ends, asked politely first.
    void stop()
    {
        if (m_app.state() == QProcess::NotRunning)
            return;
        m_app.terminate();
        if (!m_app.waitForFinished(5000)) {
            m_app.kill();
            m_app.waitForFinished(3000);
        }
        read();
    }

    testservice::TestService &service() { return *m_service; }
    int base() const { return m_base; }
    QString error() const { return m_error; }
    // The app's process, for what a benchmark reads of it from /proc.
    qint64 processId() const { return m_app.processId(); }

    // --- Input (XTEST through xdotool) ---------------------------------------

    // Key names as xdotool has them, separated by spaces: "Down Down Return",
    // "shift+Tab", "Escape". Sets the mark first.
    bool key(const QString &keys, int delayMs = 80)
    {
        mark();
        return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(delayMs)}
                       + keys.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    }

    // Text typed into the focused field. Sets the mark first. Persian text is
    // typed as on a Persian keyboard: the X server has a second layout,
    // Persian ("us,ir"), locked for the while, and each letter is the key of
    // that layout. (xdotool's own way with a letter its keymap lacks binds a
    // spare key code to it around each press and unbinds it ~20 ms later; a
    // client that reads the changed keymap only after that, busy drawing a
    // frame, gets a key without a letter: the letter is lost.)
    bool type(const QString &text)
    {
        mark();
        const bool persian = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
            return c.script() == QChar::Script_Arabic;
        });
        if (!persian)
            return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
        if (!m_persianLayout) {
            if (!runTool(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us,ir")}))
                return false;
            m_persianLayout = true;
        }
        // The group is part of each key event's state: the keys keep their
        // letters however late the app reads them. It goes back to the first
        // group even when typing failed, for the keys that follow.
        if (!xdotool({QStringLiteral("key"), QStringLiteral("ISO_Next_Group")}))
            return false;
        const bool typed = xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
        return xdotool({QStringLiteral("key"), QStringLiteral("ISO_Next_Group")}) && typed;
    }

    // The mouse's back button (X's button 8) where the pointer rests. Sets the mark first.
    bool mouseBack()
    {
        mark();
        return xdotool({QStringLiteral("click"), QStringLiteral("8")});
    }

    // Only log lines after this moment count for the waits below.
    void mark()
    {
        read();
        m_mark = m_lines.size();
    }

    // --- Waits ------------------------------------------------------------------

    // Any condition, the event loop served meanwhile.
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs, const QString &what)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            read();
            if (condition())
                return true;
            if (m_app.state() == QProcess::NotRunning)
                return fail(QStringLiteral("the app ended while waiting for ") + what);
            if (deadline.hasExpired())
                return fail(QStringLiteral("timed out waiting for ") + what);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            m_app.waitForReadyRead(20);
        }
    }

    // A line of the whole log (not only the journey's) after the mark containing `text`.
    bool waitForLine(const QString &text, int timeoutMs = 15000)
    {
        return waitUntil([&] { return lineAfterMark(text).has_value(); }, timeoutMs,
                         QStringLiteral("a log line with \"%1\"").arg(text));
    }

    // The root screen on top is `screen` (RootNavigator's name).
    bool waitForScreen(const QString &screen, int timeoutMs = 15000)
    {
        return waitUntil([&] { return this->screen() == screen; }, timeoutMs,
                         QStringLiteral("the screen %1").arg(screen));
    }

    // The latest page line contains `part` ("page contentDetail", "tab=2").
    bool waitForPage(const QString &part, int timeoutMs = 15000)
    {
        return waitUntil([&] { return page().contains(part); }, timeoutMs,
                         QStringLiteral("a page with \"%1\"").arg(part));
    }

    // The latest focus line contains `part` ("name=playButton", "path=MainShell/").
    bool waitForFocus(const QString &part, int timeoutMs = 10000)
    {
        return waitUntil([&] { return focus().contains(part); }, timeoutMs,
                         QStringLiteral("the focus on \"%1\"").arg(part));
    }

    // The latest focus line matches `pattern`.
    bool waitForFocus(const QRegularExpression &pattern, int timeoutMs = 10000)
    {
        return waitUntil([&] { return pattern.match(focus()).hasMatch(); }, timeoutMs,
                         QStringLiteral("the focus matching /%1/").arg(pattern.pattern()));
    }

    // Presses `key` until the focus line contains `part`, at most `presses`
    // times, each press awaiting the focus's move (or a short while).
    bool moveFocusUntil(const QString &key, const QString &part, int presses = 12)
    {
        for (int i = 0; i < presses && !focus().contains(part); ++i) {
            if (!this->key(key))
                return false;
            QDeadlineTimer moved(1500);
            while (!lineAfterMark(QStringLiteral("lv.journey: focus ")) && !moved.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                m_app.waitForReadyRead(20);
                read();
            }
        }
        return focus().contains(part) || fail(QStringLiteral("%1 never brought the focus to \"%2\"").arg(key, part));
    }

    // A toast after the mark whose line contains `text`.
    bool waitForToast(const QString &text, int timeoutMs = 10000)
    {
        return waitUntil(
            [&] {
                for (qsizetype i = m_mark; i < m_lines.size(); ++i)
                    if (journeyLine(i).startsWith(QLatin1String("toast")) && journeyLine(i).contains(text))
                        return true;
                return false;
            },
            timeoutMs, QStringLiteral("a toast with \"%1\"").arg(text));
    }

    // A request the service received (path ends with `pathEnd`, e.g. "/auth/login"),
    // at least `count` of them in all.
    bool waitForRequest(const QString &method, const QString &pathEnd, int count = 1, int timeoutMs = 15000)
    {
        return waitUntil([&] { return requests(method, pathEnd) >= count; }, timeoutMs,
                         QStringLiteral("%1 %2 (%3 times)").arg(method, pathEnd).arg(count));
    }

    int requests(const QString &method, const QString &pathEnd) const
    {
        int count = 0;
        for (const auto &request : m_service->requests())
            count += request.method == method && request.path.endsWith(pathEnd);
        return count;
    }

    // --- What the app reports (latest lines of the whole run) --------------------

    QString focus() const { return latest(QStringLiteral("focus ")); }
    QString screen() const { return latest(QStringLiteral("screen ")).mid(7); }
    QString page() const { return latest(QStringLiteral("page ")); }
    // Whether some control holds the active focus: one that Tab reaches, or a
    // root screen or shell page that takes the keys itself (the intro, the
    // player page's own focus, a page before its first arrow).
    bool focusHeld() const
    {
        const QString line = focus();
        static const QRegularExpression page(QStringLiteral(
            "name=shellPage\\d+ |path=AppWindow/rootNavigator$|name=focusNode .*path=AppWindow/rootNavigator/videoPlayerScreen$"));
        return line.contains(QLatin1String(" control=1 ")) || page.match(line).hasMatch();
    }

    // The journey's lines (without "lv.journey: "), the whole log, and its last lines.
    QStringList journeyLog() const
    {
        QStringList out;
        for (qsizetype i = 0; i < m_lines.size(); ++i)
            if (const QString line = journeyLine(i); !line.isNull())
                out << line;
        return out;
    }
    QStringList log()
    {
        read();
        return m_lines;
    }
    QString tail(int count = 25) const { return m_lines.mid(qMax<qsizetype>(0, m_lines.size() - count)).join('\n'); }
    // Errors the app's views or unawaited tasks logged.
    QStringList uncaught()
    {
        read();
        QStringList out;
        for (const QString &line : std::as_const(m_lines))
            if (line.contains(QLatin1String("Uncaught")))
                out << line;
        return out;
    }

    // --- Common steps -------------------------------------------------------------

    // Signed out on the intro: a key opens the password form, the identifier
    // and password are typed, Enter signs in; true once the shell is the screen
    // (a user at the device limit gets the dialog instead: wait for it yourself).
    bool signInWithPassword(const QString &user, const QString &password)
    {
        return waitForScreen(QStringLiteral("CinematicAuthScreen"), 30000)
            && waitUntil([&] { return blackShare(grab()) < 0.5; }, 15000, QStringLiteral("the intro loop"))
            && key(QStringLiteral("a")) && (QTest::qWait(800), key(QStringLiteral("Tab"))) // the panel slides in
            // On a loaded machine the Tab can come while the field is still
            // sliding in out of sight, and the focus lands further on.
            && waitForFocus(QStringLiteral("/loginForm"))
            && moveFocusUntil(QStringLiteral("shift+Tab"), QStringLiteral("name=loginIdentifierInput"), 6)
            && waitForFocus(QStringLiteral("name=loginIdentifierInput")) && type(user) && key(QStringLiteral("Tab"))
            && waitForFocus(QStringLiteral("name=loginPasswordInput")) && type(password)
            && key(QStringLiteral("Return")) && waitForScreen(QStringLiteral("MainShell"));
    }

    // Whether a picture fills the window and moves between two grabs a moment
    // apart (a loading spinner moves too, on black).
    bool pictureMoves()
    {
        const QImage a = grab();
        if (blackShare(a) > 0.5)
            return false;
        QTest::qWait(500);
        const QImage b = grab();
        const QRect area(a.width() / 6, a.height() / 6, a.width() * 2 / 3, a.height() * 2 / 3);
        qint64 changed = 0;
        for (int y = area.top(); y <= area.bottom(); y += 2)
            for (int x = area.left(); x <= area.right(); x += 2)
                changed += qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 24;
        return changed > 200;
    }

    // The share of black pixels in a grab.
    static double blackShare(const QImage &image)
    {
        qint64 count = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                count += (line[x] & 0xFFFFFF) == 0;
        }
        return double(count) / (qint64(image.width()) * image.height());
    }

    // --- Grabs --------------------------------------------------------------------

    // The window as the screen shows it.
    QImage grab() const
    {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, m_area.x(), m_area.y(), m_area.width(), m_area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QRect windowArea() const { return m_area; }

    // One step done: after a short settle, the grab is saved as NN-<name>.png and
    // some control must hold the focus. Returns false with error() otherwise.
    bool step(const QString &name, int settleMs = 400)
    {
        QTest::qWait(settleMs);
        read();
        const QString file = m_grabs.filePath(QStringLiteral("%1-%2.png").arg(++m_step, 2, 10, QLatin1Char('0')).arg(name));
        if (!grab().save(file))
            return fail(QStringLiteral("cannot save ") + file);
        if (m_app.state() == QProcess::NotRunning)
            return fail(QStringLiteral("the app ended before step ") + name);
        if (!focusHeld())
            return fail(QStringLiteral("no control holds the focus after step %1 (%2)").arg(name, focus()));
        return true;
    }
    QDir grabs() const { return m_grabs; }

private:
    // The test framework cuts long messages: the app's last lines go to the
    // test's log, error() keeps the reason and where the app was.
    bool fail(const QString &why)
    {
        qWarning().noquote() << "-- last lines of the app --\n" + tail(40);
        m_error = why + QStringLiteral(" [") + screen() + QStringLiteral("; ") + page() + QStringLiteral("; ") + focus()
            + QStringLiteral("]");
        return false;
    }

    bool xdotool(const QStringList &arguments) { return runTool(QStringLiteral("xdotool"), arguments); }

    bool runTool(const QString &program, const QStringList &arguments)
    {
        QProcess tool;
        tool.start(program, arguments);
        if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return fail(QStringLiteral("%1 %2 failed: %3")
                            .arg(program, arguments.join(' '), QString::fromLocal8Bit(tool.readAllStandardError())));
        return true;
    }

    QString runXdotool(const QStringList &arguments)
    {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(10000);
        return QString::fromLocal8Bit(tool.readAllStandardOutput());
    }

    // The app's mapped window, its place, and the X input focus given to it
    // (there is no window manager to give it). With no window manager to
    // maximise it, the window fills the screen itself.
    bool findWindow(int timeoutMs)
    {
        QString window;
        QString shell;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const auto value = [&shell](const char *key) {
            const auto match = QRegularExpression(QStringLiteral("^%1=(\\d+)$").arg(QLatin1String(key)),
                                                  QRegularExpression::MultilineOption)
                                   .match(shell);
            return match.captured(1).toInt();
        };
        const bool found = waitUntil(
            [&] {
                const QStringList ids = runXdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                    QStringLiteral("--pid"), QString::number(m_app.processId())})
                                            .split('\n', Qt::SkipEmptyParts);
                window = ids.value(ids.size() - 1);
                if (window.isEmpty())
                    return false;
                shell = runXdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
                m_area = QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
                return m_area == screen;
            },
            timeoutMs, QStringLiteral("the app's window filling the screen"));
        if (!found)
            return fail(error() + QStringLiteral(" (last seen: ") + shell.simplified() + QLatin1Char(')'));
        // The pointer rests on the window's corner, away from every control.
        return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window})
            && xdotool({QStringLiteral("mousemove"), QString::number(m_area.x() + 1), QString::number(m_area.y() + 1)});
    }

    void read()
    {
        m_pending += m_app.readAll();
        for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
            m_lines.append(QString::fromUtf8(m_pending.left(end)));
            m_pending.remove(0, end + 1);
        }
    }

    // The journey part of a line, or a null string for other lines.
    QString journeyLine(qsizetype index) const
    {
        static const QLatin1String prefix("lv.journey: ");
        const QString &line = m_lines.at(index);
        const qsizetype at = line.indexOf(prefix);
        return at < 0 ? QString() : line.mid(at + prefix.size());
    }

    QString latest(const QString &kind) const
    {
        for (qsizetype i = m_lines.size() - 1; i >= 0; --i)
            if (const QString line = journeyLine(i); line.startsWith(kind))
                return line;
        return {};
    }

    std::optional<QString> lineAfterMark(const QString &text) const
    {
        for (qsizetype i = m_mark; i < m_lines.size(); ++i)
            if (m_lines.at(i).contains(text))
                return m_lines.at(i);
        return std::nullopt;
    }

    QDir m_grabs;
    QTemporaryDir m_home;
    std::unique_ptr<testservice::CatalogueImages> m_images;
    std::unique_ptr<testservice::TestService> m_service;
    std::unique_ptr<KeyringDaemon> m_keyring;
    int m_base = -1;
    QProcess m_app;
    QElapsedTimer m_clock;
    QByteArray m_pending;
    QStringList m_lines;
    qsizetype m_mark = 0;
    QRect m_area;
    int m_step = 0;
    bool m_persianLayout = false; // the second layout of the X server, for type()
    QString m_error;
};

} // namespace lv::test

// The journey file's main: a private X server, the test's own application on
// it (for the grabs), then the test class. The screen is the app's smallest
// window, which the window fills: every frame under the software renderer
// costs by its area, and a loaded machine runs four journeys at once.
#define LV_JOURNEY_MAIN(TestClass)                                                                                    \
    LV_TEST_MAIN(argc, argv)                                                                                          \
    {                                                                                                                 \
        lv::test::XServer x;                                                                                          \
        if (!x.startAsDisplay({950, 650}))                                                                            \
            return 1;                                                                                                 \
        QGuiApplication app(argc, argv);                                                                              \
        lv::test::sharedPki();                                                                                        \
        TestClass test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                       \
    }
