#include "main/static_qml_modules.h"
#include "ui/test_view.h"
#include "utils/external_url.h"
#include "utils/idm_utils.h"
#include "utils/toast_utils.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>


using namespace lv;
using namespace std::chrono_literals;

namespace {

const QString kLink = QStringLiteral("https://dl.example.com/films/a.mkv");

// The stand-in's switches (see fake_download_manager/main.cpp).
struct FakeBehaviour
{
    int exitCode = 0;
    // Time a run stays alive. With 0 the expected logs hold no "done" line; with a positive value
    // one follows when the run ends.
    int lingerMs = 0;
    // Number of runs after which the program can no longer be started: 1 lets the first run
    // through and makes the second fail. 0 means it does not break.
    int breakAfter = 0;
};

} // namespace

// The toasts, the URL opener, the platform and the environment variables are process-wide, so
// init() and cleanup() replace or clear them around every test.
class IdmTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void oneLink_data();
    void oneLink();
    void batch_data();
    void batch();
    void aRunPastTheLimitIsLeftRunning();
    void pageClosedDuringTheRun();
    void noDownloadManagerOffWindows();
    void fromQml();

private:
    // Each slot of `layout` is one candidate location: "fake" (the stand-in),
    // "text" (a file that is not a program) or "none".
    void install(const QStringList &layout, FakeBehaviour behaviour = {},
                 std::chrono::milliseconds runLimit = IdmPlatform::kRunLimit);
    // The recorded runs, with the candidates' paths written as #1 and #2.
    QStringList runs() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    // In lookup order. The position also gives the short name in runs(): index 0 is written as #1.
    QStringList m_candidates;
    // Toasts and browser opens, in the order they happened.
    QStringList m_events;
    // Serial of the last toast recorded, used to tell a new toast from other changes.
    int m_serial = 0;
    // Stands as the toast host for the whole test, so that pageClosedDuringTheRun can check that
    // the host is unchanged.
    QQuickItem m_host;
    ToastUtils &toasts = ToastUtils::instance();
};

void IdmTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_candidates.clear();
    m_events.clear();
    qputenv("LV_FAKE_DM_LOG", m_dir->filePath(QStringLiteral("runs.log")).toLocal8Bit());

    toasts.reset();
    toasts.registerHost(&m_host);
    // Read after the reset and before connecting, so that the first toast of the test already
    // differs from it.
    m_serial = toasts.serial();
    connect(&toasts, &ToastUtils::changed, this, [this] {
        // The signal can arrive without a new toast; without this check the same message could be
        // listed twice.
        if (toasts.serial() == m_serial)
            return;
        m_serial = toasts.serial();
        m_events << (toasts.isError() ? QStringLiteral("error: ") : QStringLiteral("success: ")) + toasts.message();
    });
    // Records the request in place of opening a browser. It captures this, so cleanup() has to
    // replace it before the object goes away.
    ExternalUrl::setOpener([this](const QUrl &url) { m_events << QStringLiteral("open ") + url.toString(); });
}

void IdmTest::cleanup()
{
    // Disconnected first, so that nothing the reset emits is recorded as an event.
    disconnect(&toasts, nullptr, this, nullptr);
    toasts.reset();
    ExternalUrl::setOpener([](const QUrl &) {});
    IdmUtils::setPlatform(nullptr);
    // The log variable is not in the list because init() overwrites it before the next test.
    for (const char *name : {"LV_FAKE_DM_EXIT", "LV_FAKE_DM_LINGER_MS", "LV_FAKE_DM_BREAK_AFTER"})
        qunsetenv(name);
}

void IdmTest::install(const QStringList &layout, FakeBehaviour behaviour, std::chrono::milliseconds runLimit)
{
    // Slot 0 becomes folder "1", slot 1 folder "2". A "none" slot still gets its folder and its
    // place among the candidates, but no file, so the lookup passes over it.
    for (int i = 0; i < layout.size(); ++i) {
        const QString folder = m_dir->filePath(QString::number(i + 1));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/IDMan.exe");
        m_candidates << path;
        if (layout[i] == QLatin1String("fake")) {
            QVERIFY(QFile::copy(QStringLiteral(LV_FAKE_DOWNLOAD_MANAGER), path));
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        } else if (layout[i] == QLatin1String("text")) {
            // The file exists but has no execute permission and no program in it, so it is found
            // by the lookup and then fails to start.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a program\n");
        }
    }
    qputenv("LV_FAKE_DM_EXIT", QByteArray::number(behaviour.exitCode));
    qputenv("LV_FAKE_DM_LINGER_MS", QByteArray::number(behaviour.lingerMs));
    qputenv("LV_FAKE_DM_BREAK_AFTER", QByteArray::number(behaviour.breakAfter));
    // Comes last: the platform needs the finished candidate list, and the variables above must be
    // set before it starts a run.
    IdmUtils::setPlatform(std::make_shared<IdmPlatform>(m_candidates, runLimit));
}

QStringList IdmTest::runs() const
{
    QFile file(m_dir->filePath(QStringLiteral("runs.log")));
    // No log file means that nothing was started, which is the expected outcome of several rows.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // The temporary folder differs from run to run, so its paths are swapped for fixed names. A
    // line with the second path, /d and a link, parted by tabs, reads "#2 /d link" afterwards.
    for (int i = 0; i < m_candidates.size(); ++i)
        text.replace(m_candidates[i], QLatin1Char('#') + QString::number(i + 1));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void IdmTest::oneLink_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("expectedRuns");
    QTest::addColumn<QStringList>("expectedEvents");

    const QStringList both{"fake", "fake"};
    const QStringList none{"none", "none"};
    const QString sent = QStringLiteral("success: Link sent to IDM");
    const QString notFound = QStringLiteral("error: IDM not found. Opening in browser.");

    QTest::newRow("both installed: the first is used")
        << both << 0 << kLink << QStringList{"#1 /d " + kLink} << QStringList{sent};
    QTest::newRow("only the second installed")
        << QStringList{"none", "fake"} << 0 << kLink << QStringList{"#2 /d " + kLink} << QStringList{sent};
    // Code 3 still gives the success toast: being started is what counts as sent.
    QTest::newRow("exit code is not examined")
        << both << 3 << kLink << QStringList{"#1 /d " + kLink} << QStringList{sent};
    QTest::newRow("Persian file name reaches it unchanged")
        << both << 0 << QStringLiteral("https://dl.example.com/سریال/قسمت-۱.mkv")
        << QStringList{QStringLiteral("#1 /d https://dl.example.com/سریال/قسمت-۱.mkv")} << QStringList{sent};
    QTest::newRow("none installed: warning, then the browser")
        << none << 0 << kLink << QStringList{} << QStringList{notFound, "open " + kLink};
    QTest::newRow("none installed, empty link: warning only")
        << none << 0 << QString() << QStringList{} << QStringList{notFound};
    // No "open" event is expected, so the link is turned down before the opener is called.
    QTest::newRow("none installed, not a web link: the browser refuses it too")
        << none << 0 << QStringLiteral("file:///etc/passwd") << QStringList{} << QStringList{notFound};
    // The lookup asks only whether the file exists; the second is not tried.
    QTest::newRow("first cannot be started: browser without a toast")
        << QStringList{"text", "fake"} << 0 << kLink << QStringList{} << QStringList{"open " + kLink};
    // Neither a run, a toast nor a browser open follows. Together with the rows above this fixes
    // the order: the lookup comes first, with its warning, and the link is checked only once a
    // manager was found.
    QTest::newRow("not a web link is not handed over")
        << both << 0 << QStringLiteral("file:///etc/passwd") << QStringList{} << QStringList{};
    QTest::newRow("a switch is not handed over as a link")
        << both << 0 << QStringLiteral("/uninstall") << QStringList{} << QStringList{};
    QTest::newRow("empty link is not handed over") << both << 0 << QString() << QStringList{} << QStringList{};
}

void IdmTest::oneLink()
{
    QFETCH(QStringList, layout);
    QFETCH(int, exitCode);
    QFETCH(QString, link);
    QFETCH(QStringList, expectedRuns);
    QFETCH(QStringList, expectedEvents);

    install(layout, {exitCode, 0, 0});
    // Runs an event loop until the task is done, so the log and the events can be read right after
    // it.
    QCoro::waitFor(IdmUtils::downloadWithIDM(link, nullptr));
    QCOMPARE(runs(), expectedRuns);
    QCOMPARE(m_events, expectedEvents);
}

void IdmTest::batch_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("lingerMs");
    QTest::addColumn<int>("breakAfter");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QStringList>("expectedRuns");
    QTest::addColumn<QStringList>("expectedEvents");

    const QStringList both{"fake", "fake"};
    const QStringList three{"https://dl.example.com/e1.mkv", "https://dl.example.com/e2.mkv",
                            "https://dl.example.com/e3.mkv"};
    // Batch runs carry /a /n after the link, while a single link is sent with /d alone.
    auto queued = [](const QString &link) { return "#1 /d " + link + " /a /n"; };

    // "done" is written when a run ends: each run ends before the next begins.
    QTest::newRow("three links, one run after the other")
        << both << 0 << 100 << 0 << three
        << QStringList{queued(three[0]), "done", queued(three[1]), "done", queued(three[2]), "done"}
        << QStringList{"success: 3 items added to IDM queue."};
    QTest::newRow("exit codes are not examined")
        << both << 1 << 0 << 0 << three << QStringList{queued(three[0]), queued(three[1]), queued(three[2])}
        << QStringList{"success: 3 items added to IDM queue."};
    // The batch stops at the first failed start: the third link is not tried, and the error
    // replaces the success toast even though one link went through.
    QTest::newRow("second run cannot start: only the first handed over")
        << both << 0 << 0 << 1 << three << QStringList{queued(three[0])}
        << QStringList{"error: Error sending to IDM"};
    // As with a single link, the second location is no fallback. Unlike there, an error is shown
    // and no browser opens.
    QTest::newRow("first location cannot be started")
        << QStringList{"text", "fake"} << 0 << 0 << 0 << three << QStringList{}
        << QStringList{"error: Error sending to IDM"};
    QTest::newRow("none installed: warning, nothing opened")
        << QStringList{"none", "none"} << 0 << 0 << 0 << three << QStringList{}
        << QStringList{"error: IDM not found. Bulk download unavailable."};
    QTest::newRow("empty list: nothing at all, not even the lookup's warning")
        << QStringList{"none", "none"} << 0 << 0 << 0 << QStringList{} << QStringList{} << QStringList{};
    // Of five entries the script link, the empty one and "/a" are dropped, so two runs follow and
    // the toast says 2, not 5.
    QTest::newRow("links that are not web links are skipped and not counted")
        << both << 0 << 0 << 0
        << QStringList{three[0], "javascript:alert(1)", "", "/a", three[2]}
        << QStringList{queued(three[0]), queued(three[2])} << QStringList{"success: 2 items added to IDM queue."};
}

void IdmTest::batch()
{
    QFETCH(QStringList, layout);
    QFETCH(int, exitCode);
    QFETCH(int, lingerMs);
    QFETCH(int, breakAfter);
    QFETCH(QStringList, links);
    QFETCH(QStringList, expectedRuns);
    QFETCH(QStringList, expectedEvents);

    install(layout, {exitCode, lingerMs, breakAfter});
    QCoro::waitFor(IdmUtils::downloadBulkWithIDM(links, nullptr));
    QCOMPARE(runs(), expectedRuns);
    QCOMPARE(m_events, expectedEvents);
}

void IdmTest::aRunPastTheLimitIsLeftRunning()
{
    // A download manager that stays resident must neither hold the hand-off
    // forever nor be killed when it gives up waiting.
    install({"fake"}, {0, 1500, 0}, 200ms);
    QElapsedTimer clock;
    clock.start();
    QCoro::waitFor(IdmUtils::downloadWithIDM(kLink, nullptr));
    QVERIFY2(clock.elapsed() < 1200, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_events, QStringList{"success: Link sent to IDM"});
    // No "done" yet, as the run is still going. Its later appearance below proves that the process
    // was left to finish.
    QCOMPARE(runs(), QStringList{"#1 /d " + kLink});
    QTRY_COMPARE_WITH_TIMEOUT(runs(), (QStringList{"#1 /d " + kLink, "done"}), 5000);
}

void IdmTest::pageClosedDuringTheRun()
{
    install({"fake"}, {0, 300, 0});
    auto *page = new QQuickItem;
    // Fires while the 300 ms run is still awaited, so the page passed in is gone by the time the
    // task resumes. The task must not touch it then.
    QTimer::singleShot(50, page, [page] { delete page; });
    QCoro::waitFor(IdmUtils::downloadWithIDM(kLink, page));
    QCOMPARE(m_events, QStringList{"success: Link sent to IDM"});
    // The deleted page must not have taken the host's place.
    QCOMPARE(toasts.host(), &m_host);
}

void IdmTest::noDownloadManagerOffWindows()
{
#ifdef Q_OS_WIN
    // A manager installed there could be found, and real links handed to it.
    QSKIP("Windows has the real install locations");
#else
    QVERIFY(IdmPlatform::installLocations().isEmpty());
    // Runs without install(), so the lookup has no location to try: the single link goes on to the
    // browser, the batch ends with its warning.
    QCoro::waitFor(IdmUtils::downloadWithIDM(kLink, nullptr));
    QCoro::waitFor(IdmUtils::downloadBulkWithIDM({kLink}, nullptr));
    QCOMPARE(m_events, (QStringList{"error: IDM not found. Opening in browser.", "open " + kLink,
                                    "error: IDM not found. Bulk download unavailable."}));
#endif
}

void IdmTest::fromQml()
{
    install({"fake"});
    // The QML functions start the task and return without waiting for it, so the results below are
    // polled for.
    lv::test::TestView view(R"(
import QtQuick
import Lumivor
Item {
    Item { id: page }
    function one(link) { IdmUtils.downloadWithIDM(link, page) }
    function season(links) { IdmUtils.downloadBulkWithIDM(links, page) }
}
)");
    QVERIFY(view.ready());
    const QString second = QStringLiteral("https://dl.example.com/e2.mkv");
    QMetaObject::invokeMethod(view.root(), "one", Q_ARG(QVariant, kLink));
    // Waiting here lets the single link finish before the batch begins, which keeps the order of
    // the log lines fixed.
    QTRY_COMPARE(m_events, QStringList{"success: Link sent to IDM"});
    // Untyped QML function parameters are passed as QVariant, so the list is wrapped in one to
    // match the call below.
    const QVariant season = QVariantList{kLink, second};
    QMetaObject::invokeMethod(view.root(), "season", Q_ARG(QVariant, season));
    QTRY_COMPARE(m_events, (QStringList{"success: Link sent to IDM", "success: 2 items added to IDM queue."}));
    QCOMPARE(runs(), (QStringList{"#1 /d " + kLink, "#1 /d " + kLink + " /a /n", "#1 /d " + second + " /a /n"}));
}

// The full application object is needed, since the tests create Quick items and fromQml shows a
// view.
QTEST_MAIN(IdmTest)
#include "tst_app_idm.moc"
