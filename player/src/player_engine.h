#pragma once

#include "playback_snapshot.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace lv {

// An operation the engine could not carry out at all (the host that plays
// refused it or could not be reached), thrown from that operation. What goes
// wrong while a media plays is no exception: it comes in the snapshots.
class EngineFailure : public std::runtime_error
{
public:
    EngineFailure(PlaybackError error, const QString &what)
        : std::runtime_error(what.toStdString()), m_error(std::move(error))
    {
    }

    const PlaybackError &error() const { return m_error; }

private:
    PlaybackError m_error;
};

// What the playback controller drives: one engine plays one media at a time.
// After dispose() no snapshot follows and no other operation is called.
class PlayerEngine : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~PlayerEngine() override = default;

    [[nodiscard]] virtual QCoro::Task<> open(QString url, std::chrono::milliseconds start,
                               std::optional<QString> caption, std::optional<QString> title) = 0;
    [[nodiscard]] virtual QCoro::Task<> play() = 0;
    [[nodiscard]] virtual QCoro::Task<> pause() = 0;
    [[nodiscard]] virtual QCoro::Task<> seekTo(std::chrono::milliseconds position) = 0;
    [[nodiscard]] virtual QCoro::Task<> setSpeed(double rate) = 0; // 1.0 is normal speed
    [[nodiscard]] virtual QCoro::Task<> selectTextTrack(std::optional<QString> id) = 0;
    [[nodiscard]] virtual QCoro::Task<> dispose() = 0;

Q_SIGNALS:
    void snapshots(const lv::PlaybackSnapshot &snapshot);
};

} // namespace lv
