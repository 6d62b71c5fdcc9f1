#pragma once

#include "playback_error.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace lv {

// The whole state of an engine at one moment; engines publish a new one on every change.
struct PlaybackSnapshot
{
    Q_GADGET
    Q_PROPERTY(qint64 positionMs READ positionMs CONSTANT)
    Q_PROPERTY(qint64 durationMs READ durationMs CONSTANT)
    Q_PROPERTY(qint64 bufferedMs READ bufferedMs CONSTANT)
    Q_PROPERTY(bool playing MEMBER playing CONSTANT)
    Q_PROPERTY(bool buffering MEMBER buffering CONSTANT)
    Q_PROPERTY(bool completed MEMBER completed CONSTANT)
    Q_PROPERTY(int width MEMBER width CONSTANT)
    Q_PROPERTY(int height MEMBER height CONSTANT)

public:
    std::chrono::milliseconds position{0};
    std::chrono::milliseconds duration{0}; // 0 while the engine reports none
    std::chrono::milliseconds buffered{0};
    bool playing = false;
    bool buffering = true;
    bool completed = false;
    int width = 0;
    int height = 0;
    std::optional<PlaybackError> error;
    std::optional<QString> subtitle; // cue text of the selected embedded text track

    qint64 positionMs() const { return position.count(); }
    qint64 durationMs() const { return duration.count(); }
    qint64 bufferedMs() const { return buffered.count(); }

    friend bool operator==(const PlaybackSnapshot &, const PlaybackSnapshot &) = default;
};

} // namespace lv

Q_DECLARE_METATYPE(lv::PlaybackSnapshot)
