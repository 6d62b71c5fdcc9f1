#pragma once

#include "mpv_handle.h"
#include "mpv_video_controller.h"
#include "player_engine.h"

#include <QPointer>
#include <QString>

#include <atomic>
#include <optional>

struct mpv_event;

namespace lv {

struct MediaKitEngineOptions
{
    QString videoOutput = QStringLiteral("libmpv"); // "null" where no picture is needed
    QString audioOutput;                            // empty: libmpv's choice
    int networkTimeoutSeconds = 0;                  // 0: libmpv's default
    QString trustAnchorFile; // extra CA (PEM) for the local test service; empty: system roots

    // The defaults; a local-service build trusts LV_TRUST_ANCHOR as the app does.
    static MediaKitEngineOptions standard();
};

// The desktop engine over libmpv's client API. Player events are drained on
// the thread that owns the engine (the UI event loop) after libmpv's wake-up.
class MediaKitEngine : public PlayerEngine
{
    Q_OBJECT

public:
    explicit MediaKitEngine(MediaKitEngineOptions options = MediaKitEngineOptions::standard(),
                            QObject *parent = nullptr);
    ~MediaKitEngine() override;

    [[nodiscard]] QCoro::Task<> open(QString url, std::chrono::milliseconds start, std::optional<QString> caption,
                       std::optional<QString> title) override;
    [[nodiscard]] QCoro::Task<> play() override;
    [[nodiscard]] QCoro::Task<> pause() override;
    [[nodiscard]] QCoro::Task<> seekTo(std::chrono::milliseconds position) override;
    [[nodiscard]] QCoro::Task<> setSpeed(double rate) override;
    [[nodiscard]] QCoro::Task<> selectTextTrack(std::optional<QString> id) override;
    [[nodiscard]] QCoro::Task<> dispose() override;
    [[nodiscard]] QCoro::Task<> setVolume(double volume); // 0 to 100
    // A file the application itself supplies (its sign-in loop), never a
    // stream named by the service: those go through open() and are web URLs.
    [[nodiscard]] QCoro::Task<> openLocalFile(QString path, std::chrono::milliseconds start = {});

    // Sets a libmpv property (as text) without waiting for the player.
    void setPlayerProperty(const char *name, const QByteArray &value);

    MpvVideoController *videoController() const { return m_videoController; }
    bool isDisposed() const { return m_disposed; }
    // The state the next snapshot would carry.
    PlaybackSnapshot current() const;

    // libmpv's error text to an error code (the first rule that matches).
    static PlaybackError classify(const QString &text);
    // Within one open, a network or HTTP-status error is not replaced by a
    // later, vaguer one (libmpv 0.35 always ends a failed open with "Failed to open").
    static PlaybackError keepMoreSpecific(const std::optional<PlaybackError> &previous, const PlaybackError &next);
    // The error text of a log line, or none when the line is not one the engine reports.
    static std::optional<QString> errorTextOf(const QString &module, const QString &level, const QString &text);
    // What open() gives to libmpv: an http(s) URL with a host, nothing else
    // (no local path, network share or other protocol libmpv knows).
    static bool isOpenable(const QString &url);
    // What openLocalFile() gives to libmpv: an absolute local path that names
    // no network share.
    static bool isLocalFile(const QString &path);

private:
    struct State
    {
        double position = 0, duration = 0, buffered = 0; // seconds
        bool pause = false, pausedForCache = false, coreIdle = true, eofReached = false;
        bool loaded = false;
        qint64 width = 0, height = 0;
        QString subText;
    };

    void configure(const MediaKitEngineOptions &options);
    QCoro::Task<> load(QString target, std::chrono::milliseconds start, bool allowed);
    void scheduleDrain();
    void drain();
    void handle(const mpv_event &event);
    void onError(const QString &text);
    void emitSnapshot(bool clearTransientError = false);
    void forgetTheFile();
    void readTheFile();
    void command(const QList<QByteArray> &args, quint64 reply = 0);
    bool awaitingTheFile() const;
    void onLoadReply(const mpv_event &event);

    MpvHandle m_player;
    QPointer<MpvVideoController> m_videoController;
    std::optional<PlaybackError> m_lastError;
    bool m_textTrackOn = false;
    bool m_disposed = false;
    bool m_libmpvOutput = false;
    State m_state;
    // The file asked for last, until libmpv reports its start: until then what
    // it reports of position and length is still the replaced file's. First
    // its load (the latest of m_loads) is pending, until libmpv answers with
    // its playlist entry.
    quint64 m_loads = 0;
    bool m_loadPending = false;
    std::optional<qint64> m_awaitedEntry;
    QList<qint64> m_subtitleTracks; // ids of the media's subtitle tracks
    std::atomic<bool> m_drainQueued{false};
};

} // namespace lv
