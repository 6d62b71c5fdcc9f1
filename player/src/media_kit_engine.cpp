#include "media_kit_engine.h"

#include "support/this_guard.h"

#include "freed_memory.h"
#include "mpv_video_controller.h"

#include <QCoroSignal>
#include <QDir>
#include <QRegularExpression>
#include <QUrl>

#include <mpv/client.h>

#include <cmath>

namespace lv {

namespace {

using std::chrono::milliseconds;

// Ids of the observed properties (libmpv's reply user data).
enum Observed : quint64 {
    TimePos = 1, Duration, CacheTime, Pause, PausedForCache, CoreIdle, EofReached, VideoWidth, VideoHeight,
    SubText, TrackList, ObservedEnd
};

struct ObservedProperty
{
    Observed id;
    const char *name;
    mpv_format format;
};

constexpr ObservedProperty kObserved[] = {
    {TimePos, "time-pos", MPV_FORMAT_DOUBLE},
    {Duration, "duration", MPV_FORMAT_DOUBLE},
    {CacheTime, "demuxer-cache-time", MPV_FORMAT_DOUBLE},
    {Pause, "pause", MPV_FORMAT_FLAG},
    {PausedForCache, "paused-for-cache", MPV_FORMAT_FLAG},
    {CoreIdle, "core-idle", MPV_FORMAT_FLAG},
    {EofReached, "eof-reached", MPV_FORMAT_FLAG},
    {VideoWidth, "video-params/w", MPV_FORMAT_INT64},
    {VideoHeight, "video-params/h", MPV_FORMAT_INT64},
    {SubText, "sub-text", MPV_FORMAT_STRING},
    // Followed rather than read when a track is chosen: reading waits for the core.
    {TrackList, "track-list", MPV_FORMAT_NODE},
};

milliseconds toMs(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 ? milliseconds(qint64(std::llround(seconds * 1000))) : milliseconds(0);
}

bool isSpecific(const QString &code)
{
    return code == QLatin1String("ERROR_CODE_IO_BAD_HTTP_STATUS") || code.contains(QLatin1String("NETWORK_CONNECTION"));
}

// The value under `key` of a node map, or null.
const mpv_node *valueOf(const mpv_node &map, const char *key)
{
    if (map.format != MPV_FORMAT_NODE_MAP)
        return nullptr;
    for (int i = 0; i < map.u.list->num; ++i) {
        if (qstrcmp(map.u.list->keys[i], key) == 0)
            return &map.u.list->values[i];
    }
    return nullptr;
}

// The ids of the subtitle tracks in a "track-list" value.
QList<qint64> subtitleTracksOf(const mpv_node &tracks)
{
    QList<qint64> out;
    if (tracks.format != MPV_FORMAT_NODE_ARRAY)
        return out;
    for (int i = 0; i < tracks.u.list->num; ++i) {
        const mpv_node &track = tracks.u.list->values[i];
        const mpv_node *type = valueOf(track, "type");
        const mpv_node *id = valueOf(track, "id");
        if (type && type->format == MPV_FORMAT_STRING && qstrcmp(type->u.string, "sub") == 0 && id
            && id->format == MPV_FORMAT_INT64)
            out.append(id->u.int64);
    }
    return out;
}

} // namespace

MediaKitEngineOptions MediaKitEngineOptions::standard()
{
    MediaKitEngineOptions options;
#ifdef LV_LOCAL_SERVICE
    options.trustAnchorFile = qEnvironmentVariable("LV_TRUST_ANCHOR");
#endif
    return options;
}

MediaKitEngine::MediaKitEngine(MediaKitEngineOptions options, QObject *parent)
    : PlayerEngine(parent), m_player(createMpvHandle())
{
    m_videoController = new MpvVideoController(m_player, this);
    m_libmpvOutput = options.videoOutput == QLatin1String("libmpv");
    if (m_player)
        configure(options);
}

MediaKitEngine::~MediaKitEngine()
{
    if (!m_disposed) {
        if (m_player) {
            mpv_set_wakeup_callback(m_player.get(), nullptr, nullptr);
            command({"stop"});
        }
        m_disposed = true;
        if (m_videoController)
            m_videoController->release();
        m_player.reset();
    }
}

void MediaKitEngine::configure(const MediaKitEngineOptions &options)
{
    mpv_handle *h = m_player.get();
    const auto option = [h](const char *name, const QString &value) {
        mpv_set_option_string(h, name, value.toUtf8().constData());
    };
    option("vo", options.videoOutput);
    if (!options.audioOutput.isEmpty())
        option("ao", options.audioOutput);
    // Nothing but the URLs the app gives: no site extractors, scripts or config files.
    option("ytdl", QStringLiteral("no"));
    option("load-scripts", QStringLiteral("no"));
    // The built-in scripts are loaded apart from "load-scripts".
    option("osc", QStringLiteral("no"));
    option("load-stats-overlay", QStringLiteral("no"));
    option("load-osd-console", QStringLiteral("no"));
    option("load-auto-profiles", QStringLiteral("no"));
    option("config", QStringLiteral("no"));
    option("input-default-bindings", QStringLiteral("no"));
    option("input-vo-keyboard", QStringLiteral("no"));
    option("audio-display", QStringLiteral("no"));
    // Software decoding: no probing of hardware decoder interfaces.
    option("hwdec", QStringLiteral("no"));
    option("gpu-hwdec-interop", QStringLiteral("no"));
    // Each frame is handed to the view at its display time, so drawing it never
    // waits: a wait on the render thread would hold every animation of the
    // scene to the video's frame rate.
    option("video-timing-offset", QStringLiteral("0"));
    // Completion and seeks after the end need the file kept open.
    option("keep-open", QStringLiteral("yes"));
    option("idle", QStringLiteral("yes"));
    // The view draws subtitles itself; an embedded track is only read as text.
    option("sid", QStringLiteral("no"));
    option("sub-visibility", QStringLiteral("no"));
    // libmpv does not check certificates unless told to.
    option("tls-verify", QStringLiteral("yes"));
    if (!options.trustAnchorFile.isEmpty())
        option("tls-ca-file", options.trustAnchorFile);
    if (options.networkTimeoutSeconds > 0)
        option("network-timeout", QString::number(options.networkTimeoutSeconds));
    if (mpv_initialize(h) < 0) {
        m_player.reset();
        m_videoController->release();
        return;
    }

    // Demuxer buffers; the first refusal leaves the rest at libmpv's defaults
    // (0.35 has no "demuxer-pause-time-within-cache"). Set and checked one by
    // one: no render context exists yet, so the core waits for nothing of ours.
    const std::pair<const char *, const char *> demuxer[] = {
        {"demuxer-max-bytes", "157286400"},
        {"demuxer-max-back-bytes", "52428800"},
        {"demuxer-readahead-secs", "60"},
        {"demuxer-pause-time-within-cache", "yes"},
    };
    for (const auto &[name, value] : demuxer) {
        if (mpv_set_property_string(h, name, value) < 0)
            break;
    }

    for (const ObservedProperty &property : kObserved)
        mpv_observe_property(h, property.id, property.name, property.format);
    // Warnings too: libmpv 0.35 logs a refused stream's HTTP status as a warning.
    mpv_request_log_messages(h, "warn");
    mpv_set_wakeup_callback(h, [](void *engine) { static_cast<MediaKitEngine *>(engine)->scheduleDrain(); }, this);
}

void MediaKitEngine::scheduleDrain()
{
    // Any thread; one queued drain at a time.
    if (!m_drainQueued.exchange(true))
        QMetaObject::invokeMethod(this, [this] { drain(); }, Qt::QueuedConnection);
}

void MediaKitEngine::drain()
{
    m_drainQueued = false;
    while (m_player && !m_disposed) {
        const mpv_event *event = mpv_wait_event(m_player.get(), 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        handle(*event);
    }
}

void MediaKitEngine::handle(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_GET_PROPERTY_REPLY:
        if (event.error < 0)
            return;
        [[fallthrough]];
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        const bool has = property->format != MPV_FORMAT_NONE && property->data;
        const auto number = [&] { return has ? *static_cast<double *>(property->data) : 0.0; };
        const auto flag = [&](bool fallback) { return has ? *static_cast<int *>(property->data) != 0 : fallback; };
        const bool ofTheFile = event.reply_userdata == TimePos || event.reply_userdata == Duration
                               || event.reply_userdata == CacheTime || event.reply_userdata == EofReached;
        if (ofTheFile && awaitingTheFile())
            return;
        if (event.reply_userdata == TrackList) {
            m_subtitleTracks = has ? subtitleTracksOf(*static_cast<mpv_node *>(property->data)) : QList<qint64>();
            return;
        }
        const auto integer = [&] { return has ? *static_cast<int64_t *>(property->data) : 0; };
        switch (event.reply_userdata) {
        case TimePos:
            m_state.position = number();
            emitSnapshot(current().playing);
            return;
        case Duration: m_state.duration = number(); break;
        case CacheTime: m_state.buffered = number(); break;
        case Pause: m_state.pause = flag(false); break;
        case PausedForCache: m_state.pausedForCache = flag(false); break;
        case CoreIdle: m_state.coreIdle = flag(true); break;
        case EofReached: m_state.eofReached = flag(false); break;
        case VideoWidth: m_state.width = integer(); break;
        case VideoHeight: m_state.height = integer(); break;
        case SubText:
            m_state.subText = has ? QString::fromUtf8(*static_cast<char **>(property->data)) : QString();
            break;
        default: return;
        }
        emitSnapshot();
        return;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *message = static_cast<const mpv_event_log_message *>(event.data);
        if (const auto text = errorTextOf(QString::fromUtf8(message->prefix), QString::fromUtf8(message->level),
                                          QString::fromUtf8(message->text)))
            onError(*text);
        return;
    }
    case MPV_EVENT_COMMAND_REPLY:
        onLoadReply(event);
        return;
    case MPV_EVENT_FILE_LOADED:
        if (awaitingTheFile())
            return;
        m_state.loaded = true;
        readTheFile();
        emitSnapshot();
        return;
    case MPV_EVENT_START_FILE:
        if (m_awaitedEntry && event.data
            && static_cast<const mpv_event_start_file *>(event.data)->playlist_entry_id == *m_awaitedEntry) {
            m_awaitedEntry.reset();
            forgetTheFile();
        }
        m_state.loaded = false;
        emitSnapshot();
        return;
    case MPV_EVENT_END_FILE:
        m_state.loaded = false;
        emitSnapshot();
        return;
    default:
        return;
    }
}

std::optional<QString> MediaKitEngine::errorTextOf(const QString &module, const QString &level, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (module == QLatin1String("ffmpeg")) {
        // libmpv 0.35: a refused stream's status is a warning of the HTTP layer,
        // a stalled one's time-out an error of the TLS layer.
        if (trimmed.startsWith(QLatin1String("http:")) || trimmed.startsWith(QLatin1String("https:")))
            return trimmed.contains(QLatin1String("HTTP error")) ? std::optional(trimmed) : std::nullopt;
        if (level != QLatin1String("error"))
            return std::nullopt;
        if (trimmed.startsWith(QLatin1String("tcp:")))
            return trimmed;
        // Of the TLS layer only network failures: a reset mid-file also logs
        // "Error in the pull function", and the player recovers by range requests.
        if (trimmed.startsWith(QLatin1String("tls:")) && classify(trimmed).isNetwork())
            return trimmed;
        return std::nullopt;
    }
    if (level != QLatin1String("error"))
        return std::nullopt;
    // Without an audio device libmpv plays the picture alone: not a failure.
    if (module == QLatin1String("cplayer") && trimmed.startsWith(QLatin1String("Could not open/initialize audio device")))
        return std::nullopt;
    static const QStringList modules{QStringLiteral("file"), QStringLiteral("vd"), QStringLiteral("ad"),
                                     QStringLiteral("cplayer"), QStringLiteral("stream")};
    return modules.contains(module) ? std::optional(trimmed) : std::nullopt;
}

PlaybackError MediaKitEngine::classify(const QString &text)
{
    const QString lower = text.toLower();
    static const QRegularExpression httpStatus(QStringLiteral(R"(http (?:error )?(\d{3}))"));
    const QRegularExpressionMatch status = httpStatus.match(lower);
    if (status.hasMatch())
        return {QStringLiteral("ERROR_CODE_IO_BAD_HTTP_STATUS"), text, status.captured(1).toInt()};
    const auto has = [&lower](std::initializer_list<const char *> words) {
        for (const char *word : words) {
            if (lower.contains(QLatin1String(word)))
                return true;
        }
        return false;
    };
    if (has({"timed out", "timeout"}))
        return {QStringLiteral("ERROR_CODE_IO_NETWORK_CONNECTION_TIMEOUT"), text};
    if (has({"connection", "resolve", "network"}))
        return {QStringLiteral("ERROR_CODE_IO_NETWORK_CONNECTION_FAILED"), text};
    if (has({"codec", "decod", "format"}))
        return {QStringLiteral("ERROR_CODE_DECODER_INIT_FAILED"), text};
    if (has({"failed to open", "not found"}))
        return {QStringLiteral("ERROR_CODE_IO_FILE_NOT_FOUND"), text};
    return {QStringLiteral("ERROR_CODE_MPV"), text};
}

PlaybackError MediaKitEngine::keepMoreSpecific(const std::optional<PlaybackError> &previous, const PlaybackError &next)
{
    if (previous && isSpecific(previous->code()) && !isSpecific(next.code()))
        return *previous;
    return next;
}

bool MediaKitEngine::isOpenable(const QString &url)
{
    // libmpv picks its protocol by the text before "://", so the text itself
    // must begin with the scheme, whatever QUrl would tolerate around it.
    if (!url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return false;
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && !parsed.host().isEmpty();
}

bool MediaKitEngine::isLocalFile(const QString &path)
{
    if (path.startsWith(QLatin1String("//")) || path.startsWith(QLatin1String("\\\\"))
        || path.contains(QLatin1String("://")))
        return false;
    return QDir::isAbsolutePath(path);
}

void MediaKitEngine::onError(const QString &text)
{
    m_lastError = keepMoreSpecific(m_lastError, classify(text));
    emitSnapshot();
}

PlaybackSnapshot MediaKitEngine::current() const
{
    PlaybackSnapshot snapshot;
    snapshot.position = toMs(m_state.position);
    snapshot.duration = toMs(m_state.duration);
    snapshot.buffered = toMs(m_state.buffered);
    snapshot.completed = m_state.eofReached;
    snapshot.playing = m_state.loaded && !m_state.pause && !m_state.eofReached;
    snapshot.buffering = m_state.pausedForCache || (m_state.coreIdle && !m_state.pause && !m_state.eofReached);
    snapshot.width = int(m_state.width);
    snapshot.height = int(m_state.height);
    snapshot.error = m_lastError;
    if (m_textTrackOn) {
        QStringList lines;
        for (const QString &line : m_state.subText.split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                lines.append(line);
        }
        if (!lines.isEmpty())
            snapshot.subtitle = lines.join(QLatin1Char('\n'));
    }
    return snapshot;
}

void MediaKitEngine::emitSnapshot(bool clearTransientError)
{
    if (clearTransientError)
        m_lastError.reset();
    if (m_disposed)
        return;
    Q_EMIT snapshots(current());
}

void MediaKitEngine::forgetTheFile()
{
    m_state.position = m_state.duration = m_state.buffered = 0;
    m_state.eofReached = false;
    m_state.loaded = false;
}

// libmpv reports a property only when it differs from what it reported last,
// so a new file as long as the old one would never report its length. Asked
// without waiting: the core may be waiting for a frame drawn on this thread.
void MediaKitEngine::readTheFile()
{
    mpv_handle *h = m_player.get();
    if (!h)
        return;
    mpv_get_property_async(h, TimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_get_property_async(h, Duration, "duration", MPV_FORMAT_DOUBLE);
    mpv_get_property_async(h, EofReached, "eof-reached", MPV_FORMAT_FLAG);
}

namespace {

// A command's arguments as libmpv takes them: null-terminated, borrowing `args`.
QList<const char *> argvOf(const QList<QByteArray> &args)
{
    QList<const char *> argv;
    for (const QByteArray &arg : args)
        argv.append(arg.constData());
    argv.append(nullptr);
    return argv;
}

} // namespace

// Nothing the GUI thread asks of libmpv waits for its core: with the render
// context's advanced control, the core may be waiting for the render thread
// (a decoder's buffer, a new picture size), which waits for the GUI thread's
// next frame. Commands and properties go as requests; replies come as events.
void MediaKitEngine::command(const QList<QByteArray> &args, quint64 reply)
{
    if (!m_player || m_disposed)
        return;
    QList<const char *> argv = argvOf(args);
    mpv_command_async(m_player.get(), reply, argv.data());
}

void MediaKitEngine::setPlayerProperty(const char *name, const QByteArray &value)
{
    if (!m_player || m_disposed)
        return;
    const char *text = value.constData();
    mpv_set_property_async(m_player.get(), 0, name, MPV_FORMAT_STRING, &text);
}

bool MediaKitEngine::awaitingTheFile() const
{
    return m_loadPending || m_awaitedEntry;
}

// The playlist entry of the file asked for last, which its start event names.
// libmpv answers a "loadfile" before it starts the file.
void MediaKitEngine::onLoadReply(const mpv_event &event)
{
    // Only a "loadfile" asks for a reply, numbered by its load: a superseded one is passed over.
    if (!m_loadPending || event.reply_userdata != m_loads)
        return;
    m_loadPending = false;
    if (event.error < 0) {
        // Nothing replaces the last file.
        onError(QStringLiteral("loadfile: ") + QString::fromUtf8(mpv_error_string(event.error)));
        return;
    }
    const auto *reply = static_cast<const mpv_event_command *>(event.data);
    if (const mpv_node *entry = reply ? valueOf(reply->result, "playlist_entry_id") : nullptr;
        entry && entry->format == MPV_FORMAT_INT64)
        m_awaitedEntry = entry->u.int64;
}

QCoro::Task<> MediaKitEngine::open(QString url, milliseconds start, std::optional<QString> caption,
                                   std::optional<QString> title)
{
    Q_UNUSED(caption);
    Q_UNUSED(title);
    const bool allowed = isOpenable(url);
    if (allowed) {
        // The scheme as libmpv's protocol names are written.
        const qsizetype colon = url.indexOf(QLatin1Char(':'));
        url = url.left(colon).toLower() + url.mid(colon);
    }
    return load(std::move(url), start, allowed);
}

QCoro::Task<> MediaKitEngine::openLocalFile(QString path, milliseconds start)
{
    const bool allowed = isLocalFile(path);
    return load(std::move(path), start, allowed);
}

QCoro::Task<> MediaKitEngine::load(QString target, milliseconds start, bool allowed)
{
    m_lastError.reset();
    m_textTrackOn = false;
    if (m_disposed)
        co_return;
    if (!m_player) {
        m_lastError = PlaybackError(QStringLiteral("ERROR_CODE_MPV"), QStringLiteral("libmpv could not start"));
        emitSnapshot();
        co_return;
    }
    if (!allowed) {
        m_lastError = PlaybackError(QStringLiteral("ERROR_CODE_MPV"), QStringLiteral("Unsupported source"));
        emitSnapshot();
        co_return;
    }
    if (m_libmpvOutput && m_videoController && !m_videoController->isRenderReady()) {
        // libmpv refuses media until the video item has made its render context.
        const auto self = guardThis(this);
        co_await qCoro(m_videoController.data(), &MpvVideoController::renderReady);
        if (!self || m_disposed)
            co_return;
    }
    QList<QByteArray> args{"loadfile", target.toUtf8(), "replace"};
    if (start > milliseconds(0))
        args.append("start=" + QByteArray::number(double(start.count()) / 1000.0, 'f', 3));
    m_loadPending = true;
    m_awaitedEntry.reset();
    command(args, ++m_loads);
    // From now on the position and length are the new file's, not the last one's end.
    forgetTheFile();
    // Unpaused once the file is replaced (requests run in order): a file held
    // open at its end pauses itself again when unpaused, and that pause would
    // pass to the next file.
    setPlayerProperty("pause", "no");
}

QCoro::Task<> MediaKitEngine::play()
{
    setPlayerProperty("pause", "no");
    co_return;
}

QCoro::Task<> MediaKitEngine::pause()
{
    setPlayerProperty("pause", "yes");
    co_return;
}

QCoro::Task<> MediaKitEngine::seekTo(milliseconds position)
{
    command({"seek", QByteArray::number(double(position.count()) / 1000.0, 'f', 3), "absolute"});
    co_return;
}

QCoro::Task<> MediaKitEngine::setSpeed(double rate)
{
    setPlayerProperty("speed", QByteArray::number(rate, 'g', 6));
    co_return;
}

QCoro::Task<> MediaKitEngine::setVolume(double volume)
{
    setPlayerProperty("volume", QByteArray::number(qBound(0.0, volume, 100.0), 'g', 6));
    co_return;
}

QCoro::Task<> MediaKitEngine::selectTextTrack(std::optional<QString> id)
{
    if (!m_player || m_disposed)
        co_return;
    // The tracks as libmpv last reported them: asking now would wait for the core.
    std::optional<QByteArray> found;
    if (id) {
        for (const qint64 track : std::as_const(m_subtitleTracks)) {
            if (QString::number(track) == *id) {
                found = QByteArray::number(track);
                break;
            }
        }
    }
    m_textTrackOn = found.has_value();
    setPlayerProperty("sid", found.value_or("no"));
    emitSnapshot();
}

QCoro::Task<> MediaKitEngine::dispose()
{
    if (m_disposed)
        co_return;
    if (m_player) {
        mpv_handle *h = m_player.get();
        mpv_set_wakeup_callback(h, nullptr, nullptr);
        for (const ObservedProperty &property : kObserved)
            mpv_unobserve_property(h, property.id);
        command({"stop"});
    }
    m_disposed = true; // the snapshot stream is closed
    if (m_videoController)
        m_videoController->release();
    const bool hadPlayer = m_player != nullptr;
    m_player.reset(); // waits for the player's threads to end
    if (hadPlayer)
        giveBackFreedMemory();
}

} // namespace lv
