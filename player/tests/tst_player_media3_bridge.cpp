/*
 * Tests the bridge between the player engine and its Android host without a device, from the bytes
 * of a reply up to the snapshots an engine publishes. A LoopbackMessenger carries encoded messages
 * between Media3HostApi or EventChannel on one side and a FakeMedia3Host on the other. The lower
 * tests call the host API and the event channel directly on messengers of their own. The engine
 * tests build an EngineRig on the shared default messenger: each operation reaches
 * ScriptedPlayer::react, whose states travel back on the state stream and are collected in the
 * rig's seen list.
 */
#include "android/event_channel.h"
#include "android/media3_codec.h"
#include "android/media3_engine.h"
#include "android/media3_host_api.h"
#include "support/fake_media3_host.h"
#include "support/loopback_messenger.h"
#include "support/metatypes.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace lv;
using lv::test::FakeMedia3Host;
using lv::test::HostCall;
using lv::test::LoopbackMessenger;
using std::chrono::milliseconds;

// Lets these types travel through test data columns and be read back from recorded signal
// arguments.
Q_DECLARE_METATYPE(lv::ChannelValue)
Q_DECLARE_METATYPE(std::optional<QByteArray>)
Q_DECLARE_METATYPE(std::chrono::milliseconds)
Q_DECLARE_METATYPE(lv::PlatformError)

namespace {

// Host results have no empty state, which waitFor needs.
template<typename T>
T run(QCoro::Task<T> task)
{
    // The wrapper coroutine fills this optional while waitFor runs the event loop, so it is set
    // once waitFor returns. The reference handed to the coroutine stays valid because this frame
    // is blocked until then.
    std::optional<T> result;
    QCoro::waitFor([](QCoro::Task<T> task, std::optional<T> &out) -> QCoro::Task<> {
        out.emplace(co_await std::move(task));
    }(std::move(task), result));
    return std::move(*result);
}

void run(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

// What an operation threw, if it threw an engine failure.
std::optional<EngineFailure> failureOf(QCoro::Task<> task)
{
    std::optional<EngineFailure> out;
    QCoro::waitFor([](QCoro::Task<> task, std::optional<EngineFailure> &out) -> QCoro::Task<> {
        // Only EngineFailure becomes a return value. An empty optional therefore means that the
        // operation finished, and another kind of exception is not mistaken for success.
        try {
            co_await std::move(task);
        } catch (const EngineFailure &failure) {
            out.emplace(failure);
        }
    }(std::move(task), out));
    return out;
}

// Builds replies as the host would send them, so that a test can feed raw bytes to the unwrapping
// code.
QByteArray encode(const ChannelValue &value)
{
    return Media3MessageCodec::instance().encodeMessage(value);
}

// One player of the host as the desktop engine's contract tests play it: a
// 20 s clip of 640x360 with one embedded text track "1", and three faults.
struct ScriptedPlayer
{
    static constexpr qint64 kDuration = 20000;

    // Carried from call to call: play, pause and seekTo change the state that the last open left
    // behind.
    PlayerStateMessage state;
    bool textTrack = false;

    // Returns the states the host publishes for one call, in order. The arguments are read by
    // position, with the player id at 0 and the operation's own value at 1, and open needs a
    // MediaSourceMessage there.
    QList<PlayerStateMessage> react(const HostCall &call)
    {
        const QString &m = call.method;
        if (m == QLatin1String("open")) {
            const auto *source = call.arguments.value(1).message<MediaSourceMessage>();
            // Starting from a fresh message drops the error, the end flag and the picture size of
            // the previous media. contractFaults relies on this when it opens a good clip after a
            // failed one.
            state = PlayerStateMessage();
            state.playerId = call.playerId();
            state.positionMs = source->startMs;
            state.buffering = true;
            textTrack = false;
            PlayerStateMessage loading = state; // before the length is known
            if (source->url.endsWith(QLatin1String("/gone"))) {
                state.buffering = false;
                state.errorCode = QStringLiteral("ERROR_CODE_IO_BAD_HTTP_STATUS");
                state.errorMessage = QStringLiteral("Response code: 404");
                state.httpStatus = 404;
                return {loading, state};
            }
            // Unlike the other two faults, a stall leaves buffering set while it reports the
            // error.
            if (source->url.endsWith(QLatin1String("/stall"))) {
                state.errorCode = QStringLiteral("ERROR_CODE_IO_NETWORK_CONNECTION_TIMEOUT");
                state.errorMessage = QStringLiteral("timeout");
                return {loading, state};
            }
            if (source->url.contains(QLatin1String(".invalid/"))) {
                state.buffering = false;
                state.errorCode = QStringLiteral("ERROR_CODE_IO_NETWORK_CONNECTION_FAILED");
                state.errorMessage = QStringLiteral("Unable to resolve host");
                return {loading, state};
            }
            state.buffering = false;
            state.playing = true;
            state.durationMs = kDuration;
            state.videoWidth = 640;
            state.videoHeight = 360;
            // Two states: the loading one at the start position, then one 400 ms further on.
            // Opened at 0 this gives 0 and 400; opened at 19800 the second is cut to 20000 and
            // counts as ended.
            return {loading, advance(400)};
        }
        if (m == QLatin1String("pause")) {
            state.playing = false;
            return {state};
        }
        if (m == QLatin1String("play")) {
            // After the end, play alone does not restart the clip. A seekTo has to clear the ended
            // flag first.
            state.playing = !state.ended;
            return {advance(300)};
        }
        if (m == QLatin1String("seekTo")) {
            state.positionMs = *call.arguments.value(1).toInt();
            state.ended = false;
            // Advancing by 0 keeps the position but works out the buffer, the end flag and the cue
            // again. A seek to 20000 would thus end the clip at once.
            return {advance(0)};
        }
        if (m == QLatin1String("selectTextTrack")) {
            // Only track "1" exists, so a null id and an unknown one such as "7" both switch the
            // text off.
            textTrack = call.arguments.value(1).toText() == QStringLiteral("1");
            return {advance(0)};
        }
        // Calls such as setSpeed and dispose publish no state, so tests have to look for them in
        // the host's call log.
        return {};
    }

    // Plays on by the given time; the end of the clip completes it.
    PlayerStateMessage advance(qint64 ms)
    {
        // A paused player keeps its position, which lets a seek while paused be compared exactly.
        if (state.playing)
            state.positionMs = std::min(state.positionMs + ms, kDuration);
        // The buffer runs 5 s ahead but not past the clip: position 400 gives 5400, and position
        // 16000 gives 20000.
        state.bufferedMs = std::min(state.positionMs + 5000, kDuration);
        if (state.positionMs >= kDuration) {
            state.ended = true;
            state.playing = false;
        }
        state.cueText = textTrack ? std::optional(QStringLiteral("اولین جمله")) : std::nullopt;
        return state;
    }
};

// A fake host on the process's loopback channel, an engine from it and every
// snapshot it publishes.
struct EngineRig
{
    // Order matters here: the host needs its next id and its script before the engine is created,
    // because create() already talks to it. If creation fails, engine stays null, which the tests
    // check before they use it.
    explicit EngineRig(LoopbackMessenger &messenger) : host(messenger)
    {
        host.nextPlayerId = nextId;
        // Captures this, so the rig has to stay at one address for as long as the host may run the
        // script. The create call publishes no state.
        host.script = [this](const HostCall &call) {
            return call.method == QLatin1String("create") ? QList<PlayerStateMessage>() : player.react(call);
        };
        auto created = run(Media3Engine::create());
        if (created.value())
            engine = std::move(*created.value());
        nextId = host.nextPlayerId;
        if (engine) {
            // The engine is both sender and context, so the connection ends with it.
            QObject::connect(engine.get(), &PlayerEngine::snapshots, engine.get(),
                             [this](const PlaybackSnapshot &snapshot) { seen.append(snapshot); });
        }
    }

    // Gives a default snapshot while nothing has arrived, so that tests can poll it straight after
    // an operation.
    PlaybackSnapshot last() const { return seen.isEmpty() ? PlaybackSnapshot{} : seen.last(); }

    // Ids go on rising across rigs, as on a host that lives for the process.
    static inline qint64 nextId = 1;
    FakeMedia3Host host;
    ScriptedPlayer player;
    // Declared after host and therefore destroyed before it, while the fake host still exists.
    std::unique_ptr<Media3Engine> engine;
    QList<PlaybackSnapshot> seen;
};

// A minimal state for pushing by hand, past the scripted player; the other fields keep their
// defaults.
PlayerStateMessage stateOf(qint64 playerId, qint64 positionMs)
{
    PlayerStateMessage state;
    state.playerId = playerId;
    state.positionMs = positionMs;
    return state;
}

} // namespace

// Rows and tests pair up by name, with each _data slot filling the table that its test fetches
// from. Tests that need an engine share m_messenger, since Media3Engine::create() takes no
// messenger; the host API and event channel tests make local ones and so cannot disturb it.
class TestMedia3Bridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void channelNames();
    void replyUnwrapping_data();
    void replyUnwrapping();
    void hostCalls_data();
    void hostCalls();
    void hostFailures_data();
    void hostFailures();
    void eventChannel();
    void snapshotOf_data();
    void snapshotOf();
    void openSends_data();
    void openSends();
    void statesFilteredByPlayerId();
    void createFailsWithTheHost();
    void hostErrorsOfOperations();
    void contractOpenReportsTheMedia();
    void contractStartPosition();
    void contractPauseSeekAndSpeed();
    void contractCompletionAndReplay();
    void contractEmbeddedTextTrack();
    void contractFaults_data();
    void contractFaults();
    void contractNothingAfterDispose();

private:
    LoopbackMessenger m_messenger;
};

void TestMedia3Bridge::initTestCase()
{
    // The engines' shared host API and state stream speak over this channel.
    BinaryMessenger::setDefaultMessenger(&m_messenger);
}

void TestMedia3Bridge::channelNames()
{
    // A name is the fixed prefix, the API, then the method. A suffix, when given, comes last,
    // which lets two APIs share one messenger without hearing each other.
    QCOMPARE(Media3HostApi().channelName(QStringLiteral("seekTo")),
             QStringLiteral("lumivor.channel.lv_player.Media3HostApi.seekTo"));
    QCOMPARE(Media3HostApi(nullptr, QStringLiteral("tv")).channelName(QStringLiteral("open")),
             QStringLiteral("lumivor.channel.lv_player.Media3HostApi.open.tv"));
    QCOMPARE(Media3HostApi::playerStatesChannelName(), QStringLiteral("lumivor.channel.lv_player.Media3Events.playerStates"));
}

// A reply is an encoded list whose length tells its meaning: one element is a value, while two or
// three are the host's error as code, message and details. Bytes that are absent or empty mean
// that nobody answered on the channel.
void TestMedia3Bridge::replyUnwrapping_data()
{
    QTest::addColumn<std::optional<QByteArray>>("reply");
    QTest::addColumn<bool>("noneIsValid");
    QTest::addColumn<QString>("code"); // empty: a value
    QTest::addColumn<QString>("message");
    QTest::addColumn<ChannelValue>("value"); // the value, or the error's details

    const std::optional<QByteArray> none;
    const QString noConnection = QStringLiteral("Unable to establish connection on channel: \"ch\".");
    QTest::newRow("no reply") << none << true << "channel-error" << noConnection << ChannelValue();
    QTest::newRow("empty reply") << std::optional(QByteArray()) << false << "channel-error" << noConnection
                                 << ChannelValue();
    // This row and the next send the same bytes. Only noneIsValid decides whether the null is an
    // error or a valid result.
    QTest::newRow("[null] for a required value")
        << std::optional(encode(ChannelList{ChannelValue()})) << false << "null-error"
        << "Host platform returned null value for non-null return value." << ChannelValue();
    QTest::newRow("[null] where none is valid") << std::optional(encode(ChannelList{ChannelValue()})) << true
                                                << QString() << QString() << ChannelValue();
    QTest::newRow("empty list") << std::optional(encode(ChannelList{})) << true << QString() << QString()
                                << ChannelValue();
    QTest::newRow("a value") << std::optional(encode(ChannelList{7})) << false << QString() << QString()
                             << ChannelValue(7);
    QTest::newRow("three elements: the host's error")
        << std::optional(encode(ChannelList{QStringLiteral("E_HOST"), QStringLiteral("refused"),
                                            ChannelList{QStringLiteral("x"), 1}}))
        << true << "E_HOST" << "refused" << ChannelValue(ChannelList{QStringLiteral("x"), 1});
    // Two elements are enough for an error. The missing details come back as null, and noneIsValid
    // plays no part.
    QTest::newRow("error without message or details")
        << std::optional(encode(ChannelList{QStringLiteral("E_HOST"), ChannelValue()})) << false << "E_HOST"
        << QString() << ChannelValue();
    // The list has the shape of an error, but its code is a number, so the reply is reported as
    // undecodable rather than passed on with a made-up code.
    QTest::newRow("error with a code that is no text")
        << std::optional(encode(ChannelList{1, QStringLiteral("m"), ChannelValue()})) << true << "decode-error"
        << QString() << ChannelValue();
    QTest::newRow("not a list") << std::optional(encode(5)) << true << "decode-error" << QString() << ChannelValue();
    QTest::newRow("not the codec's bytes") << std::optional(QByteArray("\x63")) << true << "decode-error"
                                           << QString() << ChannelValue();
}

void TestMedia3Bridge::replyUnwrapping()
{
    QFETCH(std::optional<QByteArray>, reply);
    QFETCH(bool, noneIsValid);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(ChannelValue, value);
    const HostResult<ChannelValue> result = Media3HostApi::extractReplyValue(reply, QStringLiteral("ch"), noneIsValid);
    // An empty code marks the rows that expect success; in those, value is the result instead of
    // the error's details.
    if (code.isEmpty()) {
        QVERIFY2(result.isSuccess(), qPrintable(result.error() ? result.error()->toString() : QString()));
        QVERIFY(*result.value() == value);
        return;
    }
    QVERIFY(!result.isSuccess());
    QCOMPARE(result.error()->code, code);
    // The message of a decode error is left open when the row names none. For other codes an empty
    // message in the row is compared too, so an error without a message must not gain one.
    if (!message.isEmpty() || code != QLatin1String("decode-error"))
        QCOMPARE(result.error()->message.value_or(QString()), message);
    QVERIFY(result.error()->details == value);
}

void TestMedia3Bridge::hostCalls_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<ChannelValue>("arguments"); // as the host decoded them

    // The expected arguments are what the host sees after a full round of encoding and decoding,
    // with 9 as the player id in front.
    MediaSourceMessage source;
    source.url = QStringLiteral("https://cdn/a.mp4");
    source.startMs = 12000;
    QTest::newRow("open") << "open" << ChannelValue(ChannelList{9, source});
    QTest::newRow("play") << "play" << ChannelValue(ChannelList{9});
    QTest::newRow("pause") << "pause" << ChannelValue(ChannelList{9});
    QTest::newRow("seekTo") << "seekTo" << ChannelValue(ChannelList{9, 61500});
    // A speed without a fraction, written as 1.0 so that the row holds a real and not an integer.
    QTest::newRow("setSpeed as a real") << "setSpeed" << ChannelValue(ChannelList{9, 1.0});
    QTest::newRow("selectTextTrack") << "selectTextTrack" << ChannelValue(ChannelList{9, QStringLiteral("3")});
    // No track travels as an explicit null, so the list still has two elements.
    QTest::newRow("selectTextTrack none") << "selectTextTrack" << ChannelValue(ChannelList{9, ChannelValue()});
    QTest::newRow("dispose") << "dispose" << ChannelValue(ChannelList{9});
}

void TestMedia3Bridge::hostCalls()
{
    QFETCH(QString, method);
    QFETCH(ChannelValue, arguments);
    LoopbackMessenger messenger;
    // Both ends need the same suffix, as it is part of the channel names they meet on.
    FakeMedia3Host host(messenger, QStringLiteral("s"));
    Media3HostApi api(&messenger, QStringLiteral("s"));
    const ChannelList &args = *arguments.list();

    HostResult<void> result;
    // Inputs are taken from the expected arguments, so each row serves as both input and result. A
    // method not named here falls through to dispose, which the check of the recorded method then
    // catches.
    if (method == QLatin1String("open"))
        result = run(api.open(9, *args.at(1).message<MediaSourceMessage>()));
    else if (method == QLatin1String("play"))
        result = run(api.play(9));
    else if (method == QLatin1String("pause"))
        result = run(api.pause(9));
    else if (method == QLatin1String("seekTo"))
        result = run(api.seekTo(9, *args.at(1).toInt()));
    else if (method == QLatin1String("setSpeed"))
        result = run(api.setSpeed(9, *args.at(1).toReal()));
    else if (method == QLatin1String("selectTextTrack"))
        result = run(api.selectTextTrack(9, args.at(1).toText()));
    else
        result = run(api.dispose(9));
    QVERIFY(result.isSuccess());
    QCOMPARE(host.calls.size(), 1);
    QCOMPARE(host.calls.at(0).method, method);
    QVERIFY2(ChannelValue(host.calls.at(0).arguments) == arguments,
             qPrintable(channelValueText(host.calls.at(0).arguments)));

    // create sends no message and gets the host's id.
    host.nextPlayerId = 41;
    // The row's own call is at index 0 of the log, so create is at index 1. The -1 stands for a
    // failed create, which shows up as a plain mismatch with 41.
    const HostResult<qint64> created = run(api.create());
    QCOMPARE(created.value() ? *created.value() : -1, qint64(41));
    QVERIFY(host.calls.at(1).arguments.isEmpty());
}

void TestMedia3Bridge::hostFailures_data()
{
    QTest::addColumn<QString>("method");
    // Holds a FakeMedia3Host::Answer as an int; the test casts it back.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");

    using A = FakeMedia3Host::Answer;
    QTest::newRow("create silent") << "create" << int(A::Silent) << "channel-error"
                                   << "Unable to establish connection on channel: "
                                      "\"lumivor.channel.lv_player.Media3HostApi.create\".";
    QTest::newRow("pause silent") << "pause" << int(A::Silent) << "channel-error"
                                  << "Unable to establish connection on channel: "
                                     "\"lumivor.channel.lv_player.Media3HostApi.pause\".";
    // A null answer matters only where a value is due: create has to return an id and fails, while
    // pause in the next rows returns nothing and succeeds.
    QTest::newRow("create [null]") << "create" << int(A::Null) << "null-error"
                                   << "Host platform returned null value for non-null return value.";
    QTest::newRow("pause [null] is fine") << "pause" << int(A::Null) << QString() << QString();
    QTest::newRow("create error") << "create" << int(A::Error) << "ERROR_HOST" << "The host refused.";
    QTest::newRow("seekTo error") << "seekTo" << int(A::Error) << "ERROR_HOST" << "The host refused.";
}

void TestMedia3Bridge::hostFailures()
{
    QFETCH(QString, method);
    QFETCH(int, answer);
    QFETCH(QString, code);
    QFETCH(QString, message);
    LoopbackMessenger messenger;
    FakeMedia3Host host(messenger);
    host.answer(method, FakeMedia3Host::Answer(answer));
    Media3HostApi api(&messenger);
    // Points into created or done, which is why both are declared outside the branches: they have
    // to live until the last check.
    const PlatformError *error = nullptr;
    // Needs a starting value, since a host result has no empty state; create's answer replaces the
    // 0.
    HostResult<qint64> created(0);
    HostResult<void> done;
    if (method == QLatin1String("create")) {
        created = run(api.create());
        error = created.error();
    } else {
        done = run(method == QLatin1String("pause") ? api.pause(1) : api.seekTo(1, 5));
        error = done.error();
    }
    if (code.isEmpty()) {
        QVERIFY(!error);
        return;
    }
    QVERIFY(error);
    QCOMPARE(error->code, code);
    QCOMPARE(error->message.value_or(QString()), message);
    // Only an error made by the host carries details of its own to compare.
    if (answer == int(FakeMedia3Host::Answer::Error))
        QVERIFY(error->details == host.error.details);
}

void TestMedia3Bridge::eventChannel()
{
    LoopbackMessenger messenger;
    FakeMedia3Host host(messenger);
    const QString name = Media3HostApi::playerStatesChannelName();
    EventChannel channel(name, &messenger, Media3MessageCodec::instance());
    // The spies are attached before listen(), so that no early event is missed.
    QSignalSpy events(&channel, &EventChannel::event);
    QSignalSpy errors(&channel, &EventChannel::error);
    QSignalSpy ended(&channel, &EventChannel::ended);

    // An empty optional means that the host accepted the call.
    QCOMPARE(run(channel.listen()), std::optional<PlatformError>());
    QCOMPARE(host.streamCalls, QStringList{QStringLiteral("listen")});

    host.pushState(stateOf(1, 500));
    host.pushError(QStringLiteral("E_STREAM"), QStringLiteral("broken"), 3);
    // Bytes the codec cannot read come out as an error with code decode-error and do not end the
    // stream; the empty message after them does.
    messenger.sendToClient(name, QByteArray("\x05"));
    messenger.sendToClient(name, QByteArray());
    // The end was sent last, so the events and errors before it can be counted once it arrives.
    // The wait succeeds only if the signal comes during it, which relies on messages being
    // delivered from the event loop and not inside the send.
    QVERIFY(ended.wait(1000));
    QCOMPARE(events.size(), 1);
    QVERIFY(events.at(0).at(0).value<ChannelValue>() == ChannelValue(stateOf(1, 500)));
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors.at(0).at(0).value<PlatformError>(),
             (PlatformError{QStringLiteral("E_STREAM"), QStringLiteral("broken"), 3}));
    QCOMPARE(errors.at(1).at(0).value<PlatformError>().code, QStringLiteral("decode-error"));

    QCOMPARE(run(channel.cancel()), std::optional<PlatformError>());
    QCOMPARE(host.streamCalls, (QStringList{QStringLiteral("listen"), QStringLiteral("cancel")}));
    // Cancelling also takes the client's handler off the messenger, so the state pushed next finds
    // no listener. The short wait gives a stray event time to show up before the count is checked.
    QVERIFY(!messenger.hasClientHandler(name));
    host.pushState(stateOf(1, 900));
    QTest::qWait(20);
    QCOMPARE(events.size(), 1);

    // Without a host on the channel, listening says so.
    LoopbackMessenger empty;
    EventChannel lonely(name, &empty, Media3MessageCodec::instance());
    const std::optional<PlatformError> refused = run(lonely.listen());
    QVERIFY(refused);
    QCOMPARE(refused->code, QStringLiteral("channel-error"));
}

void TestMedia3Bridge::snapshotOf_data()
{
    QTest::addColumn<std::optional<QString>>("errorCode");
    QTest::addColumn<int>("httpStatus"); // 0: absent
    QTest::addColumn<bool>("network");

    // The code alone decides whether there is an error, and whether it is a network one: 403 comes
    // with an HTTP code and is not, while the failed connection has no status and is.
    QTest::newRow("no error code") << std::optional<QString>() << 0 << false;
    QTest::newRow("refused with 403") << std::optional<QString>("ERROR_CODE_IO_BAD_HTTP_STATUS") << 403 << false;
    QTest::newRow("network") << std::optional<QString>("ERROR_CODE_IO_NETWORK_CONNECTION_FAILED") << 0 << true;
    // A status without a code is no error.
    QTest::newRow("status alone") << std::optional<QString>() << 500 << false;
}

void TestMedia3Bridge::snapshotOf()
{
    QFETCH(std::optional<QString>, errorCode);
    QFETCH(int, httpStatus);
    QFETCH(bool, network);
    PlayerStateMessage state;
    // The numbers differ from one another, so swapped fields would show. The three flags are all
    // set, though a real player would hardly report them together, so that a dropped one would
    // show as well.
    state.playerId = 4;
    state.positionMs = 1234;
    state.durationMs = 5678;
    state.bufferedMs = 2000;
    state.playing = true;
    state.buffering = true;
    state.ended = true;
    state.videoWidth = 1920;
    state.videoHeight = 1080;
    state.errorCode = errorCode;
    state.errorMessage = QStringLiteral("host text");
    // Row value 0 leaves the optional unset, which differs from a status of 0.
    if (httpStatus)
        state.httpStatus = httpStatus;
    state.cueText = QStringLiteral("cue");

    PlaybackSnapshot expected;
    expected.position = milliseconds(1234);
    expected.duration = milliseconds(5678);
    expected.buffered = milliseconds(2000);
    expected.playing = true;
    expected.buffering = true;
    expected.completed = true;
    expected.width = 1920;
    expected.height = 1080;
    // The state has an error message in each row, yet without a code the snapshot must carry no
    // error.
    if (errorCode) {
        expected.error = PlaybackError(*errorCode, QStringLiteral("host text"),
                                       httpStatus ? std::optional(httpStatus) : std::nullopt);
    }
    expected.subtitle = QStringLiteral("cue");
    const PlaybackSnapshot snapshot = Media3Engine::snapshotOf(state);
    QCOMPARE(snapshot, expected);
    QCOMPARE(snapshot.error.has_value() && snapshot.error->isNetwork(), network);
}

void TestMedia3Bridge::openSends_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<milliseconds>("start");
    QTest::addColumn<std::optional<QString>>("downloadId");
    QTest::addColumn<qint64>("startMs");

    const std::optional<QString> none;
    // A download id is expected only when the url starts with the exact, lower-case prefix:
    // "lv-download:abc-12" gives "abc-12". The prefix alone gives an id that is present but empty,
    // which is not the same as none.
    QTest::newRow("web stream") << "https://cdn/a.mp4" << milliseconds(0) << none << qint64(0);
    QTest::newRow("downloaded item") << "lv-download:abc-12" << milliseconds(5000)
                                     << std::optional<QString>("abc-12") << qint64(5000);
    QTest::newRow("download prefix alone") << "lv-download:" << milliseconds(0) << std::optional<QString>("")
                                           << qint64(0);
    QTest::newRow("prefix not at the start") << "https://cdn/lv-download:x" << milliseconds(0) << none << qint64(0);
    QTest::newRow("prefix in capitals") << "LV-DOWNLOAD:x" << milliseconds(0) << none << qint64(0);
    // The contract's positions are whole milliseconds: 1.9999 s arrives as 1999 ms.
    QTest::newRow("1.9999 s") << "https://cdn/a.mp4"
                              << std::chrono::duration_cast<milliseconds>(std::chrono::duration<double>(1.9999))
                              << none << qint64(1999);
}

void TestMedia3Bridge::openSends()
{
    QFETCH(QString, url);
    QFETCH(milliseconds, start);
    QFETCH(std::optional<QString>, downloadId);
    QFETCH(qint64, startMs);
    EngineRig rig(m_messenger);
    QVERIFY(rig.engine);
    // The third argument is expected as the message's subtitle and the fourth as its title, so a
    // swap of the two fails the comparison below.
    run(rig.engine->open(url, start, QStringLiteral("S2 E5"), QStringLiteral("عنوان")));
    const QList<HostCall> opens = rig.host.callsOf(QStringLiteral("open"));
    QCOMPARE(opens.size(), 1);
    QCOMPARE(opens.at(0).playerId(), rig.engine->playerId());
    const auto *source = opens.at(0).arguments.value(1).message<MediaSourceMessage>();
    QVERIFY(source);
    MediaSourceMessage expected;
    // The url is sent whole, even when a download id was taken from it.
    expected.url = url;
    expected.downloadId = downloadId;
    expected.startMs = startMs;
    expected.title = QStringLiteral("عنوان");
    expected.subtitle = QStringLiteral("S2 E5");
    // The text comparison comes first because its failure prints both messages; the equality check
    // after it covers the fields themselves.
    QCOMPARE(source->toString(), expected.toString());
    QVERIFY(*source == expected);
}

void TestMedia3Bridge::statesFilteredByPlayerId()
{
    EngineRig first(m_messenger);
    EngineRig second(m_messenger);
    QVERIFY(first.engine && second.engine);
    QVERIFY(first.engine->playerId() != second.engine->playerId());
    const qint64 a = first.engine->playerId();
    const qint64 b = second.engine->playerId();

    // All states go out through the first rig's host, since both engines listen on the same
    // channel and must pick out their own by id.
    first.host.pushState(stateOf(a, 100));
    first.host.pushState(stateOf(b, 200));
    first.host.pushState(stateOf(a + b + 100, 300)); // a player of nobody here
    first.host.pushState(stateOf(a, 400));
    // Waits a fixed time rather than for a count, as the point is also that no further states
    // arrive.
    QTest::qWait(30);
    QCOMPARE(first.seen.size(), 2);
    QCOMPARE(first.seen.at(0).position, milliseconds(100));
    QCOMPARE(first.seen.at(1).position, milliseconds(400));
    QCOMPARE(second.seen.size(), 1);
    QCOMPARE(second.seen.at(0).position, milliseconds(200));

    // One engine's dispose leaves the shared stream to the others.
    run(first.engine->dispose());
    first.host.pushState(stateOf(b, 500));
    first.host.pushState(stateOf(a, 600));
    QTest::qWait(30);
    // The second engine gets 500 as its second state, while the first stays at two although 600
    // carried its id.
    QCOMPARE(second.seen.size(), 2);
    QCOMPARE(first.seen.size(), 2);
}

void TestMedia3Bridge::createFailsWithTheHost()
{
    FakeMedia3Host host(m_messenger);
    // The rig is not used here because the host has to be told to fail before the engine asks it
    // for a player.
    host.answer(QStringLiteral("create"), FakeMedia3Host::Answer::Null);
    auto created = run(Media3Engine::create());
    QVERIFY(!created.isSuccess());
    QCOMPARE(created.error()->code, QStringLiteral("null-error"));

    host.answer(QStringLiteral("create"), FakeMedia3Host::Answer::Silent);
    created = run(Media3Engine::create());
    QCOMPARE(created.error()->code, QStringLiteral("channel-error"));
}

void TestMedia3Bridge::hostErrorsOfOperations()
{
    EngineRig rig(m_messenger);
    QVERIFY(rig.engine);
    // hostError is for errors on the state stream. Failures of single operations are thrown to
    // their caller, and the spy has to stay empty through them.
    QSignalSpy errors(rig.engine.get(), &Media3Engine::hostError);
    rig.host.answer(QStringLiteral("open"), FakeMedia3Host::Answer::Error);
    rig.host.answer(QStringLiteral("pause"), FakeMedia3Host::Answer::Silent);
    // Thrown from the operation, with the host's code and message.
    std::optional<EngineFailure> failure = failureOf(rig.engine->open(QStringLiteral("https://cdn/a.mp4"), {}, {}, {}));
    QVERIFY(failure);
    QCOMPARE(failure->error().code(), rig.host.error.code);
    QCOMPARE(failure->error().message(), rig.host.error.message);
    QVERIFY2(QString::fromUtf8(failure->what()).startsWith(QStringLiteral("Media3Engine.open failed:")), failure->what());
    failure = failureOf(rig.engine->pause());
    QVERIFY(failure);
    // A silent host leaves no code of its own, so the channel's error stands in.
    QCOMPARE(failure->error().code(), QStringLiteral("channel-error"));
    // A host error is no player error: no snapshot carries it.
    QTest::qWait(30);
    QVERIFY(rig.seen.isEmpty());
    QVERIFY(errors.isEmpty());
    // The earlier failures do not spoil the engine: an operation the host answers still succeeds.
    QVERIFY(!failureOf(rig.engine->play()));

    // An error envelope on the shared stream reaches every engine.
    rig.host.pushError(QStringLiteral("E_STREAM"), std::nullopt);
    QVERIFY(errors.wait(1000));
    QCOMPARE(errors.at(0).at(0).value<PlatformError>().code, QStringLiteral("E_STREAM"));
}

// The desktop engine's contract tests, played by the host's scripted player.
void TestMedia3Bridge::contractOpenReportsTheMedia()
{
    EngineRig rig(m_messenger);
    QVERIFY(rig.engine);
    run(rig.engine->open(QStringLiteral("https://cdn/clip-360.mp4"), {}, {}, {}));
    // open() returns when the host has answered the call, while the states come separately on the
    // stream, so the result is polled.
    QTRY_VERIFY(rig.last().playing);
    const PlaybackSnapshot s = rig.last();
    QCOMPARE(s.width, 640);
    QCOMPARE(s.height, 360);
    // The script moves on by 400 ms after loading, so the position is 400 and the buffer 5400.
    QVERIFY(s.position > milliseconds(300));
    QCOMPARE(s.duration, milliseconds(20000));
    QVERIFY(s.buffered > s.position);
    QVERIFY(!s.completed);
    QVERIFY(!s.error);
    QVERIFY(!s.subtitle);
    // Before the media's length was known, snapshots said 0 and buffering.
    QCOMPARE(rig.seen.first().duration, milliseconds(0));
    QVERIFY(rig.seen.first().buffering);
}

void TestMedia3Bridge::contractStartPosition()
{
    EngineRig rig(m_messenger);
    QVERIFY(rig.engine);
    run(rig.engine->open(QStringLiteral("https://cdn/clip-360.mp4"), milliseconds(12000), {}, {}));
    QTRY_VERIFY(rig.last().playing);
    // Covers the loading snapshot as well: the script gives 12000 and then 12400, so not even the
    // first one may report 0.
    for (const PlaybackSnapshot &s : std::as_const(rig.seen))
        QVERIFY(s.position >= milliseconds(12000) && s.position < milliseconds(15000));
}

void TestMedia3Bridge::contractPauseSeekAndSpeed()
{
    EngineRig rig(m_messenger);
    QVERIFY(rig.engine);
    run(rig.engine->open(QStringLiteral("https://cdn/clip-360.mp4"), {}, {}, {}));
    QTRY_VERIFY(rig.last().playing);

    run(rig.engine->pause());
    QTRY_VERIFY(!rig.last().playing);
    run(rig.engine->seekTo(milliseconds(15000)));
    // Exact because the player is paused: the script's seek adds no time. Playing again then adds
    // 300 ms and gives 15300.
    QTRY_COMPARE(rig.last().position, milliseconds(15000));
    QVERIFY(!rig.last().playing);

    run(rig.engine->setSpeed(2.0));
    run(rig.engine->play());
    QTRY_VERIFY(rig.last().playing && rig.last().position > milliseconds(15000));
    // The scripted player publishes nothing for a speed change, so the call log is the evidence.
    const QList<HostCall> speeds = rig.host.callsOf(QStringLiteral("setSpeed"));
    QCOMPARE(speeds.size(), 1);
    QVERIFY(speeds.at(0).arguments.value(1) == ChannelValue(2.0));
    QCOMPARE(rig.host.callsOf(QStringLiteral("seekTo")).at(0).arguments.value(1).toInt(), std::optional<qint64>(15000));
}

void TestMedia3Bridge::contractCompletionAndReplay()
{
    EngineRig rig(m_messenger);
    QVERIFY(rig.engine);
    run(rig.engine->open(QStringLiteral("https://cdn/clip-360.mp4"), milliseconds(19800), {}, {}));
    // 19800 plus 400 passes the end and is cut to 20000, so this one open already completes the
    // clip.
    QTRY_VERIFY(rig.last().completed);
    QVERIFY(!rig.last().playing);
    QVERIFY(!rig.last().error);
    // Kept open: a seek after the end shows the media again.
    run(rig.engine->seekTo(milliseconds(5000)));
    run(rig.engine->play());
    // The seek clears the end flag but leaves the player stopped at 5000; play then moves it to
    // 5300.
    QTRY_VERIFY(!rig.last().completed && rig.last().playing && rig.last().position > milliseconds(5000));
}

void TestMedia3Bridge::contractEmbeddedTextTrack()
{
    EngineRig rig(m_messenger);
    QVERIFY(rig.engine);
    run(rig.engine->open(QStringLiteral("https://cdn/clip-360.mp4"), milliseconds(1000), {}, {}));
    QTRY_VERIFY(rig.last().playing);
    QVERIFY(!rig.last().subtitle);

    run(rig.engine->selectTextTrack(QStringLiteral("1")));
    QTRY_COMPARE(rig.last().subtitle, std::optional<QString>(QStringLiteral("اولین جمله")));
    run(rig.engine->selectTextTrack(std::nullopt));
    QTRY_VERIFY(!rig.last().subtitle);
    run(rig.engine->selectTextTrack(QStringLiteral("7")));
    // The subtitle was already gone, so polling would pass at once. The fixed wait lets the state
    // for the unknown track arrive before the check.
    QTest::qWait(20);
    QVERIFY(!rig.last().subtitle);
}

void TestMedia3Bridge::contractFaults_data()
{
    // The url picks the script's fault by its ending or by its host name; status 0 means that none
    // is expected.
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("status");
    QTest::newRow("404") << "https://cdn/gone" << "ERROR_CODE_IO_BAD_HTTP_STATUS" << 404;
    QTest::newRow("stalled") << "https://cdn/stall" << "ERROR_CODE_IO_NETWORK_CONNECTION_TIMEOUT" << 0;
    QTest::newRow("unresolvable") << "https://media.invalid/clip.mp4" << "ERROR_CODE_IO_NETWORK_CONNECTION_FAILED" << 0;
}

void TestMedia3Bridge::contractFaults()
{
    QFETCH(QString, url);
    QFETCH(QString, code);
    QFETCH(int, status);
    EngineRig rig(m_messenger);
    QVERIFY(rig.engine);
    run(rig.engine->open(url, {}, {}, {}));
    // The host accepts the open call itself, so nothing is thrown. The fault belongs to the media
    // and arrives as a snapshot.
    QTRY_VERIFY(rig.last().error.has_value());
    const PlaybackSnapshot s = rig.last();
    QCOMPARE(s.error->code(), code);
    QCOMPARE(s.error->httpStatus().value_or(0), status);
    QVERIFY(s.error->message() && !s.error->message()->isEmpty());
    QVERIFY(!s.playing);

    // The next open clears it.
    run(rig.engine->open(QStringLiteral("https://cdn/clip-360.mp4"), {}, {}, {}));
    QTRY_VERIFY(rig.last().playing);
    QVERIFY(!rig.last().error);
}

void TestMedia3Bridge::contractNothingAfterDispose()
{
    EngineRig rig(m_messenger);
    QVERIFY(rig.engine);
    run(rig.engine->open(QStringLiteral("https://cdn/clip-360.mp4"), {}, {}, {}));
    QTRY_VERIFY(rig.last().playing);
    // A state the host had in flight when dispose went out.
    rig.host.pushState(stateOf(rig.engine->playerId(), 700));
    run(rig.engine->dispose());
    QVERIFY(rig.engine->isDisposed());
    // Counted only after dispose() has returned, because the state pushed just before may or may
    // not have got through. From here on the number must not change.
    const qsizetype count = rig.seen.size();
    // The engine still knows its player id after dispose, so this state would match its filter.
    rig.host.pushState(stateOf(rig.engine->playerId(), 800));
    QTest::qWait(30);
    QCOMPARE(rig.seen.size(), count);
    QCOMPARE(rig.host.callsOf(QStringLiteral("dispose")).size(), 1);
    QCOMPARE(rig.host.callsOf(QStringLiteral("dispose")).at(0).playerId(), rig.engine->playerId());

    // Operations after dispose send nothing, a second dispose included.
    const qsizetype calls = rig.host.calls.size();
    run(rig.engine->play());
    run(rig.engine->seekTo(milliseconds(1000)));
    run(rig.engine->dispose());
    // run() would have let an exception through, so these late calls must also finish quietly, not
    // just leave the log unchanged.
    QCOMPARE(rig.host.calls.size(), calls);
    QCOMPARE(rig.seen.size(), count);
}

// Gives the tests a QCoreApplication, which is enough for the event loop that the waits and
// coroutines run on; no display is needed.
QTEST_GUILESS_MAIN(TestMedia3Bridge)
#include "tst_player_media3_bridge.moc"
