/*
 * Drives the libmpv engine against a test service and checks what it publishes as snapshots:
 * position, length, picture size, subtitle text and errors. Each test builds its own
 * EngineFixture, starts an operation with run() and then lets the event loop turn in waitFor()
 * until a matching snapshot arrives. The service and its clips live in one rig, which
 * initTestCase() creates before the first test and the tests share. Assertions work on the
 * recorded list of snapshots, so a test can also look back at what was published on the way to the
 * awaited state.
 */
#include "media_kit_engine.h"
#include "mpv_video_controller.h"
#include "port_listener.h"
#include "support/media_rig.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <clocale>
#include <functional>

using namespace lv;
using lv::testservice::MediaFault;
using std::chrono::milliseconds;

namespace {

// libmpv names its threads "mpv/...".
QStringList playerThreads()
{
    // Linux lists each thread of the process as a directory below /proc/self/task, and its comm
    // file holds the thread's name. The kernel cuts a name to 15 characters, which leaves the
    // prefix whole.
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        // A thread can end between the listing and this read; its file then fails to open and the
        // thread is not counted.
        if (comm.open(QIODevice::ReadOnly)) {
            const QString name = QString::fromUtf8(comm.readAll()).trimmed();
            if (name.startsWith(QLatin1String("mpv/")))
                names << name;
        }
    }
    return names;
}

// An engine without picture or sound, and every snapshot it publishes.
struct EngineFixture
{
    explicit EngineFixture(const test::MediaRig &rig,
                           int networkTimeoutSeconds = test::MediaRig::kNetworkTimeoutSeconds)
        : engine(MediaKitEngineOptions{QStringLiteral("null"), QStringLiteral("null"), networkTimeoutSeconds,
                                       rig.caFile()})
    {
        // Connected before an operation can run, so seen also holds the snapshots published while
        // open() itself is still working.
        QObject::connect(&engine, &PlayerEngine::snapshots, &engine,
                         [this](const PlaybackSnapshot &snapshot) { seen.append(snapshot); });
    }

    // Turns the event loop until the coroutine has finished. Snapshots published meanwhile land in
    // seen, but a waitFor() called afterwards starts behind them.
    void run(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }

    // Waits for a snapshot from now on that satisfies the check.
    // Generous: CI machines with two cores decode 720p in software next to other tests.
    bool waitFor(const std::function<bool(const PlaybackSnapshot &)> &check, int timeoutMs = 15000)
    {
        // Captured by reference, so it survives between the calls qWaitFor makes to the predicate
        // and no snapshot is passed over. With 12 snapshots recorded at the call, checking starts
        // at index 12 and goes on from where the last round stopped.
        qsizetype from = seen.size();
        const bool met = QTest::qWaitFor([&] {
            for (; from < seen.size(); ++from) {
                if (check(seen.at(from)))
                    return true;
            }
            return false;
        }, timeoutMs);
        // On a time-out the newest snapshot goes to the log, since the QVERIFY around the call
        // reports only a false condition.
        if (!met) {
            const PlaybackSnapshot s = last();
            qWarning("last of %lld snapshots: at %lld of %lld ms, buffered %lld, %dx%d, playing %d, buffering %d, "
                     "completed %d, error %s", qlonglong(seen.size()), qlonglong(s.position.count()),
                     qlonglong(s.duration.count()), qlonglong(s.buffered.count()), s.width, s.height, s.playing,
                     s.buffering, s.completed, s.error ? qPrintable(s.error->code()) : "none");
        }
        return met;
    }

    // Can be newer than the snapshot that satisfied waitFor(), as several may arrive in one turn
    // of the event loop. Before the first one it answers a default snapshot, so callers need no
    // check for an empty list.
    PlaybackSnapshot last() const { return seen.isEmpty() ? PlaybackSnapshot{} : seen.last(); }

    MediaKitEngine engine;
    QList<PlaybackSnapshot> seen;
};

// The playing flag counts as well as the position: after a seek while paused, the position alone
// would already match.
bool isPlayingAt(const PlaybackSnapshot &s, qint64 fromMs)
{
    return s.playing && s.position >= milliseconds(fromMs);
}

} // namespace

// Qt Test calls the private slots in the order of their declaration and runs a test once for each
// row of its _data slot. nothingAfterDispose() looks at the libmpv threads of the whole process,
// so an engine left running by an earlier test would show up there.
class TestEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void openReportsTheMedia_data();
    void openReportsTheMedia();
    void openAtAStartPosition_data();
    void openAtAStartPosition();
    void pauseSeekAndSpeed();
    void completionKeepsTheFileOpen();
    void replacedFileIsNotReported_data();
    void replacedFileIsNotReported();
    void embeddedTextTrack();
    void faults_data();
    void faults();
    void openClearsThePreviousError();
    void errorStaysUntilPlayingMovesOn();
    void resetMidFileRecovers();
    void refusesOtherSources_data();
    void refusesOtherSources();
    void localFileOfTheApplication();
    void nothingAfterDispose();

private:
    std::unique_ptr<test::MediaRig> m_rig;
};

void TestEngine::initTestCase()
{
    // libmpv refuses to create a player unless LC_NUMERIC is "C". The Qt application object exists
    // by now and may have taken the locale from the environment, so the setting has to come here
    // and not earlier.
    std::setlocale(LC_NUMERIC, "C");
    // Must exist before the data slots run: faults_data() and refusesOtherSources_data() read it
    // while building their rows.
    m_rig = std::make_unique<test::MediaRig>();
}

void TestEngine::openReportsTheMedia_data()
{
    QTest::addColumn<bool>("hd");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("640x360") << false << 640 << 360;
    QTest::newRow("1280x720") << true << 1280 << 720;
}

void TestEngine::openReportsTheMedia()
{
    QFETCH(bool, hd);
    QFETCH(int, width);
    QFETCH(int, height);
    EngineFixture f(*m_rig);
    f.run(f.engine.open((hd ? m_rig->clip720 : m_rig->clip360).toString(), {}, {}, {}));
    // Size, playing flag and a moving position need not arrive together, so the wait asks for one
    // snapshot that has them all.
    QVERIFY(f.waitFor([&](const PlaybackSnapshot &s) {
        return s.width == width && s.height == height && s.playing && s.position > milliseconds(300);
    }));
    const PlaybackSnapshot s = f.last();
    // The clips are 20 s long; 19900 to 20100 ms passes.
    QVERIFY2(qAbs(s.duration.count() - 20000) <= 100, qPrintable(QString::number(s.duration.count())));
    QVERIFY(s.buffered > s.position);
    QVERIFY(!s.completed);
    QVERIFY(!s.error);
    QVERIFY(!s.subtitle);
    // Before the media's length was known, snapshots said 0.
    QCOMPARE(f.seen.first().duration, milliseconds(0));
    // Range requests: the player reads the index first.
    QVERIFY(m_rig->stats(hd ? m_rig->clip720 : m_rig->clip360).hits >= 1);
}

void TestEngine::openAtAStartPosition_data()
{
    QTest::addColumn<qint64>("start");
    QTest::newRow("from the beginning") << qint64(0);
    QTest::newRow("at 12 s") << qint64(12000);
}

void TestEngine::openAtAStartPosition()
{
    QFETCH(qint64, start);
    EngineFixture f(*m_rig);
    f.run(f.engine.open(m_rig->clip360.toString(), milliseconds(start), {}, {}));
    QVERIFY(f.waitFor([&](const PlaybackSnapshot &s) { return isPlayingAt(s, start + 200); }));
    // No position far from the start was ever reported.
    for (const PlaybackSnapshot &s : std::as_const(f.seen))
        QVERIFY2(s.position == milliseconds(0) || s.position >= milliseconds(start - 100),
                 qPrintable(QString::number(s.position.count())));
    QVERIFY(f.last().position < milliseconds(start + 3000));
}

void TestEngine::pauseSeekAndSpeed()
{
    EngineFixture f(*m_rig);
    f.run(f.engine.open(m_rig->clip360.toString(), {}, {}, {}));
    QVERIFY(f.waitFor([](const PlaybackSnapshot &s) { return isPlayingAt(s, 200); }));

    f.run(f.engine.pause());
    QVERIFY(f.waitFor([](const PlaybackSnapshot &s) { return !s.playing; }));
    const milliseconds paused = f.last().position;
    QTest::qWait(400);
    // The position may still settle after the pause is reported, so less than 100 ms of movement
    // is accepted. Had the pause not worked, the wait would have moved it by about 400 ms.
    QVERIFY(f.last().position - paused < milliseconds(100));

    f.run(f.engine.seekTo(milliseconds(15000)));
    QVERIFY(f.waitFor([](const PlaybackSnapshot &s) { return s.position >= milliseconds(14900); }));
    QVERIFY(f.last().position < milliseconds(15500));
    // Seeking while paused must move the picture without starting it.
    QVERIFY(!f.last().playing);

    f.run(f.engine.seekTo(milliseconds(2000)));
    // Checked from both sides, because the position before this seek, about 15000, would already
    // satisfy a lower bound.
    QVERIFY(f.waitFor([](const PlaybackSnapshot &s) { return qAbs(s.position.count() - 2000) < 200; }));
    f.run(f.engine.setSpeed(2.0));
    f.run(f.engine.play());
    QVERIFY(f.waitFor([](const PlaybackSnapshot &s) { return isPlayingAt(s, 2100); }));
    const milliseconds from = f.last().position;
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(1200);
    // Divided by the time that really passed, since qWait() can take longer than asked. At double
    // speed 1200 ms of waiting moves the position by about 2400 ms, a rate of 2.0; the limits
    // leave room for positions that are published in steps.
    const double rate = double((f.last().position - from).count()) / double(clock.elapsed());
    QVERIFY2(rate > 1.6 && rate < 2.4, qPrintable(QString::number(rate)));
}

void TestEngine::completionKeepsTheFileOpen()
{
    EngineFixture f(*m_rig);
    // One second before the end of the 20 s clip, so completion comes soon after the open.
    f.run(f.engine.open(m_rig->clip360.toString(), milliseconds(19000), {}, {}));
    QVERIFY(f.waitFor([](const PlaybackSnapshot &s) { return s.completed; }));
    QVERIFY(!f.last().playing);
    QVERIFY(!f.last().error);
    // Kept open: a seek after the end shows the media again.
    f.run(f.engine.seekTo(milliseconds(5000)));
    f.run(f.engine.play());
    QVERIFY(f.waitFor([](const PlaybackSnapshot &s) { return !s.completed && isPlayingAt(s, 5100); }));
}

void TestEngine::replacedFileIsNotReported_data()
{
    QTest::addColumn<qint64>("firstStart");
    QTest::addColumn<bool>("toTheEnd");
    QTest::addColumn<qint64>("secondStart");
    QTest::newRow("after the end") << qint64(19000) << true << qint64(0);
    QTest::newRow("mid-file, back to 3 s") << qint64(15000) << false << qint64(3000);
}

// The next file's snapshots carry its own position and length from the open
// on, never the replaced one's (a next episode would be saved at the last
// one's end). Both clips are 20 s long, so the second length is never a change.
void TestEngine::replacedFileIsNotReported()
{
    QFETCH(qint64, firstStart);
    QFETCH(bool, toTheEnd);
    QFETCH(qint64, secondStart);
    EngineFixture f(*m_rig);
    f.run(f.engine.open(m_rig->clip360.toString(), milliseconds(firstStart), {}, {}));
    QVERIFY(f.waitFor([&](const PlaybackSnapshot &s) {
        return toTheEnd ? s.completed : isPlayingAt(s, firstStart + 300);
    }));
    // Taken before the second open() runs, so that the loop below also checks the snapshots
    // published while the file is being replaced.
    const qsizetype from = f.seen.size();
    f.run(f.engine.open(m_rig->clip720.toString(), milliseconds(secondStart), {}, {}));
    // The height tells the clips apart, since their lengths do not: 360 for the first, 720 for the
    // second.
    QVERIFY(f.waitFor([&](const PlaybackSnapshot &s) { return s.height == 720 && isPlayingAt(s, secondStart + 500); }));
    for (qsizetype i = from; i < f.seen.size(); ++i) {
        const PlaybackSnapshot &s = f.seen.at(i);
        const qint64 at = s.position.count();
        // With a second start at 3000, positions from 2900 to 5999 pass, and so does 0; the first
        // file's 15300 would fail. With a second start at 0 the limit is 2999, far from the
        // replaced file's end near 20000.
        QVERIFY2(at == 0 || (at >= secondStart - 100 && at < secondStart + 3000), qPrintable(QString::number(at)));
        QVERIFY(!s.completed);
    }
    QVERIFY2(qAbs(f.last().duration.count() - 20000) <= 100, qPrintable(QString::number(f.last().duration.count())));
}

void TestEngine::embeddedTextTrack()
{
    EngineFixture f(*m_rig);
    f.run(f.engine.open(m_rig->clip360.toString(), milliseconds(1000), {}, {}));
    QVERIFY(f.waitFor([](const PlaybackSnapshot &s) { return isPlayingAt(s, 1100); }));
    QVERIFY(!f.last().subtitle);

    f.run(f.engine.selectTextTrack(QStringLiteral("1")));
    QVERIFY(f.waitFor([](const PlaybackSnapshot &s) {
        return s.subtitle == testservice::MediaSamples::firstCueText();
    }));

    f.run(f.engine.selectTextTrack(std::nullopt));
    // No wait here: the text must be gone from the latest snapshot by the time the operation
    // finishes. The pause after it shows that no late subtitle event brings the cue back.
    QVERIFY(!f.last().subtitle);
    QTest::qWait(300);
    QVERIFY(!f.last().subtitle);

    // An id that matches no text track (1 is also the video's and audio's id: not a text track).
    f.run(f.engine.selectTextTrack(QStringLiteral("7")));
    QTest::qWait(300);
    QVERIFY(!f.last().subtitle);
}

void TestEngine::faults_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("status");

    QTest::newRow("404") << m_rig->faulty(MediaFault::NotFound, QStringLiteral("gone")).toString()
                         << "ERROR_CODE_IO_BAD_HTTP_STATUS" << 404;
    QTest::newRow("503") << m_rig->faulty(MediaFault::Unavailable, QStringLiteral("busy")).toString()
                         << "ERROR_CODE_IO_BAD_HTTP_STATUS" << 503;
    QTest::newRow("stalled") << m_rig->faulty(MediaFault::Stall, QStringLiteral("stall")).toString()
                             << "ERROR_CODE_IO_NETWORK_CONNECTION_TIMEOUT" << 0;
    QTest::newRow("refused")
        << QStringLiteral("https://127.0.0.1:%1/media/clip.mp4").arg(testservice::unusedPort())
        << "ERROR_CODE_IO_NETWORK_CONNECTION_FAILED" << 0;
    // A reserved name: resolving it fails without any traffic to a server.
    QTest::newRow("unresolvable") << QStringLiteral("https://media.invalid/clip.mp4")
                                  << "ERROR_CODE_IO_NETWORK_CONNECTION_FAILED" << 0;
}

void TestEngine::faults()
{
    QFETCH(QString, url);
    QFETCH(QString, code);
    QFETCH(int, status);
    EngineFixture f(*m_rig, 2); // the stalled row waits out the time-out
    f.run(f.engine.open(url, {}, {}, {}));
    QVERIFY(f.waitFor([](const PlaybackSnapshot &s) { return s.error.has_value(); }));
    // libmpv's last word is always "Failed to open"; let it arrive.
    QTest::qWait(300);
    const PlaybackSnapshot s = f.last();
    QVERIFY(s.error);
    QCOMPARE(s.error->code(), code);
    // Failures below HTTP carry no status, and value_or(0) maps them to the 0 in their rows.
    QCOMPARE(s.error->httpStatus().value_or(0), status);
    QVERIFY(s.error->message() && !s.error->message()->isEmpty());
    QVERIFY(!s.playing);
}

// A connection reset mid-file is not an error: the player asks for the rest by range.
void TestEngine::resetMidFileRecovers()
{
    EngineFixture f(*m_rig);
    const QUrl url = m_rig->faulty(MediaFault::ResetMidFile, QStringLiteral("reset"));
    f.run(f.engine.open(url.toString(), milliseconds(8000), {}, {}));
    // From a start at 8000 the position has to pass 9500, so 1.5 s of the clip must play in spite
    // of the reset.
    QVERIFY(f.waitFor([](const PlaybackSnapshot &s) { return isPlayingAt(s, 9500); }, 10000));
    QVERIFY(!f.last().error);
    QVERIFY(m_rig->stats(url).rangeRequests > 3);
}

void TestEngine::openClearsThePreviousError()
{
    EngineFixture f(*m_rig);
    f.run(f.engine.open(m_rig->faulty(MediaFault::NotFound, QStringLiteral("gone-again")).toString(), {}, {}, {}));
    QVERIFY(f.waitFor([](const PlaybackSnapshot &s) { return s.error.has_value(); }));
    // Gives the failed file time to finish reporting before the next one opens.
    QTest::qWait(200);
    f.run(f.engine.open(m_rig->clip360.toString(), {}, {}, {}));
    QVERIFY(f.waitFor([](const PlaybackSnapshot &s) { return isPlayingAt(s, 200); }));
    QVERIFY(!f.last().error);
}

// Damaged packets mid-file: libmpv reports decoding errors and plays on.
void TestEngine::errorStaysUntilPlayingMovesOn()
{
    QFile clip(m_rig->samples->clip360());
    QVERIFY(clip.open(QIODevice::ReadOnly));
    QByteArray bytes = clip.readAll();
    // The start value of a xorshift generator. Being fixed, it damages the same bytes in the same
    // way on each run; it must not be zero, from which the generator would produce only zeros.
    quint32 state = 0x9E3779B9u;
    // Overwrites 64 bytes at every 997th byte over a stretch of 200000 from the middle on: 201
    // places, about 6 percent of the stretch. The last byte written lies 199463 past the middle,
    // so the clip has to be longer than about 400 kB.
    for (qsizetype at = bytes.size() / 2; at < bytes.size() / 2 + 200000; at += 997) {
        for (int i = 0; i < 64; ++i) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            bytes[at + i] = char(state);
        }
    }
    // Declared before the fixture and therefore destroyed after it, so the damaged file exists for
    // as long as the engine does.
    QTemporaryDir dir;
    QFile damaged(dir.filePath(QStringLiteral("damaged.mp4")));
    QVERIFY(damaged.open(QIODevice::WriteOnly) && damaged.write(bytes) == bytes.size());
    // Flushes buffered bytes to disk before the file is handed to the service by name.
    damaged.close();
    const QUrl url = m_rig->addMedia(QStringLiteral("/media/damaged.mp4"), damaged.fileName(), "video/mp4");

    EngineFixture f(*m_rig);
    f.run(f.engine.open(url.toString(), milliseconds(8000), {}, {}));
    QVERIFY(f.waitFor([](const PlaybackSnapshot &s) { return s.error.has_value(); }, 10000));
    // Looks only at snapshots still to come, so the error has to be cleared after it was seen.
    QVERIFY(f.waitFor([](const PlaybackSnapshot &s) { return !s.error; }, 10000));
    // waitFor() does not say which snapshot matched, so the first error is searched from the
    // beginning. The first wait succeeded, so one exists and the index is in range.
    const qsizetype first = std::find_if(f.seen.cbegin(), f.seen.cend(), [](const auto &s) { return s.error.has_value(); }) - f.seen.cbegin();
    QCOMPARE(f.seen.at(first).error->code(), QStringLiteral("ERROR_CODE_DECODER_INIT_FAILED"));
    // Every later snapshot keeps an error until one moves the position while playing.
    for (qsizetype i = first + 1; i < f.seen.size(); ++i) {
        if (!f.seen.at(i).error) {
            QVERIFY(f.seen.at(i).playing);
            QVERIFY(f.seen.at(i).position != f.seen.at(i - 1).position);
            break;
        }
    }
}

void TestEngine::refusesOtherSources_data()
{
    QTest::addColumn<QString>("url");
    const QString clip = m_rig->samples->clip360();
    QTest::newRow("lavfi") << QStringLiteral("lavfi://testsrc");
    QTest::newRow("a local file's path") << clip;
    QTest::newRow("a local file's url") << QUrl::fromLocalFile(clip).toString();
}

// Only web streams are played through open(), even a local file that exists.
void TestEngine::refusesOtherSources()
{
    QFETCH(QString, url);
    EngineFixture f(*m_rig);
    f.run(f.engine.open(url, {}, {}, {}));
    // The refusal is published before open() finishes, so it is checked without a wait. The 300 ms
    // below then show that nothing starts to play after all.
    QVERIFY(f.last().error);
    QCOMPARE(f.last().error->code(), QStringLiteral("ERROR_CODE_MPV"));
    QTest::qWait(300);
    QVERIFY(!f.last().playing);
    // A length of 0 shows that no media was loaded behind the error.
    QCOMPARE(f.last().duration, milliseconds(0));
}

// The application's own file plays by its path; that way takes no web URL.
void TestEngine::localFileOfTheApplication()
{
    EngineFixture f(*m_rig);
    f.run(f.engine.openLocalFile(m_rig->samples->clip360()));
    QVERIFY(f.waitFor([](const PlaybackSnapshot &s) { return isPlayingAt(s, 200); }));
    QVERIFY(!f.last().error);

    // The reverse of refusesOtherSources(): an address that open() plays is turned down here, with
    // the same error code.
    f.run(f.engine.openLocalFile(m_rig->clip720.toString()));
    QVERIFY(f.last().error);
    QCOMPARE(f.last().error->code(), QStringLiteral("ERROR_CODE_MPV"));
}

void TestEngine::nothingAfterDispose()
{
    // The starting point has to be empty, or a thread found after dispose() could belong to
    // another test's engine.
    QCOMPARE(playerThreads(), QStringList());
    {
        EngineFixture f(*m_rig);
        f.run(f.engine.open(m_rig->clip360.toString(), {}, {}, {}));
        QVERIFY(f.waitFor([](const PlaybackSnapshot &s) { return isPlayingAt(s, 200); }));
        QVERIFY(!playerThreads().isEmpty());
        // No scripts run in the player.
        QVERIFY2(!playerThreads().join(QLatin1Char(',')).contains(QLatin1String("script")),
                 qPrintable(playerThreads().join(QLatin1Char(','))));
        f.run(f.engine.dispose());
        QVERIFY(!f.engine.videoController()->handle());
        // Counted after dispose() has finished, so a last snapshot published during it is allowed;
        // one in the 500 ms after it is not.
        const qsizetype count = f.seen.size();
        QTest::qWait(500);
        QCOMPARE(f.seen.size(), count);
        // The player and its threads are gone with the dispose, not with the engine object.
        QCOMPARE(playerThreads(), QStringList());
        // Operations after dispose do nothing.
        f.run(f.engine.play());
        f.run(f.engine.seekTo(milliseconds(1000)));
        QCOMPARE(f.seen.size(), count);
    }
}

// A QCoreApplication is enough, as the null outputs draw nothing. The moc include is needed
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestEngine)
#include "tst_player_engine.moc"
