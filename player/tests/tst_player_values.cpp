/*
 * Checks the value logic around playback errors, address checks and close events, using static
 * calls with no engine, window or media. Each data slot fills a table, and its namesake runs once
 * per row and compares one call's result with the expected column. Three tables cover how a log
 * line is treated: whether it is reported at all, which code and HTTP status its text gives, and
 * which of two errors is kept. Two more fix which addresses count as openable and which paths as
 * local. The last test is not table-driven and listens to the shared PlaybackEvents object.
 */
#include "media_kit_engine.h"
#include "playback_events.h"
#include "playback_error.h"
#include "support/metatypes.h"

#include <QSignalSpy>
#include <QTest>

using namespace lv;

// Qt Test runs the private slots in declared order and takes a slot ending in _data as the row
// source of its namesake, so renaming one of a pair cuts the test off from its rows.
class TestPlayerValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isNetwork_data();
    void isNetwork();
    void classify_data();
    void classify();
    void keepMoreSpecific_data();
    void keepMoreSpecific();
    void errorTextOf_data();
    void errorTextOf();
    void isOpenable_data();
    void isOpenable();
    void isLocalFile_data();
    void isLocalFile();
    void closedEventsReachCurrentListenersInOrder();
};

void TestPlayerValues::isNetwork_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("network");
    QTest::newRow("connection failed") << "ERROR_CODE_IO_NETWORK_CONNECTION_FAILED" << true;
    QTest::newRow("connection timeout") << "ERROR_CODE_IO_NETWORK_CONNECTION_TIMEOUT" << true;
    QTest::newRow("stalled start") << "STALLED_START" << false;
    // The server did answer here, so this is no network error although its code shares the
    // ERROR_CODE_IO_ prefix with the two connection codes. Matching on that prefix alone would
    // break this row.
    QTest::newRow("http status") << "ERROR_CODE_IO_BAD_HTTP_STATUS" << false;
    QTest::newRow("mpv") << "ERROR_CODE_MPV" << false;
    QTest::newRow("android timeout") << "ERROR_CODE_TIMEOUT" << true;
}

void TestPlayerValues::isNetwork()
{
    QFETCH(QString, code);
    QFETCH(bool, network);
    QCOMPARE(PlaybackError(code).isNetwork(), network);
}

void TestPlayerValues::classify_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    // 0 means that no status is expected; classify() turns it into a check for an empty optional.
    QTest::addColumn<int>("status");

    QTest::newRow("http error 404") << "https: HTTP error 404 Not Found" << "ERROR_CODE_IO_BAD_HTTP_STATUS" << 404;
    QTest::newRow("http 503 without error") << "server said http 503" << "ERROR_CODE_IO_BAD_HTTP_STATUS" << 503;
    // Both a status and a time-out are in this text. The status has to win, giving 504 and not the
    // time-out code.
    QTest::newRow("status before time-out") << "HTTP error 504 timed out" << "ERROR_CODE_IO_BAD_HTTP_STATUS" << 504;
    // The word "connection" would also suit the connection-failed code, so the time-out wording
    // has to be tested first.
    QTest::newRow("timed out before connection") << "Connection timed out" << "ERROR_CODE_IO_NETWORK_CONNECTION_TIMEOUT" << 0;
    QTest::newRow("tls time-out") << "tls: IO error: Connection timed out" << "ERROR_CODE_IO_NETWORK_CONNECTION_TIMEOUT" << 0;
    QTest::newRow("timeout") << "read timeout" << "ERROR_CODE_IO_NETWORK_CONNECTION_TIMEOUT" << 0;
    QTest::newRow("refused") << "tcp: Connection to tcp://127.0.0.1:9 failed: Connection refused"
                             << "ERROR_CODE_IO_NETWORK_CONNECTION_FAILED" << 0;
    QTest::newRow("resolve") << "tcp: Failed to resolve hostname media.invalid: Name or service not known"
                             << "ERROR_CODE_IO_NETWORK_CONNECTION_FAILED" << 0;
    QTest::newRow("network") << "Network is unreachable" << "ERROR_CODE_IO_NETWORK_CONNECTION_FAILED" << 0;
    QTest::newRow("codec") << "Failed to initialize a decoder for codec 'hevc'." << "ERROR_CODE_DECODER_INIT_FAILED" << 0;
    // Matches two rules, "failed to open" and "format". The decoder code is expected, so the
    // format rule has to come before the one for files that do not open.
    QTest::newRow("format before failed to open") << "Failed to open: unknown format" << "ERROR_CODE_DECODER_INIT_FAILED" << 0;
    // The address contains "https" and the digits 127, yet that must not be read as HTTP status
    // 127.
    QTest::newRow("failed to open") << "Failed to open https://127.0.0.1/clip.mp4." << "ERROR_CODE_IO_FILE_NOT_FOUND" << 0;
    // Upper-case wording has to match as well, while the message keeps its original case.
    QTest::newRow("not found") << "File NOT FOUND" << "ERROR_CODE_IO_FILE_NOT_FOUND" << 0;
    QTest::newRow("anything else") << "Something went wrong" << "ERROR_CODE_MPV" << 0;
    // A status needs three digits. "http 40" has two, and nothing else in the text matches, so the
    // general code is left.
    QTest::newRow("two digits are no status") << "http 40 something" << "ERROR_CODE_MPV" << 0;
}

void TestPlayerValues::classify()
{
    QFETCH(QString, text);
    QFETCH(QString, code);
    QFETCH(int, status);
    const PlaybackError error = MediaKitEngine::classify(text);
    QCOMPARE(error.code(), code);
    QCOMPARE(error.httpStatus().value_or(0), status);
    // value_or(0) above gives 0 both for a missing status and for a stored 0; this line tells them
    // apart and demands an empty optional for the rows with 0.
    QCOMPARE(error.httpStatus().has_value(), status != 0);
    QCOMPARE(error.message(), std::optional<QString>(text)); // as received, not lower-cased
}

void TestPlayerValues::keepMoreSpecific_data()
{
    QTest::addColumn<QString>("previous"); // empty: none
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("kept");

    const QString http = QStringLiteral("ERROR_CODE_IO_BAD_HTTP_STATUS");
    const QString failed = QStringLiteral("ERROR_CODE_IO_NETWORK_CONNECTION_FAILED");
    const QString timeout = QStringLiteral("ERROR_CODE_IO_NETWORK_CONNECTION_TIMEOUT");
    const QString missing = QStringLiteral("ERROR_CODE_IO_FILE_NOT_FOUND");
    const QString decoder = QStringLiteral("ERROR_CODE_DECODER_INIT_FAILED");
    const QString mpv = QStringLiteral("ERROR_CODE_MPV");
    QTest::newRow("first error") << QString() << missing << missing;
    // An earlier network or HTTP error is the likely cause of the vaguer one that follows, so it
    // is kept.
    QTest::newRow("connection then file not found") << failed << missing << failed;
    QTest::newRow("http status then file not found") << http << missing << http;
    QTest::newRow("time-out then other") << timeout << mpv << timeout;
    QTest::newRow("connection then decoder") << failed << decoder << failed;
    QTest::newRow("vague then network") << mpv << timeout << timeout;
    // Both errors are specific here, so the newer one replaces the older: connection failed, then
    // HTTP status, leaves HTTP status. The row below shows the same for two vague ones.
    QTest::newRow("network then network") << failed << http << http;
    QTest::newRow("vague then vague") << missing << decoder << decoder;
}

void TestPlayerValues::keepMoreSpecific()
{
    QFETCH(QString, previous);
    QFETCH(QString, next);
    QFETCH(QString, kept);
    const std::optional<PlaybackError> before =
        previous.isEmpty() ? std::nullopt : std::optional(PlaybackError(previous, QStringLiteral("first")));
    // The two codes differ in every row with an earlier error, so comparing the code is enough to
    // tell which error was kept.
    QCOMPARE(MediaKitEngine::keepMoreSpecific(before, PlaybackError(next, QStringLiteral("second"))).code(), kept);
}

void TestPlayerValues::errorTextOf_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("text");
    // addColumn only compiles for types declared to Qt's meta-type system, so
    // std::optional<QString> must be declared as one before this point.
    QTest::addColumn<std::optional<QString>>("reported");

    const std::optional<QString> none;
    QTest::newRow("stream error, trimmed") << "stream" << "error" << "Failed to open x.\n" << std::optional<QString>("Failed to open x.");
    for (const char *module : {"file", "vd", "ad", "cplayer"})
        QTest::addRow("%s error", module) << module << "error" << "boom" << std::optional<QString>("boom");
    // An exception to the cplayer rule in the loop above: this one error is dropped although its
    // module and level would let it through.
    QTest::newRow("no audio device") << "cplayer" << "error" << "Could not open/initialize audio device -> no sound.\n" << none;
    QTest::newRow("stream warning") << "stream" << "warn" << "slow" << none;
    QTest::newRow("other module") << "demux" << "error" << "boom" << none;
    QTest::newRow("ffmpeg tcp") << "ffmpeg" << "error" << "tcp: Connection refused\n" << std::optional<QString>("tcp: Connection refused");
    QTest::newRow("ffmpeg tcp warning") << "ffmpeg" << "warn" << "tcp: retrying" << none;
    QTest::newRow("ffmpeg other") << "ffmpeg" << "error" << "mov: moov atom not found" << none;
    // Warnings from ffmpeg are normally dropped, but one that carries an HTTP error status is
    // reported, with its line end trimmed. The row below has an http prefix without a status and
    // stays unreported.
    QTest::newRow("ffmpeg http status warning") << "ffmpeg" << "warn" << "https: HTTP error 404 Not Found\n"
                                                << std::optional<QString>("https: HTTP error 404 Not Found");
    QTest::newRow("ffmpeg http other warning") << "ffmpeg" << "warn" << "http: Stream ends prematurely" << none;
    // Of the tls errors in this table only the time-out is reported. The two rows below have the
    // same module, level and prefix, so the decision rests on the rest of the text.
    QTest::newRow("ffmpeg tls time-out") << "ffmpeg" << "error" << "tls: IO error: Connection timed out"
                                         << std::optional<QString>("tls: IO error: Connection timed out");
    QTest::newRow("ffmpeg tls reset") << "ffmpeg" << "error" << "tls: Error in the pull function." << none;
    QTest::newRow("ffmpeg tls end of file") << "ffmpeg" << "error" << "tls: IO error: End of file" << none;
}

void TestPlayerValues::errorTextOf()
{
    QFETCH(QString, module);
    QFETCH(QString, level);
    QFETCH(QString, text);
    QFETCH(std::optional<QString>, reported);
    QCOMPARE(MediaKitEngine::errorTextOf(module, level, text), reported);
}

void TestPlayerValues::isOpenable_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("openable");
    QTest::newRow("https") << "https://cdn.example.com/a.mp4?token=a%2Fb" << true;
    QTest::newRow("http with a port") << "http://127.0.0.1:8080/a.mp4" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://cdn.example.com/a.mp4" << true;
    QTest::newRow("ipv6 host") << "https://[::1]:8443/a.mp4" << true;
    // The third slash starts the path, which leaves the host empty. A right scheme alone is not
    // enough.
    QTest::newRow("https without host") << "https:///a.mp4" << false;
    QTest::newRow("http without slashes") << "http:cdn.example.com/a.mp4" << false;
    // Backslashes are not to be repaired into slashes, nor is the leading space in the next row to
    // be trimmed away.
    QTest::newRow("backslashes after the scheme") << "https:\\\\cdn.example.com\\a.mp4" << false;
    QTest::newRow("space before the scheme") << " https://cdn.example.com/a.mp4" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("local path") << "/opt/lumivor/intro.mp4" << false;
    QTest::newRow("file url") << "file:///opt/lumivor/intro.mp4" << false;
    QTest::newRow("file url with a host") << "file://host/share/x.mp4" << false;
    QTest::newRow("network share") << "//host/share/x.mp4" << false;
    QTest::newRow("network share, backslashes") << "\\\\host\\share\\x.mp4" << false;
    // A URL parser can take the drive letter for a one-letter scheme, so having some scheme must
    // not be enough.
    QTest::newRow("drive path") << "C:/Videos/x.mp4" << false;
    QTest::newRow("drive path, backslashes") << "C:\\Videos\\x.mp4" << false;
    QTest::newRow("relative path") << "intro.mp4" << false;
    QTest::newRow("data url") << "data:video/mp4;base64,AAAA" << false;
    QTest::newRow("rtmp") << "rtmp://live.example.com/app/stream" << false;
    QTest::newRow("ftp") << "ftp://files.example.com/a.mp4" << false;
    // mpv has its own handling for this scheme and the three below. They are refused all the same,
    // as only http and https with a host may pass.
    QTest::newRow("site extractor") << "ytdl://abc" << false;
    QTest::newRow("lavfi") << "lavfi://testsrc" << false;
    QTest::newRow("edl") << "edl://a.mp4,0,10" << false;
    QTest::newRow("memory") << "memory://abc" << false;
}

void TestPlayerValues::isOpenable()
{
    QFETCH(QString, url);
    QFETCH(bool, openable);
    QCOMPARE(MediaKitEngine::isOpenable(url), openable);
}

void TestPlayerValues::isLocalFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("local");
    QTest::newRow("absolute path") << "/home/u/.cache/lumivor/intro.mp4" << true;
    // Starts with a slash like an absolute path but names another host, so a test of the first
    // character alone would wrongly accept it.
    QTest::newRow("network share") << "//host/share/intro.mp4" << false;
    QTest::newRow("network share, backslashes") << "\\\\host\\share\\intro.mp4" << false;
    QTest::newRow("relative path") << "intro.mp4" << false;
    // The function takes plain paths, so even a URL of a local file is refused; callers have to
    // convert it first, as QUrl::toLocalFile() does.
    QTest::newRow("file url") << "file:///home/u/intro.mp4" << false;
    QTest::newRow("web url") << "https://cdn.example.com/a.mp4" << false;
    QTest::newRow("empty") << "" << false;
}

void TestPlayerValues::isLocalFile()
{
    QFETCH(QString, path);
    QFETCH(bool, local);
    QCOMPARE(MediaKitEngine::isLocalFile(path), local);
}

void TestPlayerValues::closedEventsReachCurrentListenersInOrder()
{
    QSignalSpy early(&PlaybackEvents::instance(), &PlaybackEvents::closed);
    PlaybackEvents::notifyClosed(12);
    // Attached between the two notifications, so it may see only the second one.
    QSignalSpy late(&PlaybackEvents::instance(), &PlaybackEvents::closed);
    PlaybackEvents::notifyClosed(34);
    // No event loop runs between the calls and these checks, so both events must have been
    // delivered by the time notifyClosed() returns.
    QCOMPARE(early.size(), 2);
    QCOMPARE(early.at(0).at(0).toLongLong(), 12);
    QCOMPARE(early.at(1).at(0).toLongLong(), 34);
    QCOMPARE(late.size(), 1); // a later listener misses earlier events
    QCOMPARE(late.at(0).at(0).toLongLong(), 34);
}

// Runs under a QCoreApplication, so no display is needed; a test that creates windows cannot be
// added here.
QTEST_GUILESS_MAIN(TestPlayerValues)
#include "tst_player_values.moc"
