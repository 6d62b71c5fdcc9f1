/*
 * Drives one host player through the shared host API and republishes its states as snapshots.
 * create() first obtains a player id, and every later operation sends that id along. Operations
 * pass through run(), which turns a failed host result into an exception, while states and stream
 * errors arrive separately by signal. Once dispose() has set m_disposed, operations finish without
 * a host call and signals are ignored.
 */
#include "media3_engine.h"
#include "media3_player_states.h"

namespace lv {

namespace {

const QString kDownloadPrefix = QStringLiteral("lv-download:");

// Gives a disposed engine a task that is already complete, so callers can await it like any other.
QCoro::Task<> nothing()
{
    co_return;
}

} // namespace

// Built without a messenger, so it looks up the default one at each call and may be created before
// that messenger exists.
Media3HostApi &Media3Engine::sharedHost()
{
    static Media3HostApi host;
    return host;
}

QCoro::Task<HostResult<std::unique_ptr<Media3Engine>>> Media3Engine::create()
{
    Media3HostApi &host = sharedHost();
    Media3PlayerStates &states = Media3PlayerStates::shared();
    const HostResult<qint64> id = co_await host.create();
    if (const PlatformError *error = id.error())
        co_return *error;
    // Plain new, because the constructor is private and std::make_unique cannot reach it. No
    // engine exists until the host has given an id.
    co_return std::unique_ptr<Media3Engine>(new Media3Engine(*id.value(), host, states));
}

Media3Engine::Media3Engine(qint64 playerId, Media3HostApi &host, Media3PlayerStates &states)
    : m_playerId(playerId), m_host(host)
{
    // The connection is kept so that dispose() can cut this engine off without touching the others
    // on the same sender.
    m_states = connect(&states, &Media3PlayerStates::state, this, [this](const PlayerStateMessage &state) {
        // The host may still send a state it had in flight when dispose went out.
        if (!m_disposed && state.playerId == m_playerId)
            Q_EMIT snapshots(snapshotOf(state));
    });
    // An error on the shared stream carries no player id to compare, so every engine not yet
    // disposed reports it.
    m_stateErrors = connect(&states, &Media3PlayerStates::error, this, [this](const PlatformError &error) {
        if (!m_disposed)
            Q_EMIT hostError(error);
    });
}

// Sends nothing to the host; asking it to release the player is the job of dispose(), which has to
// be called first.
Media3Engine::~Media3Engine() = default;

MediaSourceMessage Media3Engine::sourceOf(const QString &url, std::chrono::milliseconds start,
                                          const std::optional<QString> &caption, const std::optional<QString> &title)
{
    MediaSourceMessage source;
    source.url = url;
    // The url itself stays whole and the id is added beside it: "lv-download:42" gives downloadId
    // "42", the text after the 12 characters of the prefix. Any other url leaves downloadId unset.
    if (url.startsWith(kDownloadPrefix))
        source.downloadId = url.mid(kDownloadPrefix.size());
    source.startMs = start.count();
    source.title = title;
    source.subtitle = caption;
    return source;
}

PlaybackSnapshot Media3Engine::snapshotOf(const PlayerStateMessage &state)
{
    PlaybackSnapshot snapshot;
    snapshot.position = std::chrono::milliseconds(state.positionMs);
    snapshot.duration = std::chrono::milliseconds(state.durationMs);
    snapshot.buffered = std::chrono::milliseconds(state.bufferedMs);
    snapshot.playing = state.playing;
    snapshot.buffering = state.buffering;
    snapshot.completed = state.ended;
    snapshot.width = int(state.videoWidth);
    snapshot.height = int(state.videoHeight);
    // The code decides whether there is an error at all; a message or HTTP status without a code
    // is ignored.
    if (state.errorCode) {
        const std::optional<int> status =
            state.httpStatus ? std::optional<int>(int(*state.httpStatus)) : std::nullopt;
        snapshot.error = PlaybackError(*state.errorCode, state.errorMessage, status);
    }
    snapshot.subtitle = state.cueText;
    return snapshot;
}

// Both parameters are taken by value so that they live in the coroutine frame. After the wait only
// they are used, not the engine. The exception surfaces where the returned task is awaited.
QCoro::Task<> Media3Engine::run(QString operation, QCoro::Task<HostResult<void>> call)
{
    const HostResult<void> result = co_await std::move(call);
    if (const PlatformError *error = result.error())
        throw EngineFailure(PlaybackError(error->code, error->message),
                            QStringLiteral("Media3Engine.%1 failed: %2").arg(operation, error->toString()));
}

QCoro::Task<> Media3Engine::open(QString url, std::chrono::milliseconds start, std::optional<QString> caption,
                                 std::optional<QString> title)
{
    // This function is not a coroutine, so the disposed check and the host request both happen at
    // the call, not when the task is awaited. The other operations work the same way.
    if (m_disposed)
        return nothing();
    return run(QStringLiteral("open"), m_host.open(m_playerId, sourceOf(url, start, caption, title)));
}

QCoro::Task<> Media3Engine::play()
{
    if (m_disposed)
        return nothing();
    return run(QStringLiteral("play"), m_host.play(m_playerId));
}

QCoro::Task<> Media3Engine::pause()
{
    if (m_disposed)
        return nothing();
    return run(QStringLiteral("pause"), m_host.pause(m_playerId));
}

QCoro::Task<> Media3Engine::seekTo(std::chrono::milliseconds position)
{
    if (m_disposed)
        return nothing();
    return run(QStringLiteral("seekTo"), m_host.seekTo(m_playerId, position.count()));
}

QCoro::Task<> Media3Engine::setSpeed(double rate)
{
    if (m_disposed)
        return nothing();
    return run(QStringLiteral("setSpeed"), m_host.setSpeed(m_playerId, rate));
}

QCoro::Task<> Media3Engine::selectTextTrack(std::optional<QString> id)
{
    if (m_disposed)
        return nothing();
    return run(QStringLiteral("selectTextTrack"), m_host.selectTextTrack(m_playerId, std::move(id)));
}

QCoro::Task<> Media3Engine::dispose()
{
    if (m_disposed)
        return nothing();
    // No snapshot follows; the shared stream stays open for the other engines.
    m_disposed = true;
    // The flag is already set before the request leaves, so a second dispose() returns at once and
    // the engine counts as disposed even if the host answers with an error.
    disconnect(m_states);
    disconnect(m_stateErrors);
    return run(QStringLiteral("dispose"), m_host.dispose(m_playerId));
}

} // namespace lv
